/*
 * The constructor walks the calling thread's top-level windows with EnumThreadWindows, handing
 * itself to DisableOne through the LPARAM; DisableOne records each window it disables, and the
 * destructor enables only that list again. TTaskModal notes the active window before taking its
 * hold.
 */
#include "platform/rtl/TaskWindows.h"

TTaskWindowsDisabled::TTaskWindowsDisabled(HWND keep) : keep_(keep), thread_(GetCurrentThreadId()) {
  EnumThreadWindows(thread_, DisableOne, reinterpret_cast<LPARAM>(this));
}

BOOL CALLBACK TTaskWindowsDisabled::DisableOne(HWND h, LPARAM self) {
  auto* d = reinterpret_cast<TTaskWindowsDisabled*>(self);
  if (h != d->keep_ && IsWindowVisible(h) && IsWindowEnabled(h)) {
    EnableWindow(h, FALSE);
    d->disabled_.push_back(h);
  }
  return TRUE;
}

TTaskWindowsDisabled::~TTaskWindowsDisabled() {
  // A window freed meanwhile is gone, and its handle may name another program's window now.
  for (HWND h : disabled_)
    if (IsWindow(h) && GetWindowThreadProcessId(h, nullptr) == thread_) EnableWindow(h, TRUE);
}

TTaskModal::TTaskModal() : active_(GetActiveWindow()) { hold_.emplace(); }

TTaskModal::~TTaskModal() {
  // Released first: a window that is still disabled cannot be made active.
  hold_.reset();
  if (active_ && IsWindow(active_) && IsWindowVisible(active_) && IsWindowEnabled(active_)) SetActiveWindow(active_);
}
