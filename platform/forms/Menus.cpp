/*
 * Implements the menu tree, the menu bar and the pop-up menu on top of system menus. A TMenuItem
 * holds its sub-items and a command identifier taken from a program-wide set, and sends every
 * state or tree change through Changed to the owning TMainMenu. The TMainMenu then refills its
 * system menus in place, unless a BeginUpdate batch is open, and notifies its window. A TPopupMenu
 * instead builds a throwaway system menu for each Popup and tracks it under a hidden owner window,
 * which answers owner-draw messages by finding the item from the menu's root. RegisterMenus
 * publishes the properties for form descriptions and runs only once, whichever menu class is
 * constructed first.
 */
#include "platform/forms/Menus.h"

#include <algorithm>
#include <set>

#include "platform/forms/Controls.h"
#include "platform/forms/DispatchRule.h"
#include "platform/forms/FormReader.h"
#include "platform/forms/ImgList.h"
#include "platform/forms/Properties.h"
#include "platform/rtl/WndProcGuard.h"

// ---------------------------------------------------------------- TMenuItem

namespace {
// Command identifiers in use: window menus tell items apart by them. The system keeps the
// range from 0xF000 for its own commands; the skin engine expects items within 1 to 4095.
std::set<UINT>& UsedCommands() {
  // One ordered set shared by every item in the program; AllocateCommand depends on its ascending
  // order.
  static std::set<UINT> used;
  return used;
}

// Finds the lowest free identifier by walking the ordered set while it matches 1, 2, 3 and so on.
// For example, with {1, 2, 4} used, 1 and 2 match, 4 differs from 3, and 3 is taken.
UINT AllocateCommand() {
  UINT id = 1;
  for (UINT used : UsedCommands()) {
    if (used != id) break;
    ++id;
  }
  // When 1 to 4095 are all taken the item gets 0, which means no command: Find never matches 0 and
  // the destructor has nothing to release.
  if (id > 4095) return 0;
  UsedCommands().insert(id);
  return id;
}
}  // namespace

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), command_(AllocateCommand()) { RegisterMenus(); }

TMenuItem::~TMenuItem() {
  // Set first so that each child's call to Remove, and the Changed that follows, stops at this
  // item instead of rebuilding the bar once per child.
  tearingDown_ = true;
  while (!items_.empty()) Free(items_.back());  // each leaves this list itself
  if (action_) action_->RemoveClient(this);
  // The parent's Remove also takes this item's sub-menu out of the parent's handle, so the
  // DestroyMenu below frees a handle no longer attached anywhere.
  if (parent_) parent_->Remove(this);
  if (handle_) DestroyMenu(handle_);
  // Returns the identifier to the pool for the next AllocateCommand.
  if (command_) UsedCommands().erase(command_);
}

void TMenuItem::SetCaption(const std::string& c) {
  // Setting an unchanged value returns early, so no rebuild happens.
  if (c == caption_) return;
  caption_ = c;
  Changed();
}

void TMenuItem::SetChecked(bool v) {
  if (v == checked_) return;
  checked_ = v;
  Changed();
}

void TMenuItem::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  Changed();
}

void TMenuItem::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  Changed();
}

void TMenuItem::SetDefault(bool v) {
  if (v == default_) return;
  default_ = v;
  Changed();
}

// The old action stops notifying this item before the new one registers it. ActionChanged then
// copies the new action's caption and enabled state at once.
void TMenuItem::SetAction(TAction* a) {
  if (a == action_) return;
  if (action_) action_->RemoveClient(this);
  action_ = a;
  if (a) {
    a->AddClient(this);
    ActionChanged(a, false);
  }
}

