/*
 * Skins scroll bars by laying a child window over each real bar and painting it from the skin's
 * pictures. A TOverlayScrollbar learns its bar's place, thumb and state through ReadInfo: the
 * system's SCROLLBARINFO for a window's own bars, or values computed from a scroll-bar control's
 * Position, Min, Max and PageSize. UpdateBar places and shows the overlay, Paint draws the track,
 * arrows and thumb into a buffer, and presses are passed back to the target so that the target's
 * own scrolling runs. The owner classes create their bars on attach, update them on WM_NCPAINT or
 * WM_SIZE, repaint them on scroll messages, and on Restore free them or only hide them.
 */
#include "skin/SkinScrollbars.h"

#include <windowsx.h>
#include <commctrl.h>

#include <algorithm>

#include "platform/forms/Properties.h"
#include "skin/SkinCommonCtrls.h"
#include "skin/SkinCtlUtil.h"
#include "skin/SkinData.h"
#include "skin/SkinPaint.h"

using namespace skinctl;

// ------------------------------------------------------------------ TOverlayScrollbar

TOverlayScrollbar::TOverlayScrollbar(TComponent* owner)
    : TCustomControl(owner), skin_(dynamic_cast<TSkinControl*>(owner)) {
  // The overlay starts hidden. UpdateBar shows it once the target's bar can be read, is visible
  // and is not empty.
  barVisible_ = false;
  TControl::visible_ = false;
  // The system's vertical scroll-bar width is used as the arrow length in both orientations, and
  // in Paint as the least thickness of the bar.
  arrow_ = GetSystemMetrics(SM_CXVSCROLL);
}

// The overlay is made a sibling of its target, so the two share one parent's z order and
// coordinates.
HWND TOverlayScrollbar::ParentHandleForCreate() { return target_ ? GetParent(target_) : nullptr; }

void TOverlayScrollbar::AttachControlBar(TWinControl* control, TControlBarMode mode) {
  targetControl_ = control;
  target_ = control ? control->Handle() : nullptr;
  mode_ = mode;
  // A control bar counts as vertical unless its Kind property reads sbhorizontal. The two built-in
  // modes fix the orientation by themselves.
  vertical_ = mode == TControlBarMode::BuiltInVertical ||
              (mode == TControlBarMode::Control && TSkinControl::GetEnumPropName(control, "Kind") != "sbhorizontal");
  UpdateBar();
}

void TOverlayScrollbar::AttachWindowBar(HWND target, TControlBarMode mode) {
  target_ = target;
  mode_ = mode;
  vertical_ = mode == TControlBarMode::BuiltInVertical;
  UpdateBar();
}

// For a scroll-bar control, the bar is the control's whole client area. The thumb comes from
// skinmetrics::ControlThumb, and the visible and disabled flags come from the window style.
bool TOverlayScrollbar::GetControlBarInfo(SCROLLBARINFO& info) {
  if (!targetControl_ || !IsWindow(target_)) return false;
  RECT c{};
  GetClientRect(target_, &c);
  // Mapping to the null window gives screen coordinates, the same space GetScrollBarInfo reports
  // built-in bars in, so UpdateBar handles both kinds alike.
  MapWindowPoints(target_, nullptr, reinterpret_cast<POINT*>(&c), 2);
  info.rcScrollBar = c;
  geometry_.length = vertical_ ? skinctl::Height(c) : skinctl::Width(c);
  geometry_.arrow = arrow_;
  skinmetrics::ControlThumb(geometry_, TSkinControl::GetOrdPropByName(targetControl_, "Position"),
                            TSkinControl::GetOrdPropByName(targetControl_, "Min"),
                            TSkinControl::GetOrdPropByName(targetControl_, "Max"),
                            TSkinControl::GetOrdPropByName(targetControl_, "PageSize"));
  info.xyThumbTop = geometry_.thumbStart;
  info.xyThumbBottom = geometry_.thumbEnd;
  const LONG style = GetWindowLongA(target_, GWL_STYLE);
  info.rgstate[0] = (style & WS_VISIBLE) ? 0 : STATE_SYSTEM_INVISIBLE;
  if (style & WS_DISABLED) info.rgstate[0] |= STATE_SYSTEM_UNAVAILABLE;
  return true;
}

