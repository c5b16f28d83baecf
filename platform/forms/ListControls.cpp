/*
 * Keeps a list box's or combo box's items in a TListStrings that mirrors every change into the
 * window when one exists, and otherwise only shifts the held selection index the way the window
 * would. TListStrings calls back into its owner through WindowInsert, WindowDelete and WindowClear
 * when the handle is allocated, or through the Held methods when it is not. CreateHandleDone later
 * copies all held items into the new window and reapplies the held selection. BeginUpdate and
 * EndUpdate nest through a counter, and only the outermost pair turns off redrawing of a visible
 * window. Window notifications arrive as CN_ messages in WndProc and become Click, DblClick,
 * OnSelect and OnChange events, and RegisterListControls publishes the streamable properties once.
 */
#include "platform/forms/ListControls.h"

#include <windowsx.h>

#include "platform/forms/FormReader.h"
#include "platform/forms/Properties.h"
#include "platform/rtl/WndProcGuard.h"

// ---------------------------------------------------------------- TListStrings

namespace {
// Scope guard pairing BeginUpdate with EndUpdate, so redrawing is turned back on even when Set or
// Assign leaves early or by an exception.
class Updating {
 public:
  explicit Updating(TListStrings& l) : l_(l) { l_.BeginUpdate(); }
  ~Updating() { l_.EndUpdate(); }
  Updating(const Updating&) = delete;
  Updating& operator=(const Updating&) = delete;

 private:
  TListStrings& l_;
};
}  // namespace

void TListStrings::BeginUpdate() {
  // Nested calls only count: with updates_ at 1, a second BeginUpdate raises it to 2 and sends
  // nothing.
  if (updates_++ > 0) return;
  // Only a shown window: the system's own handling of the message may show a hidden one.
  quiet_ = owner_->HandleAllocated() && IsWindowVisible(owner_->Handle()) ? owner_->Handle() : nullptr;
  if (quiet_) SendMessageA(quiet_, WM_SETREDRAW, FALSE, 0);
}

void TListStrings::EndUpdate() {
  // An unmatched EndUpdate at zero is ignored, and only the call that brings the counter back to
  // zero turns redrawing on again.
  if (updates_ == 0 || --updates_ > 0) return;
  HWND h = quiet_;
  quiet_ = nullptr;
  // The window may have been destroyed while drawing was off, so the saved handle is checked
  // before it is told to redraw.
  if (!h || !IsWindow(h)) return;
  SendMessageA(h, WM_SETREDRAW, TRUE, 0);
  // Turning redrawing back on does not repaint what changed while it was off, so the whole client
  // area is invalidated and erased.
  InvalidateRect(h, nullptr, TRUE);
}

int TListStrings::Add(const std::string& s, void* object) {
  Insert(Count(), s, object);
  // The item was appended, so its index is the new count minus one.
  return Count() - 1;
}

void TListStrings::Insert(int index, const std::string& s, void* object) {
  // An out-of-range index appends instead of failing: Insert(-1, s) and Insert(Count() + 5, s)
  // both put s last.
  if (index < 0 || index > Count()) index = Count();
  list_.Insert(index, s);
  list_.SetObject(index, object);
  // With a window, the system list moves its own selection; without one, HeldInsert shifts
  // itemIndex_ to match.
  if (owner_->HandleAllocated()) owner_->WindowInsert(index, s);
  else owner_->HeldInsert(index);
}

void TListStrings::Delete(int index) {
  // Out-of-range deletes are ignored without error.
  if (index < 0 || index >= Count()) return;
  list_.Delete(index);
  if (owner_->HandleAllocated()) owner_->WindowDelete(index);
  else owner_->HeldDelete(index);
}

void TListStrings::Clear() {
  list_.Clear();
  if (owner_->HandleAllocated()) owner_->WindowClear();
  else owner_->HeldClear();
}

void TListStrings::Set(int index, const std::string& s) {
  if (index < 0 || index >= Count()) return;
  // The item's object pointer is saved first because Delete discards it and Insert must put it
  // back.
  void* o = list_.Objects(index);
  // The selection is read before the delete, which leaves nothing selected when the replaced item
  // was the selected one.
  int selected = owner_->ItemIndex();
  // The item goes out and comes back: the window's scroll bar must not follow each step.
  Updating quiet(*this);
  Delete(index);
  Insert(index, s, o);
  // Reselects the replaced item, since taking the selected entry out cleared the selection.
  if (selected == index) owner_->SetItemIndex(index);
}

