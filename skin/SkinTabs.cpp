/*
 * Skins native tab controls and old-style tab sets. TSkinTab reads its tab side from the window
 * style and keeps flipped or rotated copies of the skin's tab and border images. Each paint asks
 * the window for its items, draws them into an off-screen strip as if they ran along the top,
 * turns that strip to the real side, copies it out and then frames the page. TSkinTab31 reads
 * names, index and margins from its owner's published properties and draws left to right into a
 * full-size buffer. Both make a skinned up-down for their scroller.
 */
#include "skin/SkinTabs.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "platform/forms/Properties.h"
#include "platform/forms/Tabs.h"
#include "skin/SkinBitmaps.h"
#include "skin/SkinCommonCtrls.h"
#include "skin/SkinCtlUtil.h"
#include "skin/SkinData.h"
#include "skin/SkinMetrics.h"
#include "skin/SkinPaint.h"

using namespace skinctl;

// ------------------------------------------------------------------ TSkinTab

void TSkinTab::AttachHandle(HWND handle, TSkinData* skinData, TSkinForm* formSkinner, TCanvas* canvas) {
  // A second call returns at once, so state and the up-down child are set up only once.
  if (attached_) return;
  TSkinControl::AttachHandle(handle, skinData, formSkinner, canvas);
  focused_ = GetFocus() == handle_;
  enabled_ = !(GetWindowLongA(handle_, GWL_STYLE) & WS_DISABLED);
  caption_ = WindowText(handle_);
  PrepareTabImages();
  AttachUpDownChild();
}

void TSkinTab::PrepareTabImages() {
  position_ = skinmetrics::TabPosition((DWORD)GetWindowLongA(handle_, GWL_STYLE));
  tabImage_.Clear();
  borderImage_.Clear();
  TDataSkinBorder* tabs = WithImage(skinData_->Model().Tabs);
  // With no tabs element or no second bitmap, both images stay cleared and Paint draws no page
  // border.
  if (!tabs || tabs->Bitmap2.Empty()) return;
  tabImage_.Assign(tabs->Bitmap);
  borderImage_.Assign(tabs->Bitmap2);
  // Bottom tabs flip both images; left and right turn only the border, because tab faces go into
  // an unrotated strip that Paint rotates afterwards.
  if (position_ == 1) {
    SkinFlipBitmap(tabImage_);
    SkinFlipBitmap(borderImage_);
  } else if (position_ == 2) {
    SkinRotateLeft(borderImage_);
  } else if (position_ == 3) {
    SkinRotateRight(borderImage_);
  }
}

bool TSkinTab::AttachUpDownChild() {
  HWND child = FindWindowExA(handle_, nullptr, "msctls_updown32", nullptr);
  if (!child) return false;
  DropIfDead(upDown_);
  // Only when upDown_ is null after DropIfDead is a new skin object made and attached.
  if (!upDown_) {
    upDown_ = New<TSkinUpDown>(this);
    upDown_->AttachHandle(child, skinData_, formSkinner_, canvas_);
  }
  // The result tells Paint whether to keep the buttons out of its copy.
  return (GetWindowLongA(child, GWL_STYLE) & WS_VISIBLE) != 0;
}

void TSkinTab::UpdateSkin() {
  // The images depend on both skin and style, so they are rebuilt before the base update runs.
  PrepareTabImages();
  TSkinControl::UpdateSkin();
}

