/*
 * Sorts window messages into kinds and admits each kind only from the sources that kind allows.
 * Messages taken from the queue pass a WH_GETMESSAGE hook on the thread, which blanks any refused
 * one to WM_NULL. A message sent to one of our windows is judged on entry against the source
 * send_source reports for it. TDispatchGuard installs the send recording and the hook for its
 * thread; its destructor drops the recording and then unhooks.
 */
#include "platform/forms/DispatchRule.h"

#include <string>

#include "platform/forms/Messages.h"
#include "platform/rtl/Exception.h"

namespace {
constexpr UINT kLibraryFirst = CM_BASE;  // CM_* up to the reflected CN_*
constexpr UINT kLibraryLast = 0xBFFF;

enum class TKind { Any, SentHere, PerformOnly, NeverPosted };

// The named notifications are matched before the ranges. The CN_ part is tested before the CM_
// part, so a CN_ number is never SentHere. For example, WM_COPYDATA is NeverPosted: it passes as a
// send but not from the queue.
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

LRESULT CALLBACK GetMessageHook(int code, WPARAM wp, LPARAM lp) {
  if (code == HC_ACTION) {
    auto* m = reinterpret_cast<MSG*>(lp);
    // Thread messages (no window) are the program's own business and pass.
    if (m->hwnd && !MessageReachesHandlers(m->message, TMessageSource::Queue)) {
      // The record stays in the queue but is emptied, so every receiver sees WM_NULL with zero
      // parameters.
      m->message = WM_NULL;
      m->wParam = 0;
      m->lParam = 0;
    }
    // Back in a message loop: another thread's send may have ended meanwhile.
    send_source::SettleRecording();
  }
  return CallNextHookEx(nullptr, code, wp, lp);
}

HHOOK Hook(int id, HOOKPROC proc) {
  HHOOK h = SetWindowsHookExA(id, proc, nullptr, GetCurrentThreadId());
  // A failed hook is an exception, so no guard lives without its filter.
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
  // A kind outside the enum is refused.
  return false;
}

bool MessageAdmitted(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  return MessageReachesHandlers(msg, send_source::OnEntry(h, msg, wp, lp));
}

TDispatchGuard::TDispatchGuard() {
  recording_ = std::make_unique<send_source::TSendRecording>();
  getMessage_ = Hook(WH_GETMESSAGE, GetMessageHook);
}

TDispatchGuard::~TDispatchGuard() {
  recording_.reset();
  UnhookWindowsHookEx(getMessage_);
}