void TListStrings::Assign(const std::vector<std::string>& items) {
  // A shown window draws the new items once, not once an item.
  Updating quiet(*this);
  // Clear drops the selection too, so after Assign no item is selected.
  Clear();
  for (const auto& s : items) Add(s);
}

std::vector<std::string> TListStrings::ToVector() const {
  std::vector<std::string> v;
  // Only the texts are copied; objects attached to the items are left out.
  for (const auto& it : list_) v.push_back(it.text);
  return v;
}

// ---------------------------------------------------------------- TCustomListControl

TCustomListControl::TCustomListControl(TComponent* owner) : TWinControl(owner), items_(this) {
  // Every constructor calls this; after its first run RegisterListControls returns at once.
  RegisterListControls();
  color_ = clWindow;
  tabStop_ = true;
}

void TCustomListControl::HeldInsert(int index) {
  // An insertion at or before the selected position pushes it down: with item 2 selected,
  // inserting at 1 selects 3; with none selected (-1) nothing changes.
  if (itemIndex_ >= index) ++itemIndex_;
}

void TCustomListControl::HeldDelete(int index) {
  // Deleting the selected item selects none; deleting one before it shifts it up, so with item 3
  // selected, deleting 1 selects 2.
  if (itemIndex_ == index) itemIndex_ = -1;
  else if (itemIndex_ > index) --itemIndex_;
}

void TCustomListControl::CreateHandleDone() {
  // Items added while no window existed are copied in order, then the held selection is set on the
  // new window.
  for (int i = 0; i < items_.Count(); ++i) WindowInsert(i, items_[i]);
  if (itemIndex_ >= 0) SetItemIndex(itemIndex_);
}

// ---------------------------------------------------------------- TListBox

TListBox::TListBox(TComponent* owner) : TCustomListControl(owner) {
  width_ = 121;
  height_ = 97;
}

void TListBox::CreateParams(TCreateParams& p) {
  TCustomListControl::CreateParams(p);
  p.ClassName = "LISTBOX";
  p.Style |= LBS_NOTIFY | LBS_HASSTRINGS | WS_VSCROLL | LBS_NOINTEGRALHEIGHT;
  // Owner-draw items are painted in WndProc's CN_DRAWITEM case; the variable style also asks each
  // item's height through CN_MEASUREITEM.
  if (style_ == TListBoxStyle::lbOwnerDrawFixed) p.Style |= LBS_OWNERDRAWFIXED;
  if (style_ == TListBoxStyle::lbOwnerDrawVariable) p.Style |= LBS_OWNERDRAWVARIABLE;
  if (ctl3d_) p.ExStyle |= WS_EX_CLIENTEDGE;
}

void TListBox::CreateHandleDone() {
  // A variable-height list takes each height from CN_MEASUREITEM, so the fixed item height is sent
  // only for the other styles.
  if (style_ != TListBoxStyle::lbOwnerDrawVariable) SendMessageA(handle_, LB_SETITEMHEIGHT, 0, itemHeight_);
  TCustomListControl::CreateHandleDone();
}

void TListBox::SetItemHeight(int h) {
  itemHeight_ = h;
  if (handle_ && style_ != TListBoxStyle::lbOwnerDrawVariable) {
    SendMessageA(handle_, LB_SETITEMHEIGHT, 0, h);
    Invalidate();
  }
}

