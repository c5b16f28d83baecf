/*
 * Implements the base skin object. Attaching either takes over a control object's WindowProc or
 * subclasses a bare window, and from then on every message runs through SkinWndProc:
 * BeforeDefault, then the control's own handling through CallDefault, then AfterDefault.
 * CallDefault watches a life mark, so nothing touches the object when the control's handling freed
 * it. A control whose window is made again is followed, and its colour is given back on Restore or
 * destruction. The file also holds name-based property access that answers defaults instead of
 * throwing, and the drawing helpers the derived skin objects paint with.
 */
#include "skin/SkinSubclass.h"

#include <algorithm>

#include "platform/forms/Properties.h"
#include "platform/forms/SkinReadProperties.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/rtl/SysUtils.h"
#include "skin/SkinBitmaps.h"
#include "skin/SkinData.h"
#include "skin/SkinForm.h"
#include "skin/SkinObjects.h"
#include "skin/SkinPaint.h"

namespace {
// Only an inverted rectangle counts here; a zero-width one (left == right) passes, so callers that
// need a real area check the size themselves.
bool EmptyRect(const RECT& r) { return r.right < r.left || r.bottom < r.top; }

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text, so a replacement containing `from` is not scanned
  // again; "a||b||" with "||" to "\r\n" gives "a\r\nb\r\n".
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The text's height when drawn with these flags into the rectangle's width.
RECT MeasureText(HDC dc, const RECT& r, const std::string& text, UINT flags) {
  RECT calc = r;
  // With DT_CALCRECT, DrawTextA draws nothing: it keeps left and top and sets right and bottom to
  // the text's extent.
  DrawTextA(dc, text.c_str(), (int)text.size(), &calc, flags | DT_CALCRECT);
  return calc;
}

// Moves the measured text rectangle into `r`: vertically centred (one pixel up), and for
// centred text also horizontally; otherwise it keeps the rectangle's width.
RECT PlaceMeasured(const RECT& r, const RECT& calc, bool centre) {
  int th = calc.bottom - calc.top, tw = calc.right - calc.left;
  RECT out = r;
  // For r.top 0, r.bottom 20 and a text height of 14: top = 0 + 3 - 1 = 2, bottom = 16.
  out.top = r.top + (r.bottom - r.top - th) / 2 - 1;
  out.bottom = out.top + th;
  if (centre) {
    // For a width of 100 and a text width of 40: left 30, right 70.
    out.left = r.left + (r.right - r.left - tw) / 2;
    out.right = out.left + tw;
  }
  return out;
}

// The text measured, placed by PlaceMeasured and drawn transparently in the canvas font's colour.
void DrawMeasured(TCanvas& canvas, const RECT& r, const std::string& text, UINT flags, bool centre) {
  HDC dc = canvas.Handle();
  RECT place = PlaceMeasured(r, MeasureText(dc, r, text, flags), centre);
  // The background mode is put back afterwards; the text colour set here stays in the DC.
  int oldMode = SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ColorToRGB(canvas.Font().Color()));
  DrawTextA(dc, text.c_str(), (int)text.size(), &place, flags);
  SetBkMode(dc, oldMode);
}
}  // namespace

TSkinControl::TSkinControl(TComponent* owner) : TComponent(owner) { RegisterSkinReadProperties(); }

TSkinControl::~TSkinControl() {
  // A control that is being destroyed owns us and has already dropped its WindowProc.
  if (control_ && savedWindowProc_ && !control_->Destroying() && control_->WindowProc.Owner() == this)
    control_->WindowProc = savedWindowProc_;
  savedWindowProc_.Clear();
  subclass_.Restore();
  if (formSkinner_) {
    // The hot control is cleared before leaving the list, so the form skinner keeps no pointer to
    // this object.
    if (formSkinner_->HotControl() == this) formSkinner_->SetHotControl(nullptr);
    formSkinner_->RemoveSkinObject(this);
  }
}

void TSkinControl::Register() {
  if (formSkinner_) formSkinner_->AddSkinObject(this);
}

TColor TSkinControl::FaceColour() const { return skinData_ ? skinData_->Model().ButtonFace : clBtnFace; }

