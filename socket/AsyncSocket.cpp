// The message-driven socket itself: construction and destruction, the hidden window and its
// message dispatch, the frames that guard a free-later, properties, firing events, error
// reporting, close-later/free-later, pause and resume, and the message pump. Notifications
// live in AsyncSocketNotify.cpp, the send queue in AsyncSocketSend.cpp, connect and close in
// AsyncSocketConnect.cpp, look-ups in AsyncSocketDns.cpp, the listening side in
// AsyncSocketServer.cpp.
#include "socket/AsyncSocket.h"

#include <cstdarg>
#include <mutex>

#include "platform/rtl/Exception.h"
#include "platform/rtl/MessagePump.h"
#include "platform/rtl/SysUtils.h"
#include "socket/WinSockApi.h"

namespace {

const char kWindowClass[] = "XSocketWindowClass";

// The window-class lock and the number of socket windows alive.
std::mutex& ClassLock() {
  static std::mutex lock;
  return lock;
}
int g_windowCount = 0;

}  // namespace

// C++ exceptions must not unwind through the system's dispatch code.
LRESULT CALLBACK SocketWindowProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* socket = reinterpret_cast<TCustomAsyncSocket*>(GetWindowLongPtrA(wnd, 0));
  if (!socket) return DefWindowProcA(wnd, msg, wParam, lParam);
  try {
    // Free-later decides for itself whether a frame of the socket is under way.
    if (msg == WM_FREE_DELAYED) return socket->WndProc(msg, wParam, lParam);
    TCustomAsyncSocket::TFrame frame(*socket);
    return socket->WndProc(msg, wParam, lParam);
  } catch (...) {
    ReportCallbackException("TCustomAsyncSocket.WndProc");
    return 0;
  }
}

TCustomAsyncSocket::TCustomAsyncSocket(TComponent* owner) : TComponent(owner) {
  uint64_t mix = (uint64_t(reinterpret_cast<uintptr_t>(this)) ^ GetTickCount64()) * 0x9E3779B97F4A7C15ull;
  postToken_ = LPARAM(mix >> 17) | 1;  // never 0, the value a stray message most likely carries
  AllocateSocketWindow();
  multiCastIpTTL_ = 1;
  listenBacklog_ = 5;
  ResetToDefaults();
  wsapi::AddRef();
}

TCustomAsyncSocket::~TCustomAsyncSocket() {
  destroying_ = true;
  // Messages pumped while closing must not reach a half-destroyed object.
  if (window_) SetWindowLongPtrA(window_, 0, 0);
  try {
    CancelDnsLookup();
    if (state_ != wsClosed) CloseSocket(true, 0);
  } catch (...) {
  }
  if (hSocket_ != INVALID_SOCKET) {
    wsapi::closesocket(hSocket_);
    hSocket_ = INVALID_SOCKET;
  }
  wsapi::Release();
  DiscardSendQueue();
  DeallocateSocketWindow();
}

// ---- hidden window ----

void TCustomAsyncSocket::AllocateSocketWindow() {
  HINSTANCE inst = GetModuleHandleA(nullptr);
  {
    std::lock_guard<std::mutex> g(ClassLock());
    if (g_windowCount == 0) {
      WNDCLASSA wc{};
      wc.lpfnWndProc = SocketWindowProc;
      wc.cbWndExtra = sizeof(LONG_PTR);
      wc.hInstance = inst;
      wc.lpszClassName = kWindowClass;
      RegisterClassA(&wc);  // already registered is fine
    }
    ++g_windowCount;
  }
  window_ = CreateWindowExA(WS_EX_TOOLWINDOW, kWindowClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, inst, nullptr);
  if (!window_) {
    std::lock_guard<std::mutex> g(ClassLock());
    if (--g_windowCount == 0) UnregisterClassA(kWindowClass, inst);
    throw ESocketException("Cannot create a hidden window for TAsyncSocket");
  }
  SetWindowLongPtrA(window_, 0, reinterpret_cast<LONG_PTR>(this));
}

void TCustomAsyncSocket::DeallocateSocketWindow() {
  if (!window_) return;
  SetWindowLongPtrA(window_, 0, 0);
  DestroyWindow(window_);
  window_ = nullptr;
  std::lock_guard<std::mutex> g(ClassLock());
  if (--g_windowCount == 0) UnregisterClassA(kWindowClass, GetModuleHandleA(nullptr));
}

