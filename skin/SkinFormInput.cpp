// The form skinner's messages: the skin window procedure in its three stages, the form's
// message hook, the non-client mouse on caption buttons and menu-bar buttons, the system
// menu, and the owner drawing of the form's pop-up menus.
#include "skin/SkinForm.h"

#include <windowsx.h>

#include <functional>

#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Menus.h"
#include "platform/graphics/MeasureDC.h"
#include "skin/SkinData.h"
#include "skin/SkinManager.h"
#include "skin/SkinObjects.h"
#include "skin/SkinSubclass.h"

namespace {
constexpr UINT kCmMenuChanged = CM_MENUCHANGED;
constexpr UINT kCmDialogChar = CM_DIALOGCHAR;

// Every item below `item`, at every depth.
void EachMenuItem(TMenuItem* item, const std::function<void(TMenuItem*)>& fn) {
  // Depth first: an item is handed to fn before the items below it, and the item passed in is
  // never handed to fn itself.
  for (int i = 0; i < item->Count(); ++i) {
    fn(item->Items(i));
    EachMenuItem(item->Items(i), fn);
  }
}

// Climbs to the top item and returns its owner when that owner is a pop-up menu; an item of a main
// menu, or one whose top has another owner or none, gives null.
TPopupMenu* MenuOf(TMenuItem* item) {
  while (item && item->Parent()) item = item->Parent();
  return item ? dynamic_cast<TPopupMenu*>(item->Owner()) : nullptr;
}
}  // namespace

// Gives every pop-up menu among the form's components the skin's item drawing and measuring, or
// takes them away; nothing happens when the skin has no pop-up menu part or the form's class is
// TRichEditFormEx.
void TSkinForm::SkinPopupMenus(bool on) {
  if (!form_ || !skinData_ || !skinData_->Has(skPopupMenu) || form_->ClassName() == "TRichEditFormEx") return;
  for (int i = 0; i < form_->ComponentCount(); ++i) {
    auto* menu = dynamic_cast<TPopupMenu*>(form_->Components(i));
    // The disable tag is compared with the menu's tag modulo 100: tag 205 with disable tag 5
    // leaves that menu as the program made it.
    if (!menu || menu->Tag() % 100 == skinData_->DisableTag()) continue;
    menu->SetOwnerDraw(on);
    // Switching on replaces the program's handlers on every item at every depth; switching off
    // clears only the handlers bound to this skinner.
    EachMenuItem(menu->Items(), [&](TMenuItem* item) {
      if (on) {
        item->OnDrawItem = TMenuDrawItemEvent(this, &TSkinForm::DrawPopupItem);
        item->OnMeasureItem = TMenuMeasureItemEvent(this, &TSkinForm::MeasurePopupItem);
      } else {
        item->OnDrawItem.ClearIfOwner(this);
        item->OnMeasureItem.ClearIfOwner(this);
      }
    });
  }
}

namespace {
// How an item of the class library's menus looks; its caption is the one its action set.
TSkinMenuItemLook LookOf(TMenuItem* item, bool selected, TImageList* images, bool rightToLeft) {
  // A caption of a single dash marks a separator; everything else is copied as the item holds it.
  TSkinMenuItemLook look;
  look.caption = item->Caption();
  look.shortcut = item->ShortCut();
  look.separator = item->Caption() == "-";
  look.selected = selected;
  look.enabled = item->Enabled();
  look.checked = item->Checked();
  look.isDefault = item->Default();
  look.rightToLeft = rightToLeft;
  look.images = images;
  look.imageIndex = item->ImageIndex();
  return look;
}

// Null when the item is in no main menu or that menu has no image list.
TImageList* MainImagesOf(TMenuItem* item) {
  TMainMenu* menu = item ? item->MainMenu() : nullptr;
  return menu ? menu->Images() : nullptr;
}
}  // namespace

// Paints a pop-up item, or a main-menu item below the top level, with the skin. A pop-up menu's
// images are used first; an item that is in no pop-up menu takes its main menu's images.
void TSkinForm::DrawPopupItem(TObject* sender, HDC dc, RECT r, bool selected) {
  auto* item = dynamic_cast<TMenuItem*>(sender);
  if (!item || !skinData_) return;
  TPopupMenu* menu = MenuOf(item);
  TImageList* images = menu ? menu->Images() : MainImagesOf(item);
  SkinPaintMenuItem(skinData_, dc, r, LookOf(item, selected, images, rtl_));
}

// Only the width grows: the library's measured width gets the skin's menu-item strip's left width
// plus a margin that is smaller when the main menu has images. A left width of 20 adds 30 with
// images and 55 without.
void TSkinForm::MeasureMainItem(TObject* sender, HDC, int& width, int&) {
  auto* item = dynamic_cast<TMenuItem*>(sender);
  if (!item || !skinData_) return;
  TDataSkinObject* strip = skinData_->Model().MenuItem.get();
  width += (strip ? strip->LeftWidth : 0) + (MainImagesOf(item) ? 10 : 35);
}

