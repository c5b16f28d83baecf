/*
 * Implements the form, a top-level or MDI window. A process-wide set of live forms lets late
 * release messages and ShowModal tell whether a form was freed while they waited. Window creation
 * picks the owner (the application's hidden window, or the MDI frame's client for an MDI child)
 * and the styles from the border, icons and form style, and a centred form is placed before its
 * window is made. Showing, closing, modal runs and release go through SetVisible, Close, ShowModal
 * and Release, and Application frees released forms later. WndProc takes close, session, menu,
 * activation and sizing messages before the control's own handling.
 */
#include "platform/forms/Form.h"

#include <algorithm>
#include <set>

#include "platform/forms/ActnList.h"
#include "platform/forms/Application.h"
#include "platform/forms/FormReader.h"
#include "platform/forms/Menus.h"
#include "platform/forms/Screen.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/TaskWindows.h"

namespace {
// Forms alive now, so a late release message never frees one twice.
std::set<TCustomForm*>& LiveForms() {
  static std::set<TCustomForm*> s;
  return s;
}
}  // namespace

std::string FindFormDescription(const std::string& className) {
  // The description is an RCDATA resource of the program's module, named by the class name. No
  // resource, or one that cannot be loaded or locked, gives an empty string.
  HRSRC r = FindResourceA(nullptr, className.c_str(), MAKEINTRESOURCEA(10) /* RT_RCDATA */);
  if (!r) return {};
  HGLOBAL g = LoadResource(nullptr, r);
  DWORD size = SizeofResource(nullptr, r);
  const char* data = g ? static_cast<const char*>(LockResource(g)) : nullptr;
  // The copy is made with the resource's size, so the data need not end in NUL.
  return data ? std::string(data, size) : std::string();
}

// ---------------------------------------------------------------- TCustomForm

TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner) {
  RegisterFormProperties();
  // A new form is hidden, 320 by 240 and in the button-face colour until a description or the
  // caller changes it.
  visible_ = false;
  color_ = clBtnFace;
  width_ = 320;
  height_ = 240;
  // Inserted here and erased first in the destructor, so the set holds each form from construction
  // until destruction begins.
  LiveForms().insert(this);
  Screen().AddForm(this);
}

TCustomForm::~TCustomForm() {
  LiveForms().erase(this);
  // The menu is unbound only if it was bound to this window, so it never names a destroyed window.
  if (menu_ && menu_->WindowHandle() == handle_) menu_->SetWindowHandle(nullptr);
  Screen().RemoveForm(this);
  // Application's main-form pointer is cleared, so it never names a freed form.
  if (Application && Application->mainForm_ == this) Application->mainForm_ = nullptr;
  // Freed before its release message came: a later form at this address is not the one released.
  if (Application) Application->released_.erase(this);
  // The window goes last, after the form has left every registry.
  DestroyWindowOfDyingObject();
}

void TCustomForm::DoCreate() {
  if (OnCreate) OnCreate(this);
}

void TCustomForm::TearDown() {
  // DoTearDown runs at most once per form, whether EndSession or BeforeDestruction gets here
  // first.
  if (tornDown_) return;
  tornDown_ = true;  // first, so a handler that pumps cannot start it again
  DoTearDown();
}

void TCustomForm::DoTearDown() {
  if (OnDestroy) OnDestroy(this);
}

void TCustomForm::BeforeDestruction() {
  TearDown();
  TWinControl::BeforeDestruction();
}

bool TCustomForm::IsShortCut(WORD key, TShiftState shift) {
  const TShortCut wanted = ShortCut(key, shift);
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* list = dynamic_cast<TActionList*>(Components(i)); list && list->IsShortCut(wanted)) return true;
  return false;
}

void TCustomForm::LoadDescription(const std::string& text) { ReadComponentDescription(this, text, Published()); }

void LoadDescriptionOf(TDataModule* module, const std::string& text) {
  // A data module does not pass through a form's constructor, so the properties are registered
  // here.
  RegisterFormProperties();
  ReadComponentDescription(module, text, {});
}

