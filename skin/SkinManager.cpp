/*
 * Attaches skins to windows and takes them off again at run time. The CBT hook feeds window
 * creation, activation and destruction into SkinWindow, SkinPopupMenu and RemovePopup. Schedule
 * and the timer run whole-application actions through RunPendingAction. Form skinners are kept as
 * raw pointers, so every walk that can run application handlers iterates a copy pinned by
 * TSkinForm::HoldAll and checks Listed before each use. Purge drops the skinners of destroyed
 * windows before new work is done.
 */
#include "skin/SkinManager.h"

#include <algorithm>

#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Screen.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"
#include "skin/SkinData.h"
#include "skin/SkinForm.h"
#include "skin/SkinPopupMenu.h"
#include "skin/SkinSubclass.h"

namespace {
// Action codes matched against pendingAction_ in RunPendingAction. Any other code reaches the
// default branch, which only fires the skin-changed event.
constexpr int kActionSkinAll = 1, kActionRemove = 2, kActionRefresh = 3, kActionPurge = 6;

// On failure the pre-cleared buffer gives an empty name, which matches none of the class names
// compared in this file.
std::string ClassOf(HWND h) {
  char name[256] = "";
  GetClassNameA(h, name, sizeof name);
  return name;
}

// Null for any window that is not the allocated handle of a screen form, such as a system dialog
// or a menu.
TCustomForm* ScreenFormOf(HWND h) {
  for (int i = 0; i < Screen().FormCount(); ++i)
    if (Screen().Forms(i)->HandleIfAllocated() == h) return Screen().Forms(i);
  return nullptr;
}
}  // namespace

// Null when no link is set or the link is not a TSkinManage.
TSkinManage* SkinManager() { return dynamic_cast<TSkinManage*>(SkinManagerLink()); }

TSkinForm* FindFormSkinner(HWND h) {
  TSkinManage* m = SkinManager();
  return m ? m->FindFormSkinner(h) : nullptr;
}

ISkinManagerLink* MakeDefaultSkinManager() { return new TSkinManage(); }

// The timer starts disabled. Schedule enables it, and RunPendingAction disables it again when it
// runs.
TSkinManage::TSkinManage() : timer_(std::make_unique<TTimer>(nullptr)) {
  timer_->SetEnabled(false);
  timer_->SetInterval(250);
  timer_->OnTimer = TNotifyEvent(this, &TSkinManage::OnTimer);
}

TSkinManage::~TSkinManage() {
  firstActivation_ = 4;
  // The timer goes and the hook comes off before any list is emptied, so no tick or CBT callback
  // runs during teardown.
  timer_.reset();
  if (hook_) UnhookWindowsHookEx(hook_);
  hook_ = nullptr;
  popups_.clear();
  // Skinners of plain windows are ours; a form frees its own.
  std::vector<TSkinForm*> skinners;
  // Swapping empties the live list first, so a skinner's destructor calling ForgetFormSkinner
  // finds nothing to erase while this loop runs.
  skinners.swap(formSkinners_);
  for (TSkinForm* s : skinners)
    if (!s->Owner()) TComponent::Free(s);
}

void TSkinManage::RegisterData(TSkinData* data) {
  // A data registered twice is ignored. Only the first sfMainform data becomes mainData_, and
  // later ones never replace it.
  if (std::find(dataList_.begin(), dataList_.end(), data) != dataList_.end()) return;
  dataList_.push_back(data);
  if (!mainData_ && data->SkinFormtype() == TSkinFormType::sfMainform) mainData_ = data;
}

