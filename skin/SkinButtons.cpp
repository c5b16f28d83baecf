/*
 * Skins push, bitmap and speed buttons by drawing the current state into an off-screen buffer from
 * the skin's button image, then copying the buffer to the target DC. TSkinButton handles painting
 * and the left press before the default procedure, keeps hover and pressed bits in mouseState_,
 * and raises the click itself on release. The bitmap and speed buttons reuse that state and the
 * base handlers. They read glyph, caption and layout from the control's published properties and
 * place them with skinmetrics::LayoutGlyphButton. The windowless speed button is hooked by
 * swapping its WindowProc in AttachGraphic and is drawn on its parent's DC.
 */
#include "skin/SkinButtons.h"

#include <windowsx.h>

#include <algorithm>

#include "platform/forms/ImgList.h"
#include "platform/forms/Pictures.h"
#include "platform/forms/Properties.h"
#include "platform/forms/WinControl.h"
#include "skin/SkinCtlUtil.h"
#include "skin/SkinData.h"
#include "skin/SkinForm.h"
#include "skin/SkinMetrics.h"

using namespace skinctl;
using skinmetrics::ButtonState;

// ------------------------------------------------------------------ TSkinButton

TSkinButton::TSkinButton(TComponent* owner) : TSkinControl(owner) {}

// Returning false keeps the message from the default procedure. Returning true, as the speed
// button does when it cannot paint, leaves the message to it.
bool TSkinButton::BeforeDefault(TMessage& m) {
  switch (m.Msg) {
    case WM_PAINT:
      PaintMessage(m);
      return false;
    case WM_ERASEBKGND:
      // Paint fills the whole buffer, so the background erase is reported as done and skipped.
      m.Result = 1;
      return false;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // The button never sees the press: we draw it and click on release ourselves.
      if (GetFocus() != handle_) SetFocus(handle_);
      // The pressed frame is shown at once. WM_LBUTTONUP in AfterDefault turns it into a click
      // only while this bit is still set.
      mouseState_ |= kPressed;
      PaintWindow(nullptr);
      return false;
    default:
      return TSkinControl::BeforeDefault(m);
  }
}

// Sends BN_CLICKED the way the button itself would, either to the control object or to the parent
// of a bare window.
void TSkinButton::Click() {
  // The press was drawn by us, not the button: one it could not take was made by another program.
  if (!WindowTakesClicks(handle_)) return;
  // For a control object the command is performed synchronously. A bare window's parent gets
  // WM_COMMAND posted, so the click runs after the current message returns.
  if (control_) {
    control_->Perform(CN_COMMAND, MAKEWPARAM(GetDlgCtrlID(handle_), BN_CLICKED), (LPARAM)handle_);
    return;
  }
  if (HWND parent = GetParent(handle_))
    PostMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(handle_), BN_CLICKED), (LPARAM)handle_);
}

void TSkinButton::AfterDefault(TMessage& m) {
  switch (m.Msg) {
    case CM_MOUSEENTER:
      // enabled_ is refreshed by Paint, so a disabled button takes no hover look.
      if (!enabled_) return;
      mouseState_ |= kHover;
      InvalidateControl();
      // The form skinner tracks a single hot control, so that moving onto another skinned control
      // can send this one its leave.
      if (formSkinner_) formSkinner_->SetHotControl(this);
      return;
    case CM_MOUSELEAVE:
      if (!enabled_) return;
      mouseState_ &= ~kHover;
      mouseState_ &= ~kPressed;
      InvalidateControl();
      // The hot slot is cleared only if it still points here; another control may already have
      // claimed it.
      if (formSkinner_ && formSkinner_->HotControl() == this) formSkinner_->SetHotControl(nullptr);
      return;
    case WM_MOUSEMOVE: {
      // The first move sets the hover bit even if CM_MOUSEENTER never arrived. Later moves return
      // at once.
      if (mouseState_ & kHover) return;
      mouseState_ |= kHover;
      TSkinControl* hot = formSkinner_ ? formSkinner_->HotControl() : nullptr;
      if (hot && hot != this) {
        // The other control's handlers may free the form, with this object and its skinner.
        const TLifeMark::TWatch life = Life();
        SendMouseLeave(hot);
        if (life.Gone()) return;
      }
      // If this control was already hot, nothing changed, so there is no repaint.
      if (hot != this) {
        InvalidateControl();
        if (formSkinner_) formSkinner_->SetHotControl(this);
      }
      return;
    }
    case WM_LBUTTONUP: {
      // CM_MOUSELEAVE clears kPressed. A press dragged off the button and released elsewhere
      // therefore does not click.
      if (!(mouseState_ & kPressed)) return;
      mouseState_ &= ~kPressed;
      InvalidateControl();
      // Click may run user code that frees the button, so the life watch is checked before handle_
      // is touched again.
      const TLifeMark::TWatch life = Life();
      Click();
      if (life.Gone()) return;
      // A press may end the system's leave tracking; the hover look must still end.
      if (IsWindow(handle_)) {
        TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, handle_, 0};
        TrackMouseEvent(&t);
      }
      return;
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
      // Space shows the pressed frame while held. Other keys go on to the base handler.
      if (m.WParam != VK_SPACE) break;
      SetBit(mouseState_, kPressed, m.Msg == WM_KEYDOWN);
      InvalidateControl();
      return;
    default:
      break;
  }
  TSkinControl::AfterDefault(m);
}