void TCustomForm::CreateParams(TCreateParams& p) {
  // Each form class has its own window class, named by ClassName().
  p.ClassName = ClassName();
  p.OwnClass = true;
  p.Style = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  p.ExStyle = 0;
  // Example: bsSizeable with biSystemMenu and biMinimize gives WS_CLIPCHILDREN, WS_CLIPSIBLINGS,
  // WS_CAPTION, WS_THICKFRAME, WS_SYSMENU and WS_MINIMIZEBOX.
  switch (borderStyle_) {
    case TFormBorderStyle::bsNone: p.Style |= WS_POPUP; break;
    case TFormBorderStyle::bsSingle: p.Style |= WS_CAPTION | WS_BORDER; break;
    case TFormBorderStyle::bsSizeable: p.Style |= WS_CAPTION | WS_THICKFRAME; break;
    case TFormBorderStyle::bsDialog: p.Style |= WS_CAPTION | DS_MODALFRAME; p.ExStyle |= WS_EX_DLGMODALFRAME; break;
    case TFormBorderStyle::bsToolWindow: p.Style |= WS_CAPTION; p.ExStyle |= WS_EX_TOOLWINDOW; break;
    case TFormBorderStyle::bsSizeToolWin: p.Style |= WS_CAPTION | WS_THICKFRAME; p.ExStyle |= WS_EX_TOOLWINDOW; break;
  }
  // bsNone gets no system menu; bsDialog gets the system menu but never minimise or maximise
  // boxes.
  if (borderStyle_ != TFormBorderStyle::bsNone && (borderIcons_ & biSystemMenu)) {
    p.Style |= WS_SYSMENU;
    if (borderStyle_ != TFormBorderStyle::bsDialog) {
      if (borderIcons_ & biMinimize) p.Style |= WS_MINIMIZEBOX;
      if (borderIcons_ & biMaximize) p.Style |= WS_MAXIMIZEBOX;
    }
  }
  if (formStyle_ == TFormStyle::fsStayOnTop) p.ExStyle |= WS_EX_TOPMOST;
  if (formStyle_ == TFormStyle::fsMDIChild) p.ExStyle |= WS_EX_MDICHILD;
  if (!enabled_) p.Style |= WS_DISABLED;
}

TCustomForm* TCustomForm::MDIFrame() {
  TCustomForm* main = Application ? Application->MainForm() : nullptr;
  // The main form is preferred; otherwise the first fsMDIForm in Screen's order is used, and null
  // when there is none.
  if (main && main->FormStyle() == TFormStyle::fsMDIForm) return main;
  for (int i = 0; i < Screen().FormCount(); ++i)
    if (Screen().Forms(i)->FormStyle() == TFormStyle::fsMDIForm) return Screen().Forms(i);
  return nullptr;
}

void TCustomForm::CreateWnd() {
  if (formStyle_ != TFormStyle::fsMDIChild) {
    // A form to be centred at its first showing is made where that would put it now: moving
    // a top-level window costs a round of the system's messages. The showing places it again,
    // and moves it only if its size or the main window changed meanwhile.
    if (POINT at{}; !placed_ && CentredPlace(at)) {
      left_ = at.x;
      top_ = at.y;
    }
    return TWinControl::CreateWnd();
  }
  // An MDI child is made by its frame's MDI client, which gives it WS_EX_MDICHILD.
  TCustomForm* frame = MDIFrame();
  // The frame must exist and be another form. Its handle is forced first, because its MDI client
  // is made only together with its window.
  if (!frame || frame == this) throw Exception("No MDI frame for the MDI child " + Name());
  frame->Handle();
  if (!frame->clientHandle_) throw Exception("The MDI frame has no MDI client");
  TCreateParams p;
  CreateParams(p);
  RegisterOwnClass(p);
  // No earlier window procedure is kept: DefaultHandler answers the child through
  // DefMDIChildProcA.
  defWndProc_ = nullptr;
  MDICREATESTRUCTA mcs{};
  mcs.szClass = p.ClassName.c_str();
  mcs.szTitle = caption_.c_str();
  mcs.hOwner = GetModuleHandleA(nullptr);
  mcs.x = left_;
  mcs.y = top_;
  mcs.cx = width_;
  mcs.cy = height_;
  // WS_POPUP and WS_DISABLED are dropped, and a maximised state makes the child maximised at
  // creation.
  mcs.style = (p.Style & ~(WS_POPUP | WS_DISABLED)) | (windowState_ == TWindowState::wsMaximized ? WS_MAXIMIZE : 0);
  mcs.lParam = reinterpret_cast<LPARAM>(this);
  // If the client refuses, handle_ stays null, visible_ becomes false and nothing throws.
  handle_ = (HWND)SendMessageA(frame->clientHandle_, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs));
  if (handle_) SendMessageA(handle_, WM_SETFONT, (WPARAM)font_->Handle(), FALSE);
  visible_ = handle_ && IsWindowVisible(handle_);
  // Refreshes the frame's menu so its window list shows the new child.
  SendMessageA(frame->clientHandle_, WM_MDIREFRESHMENU, 0, 0);
  DrawMenuBar(frame->handle_);
}

