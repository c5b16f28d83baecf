// Building the skinned menu bar: from the form's main menu or from a window menu, the
// separators of a menu tidied before it opens, and the keys of the message-filter hook.
#include <windows.h>

#include "platform/forms/Forms.h"
#include "platform/forms/Menus.h"
#include "skin/SkinData.h"
#include "skin/SkinForm.h"
#include "skin/SkinNCObjects.h"
#include "skin/SkinSubclass.h"

namespace {
std::string ItemText(HMENU menu, int pos, UINT& state) {
  char buf[81] = "";
  MENUITEMINFOA mi{sizeof mi};
  mi.fMask = MIIM_STRING | MIIM_STATE | MIIM_FTYPE;
  mi.dwTypeData = buf;
  mi.cch = sizeof buf - 1;
  state = 0;
  if (!GetMenuItemInfoA(menu, (UINT)pos, TRUE, &mi)) return {};
  state = mi.fState;
  // Owner-drawn and bitmap items carry no text of their own.
  if (mi.fType & (MFT_OWNERDRAW | MFT_BITMAP)) return {};
  return buf;
}

// The visible top-level item shown at a position of the window menu.
TMenuItem* VisibleItemAt(TMainMenu* menu, int pos) {
  if (!menu) return nullptr;
  TMenuItem* root = menu->Items();
  for (int i = 0, seen = 0; i < root->Count(); ++i)
    if (root->Items(i)->Visible() && seen++ == pos) return root->Items(i);
  return nullptr;
}
}  // namespace

void TSkinMenuBar::Fill(HMENU menu, bool byPosition) {
  if (owner_->HotObject() && dynamic_cast<TMenuBtn*>(owner_->HotObject())) owner_->SetHotObject(nullptr);
  buttons_.clear();
  menu_ = menu;
  int count = menu ? GetMenuItemCount(menu) : 0;
  for (int i = 0; i < count; ++i) {
    UINT state = 0;
    auto b = std::make_unique<TMenuBtn>(owner_, data_);
    b->Index = i;
    b->Caption = ItemText(menu, i, state);
    b->Enabled = !(state & (MFS_GRAYED | MFS_DISABLED));
    b->SubMenu = GetSubMenu(menu, i);
    b->Command = GetMenuItemID(menu, i);
    b->Visible = true;
    if (b->Caption.empty() && mainMenu_) {
      TMenuItem* item = byPosition ? VisibleItemAt(mainMenu_, i)
                                   : (b->SubMenu ? mainMenu_->FindBySubMenu(b->SubMenu) : mainMenu_->FindItem(b->Command));
      if (item) {
        b->Item = item;
        b->Caption = item->Caption().substr(0, 80);
        b->Enabled = item->Enabled();
      }
    } else if (mainMenu_) {
      b->Item = b->SubMenu ? mainMenu_->FindBySubMenu(b->SubMenu) : mainMenu_->FindItem(b->Command);
    }
    buttons_.push_back(std::move(b));
  }
  // Only the skinned bar shows the menu.
  if (owner_->Window() && GetMenu(owner_->Window())) SetMenu(owner_->Window(), nullptr);
}

void TSkinMenuBar::BuildFromWindowMenu(HMENU menu) { Fill(menu ? menu : menu_, true); }

void TSkinMenuBar::BuildFromMainMenu() {
  if (!mainMenu_) return;
  if (owner_->HotObject() && dynamic_cast<TMenuBtn*>(owner_->HotObject())) owner_->SetHotObject(nullptr);
  buttons_.clear();
  menu_ = mainMenu_->Handle();
  TMenuItem* root = mainMenu_->Items();
  for (int i = 0; i < root->Count(); ++i) {
    TMenuItem* item = root->Items(i);
    auto b = std::make_unique<TMenuBtn>(owner_, data_);
    b->Item = item;
    b->Index = i;
    b->Caption = item->Caption();
    b->Visible = item->Visible();
    b->Enabled = item->Enabled();
    b->Command = item->Command();
    b->SubMenu = item->Count() > 0 ? item->Handle() : nullptr;
    buttons_.push_back(std::move(b));
  }
  if (owner_->Window() && GetMenu(owner_->Window())) SetMenu(owner_->Window(), nullptr);
}

void TSkinMenuBar::ForgetItem(TComponent* gone) {
  if (gone == mainMenu_) mainMenu_ = nullptr, menu_ = nullptr;  // its handle went with it
  for (auto& b : buttons_)
    if (b->Item == gone || !mainMenu_) b->Item = nullptr;
}

// ---------------------------------------------------------------- the bar follows the menu

void TSkinForm::BuildMenuBarFrom(HMENU menu, TMainMenu* main) {
  menuBar_->SetMainMenu(main);
  AdoptWindowMenu(menu);
  if (main && main->HandleIfAllocated() == menu) menuBar_->BuildFromMainMenu();
  else menuBar_->BuildFromWindowMenu(menu);
}

