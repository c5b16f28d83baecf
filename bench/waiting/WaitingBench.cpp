// bench_waiting: a flood of chat messages from one friend through the real Client.exe, logged
// in to the stand-in server, at N = 100 and N = 1000 (the cost per message should not grow
// with N):
// - taking: N live messages arrive with no chat window open and wait behind the tray icon;
//   from the first sent to the last taken (a friend coming online after them shows it).
//   Target: at least 1000 a second.
// - opening: the hot key opens them. From the key to the last one shown in the chat window.
//   Target: 1000 in at most 2 s. Meanwhile another thread asks the main window for an answer
//   again and again: the longest wait for one says whether Client paints and answers while
//   it works.
// - the key right after the flood, as a user presses it: 1000 more are sent and the hot key
//   is pressed as soon as they are, not once they have all been taken; from the key to the
//   last one shown. Target: at most 2 s.
// - arriving: with that chat window open, N more messages are sent; from the first sent to
//   the last shown. Target: at least 500 a second.
// - closing: the chat window of both rounds (4 lines a message) is closed, which stores its
//   conversation; from the close until the main window answers again. Target: 2000 messages
//   in at most 1 s, well inside the time a session's end leaves.
// The baseline, in the same run: the same entries appended to a bare rich edit of this
// process, with the same attributes, as a program that did only that would.
#include <windows.h>
#include <richedit.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/ServiceProtocol.h"
#include "core/ServiceReplies.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "bench/support/LoggedIn.h"
#include "tests/client/ClientProcess.h"
#include "tests/client/StandIns.h"
#include "tools/serviceserver/ServiceBodies.h"

using namespace client_test;
using bench_login::Ask;

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kServerAddress = "127.0.0.78";
constexpr uint32_t kAccount = 10001, kFriend = 10002;
const int kSizes[] = {100, 1000};
constexpr double kLimit = 300;
// A session's end leaves the program a few seconds for all it stores.
constexpr double kCloseLimit = 1.0;

double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// The text of message `i` of a round: short, as people chat, with a token to find it by.
std::string MessageText(const char* round, int i, int n) {
  char t[64];
  std::snprintf(t, sizeof t, "%s %04d/%d ok", round, i, n);
  return t;
}

std::string ChatFrames(const char* round, int n) {
  std::string frames;
  for (int i = 1; i <= n; ++i)
    frames += stub::Frame(proto::ChatMsg, stub::ChatBody(0, 1, BuildFormattedText(10, "宋体", 0, MessageText(round, i, n)),
                                                          std::to_string(kFriend), dt::Now()));
  return frames;
}

// The rich edit answers WM_GETTEXT across processes, not WM_GETTEXTLENGTH.
std::string TextOfEdit(HWND edit) {
  std::string s(1 << 22, '\0');
  LRESULT got = Ask(edit, WM_GETTEXT, (WPARAM)s.size(), (LPARAM)s.data());
  s.resize(got > 0 ? std::min((size_t)got, s.size()) : 0);
  return s;
}

// The conversation of a chat window: its top left rich edit (the send box lies below it, the
// history pane to its right). Not told by its read-only style, which a burst of entries lifts
// while it is appended.
HWND Conversation(HWND chat) {
  HWND best = nullptr;
  RECT bestRect{};
  FindChild(chat, [&](HWND h) {
    if (sys::SameText(ClassOf(h).substr(0, 8), "RichEdit")) {
      RECT r;
      GetWindowRect(h, &r);
      if (!best || r.left < bestRect.left || (r.left == bestRect.left && r.top < bestRect.top)) best = h, bestRect = r;
    }
    return false;
  });
  return best;
}

// Every message of the round shown once, in order.
bool AllShownInOrder(const std::string& text, const char* round, int n) {
  size_t at = 0;
  for (int i = 1; i <= n; ++i) {
    size_t next = text.find(MessageText(round, i, n), at);
    if (next == std::string::npos) return false;
    at = next + 1;
  }
  return text.find(MessageText(round, n, n), at) == std::string::npos;
}

// Until the last message of the round shows in `edit`; seconds from `start`, or -1. The
// line count is cheap to ask for; the text is read only once it could hold the last entry
// (each entry adds two lines at least to the `linesBefore` the edit had; an empty one has 1).
double UntilShown(HWND edit, const char* round, int n, LRESULT linesBefore, Clock::time_point start, double limit) {
  const std::string last = MessageText(round, n, n);
  const LRESULT readAt = linesBefore + 2 * n - 1;
  LRESULT readLines = -1;
  auto readTime = Clock::now();
  while (Since(start) < limit) {
    LRESULT now = Ask(edit, EM_GETLINECOUNT, 0, 0, 1000);
    if (now >= readAt && (now != readLines || Since(readTime) > 0.05)) {
      double at = Since(start);
      if (TextOfEdit(edit).find(last) != std::string::npos) return at;
      readLines = now;
      readTime = Clock::now();
    }
    Sleep(2);
  }
  return -1;
}