void TSkinManage::UnregisterData(TSkinData* data) {
  dataList_.erase(std::remove(dataList_.begin(), dataList_.end(), data), dataList_.end());
  if (requesting_ == data) requesting_ = nullptr;
  // The replacement is the first remaining sfMainform data in registration order, or none.
  if (mainData_ == data) {
    mainData_ = nullptr;
    for (TSkinData* d : dataList_)
      if (d->SkinFormtype() == TSkinFormType::sfMainform) {
        mainData_ = d;
        break;
      }
  }
  // Windows drawn from this data lose their skin with it.
  const std::vector<TSkinForm*> skinners = formSkinners_;
  // Dropping runs the application's handlers, which may free other skinners. The held copy keeps
  // the pointers valid, and Listed skips those already let go.
  const auto held = TSkinForm::HoldAll(skinners);
  for (auto it = skinners.rbegin(); it != skinners.rend(); ++it)
    if (Listed(*it) && (*it)->SkinData() == data) Drop(*it, true);
  // Counting down keeps an erase from shifting entries not yet visited.
  for (size_t i = popups_.size(); i-- > 0;)
    if (popups_[i]->SkinData() == data) popups_.erase(popups_.begin() + i);
  if (popups_.empty()) menuKind_ = kMenuPopup, newMenuMark_ = false;
}

void TSkinManage::InstallHook() {
  if (hook_) return;
  // Hooked to the current thread only, so CbtProc sees just the windows of the thread that
  // installs it. A second call does nothing.
  hook_ = SetWindowsHookExA(WH_CBT, &TSkinManage::CbtProc, nullptr, GetCurrentThreadId());
}

LRESULT CALLBACK TSkinManage::CbtProc(int code, WPARAM wp, LPARAM lp) {
  TSkinManage* m = SkinManager();
  // The hook is read before any handling so CallNextHookEx still gets it at the end.
  HHOOK hook = m ? m->hook_ : nullptr;
  try {
    // While inactive, only two cases are handled: the first activation is still counted, and
    // destroyed menu windows still lose their skinners.
    if (m && code >= 0 && m->active_) {
      HWND h = (HWND)wp;
      switch (code) {
        case HCBT_CREATEWND: {
          auto* cw = reinterpret_cast<CBT_CREATEWNDA*>(lp);
          // The class may come as an atom ("#32768"): ask the window.
          std::string cls = ClassOf(h);
          LONG style = cw->lpcs->style;
          // A size grip created inside a skinned form is handed to that form's skinner. The hold
          // keeps the skinner alive if skinning the grip frees it.
          if (sys::SameText(cls, "ScrollBar") && (style & SBS_SIZEGRIP)) {
            if (TSkinForm* f = m->FindFormSkinner(cw->lpcs->hwndParent)) {
              TSkinForm::THold hold(f);
              f->SkinChildWindow(h);
            }
          } else if (!(style & WS_CHILD) && cls == "#32768") {
            m->SkinPopupMenu(h);
          }
          break;
        }
        case HCBT_DESTROYWND:
          m->RemovePopup(h);
          break;
        case HCBT_ACTIVATE:
          // The count goes from 0 to 1 at the first activation. Schedule treats any nonzero count
          // as leave to use the timer.
          if (m->firstActivation_ == 0) m->firstActivation_ = 1;
          m->SkinWindow(h);
          break;
        default:
          break;
      }
    } else if (m && code == HCBT_ACTIVATE && m->firstActivation_ == 0) {
      m->firstActivation_ = 1;
    } else if (m && code == HCBT_DESTROYWND) {
      // A menu skinned before skinning went off closes now: its skinner goes all the same,
      // or the menu kind would never return to a pop-up's.
      m->RemovePopup((HWND)wp);
    }
  } catch (...) {
    // No exception may leave the Windows callback. It is reported, and the message is still passed
    // on.
    ReportCallbackException("TSkinManage.CbtProc");
  }
  return CallNextHookEx(hook, code, wp, lp);
}