void TCustomForm::DefaultHandler(TMessage& m) {
  // Without a window nothing is answered and Result stays as it was.
  if (!handle_) return;
  // A child is passed to DefMDIChildProcA only while its window really has WS_EX_MDICHILD; a form
  // styled fsMDIChild without it gets the ordinary default.
  if (formStyle_ == TFormStyle::fsMDIForm) m.Result = DefFrameProcA(handle_, clientHandle_, m.Msg, m.WParam, m.LParam);
  else if (formStyle_ == TFormStyle::fsMDIChild && (GetWindowLongPtrA(handle_, GWL_EXSTYLE) & WS_EX_MDICHILD))
    m.Result = DefMDIChildProcA(handle_, m.Msg, m.WParam, m.LParam);
  else TWinControl::DefaultHandler(m);
}

void TCustomForm::Notification(TComponent* component, TOperation op) {
  TWinControl::Notification(component, op);
  // Only removals matter: a freed menu or window menu is dropped so the form never keeps a
  // dangling pointer, and the bar is detached first if the window still shows it.
  if (op != TOperation::opRemove) return;
  if (component == menu_) {
    if (handle_ && GetMenu(handle_) == menu_->HandleIfAllocated()) ::SetMenu(handle_, nullptr);
    menu_ = nullptr;
  }
  if (component == windowMenu_) windowMenu_ = nullptr;
}

void TCustomForm::SetMenu(TMainMenu* m) {
  // The old menu is detached and unbound before the new one is bound. Without a window,
  // CreateHandleDone attaches the new menu later.
  if (m == menu_) return;
  if (menu_ && handle_ && GetMenu(handle_) == menu_->HandleIfAllocated()) ::SetMenu(handle_, nullptr);
  if (menu_) menu_->SetWindowHandle(nullptr);
  menu_ = m;
  if (handle_) MenuChangedHandler();
}

void TCustomForm::SetWindowMenu(TMenuItem* item) {
  windowMenu_ = item;
  if (handle_ && formStyle_ == TFormStyle::fsMDIForm) MenuChangedHandler();
}

void TCustomForm::MenuChangedHandler() {
  // An MDI child never sets a menu bar of its own.
  if (!handle_ || formStyle_ == TFormStyle::fsMDIChild) return;
  HMENU bar = menu_ ? menu_->Handle() : nullptr;
  if (menu_) menu_->SetWindowHandle(handle_);
  // A frame with a client gives the bar and window menu to the client, which keeps the child list
  // in that menu. Otherwise the bar is set directly, and null removes it.
  if (formStyle_ == TFormStyle::fsMDIForm && clientHandle_ && bar) {
    HMENU list = windowMenu_ ? windowMenu_->Handle() : nullptr;
    SendMessageA(clientHandle_, WM_MDISETMENU, (WPARAM)bar, (LPARAM)list);
  } else {
    ::SetMenu(handle_, bar);
  }
  DrawMenuBar(handle_);
}

TCustomForm* TCustomForm::ActiveMDIChild() const {
  if (!clientHandle_) return nullptr;
  auto h = (HWND)SendMessageA(clientHandle_, WM_MDIGETACTIVE, 0, 0);
  // A window that is not one of our forms, or no active child, gives null.
  return dynamic_cast<TCustomForm*>(FromHandle(h));
}

