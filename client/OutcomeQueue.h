// What the server connection told a window, acted on from that window's message loop, one
// at a time. The connection's events run inside the socket's notification: a handler that
// shows a box there runs a message loop of its own, in which the next notification brings
// the next box, nested without bound, while the window under them stays usable. So an event
// only queues what it learned; the queue posts itself a message, and whatever loop runs next
// (the window's modal loop, a box's) takes it. An outcome under way (its box is up) lets the
// next wait until it is done.
// GUI thread only. The window that owns it frees it; an outcome still waiting then goes with
// it, and one under way finishes without the queue.
#pragma once
#include <windows.h>

#include <deque>
#include <functional>

#include "platform/rtl/LifeMark.h"

class TOutcomeQueue {
 public:
  TOutcomeQueue();
  ~TOutcomeQueue();
  TOutcomeQueue(const TOutcomeQueue&) = delete;
  TOutcomeQueue& operator=(const TOutcomeQueue&) = delete;

  // Queues `act`, to run after the current message is done and after those queued before.
  void Post(std::function<void()> act);
  // Whether an outcome waits to run (not counting one that runs now).
  bool Pending() const { return !waiting_.empty(); }

 private:
  static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
  bool MakeWindow();
  void RunWaiting();

  HWND window_ = nullptr;
  std::deque<std::function<void()>> waiting_;
  bool running_ = false;
  bool posted_ = false;
  TLifeMark life_;
};