// Messages about any other action are ignored. A freed action is only forgotten, not asked to
// remove its client. An empty action caption leaves the item's own caption in place.
void TMenuItem::ActionChanged(TAction* action, bool freed) {
  if (action != action_) return;
  if (freed) {
    action_ = nullptr;
    return;
  }
  // The action's caption and state are the item's own from now on.
  bool changed = false;
  // The comma expressions assign and flag in one statement, so Changed runs at most once for both
  // fields.
  if (!action->Caption().empty() && action->Caption() != caption_) caption_ = action->Caption(), changed = true;
  if (action->Enabled() != enabled_) enabled_ = action->Enabled(), changed = true;
  if (changed) Changed();
}

void TMenuItem::Notification(TComponent* component, TOperation op) {
  if (op == TOperation::opRemove && component == action_) {
    action_->RemoveClient(this);
    action_ = nullptr;
  }
}

// Climbs to the root, which counts only if it is the Items() of a TMainMenu that owns it; a pop-up
// menu's tree or a detached tree gives null.
TMainMenu* TMenuItem::MainMenu() const {
  const TMenuItem* root = this;
  while (root->parent_) root = root->parent_;
  auto* menu = dynamic_cast<TMainMenu*>(root->Owner());
  return menu && menu->Items() == root ? menu : nullptr;
}

void TMenuItem::Changed() {
  // Any ancestor being destroyed silences the notice, not only this item.
  for (const TMenuItem* p = this; p; p = p->parent_)
    if (p->tearingDown_) return;
  if (TMainMenu* m = MainMenu()) m->MenuChanged();
}

// A sub-menu exists only while there are sub-items. It is filled with the bar's owner-draw
// setting, or plainly when the item is not under a main menu.
HMENU TMenuItem::Handle() {
  if (items_.empty()) return nullptr;
  if (!handle_) {
    handle_ = CreatePopupMenu();
    TMainMenu* m = MainMenu();
    RebuildHandle(m && m->OwnerDraw());
  }
  return handle_;
}

TMenuItem* TMenuItem::Find(UINT command) {
  // The nonzero check keeps items that got no identifier from answering command 0.
  if (command_ == command && command) return this;
  for (TMenuItem* i : items_)
    if (TMenuItem* found = i->Find(command)) return found;
  return nullptr;
}

TMenuItem* TMenuItem::FindBySubMenu(HMENU menu) {
  // A null handle never matches, even though items without sub-menus hold null.
  if (menu && handle_ == menu) return this;
  for (TMenuItem* i : items_)
    if (TMenuItem* found = i->FindBySubMenu(menu)) return found;
  return nullptr;
}

// Fills a MENUITEMINFOA with text, state, identifier and the item pointer as item data, then
// inserts it at the current count, which appends it.
void AppendMenuItem(HMENU menu, TMenuItem* item, bool ownerDraw) {
  MENUITEMINFOA mi{sizeof mi};
  mi.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE | MIIM_DATA | MIIM_STRING;
  std::string text = item->Caption();
  // A caption "Open" with shortcut "Ctrl+O" becomes "Open\tCtrl+O"; the text after the tab is
  // shown right-aligned by the system.
  if (!item->ShortCut().empty()) text += "\t" + item->ShortCut();
  mi.dwTypeData = const_cast<char*>(text.c_str());
  mi.dwItemData = reinterpret_cast<ULONG_PTR>(item);
  mi.fType = item->Caption() == "-" ? MFT_SEPARATOR : MFT_STRING;
  if (ownerDraw) mi.fType |= MFT_OWNERDRAW;
  mi.fState = (item->Enabled() ? 0 : MFS_GRAYED) | (item->Checked() ? MFS_CHECKED : 0) |
              (item->Default() ? MFS_DEFAULT : 0);
  mi.wID = item->Command();
  // Handle() may create and fill the sub-menu here, the first time an item with sub-items is
  // appended.
  if (HMENU sub = item->Handle()) {
    mi.fMask |= MIIM_SUBMENU;
    mi.hSubMenu = sub;
  }
  InsertMenuItemA(menu, (UINT)GetMenuItemCount(menu), TRUE, &mi);
}