// Does nothing when the skin has no menu-item part; otherwise works on every main menu among the
// form's components.
void TSkinForm::SkinMainMenu(bool on) {
  if (!form_ || !skinData_ || !skinData_->Has(skMenuItem)) return;
  for (int i = 0; i < form_->ComponentCount(); ++i) {
    auto* menu = dynamic_cast<TMainMenu*>(form_->Components(i));
    if (!menu) continue;
    // Below the top level only: the bar's own items stay the system's. The program's own
    // handlers stay: an item that draws itself is left alone, one that measures itself keeps
    // that (taken, it could not be given back), and un-skinning takes back only the skin's.
    TMenuItem* root = menu->Items();
    // Starts from each top-level item's children, so the top-level items themselves never get
    // handlers.
    for (int k = 0; k < root->Count(); ++k)
      EachMenuItem(root->Items(k), [&](TMenuItem* item) {
        if (on && !item->OnDrawItem) {
          item->OnDrawItem = TMenuDrawItemEvent(this, &TSkinForm::DrawPopupItem);
          if (!item->OnMeasureItem) item->OnMeasureItem = TMenuMeasureItemEvent(this, &TSkinForm::MeasureMainItem);
        } else if (!on) {
          item->OnDrawItem.ClearIfOwner(this);
          item->OnMeasureItem.ClearIfOwner(this);
        }
      });
    // Owner drawing is switched on every main menu once its items' handlers are set or cleared.
    menu->SetOwnerDraw(on);
  }
}

// Identifier 0 gives null without a search, as does a bar without a main menu.
TMenuItem* TSkinForm::MainMenuItem(UINT command) const {
  TMainMenu* main = menuBar_ ? menuBar_->MainMenu() : nullptr;
  return main && command ? main->FindItem(command) : nullptr;
}

bool TSkinForm::HasMenu() const {
  // A child window's "menu" is its identifier.
  const bool child = (GetWindowLongPtrA(window_, GWL_STYLE) & WS_CHILD) != 0;
  // True as soon as any one source is present; a plain dialog with no menu anywhere answers false.
  return menuBar_ || windowMenu_ || (!child && GetMenu(window_)) || (form_ && form_->Menu());
}

bool TSkinForm::MeasureMenuItem(MEASUREITEMSTRUCT& mi) {
  // A window without a menu keeps its own owner-drawn items; the skinned system menu is ours.
  if (!HasMenu() && !(skinnedSysMenu_ && trackedPopup_ == skinnedSysMenu_)) return false;
  // An item of the bar's main menu is sized here with the same margin MeasureMainItem adds, so its
  // size does not depend on which handler the item has.
  if (TMenuItem* item = MainMenuItem(mi.itemID)) {
    // The item's own measuring without its measure handler, then the skin's margins.
    TMeasureDC dc;
    int width = 0, height = 0;
    MeasurePlainMenuItem(*item, dc.Handle(), width, height, false);
    TDataSkinObject* strip = skinData_->Model().MenuItem.get();
    width += (strip ? strip->LeftWidth : 0) + (MainImagesOf(item) ? 10 : 35);
    mi.itemWidth = (UINT)width;
    mi.itemHeight = (UINT)height;
    return true;
  }
  // Items with an identifier in this range on a form that has a main menu are left to the library:
  // false passes the message on.
  if (form_ && mi.itemID >= 1 && mi.itemID <= 4095 && form_->Menu()) return false;
  // Anything else, the skinned system menu included, is measured by the skin against the menu
  // being tracked, which is null when none is.
  return SkinMeasureMenuItem(skinData_, trackedPopup_, mi);
}

bool TSkinForm::DrawMenuItem(DRAWITEMSTRUCT& di) {
  // For a menu item the DRAWITEMSTRUCT's hwndItem holds the menu's handle, which is how the
  // skinned system menu is recognised.
  if (!HasMenu() && !(skinnedSysMenu_ && reinterpret_cast<HMENU>(di.hwndItem) == skinnedSysMenu_)) return false;
  if (TMenuItem* item = MainMenuItem(di.itemID)) {
    bool selected = (di.itemState & ODS_SELECTED) != 0;
    TSkinMenuItemLook look = LookOf(item, selected, MainImagesOf(item), rtl_);
    // A skin whose menu-item part has a bitmap paints from it; a skin without that part or bitmap
    // uses the plain painter.
    if (skinData_->Model().MenuItem && !skinData_->Model().MenuItem->Bitmap.Empty())
      SkinPaintMenuItem(skinData_, di.hDC, di.rcItem, look);
    else
      SkinPaintPlainMenuItem(skinData_, di.hDC, di.rcItem, look);
    return true;
  }
  // Items in this identifier range of a form with a main menu go on to the library, as in
  // MeasureMenuItem.
  if (form_ && di.itemID >= 1 && di.itemID <= 4095 && form_->Menu()) return false;
  return SkinDrawMenuItem(skinData_, di, skinnedSysMenu_);
}

