/*
 * Supplies the real Win32 behind each seam interface and the slot that decides which object a call
 * reaches. Each interface has one function-local pair: a static real object and a pointer that
 * starts at it. Shell(), Sound() and the others dereference that pointer, and ScopedSeam swaps it
 * for a test object and puts the old pointer back.
 */
#include "platform/rtl/Seams.h"

#include <windows.h>
#include <mmsystem.h>
#include <shellapi.h>
#include <wininet.h>

#include <cstring>
#include <mutex>

#include "platform/rtl/LateBound.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TaskWindows.h"

namespace seams {
namespace {

struct RealShell : IShell {
  bool Open(const std::string& target, const std::string& params, void* owner) override {
    auto r = (INT_PTR)ShellExecuteA(static_cast<HWND>(owner), "open", target.c_str(), params.empty() ? nullptr : params.c_str(),
                                    nullptr, SW_SHOWNORMAL);
    // ShellExecute reports success with a value above 32; smaller values are error codes.
    return r > 32;
  }
  bool StartProcess(const std::string& program, const std::string& params) override {
    // The program is quoted so a path with spaces stays the first argument of the command line.
    std::string cmd = "\"" + program + "\"";
    if (!params.empty()) cmd += " " + params;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // The command line goes in as cmd.data() because CreateProcessA may write into that buffer.
    // The new process starts in the program's own folder, or in the caller's when the path names
    // no folder.
    if (!CreateProcessA(program.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        sys::ExtractFilePath(program).empty() ? nullptr : sys::ExtractFilePath(program).c_str(), &si, &pi))
      return false;
    // No wait is made, so both handles are closed at once; the process runs on without them.
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return true;
  }
};

struct RealSound : ISound {
  void PlayFile(const std::string& path) override {
    // Bound on first use; without winmm or its PlaySoundA every call does nothing.
    static const auto play = LateBound<decltype(&PlaySoundA)>("winmm.dll", "PlaySoundA");
    if (!play) return;
    // A burst of requests for one file is one play: each would stop the sound just begun and
    // begin it again (under Wine a thread made and ended each time), heard as the first.
    {
      std::lock_guard<std::mutex> hold(lock_);
      DWORD now = GetTickCount();
      // Unsigned subtraction keeps the gap right across the tick counter's wrap: last 0xFFFFFF00
      // and now 0x50 give 0x150, which is 336 ms, so the sound plays.
      if (path == lastPath_ && now - lastTick_ < kBurstMs) return;
      lastPath_ = path;
      lastTick_ = now;
    }
    play(path.c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT);
  }

 private:
  static constexpr DWORD kBurstMs = 250;
  // Calls may come from several threads at once; the lock guards the last path and tick together.
  std::mutex lock_;
  std::string lastPath_;
  DWORD lastTick_ = 0;
};

struct RealNetState : INetState {
  bool IsConnected() override {
    DWORD flags = 0;
    return InternetGetConnectedState(&flags, 0) != FALSE;
  }
};

struct RealDialogs : IDialogs {
  int Show(void* owner, const std::string& text, const std::string& caption, unsigned flags) override {
    return MessageBoxA((HWND)owner, text.c_str(), caption.c_str(), flags);
  }
};

struct RealClock : IClock {
  TDateTime Now() override {
    SYSTEMTIME st;
    GetLocalTime(&st);
    dt::Parts p{st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds};
    return dt::Encode(p);
  }
};

struct RealAdapter : IAdapter {
  bool NodeAddress(unsigned char node[6]) override {
    HMODULE lib = LoadLibraryA("rpcrt4.dll");
    if (!lib) return false;
    using CreateFn = long(WINAPI*)(GUID*);
    OSVERSIONINFOA vi{};
    vi.dwOSVersionInfoSize = sizeof vi;
    GetVersionExA(&vi);
    const char* name = vi.dwPlatformId == VER_PLATFORM_WIN32_NT ? "UuidCreateSequential" : "UuidCreate";
    auto create = (CreateFn)(void*)GetProcAddress(lib, name);
    bool ok = false;
    if (create) {
      GUID a, b;
      // The node bytes are bytes 10 to 15 of the UUID. They are taken only when two fresh UUIDs
      // agree on them, which two random UUIDs would not.
      if (create(&a) == 0 && create(&b) == 0 && memcmp(a.Data4 + 2, b.Data4 + 2, 6) == 0) {
        memcpy(node, a.Data4 + 2, 6);
        ok = true;
      }
    }
    FreeLibrary(lib);
    return ok;
  }
};

template <class I, class Real>
I*& Slot() {
  // Function-local statics are made on first use, each once, even under threads. The real object
  // lives to program exit, so a restored pointer always still points at a live object.
  static Real real;
  static I* current = &real;
  return current;
}

}  // namespace

int IDialogs::Ask(void* owner, const std::string& text, const std::string& caption, unsigned flags) {
  // Held only for the length of the Show call, and undone when the box returns or throws.
  TTaskModal modal;
  return Show(owner, text, caption, flags);
}

IShell& Shell() { return *Slot<IShell, RealShell>(); }
ISound& Sound() { return *Slot<ISound, RealSound>(); }
INetState& NetState() { return *Slot<INetState, RealNetState>(); }
IDialogs& Dialogs() { return *Slot<IDialogs, RealDialogs>(); }
IClock& Clock() { return *Slot<IClock, RealClock>(); }
IAdapter& Adapter() { return *Slot<IAdapter, RealAdapter>(); }

template <class I> I*& SlotOf();
// Maps each interface to its slot, so ScopedSeam needs no knowledge of the real type behind it.
template <> IShell*& SlotOf<IShell>() { return Slot<IShell, RealShell>(); }
template <> ISound*& SlotOf<ISound>() { return Slot<ISound, RealSound>(); }
template <> INetState*& SlotOf<INetState>() { return Slot<INetState, RealNetState>(); }
template <> IDialogs*& SlotOf<IDialogs>() { return Slot<IDialogs, RealDialogs>(); }
template <> IClock*& SlotOf<IClock>() { return Slot<IClock, RealClock>(); }
template <> IAdapter*& SlotOf<IAdapter>() { return Slot<IAdapter, RealAdapter>(); }

template <class I>
ScopedSeam<I>::ScopedSeam(I* replacement) : previous_(SlotOf<I>()) {
  SlotOf<I>() = replacement;
}
template <class I>
ScopedSeam<I>::~ScopedSeam() {
  SlotOf<I>() = previous_;
}

// The members of ScopedSeam are defined only in this file; these instantiations make them
// available elsewhere for exactly these six interfaces.
template class ScopedSeam<IShell>;
template class ScopedSeam<ISound>;
template class ScopedSeam<INetState>;
template class ScopedSeam<IDialogs>;
template class ScopedSeam<IClock>;
template class ScopedSeam<IAdapter>;

}  // namespace seams
