// Which message numbers, from which source, reach the handlers of the library's windows:
// the rule as a table, and the same rows through real windows (a form of ours, and a system
// button under a subclass thunk) fed from the queue, this thread, another thread, and a
// send this thread makes while it serves another thread's.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "platform/forms/DispatchRule.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Messages.h"
#include "platform/forms/WindowSubclass.h"
#include "platform/rtl/MessageWindow.h"
#include "platform/rtl/SendSource.h"
#include "platform/rtl/WndProcGuard.h"
#include "tests/support/TestApplication.h"
#include "tests/support/TestSupport.h"

namespace {
using S = TMessageSource;
constexpr UINT kNestedAsk = WM_APP + 0x77;  // asks the form to send itself a notification

struct Row {
  UINT msg;
  bool queue, thisThread, otherThread;
};
// From the rule: pointer notifications and library messages only as a send from the own
// thread, reflected notifications never as a window message, copy-data never posted, the
// rest (system and program ranges) from anywhere.
const Row kRows[] = {
    {WM_NOTIFY, false, true, false},       {WM_DRAWITEM, false, true, false},
    {WM_MEASUREITEM, false, true, false},  {WM_COMPAREITEM, false, true, false},
    {WM_DELETEITEM, false, true, false},   {WM_COPYDATA, false, true, true},
    {CM_BASE, false, true, false},         {CM_MOUSEENTER, false, true, false},
    {CM_WINDOWMADE, false, true, false},   {CN_BASE - 1, false, true, false},
    {CN_BASE, false, false, false},        {CN_NOTIFY, false, false, false},
    {CN_MEASUREITEM, false, false, false}, {0xBFFF, false, false, false},
    {0xC000, true, true, true},            {CM_BASE - 1, true, true, true},
    {WM_APP + 0x101, true, true, true},    {WM_USER + 1, true, true, true},
    {WM_COMMAND, true, true, true},        {WM_PAINT, true, true, true},
};

TEST(DispatchRule, TableOfNumbersAndSources) {
  for (const Row& r : kRows) {
    SCOPED_TRACE(testing::Message() << "0x" << std::hex << r.msg);
    EXPECT_EQ(MessageReachesHandlers(r.msg, S::Queue), r.queue);
    EXPECT_EQ(MessageReachesHandlers(r.msg, S::ThisThread), r.thisThread);
    EXPECT_EQ(MessageReachesHandlers(r.msg, S::OtherThread), r.otherThread);
  }
}

constexpr UINT kEchoAsk = WM_APP + 0x78;  // asks the form to send `echoTo` kEcho
constexpr UINT kEcho = WM_APP + 0x79;

// A form that notes every message its handlers get.
class TNotingForm : public TForm {
 public:
  using TForm::TForm;
  std::vector<UINT> seen;
  bool recordingSeen = false;  // the send hooks were in while it handled kNestedAsk
  HWND echoTo = nullptr;
  bool Saw(UINT msg) const { return std::count(seen.begin(), seen.end(), msg) > 0; }
  void WndProc(TMessage& m) override {
    seen.push_back(m.Msg);
    if (m.Msg == kNestedAsk) {
      NMHDR hdr{Handle(), 1, 0};
      SendMessageA(Handle(), WM_NOTIFY, 1, (LPARAM)&hdr);
      recordingSeen = send_source::Recording();
      return;
    }
    if (m.Msg == kEchoAsk) {
      SendMessageA(echoTo, kEcho, 0, 0);
      return;
    }
    if (m.Msg == WM_NOTIFY || (m.Msg >= CM_BASE && m.Msg <= 0xBFFF)) {
      // What a forged message would make a handler do.
      m.Result = m.LParam ? reinterpret_cast<NMHDR*>(m.LParam)->code + 1 : 1;
      return;
    }
    TForm::WndProc(m);
  }
};

struct Feed {
  HWND window;
  // Posts and waits until the queue has run it (a send from this thread queues behind it).
  void Post(UINT msg, LPARAM lp) const {
    ASSERT_TRUE(PostMessageA(window, msg, 0, lp));
    testing_support::PumpFor(0);
    MSG m;
    while (PeekMessageA(&m, window, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  }
  LRESULT SendHere(UINT msg, LPARAM lp) const { return SendMessageA(window, msg, 0, lp); }
  // Sent from a thread of its own; this thread serves it while it waits.
  LRESULT SendFromThread(UINT msg, LPARAM lp) const {
    LRESULT r = -1;
    bool done = false;
    std::thread t([&] {
      r = SendMessageA(window, msg, 0, lp);
      done = true;
    });
    testing_support::PumpUntil([&] { return done; });
    t.join();
    return r;
  }
};

TEST(DispatchRule, AFormsHandlersGetOnlyWhatTheRuleAdmits) {
  testing_support::TestApplication();
  TNotingForm form(nullptr);
  Feed feed{form.Handle()};
  NMHDR hdr{form.Handle(), 1, 41};
  const struct {
    UINT msg;
    bool posted, sentHere, sentFromThread;
  } rows[] = {
      {WM_NOTIFY, false, true, false},
      {CM_MOUSEENTER + 0x40, false, true, false},
      {CN_NOTIFY, false, false, false},
      {WM_APP + 0x300, true, true, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << "0x" << std::hex << r.msg);
    // A queued pointer would be junk; a sent one points at a real header.
    form.seen.clear();
    feed.Post(r.msg, 0x1234);
    EXPECT_EQ(form.Saw(r.msg), r.posted);
    form.seen.clear();
    feed.SendHere(r.msg, (LPARAM)&hdr);
    EXPECT_EQ(form.Saw(r.msg), r.sentHere);
    form.seen.clear();
    feed.SendFromThread(r.msg, (LPARAM)&hdr);
    EXPECT_EQ(form.Saw(r.msg), r.sentFromThread);
  }
  // Perform is the road of a reflected notification.
  form.seen.clear();
  EXPECT_EQ(form.Perform(CN_NOTIFY, 0, (LPARAM)&hdr), 42);
  EXPECT_TRUE(form.Saw(CN_NOTIFY));
}

TEST(DispatchRule, ASendThisThreadMakesWhileServingAnotherThreadsIsItsOwn) {
  testing_support::TestApplication();
  TNotingForm form(nullptr);
  Feed{form.Handle()}.SendFromThread(kNestedAsk, 0);
  EXPECT_TRUE(form.Saw(kNestedAsk));
  EXPECT_TRUE(form.Saw(WM_NOTIFY)) << "a control's notification given while another thread's send runs";
}

// The send hooks cost a round trip to the server on every send under Wine: they are in only
// while another thread's send is served, and out again once the thread is back in its loop.
TEST(DispatchRule, TheSendHooksAreInOnlyWhileAnotherThreadsSendIsServed) {
  testing_support::TestApplication();
  TNotingForm form(nullptr);
  Feed feed{form.Handle()};
  NMHDR hdr{form.Handle(), 1, 0};
  feed.SendHere(WM_NOTIFY, (LPARAM)&hdr);
  feed.SendHere(kNestedAsk, 0);
  EXPECT_FALSE(form.recordingSeen);
  EXPECT_FALSE(send_source::Recording());
  feed.SendFromThread(kNestedAsk, 0);
  EXPECT_TRUE(form.recordingSeen);
  EXPECT_TRUE(form.Saw(WM_NOTIFY));
  feed.Post(WM_APP + 0x300, 0);
  EXPECT_FALSE(send_source::Recording());
  // And in again for the next one.
  form.recordingSeen = false;
  form.seen.clear();
  feed.SendFromThread(kNestedAsk, 0);
  EXPECT_TRUE(form.recordingSeen);
  EXPECT_TRUE(form.Saw(WM_NOTIFY));
}

// A plain window procedure of ours (a tray icon's, a timer's) is where another thread's send
// may meet the program first: what its handler sends on is this thread's own.
LRESULT CALLBACK NotifyFormProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kNestedAsk) {
    auto* form = reinterpret_cast<TNotingForm*>(GetWindowLongPtrA(h, GWLP_USERDATA));
    NMHDR hdr{form->Handle(), 1, 0};
    return SendMessageA(form->Handle(), WM_NOTIFY, 1, (LPARAM)&hdr);
  }
  return DefWindowProcA(h, msg, wp, lp);
}

TEST(DispatchRule, AnotherThreadsSendMeetingAPlainWindowOfOursFirstMakesItsHandlersSendsOwn) {
  testing_support::TestApplication();
  TNotingForm form(nullptr);
  HWND plain = CreateMessageWindow("KarvTestNotifyForm", GuardedWndProc<&NotifyFormProc>);
  ASSERT_NE(plain, nullptr);
  SetWindowLongPtrA(plain, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&form));
  // Back in the loop after whatever ran before: nothing is recorded.
  Feed{form.Handle()}.Post(WM_APP + 0x300, 0);
  ASSERT_FALSE(send_source::Recording());
  EXPECT_EQ(Feed{plain}.SendFromThread(kNestedAsk, 0), 1);
  EXPECT_TRUE(form.Saw(WM_NOTIFY));
  DestroyWindow(plain);
}

