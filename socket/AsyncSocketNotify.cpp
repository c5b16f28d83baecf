// Notifications of the asynchronous socket and their checks: the dispatch of WinSock's
// notification message in its fixed order of steps, the check that a connect or close is
// WinSock's own and not posted by another program, the purge of a closed handle's
// notifications, the receive loop and the receiving calls.
#include "socket/AsyncSocket.h"
#include "socket/WinSockApi.h"

void TCustomAsyncSocket::DropNotifications() {
  if (!window_) return;
  MSG m;
  // Bounded: another program may keep posting the number to the window.
  for (int i = 0; i < 10000; ++i)
    if (!PeekMessageA(&m, window_, notifyMsg_, notifyMsg_, PM_REMOVE | PM_NOYIELD | PM_QS_POSTMESSAGE)) break;
}

void TCustomAsyncSocket::HandleAsyncSelect(WPARAM wParam, LPARAM lParam) {
  SOCKET s = static_cast<SOCKET>(wParam);
  if (s == INVALID_SOCKET || s != hSocket_ || paused_) return;
  int events = WSAGETSELECTEVENT(lParam);
  uint16_t err = WSAGETSELECTERROR(lParam);
  struct Step {
    int bit;
    void (TCustomAsyncSocket::*handler)(uint16_t);
  };
  static const Step kSteps[] = {{FD_CONNECT, &TCustomAsyncSocket::HandleFdConnect},
                                {FD_READ, &TCustomAsyncSocket::HandleFdRead},
                                {FD_WRITE, &TCustomAsyncSocket::HandleFdWrite},
                                {FD_ACCEPT, &TCustomAsyncSocket::HandleFdAccept},
                                {FD_CLOSE, &TCustomAsyncSocket::HandleFdClose}};
  for (const Step& step : kSteps) {
    if (!(events & step.bit)) continue;
    handledEvent_ = step.bit;
    // A step that closed or replaced the socket ends the dispatch of this notification.
    if (!SessionSurvives([&] { (this->*step.handler)(err); })) break;
  }
  handledEvent_ = 0;
}

// ---- notification steps ----

void TCustomAsyncSocket::HandleFdConnect(uint16_t errCode) {
  if (state_ == wsConnected) return;
  if (state_ == wsConnecting && !ConnectSettled(errCode)) return;
  bool kept = SessionSurvives([&] {
    ChangeState(wsConnected);
    FireConnected(errCode);
  });
  if (kept && errCode != 0 && state_ != wsClosed) Close();
}

void TCustomAsyncSocket::HandleFdRead(uint16_t errCode) {
  if (state_ != wsConnected) {
    uint16_t outcome = 0;
    if (state_ == wsConnecting && !ConnectSettled(outcome)) return;
    if (outcome != 0) return HandleFdConnect(outcome);
    // A connect handler that closed or connected again: these bytes were not its new session's.
    bool kept = SessionSurvives([&] {
      ChangeState(wsConnected);
      FireConnected(errCode);
    });
    if (!kept) return;
  }
  ReceiveLoop(options_, errCode);
}

void TCustomAsyncSocket::HandleFdWrite(uint16_t errCode) {
  TryToSend();
  if (allSent_) FireDataSent(errCode);
}

void TCustomAsyncSocket::HandleFdAccept(uint16_t errCode) { FireSessionAvailable(errCode); }

void TCustomAsyncSocket::HandleFdClose(uint16_t errCode) {
  if (state_ == wsConnecting) return;
  TAsyncSocketOptions all = options_;
  all.Exclude(asoNoReceiveLoop);
  // A handler that closed it: that close reported the end.
  if (!SessionSurvives([&] { ReceiveLoop(all, 0); })) return;
  if (!PeerEnded()) return;  // a notification posted by another program, not by WinSock
  if (!closeReported_) {
    closeReported_ = true;
    // A handler may already have closed this session and started the next one.
    if (!SessionSurvives([&] { FireSessionClosed(errCode); })) return;
  }
  if (state_ != wsClosed) Close();
}

// Another program can post a connect or read notification with the socket's handle while the
// connect is under way, so WinSock's own state decides whether it has ended: writable is
// connected, an exception is a failure. A failure's code is the one WinSock gave with its
// notification; SO_ERROR can only stand in for it, since reading the failure may have cleared
// it. Without either the notification was not WinSock's, and WinSock's own is still to come.
// A select that fails ends the attempt: the handle cannot complete a connect any more.
bool TCustomAsyncSocket::ConnectSettled(uint16_t& errCode) const {
  fd_set writable, failed;
  FD_ZERO(&writable);
  FD_ZERO(&failed);
  FD_SET(hSocket_, &writable);
  FD_SET(hSocket_, &failed);
  const timeval now{};
  int ready = wsapi::select(0, nullptr, &writable, &failed, &now);
  if (ready == SOCKET_ERROR) {
    int code = wsapi::WSAGetLastError();
    if (errCode == 0) errCode = uint16_t(code != 0 ? code : WSAENOTSOCK);
    return true;
  }
  if (ready == 0) return false;
  if (failed.fd_count == 0) {  // select leaves in a set only the sockets it reports
    errCode = 0;
    return true;
  }
  if (errCode != 0) return true;
  int code = 0, len = sizeof code;
  if (wsapi::getsockopt(hSocket_, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&code), &len) != 0 || code == 0)
    return false;
  errCode = uint16_t(code);
  return true;
}