// The rows of the stored conversations, read from the personal database as another
// program would; -1 when it cannot be read.
int StoredRows(const AppFolder& app) {
  sqlite3* db = nullptr;
  int rows = -1;
  std::string path = sys::AnsiToUtf8(app.File("DataConfig\\LocalConfig.mdb"));
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 20000);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "select count(*) from ChatMsg", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      rows = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return rows;
}

// Asks `window` for an answer without a break while it lives; the longest wait in ms.
class AnswerWatch {
 public:
  explicit AnswerWatch(HWND window) : thread_([this, window] {
      while (!stop_) {
        auto t = Clock::now();
        DWORD_PTR r = 0;
        SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &r);
        longest_ = std::max(longest_.load(), Since(t) * 1000);
        Sleep(5);
      }
    }) {}
  ~AnswerWatch() { Stop(); }
  double Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return longest_;
  }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<double> longest_{0};
  std::thread thread_;
};

// The same entries as the chat window shows them, appended to a bare rich edit of the same
// size: seconds per entry.
double BareAppendSeconds(const char* round, int n, int width, int height) {
  LoadLibraryA("riched20.dll");
  HWND top = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 40, 40, width + 20, height + 20, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
  HWND edit = CreateWindowExA(WS_EX_CLIENTEDGE, RICHEDIT_CLASSA, "",
                              WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY, 0, 0,
                              width, height, top, nullptr, GetModuleHandleA(nullptr), nullptr);
  SendMessageA(edit, EM_EXLIMITTEXT, 0, 0x7FFFFFF0);
  CHARFORMATA cf{};
  cf.cbSize = sizeof cf;
  cf.dwMask = CFM_FACE | CFM_SIZE | CFM_COLOR | CFM_CHARSET;
  std::strcpy(cf.szFaceName, "宋体");
  cf.yHeight = 200;
  cf.bCharSet = GB2312_CHARSET;
  UpdateWindow(top);
  auto start = Clock::now();
  for (int i = 1; i <= n; ++i) {
    std::string entry = std::string(i > 1 ? "\r\n" : "") + "演示二号  " + dt::DateTimeToStr(dt::Now()) + "\r\n    " +
                        MessageText(round, i, n);
    SendMessageA(edit, EM_SETSEL, -1, -1);
    SendMessageA(edit, EM_SETCHARFORMAT, SCF_SELECTION, (LPARAM)&cf);
    SendMessageA(edit, EM_REPLACESEL, FALSE, (LPARAM)entry.c_str());
    SendMessageA(edit, WM_VSCROLL, SB_BOTTOM, 0);
  }
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  UpdateWindow(top);
  double s = Since(start) / n;
  DestroyWindow(top);
  return s;
}

}  // namespace

