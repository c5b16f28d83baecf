// The saved-addresses window; see uSaveNetParse.h.
#include "webtools/uSaveNetParse.h"

#include <windows.h>

#include <algorithm>

#include "core/uHelpers.h"
#include "core/uSettings.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Seams.h"
#include "platform/rtl/SysUtils.h"
#include "webtools/SeoInfo.h"

// The direction of the next column sort, flipped after every sort and shared by all three lists,
// so a click on one list's column sorts opposite to the last sort made in any of them.
bool SortAscending = false;
// Set by the first form constructed and cleared only by that same form's destructor; a second
// instance neither takes it nor clears it.
TSaveNetFrm* SaveNetFrm = nullptr;

// What differs between the three kinds: their edits, the messages of their checks and of a
// successful save. An edit or check the kind lacks is null.
struct TSaveNetFrm::Kind {
  // Pointers to members, read through this->*, so one static table of kinds serves every instance
  // of the form; a null entry means the kind has no such edit.
  TEdit* TSaveNetFrm::*name;
  TEdit* TSaveNetFrm::*address;
  TEdit* TSaveNetFrm::*user;
  TEdit* TSaveNetFrm::*pass;
  TEdit* TSaveNetFrm::*confirm;
  TEdit* TSaveNetFrm::*port;
  TListView* TSaveNetFrm::*list;
  const char* mismatch;  // the password and its confirmation differ
  const char* noName;
  const char* noAddress;
  const char* noUser;
  const char* noPass;  // checked when adding only
  const char* added;
  const char* changed;
};

namespace {

using F = TSaveNetFrm;
// Shown when a save while adding returns 1; AddOrChange treats that case as settled rather than
// failed.
const char* const kDuplicate = "此条记录已经存在，请重新输入";
const char* const kAddFailed = "新增记录出错，请重试";
const char* const kChangeFailed = "修改记录出错，请重试";
// The caption of btnNewAdd doubles as the form's mode: AddOrChange adds while it reads kAdd and
// changes otherwise, and TakeFromList switches it to kChange.
const char* const kAdd = "新增";
const char* const kChange = "修改";

// A null edit reads as empty and Empty ignores it, so code can pass an edit the kind lacks without
// checking it first.
std::string EditText(TEdit* e) { return e ? e->Text() : std::string(); }
void Empty(TEdit* e) {
  if (e) e->SetText("");
}
// The row id that FillList stored in the item's Data as a pointer-sized integer.
int IdOf(const TListItem* item) { return (int)(intptr_t)item->Data; }

// Code by code, ASCII letters without regard to case.
int CompareText(const std::string& a, const std::string& b) {
  // Only A–Z are folded, and other bytes compare as unsigned values. For example, "abc" against
  // "ABD" compares 'c' (99) with 'd' (100) and gives -1; "ab" against "abc" is equal up to the
  // shorter length and gives -1 from the lengths.
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int x = (unsigned char)a[i], y = (unsigned char)b[i];
    if (x >= 'A' && x <= 'Z') x += 32;
    if (y >= 'A' && y <= 'Z') y += 32;
    if (x != y) return x - y;
  }
  return (int)a.size() - (int)b.size();
}

// The system's locale-aware comparison, as a sorted list view uses it.
bool LocaleLess(const std::string& a, const std::string& b) {
  // Explicit lengths mean no terminator is needed; an equal result and a failed comparison (0)
  // both count as not less.
  return CompareStringA(LOCALE_USER_DEFAULT, 0, a.data(), (int)a.size(), b.data(), (int)b.size()) == CSTR_LESS_THAN;
}

}  // namespace

TSaveNetFrm::TSaveNetFrm(TComponent* owner) : TForm(owner) {
  RegisterWebTools();
  if (!SaveNetFrm) SaveNetFrm = this;
}

TSaveNetFrm::~TSaveNetFrm() {
  if (SaveNetFrm == this) SaveNetFrm = nullptr;
}

TPublishedTable TSaveNetFrm::Published() {
  return {KARV_FIELDS(F, PageControl1, TabSheet1, GroupBox1, Label1, yNetSiteName, Label2, yNetAddress),
          KARV_FIELDS(F, btnTransNet, Label3, Label4, yUserName, Label5, yUserPass, Label6),
          KARV_FIELDS(F, yOkPass, GroupBox2, yListNetBackUrl, TabSheet2, GroupBox3, Label7, yNetName),
          KARV_FIELDS(F, Label8, yNetUrl, btnNetUrl, Label9, GroupBox4, yListViewNetUrl, TabSheet3),
          KARV_FIELDS(F, GroupBox5, Label10, yFtpName, Label11, yFtpAddress, Label12, yFtpPort),
          KARV_FIELDS(F, Label13, yFtpUserName, Label14, yFtpPassword, Label15, yOkFtpPass, GroupBox6),
          KARV_FIELDS(F, yListViewFtp, Panel1, Label16, Label17, btnNewAdd, btnDelete, btnCancel),
          KARV_HANDLERS(F, FormShow, btnNewAddClick),
          KARV_HANDLERS(F, btnDeleteClick, btnCancelClick, PageControl1Change),
          KARV_HANDLERS(F, btnTransNetClick, btnNetUrlClick, yListNetBackUrlClick),
          KARV_HANDLERS(F, yListViewNetUrlClick, yListViewFtpClick),
          KARV_HANDLERS(F, yUserPassKeyDown, yNetUrlKeyDown, yFtpPasswordKeyDown),
          KARV_HANDLERS(F, yListNetBackUrlColumnClick, yListViewNetUrlColumnClick, yListViewFtpColumnClick)};
}

