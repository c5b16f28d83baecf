/*
 * Skins combo boxes and edits by letting the control paint first and then drawing over its frame.
 * After attaching, TSkinComBox either subclasses the top child of a non-simple combo box, so each
 * paint of that child redraws the frame and its other messages feed button tracking, or gives a
 * simple combo box's embedded list skinned scroll bars. WindowMadeAgain drops both and attaches
 * them again to the recreated window. Paint picks classic, whole-image or sunken-edge-plus-button
 * drawing by the skin button's Style. TSkinEdit draws a two-line border after WM_PAINT or WM_PRINT
 * and, while it has no spin object, looks for a spin child to skin.
 */
#include "skin/SkinEdits.h"

#include <commctrl.h>

#include <algorithm>
#include <utility>

#include "skin/SkinCommonCtrls.h"
#include "skin/SkinCtlUtil.h"
#include "skin/SkinData.h"
#include "skin/SkinMetrics.h"
#include "skin/SkinPaint.h"
#include "skin/SkinScrollbars.h"

using namespace skinctl;

// ------------------------------------------------------------------ TSkinComBox

TSkinComBox::~TSkinComBox() { editSubclass_.Restore(); }

void TSkinComBox::Attach(TSkinForm* formSkinner, TSkinData* skinData, bool recolour, TCanvas* canvas) {
  if (attached_) return;
  TSkinControl::Attach(formSkinner, skinData, recolour, canvas);
  AttachChildren();
}

void TSkinComBox::AttachChildren() {
  if (!handle_) return;
  style_ = (DWORD)GetWindowLongA(handle_, GWL_STYLE);
  // The low two style bits hold the combo type (simple 1, drop-down 2, drop-down list 3); only a
  // simple box reaches this branch, and it never gets an edit subclass.
  if ((style_ & 3) == CBS_SIMPLE) {
    info_.cbSize = sizeof info_;
    if (GetComboBoxInfo(handle_, &info_)) list_ = info_.hwndList;
    // A list that is a pop-up or not a child window gets no scroll-bar skin.
    if (list_ && !IsPopupWindow(list_) && (GetWindowLongA(list_, GWL_STYLE) & WS_CHILD)) {
      listBars_ = New<TSkinScrollbarH>(this);
      listBars_->AttachHandle(list_, skinData_, formSkinner_, nullptr);
    }
    return;
  }
  // Whatever child is topmost is treated as the edit; with no child, nothing is subclassed.
  edit_ = GetTopWindow(handle_);
  if (edit_) editSubclass_.Install(edit_, TWindowSubclass::THandler(this, &TSkinComBox::EditWndProc));
}

void TSkinComBox::WindowMadeAgain() {
  // The edit and the list went with the old window; the new window has its own.
  editSubclass_.Restore();
  edit_ = list_ = nullptr;
  // listBars_ is cleared before Free, so the removal notification Free sends finds nothing left to
  // clear.
  if (TSkinScrollbarH* old = std::exchange(listBars_, nullptr)) TComponent::Free(old);
  AttachChildren();
}

LRESULT TSkinComBox::EditWndProc(HWND, UINT msg, WPARAM wp, LPARAM lp) {
  // The edit's own handling may run a message loop (a click's) in which the form is freed.
  const TLifeMark::TWatch life = Life();
  const LRESULT result = editSubclass_.CallPrevious(msg, wp, lp);
  // The watch is checked after the previous procedure returns, because that call may have freed
  // the form and this object.
  if (life.Gone() || !active_) return result;
  if (msg == WM_PAINT) PaintWindow(nullptr);  // the frame is drawn again whenever the edit paints
  else TrackLeftButton(msg);
  return result;
}

void TSkinComBox::Restore() {
  TSkinControl::Restore();
  editSubclass_.Restore();
}

void TSkinComBox::AfterDefault(TMessage& m) {
  // When TrackLeftButton reports the message as handled, no hover, invalidate or base handling
  // follows.
  if (TrackLeftButton(m.Msg)) return;
  switch (m.Msg) {
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      if (enabled_) SetBit(mouseState_, kHover, m.Msg == CM_MOUSEENTER);
      return;
    case WM_DRAWITEM:
    case WM_NCPAINT:
      InvalidateControl();
      return;
    default:
      TSkinControl::AfterDefault(m);
  }
}