bool TSkinManage::SkinWindow(HWND h) {
  if (!active_ || !h || !IsWindow(h)) return false;
  // Purge runs first, so skinners of destroyed windows are gone before FindFormSkinner is asked.
  Purge();
  if (SendMessageA(h, SKIN_QUERY, 0, 0) == 1 || FindFormSkinner(h)) return false;
  TCustomForm* form = ScreenFormOf(h);
  LONG_PTR style = GetWindowLongPtrA(h, GWL_STYLE);
  // Child windows are skinned only during a scan or when they are MDI children, found by the
  // parent's class compared case-insensitively.
  if (!scanning_ && (style & WS_CHILD) && sys::LowerCase(ClassOf(GetParent(h))) != "mdiclient") return false;
  // A window without area is tried again at its next activation.
  RECT r{};
  if (!GetWindowRect(h, &r) || r.right <= r.left || r.bottom <= r.top) return false;
  if (form && form->Tag() == 99) return false;
  std::string cls = ClassOf(h);
  if (cls == "TApplication" || cls == "TReportStandardPreview") return false;
  if (mainData_) {
    bool doSkin = true;
    // The main data's event can veto skinning by class name.
    mainData_->FormSkinQuery(cls, doSkin);
    if (!doSkin) return false;
    // The event ran the application's code: the window and its form may have gone.
    if (!IsWindow(h) || FindFormSkinner(h)) return false;
    form = ScreenFormOf(h);
  }
  TSkinData* data = ChooseSkinData(h);
  if (!data || data->NoSkin()) return false;
  timing::Span span("skin attached to " + cls);
  // A form's skinner is owned by the form. A plain window's skinner has no owner and is freed by
  // Drop or by the destructor.
  TSkinForm* skinner = form ? New<TSkinForm>(form) : new TSkinForm(nullptr);
  TSkinForm::THold hold(skinner);
  skinner->SetWindow(h);
  // Installing asks the window (its icon, a frame change): its handlers may free the form.
  if (form) skinner->InstallOnForm(data, form);
  else skinner->Install(data);
  // A skinner released during install is never listed, and the hold frees it on return.
  if (skinner->Released()) return false;
  formSkinners_.push_back(skinner);
  PostMessageA(h, SKIN_FINISH, 0, 1000);
  return true;
}

void TSkinManage::SkinForm(TComponent* component) {
  auto* form = dynamic_cast<TCustomForm*>(component);
  if (form && form->HandleAllocated()) SkinFormWindow(form->HandleIfAllocated());
}

void TSkinManage::SkinFormWindow(HWND h) {
  if (!IsWindow(h) || !IsWindowVisible(h)) return;
  LONG_PTR ex = GetWindowLongPtrA(h, GWL_EXSTYLE);
  if ((GetWindowLongPtrA(h, GWL_STYLE) & WS_CHILD) && !(ex & WS_EX_MDICHILD)) return;
  SkinWindow(h);
}

TSkinData* TSkinManage::ChooseSkinData(HWND h) const {
  TSkinData* found = nullptr;
  for (TSkinData* d : dataList_) {
    auto* owner = dynamic_cast<TCustomForm*>(d->Owner());
    // In each pass the last matching data wins. The order of preference is an sfOnlyThisForm data
    // whose owner form is this window, then sfDialog for message forms and "#32770" dialogs, then
    // sfMainform, then the first registered data. For example, with two sfDialog datas registered
    // A then B, a dialog gets B.
    if (d->SkinFormtype() == TSkinFormType::sfOnlyThisForm && owner && owner->HandleIfAllocated() == h) found = d;
  }
  if (found) return found;
  std::string cls = sys::LowerCase(ClassOf(h));
  if (cls == "tmessageform" || cls == "#32770")
    for (TSkinData* d : dataList_)
      if (d->SkinFormtype() == TSkinFormType::sfDialog) found = d;
  if (found) return found;
  for (TSkinData* d : dataList_)
    if (d->SkinFormtype() == TSkinFormType::sfMainform) found = d;
  if (found) return found;
  return dataList_.empty() ? nullptr : dataList_.front();
}