bool TOverlayScrollbar::ReadInfo(SCROLLBARINFO& info) {
  // The structure is zeroed and cbSize is set before each read, so a failed read leaves no state
  // from an earlier one.
  info = SCROLLBARINFO{};
  info.cbSize = sizeof info;
  switch (mode_) {
    case TControlBarMode::BuiltInVertical: return IsWindow(target_) && GetScrollBarInfo(target_, OBJID_VSCROLL, &info);
    case TControlBarMode::BuiltInHorizontal: return IsWindow(target_) && GetScrollBarInfo(target_, OBJID_HSCROLL, &info);
    default: return GetControlBarInfo(info);
  }
}

void TOverlayScrollbar::HideBar() {
  if (HWND h = HandleIfAllocated()) ShowWindow(h, SW_HIDE);
  barVisible_ = false;
}

void TOverlayScrollbar::Retarget(HWND target) {
  // A control's current handle takes precedence over the one passed in, because the control may
  // have made a new window.
  target_ = targetControl_ ? targetControl_->HandleIfAllocated() : target;
  // The new window may lie in another parent than the old one.
  if (HWND h = HandleIfAllocated(); h && target_ && GetParent(h) != GetParent(target_)) ::SetParent(h, GetParent(target_));
  UpdateBar();
}

// Walks from the target toward the top of the z order. The overlay counts as above the target only
// if it is met on that walk, and only siblings can be met.
bool TOverlayScrollbar::AboveTarget(HWND overlay) const {
  if (GetParent(overlay) != GetParent(target_)) return false;
  for (HWND w = GetWindow(target_, GW_HWNDPREV); w; w = GetWindow(w, GW_HWNDPREV))
    if (w == overlay) return true;
  return false;
}

void TOverlayScrollbar::UpdateBar() {
  SCROLLBARINFO info;
  if (!ReadInfo(info)) {
    // Its window is gone: nothing to lie over, nothing to hand presses to.
    HideBar();
    return;
  }
  if (info.rgstate[0] & STATE_SYSTEM_INVISIBLE) {
    HideBar();
    return;
  }
  const RECT& s = info.rcScrollBar;
  if (skinctl::Width(s) <= 0 || skinctl::Height(s) <= 0) {
    HideBar();
    return;
  }
  barRect_ = s;
  // barRect_ keeps the bar in the target's client coordinates, and barOffset_ keeps its top-left
  // corner on screen.
  MapWindowPoints(nullptr, target_, reinterpret_cast<POINT*>(&barRect_), 2);
  barOffset_ = POINT{s.left, s.top};
  geometry_.thumbStart = info.xyThumbTop;
  geometry_.thumbEnd = info.xyThumbBottom;
  geometry_.length = vertical_ ? skinctl::Height(s) : skinctl::Width(s);
  geometry_.arrow = arrow_;
  HWND parent = GetParent(target_);
  POINT at{s.left, s.top};
  // A child window is placed in its parent's client coordinates. For example, a bar at screen
  // (300, 200) under a parent whose client origin is at screen (100, 50) goes to (200, 150).
  if (parent) ::ScreenToClient(parent, &at);
  HWND h = Handle();
  barVisible_ = true;
  HWND after = HWND_TOP;
  UINT flags = SWP_NOREDRAW | SWP_NOACTIVATE | SWP_SHOWWINDOW;
  // Once above its window it stays where it is: a sibling placed over both since keeps
  // covering it.
  if (AboveTarget(h)) flags |= SWP_NOZORDER;
  else if (mode_ != TControlBarMode::Control)
    if (HWND prev = GetWindow(target_, GW_HWNDPREV); prev && prev != h) after = prev;
  SetWindowPos(h, after, at.x, at.y, skinctl::Width(s), skinctl::Height(s), flags);
  // SetWindowPos was told not to redraw, so this call repaints the overlay at its place.
  MoveWindow(h, at.x, at.y, skinctl::Width(s), skinctl::Height(s), TRUE);
}

void TOverlayScrollbar::RepaintBar() {
  if (HWND h = HandleIfAllocated(); h && barVisible_) RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

int TOverlayScrollbar::HitTest(POINT p) const { return skinmetrics::ScrollHitTest(geometry_, vertical_ ? p.y : p.x); }

void TOverlayScrollbar::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_ERASEBKGND:
      // Nothing is erased, because Paint covers the whole bar from its buffer.
      m.Result = 1;
      return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      TCustomControl::WndProc(m);
      Press(m);
      return;
    case WM_LBUTTONUP:
      TCustomControl::WndProc(m);
      Release(m);
      return;
    default:
      TCustomControl::WndProc(m);
  }
}