void TListBox::SetCtl3D(bool v) {
  ctl3d_ = v;
  if (!handle_) return;
  LONG_PTR ex = GetWindowLongPtrA(handle_, GWL_EXSTYLE);
  SetWindowLongPtrA(handle_, GWL_EXSTYLE, v ? (ex | WS_EX_CLIENTEDGE) : (ex & ~WS_EX_CLIENTEDGE));
  // A changed extended style reaches the border only when SWP_FRAMECHANGED makes the window
  // recompute its frame.
  SetWindowPos(handle_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
}

int TListBox::ItemIndex() const {
  // With a window the system's current selection answers and itemIndex_ may lag behind it; without
  // one the held value answers.
  return handle_ ? (int)SendMessageA(handle_, LB_GETCURSEL, 0, 0) : itemIndex_;
}

void TListBox::SetItemIndex(int i) {
  // The held copy is kept as well, so CreateHandleDone reapplies it to a window made later.
  itemIndex_ = i;
  if (handle_) SendMessageA(handle_, LB_SETCURSEL, i, 0);
}

RECT TListBox::ItemRect(int index) const {
  RECT r{};
  // Without a window, or for an index the list rejects, the all-zero rectangle comes back.
  if (handle_) SendMessageA(handle_, LB_GETITEMRECT, index, (LPARAM)&r);
  return r;
}

// Reached from TListStrings only while a handle exists, and from CreateHandleDone.
void TListBox::WindowInsert(int index, const std::string& s) {
  SendMessageA(handle_, LB_INSERTSTRING, index, (LPARAM)s.c_str());
}
void TListBox::WindowDelete(int index) { SendMessageA(handle_, LB_DELETESTRING, index, 0); }
void TListBox::WindowClear() { SendMessageA(handle_, LB_RESETCONTENT, 0, 0); }

void TListBox::WndProc(TMessage& m) {
  switch (m.Msg) {
    case CN_COMMAND:
      if (HIWORD(m.WParam) == LBN_SELCHANGE) {
        // The held index is refreshed before Click, so handlers and later reads without a window
        // see the new selection.
        itemIndex_ = ItemIndex();
        TControl::Click();
      } else if (HIWORD(m.WParam) == LBN_DBLCLK) {
        TControl::DblClick();
      }
      // Every list box notification, handled or not, stops here and is not passed to the base
      // class.
      return;
    case CN_DRAWITEM: {
      auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(m.LParam);
      // Translates the system's item state bits into the odSelected, odFocused and odDisabled
      // flags that OnDrawItem receives.
      unsigned state = ((d->itemState & ODS_SELECTED) ? odSelected : 0) | ((d->itemState & ODS_FOCUS) ? odFocused : 0) |
                       ((d->itemState & ODS_DISABLED) ? odDisabled : 0);
      // An itemID of -1 (the focus rectangle of an empty list) or one past the items draws
      // nothing, but the message is still reported as handled.
      if ((int)d->itemID >= 0 && (int)d->itemID < items_.Count()) {
        SelectObject(d->hDC, font_->Handle());
        if (OnDrawItem) {
          // A custom painter gets the DC with the control's font already selected and must paint
          // the whole item rectangle itself.
          OnDrawItem(this, (int)d->itemID, d->hDC, d->rcItem, state);
        } else {
          bool sel = state & odSelected;
          FillRect(d->hDC, &d->rcItem, GetSysColorBrush(sel ? COLOR_HIGHLIGHT : COLOR_WINDOW));
          SetBkMode(d->hDC, TRANSPARENT);
          SetTextColor(d->hDC, GetSysColor(sel ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
          RECT r = d->rcItem;
          // A 2-pixel left margin keeps the text off the item's edge.
          r.left += 2;
          const std::string& s = items_[(int)d->itemID];
          DrawTextA(d->hDC, s.c_str(), (int)s.size(), &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        }
      }
      m.Result = TRUE;
      return;
    }
    case CN_MEASUREITEM: {
      auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(m.LParam);
      // The handler starts from ItemHeight and may change the height in place for this one item.
      int h = itemHeight_;
      if (OnMeasureItem) OnMeasureItem(this, (int)mi->itemID, h);
      mi->itemHeight = h;
      m.Result = TRUE;
      return;
    }
    default:
      break;
  }
  TCustomListControl::WndProc(m);
}

// ---------------------------------------------------------------- TComboBox

TComboBox::TComboBox(TComponent* owner) : TCustomComboBox(owner) {
  width_ = 145;
  height_ = 21;
}

void TComboBox::CreateParams(TCreateParams& p) {
  TCustomListControl::CreateParams(p);
  p.ClassName = "COMBOBOX";
  p.Style |= WS_VSCROLL | CBS_AUTOHSCROLL | CBS_HASSTRINGS;
  p.Style |= style_ == TComboBoxStyle::csDropDownList ? CBS_DROPDOWNLIST
             : style_ == TComboBoxStyle::csSimple     ? CBS_SIMPLE
                                                      : CBS_DROPDOWN;
}

void TComboBox::CreateHandleDone() {
  // The drop-down height comes from the window's height at creation.
  RECT r;
  GetWindowRect(handle_, &r);
  int itemH = (int)SendMessageA(handle_, CB_GETITEMHEIGHT, 0, 0);
  // The window is stretched to hold the edit part plus dropDownCount_ list rows: height 21, item
  // height 16 and 8 rows give 21 + 128 + 2 = 151 pixels.
  SetWindowPos(handle_, nullptr, 0, 0, width_, height_ + itemH * dropDownCount_ + 2, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  TCustomListControl::CreateHandleDone();
  // The text limit and the held caption are applied after the items are copied; a drop-down list
  // gets no caption because it has no edit.
  if (maxLength_) SendMessageA(handle_, CB_LIMITTEXT, maxLength_, 0);
  if (!caption_.empty() && style_ != TComboBoxStyle::csDropDownList) SetWindowTextA(handle_, caption_.c_str());
  COMBOBOXINFO info{sizeof info};
  // When the reported edit is missing or is the combo box itself, as for a drop-down list, nothing
  // is subclassed.
  if (GetComboBoxInfo(handle_, &info) && info.hwndItem && info.hwndItem != handle_) {
    edit_ = info.hwndItem;
    // The window property lets the static EditProc find its TComboBox, and the saved original
    // procedure gets every message passed on.
    SetPropA(edit_, "KarvCombo", this);
    editProc_ = (WNDPROC)SetWindowLongPtrA(edit_, GWLP_WNDPROC, (LONG_PTR)GuardedWndProc<&TComboBox::EditProc>);
  }
}

LRESULT CALLBACK TComboBox::EditProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  // Messages that arrive after the property was removed go to the default procedure.
  auto* self = static_cast<TComboBox*>(GetPropA(h, "KarvCombo"));
  if (!self) return DefWindowProcA(h, msg, wp, lp);
  WNDPROC next = self->editProc_;
  // Keys typed in the edit part are the combo box's keys.
  if (msg == WM_CHAR) {
    // When dialogKeyUsed_ shows that Enter, Escape or Tab was already acted on, the matching
    // character is swallowed once so it is not handled a second time.
    if ((wp == '\r' || wp == 27 || wp == '\t') && self->dialogKeyUsed_) {
      self->dialogKeyUsed_ = false;
      return 0;
    }
    char key = (char)wp;
    // The KeyPress handler may consume the character or change it; the edit receives the changed
    // key.
    if (self->KeyPressHandled(key)) return 0;
    wp = (unsigned char)key;
  } else if (msg == WM_KEYDOWN) {
    WORD key = (WORD)wp;
    if (self->KeyDownHandled(key, KeyboardShiftState())) return 0;
    // The edit belongs to the combo box: its dialog keys are the combo box's.
    if (self->PassDialogKey(key)) return 0;
    wp = key;
  } else if (msg == WM_NCDESTROY) {
    // At final destruction the property and the original procedure are put back and edit_ cleared,
    // and then the message itself goes to the original procedure.
    RemovePropA(h, "KarvCombo");
    SetWindowLongPtrA(h, GWLP_WNDPROC, (LONG_PTR)next);
    self->edit_ = nullptr;
  }
  return CallWindowProcA(next, h, msg, wp, lp);
}

void TComboBox::SetMaxLength(int n) {
  maxLength_ = n;
  if (handle_) SendMessageA(handle_, CB_LIMITTEXT, n, 0);
}

int TComboBox::ItemIndex() const {
  return handle_ ? (int)SendMessageA(handle_, CB_GETCURSEL, 0, 0) : itemIndex_;
}

void TComboBox::SetItemIndex(int i) {
  // The same with a window or without: systems differ on what an index past the end keeps.
  if (i < -1 || i >= items_.Count()) i = -1;
  itemIndex_ = i;
  if (handle_) SendMessageA(handle_, CB_SETCURSEL, i, 0);
  else caption_ = i >= 0 ? items_[i] : std::string();  // as the window's edit shows it
}

std::string TComboBox::Caption() const {
  // A drop-down list without a window takes its text from the held selection instead of caption_.
  if (!handle_ && style_ == TComboBoxStyle::csDropDownList) return itemIndex_ >= 0 ? items_[itemIndex_] : std::string();
  return TCustomComboBox::Caption();
}

void TComboBox::SetCaption(const std::string& text) {
  // A drop-down list's window refuses a text (it shows its items only); so does it without.
  if (!handle_ && style_ == TComboBoxStyle::csDropDownList) return;
  TCustomComboBox::SetCaption(text);
}

void TComboBox::WindowInsert(int index, const std::string& s) {
  SendMessageA(handle_, CB_INSERTSTRING, index, (LPARAM)s.c_str());
}
void TComboBox::WindowDelete(int index) { SendMessageA(handle_, CB_DELETESTRING, index, 0); }
void TComboBox::WindowClear() {
  // Resetting the list can also empty an editable combo box's text, so the text is read first and
  // put back afterwards for styles that have an edit.
  std::string text = Caption();
  SendMessageA(handle_, CB_RESETCONTENT, 0, 0);
  if (style_ != TComboBoxStyle::csDropDownList) SetWindowTextA(handle_, text.c_str());
}

void TComboBox::WndProc(TMessage& m) {
  if (m.Msg == CN_COMMAND) {
    switch (HIWORD(m.WParam)) {
      case CBN_SELCHANGE:
        // The held index is refreshed before OnSelect, OnChange and Click run, in that order.
        itemIndex_ = ItemIndex();
        if (OnSelect) OnSelect(this);
        if (OnChange) OnChange(this);
        TControl::Click();
        break;
      case CBN_EDITCHANGE:
        // Typing in the edit raises only OnChange; the selection is not read again.
        if (OnChange) OnChange(this);
        break;
      default:
        break;
    }
    // All other combo box notifications stop here.
    return;
  }
  TCustomListControl::WndProc(m);
}

// ---------------------------------------------------------------- registration

void RegisterListControls() {
  // Runs once per process; later calls return at once.
  static bool done = false;
  if (done) return;
  done = true;
  RegisterControlProperties();
  RegisterProperties(TCustomListControl::StaticClass(), {
      MakeProp<TCustomListControl>(
          "Items", TPropType::StringList, [](const TCustomListControl* c) { return c->Items().ToVector(); },
          [](TCustomListControl* c, const TPropValue& v) { c->Items().Assign(std::get<std::vector<std::string>>(v)); }),
      IntProperty("ItemIndex", &TCustomListControl::ItemIndex, &TCustomListControl::SetItemIndex),
  });
  // The names are listed in the same order as TListBoxStyle's values.
  const std::vector<std::string> lbStyles = {"lbStandard", "lbOwnerDrawFixed", "lbOwnerDrawVariable"};
  RegisterProperties(TListBox::StaticClass(), {
      EnumProperty("Style", lbStyles, &TListBox::Style, &TListBox::SetStyle),
      IntProperty("ItemHeight", &TListBox::ItemHeight, &TListBox::SetItemHeight),
      BoolProperty("Ctl3D", &TListBox::Ctl3D, &TListBox::SetCtl3D),
      EventProp("OnDrawItem", &TListBox::OnDrawItem),
      EventProp("OnMeasureItem", &TListBox::OnMeasureItem),
  });
  // The names are listed in the same order as TComboBoxStyle's values.
  const std::vector<std::string> cbStyles = {"csDropDown", "csSimple", "csDropDownList"};
  RegisterProperties(TComboBox::StaticClass(), {
      EnumProperty("Style", cbStyles, &TComboBox::Style, &TComboBox::SetStyle),
      IntProperty("DropDownCount", &TComboBox::DropDownCount, &TComboBox::SetDropDownCount),
      IntProperty("MaxLength", &TComboBox::MaxLength, &TComboBox::SetMaxLength),
      EventProp("OnChange", &TComboBox::OnChange),
      EventProp("OnSelect", &TComboBox::OnSelect),
  });
  RegisterComponentClass<TListBox>();
  RegisterComponentClass<TComboBox>();
}