const TSaveNetFrm::Kind& TSaveNetFrm::KindOf(int urlType) const {
  // Index 0 is the back-end sites, 1 the plain web addresses and 2 the FTP entries, matching the
  // page order of PageControl1. Kind 1 has no user, password, confirmation or port, and no
  // mismatch message.
  static const Kind kKinds[3] = {
      {&F::yNetSiteName, &F::yNetAddress, &F::yUserName, &F::yUserPass, &F::yOkPass, nullptr, &F::yListNetBackUrl,
       "后台密码不一致，请重新输入", "网站名称不能为空", "网站后台地址不能为空", "网站后台用户名不能为空",
       "网站后台密码不能为空", "新增记录成功", "修改记录成功"},
      {&F::yNetName, &F::yNetUrl, nullptr, nullptr, nullptr, nullptr, &F::yListViewNetUrl, nullptr,
       "网站名称不能为空", "网站地址不能为空", nullptr, nullptr, "保存成功", "修改保存成功"},
      {&F::yFtpName, &F::yFtpAddress, &F::yFtpUserName, &F::yFtpPassword, &F::yOkFtpPass, &F::yFtpPort,
       &F::yListViewFtp, "Ftp密码不一致，请重新输入", "Ftp名称不能为空", "Ftp地址不能为空", "Ftp用户名不能为空",
       "Ftp密码不能为空", "保存成功", "修改成功"},
  };
  // Out-of-range types fall onto the nearest kind: -1 gives kind 0 and 5 gives kind 2.
  return kKinds[std::clamp(urlType, 0, 2)];
}

TListView* TSaveNetFrm::ListOf(int urlType) const { return this->*KindOf(urlType).list; }

