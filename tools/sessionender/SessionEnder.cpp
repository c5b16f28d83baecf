// The session's end as the system brings it to one program: every top-level window of the
// process is asked WM_QUERYENDSESSION, then told WM_ENDSESSION, each in turn, and the
// process is ended as soon as the last one has answered.
//
//   SessionEnder.exe <process id> <end|stay|cancel>
//
// end: WM_ENDSESSION(TRUE), then TerminateProcess; stay: WM_ENDSESSION(TRUE) and the process
// is left to end by itself; cancel: WM_ENDSESSION(FALSE), as when another program refused.
// Prints one line per window "<handle> <class> query <answer>", "told <n>" and "ended in <ms>
// ms" (how long the windows took to answer WM_ENDSESSION, all together) at the end;
// exit code 0 when it ran through, 1 when a window did not answer in time, 2 on bad
// arguments, 3 when the process could not be ended.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The system gives each window a few seconds to answer.
constexpr UINT kAnswerMs = 5000;

struct Search {
  DWORD pid;
  std::vector<HWND> windows;
};

BOOL CALLBACK AddTop(HWND h, LPARAM lp) {
  auto* s = reinterpret_cast<Search*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  if (pid == s->pid) s->windows.push_back(h);
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  DWORD pid = (DWORD)strtoul(argv[1], nullptr, 10);
  const bool cancel = strcmp(argv[2], "cancel") == 0, kill = strcmp(argv[2], "end") == 0;
  if (!pid || (!cancel && !kill && strcmp(argv[2], "stay") != 0)) return 2;
  Search s{pid, {}};
  EnumWindows(AddTop, (LPARAM)&s);
  const LPARAM reason = ENDSESSION_LOGOFF;
  int code = 0;
  for (HWND h : s.windows) {
    char cls[256] = "";
    GetClassNameA(h, cls, sizeof cls);
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutA(h, WM_QUERYENDSESSION, 0, reason, SMTO_NORMAL, kAnswerMs, &answer) && IsWindow(h)) code = 1;
    printf("%p %s query %lu\n", (void*)h, cls, (unsigned long)answer);
  }
  const DWORD told = GetTickCount();
  for (HWND h : s.windows) {
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutA(h, WM_ENDSESSION, cancel ? FALSE : TRUE, reason, SMTO_NORMAL, kAnswerMs, &answer) &&
        IsWindow(h))
      code = 1;
  }
  printf("told %u\n", (unsigned)s.windows.size());
  printf("ended in %lu ms\n", (unsigned long)(GetTickCount() - told));
  if (kill) {
    HANDLE p = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
    if (!p || !TerminateProcess(p, 0xE5) || WaitForSingleObject(p, 10000) != WAIT_OBJECT_0) code = 3;
    if (p) CloseHandle(p);
  }
  fflush(stdout);
  return code;
}