// The screen point and the thumb position at the press let Paint move the thumb by the cursor's
// travel while the target's scroll loop runs.
void TOverlayScrollbar::Press(TMessage& m) {
  POINT p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
  // Where the press is on screen now: the form may have moved since the bar was placed.
  POINT screen = p;
  ::ClientToScreen(HandleIfAllocated(), &screen);
  cursorAtPress_ = screen;
  SCROLLBARINFO info;
  if (ReadInfo(info)) thumbAtPress_ = info.xyThumbTop;
  if (mode_ == TControlBarMode::Control) pressedPart_ = HitTest(p);
  tracking_ = true;
  if (mode_ == TControlBarMode::Control) RepaintBar();
  // Capture is released so that the target's own handling, rather than the overlay, receives the
  // mouse.
  ReleaseCapture();
  HWND target = target_;
  // The watch reports whether the overlay was freed while the press was being handled. After that,
  // no member may be touched.
  const TLifeMark::TWatch life = life_.Watch();
  switch (mode_) {
    case TControlBarMode::BuiltInVertical:
      // A built-in bar receives a non-client press on its scroll-bar part, with the point in
      // screen coordinates.
      SendMessageA(target, WM_NCLBUTTONDOWN, HTVSCROLL, MAKELPARAM(screen.x, screen.y));
      break;
    case TControlBarMode::BuiltInHorizontal:
      SendMessageA(target, WM_NCLBUTTONDOWN, HTHSCROLL, MAKELPARAM(screen.x, screen.y));
      break;
    case TControlBarMode::Control:
      // The overlay covers the control's client area at the same origin, so its client point is
      // also the control's client point.
      SendMessageA(target, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
      break;
  }
  // The system's scroll loop has ended.
  if (life.Gone()) return;
  tracking_ = false;
  ReleaseCapture();
  RepaintBar();
}

// The release is posted rather than sent, so it reaches the target after this handler has
// returned.
void TOverlayScrollbar::Release(TMessage& m) {
  POINT p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
  POINT screen = p;
  ::ClientToScreen(HandleIfAllocated(), &screen);
  tracking_ = false;
  ReleaseCapture();
  switch (mode_) {
    case TControlBarMode::BuiltInVertical:
      PostMessageA(target_, WM_NCLBUTTONUP, HTVSCROLL, MAKELPARAM(screen.x, screen.y));
      break;
    case TControlBarMode::BuiltInHorizontal:
      PostMessageA(target_, WM_NCLBUTTONUP, HTHSCROLL, MAKELPARAM(screen.x, screen.y));
      break;
    case TControlBarMode::Control:
      PostMessageA(target_, WM_LBUTTONUP, MK_LBUTTON, MAKELPARAM(p.x, p.y));
      RepaintBar();
      break;
  }
}

void TOverlayScrollbar::Paint(HDC dc) {
  TSkinData* data = skin_ ? skin_->SkinData() : nullptr;
  if (!data) return;
  const TSkinModel& model = data->Model();
  TDataSkinObject* arrows = WithImage(model.Scrollbar);
  if (!arrows) return;
  SCROLLBARINFO info;
  if (!ReadInfo(info) || (info.rgstate[0] & STATE_SYSTEM_INVISIBLE)) return;
  const bool enabled = !(info.rgstate[0] & STATE_SYSTEM_UNAVAILABLE);
  const RECT bar = AtOrigin(info.rcScrollBar);
  const int a = arrow_;
  geometry_.length = vertical_ ? skinctl::Height(bar) : skinctl::Width(bar);
  geometry_.arrow = a;
  const int L = geometry_.length;
  // The thickness is the arrow strip's height, unless that height is more than 3 below the arrow
  // length. With an arrow length of 17, a height of 12 gives a thickness of 17, while a height of
  // 15 stays 15.
  int thickness = arrows->Bitmap.Height();
  if (thickness + 3 < a) thickness = a;

  // Pixels of the bar outside the thickness keep the button-face fill.
  PrepareBuffer(buffer_, skinctl::Width(bar), skinctl::Height(bar), model.ButtonFace);
  HDC b = buffer_.Canvas().Handle();
  SetStretchBltMode(b, COLORONCOLOR);
  RECT work = bar;
  if (vertical_) work.right = std::min<LONG>(work.right, thickness);
  else work.bottom = std::min<LONG>(work.bottom, thickness);

  // Track.
  if (L > 2 * a) {
    // The track lies between the two arrows. It uses frame 1 when enabled and frame 3 when
    // disabled, and is drawn only when the bar is longer than both arrows together.
    TDataSkinObject* track = WithImage(vertical_ ? model.VertScroll : model.HorzScroll);
    RECT t = work;
    if (vertical_) {
      t.top += a;
      t.bottom -= a;
    } else {
      t.left += a;
      t.right -= a;
    }
    if (track)
      DrawNinePart(b, t, track->Bitmap, false, track->Tile != 0, track->Trans != 0, std::max(track->FrameCount, 1),
                   enabled ? 1 : 3, track->Margins());
  }
  // Arrows.
  const int al = skinmetrics::ArrowLength(geometry_);
  // The arrows come from a 23-frame strip: frames 1 and 5 for horizontal, 9 and 13 for vertical. A
  // pressed arrow, as recorded from the scroll code, uses the frame after its own.
  int first = vertical_ ? 9 : 1, second = vertical_ ? 13 : 5;
  if (tracking_ && pressedPart_ == SB_LINEUP) ++first;
  if (tracking_ && pressedPart_ == SB_LINEDOWN) ++second;
  RECT a1 = work, a2 = work;
  if (vertical_) {
    a1.bottom = a1.top + al;
    a2.top = a2.bottom - al;
  } else {
    a1.right = a1.left + al;
    a2.left = a2.right - al;
  }
  TSkinControl::DrawFrameStretched(b, a1, 23, first, arrows->Bitmap);
  TSkinControl::DrawFrameStretched(b, a2, 23, second, arrows->Bitmap);
  // Thumb.
  if (mode_ != TControlBarMode::Control && pressedPart_ == SB_THUMBTRACK && tracking_) {
    geometry_.thumbStart = info.xyThumbTop;
    geometry_.thumbEnd = info.xyThumbBottom;
    POINT now{};
    GetCursorPos(&now);
    skinmetrics::TrackThumb(geometry_, thumbAtPress_, vertical_ ? now.y - cursorAtPress_.y : now.x - cursorAtPress_.x);
  } else {
    geometry_.thumbStart = info.xyThumbTop;
    geometry_.thumbEnd = info.xyThumbBottom;
  }
  TDataSkinObject* thumb = WithImage(vertical_ ? model.VertScrollThumb : model.HorzScrollThumb);
  if (enabled && thumb && L > 2 * a && geometry_.thumbEnd > geometry_.thumbStart) {
    // The thumb uses frame 2 while it is being dragged and frame 1 otherwise.
    const int frame = tracking_ && pressedPart_ == SB_THUMBTRACK ? 2 : 1;
    const RECT t = vertical_ ? RECT{0, geometry_.thumbStart, thickness, geometry_.thumbEnd}
                             : RECT{geometry_.thumbStart, 0, geometry_.thumbEnd, thickness};
    DrawNinePart(b, t, thumb->Bitmap, false, false, thumb->Trans != 0, std::max(thumb->FrameCount, 1), frame,
                 thumb->Margins());
  }
  // The finished buffer reaches the DC in a single copy.
  BitBlt(dc, 0, 0, skinctl::Width(bar), skinctl::Height(bar), b, 0, 0, SRCCOPY);
}

// ------------------------------------------------------------------ owners

namespace {

void RepaintBars(TOverlayScrollbar* h, TOverlayScrollbar* v) {
  if (h && h->BarVisible()) h->RepaintBar();
  if (v && v->BarVisible()) v->RepaintBar();
}

// The corner between two visible bars, in the window's own coordinates.
void FillCorner(HWND window, TOverlayScrollbar* h, TOverlayScrollbar* v, HDC dc, TSkinControl& skin) {
  // The corner takes its columns from the vertical bar and its rows from the horizontal bar,
  // relative to the window. For example, a window at (100, 100), a vertical bar spanning 380 to
  // 397 and a horizontal bar spanning 280 to 297 give (280, 180, 297, 197).
  if (!h || !v || !h->BarVisible() || !v->BarVisible()) return;
  RECT w{}, hr{}, vr{};
  if (!GetWindowRect(window, &w) || !GetWindowRect(h->HandleIfAllocated(), &hr) || !GetWindowRect(v->HandleIfAllocated(), &vr))
    return;
  RECT corner{vr.left - w.left, hr.top - w.top, vr.right - w.left, hr.bottom - w.top};
  skin.FillFace(dc, corner);
}

// A scroll message remembers what is pressed and repaints that bar.
bool ScrollMessage(TMessage& m, TOverlayScrollbar* h, TOverlayScrollbar* v) {
  // The low word of WParam is the scroll code, and Paint compares it with SB_LINEUP, SB_LINEDOWN
  // and SB_THUMBTRACK.
  TOverlayScrollbar* bar = m.Msg == WM_VSCROLL ? v : m.Msg == WM_HSCROLL ? h : nullptr;
  if (!bar) return false;
  bar->SetPressedPart(LOWORD(m.WParam));
  bar->RepaintBar();
  return true;
}

void HideBars(TOverlayScrollbar* h, TOverlayScrollbar* v) {
  if (h) h->HideBar();
  if (v) v->HideBar();
}

void UpdateBars(TOverlayScrollbar* h, TOverlayScrollbar* v) {
  if (h) h->UpdateBar();
  if (v) v->UpdateBar();
}

// Both owners of a bar pair paint the same: the visible bars, then the corner between them.
void PaintBars(HWND window, TOverlayScrollbar* h, TOverlayScrollbar* v, HDC dc, TSkinControl& skin) {
  RepaintBars(h, v);
  FillCorner(window, h, v, dc, skin);
}

void FreeBar(TOverlayScrollbar*& bar) {
  // Nulling the pointer keeps later calls from reaching a freed bar.
  if (bar) TComponent::Free(bar);
  bar = nullptr;
}

void FreeBars(TOverlayScrollbar*& h, TOverlayScrollbar*& v) {
  FreeBar(h);
  FreeBar(v);
}

}  // namespace

void TSkinScrollbar::AttachScrollbars(TControl* c, TSkinData* skinData, TSkinForm* formSkinner) {
  auto* control = dynamic_cast<TWinControl*>(c);
  // Bars are attached once, and only to the control that owns this skinner.
  if (attached_ || !control || c != Owner()) return;
  Attach(formSkinner, skinData, false, nullptr);
  horz_ = New<TOverlayScrollbar>(this);
  horz_->AttachControlBar(control, TControlBarMode::BuiltInHorizontal);
  vert_ = New<TOverlayScrollbar>(this);
  vert_->AttachControlBar(control, TControlBarMode::BuiltInVertical);
  // A hidden control leaves both bars hidden until a later update finds them visible.
  if (!control->Visible()) HideBars(horz_, vert_);
}

void TSkinScrollbar::AfterDefault(TMessage& m) {
  switch (m.Msg) {
    case WM_MOUSEWHEEL:
      RepaintBars(horz_, vert_);
      return;
    case CM_VISIBLECHANGED:
      // Only a change to hidden (WParam 0) acts here. The bars come back on the next WM_NCPAINT.
      if (m.WParam == 0) HideBars(horz_, vert_);
      return;
    case WM_SIZE:
      InvalidateControl();
      return;
    case WM_NCPAINT:
      // A window on its way out is painted once more as the hidden bars uncover it: they
      // stay hidden.
      if (lifeState_ == kSkinDead) return;
      // The handle is read again because the control may have made a new window.
      if (auto* w = dynamic_cast<TWinControl*>(control_)) handle_ = w->HandleIfAllocated();
      UpdateBars(horz_, vert_);
      return;
    default:
      if (ScrollMessage(m, horz_, vert_)) return;
      TSkinControl::AfterDefault(m);
  }
}

void TSkinScrollbar::Paint(HDC dc, const RECT&) { PaintBars(handle_, horz_, vert_, dc, *this); }

// The bars go out of sight with their window; a window made again takes them back.
void TSkinScrollbar::Restore() {
  TSkinControl::Restore();
  // A window that stays alive loses its bars for good. On a dying one the bars are only hidden, so
  // that WindowMadeAgain can point them at the new window.
  if (lifeState_ != kSkinDead) FreeBars(horz_, vert_);
  else HideBars(horz_, vert_);
}

void TSkinScrollbar::WindowMadeAgain() {
  if (horz_) horz_->Retarget(handle_);
  if (vert_) vert_->Retarget(handle_);
}

void TSkinListView::AttachScrollbars(TControl* control, TSkinData* skinData, TSkinForm* formSkinner) {
  if (attached_) return;
  TSkinScrollbar::AttachScrollbars(control, skinData, formSkinner);
  AttachHeader();
}

void TSkinListView::AttachHeader() {
  // LVM_GETHEADER gives the list view's header window. When there is none, no header skinner is
  // made.
  if (HWND header = (HWND)SendMessageA(handle_, LVM_GETHEADER, 0, 0)) {
    header_ = New<TSkinHeader>(this);
    header_->AttachHandle(header, skinData_, formSkinner_, canvas_);
  }
}

void TSkinListView::WindowMadeAgain() {
  TSkinScrollbar::WindowMadeAgain();
  // The header went with the old window.
  DropIfDead(header_);
  // A new header skinner is attached when none is left.
  if (!header_) AttachHeader();
}

void TSkinScrollbarH::AttachHandle(HWND handle, TSkinData* skinData, TSkinForm* formSkinner, TCanvas* canvas) {
  if (attached_) return;
  TSkinControl::AttachHandle(handle, skinData, formSkinner, canvas);
  horz_ = New<TOverlayScrollbar>(this);
  // Attached by handle, the bars read the window's own scroll bars and no control properties.
  horz_->AttachWindowBar(handle, TControlBarMode::BuiltInHorizontal);
  vert_ = New<TOverlayScrollbar>(this);
  vert_->AttachWindowBar(handle, TControlBarMode::BuiltInVertical);
}

void TSkinScrollbarH::AfterDefault(TMessage& m) {
  // Both bars follow their window out of sight.
  if (!IsWindowVisible(handle_)) HideBars(horz_, vert_);
  switch (m.Msg) {
    case WM_SIZE:
    case WM_NCPAINT:
      // A size change or a frame repaint can move or reshape the bars, so both are placed again
      // before the control is invalidated.
      UpdateBars(horz_, vert_);
      InvalidateControl();
      return;
    default:
      if (ScrollMessage(m, horz_, vert_)) return;
      TSkinControl::AfterDefault(m);
  }
}

void TSkinScrollbarH::Paint(HDC dc, const RECT&) { PaintBars(handle_, horz_, vert_, dc, *this); }

void TSkinScrollbarH::Restore() {
  TSkinControl::Restore();
  if (lifeState_ != kSkinDead) FreeBars(horz_, vert_);
  else HideBars(horz_, vert_);
}

void TSkinScControl::AttachOverlayControl(TControl* c, TSkinData* skinData, TSkinForm* formSkinner) {
  auto* control = dynamic_cast<TWinControl*>(c);
  if (attached_ || !control || c != Owner()) return;
  Attach(formSkinner, skinData, false, nullptr);
  bar_ = New<TOverlayScrollbar>(this);
  // A scroll-bar control gets one overlay, covering its whole client area.
  bar_->AttachControlBar(control, TControlBarMode::Control);
  if (!control->Visible()) bar_->HideBar();
}

void TSkinScControl::AfterDefault(TMessage& m) {
  switch (m.Msg) {
    case WM_NCPAINT:
      if (auto* w = dynamic_cast<TWinControl*>(control_)) handle_ = w->HandleIfAllocated();
      if (bar_) bar_->UpdateBar();
      return;
    case SBM_SETSCROLLINFO:
      // New scroll information changes the thumb, so the overlay is repainted.
      if (bar_) bar_->RepaintBar();
      return;
    case CM_VISIBLECHANGED:
      if (m.WParam == 0 && bar_) bar_->HideBar();
      return;
    default:
      TSkinControl::AfterDefault(m);
  }
}

void TSkinScControl::Paint(HDC, const RECT&) {
  if (bar_) bar_->RepaintBar();
}

void TSkinScControl::Restore() {
  TSkinControl::Restore();
  // As with the other owners, a live window frees its bar, while a dying one only hides it for
  // WindowMadeAgain.
  if (lifeState_ != kSkinDead) FreeBar(bar_);
  else if (bar_) bar_->HideBar();
}

void TSkinScControl::WindowMadeAgain() {
  if (bar_) bar_->Retarget(handle_);
}

void TSkinListView::Notification(TComponent* c, TOperation op) {
  TSkinControl::Notification(c, op);
  // The pointer is cleared when the header skinner is freed elsewhere, so WindowMadeAgain and
  // later code never reach it.
  if (op == TOperation::opRemove && c == header_) header_ = nullptr;
}
