// Which window messages reach this library's handlers, by where they came from. Any program
// on the desktop can post any number to any of our windows, and another thread can send one:
// a message whose parameters are addresses, or that belongs to the library itself, is taken
// only from a source that cannot forge it.
//
// - The notifications that carry a structure's address (WM_NOTIFY, WM_DRAWITEM, ...) are
//   taken only as a send from the window's own thread, which is how controls give them.
// - The library's own messages (CM_*) likewise; the reflected notifications (CN_*) arrive
//   through Perform only, never as a window message from any source.
// - WM_COPYDATA is never posted: the system only sends it, copying its data across.
// - Everything else passes; a handler of a program-range number guards it itself (a token,
//   a set of the records it queued).
//
// Messages from the queue are filtered by a GUI thread's TDispatchGuard (a hook that turns a
// refused message into WM_NULL before any window procedure, ours or the system's, or a modal
// loop sees it); sends are judged where they enter our window procedures (MessageAdmitted),
// by the source the guard saw them come from.
#pragma once
#include <windows.h>

#include <vector>

enum class TMessageSource { Queue, ThisThread, OtherThread };

// The rule itself: whether `msg` from `source` may reach a handler.
bool MessageReachesHandlers(UINT msg, TMessageSource source);
// For a window procedure: the source of the message it is running now (a send from this
// thread or another; posted messages were filtered before dispatch). Without a guard on the
// thread, InSendMessageEx decides, which takes a send this thread makes while it handles
// another thread's for that thread's too.
TMessageSource CurrentSendSource(HWND h, UINT msg, WPARAM wp, LPARAM lp);
// MessageReachesHandlers(msg, CurrentSendSource(...)).
bool MessageAdmitted(HWND h, UINT msg, WPARAM wp, LPARAM lp);

// While it lives, posted messages the rule refuses are emptied on the thread that made it,
// for every window of that thread, and the source of each send is kept while it runs. One
// per GUI thread; made and destroyed on that thread.
class TDispatchGuard {
 public:
  TDispatchGuard();
  ~TDispatchGuard();
  TDispatchGuard(const TDispatchGuard&) = delete;
  TDispatchGuard& operator=(const TDispatchGuard&) = delete;

  struct TSend {
    HWND Window;
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    bool OtherThread;
  };
  // The sends running now on this thread, outermost first.
  std::vector<TSend> Sends;

 private:
  HHOOK getMessage_ = nullptr, callWndProc_ = nullptr, callWndProcRet_ = nullptr;
  TDispatchGuard* previous_ = nullptr;
};
