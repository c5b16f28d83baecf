// A stranger on the desktop: a separate process (Stranger.exe) posts junk program-range
// messages to every window of the real Client.exe, logged in with a chat window open, and of
// the real Dunmere.exe with its question shown. Afterwards each program still runs, shows no
// crash window, answers, and shows the same windows; Client has kept its connection.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/uDatabase.h"
#include "core/uSettings.h"
#include "platform/rtl/SysUtils.h"
#include "tests/client/ClientProcess.h"
#include "tests/support/TestSupport.h"
#include "tools/serviceserver/ServiceServer.h"
#include "tools/webstub/WebStub.h"

using namespace client_test;

namespace {

// Wine's own window that junk in the program range brings down in a bare program too: COM's
// apartment window takes a posted WM_USER's lParam for a call to run (a page fault in
// combase's rpc_execute_call). BareBoxFallsOverAtWinesOwnApartmentWindow shows it.
const char kLeftOut[] = "OleMainThreadWndClass";
// Hundreds of thousands of posted messages queue up: under Wine on a loaded machine a program
// takes minutes to work through them.
constexpr int kDrainMs = 420000;

struct Shown {
  std::string cls, text;
  bool operator<(const Shown& o) const { return cls != o.cls ? cls < o.cls : text < o.text; }
  bool operator==(const Shown& o) const { return cls == o.cls && text == o.text; }
};

struct ShownSearch {
  DWORD pid;
  std::vector<Shown> out;
};

BOOL CALLBACK AddShown(HWND h, LPARAM lp) {
  auto* s = reinterpret_cast<ShownSearch*>(lp);
  DWORD p = 0;
  GetWindowThreadProcessId(h, &p);
  if (p == s->pid && IsWindowVisible(h)) s->out.push_back({ClassOf(h), TextOf(h)});
  return TRUE;
}

// The visible top-level windows of a process, by class and caption.
std::vector<Shown> ShownWindows(DWORD pid) {
  ShownSearch s{pid, {}};
  EnumWindows(AddShown, (LPARAM)&s);
  std::sort(s.out.begin(), s.out.end());
  return s.out;
}

std::string Describe(const std::vector<Shown>& windows) {
  std::string all;
  for (const Shown& w : windows) all += w.cls + "[" + w.text + "] ";
  return all;
}

// A dialog of any process naming the program: Wine's crash dialog does.
bool CrashDialogFor(const std::string& exe) {
  bool found = false;
  for (HWND h = nullptr; !found && (h = FindWindowExA(nullptr, h, "#32770", nullptr));)
    if (IsWindowVisible(h) && (TextOf(h) + ChildTexts(h)).find(exe) != std::string::npos) found = true;
  return found;
}

// Stranger's parts (see Stranger.cpp): all of them, WM_NOTIFY alone, WM_USER-WM_USER+0xFF alone.
constexpr unsigned kEveryPart = 63, kNotifyOnly = 1, kUserRange = 2;

// Runs Stranger.exe against `pid`, with Wine's window left out unless `classes` says
// otherwise (see Stranger.cpp); what it printed (the exit code first).
std::string RunStranger(DWORD pid, unsigned parts = kEveryPart, const std::string& classes = kLeftOut) {
  return RunTool("Stranger.exe", std::to_string(pid) + " \"" + classes + "\" " + std::to_string(parts));
}

// What Stranger posts to one window with every part: to every window WM_NOTIFY and
// 0xB000-0xBFFF; to a top-level or message-only one also WM_USER-WM_USER+0xFF,
// 0x8000-0xAFFF, FD_CLOSE for the 256 likely socket handles with each of the 16 socket
// notification numbers, and the program's own numbers
// outside those ranges: 0x800, 10000, 10001 and 0x3401-0x3515.
constexpr long kPostedToChild = 1 + 0x1000;
constexpr long kPostedToTop = kPostedToChild + 0x100 + 0x3000 + 16 * 256 + 1 + 2 + 0x115;

// Stranger's lines "<top|child> <handle> <class> <posted>", as class -> "kind count" for each
// window of it.
std::multimap<std::string, std::string> PostedTo(const std::string& report) {
  std::multimap<std::string, std::string> out;
  std::istringstream lines(report);
  std::string kind, handle, cls;
  long n = 0;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    if (words >> kind >> handle >> cls >> n && (kind == "top" || kind == "child"))
      out.emplace(cls, kind + " " + std::to_string(n));
  }
  return out;
}

