// Where the message a window procedure runs now came from: a send from this thread, or one
// from another thread (of this program or any other). The system answers only whether the
// thread is serving another thread's send somewhere below (InSendMessageEx), which takes a
// send this thread makes meanwhile for the other thread's too. The exact answer needs every
// send recorded as it starts and ends (two thread hooks), but under Wine an installed hook of
// that kind costs round trips to the server on every sent message, and a skinned window sends
// thousands. So the hooks are installed only while the thread serves another thread's send,
// from the first of our window procedures that meets it, and removed once the thread serves
// none: the common path costs one look at the thread's state.
//
// Known limit: a send from another thread to a window none of ours (a system control's inner
// window) that sends on to ours is taken as arriving where it first meets ours.
//
// Threads: everything here acts on the calling thread alone.
#pragma once
#include <windows.h>

#include <memory>

enum class TMessageSource { Queue, ThisThread, OtherThread };

namespace send_source {

// For a window procedure of ours, on entry: the source of the message it runs (a send from
// this thread or another; posted messages are judged before dispatch). When the thread has
// begun to serve another thread's send since the last call, this message is taken for that
// send and recording starts here, if recording is enabled on the thread.
TMessageSource OnEntry(HWND h, UINT msg, WPARAM wp, LPARAM lp);

// Ends the recording when the thread serves no other thread's send any more: for a point
// where the thread is back in a message loop.
void SettleRecording();

// Enables the exact answer on the calling thread while it lives; the first on a thread owns
// the thread's records, a nested one adds nothing. Made and destroyed on that thread.
// Without one, the answer is the system's coarse one.
class TSendRecording {
 public:
  TSendRecording();
  ~TSendRecording();
  TSendRecording(const TSendRecording&) = delete;
  TSendRecording& operator=(const TSendRecording&) = delete;

  struct TState;

 private:
  std::unique_ptr<TState> own_;
};

// Whether the send hooks are installed on the calling thread now (for tests and benchmarks).
bool Recording();

}  // namespace send_source