int main() {
  bench_login::LoggedIn client;
  if (!client.Start("bench_waiting", kServerAddress, kAccount)) return 1;
  StandIns& standIns = client.standIns;
  Process& p = *client.process;
  HWND main = client.main, friends = client.friends;
  const AppFolder& app = client.app;

  bool met = true;
  uint32_t marker = 30000;
  for (int n : kSizes) {
    // The messages wait: a friend coming online after them shows they have all been taken.
    LRESULT before = Ask(friends, LB_GETCOUNT);
    const std::string frames = ChatFrames("wait", n) + stub::Frame(proto::FriendOnline,
                                                                   stub::FriendRecordBody(stub::SampleFriend(++marker, "c", "m", 1)));
    auto start = Clock::now();
    standIns.server.SendToAccount(kAccount, frames);
    if (!WaitFor([&] { return Ask(friends, LB_GETCOUNT, 0, 0, 1000) > before; }, 60000)) {
      std::fprintf(stderr, "bench_waiting: the %d messages were not taken\n", n);
      return 1;
    }
    const double taken = Since(start);
    std::printf("N = %d: taking them with no chat window open %.3f s, %.0f a second\n", n, taken, n / taken);
    if (n == 1000) {
      std::printf("taking 1000 with no chat window open: %.0f a second (target >= 1000)\n", n / taken);
      met = met && n / taken >= 1000;
    }
    // Opening them.
    start = Clock::now();
    PostMessageA(main, WM_HOTKEY, 0, 0);
    AnswerWatch watch(main);
    HWND chat = nullptr;
    WaitFor([&] { return (chat = FindVisibleWindow(p.Id(), "TChatFrm")) != nullptr; }, 60000);
    HWND edit = chat ? Conversation(chat) : nullptr;
    double opened = edit ? UntilShown(edit, "wait", n, 1, start, kLimit) : -1;
    double longest = watch.Stop();
    if (opened < 0) {
      std::string t = edit ? TextOfEdit(edit) : "";
      std::fprintf(stderr, "bench_waiting: the %d waiting messages were not all shown (chat %p, conversation %p, %zu bytes, %ld lines: ...%s)\n", n,
                   (void*)chat, (void*)edit, t.size(), (long)Ask(edit, EM_GETLINECOUNT), t.substr(t.size() > 200 ? t.size() - 200 : 0).c_str());
      return 1;
    }
    // Arriving with the window open.
    LRESULT lines = Ask(edit, EM_GETLINECOUNT);
    start = Clock::now();
    standIns.server.SendToAccount(kAccount, ChatFrames("live", n));
    double arrived = UntilShown(edit, "live", n, lines, start, kLimit);
    std::string text = TextOfEdit(edit);
    bool whole = AllShownInOrder(text, "wait", n) && AllShownInOrder(text, "live", n);
    RECT r{};
    GetClientRect(edit, &r);
    double bare = BareAppendSeconds("bare", n, r.right, r.bottom);
    std::printf("  opening %.3f s, %.2f ms a message, %.1f x a bare rich edit's append (%.3f ms); longest "
                "wait for an answer meanwhile %.0f ms\n",
                opened, opened * 1000 / n, opened / n / bare, bare * 1000, longest);
    if (arrived < 0) {
      std::printf("  arriving: not all shown within %.0f s\n", kLimit);
      met = false;
    } else {
      std::printf("  arriving with the chat window open: %.3f s, %.0f a second, %.1f x a bare rich edit's append\n",
                  arrived, n / arrived, arrived / n / bare);
    }
    if (!whole) {
      std::printf("  not every message shown once and in order\n");
      met = false;
    }
    if (n == 1000) {
      std::printf("opening 1000 waiting messages: %.3f s (target <= 2.000)\n", opened);
      std::printf("1000 arriving with the chat window open: %.0f a second (target >= 500)\n",
                  arrived > 0 ? n / arrived : 0.0);
      met = met && opened <= 2.0 && arrived > 0 && n / arrived >= 500;
    }
    // The next round opens a window of its own. Closing stores the conversation, a row a
    // line; the main window answers again once that is done.
    const int rowsBefore = StoredRows(app);
    start = Clock::now();
    PostMessageA(chat, WM_CLOSE, 0, 0);
    if (!WaitFor([&] { return !IsWindow(chat); }, (int)kLimit * 1000)) {
      std::fprintf(stderr, "bench_waiting: the chat window did not close\n");
      return 1;
    }
    Ask(main, WM_NULL, 0, 0, (UINT)kLimit * 1000);
    double closed = Since(start);
    std::printf("  closing the conversation: %.3f s, %d lines stored\n", closed, StoredRows(app) - rowsBefore);
    if (n == 1000) {
      std::printf("closing a conversation of 2000 messages: %.3f s (target <= %.3f)\n", closed, kCloseLimit);
      met = met && closed <= kCloseLimit;
    }
  }
  // The key right after the flood: the messages are still being taken when it comes.
  {
    const int n = 1000;
    // A friend coming online just before them shows the flood has begun to come in: the
    // user saw the tray blink.
    LRESULT before = Ask(friends, LB_GETCOUNT);
    standIns.server.SendToAccount(kAccount, stub::Frame(proto::FriendOnline, stub::FriendRecordBody(stub::SampleFriend(
                                                                                 ++marker, "c", "m", 1))) +
                                                ChatFrames("rush", n));
    if (!WaitFor([&] { return Ask(friends, LB_GETCOUNT, 0, 0, 1000) > before; }, 60000)) return 1;
    auto start = Clock::now();
    PostMessageA(main, WM_HOTKEY, 0, 0);
    HWND chat = nullptr;
    WaitFor([&] { return (chat = FindVisibleWindow(p.Id(), "TChatFrm")) != nullptr; }, 60000);
    HWND edit = chat ? Conversation(chat) : nullptr;
    double shown = edit ? UntilShown(edit, "rush", n, 1, start, kLimit) : -1;
    bool whole = edit && AllShownInOrder(TextOfEdit(edit), "rush", n);
    std::printf("the hot key right after 1000 messages: all shown %.3f s after the key (target <= 2.000)%s\n", shown,
                whole ? "" : "; not every message shown once and in order");
    met = met && shown >= 0 && shown <= 2.0 && whole;
  }
  client.Quit();
  std::printf("%s\n", met ? "every target met" : "a target NOT met");
  return 0;
}