void TSkinTab::Paint(HDC dc, const RECT& r) {
  TDataSkinBorder* tabs = WithImage(skinData_->Model().Tabs);
  if (!tabs) return;
  RefreshEnabled();
  const RECT a = AtOrigin(r);
  RECT page = a;
  // TCM_ADJUSTRECT with FALSE shrinks the window rectangle to the display area; growing it by 4 on
  // each side gives the rectangle the border image frames.
  SendMessageA(handle_, TCM_ADJUSTRECT, FALSE, (LPARAM)&page);
  InflateRect(&page, 4, 4);
  const int count = (int)SendMessageA(handle_, TCM_GETITEMCOUNT, 0, 0);
  const int selected = (int)SendMessageA(handle_, TCM_GETCURFOCUS, 0, 0);
  auto images = (HIMAGELIST)SendMessageA(handle_, TCM_GETIMAGELIST, 0, 0);
  RECT strip = a;
  // The page edge on the tab side moves one pixel inward, and the strip covers the window edge up
  // to that line.
  switch (position_) {
    case 1: page.bottom -= 1; strip.top = page.bottom; break;
    case 2: page.left += 1; strip.right = page.left; break;
    case 3: page.right -= 1; strip.left = page.right; break;
    default: page.top += 1; strip.bottom = page.top; break;
  }
  const bool sideways = position_ >= 2;
  // Left and right tabs swap the buffer's width and height so they are drawn as if horizontal: a
  // 30 by 200 strip on the left gets a 200 by 30 buffer, later rotated left.
  const int bw = sideways ? Height(strip) : Width(strip), bh = sideways ? Width(strip) : Height(strip);
  if (bw > 0 && bh > 0) {
    PrepareBuffer(strip_, bw, bh, FaceColour());
    TCanvas& canvas = strip_.Canvas();
    HDC b = canvas.Handle();
    SelectedFont font(b, (HFONT)SendMessageA(handle_, WM_GETFONT, 0, 0));
    SetBkMode(b, TRANSPARENT);
    const int frames = std::max(tabs->FrameCount, 1);
    for (int i = 0; i < count; ++i) {
      wchar_t text[81] = {};
      TCITEMW item{};
      item.mask = TCIF_TEXT | TCIF_IMAGE | TCIF_STATE;
      item.pszText = text;
      item.cchTextMax = 80;
      item.iImage = -1;
      SendMessageW(handle_, TCM_GETITEMW, (WPARAM)i, (LPARAM)&item);
      RECT tr{};
      if (!SendMessageA(handle_, TCM_GETITEMRECT, (WPARAM)i, (LPARAM)&tr)) continue;
      const RECT mapped = skinmetrics::MapTabRect(tr, position_, bw, page.bottom, a.right);
      // Only the item holding the focus gets frame 2 and the mouse-over colour; every other item
      // gets frame 1 and the normal colour.
      const int frame = i == selected ? 2 : 1;
      DrawNinePart(b, mapped, tabImage_, false, tabs->Tile != 0, tabs->Trans != 0, frames, frame, tabs->Margins());
      SetTextColor(b, ColorToRGB(frame == 1 ? tabs->NormalColour2 : tabs->MouseOverColour2));
      std::string caption;
      SkinWideToAnsi(text, caption);
      DrawIconText(canvas, mapped, 1, caption, item.iImage, images);
    }
    if (position_ == 2) SkinRotateLeft(strip_);
    if (position_ == 3) SkinRotateRight(strip_);
    const int saved = SaveDC(dc);
    if (AttachUpDownChild()) {
      RECT u{};
      GetWindowRect(FindWindowExA(handle_, nullptr, "msctls_updown32", nullptr), &u);
      // Mapping two points turns the up-down's screen rectangle into this window's coordinates, so
      // its area is clipped out of the copy.
      MapWindowPoints(nullptr, handle_, reinterpret_cast<POINT*>(&u), 2);
      ExcludeClipRect(dc, u.left, u.top, u.right, u.bottom);
    }
    BitBlt(dc, strip.left, strip.top, Width(strip), Height(strip), strip_.Canvas().Handle(), 0, 0, SRCCOPY);
    RestoreDC(dc, saved);
  }
  // The border goes straight onto the window with fixed margins, after the strip, even when no
  // strip was drawn.
  if (!borderImage_.Empty()) DrawNinePartDirect(dc, page, borderImage_, false, false, 1, 1, TSkinMargins{4, 5, 4, 4});
}

// ------------------------------------------------------------------ TSkinTab31