void TMenuItem::RebuildHandle(bool ownerDraw) {
  // Sub-menus are refilled depth first before this one, so each is complete when it is attached
  // again.
  for (TMenuItem* i : items_)
    if (i->handle_) i->RebuildHandle(ownerDraw);
  // An item whose sub-menu was never made has nothing to refill.
  if (!handle_) return;
  // Taken out, not destroyed: the sub-menus belong to their items.
  while (GetMenuItemCount(handle_) > 0) RemoveMenu(handle_, 0, MF_BYPOSITION);
  for (TMenuItem* i : items_)
    if (i->Visible()) AppendMenuItem(handle_, i, ownerDraw);
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : (int)(it - items_.begin());
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem* item) {
  // Rejects null, the item itself, and any ancestor of this item, because inserting one would
  // close a cycle in the tree.
  if (!item || item == this || item->Contains(this)) return;
  // An item that already has a parent is moved. If that parent is this item, removal shrinks Count
  // before the clamp.
  if (item->parent_) item->parent_->Remove(item);
  // With Count 3, index 7 becomes 3 (append) and -1 becomes 0.
  index = std::clamp(index, 0, Count());
  items_.insert(items_.begin() + index, item);
  item->parent_ = this;
  Changed();
}

// Unknown items are ignored.
void TMenuItem::Remove(TMenuItem* item) {
  auto it = std::find(items_.begin(), items_.end(), item);
  if (it == items_.end()) return;
  items_.erase(it);
  item->parent_ = nullptr;
  if (handle_ && item->handle_)
    for (int pos = GetMenuItemCount(handle_); pos-- > 0;)
      if (GetSubMenu(handle_, pos) == item->handle_) RemoveMenu(handle_, (UINT)pos, MF_BYPOSITION);
  // With no sub-items left the item becomes a plain entry, and Handle returns null from now on.
  if (items_.empty() && handle_) {
    DestroyMenu(handle_);  // its parent's rebuild below shows this item plainly again
    handle_ = nullptr;
  }
  Changed();
}

bool TMenuItem::Contains(const TMenuItem* item) const {
  // Walks upward from `item`, so the cost is the depth of `item`, not the size of this subtree.
  for (const TMenuItem* p = item; p; p = p->parent_)
    if (p == this) return true;
  return false;
}

void TMenuItem::Click() {
  // Every road to a click (a chosen pop-up item, a window command, a skinned bar's button)
  // passes here: a disabled item does nothing.
  if (!enabled_) return;
  // OnClick takes precedence; the action runs only when no handler is set.
  if (OnClick) OnClick(this);
  else if (action_) action_->Execute();
}

void TMenuItem::SetParentComponent(TComponent* parent) {
  // A parent of any other class leaves the item where it is.
  if (auto* item = dynamic_cast<TMenuItem*>(parent)) item->Add(this);
  else if (auto* menu = dynamic_cast<TPopupMenu*>(parent)) menu->Items()->Add(this);
  else if (auto* bar = dynamic_cast<TMainMenu*>(parent)) bar->Items()->Add(this);
}

// ---------------------------------------------------------------- TMainMenu

TMainMenu::TMainMenu(TComponent* owner) : TComponent(owner) {
  RegisterMenus();
  // The root item is never shown itself; only its sub-items appear on the bar.
  items_ = New<TMenuItem>(this);
}

TMainMenu::~TMainMenu() {
  // From here MenuChanged does nothing, because the items freed after this body still call Remove
  // and Changed.
  dying_ = true;
  // The menu is taken off the window only while the window still shows this very handle.
  if (handle_ && window_ && IsWindow(window_) && GetMenu(window_) == handle_) SetMenu(window_, nullptr);
  // The items go first (they are owned components freed after this body): take their
  // sub-menus out of the bar so each is destroyed once, by its item.
  if (handle_) {
    while (GetMenuItemCount(handle_) > 0) RemoveMenu(handle_, 0, MF_BYPOSITION);
    DestroyMenu(handle_);
    handle_ = nullptr;
  }
}