// A live connection with nothing to read answers a peeking receive with would-block; one
// the peer ended answers 0 or its error. Bytes still waiting (a handler left them) cannot
// tell, and count as the end WinSock reported.
bool TCustomAsyncSocket::PeerEnded() const {
  char byte;
  if (wsapi::recv(hSocket_, &byte, 1, MSG_PEEK) != SOCKET_ERROR) return true;
  return wsapi::WSAGetLastError() != WSAEWOULDBLOCK;
}

void TCustomAsyncSocket::ReceiveLoop(TAsyncSocketOptions options, uint16_t errCode) {
  for (;;) {
    try {
      lastError_ = 0;
      readBufferFull_ = true;
      bool handled = false;
      bool kept = SessionSurvives([&] { handled = FireDataAvailable(errCode); });
      if (!handled) {
        char scratch[1024];
        if (Receive(scratch, sizeof scratch) < 0 && lastError_ == WSAEWOULDBLOCK) {
          lastError_ = 0;
          break;
        }
      }
      if (options.Contains(asoNoReceiveLoop)) break;
      if (lastError_ != 0) {
        if (lastError_ == -1) lastError_ = 0;
        break;
      }
      // A read that got less than it asked for emptied the socket (saving the count query);
      // new bytes come with a new notification. A handler that closed, or connected again,
      // ends the loop: a new session's bytes come with its own notifications.
      if (!kept || !readBufferFull_) break;
      u_long waiting = 0;
      if (wsapi::ioctlsocket(hSocket_, FIONREAD, &waiting) == SOCKET_ERROR) {
        lastError_ = wsapi::WSAGetLastError();
        break;
      }
      if (waiting == 0) break;
    } catch (...) {
      break;
    }
  }
}

// ---- receiving ----

int32_t TCustomAsyncSocket::GetRcvdCount() {
  u_long waiting = 0;
  if (wsapi::ioctlsocket(hSocket_, FIONREAD, &waiting) == SOCKET_ERROR) {
    SocketError("ioctlSocket");
    return -1;
  }
  return (int32_t)waiting;
}

int TCustomAsyncSocket::RecvRaw(void* buffer, int size) {
  int n = wsapi::recv(hSocket_, static_cast<char*>(buffer), size, 0);
  readBufferFull_ = n == size;
  return n;
}

int TCustomAsyncSocket::RecvFromRaw(void* buffer, int size, sockaddr_in& from, int& fromLen) {
  int n = wsapi::recvfrom(hSocket_, static_cast<char*>(buffer), size, 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
  readBufferFull_ = n == size;
  return n;
}

int TCustomAsyncSocket::Receive(void* buffer, int size) {
  int n = RecvRaw(buffer, size);
  if (n < 0) {
    lastError_ = wsapi::WSAGetLastError();
    return n;
  }
  readCount_ += n;
  return n;
}

std::string TCustomAsyncSocket::ReceiveStr() {
  int32_t n = GetRcvdCount();
  if (n < 0) return std::string();
  if (n == 0) n = 255;
  std::string s(n, '\0');
  int got = Receive(s.data(), n);
  if (got < 1) return std::string();
  s.resize(got);
  return s;
}

int TCustomAsyncSocket::ReceiveFrom(void* buffer, int size, sockaddr_in& from, int& fromLen) {
  int n = RecvFromRaw(buffer, size, from, fromLen);
  if (n < 0) {
    lastError_ = wsapi::WSAGetLastError();
    return n;
  }
  readCount_ += n;
  return n;
}

void TCustomAsyncSocket::DrainUntilClosed() {
  TFrame frame(*this);
  while (hSocket_ != INVALID_SOCKET && state_ != wsClosed) {
    if (!SessionSurvives([&] { ProcessMessages(); })) break;
    u_long waiting = 0;
    if (wsapi::ioctlsocket(hSocket_, FIONREAD, &waiting) == SOCKET_ERROR) break;
    if (waiting > 0 && !SessionSurvives([&] { FireDataAvailable(0); })) break;
    char none;
    if (wsapi::recv(hSocket_, &none, 0, 0) == SOCKET_ERROR && wsapi::WSAGetLastError() != WSAEWOULDBLOCK) break;
    ProcessMessages();
  }
}