// Thread B's send to the form makes the form send to B's window; B, waiting, serves that and
// sends the form a notification: a send from another thread inside one from another thread.
LRESULT CALLBACK EchoProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kEcho) {
    auto* form = reinterpret_cast<HWND>(GetWindowLongPtrA(h, GWLP_USERDATA));
    NMHDR hdr{form, 1, 0};
    return SendMessageA(form, WM_NOTIFY, 1, (LPARAM)&hdr);
  }
  return DefWindowProcA(h, msg, wp, lp);
}

TEST(DispatchRule, ASendFromAnotherThreadInsideAnotherThreadsSendIsRefused) {
  testing_support::TestApplication();
  TNotingForm form(nullptr);
  HWND window = form.Handle();
  bool done = false;
  std::thread b([&] {
    HWND echo = CreateMessageWindow("KarvTestEcho", EchoProc);
    SetWindowLongPtrA(echo, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    form.echoTo = echo;
    SendMessageA(window, kEchoAsk, 0, 0);
    DestroyWindow(echo);
    done = true;
  });
  testing_support::PumpUntil([&] { return done; });
  b.join();
  EXPECT_TRUE(form.Saw(kEchoAsk));
  EXPECT_FALSE(form.Saw(WM_NOTIFY));
}

TEST(DispatchRule, ASubclassHandlerGetsOnlyWhatTheRuleAdmits) {
  testing_support::TestApplication();
  HWND button = CreateWindowExA(0, "BUTTON", "b", WS_POPUP, 0, 0, 40, 20, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(button, nullptr);
  std::vector<UINT> seen;
  TWindowSubclass sub;
  auto proc = [&](HWND, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
    seen.push_back(msg);
    if (msg == WM_NOTIFY) return reinterpret_cast<NMHDR*>(lp)->code;
    return sub.CallPrevious(msg, wp, lp);
  };
  ASSERT_TRUE(sub.Install(button, TWindowSubclass::THandler(proc)));
  Feed feed{button};
  NMHDR hdr{button, 1, 7};
  auto saw = [&](UINT msg) { return std::count(seen.begin(), seen.end(), msg) > 0; };
  feed.Post(WM_NOTIFY, 0x1234);
  EXPECT_FALSE(saw(WM_NOTIFY));
  feed.SendFromThread(WM_NOTIFY, (LPARAM)&hdr);
  EXPECT_FALSE(saw(WM_NOTIFY));
  feed.Post(CN_DRAWITEM, 0x1234);
  EXPECT_FALSE(saw(CN_DRAWITEM));
  EXPECT_EQ(feed.SendHere(WM_NOTIFY, (LPARAM)&hdr), 7);
  EXPECT_TRUE(saw(WM_NOTIFY));
  sub.Restore();
  DestroyWindow(button);
}
}  // namespace