void TSkinControl::RefreshEnabled() {
  // A bare window reads WS_DISABLED from its style; a control object without a window asks the
  // control; with neither, it counts as enabled.
  enabled_ = handle_ ? (GetWindowLongPtrA(handle_, GWL_STYLE) & WS_DISABLED) == 0 : (!control_ || control_->Enabled());
}

void TSkinControl::BindOwner(TSkinForm* formSkinner, TSkinData* skinData, bool recolour, TCanvas* canvas) {
  recolour_ = recolour;
  skinData_ = skinData;
  canvas_ = canvas;
  formSkinner_ = formSkinner;
  // A TControl owner makes this a control skin object; handle_ stays null while the window is not
  // allocated, and FollowWindow picks it up later.
  control_ = dynamic_cast<TControl*>(Owner());
  winControl_ = dynamic_cast<TWinControl*>(control_);
  if (winControl_) handle_ = winControl_->HandleIfAllocated();
}

void TSkinControl::RecolourControl() {
  savedColor_ = control_->Color();
  control_->SetColor(FaceColour());
}

bool TSkinControl::TrackLeftButton(UINT msg) {
  if (msg != WM_LBUTTONDOWN && msg != WM_LBUTTONDBLCLK && msg != WM_LBUTTONUP) return false;
  // A release clears only the pressed bit; the hover bit stays.
  if (msg == WM_LBUTTONUP) mouseState_ &= (uint8_t)~kPressed;
  else mouseState_ |= kPressed;
  InvalidateControl();
  return true;
}

void TSkinControl::Attach(TSkinForm* formSkinner, TSkinData* skinData, bool recolour, TCanvas* canvas) {
  // A second attach returns here; saving the WindowProc again would capture SkinWndProc itself,
  // and CallDefault would then call back into this object.
  if (attached_) return;
  BindOwner(formSkinner, skinData, recolour, canvas);
  if (!control_) return;
  // Saved before being replaced, so CallDefault still reaches the control's own handling.
  savedWindowProc_ = control_->WindowProc;
  control_->WindowProc = TWndMethod(this, &TSkinControl::SkinWndProc);
  Register();
  focused_ = handle_ && GetFocus() == handle_;
  RefreshEnabled();
  caption_ = control_->Caption();
  if (recolour_) RecolourControl();
  control_->Invalidate();
  MarkAttached();
}

void TSkinControl::AttachHandle(HWND handle, TSkinData* skinData, TSkinForm* formSkinner, TCanvas* canvas) {
  if (attached_) return;
  handle_ = handle;
  skinData_ = skinData;
  formSkinner_ = formSkinner;
  canvas_ = canvas;
  enabled_ = true;
  Register();
  // Captions longer than 1023 characters are cut to the buffer.
  char text[1024] = "";
  GetWindowTextA(handle, text, sizeof text);
  caption_ = text;
  // When subclassing fails, attached_ stays false, so a later AttachHandle tries again.
  if (!subclass_.Install(handle, TWindowSubclass::THandler(this, &TSkinControl::HandleProc))) return;
  InvalidateRect(handle, nullptr, TRUE);
  MarkAttached();
}

LRESULT TSkinControl::HandleProc(HWND, UINT msg, WPARAM wp, LPARAM lp) {
  // The Result that SkinWndProc leaves becomes the window procedure's return value.
  TMessage m{msg, wp, lp, 0};
  SkinWndProc(m);
  return m.Result;
}

void TSkinControl::FollowWindow() {
  const HWND now = winControl_->HandleIfAllocated();
  // Nothing changes until the control has a window, or while it keeps the same one.
  if (!now || now == handle_) return;
  // A window that died under us (its parent's went) gave the control its colour back.
  const bool wasDead = lifeState_ == kSkinDead;
  handle_ = now;
  lifeState_ = kSkinAttached;
  focused_ = GetFocus() == now;
  RefreshEnabled();
  if (wasDead && recolour_ && control_ && !control_->Destroying()) control_->SetColor(FaceColour());
  // Lets derived objects move what they laid over the old window to the new one.
  WindowMadeAgain();
}

