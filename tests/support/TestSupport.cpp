/*
 * Builds each temporary folder under the system temporary path, named from the process id and a
 * counter that counts up until the directory can be created, and removes it recursively when the
 * object goes. The waits turn the calling thread's message loop by hand, so socket and timer
 * notifications are handled between checks of the caller's condition. Pointer moves are sent
 * through SendInput with absolute coordinates. A single pending timer step is kept in one global.
 * Windows are collected through one shared enumeration callback, and scripted message boxes pick
 * their answer by the index of each call.
 */
#include "tests/support/TestSupport.h"

#include <windows.h>

#include <utility>

#include "platform/rtl/SysUtils.h"

namespace testing_support {

TempDir::TempDir() {
  char base[MAX_PATH];
  GetTempPathA(MAX_PATH, base);
  static int counter = 0;
  for (;;) {
    // Names the folder "karv-<process id>-<counter>" under the temporary path. If the directory
    // cannot be created, for example because one of that name is left over, the counter goes up
    // and the next name is tried.
    path_ = sys::Format("%skarv-%lu-%d\\", base, GetCurrentProcessId(), ++counter);
    if (CreateDirectoryA(path_.c_str(), nullptr)) break;
  }
}

// `dir` must end in a backslash, since names are appended to it directly. Files are made normal
// first so read-only ones can be deleted, and children go before RemoveDirectoryA because only an
// empty folder can be removed.
static void RemoveTree(const std::string& dir) {
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((dir + "*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::string name = fd.cFileName;
      if (name == "." || name == "..") continue;
      std::string full = dir + name;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(full + "\\");
      else {
        SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(full.c_str());
      }
    } while (FindNextFileA(h, &fd));
    FindClose(h);
  }
  RemoveDirectoryA(dir.c_str());
}

TempDir::~TempDir() { RemoveTree(path_); }

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
  DWORD start = GetTickCount();
  while (!done()) {
    // On timeout the condition is checked one last time, so a condition that became true during
    // the last dispatch still counts.
    if ((int)(GetTickCount() - start) >= timeoutMs) return done();
    // Sleeps up to 10 ms or until input arrives, so the loop does not spin. It then dispatches
    // every message of the thread, not just the socket's.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
  }
  return true;
}

void MovePointer(POINT p) {
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  INPUT in{};
  in.type = INPUT_MOUSE;
  // Absolute input runs from 0 to 65535 across the screen. Adding w / 2 rounds to the nearest
  // step: with w = 1920 and x = 960, the result is (62914560 + 960) / 1920 = 32768.
  in.mi.dx = (p.x * 65536 + w / 2) / w;
  in.mi.dy = (p.y * 65536 + h / 2) / h;
  in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &in, sizeof in);
}

void PumpFor(int ms) {
  DWORD start = GetTickCount();
  // The extra second keeps the timeout from ending the wait before the full `ms` has passed.
  PumpUntil([&] { return (int)(GetTickCount() - start) >= ms; }, ms + 1000);
}

namespace {
std::function<bool()> g_step;
// The timer has no window, so it fires in any loop that dispatches this thread's messages, modal
// ones included. `id` is the value SetTimer returned, which KillTimer needs.
void CALLBACK StepTimer(HWND, UINT, UINT_PTR id, DWORD) {
  if (g_step && g_step()) {
    g_step = nullptr;
    KillTimer(nullptr, id);
  }
}
}  // namespace

void WhilePumping(std::function<bool()> step, UINT everyMs) {
  g_step = std::move(step);
  SetTimer(nullptr, 0, everyMs, StepTimer);
}

void DropPumpingStep() { g_step = nullptr; }

namespace {
// Returning TRUE keeps the enumeration going, so every window is collected into the vector passed
// through `list`.
BOOL CALLBACK CollectWindow(HWND h, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(h);
  return TRUE;
}
}  // namespace

std::vector<HWND> ThreadWindows() {
  std::vector<HWND> list;
  EnumThreadWindows(GetCurrentThreadId(), CollectWindow, reinterpret_cast<LPARAM>(&list));
  return list;
}

std::vector<HWND> ChildWindows(HWND parent) {
  std::vector<HWND> list;
  EnumChildWindows(parent, CollectWindow, reinterpret_cast<LPARAM>(&list));
  return list;
}

void* FindOwnWindow(const char* className) {
  for (HWND h : ThreadWindows()) {
    char cls[64] = {};
    GetClassNameA(h, cls, sizeof cls);
    if (IsWindowVisible(h) && lstrcmpiA(cls, className) == 0) return h;
  }
  return nullptr;
}

void* FindOwnMessageWindow(const char* className) {
  // Each search starts after the last match, so message-only windows of other processes with the
  // same class are stepped over.
  for (HWND h = nullptr; (h = FindWindowExA(HWND_MESSAGE, h, className, nullptr));) {
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    if (pid == GetCurrentProcessId()) return h;
  }
  return nullptr;
}

HMENU MenuOfMenuWindow(HWND menuWindow) {
  constexpr UINT kGetMenu = 0x01E1;  // MN_GETHMENU
  return menuWindow ? (HMENU)SendMessageA(menuWindow, kGetMenu, 0, 0) : nullptr;
}

int ScriptedDialogs::Show(void*, const std::string& text, const std::string& caption, unsigned flags) {
  calls.push_back({text, caption, flags});
  size_t i = calls.size() - 1;
  if (std::function<void()> run = whileShown) run();  // a copy: it may clear its own
  // The answer is picked by the index of the call: with two answers, the third box gets IDOK.
  return i < answers.size() ? answers[i] : IDOK;
}

}  // namespace testing_support
