// A modal step's hold on the program's other windows: while a TTaskWindowsDisabled lives, the
// visible and enabled top-level windows of the calling thread (all but the one it keeps) are
// disabled, so nothing under a modal window or a box can be clicked, typed into or started
// again; when it goes, the windows it disabled are enabled again. Windows made meanwhile are
// left as they are, and a window disabled before is not enabled by it.
//
// Threads: made and destroyed on one thread; it touches only that thread's windows.
#pragma once
#include <windows.h>

#include <optional>
#include <vector>

class TTaskWindowsDisabled {
 public:
  explicit TTaskWindowsDisabled(HWND keep = nullptr);
  ~TTaskWindowsDisabled();
  TTaskWindowsDisabled(const TTaskWindowsDisabled&) = delete;
  TTaskWindowsDisabled& operator=(const TTaskWindowsDisabled&) = delete;

 private:
  static BOOL CALLBACK DisableOne(HWND h, LPARAM self);
  HWND keep_;
  DWORD thread_;
  std::vector<HWND> disabled_;
};

// A box or a system dialog of the program: the program's windows are held as above while it
// is up; afterwards the window that was active is active again (closing the box would give
// the activation to its owner, which may be hidden, or to no window of the program).
class TTaskModal {
 public:
  TTaskModal();
  ~TTaskModal();
  TTaskModal(const TTaskModal&) = delete;
  TTaskModal& operator=(const TTaskModal&) = delete;
  // The window that was active, the owner a system dialog asks for; nullptr for none.
  HWND Active() const { return active_; }

 private:
  HWND active_;
  std::optional<TTaskWindowsDisabled> hold_;
};
