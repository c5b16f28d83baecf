/*
 * Runs every TSimpleTimer on one shared message window: the first timer object created makes the
 * process-wide handler through Acquire, and Release frees it along with the last object. Start
 * sets a system timer on that window whose identifier is the timer's own address, and WndProc
 * turns each WM_TIMER back into that object. It calls the object's handler only while the object
 * is still registered and its pace admits the tick.
 */
#include "widgets/SimpleTimer.h"

#include "platform/rtl/MessageWindow.h"
#include "platform/rtl/WndProcGuard.h"

namespace {
const char kWindowClass[] = "KarvSimpleTimerWindow";
}  // namespace

TSimpleTimerHandler::TSimpleTimerHandler() = default;

HWND TSimpleTimerHandler::Window() {
  // Made with the first start: the program's timers mostly wait for an event, and a window
  // made before the first paint delays it.
  if (window_) return window_;
  // A message-only window: it needs nothing but its timer messages, and a top-level one
  // would also get a window of the display server.
  window_ = CreateMessageWindow(kWindowClass, GuardedWndProc<&TSimpleTimerHandler::WndProc>);
  return window_;
}

TSimpleTimerHandler::~TSimpleTimerHandler() {
  if (window_) DestroyWindow(window_);
}

std::unique_ptr<TSimpleTimerHandler>& TSimpleTimerHandler::Holder() {
  static std::unique_ptr<TSimpleTimerHandler> holder;
  return holder;
}

// Registration happens in every constructor, before any start, so the handler's lifetime follows
// the objects and not the running timers.
TSimpleTimerHandler& TSimpleTimerHandler::Acquire(TSimpleTimer* timer) {
  auto& holder = Holder();
  if (!holder) holder.reset(new TSimpleTimerHandler());
  holder->timers_.insert(timer);
  return *holder;
}

void TSimpleTimerHandler::Release(TSimpleTimer* timer) {
  auto& holder = Holder();
  if (!holder) return;
  holder->timers_.erase(timer);
  // Freeing the handler with the last object also destroys its window.
  if (holder->timers_.empty()) holder.reset();
}

LRESULT CALLBACK TSimpleTimerHandler::WndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_TIMER) {
    TSimpleTimerHandler* self = Instance();
    // The identifier given to SetTimer is the object's address, so the tick carries its timer.
    auto* timer = reinterpret_cast<TSimpleTimer*>(wp);
    if (self && self->window_ == h && self->timers_.count(timer) && timer->pace_.Admit() && timer->onTimer_)
      timer->onTimer_(timer);
    return 0;
  }
  return DefWindowProcA(h, msg, wp, lp);
}

// ---------------------------------------------------------------- TSimpleTimer

TSimpleTimer::TSimpleTimer() : handler_(TSimpleTimerHandler::Acquire(this)) {}

TSimpleTimer::TSimpleTimer(uint32_t interval, TNotifyEvent onTimer)
    : handler_(TSimpleTimerHandler::Acquire(this)), interval_(interval), onTimer_(std::move(onTimer)) {}

TSimpleTimer::~TSimpleTimer() {
  if (running_) Stop(true);
  // Stopping comes before release, so the window still exists while its system timer is killed.
  TSimpleTimerHandler::Release(this);
}

bool TSimpleTimer::Start() {
  if (interval_ == 0) return false;
  if (running_) Stop(true);
  HWND window = handler_.Window();
  if (!window || !SetTimer(window, Id(), interval_, nullptr)) return false;
  pace_.Set(interval_);
  running_ = true;
  // Counts the system timers that are set; Stop lowers it only when KillTimer succeeds.
  ++handler_.running_;
  return true;
}

bool TSimpleTimer::Stop(bool markStopped) {
  if (markStopped) running_ = false;
  pace_.Clear();
  if (!handler_.window_ || !KillTimer(handler_.window_, Id())) return false;
  if (handler_.running_ > 0) --handler_.running_;
  return true;
}

void TSimpleTimer::SetActive(bool on) {
  if (on) Start();
  else Stop(true);
}

void TSimpleTimer::SetInterval(uint32_t value) {
  if (value == interval_) return;
  interval_ = value;
  if (!running_) return;
  // An interval of 0 kills the system timer but leaves running_ true. A later non-zero value then
  // restarts it: 500, then 0, then 250 ends running at 250.
  if (value != 0) Start();
  else Stop(false);
}

void TSimpleTimer::SetOnTimer(TNotifyEvent handler) {
  onTimer_ = std::move(handler);
  // With the handler empty the timer keeps its running mark, so Active stays true.
  if (!onTimer_ && running_) Stop(false);
}