bool TSkinComBox::Focused() const {
  HWND f = GetFocus();
  // Focus on a child, such as the edit, counts as focus on the combo box.
  return f && (f == handle_ || IsChild(handle_, f));
}

void TSkinComBox::Paint(HDC dc, const RECT& r) {
  const TSkinModel& model = skinData_->Model();
  TDataSkinBorder* button = WithImage(model.ComboButton);
  if (!button) return;
  style_ = (DWORD)GetWindowLongA(handle_, GWL_STYLE);
  exStyle_ = (DWORD)GetWindowLongA(handle_, GWL_EXSTYLE);
  // Reset so a stale stateButton from an earlier call cannot hide the frame when GetComboBoxInfo
  // fails.
  info_ = COMBOBOXINFO{};
  info_.cbSize = sizeof info_;
  // Only a button the combo box hides keeps the frame off; a date-time picker or a button
  // edit skinned as a combo box has no such information and gets the frame.
  if (GetComboBoxInfo(handle_, &info_) && (info_.stateButton & STATE_SYSTEM_INVISIBLE)) return;
  if (button->Style == 1) {
    PaintClassic(dc, r, button);
    return;
  }
  const bool enabled = !(style_ & WS_DISABLED);
  const int frame = skinmetrics::ComboFrame(enabled, Focused(), (mouseState_ & kPressed) != 0, (mouseState_ & kHover) != 0);
  const RECT a = AtOrigin(r);
  const bool left = (exStyle_ & WS_EX_LEFTSCROLLBAR) != 0;
  const int w = GetSystemMetrics(SM_CXVSCROLL);
  // A FrameCount of 0 is treated as one frame.
  const int count = std::max(button->FrameCount, 1);
  if (button->Style == 2) {
    TDataSkinObject* whole = button;
    if (left) whole = WithImage(model.SunkEdge);
    if (whole)
      DrawNinePart(dc, a, whole->Bitmap, false, false, true, std::max(whole->FrameCount, 1), frame, whole->Margins());
    return;
  }
  const int saved = SaveDC(dc);
  RECT glyphBox;
  if (!left) {
    // Clips out the content so the sunken edge covers only the border and the button strip; e.g.
    // width 120, w 17: x 2..99 is excluded and the button spans 101..120.
    ExcludeClipRect(dc, a.left + 2, a.top + 2, a.right - w - 4, a.bottom - 2);
    if (TDataSkinObject* sunk = WithImage(model.SunkEdge)) DrawElement(dc, a, sunk->FrameCount, frame, sunk);
    DrawFrameStretched(dc, RECT{a.right - w - 2, a.top, a.right, a.bottom}, count, frame, button->Bitmap);
    glyphBox = RECT{a.right - w - 2, a.top, a.right - 2, a.bottom};
  } else {
    ExcludeClipRect(dc, a.left + w + 4, a.top + 2, a.right - 2, a.bottom - 2);
    if (TDataSkinObject* sunk = WithImage(model.SunkEdge)) DrawElement(dc, a, sunk->FrameCount, frame, sunk);
    // Bitmap2, when present, is the image used for the left-side button.
    TBitmap& mirrored = button->Bitmap2.Empty() ? button->Bitmap : button->Bitmap2;
    DrawFrameStretched(dc, RECT{a.left, a.top, a.left + w + 2, a.bottom}, count, frame, mirrored);
    glyphBox = RECT{2, a.top, w + 2, a.bottom};
  }
  if (TDataSkinObject* extra = WithImage(model.ExtraImages)) {
    const int n = std::max(extra->FrameCount, 1);
    const int fw = extra->Bitmap.Width() / n, fh = extra->Bitmap.Height();
    // Centres the glyph; e.g. a 19-wide box and a 9-wide frame put it 5 pixels in.
    const int x = glyphBox.left + (Width(glyphBox) - fw) / 2, y = glyphBox.top + (Height(glyphBox) - fh) / 2;
    DrawFrameStretched(dc, RECT{x, y, x + fw, y + fh}, n, frame, extra->Bitmap);
  }
  RestoreDC(dc, saved);
}