HMENU TMainMenu::Handle() {
  if (!handle_) {
    // CreateMenu makes a bar handle; items use CreatePopupMenu for their sub-menus.
    handle_ = CreateMenu();
    Rebuild();
  }
  return handle_;
}

void TMainMenu::SetOwnerDraw(bool v) {
  if (v == ownerDraw_) return;
  ownerDraw_ = v;
  MenuChanged();
}

void TMainMenu::Rebuild() {
  if (!handle_) return;
  // The root's descendants are refilled first, then the bar is emptied and refilled from the
  // root's visible sub-items.
  items_->RebuildHandle(ownerDraw_);
  while (GetMenuItemCount(handle_) > 0) RemoveMenu(handle_, 0, MF_BYPOSITION);
  // The bar's own items stay plain text: the system draws the bar and finds its accelerators.
  for (int i = 0; i < items_->Count(); ++i)
    if (items_->Items(i)->Visible()) AppendMenuItem(handle_, items_->Items(i), false);
}

void TMainMenu::MenuChanged() {
  // Inside a BeginUpdate batch the change is only remembered for EndUpdate.
  if (updating_ > 0) {
    pending_ = true;
    return;
  }
  // Without a handle there is nothing to refill: Handle builds a fresh bar on first use.
  if (!handle_ || dying_) return;
  Rebuild();
  if (window_ && IsWindow(window_)) SendMessageA(window_, CM_MENUCHANGED, 0, 0);
}

void TMainMenu::EndUpdate(bool notify) {
  // An EndUpdate with no open batch is ignored. After two BeginUpdate calls, only the second
  // EndUpdate flushes, and only if a change arrived in between.
  if (updating_ > 0 && --updating_ == 0 && pending_) {
    pending_ = false;
    if (notify) MenuChanged();
    else Rebuild();
  }
}

bool TMainMenu::DispatchCommand(UINT command) {
  // Command 0 is never looked up.
  TMenuItem* item = command ? FindItem(command) : nullptr;
  // An item with a sub-menu is clicked too: a skinned menu bar posts its command as its
  // menu opens. A disabled item's command is taken and does nothing (Click decides).
  if (!item) return false;
  item->Click();
  return true;
}

void TMainMenu::Notification(TComponent* component, TOperation op) {
  if (op == TOperation::opRemove && component == images_) images_ = nullptr;
}

// ---------------------------------------------------------------- TPopupMenu

namespace {
// Appends the visible items of `item` to `menu`; command n + 1 is commands[n]. Owner-drawn
// items carry their TMenuItem as item data.
void BuildMenu(HMENU menu, const TMenuItem* item, std::vector<TMenuItem*>& commands, bool ownerDraw) {
  // Only the first visible Default leaf at each level becomes the default item, and only if the
  // system accepted it.
  bool defaultSet = false;
  for (int i = 0; i < item->Count(); ++i) {
    TMenuItem* sub = item->Items(i);
    if (!sub->Visible()) continue;
    const char* text = sub->Caption().c_str();
    UINT drawn = 0;
    if (ownerDraw) {
      // With MF_OWNERDRAW the last argument of AppendMenuA is item data, not text, so it carries
      // the TMenuItem pointer that ItemAt later matches.
      drawn = MF_OWNERDRAW;
      text = reinterpret_cast<const char*>(sub);
    }
    if (sub->Caption() == "-") {
      AppendMenuA(menu, MF_SEPARATOR | drawn, 0, ownerDraw ? text : nullptr);
      continue;
    }
    UINT flags = (ownerDraw ? MF_OWNERDRAW : MF_STRING) | (sub->Enabled() ? 0 : MF_GRAYED) |
                 (sub->Checked() ? MF_CHECKED : 0);
    // Items with sub-items get no command. The child menu is freed with its parent menu when Popup
    // destroys the top menu.
    if (sub->Count() > 0) {
      HMENU child = CreatePopupMenu();
      BuildMenu(child, sub, commands, ownerDraw);
      AppendMenuA(menu, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(child), text);
      continue;
    }
    commands.push_back(sub);
    // Identifiers run across the whole tree: the third leaf appended gets 3, and Popup maps 3 back
    // to commands[2].
    UINT id = (UINT)commands.size();
    AppendMenuA(menu, flags, id, text);
    if (sub->Default() && !defaultSet) defaultSet = SetMenuDefaultItem(menu, id, FALSE) != FALSE;
  }
}

}  // namespace