void TSkinTab31::Attach(TSkinForm* formSkinner, TSkinData* skinData, bool, TCanvas* canvas) {
  if (attached_) return;
  // Only an owner that is a windowed control can be skinned; otherwise nothing is attached.
  auto* owner = dynamic_cast<TWinControl*>(Owner());
  if (!owner) return;
  TSkinControl::AttachHandle(owner->Handle(), skinData, formSkinner, canvas);
  control_ = owner;
  if (TDataSkinBorder* tabs = WithImage(skinData_->Model().Tabs)) {
    tabImage_.Assign(tabs->Bitmap);
    // Tab sets carry their tabs along the bottom, so the image is flipped once here.
    SkinFlipBitmap(tabImage_);
  }
  // Known by its class: a window is made for the scroller only.
  if (owner->ComponentCount() > 0)
    if (auto* scroller = dynamic_cast<TTabScroller*>(owner->Components(0))) {
      scroller_ = scroller;
      upDown_ = New<TSkinUpDown>(this);
      upDown_->Horizontal = true;
      upDown_->AttachHandle(scroller->Handle(), skinData_, formSkinner_, canvas_);
    }
}

bool TSkinTab31::BeforeDefault(TMessage& m) {
  switch (m.Msg) {
    case WM_PAINT:
      PaintMessage(m);
      return true;  // the control paints too, into an already valid window
    case WM_ERASEBKGND:
      // Result 1 reports the background as erased, leaving all drawing to Paint's buffer.
      m.Result = 1;
      return false;
    default:
      return TSkinControl::BeforeDefault(m);
  }
}

void TSkinTab31::Paint(HDC dc, const RECT& r) {
  TDataSkinBorder* tabs = WithImage(skinData_->Model().Tabs);
  if (!tabs || !control_ || tabImage_.Empty()) return;
  // The buffer is filled with the face colour first, then copied to the window in one BitBlt.
  PrepareBuffer(buffer_, Width(r), Height(r), FaceColour());
  TCanvas& c = buffer_.Canvas();
  if (TFont* f = FontProperty(control_)) c.Font().Assign(*f);
  std::vector<std::string> names;
  if (const TPropInfo* p = FindProperty(control_, "Tabs"); p && p->Get) {
    const TPropValue value = p->Get(control_);
    // Names are kept only when the property's value holds a string list; otherwise no tab is
    // drawn.
    if (auto* v = std::get_if<std::vector<std::string>>(&value)) names = *v;
  }
  const int current = GetOrdPropByName(control_, "TabIndex");
  int x = GetOrdPropByName(control_, "StartMargin");
  const int limit = Width(r) - GetOrdPropByName(control_, "EndMargin");
  // The room the tab set leaves for its scroller: its own width.
  const int scrollerWidth = scroller_ && scroller_->Visible() ? scroller_->Width() : 0;
  const int frames = std::max(tabs->FrameCount, 1);
  for (int i = std::max(GetOrdPropByName(control_, "FirstIndex"), 0); i < (int)names.size(); ++i) {
    const int frame = i == current ? 2 : 1;
    // Each tab is its text width plus 9: with StartMargin 5 and a 40-pixel text, it spans 5 to 54
    // and the next tab starts at 54.
    const int w = c.TextWidth(names[(size_t)i]) + 9;
    // As the tab set lays them out: once one does not fit, none after it is placed, so
    // none is drawn; a narrower one drawn in its place would show a tab the set has not put there.
    if (x + w > limit || (scrollerWidth && x + scrollerWidth + w > limit)) break;
    const RECT t{x, 0, x + w, Height(r)};
    DrawNinePart(c.Handle(), t, tabImage_, false, tabs->Tile != 0, tabs->Trans != 0, frames, frame, tabs->Margins());
    c.Font().SetColor(frame == 1 ? tabs->NormalColour2 : tabs->MouseOverColour2);
    DrawTextVCentered(c, t, DT_CENTER, enabled_, names[(size_t)i]);
    x += w;
  }
  BitBlt(dc, r.left, r.top, Width(r), Height(r), c.Handle(), 0, 0, SRCCOPY);
}

void TSkinTab::Notification(TComponent* c, TOperation op) {
  TSkinControl::Notification(c, op);
  // Clearing the pointer lets AttachUpDownChild make a fresh skin object instead of using the
  // removed one.
  if (op == TOperation::opRemove && c == upDown_) upDown_ = nullptr;
}

void TSkinTab31::Notification(TComponent* c, TOperation op) {
  TSkinControl::Notification(c, op);
  // Clearing the pointer keeps later code from reaching the removed up-down.
  if (op == TOperation::opRemove && c == upDown_) upDown_ = nullptr;
}
