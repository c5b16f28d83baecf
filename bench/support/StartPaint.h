// Timing a program's start as the user sees it: from the process's creation to the first
// paint of its window. Shared by the start-up benchmarks; the work runs on the calling thread.
#pragma once
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/client/ClientProcess.h"

namespace bench_start {

inline BOOL CALLBACK ChildUnpainted(HWND h, LPARAM lp) {
  if (IsWindowVisible(h) && GetUpdateRect(h, nullptr, FALSE)) *reinterpret_cast<bool*>(lp) = true;
  return TRUE;
}

// Shown, and neither the window nor a visible child still waits for its paint.
inline bool Painted(HWND h) {
  if (!IsWindowVisible(h) || GetUpdateRect(h, nullptr, FALSE)) return false;
  bool unpainted = false;
  EnumChildWindows(h, ChildUnpainted, reinterpret_cast<LPARAM>(&unpainted));
  return !unpainted;
}

// Starts the program and gives the seconds until its window of class `cls` is painted;
// `window` gets that window. Negative when it never is.
inline double StartToPaint(std::unique_ptr<client_test::Process>& p, const std::string& exe, const std::string& cls,
                           HWND& window) {
  using Clock = std::chrono::steady_clock;
  auto start = Clock::now();
  p = std::make_unique<client_test::Process>(exe);
  window = nullptr;
  while (Clock::now() - start < std::chrono::seconds(60)) {
    if (!window) window = client_test::FindVisibleWindow(p->Id(), cls);
    if (window && Painted(window)) return std::chrono::duration<double>(Clock::now() - start).count();
    Sleep(1);
  }
  return -1;
}

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace bench_start
