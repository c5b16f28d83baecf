// The queue of connection outcomes; see OutcomeQueue.h.
#include "client/OutcomeQueue.h"

#include "platform/rtl/MessageWindow.h"
#include "platform/rtl/WndProcGuard.h"

namespace {
// Carries nothing: what it stands for is in the queue, so one posted by another program
// only runs early what is queued anyway.
constexpr UINT kRunOutcomes = WM_APP + 55;
}  // namespace

TOutcomeQueue::TOutcomeQueue() = default;

bool TOutcomeQueue::MakeWindow() {
  // With the first outcome: a window that never hears from the connection needs none.
  if (window_) return true;
  window_ = CreateMessageWindow("KarvOutcomeWindow", GuardedWndProc<&Proc>);
  if (window_) SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  return window_ != nullptr;
}

TOutcomeQueue::~TOutcomeQueue() {
  if (window_) {
    SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
}

void TOutcomeQueue::Post(std::function<void()> act) {
  waiting_.push_back(std::move(act));
  if (posted_ || running_) return;  // the post under way, or the run under way, takes it
  // Without a window of its own (the system made none) it runs at once rather than never.
  if (MakeWindow() && PostMessageA(window_, kRunOutcomes, 0, 0)) {
    posted_ = true;
    return;
  }
  RunWaiting();
}

LRESULT CALLBACK TOutcomeQueue::Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg != kRunOutcomes) return DefWindowProcA(h, msg, wp, lp);
  if (auto* queue = reinterpret_cast<TOutcomeQueue*>(GetWindowLongPtrA(h, GWLP_USERDATA))) {
    queue->posted_ = false;
    queue->RunWaiting();
  }
  return 0;
}

void TOutcomeQueue::RunWaiting() {
  // One at a time: a post taken inside an outcome's box finds this run under way, which
  // takes the next once the box is gone. The stack holds one outcome, however many come.
  if (running_) return;
  running_ = true;
  struct Done {
    TOutcomeQueue& queue;
    TLifeMark::TWatch alive;
    ~Done() {
      if (alive.Gone()) return;
      queue.running_ = false;
      // Left by an outcome that failed: the rest still run, from the loop.
      if (!queue.waiting_.empty() && !queue.posted_ && queue.window_)
        queue.posted_ = PostMessageA(queue.window_, kRunOutcomes, 0, 0) != FALSE;
    }
  } done{*this, life_.Watch()};
  while (!waiting_.empty()) {
    std::function<void()> act = std::move(waiting_.front());
    waiting_.pop_front();
    act();
    if (done.alive.Gone()) return;
  }
}