// Like MeasureMainItem, but the margin follows the pop-up menu's own image list: a left width of
// 20 adds 32 with images and 55 without.
void TSkinForm::MeasurePopupItem(TObject* sender, HDC, int& width, int&) {
  auto* item = dynamic_cast<TMenuItem*>(sender);
  if (!item || !skinData_) return;
  TDataSkinObject* strip = skinData_->Model().MenuItem.get();
  TPopupMenu* menu = MenuOf(item);
  width += (strip ? strip->LeftWidth : 0) + (menu && menu->Images() ? 12 : 35);
}
// ---------------------------------------------------------------- non-client elements

POINT TSkinForm::ToWindow(POINT screen) const {
  RECT wr{};
  GetWindowRect(window_, &wr);
  return POINT{screen.x - wr.left, screen.y - wr.top};
}

// Returns the first visible button whose action is not negative and whose rectangle holds the
// point; a button with a negative action is never hit.
TSkinSysButton* TSkinForm::CaptionButtonAt(POINT p) const {
  for (auto& b : captionButtons_)
    if (b->Visible && b->Data->Action >= 0 && PtInRect(&b->Rect, p)) return b.get();
  return nullptr;
}

// Where a caption button and a bar button both hold the point, the caption button wins. Without a
// bar, only caption buttons are found.
TNCObject* TSkinForm::ElementAt(POINT screen) const {
  POINT p = ToWindow(screen);
  if (TSkinSysButton* b = CaptionButtonAt(p)) return b;
  if (menuBar_) return menuBar_->ButtonAt(p);
  return nullptr;
}

TMenuBtn* TSkinForm::ButtonByAccel(char c) const { return menuBar_ ? menuBar_->ButtonByAccel(c) : nullptr; }

// An inactive window leaves the non-client mouse to the system. Over an element, the element gets
// the move and the message ends here. Elsewhere the hot element, if any, is told the mouse left
// before the system gets the move.
LRESULT TSkinForm::NCMouseMove(UINT msg, WPARAM wp, LPARAM lp) {
  if (!active_) return PassOn(msg, wp, lp);
  POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  if (TNCObject* e = ElementAt(pt)) {
    e->MouseMove();
    return 0;
  }
  if (hotObject_) hotObject_->MouseLeave();
  return PassOn(msg, wp, lp);
}

// A press on a caption or bar button is taken here. An inactive window is brought forward first,
// and a menu button's menu opens on the press, not on the release.
LRESULT TSkinForm::NCButtonDown(UINT msg, WPARAM wp, LPARAM lp) {
  POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  if (TNCObject* e = ElementAt(pt)) {
    if (GetActiveWindow() != window_) {
      SetForegroundWindow(window_);
      // The activation ran the application's handlers, which may have freed the form or
      // rebuilt the bar: the element is looked up again.
      if (released_ || !(e = ElementAt(pt))) return 0;
    }
    e->MouseDown();
    if (auto* mb = dynamic_cast<TMenuBtn*>(e)) OpenMenuButton(mb);
    return 0;
  }
  // A caption press on an active maximised window is handed on with the menu hit code instead of
  // the caption's.
  if (windowState_ == kWindowMaximized && active_ && wp == HTCAPTION) wp = HTMENU;
  return PassOn(msg, wp, lp);
}

LRESULT TSkinForm::NCDoubleClick(WPARAM wp, LPARAM lp) {
  // The window's own scroll bars take it as the press it is, as they do unskinned.
  if (wp == HTVSCROLL || wp == HTHSCROLL) return PassOn(WM_NCLBUTTONDBLCLK, wp, lp);
  // Whatever the hit code, but not on a caption button or a menu-bar button the skin draws:
  // there the two clicks already did what the button does, and a restore or maximise on top
  // would undo or overdo it.
  if (!ElementAt(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)})) {
    if (windowState_ != kWindowNormal) RestoreWindow();
    else if (HasMaximizeBox()) Maximize();
  }
  return 0;
}

// A release over a caption button runs its action only when that button is the current hot object.
// A release over any other element is swallowed.
LRESULT TSkinForm::NCButtonUp(UINT msg, WPARAM wp, LPARAM lp) {
  POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  TNCObject* e = ElementAt(pt);
  if (!e) return PassOn(msg, wp, lp);
  if (auto* b = dynamic_cast<TSkinSysButton*>(e); b && b == hotObject_) {
    b->MouseUp();
    RunCaptionAction(b, pt);
  }
  return 0;
}