// The stranger reached every window of the named classes (top-level or message-only ones)
// and some child windows, and got every number through to each.
void ExpectReached(const std::string& report, const std::vector<std::string>& topClasses) {
  std::multimap<std::string, std::string> posted = PostedTo(report);
  const std::string top = "top " + std::to_string(kPostedToTop);
  for (const std::string& cls : topClasses) {
    EXPECT_TRUE(posted.count(cls)) << cls << " was not found\n" << report;
    for (auto [it, end] = posted.equal_range(cls); it != end; ++it) EXPECT_EQ(it->second, top) << cls;
  }
  const std::string child = "child " + std::to_string(kPostedToChild);
  EXPECT_TRUE(std::any_of(posted.begin(), posted.end(), [&](const auto& w) { return w.second == child; }))
      << "no child window got every number\n" << report;
}

bool Answers(HWND h) {
  DWORD_PTR answer = 0;
  return SendMessageTimeoutA(h, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer) != 0;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// After the stranger: alive, answering, no crash dialog, the same windows.
void ExpectUnmoved(Process& p, HWND answering, const std::string& exe, const std::vector<Shown>& before,
                   const std::string& report) {
  EXPECT_TRUE(Has(report, "exit 0\n")) << report;
  EXPECT_TRUE(Has(report, "posted ")) << report;
  EXPECT_FALSE(p.Ended(0)) << report;
  EXPECT_TRUE(Answers(answering)) << report;
  EXPECT_FALSE(CrashDialogFor(exe));
  std::vector<Shown> after = ShownWindows(p.Id());
  EXPECT_EQ(Describe(after), Describe(before));
}

// Until the thread of a visible window has worked through every message posted to it so
// far: the system makes WM_PAINT only once no posted message is left in the queue, so a
// window made invalid from here is painted (valid again) only after the backlog.
bool WorkedThroughItsQueue(HWND visible) {
  if (!InvalidateRect(visible, nullptr, FALSE)) return false;
  return WaitFor([&] { return !GetUpdateRect(visible, nullptr, FALSE); }, kDrainMs);
}

HWND ListOf(HWND main, int which) {
  std::vector<HWND> lists;
  for (HWND h : testing_support::ChildWindows(main))
    if (sys::SameText(ClassOf(h), "ListBox")) lists.push_back(h);
  return which < (int)lists.size() ? lists[which] : nullptr;
}

// Client (or a build of it named by `exe`) logged in against a stand-in server, with a chat
// with the service contact opened from the friend list as a user does.
struct ClientWithAChat {
  stub::TServiceServer server;
  TWebStub web{"127.0.0.1", 0};
  AppFolder app{true, false};
  std::unique_ptr<Process> p;
  HWND main = nullptr, chat = nullptr;

  void Start(const char* exe) {
    ASSERT_EQ(server.Start("127.0.0.61", 8014), 8014);
    server.SetFollowUpDelay(0);
    web.Start();
    PointAtStandIns(app, "127.0.0.61", web.Port());
    ASSERT_TRUE(CopyFileA((BinFolder() + exe).c_str(), app.Exe().c_str(), FALSE));
    p = std::make_unique<Process>(app.Exe());
    HWND login = WaitForWindow(p->Id(), "TLoginFrm");
    ASSERT_NE(login, nullptr);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(login) != FALSE; }));
    TypeLogin(login, "10001", "demo");
    ASSERT_TRUE(WaitFor([&] { return (main = FindVisibleWindow(p->Id(), "TMainFrm")) != nullptr; }, 15000));
    ASSERT_TRUE(WaitFor([&] { return server.IsOnline(10001); }));
    HWND friends = ListOf(main, 0);
    ASSERT_NE(friends, nullptr);
    ASSERT_TRUE(WaitFor([&] { return SendMessageA(friends, LB_GETCOUNT, 0, 0) > 0; }));
    SendMessageA(friends, LB_SETCURSEL, 0, 0);
    RECT r{};
    SendMessageA(friends, LB_GETITEMRECT, 0, (LPARAM)&r);
    PostMessageA(friends, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(r.left + 5, r.top + 5));
    ASSERT_TRUE(WaitFor([&] { return (chat = FindVisibleWindow(p->Id(), "TChatFrm")) != nullptr; }));
    testing_support::PumpFor(300);  // whatever the opening posted has run
    ASSERT_TRUE(Answers(main));
  }
};

}  // namespace