namespace {
std::vector<TCustomForm*> ChildrenOf(HWND client) {
  std::vector<TCustomForm*> out;
  // Walks the client's direct children in z-order and keeps only windows that are forms.
  for (HWND c = client ? GetWindow(client, GW_CHILD) : nullptr; c; c = GetWindow(c, GW_HWNDNEXT))
    if (auto* f = dynamic_cast<TCustomForm*>(TWinControl::FromHandle(c))) out.push_back(f);
  return out;
}
}  // namespace

// Each call walks the windows again, so indexes follow the current z-order, which activation
// changes.
int TCustomForm::MDIChildCount() const { return (int)ChildrenOf(clientHandle_).size(); }

TCustomForm* TCustomForm::MDIChildren(int i) const {
  auto all = ChildrenOf(clientHandle_);
  // An index outside the list gives null.
  return i >= 0 && i < (int)all.size() ? all[(size_t)i] : nullptr;
}

void TCustomForm::Cascade() {
  if (clientHandle_) SendMessageA(clientHandle_, WM_MDICASCADE, 0, 0);
}

void TCustomForm::Tile() {
  if (clientHandle_) SendMessageA(clientHandle_, WM_MDITILE, MDITILE_HORIZONTAL, 0);
}

void TCustomForm::ArrangeIcons() {
  if (clientHandle_) SendMessageA(clientHandle_, WM_MDIICONARRANGE, 0, 0);
}

void TCustomForm::Next() {
  if (clientHandle_) SendMessageA(clientHandle_, WM_MDINEXT, 0, 0);
}

void TCustomForm::Previous() {
  // A nonzero lParam makes WM_MDINEXT go to the previous child.
  if (clientHandle_) SendMessageA(clientHandle_, WM_MDINEXT, 0, 1);
}

HWND TCustomForm::ParentHandleForCreate() {
  if (formStyle_ == TFormStyle::fsMDIChild) {
    TCustomForm* frame = MDIFrame();
    if (frame && frame != this) frame->Handle();
    // Null when there is no other frame.
    return frame && frame != this ? frame->clientHandle_ : nullptr;
  }
  // Owned by the application's window, so no form gets a task-bar button of its own.
  return Application ? Application->Handle() : nullptr;
}

void TCustomForm::CreateHandleDone() {
  if (icon_) SendMessageA(handle_, WM_SETICON, ICON_BIG, (LPARAM)icon_);
  // The MDI client is made once and fills the client area. It exists before the menu is attached
  // below, so an MDI form's bar goes through WM_MDISETMENU.
  if (formStyle_ == TFormStyle::fsMDIForm && !clientHandle_) {
    CLIENTCREATESTRUCT ccs{};
    ccs.hWindowMenu = windowMenu_ ? windowMenu_->Handle() : nullptr;
    ccs.idFirstChild = 0xFF00;  // above every command of the menus
    RECT r{};
    GetClientRect(handle_, &r);
    clientHandle_ = CreateWindowExA(WS_EX_CLIENTEDGE, "MDIClient", nullptr,
                                    WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL, 0, 0, r.right,
                                    r.bottom, handle_, nullptr, GetModuleHandleA(nullptr), &ccs);
    // The form's own window already exists when this throws.
    if (!clientHandle_) throw Exception("Error creating the MDI client of " + Name());
  }
  if (menu_) MenuChangedHandler();
}

void TCustomForm::PaintWindow(HDC dc) {
  if (OnPaint) OnPaint(this);
}

void TCustomForm::SetClientSize(int w, int h) {
  if (handle_) {
    TWinControl::SetClientSize(w, h);
    return;
  }
  // Without a window, the client size becomes a window size by the style CreateParams would give,
  // frame and caption included.
  TCreateParams p;
  CreateParams(p);
  RECT r{0, 0, w, h};
  AdjustWindowRectEx(&r, p.Style, FALSE, p.ExStyle);
  SetBounds(left_, top_, r.right - r.left, r.bottom - r.top);
}