// Skin action numbers: 0 closes, 1 and 22 maximise, 2 and 23 minimise, and 3, 11 and 12 open the
// system menu one pixel below and right of the point. The MDI group goes to RunMDIButton. Any
// other number is posted to the window as SKIN_CAPTIONACTION with the number in wParam.
void TSkinForm::RunCaptionAction(TSkinSysButton* b, POINT screen) {
  switch (b->Data->Action) {
    case 0:
      if (timer_) timer_->SetEnabled(false);
      PostMessageA(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
    case 1:
    case 22:
      Maximize();
      break;
    case 2:
    case 23:
      Minimize();
      break;
    case 3:
    case 11:
    case 12:
      ShowSystemMenu(POINT{screen.x + 1, screen.y + 1});
      break;
    case 7: case 60: case 8: case 61: case 9: case 62:
      RunMDIButton(b->Data->Action);
      break;
    default:
      PostMessageA(window_, SKIN_CAPTIONACTION, (WPARAM)b->Data->Action, 0);
      break;
  }
}

// Acts as a toggle: an already maximised window is restored. The state is set at once, before the
// posted command runs, and an MDI child records a maximised child in the manager first.
void TSkinForm::Maximize() {
  hotObject_ = nullptr;
  if (windowState_ == kWindowMaximized) return RestoreWindow();
  if (formKind_ == 2)
    if (TSkinManage* m = SkinManager()) m->SetMaximisedChild(true);
  windowState_ = kWindowMaximized;
  PostMessageA(window_, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
}

void TSkinForm::Minimize() {
  hotObject_ = nullptr;
  // A window that is already minimised is restored instead.
  if (windowState_ == kWindowMinimized) return RestoreWindow();
  windowState_ = kWindowMinimized;
  PostMessageA(window_, WM_SYSCOMMAND, SC_MINIMIZE, 0);
}

void TSkinForm::RestoreWindow() {
  hotObject_ = nullptr;
  windowState_ = kWindowNormal;
  PostMessageA(window_, WM_SYSCOMMAND, SC_RESTORE, 0);
}

// A second request within the double-click time never shows the menu. It closes the window only
// while a hot element is set. With a double-click time of 500, requests at ticks 10000 and 10400
// close; a second request at 10600 shows the menu again. A tick of 0 means no earlier request.
void TSkinForm::ShowSystemMenu(POINT screen) {
  DWORD now = GetTickCount();
  if (lastSysMenuTick_ && now - lastSysMenuTick_ <= dblClickTime_) {
    // A second request within the double-click time: a double click on the icon closes.
    lastSysMenuTick_ = 0;
    if (hotObject_) {
      if (timer_) timer_->SetEnabled(false);
      PostMessageA(window_, WM_CLOSE, 0, 0);
    }
    return;
  }
  lastSysMenuTick_ = now;
  if (TSkinManage* m = SkinManager()) m->SetMenuKind(kMenuSystem);
  // The skinned menu is used only when the skin has a system-menu part, the window is not an MDI
  // child and the menu exists. Its entries follow the state: a maximised window gets Restore and
  // Minimize enabled and Maximize greyed.
  if (skinData_->Has(skSystemMenu) && formKind_ != 2 && skinnedSysMenu_) {
    EnableMenuItem(skinnedSysMenu_, kSysRestore, MF_BYCOMMAND | (windowState_ != kWindowNormal ? MF_ENABLED : MF_GRAYED));
    EnableMenuItem(skinnedSysMenu_, kSysMaximize, MF_BYCOMMAND | (windowState_ != kWindowMaximized ? MF_ENABLED : MF_GRAYED));
    EnableMenuItem(skinnedSysMenu_, kSysMinimize, MF_BYCOMMAND | (windowState_ != kWindowMinimized ? MF_ENABLED : MF_GRAYED));
    // While the loop runs, trackedPopup_ tells MeasureMenuItem that the items being measured
    // belong to the skinned system menu.
    trackedPopup_ = skinnedSysMenu_;
    const TLifeMark::TWatch life = life_.Watch();
    // With TPM_RETURNCMD the chosen command is returned here instead of being sent as a message; 0
    // means nothing was chosen.
    UINT cmd = TrackPopupMenu(skinnedSysMenu_, TPM_RIGHTBUTTON | TPM_RETURNCMD, screen.x, screen.y, 0, window_, nullptr);
    // The window, its form and this skinner may have gone inside the menu loop.
    if (life.Gone()) return;
    trackedPopup_ = nullptr;
    // A window destroyed during the loop gets no command.
    if (skinState_ == kFormDestroyed) return;
    switch (cmd) {
      case kSysRestore: RestoreWindow(); break;
      case kSysMaximize: Maximize(); break;
      case kSysMinimize: Minimize(); break;
      case kSysClose:
        if (timer_) timer_->SetEnabled(false);
        PostMessageA(window_, WM_CLOSE, 0, 0);
        break;
      default: break;
    }
  } else if (HMENU sys = GetSystemMenu(window_, FALSE)) {
    // The system's own system menu is tracked the same way, and a chosen command is posted as
    // WM_SYSCOMMAND.
    trackedPopup_ = sys;
    const TLifeMark::TWatch life = life_.Watch();
    UINT cmd = TrackPopupMenu(sys, TPM_RIGHTBUTTON | TPM_RETURNCMD, screen.x, screen.y, 0, window_, nullptr);
    if (life.Gone()) return;
    trackedPopup_ = nullptr;
    if (cmd && skinState_ != kFormDestroyed) PostMessageA(window_, WM_SYSCOMMAND, cmd, 0);
  }
}

// Runs on the hover timer and catches the mouse leaving the hot element and, for a window without
// a form, the hot control. It does nothing while a menu is tracked or once the skinner is
// released.
void TSkinForm::HoverTimer(TObject*) {
  // The hold keeps the skinner in memory while a leave handler runs, since such a handler may free
  // the form.
  THold hold(this);
  if (menuTracking_ || released_) return;
  POINT cursor{};
  GetCursorPos(&cursor);
  if (hotObject_) {
    POINT p = ToWindow(cursor);
    if (!PtInRect(&hotObject_->Rect, p)) hotObject_->MouseLeave();
  }
  if (!form_ && hotControl_) {
    RECT r{};
    GetWindowRect(hotControl_->WindowHandle(), &r);
    if (!PtInRect(&r, cursor)) {
      // The hot control is cleared before its leave is sent.
      TSkinControl* left = hotControl_;
      hotControl_ = nullptr;
      TSkinControl::SendMouseLeave(left);
    }
  }
}

// The system's answer stands unless it is nowhere, caption or border. With top_ 30, menuBarHeight_
// 20, left_ and right_ 4 and a width of 400: y 35 and x 100 gives HTMENU; y 10 gives HTCAPTION; y
// 2, or x 2 at y 35, keeps the system's answer.
LRESULT TSkinForm::HitTest(WPARAM wp, LPARAM lp) {
  LRESULT r = PassOn(WM_NCHITTEST, wp, lp);
  if (r != HTNOWHERE && r != HTCAPTION && r != HTBORDER) return r;
  POINT p = ToWindow(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
  RECT wr{};
  GetWindowRect(window_, &wr);
  int w = wr.right - wr.left;
  // The menu code only inside the menu bar; the title is the caption.
  if (menuBarHeight_ > 0 && p.y >= top_ && p.y < top_ + menuBarHeight_ && p.x >= left_ && p.x < w - right_)
    return HTMENU;
  if (p.y > 3 && p.y < top_) return HTCAPTION;
  return r;
}

// Alt with a letter arrives as SC_KEYMENU with the character in lParam. A bare Alt (0) or a letter
// of a bar button is eaten, so the system's menu mode does not start. Space and '-' go on, and
// nothing is eaten while a menu is tracked or the mouse is captured.
LRESULT TSkinForm::SysCommand(WPARAM wp, LPARAM lp) {
  UINT cmd = (UINT)(wp & 0xFFF0);
  if (!menuTracking_ && cmd == SC_KEYMENU && lp != ' ' && lp != '-' && !GetCapture()) {
    TMenuBtn* b = lp ? ButtonByAccel((char)lp) : nullptr;
    if (lp == 0 || b) return 1;  // no system menu-bar mode over the skinned frame
  }
  // The state is set before the system runs the command. A minimising MDI child gets its stripped
  // styles back, and a restored one has them stripped again.
  if (cmd == SC_MINIMIZE) {
    windowState_ = kWindowMinimized;
    if (formKind_ == 2) StripStyles(true);
  } else if (cmd == SC_MAXIMIZE) {
    windowState_ = kWindowMaximized;
  } else if (cmd == SC_RESTORE) {
    windowState_ = kWindowNormal;
    if (formKind_ == 2) StripStyles(false);
  }
  return PassOn(WM_SYSCOMMAND, wp, lp);
}

// ---------------------------------------------------------------- window procedures

void TSkinForm::FormWindowProc(TMessage& m) {
  // Hooked in as the form's WindowProc. The library's saved procedure sees every message except
  // SKIN_REFRESH and a dialog character taken by a bar button or by the frame.
  THold hold(this);
  switch (m.Msg) {
    case WM_SETTEXT:
      savedFormProc_(m);
      // SWP_FRAMECHANGED makes the system recalculate and repaint the frame with the new caption.
      // This is skipped while the skin is only installed and once it is released.
      if (window_ && !released_ && skinState_ != kFormInstalled)
        SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
      return;
    case SKIN_REFRESH:
      Refresh();
      return;
    case kCmDialogChar:
      // Alt with a bar button's letter posts a non-client press one pixel inside that button. The
      // button's rectangle is in window coordinates, hence the window rectangle's offset.
      // NCButtonDown then opens the button's menu.
      if (KeyboardShiftState() == ssAlt)
        if (TMenuBtn* b = ButtonByAccel((char)m.WParam)) {
          RECT wr{};
          GetWindowRect(window_, &wr);
          PostMessageA(window_, WM_NCLBUTTONDOWN, 1, MAKELPARAM(wr.left + b->Rect.left + 1, wr.top + b->Rect.top + 1));
          m.Result = 1;
          return;
        }
      // An MDI child has no bar of its own: its frame's bar may know the key.
      if (formKind_ == 2)
        if (TSkinManage* mgr = SkinManager(); mgr && mgr->MDIFrameForm() && mgr->MDIFrameForm() != form_) {
          TMessage frame{m.Msg, m.WParam, m.LParam, 0};
          mgr->MDIFrameForm()->WindowProc(frame);
          if (frame.Result) {
            m.Result = frame.Result;
            return;
          }
        }
      // A character nobody took still reaches the library, but its result is forced to 0.
      if (savedFormProc_) savedFormProc_(m);
      m.Result = 0;
      return;
    default:
      break;
  }
  if (savedFormProc_) savedFormProc_(m);
}

LRESULT TSkinForm::SkinProc(HWND, UINT msg, WPARAM wp, LPARAM lp) {
  THold hold(this);
  // Once released, every message goes straight to the previous procedure.
  if (released_) return PassOn(msg, wp, lp);
  return SkinMessage(msg, wp, lp);
}

// Messages in the first switch are answered in every skin state. The rest reach the two stages
// only while the frame is enabled, and not for a child window that is not an MDI child.
LRESULT TSkinForm::SkinMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_NCDESTROY: {
      // The state reads destroying while the previous procedure runs, then destroyed;
      // ShowSystemMenu checks destroyed after its menu loop.
      skinState_ = kFormDestroying;
      if (restoreOnDestroy_) UnskinAtDestroy();
      LRESULT r = PassOn(msg, wp, lp);
      skinState_ = kFormDestroyed;
      return r;
    }
    case WM_ERASEBKGND: {
      // A window without a form is filled with the skin's button-face brush after the previous
      // procedure erased it; a form keeps the library's erasing.
      LRESULT r = PassOn(msg, wp, lp);
      if (form_ || !skinData_) return r;
      RECT cr{};
      GetClientRect(window_, &cr);
      FillRect((HDC)wp, &cr, skinData_->ButtonFaceBrush());
      return 1;
    }
    case WM_CTLCOLORBTN: {
      LRESULT r = PassOn(msg, wp, lp);
      // In a window without a form, buttons draw their text with a transparent background; the
      // brush stays the previous procedure's.
      if (!form_) SetBkMode((HDC)wp, TRANSPARENT);
      return r;
    }
    case WM_CTLCOLORSTATIC: {
      LRESULT r = PassOn(msg, wp, lp);
      // In a window without a form, static controls get transparent text on the skin's button-face
      // brush, in place of the brush the previous procedure returned.
      if (form_ || !skinData_) return r;
      SetBkMode((HDC)wp, TRANSPARENT);
      return (LRESULT)skinData_->ButtonFaceBrush();
    }
    case WM_INITMENUPOPUP:
      // Tells the manager which kind of menu is opening: the kept system menu handle, or else a
      // bar menu.
      if (TSkinManage* m = SkinManager()) m->SetMenuKind((HMENU)wp == systemMenu_ ? kMenuSystem : kMenuBar);
      return PassOn(msg, wp, lp);
    case WM_MENUSELECT:
      MenuSelect(wp, lp);
      return PassOn(msg, wp, lp);
    case SKIN_FINISH: {
      timing::Span span("skin finished");
      Finish();
      return 0;
    }
    case SKIN_QUERY:
      return 1;
    case CM_WINDOWMADE:
      // A window made again: what skinned the old one by its handle died with it.
      if (TWinControl* w = TWinControl::FromHandle((HWND)lp); w && (windowsWait_ || wp) && !IsSkinned(w))
        SkinControl(w, w->Owner());
      return 0;
    case WM_SETTEXT: {
      // The system repaints its caption on a text change without WM_NCPAINT.
      LRESULT r = PassOn(msg, wp, lp);
      PaintFrame();
      return r;
    }
    default:
      break;
  }
  if (!frameEnabled_) return PassOn(msg, wp, lp);
  if ((savedStyle_ & WS_CHILD) && formKind_ != 2) return PassOn(msg, wp, lp);
  LRESULT result = 0;
  bool passOn = !SecondStage(msg, wp, lp, result);
  if (released_) return result;  // a handler it ran freed the form
  // A message the second stage handled ends here.
  if (!passOn && msg != WM_ACTIVATE && msg != WM_NCACTIVATE) return result;
  // The third stage runs only after installing finished, never while minimised, and never for a
  // maximised MDI child, whose frame the system draws. Such a child's WM_NCHITTEST goes straight
  // to the previous procedure.
  if (skinState_ != kFormInstalled && windowState_ != kWindowMinimized &&
      !(formKind_ == 2 && windowState_ == kWindowMaximized)) {
    if (ThirdStage(msg, wp, lp, result)) return result;
  }
  return passOn ? PassOn(msg, wp, lp) : result;
}

// True when the message was handled here (result set, nothing more to do).
bool TSkinForm::SecondStage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  switch (msg) {
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case SC_SIZE: case SC_MOVE: case SC_MINIMIZE: case SC_MAXIMIZE:
        case SC_NEXTWINDOW: case SC_PREVWINDOW: case SC_CLOSE: case SC_RESTORE:
          // A command with a system command's identifier and lParam 0 and notify code 0 is posted
          // again as that WM_SYSCOMMAND, and it is not passed on.
          if (lp == 0 && HIWORD(wp) == 0) {
            PostMessageA(window_, WM_SYSCOMMAND, LOWORD(wp), 0);
            result = 0;
            return true;
          }
          break;
        default:
          break;
      }
      return false;
    case WM_SYSCOMMAND:
      result = SysCommand(wp, lp);
      return true;
    case WM_GETMINMAXINFO: {
      // Each time the system asks for sizes, the styles follow the state: stripped for a normal
      // window, given back for a minimised one. A sizable window's largest tracking size is the
      // maximised size.
      result = PassOn(msg, wp, lp);
      ReadWindowState();
      if (windowState_ == kWindowMinimized) StripStyles(true);
      else if (formKind_ != 2 || windowState_ == kWindowNormal) StripStyles(false);
      else StripStyles(true);  // a maximised MDI child shows the system's caption buttons
      if (borderKind_ == kBorderSizable) {
        auto* mm = reinterpret_cast<MINMAXINFO*>(lp);
        mm->ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXIMIZED), GetSystemMetrics(SM_CYMAXIMIZED)};
      }
      return true;
    }
    case WM_WINDOWPOSCHANGED: {
      ReadWindowState();
      // SetMenu and DrawMenuBar change the frame: the bar looks at the window's menu.
      const bool frameChanged = (reinterpret_cast<WINDOWPOS*>(lp)->flags & SWP_FRAMECHANGED) != 0;
      // FollowMenu runs after the previous procedure, and only if the skinner was not released
      // during it.
      result = PassOn(msg, wp, lp);
      if (frameChanged && !released_) FollowMenu();
      return true;
    }
    case WM_SIZE: {
      result = PassOn(msg, wp, lp);
      int before = windowState_;
      // The state follows the size type. SIZE_MAXSHOW and SIZE_MAXHIDE leave it as it was.
      if (wp == SIZE_RESTORED) windowState_ = kWindowNormal;
      else if (wp == SIZE_MINIMIZED) windowState_ = kWindowMinimized;
      else if (wp == SIZE_MAXIMIZED) windowState_ = kWindowMaximized;
      // The frame's bar shows a maximised child's buttons, or stops showing them.
      if (formKind_ == 2 && before != windowState_) {
        if (HWND frame = GetParent(GetParent(window_))) PostMessageA(frame, SKIN_NCREPAINT, 0, 0);
        // Restored another way than by the bar's buttons (a double click, its system menu).
        BOOL maximized = FALSE;
        TSkinManage* manager = SkinManager();
        // Leaving maximised clears the manager's maximised-child state unless WM_MDIGETACTIVE
        // reports that the active child is still maximised.
        if (before == kWindowMaximized && manager && manager->MaximisedChild() &&
            !(SendMessageA(GetParent(window_), WM_MDIGETACTIVE, 0, (LPARAM)&maximized) && maximized))
          manager->SetMaximisedChild(false);
      }
      // The region is rebuilt only while running or refreshing and not minimised. An MDI child
      // that is not normal, or one rebuilt while any child is maximised, gets no region.
      if (windowState_ != kWindowMinimized && (skinState_ == kFormRunning || skinState_ == kFormRefreshing) &&
          !(formKind_ == 2 && ((SkinManager() && SkinManager()->MaximisedChild()) || windowState_ != kWindowNormal)))
        BuildRegion();
      return true;
    }
    case WM_ACTIVATE:
    case WM_NCACTIVATE:
      // The active flag is only noted here; both messages go on to the third stage.
      active_ = msg == WM_ACTIVATE ? LOWORD(wp) != WA_INACTIVE : wp != FALSE;
      return false;
    case kCmMenuChanged: {
      // The library sets the menu again: the repaints that causes are not answered.
      bool painting = skinData_->NCPaintSwitch();
      skinData_->SetNCPaintSwitch(false);
      result = PassOn(msg, wp, lp);
      skinData_->SetNCPaintSwitch(painting);
      // An MDI frame's client took the menu off again already.
      bool hasMenu = GetMenu(window_) || (formKind_ == 1 && form_ && form_->Menu());
      // The bar is rebuilt only when it exists, the skin follows menu updates and a menu remains.
      // Merged menus rebuild from the window's menu.
      if (menuBar_ && skinData_->MenuUpdate() && hasMenu)
        RebuildMenuBar(skinData_->MenuMerge() || (skinData_->Options() & (1u << xoMenuMerge)));
      return true;
    }
    default:
      return false;
  }
}