bool TSaveNetFrm::Confirm(const std::string& question) {
  // True only for Yes; closing the box counts as No.
  return seams::Dialogs().Ask(Handle(), question, "系统提示", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// ---------------------------------------------------------------- lists

void TSaveNetFrm::FormShow(TObject*) {
  for (int kind = 0; kind < 3; ++kind) FillList(kind);
}

// rows_ is emptied before every read, so without Data the list ends up empty rather than keeping
// the previous kind's rows.
void TSaveNetFrm::FillList(int urlType) {
  rows_.clear();
  if (Data) Data->ReadNetBackUrls(LoginData.Username, sys::IntToStr(urlType), rows_);
  // The back-end list keeps its rows sorted by site name, the way the system sorts text.
  if (urlType == 0)
    std::stable_sort(rows_.begin(), rows_.end(),
                     [](const TNetBackUrl& a, const TNetBackUrl& b) { return LocaleLess(a.NetSiteName, b.NetSiteName); });
  // Column layout, which TakeFromList's sub-item indices rely on: kind 0 is name, address, user,
  // password, date; kind 1 is name, address, date; kind 2 is name, address, user, password, date,
  // port.
  TListView* list = ListOf(urlType);
  list->BeginUpdate();
  list->Clear();
  for (const TNetBackUrl& row : rows_) {
    TListItem* item = list->Add();
    item->SetCaption(row.NetSiteName);
    item->AddSubItem(row.NetSiteAddress);
    if (urlType != 1) {
      item->AddSubItem(row.UserName);
      item->AddSubItem(row.UserPass);
    }
    item->AddSubItem(row.PostDate);
    if (urlType == 2) item->AddSubItem(row.Port);
    // Keeps the row id with the item so that clicks, deletes and re-sorts can recover it.
    item->Data = (void*)(intptr_t)row.Id;
  }
  list->EndUpdate();
}

// Copies the selected row into the kind's edits and switches to change mode; currentId_ is what
// FillCurrent then saves under. With nothing selected, nothing changes.
void TSaveNetFrm::TakeFromList(int urlType) {
  TListItem* item = ListOf(urlType)->Selected();
  if (!item) return;
  const Kind& k = KindOf(urlType);
  (this->*k.name)->SetText(item->Caption());
  (this->*k.address)->SetText(item->SubItem(0));
  if (k.user) (this->*k.user)->SetText(item->SubItem(1));
  if (k.pass) (this->*k.pass)->SetText(item->SubItem(2));
  // The stored password also fills the confirmation, so an unchanged entry passes the mismatch
  // check.
  if (k.confirm) (this->*k.confirm)->SetText(item->SubItem(2));
  // Sub-item 4 is the port, because the date sits at 3 in an FTP row.
  if (k.port) (this->*k.port)->SetText(item->SubItem(4));
  btnNewAdd->SetCaption(kChange);
  currentId_ = IdOf(item);
}

void TSaveNetFrm::yListNetBackUrlClick(TObject*) { TakeFromList(0); }
void TSaveNetFrm::yListViewNetUrlClick(TObject*) { TakeFromList(1); }
void TSaveNetFrm::yListViewFtpClick(TObject*) { TakeFromList(2); }

// Reorders the list by copying every item out, sorting the copies and re-adding them. Data travels
// with each copy, so ids stay attached to their rows.
void TSaveNetFrm::SortList(TListView* list, int column) {
  struct Row {
    std::string caption;
    std::vector<std::string> subItems;
    void* data;
  };
  std::vector<Row> rows;
  for (int i = 0; i < list->Count(); ++i) {
    TListItem* it = list->Items(i);
    Row r{it->Caption(), {}, it->Data};
    for (int s = 0; s < it->SubItemCount(); ++s) r.subItems.push_back(it->SubItem(s));
    rows.push_back(std::move(r));
  }
  auto key = [column](const Row& r) {
    // Column 0 is the caption and column n is sub-item n-1; a missing sub-item sorts as empty
    // text, which comes first in ascending order.
    return column == 0 ? r.caption : (column - 1 < (int)r.subItems.size() ? r.subItems[column - 1] : std::string());
  };
  // Read once before sorting, so the comparator sees a single direction; the flag flips only after
  // the list is rebuilt.
  bool ascending = SortAscending;
  std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
    int c = CompareText(key(a), key(b));
    return ascending ? c < 0 : c > 0;
  });
  list->BeginUpdate();
  list->Clear();
  for (const Row& r : rows) {
    TListItem* it = list->Add();
    it->SetCaption(r.caption);
    for (const auto& s : r.subItems) it->AddSubItem(s);
    it->Data = r.data;
  }
  list->EndUpdate();
  SortAscending = !SortAscending;
}

void TSaveNetFrm::yListNetBackUrlColumnClick(TObject*, int Column) { SortList(yListNetBackUrl, Column); }
void TSaveNetFrm::yListViewNetUrlColumnClick(TObject*, int Column) { SortList(yListViewNetUrl, Column); }
void TSaveNetFrm::yListViewFtpColumnClick(TObject*, int Column) { SortList(yListViewFtp, Column); }

// ---------------------------------------------------------------- add, change, delete, clear

void TSaveNetFrm::FillCurrent(int urlType) {
  const Kind& k = KindOf(urlType);
  // Reset first, so fields the kind has no edit for are saved at their defaults rather than
  // carrying values from an earlier save.
  TNetBackUrl& u = CurrentNetBackUrl;
  u = TNetBackUrl{};
  u.EnterpriseId = LoginData.Username;
  // The id last taken from a list row. When adding it may still hold an earlier row's id.
  u.Id = currentId_;
  u.NetSiteName = EditText(this->*k.name);
  u.NetSiteAddress = EditText(this->*k.address);
  if (k.user) u.UserName = EditText(this->*k.user);
  // The password is stored base64-encoded; the confirmation edit is never stored.
  if (k.pass) u.UserPass = base64::Encode(EditText(this->*k.pass));
  if (k.port) u.Port = EditText(this->*k.port);
  u.NetUrlType = sys::IntToStr(urlType);
}