void TSkinManage::SkinPopupMenu(HWND h) {
  if (!active_ || IsPopupSkinned(h) || SendMessageA(h, SKIN_QUERY, 0, 0) == 1) return;
  TSkinData* data = ChooseSkinData(h);
  if (!data || data->NoSkin()) return;
  // The menu kind picks the skin element the data must have. Kinds other than these three need
  // none.
  switch (menuKind_) {
    case kMenuPopup:
      if (!data->Has(skPopupMenu)) return;
      break;
    case kMenuBar:
      if (!data->Has(skMainMenu) && !data->Has(skMenuItem)) return;
      break;
    case kMenuSystem:
      if (!data->Has(skSystemMenu)) return;
      break;
    default:
      break;
  }
  auto popup = std::make_unique<TSkinPopupMenu>();
  popup->Attach(h, data, 0);
  if (newMenuMark_) popup->Mark = true;
  popups_.push_back(std::move(popup));
}

bool TSkinManage::RemovePopup(HWND h) {
  for (size_t i = 0; i < popups_.size(); ++i)
    if (popups_[i]->Window() == h) {
      // Only the first skinner for the window is detached and erased. With none left, the menu
      // kind returns to a pop-up's.
      popups_[i]->Detach();
      popups_.erase(popups_.begin() + i);
      if (popups_.empty()) menuKind_ = kMenuPopup, newMenuMark_ = false;
      return true;
    }
  return false;
}

bool TSkinManage::IsPopupSkinned(HWND h) const {
  for (auto& p : popups_)
    if (p->Window() == h) return true;
  return false;
}

TSkinForm* TSkinManage::FindFormSkinner(HWND h) const {
  for (TSkinForm* s : formSkinners_)
    if (s->Window() == h) return s;
  return nullptr;
}

void TSkinManage::ForgetFormSkinner(TSkinForm* skinner) {
  // A frame that goes takes its children's maximised state with it.
  if (skinner->FormKind() == 1 && skinner->MDIClientHandle() == mdiClient_)
    mdiClient_ = nullptr, mdiFrame_ = nullptr, maximisedChild_ = false;
  formSkinners_.erase(std::remove(formSkinners_.begin(), formSkinners_.end(), skinner), formSkinners_.end());
}

bool TSkinManage::Listed(TSkinForm* skinner) const {
  // A skinner that is held but released, or already taken off the list, counts as unlisted.
  return !skinner->Released() && std::find(formSkinners_.begin(), formSkinners_.end(), skinner) != formSkinners_.end();
}

void TSkinManage::Drop(TSkinForm* skinner, bool uninstall) {
  // The un-skin's frame change goes to the application's handlers, which may free the form
  // and with it the skinner: held, it is freed once this is done with it.
  TSkinForm::THold hold(skinner);
  // Taken off the list before the un-skin, so FindFormSkinner no longer returns it while the
  // application's handlers run. Free is deferred by the hold.
  ForgetFormSkinner(skinner);
  if (uninstall && !skinner->Released()) {
    skinner->Uninstall();
    if (!skinner->Released()) skinner->Repaint();
  }
  TComponent::Free(skinner);
}

void TSkinManage::Purge() {
  for (size_t i = formSkinners_.size(); i-- > 0;)
    if (i < formSkinners_.size() && formSkinners_[i]->SkinState() == kFormDestroyed) Drop(formSkinners_[i], false);
}

void TSkinManage::SetMaximisedChild(bool v) {
  if (v == maximisedChild_) return;
  maximisedChild_ = v;
  // Each child's frame change runs the application's handlers, which may free any child.
  const std::vector<TSkinForm*> skinners = formSkinners_;
  const auto held = TSkinForm::HoldAll(skinners);
  for (TSkinForm* s : skinners)
    if (Listed(s) && s->FormKind() == 2) s->MaximisedChildChanged(v);
}

void TSkinManage::MarkPopups() {
  for (auto& p : popups_) p->Mark = true;
}