TEST(Stranger, ClientLoggedInWithAChatOpenOutlivesEveryPostedNumber) {
  ClientWithAChat c;
  ASSERT_NO_FATAL_FAILURE(c.Start("Client.exe"));
  Process& p = *c.p;
  std::vector<Shown> before = ShownWindows(p.Id());
  int connections = c.server.Connections();

  std::string report = RunStranger(p.Id());
  ExpectReached(report, {"TMainFrm", "TChatFrm", "TApplication", "XSocketWindowClass", "TThreadSyncWindow"});
  ASSERT_TRUE(WorkedThroughItsQueue(c.main)) << report;
  ExpectUnmoved(p, c.main, "Client.exe", before, report);
  EXPECT_TRUE(Answers(c.chat));
  EXPECT_TRUE(c.server.IsOnline(10001)) << "the connection was closed";
  EXPECT_EQ(c.server.Connections(), connections);
  // Still steered by the user alone: closing the main window ends the program.
  PostMessageA(c.main, WM_CLOSE, 0, 0);
  EXPECT_TRUE(p.Ended(20000)) << "Client did not end when its main window was closed";
}

// The same client with the dispatch rule switched off: a posted WM_NOTIFY whose lParam is
// junk is taken for a notification's address, and the program falls over.
TEST(Stranger, MendAClientWithoutTheDispatchRuleFallsOver) {
  ClientWithAChat c;
  ASSERT_NO_FATAL_FAILURE(c.Start("ClientUnguarded.exe"));
  Process& p = *c.p;
  std::string report = RunStranger(p.Id(), kNotifyOnly);
  bool fellOver = WaitFor([&] { return p.Ended(0) || !c.server.IsOnline(10001) || CrashDialogFor("Client.exe"); }, 30000);
  EXPECT_TRUE(fellOver) << "the client without the rule outlived junk notifications\n" << report;
}

TEST(Stranger, DunmereWithItsQuestionShownOutlivesEveryPostedNumber) {
  AppFolder app{true, false};
  ASSERT_TRUE(CopyFileA((BinFolder() + "Dunmere.exe").c_str(), app.File("Dunmere.exe").c_str(), FALSE));
  sys::ForceDirectories(app.File("Bak"));
  CreateLocalDatabase(false, app.File("Bak\\LocalConfig.mdb"), kDatabasePassword);
  Process p(app.File("Dunmere.exe"));
  HWND window = WaitForWindow(p.Id(), "TDataBackFrm");
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(window) != FALSE; }));
  PostClick(FindChildByText(window, "Button", "确定"));
  std::string question;
  HWND box = WaitForMessageBox(p.Id(), question);
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(Has(question, "确认要执行还原操作吗?")) << question;
  std::vector<Shown> before = ShownWindows(p.Id());

  std::string report = RunStranger(p.Id());
  ExpectReached(report, {"TDataBackFrm", "#32770", "TThreadSyncWindow"});
  ASSERT_TRUE(WorkedThroughItsQueue(box)) << report;
  ExpectUnmoved(p, window, "Dunmere.exe", before, report);
  EXPECT_TRUE(IsWindow(box));
  // The question still ends on its own button.
  PostMessageA(box, WM_COMMAND, IDNO, 0);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(box); }, 10000)) << "the question did not end on 否";
}

// The class left out above falls over in a program with nothing of ours in it (COM on its
// thread and a message box): were it to outlive the junk, leaving it out would hide a fault.
TEST(Stranger, BareBoxFallsOverAtWinesOwnApartmentWindow) {
  Process p(BinFolder() + "BareBox.exe");
  std::string text;
  ASSERT_NE(WaitForMessageBox(p.Id(), text), nullptr);
  ASSERT_TRUE(WaitFor([&] { return WaitForMessageWindow(p.Id(), kLeftOut, 0) || WaitForWindow(p.Id(), kLeftOut, 0); }))
      << "the bare program has no " << kLeftOut;
  std::string report = RunStranger(p.Id(), kUserRange, std::string("only:") + kLeftOut);
  std::multimap<std::string, std::string> posted = PostedTo(report);
  ASSERT_EQ(posted.count(kLeftOut), 1u) << report;
  EXPECT_EQ(posted.find(kLeftOut)->second, "top 256") << report;
  bool fellOver = WaitFor([&] {
    return (p.Ended(0) && p.ExitCode() == (DWORD)EXCEPTION_ACCESS_VIOLATION) || CrashDialogFor("BareBox.exe");
  }, 30000);
  EXPECT_TRUE(fellOver) << "the bare program outlived junk posted to " << kLeftOut << "\n" << report;
}