void TSkinControl::SkinWndProc(TMessage& m) {
  // Messages come through the control's WindowProc, whichever window it has now.
  if (winControl_ && savedWindowProc_) FollowWindow();
  if (active_) {
    // AfterDefault runs only when BeforeDefault let the message through and the object survived
    // the control's handling; otherwise it would read freed members.
    if (BeforeDefault(m) && CallDefault(m)) AfterDefault(m);
    return;
  }
  // While inactive, SKIN_ACTIVE is consumed here and never reaches the control; every other
  // message goes straight to the control.
  if (m.Msg == SKIN_ACTIVE) {
    // wParam is read as signed, so 0 and negative values both switch the object off.
    active_ = (int)m.WParam > 0;
    if (active_) InvalidateControl();
    return;
  }
  (void)CallDefault(m);
}

bool TSkinControl::CallDefault(TMessage& m) {
  // The watch is taken before the call, because life_ expires together with this object.
  const TLifeMark::TWatch life = life_.Watch();
  if (savedWindowProc_) savedWindowProc_(m);
  else m.Result = subclass_.CallPrevious(m.Msg, m.WParam, m.LParam);
  return !life.Gone();
}

bool TSkinControl::BeforeDefault(TMessage& m) {
  // The program destroying a live control's window tells it only this way (the window's own
  // last messages no longer come through the control): what lies over the window goes too.
  if (m.Msg != WM_NCDESTROY && m.Msg != CM_WINDOWGOING) return true;
  // The control handles the destroy first; if that freed this object, nothing more may be touched.
  if (!CallDefault(m)) return false;
  lifeState_ = kSkinDead;
  Restore();
  // False keeps AfterDefault from running, since the message has already been handled.
  return false;
}

void TSkinControl::AfterDefault(TMessage& m) {
  switch (m.Msg) {
    case WM_PAINT:
      // wParam carries the paint DC or zero; for zero, PaintWindow takes the window DC.
      PaintWindow((HDC)m.WParam);
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
    case CM_ENABLEDCHANGED:
      // All four messages recompute both focus and enabled state before the repaint.
      focused_ = handle_ && GetFocus() == handle_;
      RefreshEnabled();
      InvalidateControl();
      break;
    case WM_SETTEXT:
      // A null text clears the caption; a wide window's text is converted to ANSI first.
      if (!m.LParam) caption_.clear();
      else if (subclass_.Wide()) SkinWideToAnsi(reinterpret_cast<const wchar_t*>(m.LParam), caption_);
      else caption_ = reinterpret_cast<const char*>(m.LParam);
      InvalidateControl();
      break;
    case SKIN_ACTIVE:
      active_ = (int)m.WParam > 0;
      break;
    default:
      break;
  }
}

void TSkinControl::Restore() {
  // Uses the colour that RecolourControl saved.
  if (recolour_ && control_ && !control_->Destroying()) control_->SetColor(savedColor_);
}

void TSkinControl::PaintWindow(HDC dc) {
  if (!handle_ || !GetWindowRect(handle_, &windowRect_)) return;
  // The window rectangle moved to the origin: a window at (100,50)-(180,70) gives {0,0,80,20}; the
  // window DC covers the non-client area too.
  RECT r{0, 0, windowRect_.right - windowRect_.left, windowRect_.bottom - windowRect_.top};
  HDC use = dc ? dc : GetWindowDC(handle_);
  if (!use) return;
  Paint(use, r);
  // Only a DC taken here is released; the caller's DC stays with the caller.
  if (!dc) ReleaseDC(handle_, use);
}

void TSkinControl::PaintMessage(TMessage& m) {
  PAINTSTRUCT ps{};
  HDC dc = (HDC)m.WParam;
  bool began = false;
  if (!dc) {
    dc = BeginPaint(handle_, &ps);
    // EndPaint is paired only with a BeginPaint that returned a DC.
    began = dc != nullptr;
  }
  if (dc && GetWindowRect(handle_, &windowRect_)) {
    RECT r{0, 0, windowRect_.right - windowRect_.left, windowRect_.bottom - windowRect_.top};
    Paint(dc, r);
  }
  if (began) EndPaint(handle_, &ps);
  m.Result = 0;
}

