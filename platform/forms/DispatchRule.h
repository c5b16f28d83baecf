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
// by the source platform/rtl/SendSource finds for them.
#pragma once
#include <windows.h>

#include <memory>

#include "platform/rtl/SendSource.h"

// The rule itself: whether `msg` from `source` may reach a handler.
bool MessageReachesHandlers(UINT msg, TMessageSource source);
// For a window procedure of ours, on entry: MessageReachesHandlers(msg, the source of the
// message it runs now) (send_source::OnEntry; posted messages were filtered before dispatch).
bool MessageAdmitted(HWND h, UINT msg, WPARAM wp, LPARAM lp);

// While it lives, posted messages the rule refuses are emptied on the thread that made it,
// for every window of that thread, and the exact source of a send is found (see
// send_source). One per GUI thread; made and destroyed on that thread.
class TDispatchGuard {
 public:
  TDispatchGuard();
  ~TDispatchGuard();
  TDispatchGuard(const TDispatchGuard&) = delete;
  TDispatchGuard& operator=(const TDispatchGuard&) = delete;

 private:
  HHOOK getMessage_ = nullptr;
  std::unique_ptr<send_source::TSendRecording> recording_;
};