void MeasurePlainMenuItem(TMenuItem& item, HDC dc, int& width, int& height, bool withHandler) {
  // The previous font is restored at the end, so the caller's DC is left as it was.
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SIZE size{};
  std::string text = item.Caption() + (item.ShortCut().empty() ? "" : "    " + item.ShortCut());
  GetTextExtentPoint32A(dc, text.c_str(), (int)text.size(), &size);
  // For a measured text of 60 by 13 pixels this gives 90 by 19; separators are always 8 high,
  // before the handler adjusts the values.
  width = size.cx + 30;
  height = item.Caption() == "-" ? 8 : size.cy + 6;
  if (withHandler && item.OnMeasureItem) item.OnMeasureItem(&item, dc, width, height);
  SelectObject(dc, old);
}

// The plain look of an owner-drawn item that draws nothing itself.
void AnswerMeasureMenuItem(TMenuItem& item, MEASUREITEMSTRUCT& mi, HWND window) {
  // The window's DC serves only for text measuring and is released before answering.
  HDC dc = GetDC(window);
  int width = 0, height = 0;
  MeasurePlainMenuItem(item, dc, width, height, true);
  ReleaseDC(window, dc);
  mi.itemWidth = (UINT)width;
  mi.itemHeight = (UINT)height;
}

void AnswerDrawMenuItem(TMenuItem& item, const DRAWITEMSTRUCT& di) {
  bool selected = (di.itemState & ODS_SELECTED) != 0;
  if (item.OnDrawItem) item.OnDrawItem(&item, di.hDC, di.rcItem, selected);
  else PaintPlainMenuItem(item, di.hDC, di.rcItem, selected);
}