LRESULT TCustomAsyncSocket::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  try {
    if (msg >= WM_ASYNCSELECT_FIRST && msg <= WM_ASYNCSELECT_LAST) {
      // Another number is an earlier handle's, whatever value the handle has.
      if (msg == notifyMsg_) HandleAsyncSelect(wParam, lParam);
      return 0;
    }
    switch (msg) {
      case WM_ASYNCGETHOSTBYNAME:
      case WM_ASYNCGETHOSTBYADDR:
        HandleDnsReply(msg, wParam, lParam);
        return 0;
      case WM_CLOSE_DELAYED:
        if (lParam == postToken_) Close();
        return 0;
      case WM_FREE_DELAYED:
        if (lParam != postToken_) return 0;
        // From a pump inside one of the socket's own calls (a wait, a flush, the close
        // retry, a handler that pumps) the caller would go on in a freed object.
        if (frames_ > 0) freeLater_ = true;
        else delete this;
        return 0;
      case WM_TRIGGER_EXCEPTION:
        // Only the socket's own test message: the handler of what it raises may abort.
        if (lParam == postToken_) throw ESocketException("Test exception in AsyncSocket");
        return 0;
    }
  } catch (const std::exception& e) {
    HandleBgException(e);
    return 0;
  } catch (...) {
    HandleBgException(ESocketException("Unknown exception"));
    return 0;
  }
  return DefWindowProcA(window_, msg, wParam, lParam);
}

void TCustomAsyncSocket::NewSession() {
  ++session_;
  notifyMsg_ = WM_ASYNCSELECT_FIRST + session_ % kAsyncSelectNumbers;
}

TCustomAsyncSocket::TFrame::~TFrame() {
  if (--s_.frames_ > 0 || !s_.freeLater_) return;
  s_.freeLater_ = false;
  if (!PostMessageA(s_.window_, WM_FREE_DELAYED, 0, s_.postToken_)) s_.freeLater_ = true;  // the next frame's end tries again
}

// ---- properties ----

namespace {
// Stores a trimmed text; same text while assigned changes nothing.
bool StoreText(std::string& field, bool& assigned, bool& resolved, const std::string& value) {
  if (assigned && value == field) return false;
  field = sys::Trim(value);
  resolved = false;
  assigned = !field.empty();
  return true;
}
}  // namespace

void TCustomAsyncSocket::SetAddr(const std::string& value) {
  if (state_ != wsClosed) return ReportError("Cannot change Addr if not closed");
  StoreText(addrStr_, addrAssigned_, addrResolved_, value);
}

void TCustomAsyncSocket::SetPort(const std::string& value) {
  if (state_ != wsClosed) return ReportError("Cannot change Port if not closed");
  StoreText(portStr_, portAssigned_, portResolved_, value);
}

void TCustomAsyncSocket::SetProto(const std::string& value) {
  if (state_ != wsClosed) return ReportError("Cannot change Proto if not closed");
  StoreText(protoStr_, protoAssigned_, protoResolved_, value);
}

void TCustomAsyncSocket::SetLocalPort(const std::string& value) {
  if (state_ != wsClosed) return ReportError("Cannot change LocalPort if not closed");
  localPortStr_ = value;
  localPortResolved_ = false;
}

void TCustomAsyncSocket::SetLocalAddr(const std::string& value) {
  if (state_ != wsClosed) return ReportError("Cannot change LocalAddr if not closed");
  localAddr_ = value.empty() ? "0.0.0.0" : value;
}

uint8_t TCustomAsyncSocket::ReqVerLow() const { return wsapi::ReqVerLow(); }
uint8_t TCustomAsyncSocket::ReqVerHigh() const { return wsapi::ReqVerHigh(); }

void TCustomAsyncSocket::SetReqVerLow(uint8_t v) {
  if (!wsapi::SetReqVer(v, wsapi::ReqVerHigh())) SocketError("SetReqVerLow: WinSock version can't be changed now");
}

void TCustomAsyncSocket::SetReqVerHigh(uint8_t v) {
  if (!wsapi::SetReqVer(wsapi::ReqVerLow(), v)) SocketError("SetReqVerHigh: WinSock version can't be changed now");
}

TSocketSendFlags TCustomAsyncSocket::SendFlags() const {
  if (sendFlags_ == 0) return wsSendNormal;
  if (sendFlags_ == MSG_OOB) return wsSendUrgent;
  throw ESocketException("Invalid internal SendFlags");
}

void TCustomAsyncSocket::SetSendFlags(TSocketSendFlags v) {
  if (v == wsSendNormal) sendFlags_ = 0;
  else if (v == wsSendUrgent) sendFlags_ = MSG_OOB;
  else ReportError("Invalid SendFlags");
}

// ---- state and events ----

void TCustomAsyncSocket::ChangeState(TSocketState newState) {
  TSocketState old = state_;
  state_ = newState;
  if (old != newState) FireChangeState(old, newState);
}

