// TApplication: the process's application object. It owns the hidden window of class
// "TApplication" (which owns every form's window, so no form gets a task-bar button of its
// own), the forms created through it, and the message loop. One per process, made by the
// entry point and published as the global `Application`. GUI thread only.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/forms/DispatchRule.h"
#include "platform/forms/Form.h"
#include "platform/forms/Hints.h"

class TApplication : public TComponent {
  KARV_CLASS(TApplication, TComponent)
 public:
  TApplication();
  ~TApplication() override;

  void Initialize();
  HWND Handle() const { return handle_; }
  std::string Title() const { return title_; }
  void SetTitle(const std::string& t);
  std::string ExeName() const;
  TCustomForm* MainForm() const { return mainForm_; }
  void SetMainForm(TCustomForm* f) { mainForm_ = f; }
  // Creates a form owned by the application; the first one becomes the main form.
  template <class T>
  T* CreateForm() {
    T* f = ::CreateForm<T>(this);
    if constexpr (std::is_base_of_v<TCustomForm, T>)
      if (!mainForm_) mainForm_ = f;
    return f;
  }
  // Shows the main form and runs the message loop until it closes or Terminate is called.
  void Run();
  void Terminate();
  bool Terminated() const { return terminated_; }
  // The session ends (WM_ENDSESSION with wParam TRUE to any of the program's windows): the
  // system may end the process as soon as the message is answered, so the teardown of a
  // normal exit runs now — every form's TearDown, newest first, as the forms would be freed —
  // and the message loop is told to end. No message box waits for an answer meanwhile.
  // Nothing is freed here: the windows go when the loop has ended, as at any exit.
  void EndSession();
  bool SessionEnding() const { return sessionEnding_; }
  // Dispatches every pending message; returns at once when none is waiting.
  void ProcessMessages();
  // Waits for one message and dispatches it.
  void HandleMessage();
  void Minimize();
  void Restore();
  // The controls' hints and the one hint window; made by Initialize.
  TApplicationHints* Hints() const { return hints_.get(); }
  bool ShowMainForm = true;
  // A handler of the skin engine or of the tray icon sees every message of the hidden window.
  TEvent<bool(TMessage&)> HookMainWindow;

  TNotifyEvent OnMinimize;
  TNotifyEvent OnRestore;
  // After every form's TearDown at the session's end, when the process may be ended any
  // moment: the last of what a normal exit does after its windows are gone.
  TNotifyEvent OnSessionEnded;
  TEvent<void(MSG&, bool&)> OnMessage;

 private:
  bool ProcessMessage(MSG& msg);
  // A key that is an action's shortcut on the form of the window that has it: the action runs
  // and no control sees the key (nor the character it would make).
  bool IsShortCutKey(const MSG& msg);
  // Frees the form once the message being handled now is done (TCustomForm::Release).
  void ReleaseForm(TCustomForm* form);
  static LRESULT CALLBACK AppWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
  HWND handle_ = nullptr;
  std::string title_;
  TCustomForm* mainForm_ = nullptr;
  bool terminated_ = false;
  bool sessionEnding_ = false;
  // Forms released and not yet freed: the release message names one of them or nothing, as
  // any program can post its number to the hidden window.
  std::set<TCustomForm*> released_;
  std::unique_ptr<TApplicationHints> hints_;
  std::unique_ptr<TDispatchGuard> dispatchGuard_;
  friend class TCustomForm;
};

// The application object of the process; made by the program's entry point.
extern TApplication* Application;