TBitmap* TSkinManage::PopupImageByTag(int tag) const {
  for (auto& p : popups_)
    if (p->Tag() == tag && !p->Image().Empty()) return &p->Image();
  return nullptr;
}

void TSkinManage::RefreshData() {
  for (TSkinForm* s : formSkinners_)
    if (s->SkinData() == requesting_) s->DropCaptionButtons();
}

void TSkinManage::SkinReplaced(TSkinData* data) {
  const std::vector<TSkinForm*> skinners = formSkinners_;
  const auto held = TSkinForm::HoldAll(skinners);
  for (TSkinForm* s : skinners) {
    if (!Listed(s) || s->SkinData() != data) continue;
    s->RebuildFromSkin();
    // Every skinner of the data is rebuilt, but only running ones are refreshed.
    if (s->SkinState() == kFormRunning) s->Refresh();
  }
}

void TSkinManage::Schedule(int action, int intervalMs) {
  pendingAction_ = action;
  // Before the first activation nothing is timed: skin all and remove only switch active_, so
  // windows are skinned as they activate. Other actions are just recorded.
  if (firstActivation_ != 0) {
    timer_->SetInterval(intervalMs);
    timer_->SetEnabled(true);
  } else if (action == kActionSkinAll) {
    active_ = true;
  } else if (action == kActionRemove) {
    active_ = false;
  }
}

void TSkinManage::OnTimer(TObject*) { RunPendingAction(); }

void TSkinManage::RunPendingAction() {
  TSkinData* data = requesting_;
  // Without a requesting data nothing runs and the timer is left as it is.
  if (!data) return;
  timer_->SetEnabled(false);
  bool onlyThis = data->SkinFormtype() == TSkinFormType::sfOnlyThisForm;
  switch (pendingAction_) {
    case kActionSkinAll:
      active_ = true;
      // scanning_ lets SkinWindow accept child windows for the length of the scan.
      scanning_ = true;
      if (!onlyThis) Purge();
      if (onlyThis) {
        SkinForm(data->Owner());
      } else {
        // By window: the form-skin event may free forms the scan has still to reach.
        std::vector<HWND> windows;
        for (int i = 0; i < Screen().FormCount(); ++i)
          if (HWND h = Screen().Forms(i)->HandleIfAllocated()) windows.push_back(h);
        // The scan goes by window handles taken beforehand, in reverse screen-form order.
        for (auto it = windows.rbegin(); it != windows.rend(); ++it) SkinFormWindow(*it);
      }
      scanning_ = false;
      break;
    case kActionRemove: {
      active_ = false;
      Purge();
      const std::vector<TSkinForm*> skinners = formSkinners_;
      const auto held = TSkinForm::HoldAll(skinners);
      for (auto it = skinners.rbegin(); it != skinners.rend(); ++it) {
        if (!Listed(*it) || (onlyThis && (*it)->SkinData() != data)) continue;
        Drop(*it, true);
        // For an sfOnlyThisForm data only its newest listed skinner is removed. Otherwise every
        // listed skinner goes, newest first.
        if (onlyThis) break;
      }
      break;
    }
    case kActionRefresh: {
      Purge();
      const std::vector<TSkinForm*> skinners = formSkinners_;
      const auto held = TSkinForm::HoldAll(skinners);
      for (TSkinForm* s : skinners) {
        if (!Listed(s) || s->SkinData() != data) continue;
        s->RebuildFromSkin();
        s->Refresh();
        // For an sfOnlyThisForm data only its first listed skinner is rebuilt.
        if (onlyThis) break;
      }
      break;
    }
    case kActionPurge:
      Purge();
      break;
    default:
      break;
  }
  // The handlers the action ran may have freed the data itself.
  if (std::find(dataList_.begin(), dataList_.end(), data) == dataList_.end()) return;
  data->FireSkinChanged();
  requesting_ = nullptr;
}