bool TCustomAsyncSocket::FireDataAvailable(uint16_t errCode) {
  if (!OnDataAvailable) return false;
  Raise(OnDataAvailable, errCode);
  return true;
}
void TCustomAsyncSocket::FireSessionAvailable(uint16_t e) { Raise(OnSessionAvailable, e); }
void TCustomAsyncSocket::FireConnected(uint16_t e) { FireSessionConnected(e); }
void TCustomAsyncSocket::FireSessionConnected(uint16_t e) { Raise(OnSessionConnected, e); }
void TCustomAsyncSocket::FireSessionClosed(uint16_t e) { Raise(OnSessionClosed, e); }
void TCustomAsyncSocket::FireDataSent(uint16_t e) { Raise(OnDataSent, e); }
void TCustomAsyncSocket::FireChangeState(TSocketState o, TSocketState n) { Raise(OnChangeState, o, n); }
void TCustomAsyncSocket::FireDnsLookupDone(uint16_t e) { Raise(OnDnsLookupDone, e); }
void TCustomAsyncSocket::FireError() { Raise(OnError); }

// ---- errors ----

void TCustomAsyncSocket::ReportError(const std::string& text) {
  if (OnError) FireError();
  else throw ESocketException(text);
}

void TCustomAsyncSocket::ReportErrorFmt(const char* fmt, ...) {
  char buf[1024];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  ReportError(buf);
}

void TCustomAsyncSocket::SocketError(const char* callName) {
  int code = wsapi::WSAGetLastError();
  std::string text = "Error " + sys::IntToStr(code) + " in function " + callName + "\r\n" + SocketErrorDesc(code);
  if (code == WSAECONNRESET || code == WSAENOTCONN) {
    if (hSocket_ != INVALID_SOCKET) {
      wsapi::closesocket(hSocket_);
      DropNotifications();
    }
    hSocket_ = INVALID_SOCKET;
    bool report = state_ != wsClosed && !closeReported_;
    ChangeState(wsClosed);
    closeReported_ = false;  // the next session reports its own end
    // A handler that connected again owns the socket now; this error was the old session's.
    if (report && !SessionSurvives([&] { FireSessionClosed((uint16_t)code); })) return;
  }
  lastError_ = code;
  ReportError(text);
}

void TCustomAsyncSocket::HandleBgException(const std::exception& e) {
  bool canClose = true;
  if (OnBgException) {
    try {
      Raise(OnBgException, e, canClose);
    } catch (...) {
    }
  }
  if (canClose) {
    try {
      Abort();
    } catch (...) {
    }
  }
}

void TCustomAsyncSocket::PostClose() { PostMessageA(window_, WM_CLOSE_DELAYED, 0, postToken_); }
void TCustomAsyncSocket::PostFree() { PostMessageA(window_, WM_FREE_DELAYED, 0, postToken_); }
void TCustomAsyncSocket::PostTestException() { PostMessageA(window_, WM_TRIGGER_EXCEPTION, 0, postToken_); }

void TCustomAsyncSocket::Shutdown(int how) {
  if (hSocket_ != INVALID_SOCKET) wsapi::shutdown(hSocket_, how);
}

void TCustomAsyncSocket::Pause() {
  if (hSocket_ == INVALID_SOCKET) return;
  paused_ = true;
  wsapi::WSAAsyncSelect(hSocket_, window_, 0, 0);
}

void TCustomAsyncSocket::Resume() {
  if (hSocket_ == INVALID_SOCKET) return;
  paused_ = false;
  wsapi::WSAAsyncSelect(hSocket_, window_, notifyMsg_, selectEvents_);
}

void TCustomAsyncSocket::ProcessMessages() {
  TFrame frame(*this);
  if (!multiThreaded_)
    if (IMessagePump* pump = message_pump::InstalledPump()) return pump->ProcessMessages();
  // A socket thread's quit is its own; the GUI thread's loop must still see its quit to end.
  if (!message_pump::PumpWaitingMessages(!multiThreaded_)) terminated_ = true;
}

// ---- time values ----

bool TCustomAsyncSocket::TimeValIsSet(const timeval& tv) { return tv.tv_sec != 0 || tv.tv_usec != 0; }
void TCustomAsyncSocket::TimeValClear(timeval& tv) { tv.tv_sec = tv.tv_usec = 0; }
bool TCustomAsyncSocket::TimeValEqual(const timeval& a, const timeval& b, bool equal) {
  bool same = a.tv_sec == b.tv_sec && a.tv_usec == b.tv_usec;
  return equal ? same : !same;
}
