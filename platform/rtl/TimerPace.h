// Whether a WM_TIMER is the system's own tick of a timer of ours. Any program can post
// WM_TIMER with any identifier to any window, also a message-only one; the system's tick of a
// set timer never comes before the timer's time. A timer window asks Admit() for each
// WM_TIMER that names its timer and acts only on a yes.
//
// The time is kept as the earliest moment the next tick can come: a tick the system hands
// over late does not move the next one later than the system does, so no real tick is
// refused. Threads: the thread of the timer's window.
#pragma once
#include <windows.h>

#include <cstdint>

class TTimerPace {
 public:
  // The system timer was set (again) just now with this interval.
  void Set(uint32_t intervalMs) {
    interval_ = intervalMs;
    due_ = GetTickCount() + intervalMs;
    set_ = true;
  }
  // The system timer was killed: no tick of it can come.
  void Clear() { set_ = false; }
  bool IsSet() const { return set_; }
  // A WM_TIMER naming this timer has arrived now: true when it can be the system's tick (and
  // then the next one is expected an interval on).
  bool Admit() {
    if (!set_) return false;
    DWORD now = GetTickCount();
    if (int32_t(now - due_) < -kGranularityMs) return false;
    due_ += interval_;
    if (int32_t(now - due_) > 0) due_ = now;
    return true;
  }

 private:
  // The system clock and the system's timers run in steps of up to this much.
  static constexpr int32_t kGranularityMs = 32;
  bool set_ = false;
  DWORD due_ = 0;
  uint32_t interval_ = 0;
};