void PaintPlainMenuItem(const TMenuItem& item, HDC dc, RECT r, bool selected) {
  // The whole rectangle is filled first, so separators get the selection colour too.
  FillRect(dc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
  if (item.Caption() == "-") {
    // The etched line is 2 pixels high, 4 below the item's top and inset 2 at each side.
    RECT line{r.left + 2, r.top + 4, r.right - 2, r.top + 6};
    DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
    return;
  }
  SetBkMode(dc, TRANSPARENT);
  // Grey text for a disabled item wins over the selected text colour.
  SetTextColor(dc, GetSysColor(!item.Enabled() ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
  // The text is inset 20 pixels on the left and 10 on the right; the shortcut is drawn
  // right-aligned in the same rectangle.
  RECT t{r.left + 20, r.top, r.right - 10, r.bottom};
  DrawTextA(dc, item.Caption().c_str(), -1, &t, DT_SINGLELINE | DT_VCENTER);
  if (!item.ShortCut().empty()) DrawTextA(dc, item.ShortCut().c_str(), -1, &t, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
}

namespace {

// The item of `root`'s tree at that address, found from the root down: the address itself
// is never followed, as it may be anything another program put into the message.
TMenuItem* ItemAt(TMenuItem* root, ULONG_PTR address) {
  // Only addresses are compared; nothing is dereferenced unless it is already a node of the tree.
  if (reinterpret_cast<ULONG_PTR>(root) == address) return root;
  for (int i = 0; i < root->Count(); ++i)
    if (TMenuItem* found = ItemAt(root->Items(i), address)) return found;
  return nullptr;
}

// An item of the live menu this owner window belongs to, or nullptr.
TMenuItem* MenuItemOf(HWND h, UINT ctlType, ULONG_PTR itemData) {
  // OwnerWindow stores the menu in GWLP_USERDATA and the destructor zeroes it, so late messages
  // find no menu. Zero item data is also refused.
  auto* menu = reinterpret_cast<TPopupMenu*>(GetWindowLongPtrA(h, GWLP_USERDATA));
  return menu && ctlType == ODT_MENU && itemData ? ItemAt(menu->Items(), itemData) : nullptr;
}

LRESULT CALLBACK PopupOwnerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  // Draw and measure messages that MessageAdmitted refuses get default handling only.
  if ((msg == WM_MEASUREITEM || msg == WM_DRAWITEM) && !MessageAdmitted(h, msg, wp, lp))
    return DefWindowProcA(h, msg, wp, lp);
  if (msg == WM_MEASUREITEM) {
    auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
    TMenuItem* item = MenuItemOf(h, mi->CtlType, mi->itemData);
    if (!item) return DefWindowProcA(h, msg, wp, lp);
    AnswerMeasureMenuItem(*item, *mi, h);
    // TRUE reports the message as handled.
    return TRUE;
  }
  if (msg == WM_DRAWITEM) {
    auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
    TMenuItem* item = MenuItemOf(h, di->CtlType, di->itemData);
    if (!item) return DefWindowProcA(h, msg, wp, lp);
    AnswerDrawMenuItem(*item, *di);
    return TRUE;
  }
  return DefWindowProcA(h, msg, wp, lp);
}
}  // namespace

TPopupMenu::TPopupMenu(TComponent* owner) : TComponent(owner) {
  RegisterMenus();
  items_ = New<TMenuItem>(this);
}

TPopupMenu::~TPopupMenu() {
  // Only controls that share this menu's owner are cleared; controls elsewhere keep the pointer.
  if (Owner())
    for (int i = 0; i < Owner()->ComponentCount(); ++i)
      if (auto* c = dynamic_cast<TControl*>(Owner()->Components(i)); c && c->PopupMenu() == this) c->SetPopupMenu(nullptr);
  if (window_) {
    // The back pointer is cleared before destruction, so messages sent while the window dies find
    // no menu.
    SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
}

void TPopupMenu::Notification(TComponent* component, TOperation op) {
  if (op == TOperation::opRemove && component == popupComponent_) popupComponent_ = nullptr;
  if (op == TOperation::opRemove && component == images_) images_ = nullptr;
}

HWND TPopupMenu::OwnerWindow() {
  if (!window_) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = GuardedWndProc<&PopupOwnerProc>;  // nothing may cross into the menu's own loop
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "KarvPopupOwner";
    // Each menu registers the class when it makes its window. A later registration of the same
    // name fails, and the existing class is used.
    RegisterClassA(&wc);
    // A zero-sized tool popup that is never shown; it only receives the menu's owner messages.
    window_ = CreateWindowExA(WS_EX_TOOLWINDOW, wc.lpszClassName, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                              wc.hInstance, nullptr);
    if (window_) SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  return window_;
}

void TPopupMenu::Popup(int x, int y) {
  // The watch is taken before OnPopup, because that handler may free the menu.
  const TLifeMark::TWatch life = life_.Watch();
  if (OnPopup) OnPopup(this);
  if (life.Gone()) return;
  std::vector<TMenuItem*> commands;
  HMENU menu = CreatePopupMenu();
  BuildMenu(menu, items_, commands, ownerDraw_);
  // TPM_RETURNCMD returns the chosen identifier, or 0 when dismissed, instead of posting a
  // command. TPM_NONOTIFY keeps notifications from the owner window.
  UINT chosen = (UINT)TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, x, y, 0,
                                     OwnerWindow(), nullptr);
  // Destroying the top menu also frees the child menus BuildMenu created.
  DestroyMenu(menu);
  // The menu's own message loop may have freed the menu, or items of it, meanwhile.
  if (life.Gone()) return;
  // The index must be in range, and the item must still lie under this menu's root after the
  // menu's loop ran.
  if (chosen >= 1 && chosen <= commands.size() && items_->Contains(commands[chosen - 1])) commands[chosen - 1]->Click();
}

// ---------------------------------------------------------------- registration

void RegisterMenus() {
  // Every menu constructor calls this, so only the first call registers.
  static bool done = false;
  if (done) return;
  done = true;
  using I = TMenuItem;
  RegisterProperties(I::StaticClass(), {ComponentNameProperty(), ComponentTagProperty()});
  RegisterProperties(I::StaticClass(), {
      StringProperty("Caption", &I::Caption, &I::SetCaption),
      BoolProperty("Checked", &I::Checked, &I::SetChecked),
      BoolProperty("Enabled", &I::Enabled, &I::SetEnabled),
      BoolProperty("Visible", &I::Visible, &I::SetVisible),
      BoolProperty("Default", &I::Default, &I::SetDefault),
      MakeProp<I>("Action", TPropType::Object, [](const I* i) { return (TObject*)i->Action(); },
                  [](I* i, const TPropValue& v) {
                    // A value that is no object, or no action, clears the action.
                    auto* o = std::get_if<TObject*>(&v);
                    i->SetAction(o ? dynamic_cast<TAction*>(*o) : nullptr);
                  }),
      IntProperty("ImageIndex", &I::ImageIndex, &I::SetImageIndex),
      StringProperty("ShortCut", &I::ShortCut, &I::SetShortCut),
      EventProp("OnClick", &I::OnClick),
      EventProp("OnDrawItem", &I::OnDrawItem),
      EventProp("OnMeasureItem", &I::OnMeasureItem),
  });
  using P = TPopupMenu;
  RegisterProperties(P::StaticClass(), {
      ComponentNameProperty(),
      ComponentTagProperty(),
      BoolProperty("AutoPopup", &P::AutoPopup, &P::SetAutoPopup),
      MakeProp<P>("Items", TPropType::Object, [](const P* p) { return (TObject*)p->Items(); }, nullptr),
      BoolProperty("OwnerDraw", &P::OwnerDraw, &P::SetOwnerDraw),
      MakeProp<P>("Images", TPropType::Object, [](const P* p) { return (TObject*)p->Images(); },
                  [](P* p, const TPropValue& v) {
                    auto* o = std::get_if<TObject*>(&v);
                    // Anything other than an image list clears the images.
                    p->SetImages(o ? dynamic_cast<TImageList*>(*o) : nullptr);
                  }),
      EventProp("OnPopup", &P::OnPopup),
  });
  using M = TMainMenu;
  RegisterProperties(M::StaticClass(), {
      ComponentNameProperty(),
      ComponentTagProperty(),
      MakeProp<M>("Items", TPropType::Object, [](const M* m) { return (TObject*)m->Items(); }, nullptr),
      BoolProperty("OwnerDraw", &M::OwnerDraw, &M::SetOwnerDraw),
      MakeProp<M>("Images", TPropType::Object, [](const M* m) { return (TObject*)m->Images(); },
                  [](M* m, const TPropValue& v) {
                    auto* o = std::get_if<TObject*>(&v);
                    m->SetImages(o ? dynamic_cast<TImageList*>(*o) : nullptr);
                  }),
  });
  // Every control can name the menu its right click opens.
  RegisterProperties(TControl::StaticClass(), {
      MakeProp<TControl>("PopupMenu", TPropType::Object, [](const TControl* c) { return (TObject*)c->PopupMenu(); },
                         [](TControl* c, const TPropValue& v) {
                           auto* o = std::get_if<TObject*>(&v);
                           // Any value that is not a pop-up menu clears the control's menu.
                           c->SetPopupMenu(o ? dynamic_cast<TPopupMenu*>(*o) : nullptr);
                         }),
  });
  // Registering the classes lets form descriptions create these components by name.
  RegisterComponentClass<TMenuItem>();
  RegisterComponentClass<TPopupMenu>();
  RegisterComponentClass<TMainMenu>();
}