void TCustomForm::SetFormStyle(TFormStyle s) {
  // On a live window only the top-most flag changes; an MDI style takes effect only when the
  // window is made.
  formStyle_ = s;
  if (handle_)
    SetWindowPos(handle_, s == TFormStyle::fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TCustomForm::SetWindowState(TWindowState s) {
  windowState_ = s;
  // A hidden form keeps the state, and SetVisible shows it that way.
  if (handle_ && visible_)
    ShowWindow(handle_, s == TWindowState::wsMinimized ? SW_MINIMIZE : s == TWindowState::wsMaximized ? SW_MAXIMIZE : SW_RESTORE);
}

void TCustomForm::SetActiveControl(TWinControl* c) {
  // Kept even when it cannot take the focus now; activation and showing focus it later.
  activeControl_ = c;
  if (c && handle_ && visible_ && c->CanFocus()) c->SetFocus();
}

void TCustomForm::SetIcon(HICON i) {
  icon_ = i;
  if (handle_) SendMessageA(handle_, WM_SETICON, ICON_BIG, (LPARAM)i);
}

bool TCustomForm::Active() const { return handle_ && GetActiveWindow() == handle_; }

bool TCustomForm::CentredPlace(POINT& at) const {
  // Non-centred positions return false.
  if (position_ != TPosition::poScreenCenter && position_ != TPosition::poDesktopCenter &&
      position_ != TPosition::poMainFormCenter && position_ != TPosition::poOwnerFormCenter)
    return false;
  RECT work;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  RECT area = work;
  TCustomForm* main = Application ? Application->MainForm() : nullptr;
  // Owner-form centring also uses the main form, and only when that form is another, visible
  // window; otherwise the work area is used.
  if ((position_ == TPosition::poMainFormCenter || position_ == TPosition::poOwnerFormCenter) && main && main != this &&
      main->HandleAllocated() && main->Visible())
    GetWindowRect(main->HandleIfAllocated(), &area);
  int l = area.left + ((area.right - area.left) - width_) / 2;
  int t = area.top + ((area.bottom - area.top) - height_) / 2;
  // Example: work area 0,0 to 1920,1040 and a form of 800 by 600 gives 560,220. A form larger than
  // its area is clamped to the work area's top-left.
  at = POINT{std::max<int>(work.left, l), std::max<int>(work.top, t)};
  return true;
}

void TCustomForm::PlaceOnScreen() {
  // Placed once per form, so showing it again keeps where the user moved it.
  if (placed_) return;
  placed_ = true;
  if (POINT at{}; CentredPlace(at)) SetBounds(at.x, at.y, width_, height_);
}

void TCustomForm::SetVisible(bool v) {
  // Hiding a hidden form, or showing one whose window is already visible, does nothing; a form
  // marked visible whose window is hidden is shown again.
  if (v == visible_ && (!v || (handle_ && IsWindowVisible(handle_)))) return;
  if (v) {
    // The window is made, placed and sized, and OnShow runs, all before ShowWindow, so the handler
    // acts before the window appears.
    Handle();
    PlaceOnScreen();
    visible_ = true;
    SettleSizes();
    if (OnShow) OnShow(this);
    if (!handle_) return;  // the handler may have freed or hidden it
    int cmd = windowState_ == TWindowState::wsMinimized ? SW_SHOWMINIMIZED
              : windowState_ == TWindowState::wsMaximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    ShowWindow(handle_, cmd);
    // Its activation may have focused it already (a combo box's edit holds the focus for
    // it); focusing again costs a round of messages.
    if (activeControl_ && activeControl_->CanFocus()) {
      HWND c = activeControl_->HandleIfAllocated(), focus = GetFocus();
      // Focuses only when the focus is neither on the control nor inside it.
      if (!c || !focus || (focus != c && !IsChild(c, focus))) activeControl_->SetFocus();
    }
  } else {
    visible_ = false;
    if (handle_) ShowWindow(handle_, SW_HIDE);
    if (OnHide) OnHide(this);
  }
}

void TCustomForm::Show() {
  SetVisible(true);
  BringToFront();
}

namespace {
// True when the window lies above every window of its z-order band: nothing above it, or
// only top-most windows above a window that is not top-most itself.
bool OnTopOfItsBand(HWND h) {
  if (GetWindowLongA(h, GWL_EXSTYLE) & WS_EX_TOPMOST) return GetWindow(h, GW_HWNDPREV) == nullptr;
  for (HWND above = GetWindow(h, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV))
    if (!(GetWindowLongA(above, GWL_EXSTYLE) & WS_EX_TOPMOST)) return false;
  return true;
}
}  // namespace

void TCustomForm::BringToFront() {
  if (handle_ && formStyle_ == TFormStyle::fsMDIChild) {
    // An MDI child is raised by asking its client to activate it.
    SendMessageA(GetParent(handle_), WM_MDIACTIVATE, (WPARAM)handle_, 0);
    return;
  }
  if (handle_) {
    // A window its showing just activated is already as high as it can go: only top-most
    // windows (hidden tool tips, often) lie above it. Moving it would change nothing and still
    // cost the whole round of position messages.
    if (!OnTopOfItsBand(handle_)) SetWindowPos(handle_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // A window its showing just activated needs no second round with the system.
    if (GetForegroundWindow() != handle_) SetForegroundWindow(handle_);
  }
}

int TCustomForm::ShowModal() {
  if (visible_ || modal_) throw Exception("Cannot make a visible window modal");
  // A capture is released so mouse input is not held by another window during the modal run.
  if (GetCapture()) ReleaseCapture();
  // Remembered to be activated again afterwards, if that window still exists.
  HWND active = GetActiveWindow();
  Handle();
  modal_ = true;
  modalResult_ = 0;
  TCustomForm* self = this;
  try {
    // others lives only through the loop; it is gone before the form hides and the earlier window
    // is activated.
    TTaskWindowsDisabled others(handle_);
    Show();
    while (modalResult_ == 0) {
      if (!Application || Application->Terminated()) {
        modalResult_ = mrCancel;
        break;
      }
      Application->HandleMessage();
      // A message may free the form; the saved address is checked in LiveForms so the object is
      // never touched after that.
      if (!LiveForms().count(self)) break;  // freed inside its own loop
    }
  } catch (...) {
    // Cleared on an exception, so a later ShowModal does not throw.
    modal_ = false;
    throw;
  }
  // A freed form returns mrCancel without reading its members.
  if (!LiveForms().count(self)) return mrCancel;
  int result = modalResult_;
  modal_ = false;
  if (handle_) SetVisible(false);
  if (active && IsWindow(active)) SetActiveWindow(active);
  return result;
}

bool TCustomForm::CloseQuery() {
  bool can = true;
  if (OnCloseQuery) OnCloseQuery(this, can);
  return can;
}

void TCustomForm::Close() {
  if (!CloseQuery()) return;
  TCloseAction action = TCloseAction::caHide;
  // The default is to hide. The main form frees, and an MDI child minimises if it has a minimise
  // box, else it does nothing. OnClose may change the action.
  if (Application && Application->MainForm() == this) action = TCloseAction::caFree;
  // An MDI child cannot hide inside its frame: it is minimised, or stays without a box.
  if (formStyle_ == TFormStyle::fsMDIChild)
    action = (borderIcons_ & biMinimize) ? TCloseAction::caMinimize : TCloseAction::caNone;
  if (OnClose) OnClose(this, action);
  if (action == TCloseAction::caNone) return;
  // For the main form any action but caNone ends the application instead of acting here.
  if (Application && Application->MainForm() == this) {
    Application->Terminate();
    return;
  }
  // A modal form is not hidden here. mrCancel, unless a result was already set, ends ShowModal's
  // loop and ShowModal hides it; caFree also releases it.
  if (modal_) {
    if (modalResult_ == 0) modalResult_ = mrCancel;
    if (action == TCloseAction::caFree) Release();
    return;
  }
  switch (action) {
    case TCloseAction::caHide: SetVisible(false); break;
    case TCloseAction::caMinimize: SetWindowState(TWindowState::wsMinimized); break;
    case TCloseAction::caFree: SetVisible(false); Release(); break;
    default: break;
  }
}

void TCustomForm::Release() {
  // Freeing is left to Application, after the current message; with no Application nothing
  // happens.
  if (Application) Application->ReleaseForm(this);
}

void TCustomForm::FreeReleased(TCustomForm* form) {
  // A form no longer in LiveForms was already freed, so a late release is ignored.
  if (LiveForms().count(form)) TComponent::Free(form);
}

namespace {
// Measuring and drawing of an owner-drawn main-menu item: its own handlers, else plainly.
bool MainMenuItemMessage(TMainMenu* menu, TMessage& m) {
  // Only WM_MEASUREITEM and WM_DRAWITEM come here, so anything that is not a measure is a draw. An
  // item that is not ODT_MENU, or is not in the main menu, goes on to the control's handling.
  if (!menu) return false;
  if (m.Msg == WM_MEASUREITEM) {
    auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(m.LParam);
    TMenuItem* item = mi->CtlType == ODT_MENU ? menu->FindItem(mi->itemID) : nullptr;
    if (!item) return false;
    AnswerMeasureMenuItem(*item, *mi, nullptr);
    m.Result = TRUE;
    return true;
  }
  auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(m.LParam);
  TMenuItem* item = di->CtlType == ODT_MENU ? menu->FindItem(di->itemID) : nullptr;
  if (!item) return false;
  AnswerDrawMenuItem(*item, *di);
  m.Result = TRUE;
  return true;
}
}  // namespace

void TCustomForm::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_CLOSE:
      // Close lets OnCloseQuery and OnClose decide; the default procedure is never reached.
      Close();
      return;
    // Nothing here vetoes the session's end; once it is certain, the whole program ends
    // before the answer, whichever of its windows hears it first.
    case WM_QUERYENDSESSION:
      m.Result = TRUE;
      return;
    case WM_ENDSESSION:
      // A nonzero wParam means the session really ends; any form that hears it starts EndSession.
      if (m.WParam && Application) Application->EndSession();
      m.Result = 0;
      return;
    case WM_COMMAND:
      // A menu command (no control, notification 0) runs its main-menu item.
      if (m.LParam == 0 && HIWORD(m.WParam) == 0 && menu_ && menu_->DispatchCommand(LOWORD(m.WParam))) return;
      break;
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
      if (MainMenuItemMessage(menu_, m)) return;
      break;
    case CM_MENUCHANGED:
      MenuChangedHandler();
      return;
    case WM_DESTROY:
      // The main menu owns its handle: the system must not destroy it with the window.
      if (menu_ && menu_->HandleIfAllocated() && GetMenu(handle_) == menu_->HandleIfAllocated())
        ::SetMenu(handle_, nullptr);
      break;
    case WM_ACTIVATE:
      // OnActivate runs before the focus moves, so it can change the active control first.
      if (LOWORD(m.WParam) != WA_INACTIVE) {
        if (OnActivate) OnActivate(this);
        if (activeControl_ && activeControl_->CanFocus()) activeControl_->SetFocus();
      } else if (OnDeactivate) {
        OnDeactivate(this);
      }
      break;
    case WM_SIZE:
      // Follows the system's sizing, so a minimise or maximise by the user is tracked.
      if (m.WParam == SIZE_MINIMIZED) windowState_ = TWindowState::wsMinimized;
      else if (m.WParam == SIZE_MAXIMIZED) windowState_ = TWindowState::wsMaximized;
      else if (m.WParam == SIZE_RESTORED) windowState_ = TWindowState::wsNormal;
      break;
    case WM_SHOWWINDOW:
      // Only a hide by ShowWindow on this window (lParam 0) clears visible_, not a hide caused by
      // an owner being minimised.
      if (!m.WParam && m.LParam == 0) visible_ = false;
      break;
    case WM_PAINT:
      TWinControl::WndProc(m);
      // Marked once per form, after the first paint has been handled.
      if (!paintMarked_ && timing::Enabled()) {
        paintMarked_ = true;
        timing::Mark("first paint of " + ClassName());
      }
      return;
    default:
      break;
  }
  TWinControl::WndProc(m);
}

TForm::TForm(TComponent* owner) : TCustomForm(owner) {}