bool TSkinForm::ThirdStage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  switch (msg) {
    case WM_NCCALCSIZE: {
      // The proposed window rectangle, before the default turns it into its client area.
      RECT w = wp ? reinterpret_cast<NCCALCSIZE_PARAMS*>(lp)->rgrc[0] : RECT{};
      PassOn(msg, wp, lp);
      if (!wp) {
        result = 0;
        return true;
      }
      auto* p = reinterpret_cast<NCCALCSIZE_PARAMS*>(lp);
      if (borderKind_ != kBorderNone && !MDIChildNotNormal()) {
        p->rgrc[0] = RECT{w.left + left_, w.top + top_ + menuBarHeight_, w.right - right_, w.bottom - bottom_};
        // A window smaller than its frame gets an empty client rectangle, not an inverted one.
        if (p->rgrc[0].right < p->rgrc[0].left) p->rgrc[0].right = p->rgrc[0].left;
        if (p->rgrc[0].bottom < p->rgrc[0].top) p->rgrc[0].bottom = p->rgrc[0].top;
      }
      // With WVR_VALIDRECTS, the destination of the kept client bits is the new client area
      // itself.
      p->rgrc[1] = p->rgrc[0];
      result = WVR_VALIDRECTS;
      return true;
    }
    case WM_NCHITTEST:
      result = HitTest(wp, lp);
      return true;
    case WM_NCPAINT:
      // With the paint switch off, non-client painting is dropped: neither the system nor the skin
      // draws.
      if (!skinData_->NCPaintSwitch()) {
        result = 0;
        return true;
      }
      // A borderless window, or an MDI child that is not normal, gets the system's non-client
      // painting.
      if (borderKind_ == kBorderNone || MDIChildNotNormal()) return false;
      PaintFrame();
      result = 0;
      return true;
    case WM_NCACTIVATE:
      active_ = wp != FALSE;
      // The hover timer runs only while the window is active. On deactivation the hot control gets
      // its mouse leave first.
      if (timer_) timer_->SetEnabled(active_);
      if (!active_ && hotControl_) {
        TSkinControl* left = hotControl_;
        hotControl_ = nullptr;
        TSkinControl::SendMouseLeave(left);
        if (released_) return true;  // its handlers freed the form
      }
      // An MDI frame passes the activation on to its client.
      if (formKind_ == 1 && mdiClient_) SendMessageA(mdiClient_, WM_NCACTIVATE, wp, 0);
      if (!MDIChildNotNormal()) PaintFrame();  // nothing for a window without a skinned frame
      // Returning 1 without the previous procedure keeps the system from drawing its own caption
      // for the activation change.
      result = 1;
      return true;
    case WM_NCMOUSEMOVE:
      result = NCMouseMove(msg, wp, lp);
      return true;
    case WM_NCLBUTTONDOWN:
      result = NCButtonDown(msg, wp, lp);
      return true;
    case WM_NCLBUTTONUP:
      result = NCButtonUp(msg, wp, lp);
      return true;
    case WM_NCLBUTTONDBLCLK:
      result = NCDoubleClick(wp, lp);
      return true;
    case WM_NCRBUTTONDOWN:
      // A right press on the caption opens the system menu at the point. An MDI child's right
      // press goes to the system.
      if (wp == HTCAPTION && formKind_ != 2) {
        ShowSystemMenu(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        result = 0;
        return true;
      }
      return false;
    case WM_MEASUREITEM: {
      auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
      if (mi->CtlType == ODT_MENU && MeasureMenuItem(*mi)) {
        result = TRUE;
        return true;
      }
      return false;
    }
    case WM_DRAWITEM: {
      auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
      if (di->CtlType == ODT_MENU && DrawMenuItem(*di)) {
        result = TRUE;
        return true;
      }
      return false;
    }
    case SKIN_NCREPAINT:
      // The bar is matched to the window's current menu, and the frame is repainted unless
      // following the menu released the skinner.
      FollowMenu();
      if (!released_) PaintFrame();
      result = 0;
      return true;
    default:
      return false;
  }
}
