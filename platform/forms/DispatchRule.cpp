#include "platform/forms/DispatchRule.h"

#include <string>

#include "platform/forms/Messages.h"
#include "platform/rtl/Exception.h"

namespace {
constexpr UINT kLibraryFirst = CM_BASE;  // CM_* up to the reflected CN_*
constexpr UINT kLibraryLast = 0xBFFF;

enum class TKind { Any, SentHere, PerformOnly, NeverPosted };

TKind KindOf(UINT msg) {
  switch (msg) {
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_COMPAREITEM:
    case WM_DELETEITEM:
      return TKind::SentHere;
    case WM_COPYDATA:
      return TKind::NeverPosted;
  }
  if (msg >= CN_BASE && msg <= kLibraryLast) return TKind::PerformOnly;
  if (msg >= kLibraryFirst && msg < CN_BASE) return TKind::SentHere;
  return TKind::Any;
}

// The guard of this thread: hook procedures get no context of their own.
thread_local TDispatchGuard* t_guard = nullptr;

LRESULT CALLBACK GetMessageHook(int code, WPARAM wp, LPARAM lp) {
  if (code == HC_ACTION) {
    auto* m = reinterpret_cast<MSG*>(lp);
    // Thread messages (no window) are the program's own business and pass.
    if (m->hwnd && !MessageReachesHandlers(m->message, TMessageSource::Queue)) {
      m->message = WM_NULL;
      m->wParam = 0;
      m->lParam = 0;
    }
  }
  return CallNextHookEx(nullptr, code, wp, lp);
}

// The hook's wParam tells whether the current thread sent the message.
LRESULT CALLBACK CallWndProcHook(int code, WPARAM wp, LPARAM lp) {
  if (code == HC_ACTION && t_guard) {
    auto* c = reinterpret_cast<CWPSTRUCT*>(lp);
    t_guard->Sends.push_back({c->hwnd, c->message, c->wParam, c->lParam, wp == 0});
  }
  return CallNextHookEx(nullptr, code, wp, lp);
}

LRESULT CALLBACK CallWndProcRetHook(int code, WPARAM wp, LPARAM lp) {
  if (code == HC_ACTION && t_guard) {
    auto* c = reinterpret_cast<CWPRETSTRUCT*>(lp);
    auto& sends = t_guard->Sends;
    // The innermost matching send ends; any left above it lost their return (a jump out).
    for (size_t i = sends.size(); i-- > 0;)
      if (sends[i].Window == c->hwnd && sends[i].Msg == c->message) {
        sends.resize(i);
        break;
      }
  }
  return CallNextHookEx(nullptr, code, wp, lp);
}

HHOOK Hook(int id, HOOKPROC proc) {
  HHOOK h = SetWindowsHookExA(id, proc, nullptr, GetCurrentThreadId());
  if (!h) throw Exception("cannot guard the window messages (error " + std::to_string(GetLastError()) + ")");
  return h;
}
}  // namespace

bool MessageReachesHandlers(UINT msg, TMessageSource source) {
  switch (KindOf(msg)) {
    case TKind::Any: return true;
    case TKind::SentHere: return source == TMessageSource::ThisThread;
    case TKind::PerformOnly: return false;
    case TKind::NeverPosted: return source != TMessageSource::Queue;
  }
  return false;
}

TMessageSource CurrentSendSource(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (t_guard && !t_guard->Sends.empty()) {
    const TDispatchGuard::TSend& s = t_guard->Sends.back();
    if (s.Window == h && s.Msg == msg && s.WParam == wp && s.LParam == lp)
      return s.OtherThread ? TMessageSource::OtherThread : TMessageSource::ThisThread;
  }
  // Not the send the guard saw last (a procedure called directly, a message changed on its
  // way down): the system's own, coarser answer.
  return InSendMessageEx(nullptr) != ISMEX_NOSEND ? TMessageSource::OtherThread : TMessageSource::ThisThread;
}

bool MessageAdmitted(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  return MessageReachesHandlers(msg, CurrentSendSource(h, msg, wp, lp));
}

TDispatchGuard::TDispatchGuard() {
  getMessage_ = Hook(WH_GETMESSAGE, GetMessageHook);
  try {
    callWndProc_ = Hook(WH_CALLWNDPROC, CallWndProcHook);
    callWndProcRet_ = Hook(WH_CALLWNDPROCRET, CallWndProcRetHook);
  } catch (...) {
    if (callWndProc_) UnhookWindowsHookEx(callWndProc_);
    UnhookWindowsHookEx(getMessage_);
    throw;
  }
  previous_ = t_guard;
  t_guard = this;
}

TDispatchGuard::~TDispatchGuard() {
  UnhookWindowsHookEx(callWndProcRet_);
  UnhookWindowsHookEx(callWndProc_);
  UnhookWindowsHookEx(getMessage_);
  if (t_guard == this) t_guard = previous_;
}