// Checks run in this order: password against confirmation, then name, address and user, then the
// password only when adding. The first check that fails shows its message and stops, and only
// after the user confirms is the record filled and saved.
void TSaveNetFrm::AddOrChange(int urlType) {
  const Kind& k = KindOf(urlType);
  bool adding = btnNewAdd->Caption() == kAdd;
  if (k.mismatch && EditText(this->*k.pass) != EditText(this->*k.confirm)) return ShowMsg("", k.mismatch);
  struct Check {
    TEdit* edit;
    const char* message;
  } checks[] = {{this->*k.name, k.noName},
                {this->*k.address, k.noAddress},
                {k.user ? this->*k.user : nullptr, k.noUser},
                {adding && k.pass ? this->*k.pass : nullptr, k.noPass}};
  for (const Check& c : checks)
    if (c.edit && c.message && EditText(c.edit).empty()) return ShowMsg("", c.message);
  if (!Confirm(adding ? "是否新增记录?" : "是否修改记录?")) return;
  FillCurrent(urlType);
  // Without Data the result is 2, which counts as a failure.
  int result = Data ? Data->SaveNetBackUrl(adding ? 0 : 1, urlType) : 2;
  // For example, 1 while adding is a duplicate and not a failure, 1 while changing is a failure,
  // and 2 is a failure in both modes.
  bool failed = result != 0 && !(result == 1 && adding);
  if (result == 0) ShowMsg("", adding ? k.added : k.changed);
  else if (!failed) ShowMsg("", kDuplicate);
  else ShowMsg("", adding ? kAddFailed : kChangeFailed);
  // The list is refreshed whatever the outcome, so it shows what the database now holds.
  FillList(urlType);
  // A save the database refused keeps what the user typed, to be saved again once it takes
  // it; emptied, it would have to be typed anew. A duplicate is emptied like a success.
  if (failed) return;
  // Clears everything except the confirmation edit, which keeps its text for the next entry.
  ClearEdits(urlType, false, true);
  btnNewAdd->SetCaption(kAdd);
  (this->*k.name)->SetFocus();
}

// The active page's index chooses the kind, so the tab order must stay 0, 1, 2 as in KindOf.
void TSaveNetFrm::btnNewAddClick(TObject*) { AddOrChange(PageControl1->ActivePageIndex()); }

void TSaveNetFrm::yUserPassKeyDown(TObject*, WORD& Key, TShiftState) {
  if (Key != VK_RETURN) return;
  // Zeroing the key swallows Enter, so the edit itself does not act on it.
  Key = 0;
  btnNewAddClick(this);
}
// The web-address and FTP password edits share the same Enter behaviour; the kind still comes from
// the active page.
void TSaveNetFrm::yNetUrlKeyDown(TObject* Sender, WORD& Key, TShiftState Shift) { yUserPassKeyDown(Sender, Key, Shift); }
void TSaveNetFrm::yFtpPasswordKeyDown(TObject* Sender, WORD& Key, TShiftState Shift) {
  yUserPassKeyDown(Sender, Key, Shift);
}

// Name, address, user and password are always cleared; the confirmation and the port only when
// their flags ask for it.
void TSaveNetFrm::ClearEdits(int urlType, bool withConfirmation, bool withPort) {
  const Kind& k = KindOf(urlType);
  for (TEdit* TSaveNetFrm::*e : {k.name, k.address, k.user, k.pass})
    if (e) Empty(this->*e);
  if (withConfirmation && k.confirm) Empty(this->*k.confirm);
  if (withPort && k.port) Empty(this->*k.port);
}

void TSaveNetFrm::btnDeleteClick(TObject*) {
  int kind = PageControl1->ActivePageIndex();
  // The question comes before the selection check, so with no row selected the user is still asked
  // and then nothing happens.
  if (!Confirm("是否删除此记录?")) return;
  TListItem* item = ListOf(kind)->Selected();
  if (!item) return;
  currentId_ = IdOf(item);
  CurrentNetBackUrl = TNetBackUrl{};
  CurrentNetBackUrl.EnterpriseId = LoginData.Username;
  CurrentNetBackUrl.Id = currentId_;
  // Mode 2 deletes by id alone; the result is not checked, and the refreshed list shows whether
  // the row went away.
  if (Data) Data->SaveNetBackUrl(2, kind);
  FillList(kind);
  ClearEdits(kind, false, false);
  // The row taken for a change may be the one just deleted: the next save adds.
  btnNewAdd->SetCaption(kAdd);
}

void TSaveNetFrm::btnCancelClick(TObject*) {
  ClearEdits(PageControl1->ActivePageIndex(), true, true);
  if (btnNewAdd->Caption() == kChange) btnNewAdd->SetCaption(kAdd);
}

void TSaveNetFrm::PageControl1Change(TObject*) {
  // Clears the edits of the page active when the handler runs, except its port, and leaves change
  // mode.
  ClearEdits(PageControl1->ActivePageIndex(), true, false);
  btnNewAdd->SetCaption(kAdd);
}

// ---------------------------------------------------------------- opening an address

void TSaveNetFrm::OpenAddress(const std::string& address) {
  // An address that is empty or only spaces stops here with a message.
  if (sys::Trim(address).empty()) return ShowMsg("", "网址不能为空");
  // Always a web address: a text without a scheme gets "http://", and it goes to the
  // shell as the document to open, never into a command line. This window owns it.
  seams::Shell().Open(WithScheme(address), "", Handle());
}

// Opens the back-end address typed on the first page; btnNetUrl opens the one on the second. The
// FTP page has no open button.
void TSaveNetFrm::btnTransNetClick(TObject*) { OpenAddress(yNetAddress->Text()); }
void TSaveNetFrm::btnNetUrlClick(TObject*) { OpenAddress(yNetUrl->Text()); }