// Maps a button frame number to the caption colour. For a control object, a Colour2 value replaces
// the font colour only when the skin sets it: with HasMouseOverColour2 false, frame 4 keeps
// fontColour. A bare window always takes the skin's values. Frame 3 is always grey, clBtnShadow or
// 0x808080.
TColor TSkinButton::CaptionColour(int frame, TColor fontColour) const {
  const TDataSkinButton* b = skinData_->Model().Buttons.get();
  TColor c = fontColour;
  if (control_ || graphicControl_) {
    if (frame == 1 && b->HasNormalColour2) c = b->NormalColour2;
    if (frame == 4 && b->HasMouseOverColour2) c = b->MouseOverColour2;
    if (frame == 2 && b->HasPressedColour2) c = b->PressedColour2;
    if (frame == 3) c = clBtnShadow;
    return c;
  }
  if (frame == 1) c = b->NormalColour2;
  if (frame == 4) c = b->MouseOverColour2;
  if (frame == 2) c = b->PressedColour2;
  if (frame == 3) c = 0x808080;
  return c;
}

namespace {

// The font of a control object, or of a bare window (WM_GETFONT), onto a canvas.
void TakeFont(TCanvas& canvas, TObject* control, HWND window) {
  // A control object's Font property wins. Otherwise the window's WM_GETFONT is used, falling back
  // to the stock GUI font.
  if (TFont* f = FontProperty(control)) {
    canvas.Font().Assign(*f);
    return;
  }
  LOGFONTA lf{};
  auto h = (HFONT)SendMessageA(window, WM_GETFONT, 0, 0);
  if (!h) h = (HFONT)GetStockObject(DEFAULT_GUI_FONT);
  // If the font cannot be read, the canvas keeps its current font.
  if (!GetObjectA(h, sizeof lf, &lf)) return;
  TFont& f = canvas.Font();
  f.SetName(lf.lfFaceName);
  f.SetHeight(lf.lfHeight);
  // Only a weight of FW_BOLD (700) or more is bold, so a 600 weight draws plain.
  f.SetStyle((lf.lfWeight >= FW_BOLD ? fsBold : 0) | (lf.lfItalic ? fsItalic : 0) | (lf.lfUnderline ? fsUnderline : 0));
  f.SetCharset(lf.lfCharSet);
}

}  // namespace

