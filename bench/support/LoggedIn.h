// The real Client.exe logged in to the stand-in server, with its main window and friend list
// found, for the benchmarks that feed it server messages. The work runs on the calling thread.
#pragma once
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/rtl/SysUtils.h"
#include "tests/client/ClientProcess.h"
#include "tests/client/StandIns.h"

namespace bench_login {

// Answers bounded in time: a program that stops answering must not stop the benchmark.
inline LRESULT Ask(HWND h, UINT msg, WPARAM wp = 0, LPARAM lp = 0, UINT ms = 20000) {
  DWORD_PTR r = 0;
  return SendMessageTimeoutA(h, msg, wp, lp, SMTO_NORMAL, ms, &r) ? (LRESULT)r : -1;
}

struct LoggedIn {
  client_test::AppFolder app{true};
  client_test::StandIns standIns;
  std::unique_ptr<client_test::Process> process;
  HWND main = nullptr;
  HWND friends = nullptr;  // the friend list

  // Starts the stand-ins on `address`, Client, and logs `account` in; false, having said why
  // on standard error as `who`, when it does not get that far.
  bool Start(const char* who, const char* address, uint32_t account) {
    using namespace client_test;
    if (!standIns.Start(app, address)) {
      std::fprintf(stderr, "%s: the stand-in server cannot listen on %s:8014\n", who, address);
      return false;
    }
    standIns.server.SetFollowUpDelay(0);
    process = std::make_unique<Process>(app.Exe());
    HWND login = WaitForWindow(process->Id(), "TLoginFrm");
    if (!login || !WaitFor([&] { return IsWindowVisible(login) != FALSE; })) return false;
    TypeLogin(login, std::to_string(account), "demo");
    WaitFor([&] { return (main = FindVisibleWindow(process->Id(), "TMainFrm")) != nullptr; }, 20000);
    if (!main || !WaitFor([&] { return standIns.server.IsOnline(account); })) {
      std::fprintf(stderr, "%s: the login did not reach the main window\n", who);
      return false;
    }
    friends = FindChild(main, [](HWND h) { return sys::SameText(ClassOf(h), "ListBox"); });
    WaitFor([&] { return Ask(friends, LB_GETCOUNT) > 1; });
    WaitFor([] { return false; }, 2000);  // the main window's panes load
    return true;
  }

  // Closes the main window, which ends the program.
  void Quit() {
    PostMessageA(main, WM_CLOSE, 0, 0);
    if (!process->Ended(60000)) TerminateProcess(process->pi.hProcess, 0);
  }
};

}  // namespace bench_login
