/*
 * Helpers that let a test drive Client.exe from outside. They copy the program into a folder,
 * start and end its process, run build tools with their output captured, and find its windows and
 * controls by class, text and style. Windows are found by walking FindWindowExA results and
 * keeping those whose owning process id matches. Every wait goes through WaitFor, which pumps this
 * process's messages. Later helpers build on these: edits are filled with a sent WM_SETTEXT, and
 * clicks are posted as WM_COMMAND to the button's parent.
 */
#include "tests/client/ClientProcess.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include "core/uDatabase.h"
#include "core/uSettings.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/SysUtils.h"
#include "tests/client/LocalDbQuery.h"
#include "tests/support/ScreenShot.h"
#include "tests/support/TestSupport.h"

namespace client_test {

std::string BinFolder() { return sys::ExtractFilePath(sys::ParamStr(0)); }

// Recursive copy. The target folder is created first, and a failure there is ignored. A missing
// source still leaves the empty target. Existing files are overwritten.
static void CopyTree(const std::string& from, const std::string& to) {
  CreateDirectoryA(to.c_str(), nullptr);
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((from + "\\*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    std::string name = fd.cFileName;
    if (name == "." || name == "..") continue;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) CopyTree(from + "\\" + name, to + "\\" + name);
    else CopyFileA((from + "\\" + name).c_str(), (to + "\\" + name).c_str(), FALSE);
  } while (FindNextFileA(h, &fd));
  FindClose(h);
}

std::string Screenshots() {
  std::string dir = BinFolder() + "..\\screenshots\\";
  sys::ForceDirectories(dir);
  return dir;
}

AppFolder::AppFolder(bool withPictures, bool withUpdater) { CopyProgram(dir.Path(), withPictures, withUpdater); }

// EXPECT rather than ASSERT: a missing file is reported, and the remaining copies still run.
void CopyProgram(const std::string& folder, bool withPictures, bool withUpdater) {
  std::string to = sys::IncludeTrailingBackslash(folder);
  EXPECT_TRUE(CopyFileA((BinFolder() + "Client.exe").c_str(), (to + "Client.exe").c_str(), FALSE));
  if (withPictures) {
    EXPECT_TRUE(CopyFileA((BinFolder() + "Vandrel.dll").c_str(), (to + "Vandrel.dll").c_str(), FALSE));
    CopyTree(BinFolder() + "icon", to + "icon");
  }
  if (withUpdater) {
    EXPECT_TRUE(CopyFileA((BinFolder() + "Ostrel.exe").c_str(), (to + "Ostrel.exe").c_str(), FALSE));
  }
}

// The command line repeats the quoted exe so that a path with spaces stays one argument.
// CreateProcessA may write to that buffer, hence cmd.data(). The working folder is the exe's own.
// If the start fails, pi stays zeroed.
Process::Process(const std::string& exe) {
  STARTUPINFOA si{sizeof si};
  std::string cmd = "\"" + exe + "\"";
  EXPECT_TRUE(CreateProcessA(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             sys::ExtractFilePath(exe).c_str(), &si, &pi));
}

Process::~Process() {
  if (!pi.hProcess) return;
  // Still running: the process is ended with code 1, and the destructor waits up to 5 s for it to
  // go.
  if (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) {
    TerminateProcess(pi.hProcess, 1);
    WaitForSingleObject(pi.hProcess, 5000);
  }
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
}

// stdout and stderr both go to an inheritable file in a temp folder. The parent closes its own
// handle once the child has started. The file is read before dir is destroyed, e.g. "exit
// 0\n<printed text>".
std::string RunTool(const std::string& exe, const std::string& args, int ms) {
  testing_support::TempDir dir;
  std::string outFile = dir.File("out.txt");
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE out = CreateFileA(outFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE) return "<no output file>";
  STARTUPINFOA si{sizeof si};
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = si.hStdError = out;
  PROCESS_INFORMATION pi{};
  std::string cmd = "\"" + BinFolder() + exe + "\" " + args;
  // With no application name, the quoted first token of cmd names the program. Handle inheritance
  // must be TRUE for the file handle to reach the child.
  if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi)) {
    CloseHandle(out);
    return "<not started>";
  }
  CloseHandle(out);
  bool ended = WaitFor([&] { return WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0; }, ms);
  // 259 is STILL_ACTIVE, which GetExitCodeProcess reports for a running process. The code is read
  // before a timed-out tool is ended, so a timeout shows as "exit 259".
  DWORD code = 259;
  GetExitCodeProcess(pi.hProcess, &code);
  if (!ended) TerminateProcess(pi.hProcess, 1);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return "exit " + std::to_string(code) + "\n" + sys::ReadFileBytes(outFile);
}

// thread_ is declared last, so pid_, stop_, mutex_ and the sets exist before Run starts.
WindowWatch::WindowWatch(DWORD pid) : pid_(pid), thread_([this] { Run(); }) {}