// Reads state from the window style and focus rather than from cached fields. It refreshes
// focused_ and enabled_, which AfterDefault reads.
void TSkinButton::Paint(HDC dc, const RECT& r) {
  TDataSkinButton* e = WithImage(skinData_->Model().Buttons);
  if (!e) return;
  const LONG style = GetWindowLongA(handle_, GWL_STYLE);
  ButtonState s;
  s.isDefault = (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
  s.focused = GetFocus() == handle_;
  s.enabled = !(style & WS_DISABLED);
  s.pressed = (mouseState_ & kPressed) != 0;
  s.hover = (mouseState_ & kHover) != 0;
  focused_ = s.focused;
  enabled_ = s.enabled;
  const std::string text = control_ ? GetStrPropByName(control_, "Caption") : WindowText(handle_);
  const int frame = skinmetrics::PushButtonFrame(s);

  const RECT local = AtOrigin(r);
  PrepareBuffer(buffer_, Width(r), Height(r), skinData_->Model().ButtonFace);
  TCanvas& c = buffer_.Canvas();
  DrawElement(c.Handle(), local, e->FrameCount, frame, e);
  TakeFont(c, control_, handle_);
  // A control object keeps its own font colour as the base. A bare window starts from the skin's
  // ButtonText.
  const TColor fontColour = control_ ? c.Font().Color() : skinData_->Model().ButtonText;
  c.Font().SetColor(CaptionColour(frame, fontColour));
  DrawButtonCaption(c, local, DT_CENTER, text);
  BitBlt(dc, r.left, r.top, Width(r), Height(r), c.Handle(), 0, 0, SRCCOPY);
}

// ------------------------------------------------------------------ TSkinBitButton

namespace {

// Any other layout name, including the glyph-left one, gives 0.
int LayoutIndex(const std::string& layout) {
  if (layout == "blglyphright") return 1;
  if (layout == "blglyphtop") return 2;
  if (layout == "blglyphbottom") return 3;
  return 0;
}

// "||" in a caption is a line break.
std::string WithLineBreaks(std::string s) {
  // The search restarts at the front after each replacement. "a||b" becomes "a\r\nb", and "|||"
  // becomes "\r\n|".
  for (size_t p; (p = s.find("||")) != std::string::npos;) s.replace(p, 2, "\r\n");
  return s;
}

SIZE MeasureText(TCanvas& c, const std::string& text) {
  // Empty text measures 0x0, so the layout reserves no room for a caption.
  if (text.empty()) return SIZE{0, 0};
  RECT t{0, 0, 0, 0};
  // DT_CALCRECT grows the empty rectangle to fit the text, including lines split by \r\n.
  DrawTextA(c.Handle(), text.c_str(), (int)text.size(), &t, DT_CALCRECT);
  return SIZE{t.right, t.bottom};
}

// Glyph, caption and their layout, as bitmap and speed buttons read them by name.
struct GlyphButtonParts {
  TBitmap glyph;
  // The number of cells side by side in the glyph bitmap. gw and gh are one cell's size, and stay
  // 0 when there is nothing to draw.
  int numGlyphs = 1;
  TImageList* images = nullptr;
  int imageIndex = -1, disabledIndex = -1;
  int gw = 0, gh = 0;
};

void ReadGlyph(TSkinControl& s, TObject* control, GlyphButtonParts& p) {
  if (auto* g = dynamic_cast<TGlyph*>(s.GetObjPropByName(control, "Glyph"))) CopyBitmapHandle(g->Handle(), p.glyph);
  p.numGlyphs = s.GetOrdPropByName(control, "NumGlyphs");
  // A missing or non-positive NumGlyphs is taken as 1, which keeps the division below from being
  // by zero.
  if (p.numGlyphs <= 0) p.numGlyphs = 1;
  p.images = dynamic_cast<TImageList*>(s.GetObjPropByName(control, "Images"));
  p.imageIndex = HasProperty(control, "ImageIndex") ? s.GetOrdPropByName(control, "ImageIndex") : -1;
  p.disabledIndex = HasProperty(control, "DisabledIndex") ? s.GetOrdPropByName(control, "DisabledIndex") : -1;
  if (!p.glyph.Empty()) {
    // A 64-pixel-wide glyph with NumGlyphs 4 gives 16-pixel cells.
    p.gw = p.glyph.Width() / p.numGlyphs;
    p.gh = p.glyph.Height();
  } else if (p.images && p.imageIndex != -1) {
    p.gw = p.images->Width();
    p.gh = p.images->Height();
  }
}

int IntOr(TSkinControl& s, TObject* control, const char* name, int def) {
  return HasProperty(control, name) ? s.GetOrdPropByName(control, name) : def;
}

}  // namespace

void TSkinBitButton::Paint(HDC dc, const RECT& r) {
  TDataSkinButton* e = WithImage(skinData_->Model().Buttons);
  // Without a control object there are no properties to read, so the plain button drawing is used.
  // Without a skin image nothing is drawn.
  if (!e || !control_) {
    if (e) TSkinButton::Paint(dc, r);
    return;
  }
  TObject* ctl = control_;
  ButtonState s;
  // The default look comes from the Default property, not from the BS_DEFPUSHBUTTON style.
  s.isDefault = GetEnumPropName(ctl, "Default") == "true";
  s.focused = GetFocus() == handle_;
  s.enabled = !(GetWindowLongA(handle_, GWL_STYLE) & WS_DISABLED);
  s.pressed = (mouseState_ & kPressed) != 0;
  s.hover = (mouseState_ & kHover) != 0;
  focused_ = s.focused;
  enabled_ = s.enabled;
  const int frame = skinmetrics::BitButtonFrame(s);
  const int glyphIndex = skinmetrics::GlyphForFrame(frame);

  const RECT local = AtOrigin(r);
  PrepareBuffer(buffer_, Width(r), Height(r), skinData_->Model().ButtonFace);
  TCanvas& c = buffer_.Canvas();
  DrawElement(c.Handle(), local, e->FrameCount, frame, e);
  TakeFont(c, ctl, handle_);

  GlyphButtonParts g;
  ReadGlyph(*this, ctl, g);
  const std::string text = WithLineBreaks(GetStrPropByName(ctl, "Caption"));
  const SIZE ts = MeasureText(c, text);
  const skinmetrics::ButtonLayout l = skinmetrics::LayoutGlyphButton(
      Width(r), Height(r), g.gw, g.gh, ts.cx, ts.cy, LayoutIndex(GetEnumPropName(ctl, "Layout")),
      IntOr(*this, ctl, "Margin", -1), IntOr(*this, ctl, "Spacing", 4), GetEnumPropName(ctl, "Alignment") == "tacenter");

  if (!g.glyph.Empty()) {
    DrawGlyph(c, RECT{l.glyph.x, l.glyph.y, l.glyph.x + g.gw, l.glyph.y + g.gh}, g.numGlyphs, glyphIndex, g.glyph);
  } else if (g.images) {
    // A disabled button uses DisabledIndex when set. Otherwise ImageIndex is drawn at 50% blend.
    int index = s.enabled ? g.imageIndex : (g.disabledIndex != -1 ? g.disabledIndex : g.imageIndex);
    if (index != -1)
      ImageList_DrawEx(g.images->Handle(), index, c.Handle(), l.glyph.x, l.glyph.y, 0, 0, CLR_NONE, CLR_NONE,
                       s.enabled ? ILD_TRANSPARENT : ILD_TRANSPARENT | ILD_BLEND50);
  }
  c.Font().SetColor(CaptionColour(frame, c.Font().Color()));
  DrawCanvasText(c, text, l.text, l.textFlags | DT_WORDBREAK);
  BitBlt(dc, r.left, r.top, Width(r), Height(r), c.Handle(), 0, 0, SRCCOPY);
}

// ------------------------------------------------------------------ TSkinSpeedButton

TSkinSpeedButton::~TSkinSpeedButton() { GiveBackWindowProc(); }

void TSkinSpeedButton::AttachGraphic(TControl* graphic, TSkinData* skinData, TSkinForm* formSkinner, TCanvas* canvas) {
  // Hooks only the control that owns this object. hooked_ stops a second hook from saving the skin
  // procedure as the one to give back.
  if (hooked_ || !graphic || graphic != Owner()) return;
  graphicControl_ = graphic;
  skinData_ = skinData;
  canvas_ = canvas;
  formSkinner_ = formSkinner;
  savedWindowProc_ = graphic->WindowProc;
  graphic->WindowProc = TWndMethod(this, &TSkinControl::SkinWndProc);
  hooked_ = true;
  Register();
  MarkAttached();
}

void TSkinSpeedButton::GiveBackWindowProc() {
  if (!hooked_) return;
  // hooked_ is cleared first, so a later call from the destructor after WM_NCDESTROY does nothing.
  hooked_ = false;
  // A control being destroyed owns us and no longer has a WindowProc to give back.
  if (TControl* g = graphicControl_; g && !g->Destroying() && g->WindowProc.Owner() == this)
    g->WindowProc = savedWindowProc_;
  savedWindowProc_ = TWndMethod();
}

bool TSkinSpeedButton::BeforeDefault(TMessage& m) {
  switch (m.Msg) {
    case WM_PAINT: {
      TControl* g = graphicControl_;
      // For a windowless control the DC comes in WParam. Without a DC or a control, default
      // painting runs.
      if (!g || !m.WParam) return true;
      Paint((HDC)m.WParam, RECT{0, 0, g->Width(), g->Height()});
      m.Result = 1;
      return false;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // Unlike TSkinButton, the default procedure runs first here, so the control still handles
      // Down and Click itself.
      if (!CallDefault(m)) return false;  // the control keeps its own down and click logic
      mouseState_ |= kPressed;
      PaintWindow(nullptr);
      return false;
    default:
      return TSkinButton::BeforeDefault(m);
  }
}

void TSkinSpeedButton::AfterDefault(TMessage& m) {
  TControl* g = graphicControl_;
  switch (m.Msg) {
    case CM_MOUSEENTER:
      mouseState_ |= kHover;
      PaintWindow(nullptr);
      return;
    case CM_MOUSELEAVE:
      mouseState_ &= ~kHover;
      mouseState_ &= ~kPressed;
      if (g && g->Visible()) PaintWindow(nullptr);
      return;
    case WM_LBUTTONUP:
      mouseState_ &= ~kPressed;
      PaintWindow(nullptr);
      return;
    case WM_KEYDOWN:
    case WM_KEYUP:
      if (m.WParam != VK_SPACE) break;
      SetBit(mouseState_, kPressed, m.Msg == WM_KEYDOWN);
      PaintWindow(nullptr);
      return;
    // Gives the WindowProc back before the control's window or object goes away.
    case WM_NCDESTROY:
    case CM_RELEASE:
      GiveBackWindowProc();
      return;
    default:
      break;
  }
  TSkinButton::AfterDefault(m);
}

void TSkinSpeedButton::PaintWindow(HDC) {
  // A windowless control is drawn on its parent's window at its own place.
  TControl* g = graphicControl_;
  if (!g || !g->Visible() || !g->Parent() || !g->Parent()->HandleAllocated()) return;
  HWND parent = g->Parent()->HandleIfAllocated();
  HDC dc = GetDC(parent);
  if (!dc) return;
  const int saved = SaveDC(dc);
  // The parent's DC origin is moved to the control's Left/Top, and output is clipped to its size.
  // SaveDC/RestoreDC undo both before the DC is released.
  SetViewportOrgEx(dc, g->Left(), g->Top(), nullptr);
  IntersectClipRect(dc, 0, 0, g->Width(), g->Height());
  Paint(dc, RECT{0, 0, g->Width(), g->Height()});
  RestoreDC(dc, saved);
  ReleaseDC(parent, dc);
}

void TSkinSpeedButton::Paint(HDC dc, const RECT& r) {
  TDataSkinButton* e = WithImage(skinData_->Model().Buttons);
  TControl* ctl = graphicControl_;
  if (!e || !ctl) return;
  ButtonState s;
  s.pressed = (mouseState_ & kPressed) != 0;
  s.hover = (mouseState_ & kHover) != 0;
  // Enabled, Down and Flat come from properties, since there is no window style to read.
  s.enabled = GetEnumPropName(ctl, "Enabled") == "true";
  const int frame = skinmetrics::SpeedButtonFrame(s, GetEnumPropName(ctl, "Down") == "true");
  const bool flat = GetEnumPropName(ctl, "Flat") == "true";

  const RECT local = AtOrigin(r);
  PrepareBuffer(buffer_, Width(r), Height(r), skinData_->Model().ButtonFace);
  TCanvas& c = buffer_.Canvas();
  // A flat speed button in frame 1 draws no skin frame and shows only the ButtonFace fill.
  if (!(frame == 1 && flat)) DrawElement(c.Handle(), local, e->FrameCount, frame, e);
  TakeFont(c, ctl, nullptr);
  const std::string text = GetStrPropByName(ctl, "Caption");
  GlyphButtonParts g;
  ReadGlyph(*this, ctl, g);
  // Without a glyph the caption is centred over the whole button, with no layout step.
  if (g.glyph.Empty()) {
    DrawButtonCaption(c, local, DT_CENTER, text);
  } else {
    const SIZE ts = MeasureText(c, text);
    const skinmetrics::ButtonLayout l =
        skinmetrics::LayoutGlyphButton(Width(r), Height(r), g.gw, g.gh, ts.cx, ts.cy,
                                       LayoutIndex(GetEnumPropName(ctl, "Layout")), IntOr(*this, ctl, "Margin", -1),
                                       IntOr(*this, ctl, "Spacing", 4), false);
    DrawGlyph(c, RECT{l.glyph.x, l.glyph.y, l.glyph.x + g.gw, l.glyph.y + g.gh}, g.numGlyphs,
                    skinmetrics::GlyphForFrame(frame), g.glyph);
    c.Font().SetColor(CaptionColour(frame, c.Font().Color()));
    DrawCanvasText(c, text, l.text, l.textFlags | DT_WORDBREAK);
  }
  BitBlt(dc, r.left, r.top, Width(r), Height(r), c.Handle(), 0, 0, SRCCOPY);
}