void TSkinControl::UpdateSkin() {
  if (recolour_ && control_) control_->SetColor(FaceColour());
  InvalidateControl();
}

void TSkinControl::InvalidateControl() {
  if (control_) {
    // The first match wins: control object, windowless control, then bare window; for a bare
    // window, UpdateWindow repaints at once instead of waiting for WM_PAINT.
    control_->Invalidate();
  } else if (graphicControl_) {
    graphicControl_->Invalidate();
  } else if (handle_) {
    InvalidateRect(handle_, nullptr, TRUE);
    UpdateWindow(handle_);
  }
}

void TSkinControl::SendMouseLeave(TSkinControl* other) {
  if (other && other->handle_) SendMessageA(other->handle_, CM_MOUSELEAVE, 0, 0);
}

void TSkinControl::FillFace(HDC dc, const RECT& r) {
  if (EmptyRect(r)) return;
  if (HBRUSH b = CreateSolidBrush(ColorToRGB(FaceColour()))) {
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
}

void TSkinControl::FillParentColor(HDC dc, const RECT& r) {
  if (EmptyRect(r)) return;
  // The parent's colour when the control has a parent, otherwise the face colour.
  TColor c = control_ && control_->Parent() ? control_->Parent()->Color() : FaceColour();
  if (HBRUSH b = CreateSolidBrush(ColorToRGB(c))) {
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
}

// ---------------------------------------------------------------- properties by name

int TSkinControl::GetOrdPropByName(const TObject* o, std::string_view name) {
  const TPropInfo* p = o ? FindProperty(o, name) : nullptr;
  // The kind is checked before reading, so a string or object property answers 0; a read that
  // throws answers 0 too.
  if (!p || (p->Type != TPropType::Integer && p->Type != TPropType::Boolean && p->Type != TPropType::Enum)) return 0;
  try {
    return (int)GetOrdProp(o, name);
  } catch (...) {
    return 0;
  }
}

std::string TSkinControl::GetEnumPropName(const TObject* o, std::string_view name) {
  const TPropInfo* p = o ? FindProperty(o, name) : nullptr;
  // Only enumerations and booleans are read; any other kind, or a read that throws, answers an
  // empty string.
  if (!p || (p->Type != TPropType::Enum && p->Type != TPropType::Boolean)) return {};
  try {
    return GetEnumProp(o, name);
  } catch (...) {
    return {};
  }
}

std::string TSkinControl::GetStrPropByName(const TObject* o, std::string_view name) {
  const TPropInfo* p = o ? FindProperty(o, name) : nullptr;
  if (!p || p->Type != TPropType::String) return {};
  try {
    return GetStrProp(o, name);
  } catch (...) {
    return {};
  }
}

TObject* TSkinControl::GetObjPropByName(const TObject* o, std::string_view name, std::string_view className) {
  const TPropInfo* p = o ? FindProperty(o, name) : nullptr;
  if (!p || p->Type != TPropType::Object) return nullptr;
  try {
    TObject* v = GetObjectProp(o, name);
    // An empty className accepts any object; an object of another class answers null, as if the
    // property were missing.
    if (v && !className.empty() && !v->InheritsFrom(className)) return nullptr;
    return v;
  } catch (...) {
    return nullptr;
  }
}

void TSkinControl::SetPropFromString(TObject* o, std::string_view name, const std::string& value) {
  const TPropInfo* p = o ? FindProperty(o, name) : nullptr;
  // A property without a setter is left alone.
  if (!p || !p->Set) return;
  // Only ordinal kinds are set from text.
  if (p->Type != TPropType::Enum && p->Type != TPropType::Integer && p->Type != TPropType::Boolean) return;
  try {
    SetPropValue(o, name, value);
  } catch (...) {
    // A value the property does not know leaves it as it was.
  }
}

bool TSkinControl::IsPopupWindow(HWND h) {
  // A window with no parent, the desktop as parent, or the WS_POPUP style counts.
  return GetParent(h) == GetDesktopWindow() || GetParent(h) == nullptr ||
         (GetWindowLongPtrA(h, GWL_STYLE) & WS_POPUP) != 0;
}

// ---------------------------------------------------------------- drawing primitives

void TSkinControl::DrawElement(HDC dc, const RECT& r, int frameCount, int frame, TDataSkinObject* element) {
  if (EmptyRect(r) || !element || element->Bitmap.Empty()) return;
  // Tile == 1 tiles the middle parts and Trans == 1 draws transparently; any other value counts as
  // off.
  DrawNinePart(dc, r, element->Bitmap, false, element->Tile == 1, element->Trans == 1, frameCount, frame,
               element->Margins());
}

void TSkinControl::DrawFrameStretched(TCanvas& target, const RECT& r, int frameCount, int frame, const TBitmap& image) {
  DrawFrameStretched(target.Handle(), r, frameCount, frame, image);
}

void TSkinControl::DrawFrameStretched(HDC dc, const RECT& r, int frameCount, int frame, const TBitmap& image) {
  if (EmptyRect(r) || image.Empty()) return;
  DrawFrame(dc, r, image, true, frameCount, frame);
}

void TSkinControl::DrawFrameStretchedCopy(HDC dc, const RECT& r, int frameCount, int frame, const TBitmap& image) {
  // A zero width or height is rejected as well, since the piece bitmap takes the rectangle's size.
  if (EmptyRect(r) || image.Empty() || r.right == r.left || r.bottom == r.top) return;
  RECT src = SkinFrameRect(image, false, frameCount, frame);
  if (IsRectEmpty(&src)) return;
  TBitmap piece(r.right - r.left, r.bottom - r.top);
  HDC pdc = piece.Canvas().Handle();
  // COLORONCOLOR drops pixels instead of blending them, so the transparent key colour stays exact
  // for TransparentCopy.
  SetStretchBltMode(pdc, COLORONCOLOR);
  StretchBlt(pdc, 0, 0, piece.Width(), piece.Height(), image.SourceDC(), src.left, src.top,
             src.right - src.left, src.bottom - src.top, SRCCOPY);
  TransparentCopy(dc, r, piece);
}

void TSkinControl::DrawGlyph(TCanvas& canvas, const RECT& r, int glyphCount, int glyph, const TBitmap& bitmap) {
  if (EmptyRect(r) || bitmap.Empty()) return;
  // A count of 0 becomes 1. Only a 4-glyph strip uses the index, clamped into 1..4. A 64-pixel
  // strip of 4 asked for glyph 3 gives w 16 and source x 32; a 3-glyph strip always draws its
  // first glyph.
  int count = std::max(glyphCount, 1);
  int index = count == 4 ? std::clamp(glyph, 1, 4) : 1;
  int w = bitmap.Width() / count, h = bitmap.Height();
  if (w <= 0) return;
  TBitmap one(w, h);
  BitBlt(one.Canvas().Handle(), 0, 0, w, h, bitmap.SourceDC(), (index - 1) * w, 0, SRCCOPY);
  // The disabled look, whichever glyph the strip gives; its transparent parts stay so.
  if (glyph == 2) SkinGrayBitmap(one, (int)kSkinKeyColour);
  RECT at{r.left, r.top, r.left + w, r.top + h};
  TransparentCopy(canvas.Handle(), at, one);
}

void TSkinControl::DrawButtonCaption(TCanvas& canvas, const RECT& r, UINT alignment, const std::string& text) {
  // caption_ is set before the empty check, so it changes even when nothing is drawn.
  caption_ = ReplaceAll(text, "||", "\r\n");
  if (EmptyRect(r)) return;
  DrawMeasured(canvas, r, caption_, alignment | DT_WORDBREAK | DT_EXPANDTABS, alignment == DT_CENTER);
}

void TSkinControl::DrawTextVCentered(TCanvas& canvas, const RECT& r, UINT alignment, bool enabled,
                                     const std::string& text) {
  if (EmptyRect(r)) return;
  canvas.Brush().SetStyle(TBrushStyle::bsClear);
  // Any font style is reset to plain before drawing.
  if (canvas.Font().Style() != 0) canvas.Font().SetStyle(0);
  // The disabled colour is set on the canvas font and stays there after this call.
  if (!enabled) canvas.Font().SetColor(clBtnShadow);
  DrawMeasured(canvas, r, text, alignment | DT_EXPANDTABS, alignment == DT_CENTER);
}

void TSkinControl::DrawTextCentered(TCanvas& canvas, const RECT& r, int alignment, bool enabled,
                                    const std::string& text) {
  if (EmptyRect(r)) return;
  static const UINT kAlign[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
  // The alignment is clamped: -1 draws left, 5 draws centred.
  UINT flags = DT_SINGLELINE | DT_VCENTER | kAlign[std::clamp(alignment, 0, 2)];
  if (!enabled) canvas.Font().SetColor(clBtnShadow);
  HDC dc = canvas.Handle();
  RECT place = r;
  int oldMode = SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ColorToRGB(canvas.Font().Color()));
  DrawTextA(dc, text.c_str(), (int)text.size(), &place, flags);
  SetBkMode(dc, oldMode);
}

void TSkinControl::DrawIconText(TCanvas& canvas, const RECT& r, int alignment, const std::string& text,
                                int imageIndex, HIMAGELIST images) {
  if (EmptyRect(r)) return;
  HDC dc = canvas.Handle();
  const int width = r.right - r.left;
  int iw = 0, ih = 0;
  if (imageIndex != -1 && images) ImageList_GetIconSize(images, &iw, &ih);
  // An icon as wide as the rectangle, or wider, is dropped and the text takes its place.
  if (iw >= width) iw = ih = 0;
  // Measured from an empty rectangle, so only the text's width and height come back.
  const RECT calc = MeasureText(dc, RECT{0, 0, 0, 0}, text, DT_SINGLELINE | DT_EXPANDTABS);
  const int total = (iw ? iw + 1 : 0) + (calc.right - calc.left);
  int x = r.left + 2;
  // For a width of 100, a 16-pixel icon and 50 pixels of text, total is 67: centred x = left + 16;
  // right-aligned x = right - 69.
  if (alignment == 1) x = r.left + (width - total) / 2;
  else if (alignment == 2) x = r.right - 2 - total;
  // Content wider than the rectangle starts two pixels in from the left, and DT_END_ELLIPSIS
  // shortens the text.
  x = std::max(x, (int)r.left + 2);
  if (iw) ImageList_Draw(images, imageIndex, dc, x, r.top + (r.bottom - r.top - ih) / 2, ILD_TRANSPARENT);
  RECT tr{x + (iw ? iw + 1 : 0), r.top, r.right, r.bottom};
  // When enabled, the current colour is only recorded, so the restore below changes nothing;
  // otherwise SetTextColor returns the previous colour.
  const COLORREF oldColour = enabled_ ? GetTextColor(dc) : SetTextColor(dc, ColorToRGB(clBtnShadow));
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  DrawTextA(dc, text.c_str(), (int)text.size(), &tr, DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS | DT_END_ELLIPSIS);
  SetBkMode(dc, oldMode);
  SetTextColor(dc, oldColour);
}

void TSkinControl::DrawArrow(TCanvas& canvas, int x, int y, int direction) {
  // Each line is one row (up, down) or one column (left, right) of the triangle.
  for (int i = 0; i < 4; ++i) {
    switch (direction) {
      case 0:
        canvas.MoveTo(x - i, y + i), canvas.LineTo(x + i + 1, y + i);
        break;
      case 1:
        canvas.MoveTo(x - 3 + i, y + i), canvas.LineTo(x + 4 - i, y + i);
        break;
      case 2:
        if (i < 3) canvas.MoveTo(x + i, y - i), canvas.LineTo(x + i, y + i + 1);
        break;
      case 3:
        if (i < 3) canvas.MoveTo(x + i, y - 2 + i), canvas.LineTo(x + i, y + 3 - i);
        break;
      default:
        break;
    }
  }
}

void TSkinControl::BlitWorkBitmap(HDC dc, const RECT& r) {
  if (EmptyRect(r)) return;
  TBitmap& work = SkinWorkBitmap();
  if (work.Empty()) return;
  // Copies the work bitmap's top-left area, sized like `r`, to r's position.
  BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, work.Canvas().Handle(), 0, 0, SRCCOPY);
}