// Run checks stop_ once per pass, so the join waits for at most one pass plus its 2 ms sleep.
WindowWatch::~WindowWatch() {
  stop_ = true;
  thread_.join();
}

bool WindowWatch::EverShown(const std::string& cls) {
  std::lock_guard<std::mutex> lock(mutex_);
  return shown_.count(cls) > 0;
}

bool WindowWatch::EverMade(const std::string& cls) {
  std::lock_guard<std::mutex> lock(mutex_);
  return made_.count(cls) > 0;
}

// Each pass walks every top-level window, not one class. Both sets only grow, so a window that was
// shown once counts even after it is gone.
void WindowWatch::Run() {
  while (!stop_) {
    for (HWND h = nullptr; (h = FindWindowExA(nullptr, h, nullptr, nullptr));) {
      DWORD pid = 0;
      GetWindowThreadProcessId(h, &pid);
      if (pid != pid_) continue;
      std::string cls = ClassOf(h);
      std::lock_guard<std::mutex> lock(mutex_);
      made_.insert(cls);
      if (IsWindowVisible(h)) shown_.insert(cls);
    }
    Sleep(2);
  }
}

bool Process::Ended(DWORD ms) {
  return WaitFor([&] { return WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0; }, (int)ms);
}

// While the process runs this gives 259. When GetExitCodeProcess fails, it gives 0.
DWORD Process::ExitCode() {
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  return code;
}

namespace {
// The window of class `cls` and process `pid` among the children of `parent` (nullptr: the
// top-level windows, HWND_MESSAGE: the message-only ones). By class first: walking every
// top-level window asks the shared server about each, and a caller polling every millisecond
// would slow the program it watches.
HWND FindProcessWindow(HWND parent, DWORD pid, const std::string& cls, bool visibleOnly) {
  // Class filtering is left to FindWindowExA, so only windows of that class are checked for their
  // owner.
  for (HWND h = nullptr; (h = FindWindowExA(parent, h, cls.c_str(), nullptr)) != nullptr;) {
    DWORD owner = 0;
    GetWindowThreadProcessId(h, &owner);
    if (owner == pid && (!visibleOnly || IsWindowVisible(h))) return h;
  }
  return nullptr;
}

HWND WaitForProcessWindow(HWND parent, DWORD pid, const std::string& cls, int ms) {
  HWND found = nullptr;
  // Waits for the window to exist, whether or not it is visible.
  WaitFor([&] { return (found = FindProcessWindow(parent, pid, cls, false)) != nullptr; }, ms);
  return found;
}
}  // namespace

HWND FindVisibleWindow(DWORD pid, const std::string& cls) { return FindProcessWindow(nullptr, pid, cls, true); }

HWND WaitForWindow(DWORD pid, const std::string& cls, int ms) { return WaitForProcessWindow(nullptr, pid, cls, ms); }

HWND WaitForMessageWindow(DWORD pid, const std::string& cls, int ms) {
  return WaitForProcessWindow(HWND_MESSAGE, pid, cls, ms);
}

HWND FindChild(HWND parent, const std::function<bool(HWND)>& match) {
  for (HWND h : testing_support::ChildWindows(parent))
    if (match(h)) return h;
  return nullptr;
}

HWND FindChildByText(HWND parent, const std::string& cls, const std::string& text) {
  // The class is compared without regard to case, the text exactly.
  return FindChild(parent, [&](HWND h) { return sys::SameText(ClassOf(h), cls) && TextOf(h) == text; });
}

std::string ClassOf(HWND h) {
  char cls[128] = {};
  GetClassNameA(h, cls, sizeof cls);
  return cls;
}

std::string TextOf(HWND h) {
  // At most 1023 characters are kept. A timeout or a failure gives an empty string.
  char text[1024] = {};
  // A loaded machine can keep the other program busy for a while; it is not hung.
  SendMessageTimeoutA(h, WM_GETTEXT, sizeof text, (LPARAM)text, SMTO_NORMAL, 10000, nullptr);
  return text;
}

std::string ChildTexts(HWND h) {
  std::string all;
  // The callback returns false, so FindChild visits every child. Each text gets a trailing "|".
  FindChild(h, [&](HWND c) {
    all += TextOf(c) + "|";
    return false;
  });
  return all;
}

bool WaitFor(const std::function<bool()>& done, int ms) { return testing_support::PumpUntil(done, ms); }

}  // namespace client_test