void TSkinComBox::PaintClassic(HDC dc, const RECT& r, TDataSkinObject* button) {
  // Frames: pressed 2, hovered or focused 4, enabled 1, disabled 3; press and hover override
  // focus.
  int frame = Focused() ? 4 : !(style_ & WS_DISABLED) ? 1 : 3;
  if (mouseState_ & kPressed) frame = 2;
  else if (mouseState_ & kHover) frame = 4;
  const RECT a = AtOrigin(r);
  auto brush = (HBRUSH)GetCurrentObject(dc, OBJ_BRUSH);
  RECT inner = a;
  InflateRect(&inner, -1, -1);
  FrameRect(dc, &inner, brush);
  InflateRect(&inner, -1, -1);
  RECT b{inner.right - GetSystemMetrics(SM_CXHTHUMB), inner.top, inner.right, inner.bottom};
  FillRect(dc, &b, brush);
  DrawFrameStretchedCopy(dc, b, std::max(button->FrameCount, 1), frame, button->Bitmap);
  FrameSolid(dc, a, skinData_->Model().ButtonShadow);
}

// ------------------------------------------------------------------ TSkinEdit

void TSkinEdit::AfterDefault(TMessage& m) {
  if (m.Msg == WM_PAINT) {
    // Only a paint without a supplied DC gets the frame drawn over it.
    if (!m.WParam) PaintWindow(nullptr);
    return;
  }
  if (m.Msg == WM_PRINT) {
    PrintBorder((HDC)m.WParam);
    return;
  }
  TSkinControl::AfterDefault(m);
}

void TSkinEdit::Paint(HDC dc, const RECT& r) {
  DropIfDead(spin_);
  // The search is skipped once a spin object exists; the first child whose lower-case class name
  // matches is used.
  for (HWND child = spin_ ? nullptr : GetTopWindow(handle_); child; child = GetWindow(child, GW_HWNDNEXT)) {
    const std::string name = LowerClassName(child);
    if (name == "msctls_updown32" || name.find("spin") != std::string::npos || name.find("updown") != std::string::npos) {
      spin_ = New<TSkinUpDown>(this);
      spin_->Inset = true;
      spin_->AttachHandle(child, skinData_, formSkinner_, canvas_);
      break;
    }
  }
  RECT client{};
  GetClientRect(handle_, &client);
  // If the client area matches the window in either dimension, there is no border to cover.
  if (Width(client) == Width(r) || Height(client) == Height(r)) return;  // no border
  FrameSolid(dc, r, skinData_->Model().ButtonShadow);
  RECT inner = r;
  InflateRect(&inner, -1, -1);
  FrameSolid(dc, inner, clWhite);
}

void TSkinEdit::PrintBorder(HDC given) {
  RECT w{}, client{};
  if (!GetWindowRect(handle_, &w) || !GetClientRect(handle_, &client)) return;
  const RECT a = AtOrigin(w);
  // Needs more than two pixels of border on each axis; e.g. client 100 wide in a 104-wide window
  // draws, in a 102-wide one it does not.
  if (!(Width(client) + 2 < Width(a) && Height(client) + 2 < Height(a))) return;
  HDC dc = given ? given : GetWindowDC(handle_);
  if (!dc) return;
  RECT inner = a;
  InflateRect(&inner, -1, -1);
  FrameRect(dc, &inner, (HBRUSH)GetCurrentObject(dc, OBJ_BRUSH));
  FrameSolid(dc, a, skinData_->Model().ButtonShadow);
  // Only a DC fetched here is released; a DC given by WM_PRINT stays with the sender.
  if (!given) ReleaseDC(handle_, dc);
}

void TSkinComBox::Notification(TComponent* c, TOperation op) {
  TSkinControl::Notification(c, op);
  // Clears the pointer so that neither WindowMadeAgain nor destruction frees the scroll-bar object
  // a second time.
  if (op == TOperation::opRemove && c == listBars_) listBars_ = nullptr;
}

void TSkinEdit::Notification(TComponent* c, TOperation op) {
  TSkinControl::Notification(c, op);
  // Clearing spin_ lets the next Paint search for a spin child again.
  if (op == TOperation::opRemove && c == spin_) spin_ = nullptr;
}
