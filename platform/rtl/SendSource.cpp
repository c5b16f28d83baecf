#include "platform/rtl/SendSource.h"

#include <vector>

namespace send_source {
namespace {

struct TSend {
  HWND Window;
  UINT Msg;
  WPARAM WParam;
  LPARAM LParam;
  bool OtherThread;
};

}  // namespace

struct TSendRecording::TState {
  HHOOK callWndProc = nullptr, callWndProcRet = nullptr;
  std::vector<TSend> sends;  // running now, outermost first
};

namespace {
using TThreadState = TSendRecording::TState;

// Hook procedures get no context of their own; a thread without recording has none.
thread_local TThreadState* t_state = nullptr;

bool ServingAnotherThread() { return InSendMessageEx(nullptr) != ISMEX_NOSEND; }

bool Matches(const TSend& s, HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  return s.Window == h && s.Msg == msg && s.WParam == wp && s.LParam == lp;
}

// The hook's wParam tells whether the current thread sent the message.
LRESULT CALLBACK CallWndProcHook(int code, WPARAM wp, LPARAM lp) {
  if (code == HC_ACTION && t_state) {
    auto* c = reinterpret_cast<CWPSTRUCT*>(lp);
    t_state->sends.push_back({c->hwnd, c->message, c->wParam, c->lParam, wp == 0});
  }
  return CallNextHookEx(nullptr, code, wp, lp);
}

LRESULT CALLBACK CallWndProcRetHook(int code, WPARAM wp, LPARAM lp) {
  if (code == HC_ACTION && t_state) {
    auto* c = reinterpret_cast<CWPRETSTRUCT*>(lp);
    auto& sends = t_state->sends;
    // The innermost matching send ends; any left above it lost their return (a jump out).
    for (size_t i = sends.size(); i-- > 0;)
      if (sends[i].Window == c->hwnd && sends[i].Msg == c->message) {
        sends.resize(i);
        break;
      }
  }
  return CallNextHookEx(nullptr, code, wp, lp);
}

void StopRecording(TThreadState& s) {
  if (s.callWndProcRet) UnhookWindowsHookEx(s.callWndProcRet);
  if (s.callWndProc) UnhookWindowsHookEx(s.callWndProc);
  s.callWndProc = s.callWndProcRet = nullptr;
  s.sends.clear();
}

// From the message that met us first while another thread's send is served: it is taken for
// that send, and what this thread sends from here on is recorded as its own.
void StartRecording(TThreadState& s, HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  s.callWndProc = SetWindowsHookExA(WH_CALLWNDPROC, CallWndProcHook, nullptr, GetCurrentThreadId());
  s.callWndProcRet = SetWindowsHookExA(WH_CALLWNDPROCRET, CallWndProcRetHook, nullptr, GetCurrentThreadId());
  // Without the hooks the coarse answer stays, which takes every send for another thread's:
  // it refuses more, never admits more.
  if (!s.callWndProc || !s.callWndProcRet) return StopRecording(s);
  s.sends.push_back({h, msg, wp, lp, true});
}

}  // namespace

TMessageSource OnEntry(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  TThreadState* s = t_state;
  if (!ServingAnotherThread()) {
    // Whatever was recorded has ended.
    if (s && s->callWndProc) StopRecording(*s);
    return TMessageSource::ThisThread;
  }
  if (!s) return TMessageSource::OtherThread;
  if (!s->callWndProc) {
    StartRecording(*s, h, msg, wp, lp);
    return TMessageSource::OtherThread;
  }
  if (!s->sends.empty() && Matches(s->sends.back(), h, msg, wp, lp))
    return s->sends.back().OtherThread ? TMessageSource::OtherThread : TMessageSource::ThisThread;
  // Not the send recorded last (a procedure called directly, a message changed on its way
  // down): the coarse answer.
  return TMessageSource::OtherThread;
}

void SettleRecording() {
  if (t_state && t_state->callWndProc && !ServingAnotherThread()) StopRecording(*t_state);
}

bool Recording() { return t_state && t_state->callWndProc; }

TSendRecording::TSendRecording() {
  if (t_state) return;
  own_ = std::make_unique<TState>();
  t_state = own_.get();
}

TSendRecording::~TSendRecording() {
  if (!own_) return;
  StopRecording(*own_);
  if (t_state == own_.get()) t_state = nullptr;
}

}  // namespace send_source