void TSkinForm::FollowMenu() {
  if (released_ || !frameEnabled_ || formKind_ != 0 || (savedStyle_ & WS_CHILD) || !skinData_) return;
  TMainMenu* main = form_ ? form_->Menu() : nullptr;
  HMENU onWindow = GetMenu(window_);
  if (onWindow && !IsMenu(onWindow)) onWindow = nullptr;
  // The menu the bar shows set again is a change of its items: CM_MENUCHANGED rebuilds the
  // bar then, as MenuUpdate and MenuMerge say.
  const bool newMenu = onWindow && (!menuBar_ || onWindow != menuBar_->Menu());
  const bool mainChanged = menuBar_ && menuBar_->MainMenu() != main;
  const bool shownGone = menuBar_ && (!menuBar_->Menu() || !IsMenu(menuBar_->Menu()));
  if (!newMenu && !mainChanged && !shownGone) return;
  // What the window shows now: the menu just put on it, else the form's main menu.
  HMENU menu = onWindow ? onWindow : main ? main->HandleIfAllocated() : nullptr;
  if (!menu || !IsMenu(menu)) return DropMenuBar(true);
  const bool made = !menuBar_;
  if (made) {
    menuBar_ = std::make_unique<TSkinMenuBar>(this, skinData_);
    menuBarHeight_ = GetSystemMetrics(SM_CYMENU);
  }
  BuildMenuBarFrom(menu, main);
  if (made) {
    lastRegionW_ = lastRegionH_ = 0;
    SetWindowPos(window_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    if (released_) return;
    BuildRegion();
  }
  PaintFrame();
}

void TSkinForm::DropMenuBar(bool refit) {
  if (!menuBar_) return;
  if (dynamic_cast<TMenuBtn*>(hotObject_)) hotObject_ = nullptr;
  if (menuTracking_ && trackedPopup_) EndMenu();
  menuBar_.reset();
  menuBarHeight_ = 0;
  // Its owner destroys a main menu's handle; a window menu the program took away is its own.
  windowMenu_ = nullptr;
  lastRegionW_ = lastRegionH_ = 0;
  if (!refit) return;
  SetWindowPos(window_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  if (released_) return;
  BuildRegion();
  PaintFrame();
}

void TSkinForm::Notification(TComponent* component, TOperation op) {
  TComponent::Notification(component, op);
  if (op != TOperation::opRemove || !menuBar_) return;
  // Nothing of the application's runs here (the owner walks its list): the bar lets go of
  // the menu now and is fitted to what is left once the window hears of it.
  const bool mainGone = component == menuBar_->MainMenu();
  menuBar_->ForgetItem(component);
  if (mainGone && window_ && IsWindow(window_)) PostMessageA(window_, SKIN_NCREPAINT, 0, 0);
}

void TidySeparators(TMenuItem* parent) {
  if (!parent) return;
  auto separator = [](TMenuItem* i) { return i->Caption() == "-"; };
  int n = parent->Count();
  TMainMenu* menu = parent->MainMenu();
  if (menu) menu->BeginUpdate();
  int i = 0;
  // Leading separators go.
  for (; i < n && (separator(parent->Items(i)) || !parent->Items(i)->Visible()); ++i)
    if (separator(parent->Items(i))) parent->Items(i)->SetVisible(false);
  // A run of separators shows as its last one, and only before a visible item.
  TMenuItem* lastOfRun = nullptr;
  for (; i < n; ++i) {
    TMenuItem* item = parent->Items(i);
    if (separator(item)) {
      if (lastOfRun) lastOfRun->SetVisible(false);
      item->SetVisible(false);
      lastOfRun = item;
    } else if (item->Visible()) {
      if (lastOfRun) lastOfRun->SetVisible(true);
      lastOfRun = nullptr;
    }
  }
  // Trailing separators go.
  for (int k = n; k-- > 0;) {
    TMenuItem* item = parent->Items(k);
    if (!separator(item) && item->Visible()) break;
    if (separator(item)) item->SetVisible(false);
  }
  // The open menu's handles change in place; nothing else needs telling.
  if (menu) menu->EndUpdate(false);
}

TMenuKeyResult MenuKeyDecision(const TMenuKeyState& s, WPARAM key, const std::vector<bool>& visible) {
  TMenuKeyResult r{key, -1, false};
  if (s.rightToLeft && (key == VK_LEFT || key == VK_RIGHT)) r.key = key == VK_LEFT ? VK_RIGHT : VK_LEFT;
  auto step = [&](int dir) {
    int n = (int)visible.size();
    for (int k = 1; k <= n; ++k) {
      int at = ((s.open + dir * k) % n + n) % n;
      if (visible[(size_t)at]) return at;
    }
    return -1;
  };
  switch (r.key) {
    case VK_RETURN:
    case VK_ESCAPE:
      r.endSwitching = true;
      break;
    case VK_RIGHT:
      if (!s.selectedHasSub) r.candidate = step(1);
      break;
    case VK_LEFT:
      if (!s.selected || s.selectedInTracked) r.candidate = step(-1);
      break;
    default:
      break;
  }
  if (r.candidate == s.open) r.candidate = -1;
  return r;
}