namespace client_test {

void PointAtStandIns(const AppFolder& app, const std::string& address, int webPort) {
  PointAtStandIns(app.dir.Path(), address, webPort);
}

void PointAtStandIns(const std::string& folder, const std::string& address, int webPort) {
  std::string to = sys::IncludeTrailingBackslash(folder);
  sys::ForceDirectories(to + "DataConfig");
  std::string path = to + "DataConfig\\LocalDb.mdb";
  CreateLocalDatabase(true, path, kDatabasePassword);
  {
    // Scoped, so the query object is destroyed before the ini file is written.
    LocalDbQuery db(path, "update HostList set HostName=:Host where HostDescription=:Line");
    db.query.SetParam("Host", address);
    db.query.SetParam("Line", "网通线路");
    db.query.ExecSQL();
  }
  TIniFile ini(to + "Client.ini");
  ini.WriteString("Logininfo", "isSave", "0");
  ini.WriteString("Logininfo", "host", "127.0.0.1:" + std::to_string(webPort));
  ini.WriteString("Logininfo", "port", "8014");
}

HWND VisibleWindowOf(DWORD pid, const std::string& cls, int ms) {
  HWND h = nullptr;
  WaitFor([&] { return (h = FindVisibleWindow(pid, cls)) != nullptr; }, ms);
  return h;
}

// Aims at x=20, in the middle of row number entry. For a row height of 18 and kBackup (3), y =
// 18*3 + 9 = 63. With no tree, nothing is sent.
void ClickEntry(HWND settings, Entry entry) {
  HWND tree = FindChild(settings, [](HWND h) { return ClassOf(h) == "SysTreeView32"; });
  if (!tree) return;
  int row = (int)SendMessageA(tree, TVM_GETITEMHEIGHT, 0, 0);
  LPARAM at = MAKELPARAM(20, row * entry + row / 2);
  PostMessageA(tree, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageA(tree, WM_LBUTTONUP, 0, at);
}

// login is set even when the settings window never shows. The result is nullptr when the login
// window never becomes visible.
HWND OpenSettings(const Process& client, HWND& login) {
  login = VisibleWindowOf(client.Id(), "TLoginFrm");
  if (!login) return nullptr;
  PostClick(FindChildByText(login, "Button", "系统设置"));
  return VisibleWindowOf(client.Id(), "TfrmServerHost");
}

HWND LoginAccountEdit(HWND login) {
  // Style & 3 gives the combo type. Only the editable drop-down kind (CBS_DROPDOWN) holds the
  // account edit.
  HWND combo = FindChild(login, [](HWND h) {
    return ClassOf(h) == "ComboBox" && (GetWindowLongA(h, GWL_STYLE) & 3) == CBS_DROPDOWN;
  });
  return combo ? FindChild(combo, [](HWND h) { return sys::SameText(ClassOf(h), "Edit"); }) : nullptr;
}

HWND LoginPasswordEdit(HWND login) {
  return FindChild(login, [](HWND h) {
    return sys::SameText(ClassOf(h), "Edit") && (GetWindowLongA(h, GWL_STYLE) & ES_PASSWORD);
  });
}

// The texts and the check are sent, so they are in place before the click, which is posted.
void TypeLogin(HWND login, const std::string& account, const std::string& password, bool remember) {
  SendMessageA(LoginAccountEdit(login), WM_SETTEXT, 0, (LPARAM)account.c_str());
  SendMessageA(LoginPasswordEdit(login), WM_SETTEXT, 0, (LPARAM)password.c_str());
  SendMessageA(FindChildByText(login, "Button", "记住密码"), BM_SETCHECK, remember ? BST_CHECKED : BST_UNCHECKED, 0);
  PostClick(FindChildByText(login, "Button", "登陆"));
}

void PostClick(HWND button) {
  PostMessageA(GetParent(button), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED), (LPARAM)button);
}

// #32770 is the standard dialog class. Readiness is checked again after the wait, because WaitFor
// can time out with a box found but not yet filled in. The text is the caption, then "|", then
// each child text followed by "|".
HWND WaitForMessageBox(DWORD pid, std::string& text, int ms) {
  // A visible box that has filled in its caption and text (it does so after it appears;
  // the process may also own hidden dialog-class windows of its own).
  HWND box = nullptr;
  auto ready = [&](HWND h) {
    return IsWindowVisible(h) && !TextOf(h).empty() &&
           FindChild(h, [](HWND c) { return sys::SameText(ClassOf(c), "Static") && !TextOf(c).empty(); }) != nullptr;
  };
  WaitFor([&] {
    box = FindVisibleWindow(pid, "#32770");
    return box && ready(box);
  }, ms);
  if (!box || !ready(box)) return nullptr;
  text = TextOf(box) + "|" + ChildTexts(box);
  return box;
}

bool SaveWindowShot(HWND window, const std::string& path) {
  RECT r;
  // An unreadable or empty window rectangle saves nothing and gives false.
  if (!GetWindowRect(window, &r) || r.right <= r.left || r.bottom <= r.top) return false;
  return testing_support::SaveScreenRect(r, path);
}

}  // namespace client_test
