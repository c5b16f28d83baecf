// Connect and close of the asynchronous socket: resolving the remote end, making the handle
// and setting its options, binding, registering for notifications and starting the connect;
// closing, resetting to defaults and aborting.
#include <cstring>

#include "platform/rtl/SysUtils.h"
#include "socket/AsyncSocket.h"
#include "socket/WinSockApi.h"

namespace {

// The notification set registered by WSAAsyncSelect for each new session. It includes FD_ACCEPT,
// so an accept notification on this handle also reaches the session-available handler.
constexpr long kConnectEvents = FD_READ | FD_WRITE | FD_ACCEPT | FD_CONNECT | FD_CLOSE;  // 0x3B

}  // namespace

// ---- connect and bind ----

void TCustomAsyncSocket::ResolveRemote() {
  // Port and address are looked up only once. Their flags stay set until ResetToDefaults clears
  // them, so a later call with the same settings skips both look-ups.
  if (!portResolved_) {
    portNum_ = SocketResolvePort(portStr_, protoStr_);
    // The port number is kept in host order in portNum_ and converted to network order only inside
    // the address structure.
    sin_.sin_port = wsapi::htons(portNum_);
    portResolved_ = true;
  }
  if (!addrResolved_) {
    sin_.sin_addr.s_addr = SocketResolveHost(addrStr_);
    addrResolved_ = true;
  }
  sin_.sin_family = AF_INET;
}

void TCustomAsyncSocket::ResolveLocalPort() {
  // Only the number is stored here; BindSocket converts it to network order. The default "0" lets
  // the system pick a port, which BindSocket then reads back.
  localPortNum_ = SocketResolvePort(localPortStr_, protoStr_);
  localPortResolved_ = true;
}

bool TCustomAsyncSocket::SetLingerOption() {
  // wsLingerNoSet leaves the system default alone and counts as success, even when no handle
  // exists yet.
  if (lingerOnOff_ == wsLingerNoSet) return true;
  if (hSocket_ == INVALID_SOCKET) {
    ReportError("Cannot set linger option at this time");
    return false;
  }
  linger l{};
  // On with a timeout of 0 makes closesocket reset the connection, which is why CloseSocket turns
  // this case off before a graceful close.
  l.l_onoff = lingerOnOff_ == wsLingerOn ? 1 : 0;
  l.l_linger = (u_short)lingerTimeout_;
  if (wsapi::setsockopt(hSocket_, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&l), sizeof l) == SOCKET_ERROR) {
    SocketError("setsockopt(SO_LINGER)");
    return false;
  }
  return true;
}

bool TCustomAsyncSocket::BindSocket() {
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = wsapi::htons(localPortNum_);
  local.sin_addr.s_addr = SocketResolveHost(localAddr_);
  if (wsapi::bind(hSocket_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
    ReportErrorFmt("winsock.bind failed, error #%d", wsapi::WSAGetLastError());
    return false;
  }
  // getsockname reports the port that was actually bound. For example, binding to local port 0 may
  // return 50123, which then replaces both localPortNum_ and localPortStr_.
  int len = sizeof local;
  if (wsapi::getsockname(hSocket_, reinterpret_cast<sockaddr*>(&local), &len) != 0) {
    ReportErrorFmt("winsock.getsockname failed, error #%d", wsapi::WSAGetLastError());
    return false;
  }
  localPortNum_ = wsapi::ntohs(local.sin_port);
  localPortStr_ = sys::IntToStr(localPortNum_);
  return true;
}

void TCustomAsyncSocket::Connect() {
  // A handle that still exists while the state is wsClosed is accepted. Each check below only
  // reports and returns, leaving the object unchanged.
  if (hSocket_ != INVALID_SOCKET && state_ != wsClosed) return ReportError("Connect: Socket already in use");
  if (!portAssigned_) return ReportError("Connect: No Port Specified");
  if (!addrAssigned_) return ReportError("Connect: No IP Address Specified");
  if (!protoAssigned_) return ReportError("Connect: No Protocol Specified");

  if (!protoResolved_) {
    proto_ = SocketResolveProto(protoStr_);
    // The socket type follows the protocol: tcp gives a stream, udp gives a datagram and any other
    // protocol gives a raw socket.
    type_ = proto_ == IPPROTO_TCP ? SOCK_STREAM : proto_ == IPPROTO_UDP ? SOCK_DGRAM : SOCK_RAW;
    protoResolved_ = true;
  }
  if (!localPortResolved_) ResolveLocalPort();
  ResolveRemote();
  // Sends still queued from an earlier session are dropped before the new handle exists.
  DiscardSendQueue();
  hSocket_ = wsapi::socket(AF_INET, type_, proto_);
  if (hSocket_ == INVALID_SOCKET) return SocketError("Connect (socket)");
  NewSession();
  // This serial, together with the handle, identifies this attempt. AbandonHandle uses them to
  // leave alone a socket that a handler has already closed or replaced.
  uint32_t serial = session_;
  // A step that fails after this leaves no half-open handle behind: the socket is closed
  // again, so its settings can be changed for the next attempt.
  SOCKET made = hSocket_;
  bool started = false;
  try {
    started = StartSession();
  } catch (...) {
    AbandonHandle(made, serial);
    throw;
  }
  // StartSession fails either by returning false or by throwing. Both paths abandon the handle,
  // and the exception is rethrown only after that.
  if (!started) AbandonHandle(made, serial);
}

bool TCustomAsyncSocket::StartSession() {
  closeReported_ = false;  // a new session reports its own end
  // ChangeState may run a handler that moves state_ elsewhere. If it does, the connect stops with
  // WSAEINVAL set as the last error.
  ChangeState(wsOpened);
  if (state_ != wsOpened) {
    wsapi::WSASetLastError(WSAEINVAL);
    return FailStep("Connect (Invalid operation in OnChangeState)");
  }

  // A single TRUE value serves every boolean option set below.
  BOOL on = TRUE;
  const char* onp = reinterpret_cast<const char*>(&on);
  if (type_ == SOCK_STREAM) {
    if (wsapi::setsockopt(hSocket_, SOL_SOCKET, SO_REUSEADDR, onp, sizeof on) == SOCKET_ERROR)
      return FailStep("setsockopt(SO_REUSEADDR)");
    if (options_.Contains(asoTcpNoDelay) &&
        wsapi::setsockopt(hSocket_, IPPROTO_TCP, TCP_NODELAY, onp, sizeof on) == SOCKET_ERROR)
      return FailStep("setsockopt(IPPROTO_TCP, TCP_NODELAY)");
    // SetLingerOption reports its own errors, so it is not wrapped in FailStep.
    if (!SetLingerOption()) return false;
    if (wsapi::setsockopt(hSocket_, SOL_SOCKET, SO_KEEPALIVE, onp, sizeof on) == SOCKET_ERROR)
      return FailStep("setsockopt(SO_KEEPALIVE)");
    // Binding is skipped only when both local settings are still defaults, port 0 and address
    // 0.0.0.0. A non-default address alone is enough to bind.
    if ((localPortNum_ != 0 || localAddr_ != "0.0.0.0") && !BindSocket()) return false;
  } else if (type_ == SOCK_DGRAM) {
    // A datagram socket always binds, so its local port is fixed, and read back, before any data
    // arrives.
    if (!BindSocket()) return false;
    if (multiCast_) {
      // A TTL of 1 is the system default for multicast, so only other values are set.
      if (multiCastIpTTL_ != 1) {
        int ttl = multiCastIpTTL_;
        if (wsapi::setsockopt(hSocket_, IPPROTO_IP, wsapi::kIpMulticastTtl, reinterpret_cast<const char*>(&ttl),
                              sizeof ttl) == SOCKET_ERROR)
          return FailStep("setsockopt(IP_MULTICAST_TTL)");
      }
      // An outgoing multicast interface is set only when a specific local address is given.
      if (localAddr_ != "0.0.0.0") {
        in_addr iface{};
        iface.s_addr = SocketResolveHost(localAddr_);
        if (wsapi::setsockopt(hSocket_, IPPROTO_IP, wsapi::kIpMulticastIf, reinterpret_cast<const char*>(&iface),
                              sizeof iface) == SOCKET_ERROR)
          return FailStep("setsockopt(IP_MULTICAST_IF)");
      }
    }
    // SO_BROADCAST is enabled only when the remote address is the all-ones broadcast address.
    if (sin_.sin_addr.s_addr == INADDR_BROADCAST &&
        wsapi::setsockopt(hSocket_, SOL_SOCKET, SO_BROADCAST, onp, sizeof on) == SOCKET_ERROR)
      return FailStep("setsockopt(SO_BROADCAST)");
  }

  selectEvents_ = kConnectEvents;
  // WSAAsyncSelect also puts the handle into non-blocking mode, so the connect below returns at
  // once.
  if (wsapi::WSAAsyncSelect(hSocket_, window_, notifyMsg_, selectEvents_) != 0)
    return FailStep("WSAAsyncSelect");

  if (type_ == SOCK_STREAM) {
    if (wsapi::connect(hSocket_, reinterpret_cast<sockaddr*>(&sin_), sizeof sin_) != 0) {
      int e = wsapi::WSAGetLastError();
      // WSAEWOULDBLOCK means the connect is under way and its result will come as FD_CONNECT. Any
      // other code is stored in lastError_ and ends the attempt.
      if (e != WSAEWOULDBLOCK) {
        lastError_ = e;
        return FailStep("Connect");
      }
    }
    ChangeState(wsConnecting);
  } else {
    // A datagram socket has no handshake: it counts as connected at once, and the session is
    // reported as connected with code 0.
    ChangeState(wsConnected);
    FireSessionConnected(0);
  }
  return true;
}

// Reports the failed call and returns false, so each step can end with return FailStep(...).
bool TCustomAsyncSocket::FailStep(const char* callName) {
  SocketError(callName);
  return false;
}

void TCustomAsyncSocket::AbandonHandle(SOCKET made, uint32_t serial) {
  // A handler run by the failure may have closed it, or connected again.
  if (made == INVALID_SOCKET || !SameSession(made, serial)) return;
  // The handle is closed first, then its queued notifications are purged so that none are
  // dispatched for it. The state then moves to closed, and the defaults are restored so that port
  // and address must be assigned again.
  wsapi::closesocket(made);
  DropNotifications();
  hSocket_ = INVALID_SOCKET;
  DiscardSendQueue();
  if (state_ != wsClosed) ChangeState(wsClosed);
  ResetToDefaults();
}

// ---- close and abort ----

void TCustomAsyncSocket::ResetToDefaults() {
  // After this reset, Connect needs a port and an address again. The protocol stays assigned as
  // tcp.
  std::memset(&sin_, 0, sizeof sin_);
  sin_.sin_family = AF_INET;
  portAssigned_ = addrAssigned_ = false;
  portResolved_ = addrResolved_ = protoResolved_ = localPortResolved_ = false;
  protoAssigned_ = true;
  protoStr_ = "tcp";
  proto_ = IPPROTO_TCP;
  type_ = SOCK_STREAM;
  localPortStr_ = "0";
  localAddr_ = "0.0.0.0";
  // Linger on with 0 seconds is the default, and CloseSocket replaces it with a graceful close
  // when it shuts the socket down.
  lingerOnOff_ = wsLingerOn;
  lingerTimeout_ = 0;
  hSocket_ = INVALID_SOCKET;
  selectEvents_ = 0;
  state_ = wsClosed;
  allSent_ = true;
  paused_ = false;
  readCount_ = 0;
  closeReported_ = false;
  flushTimeout_ = 60;
}

void TCustomAsyncSocket::CloseSocket(bool shut, uint16_t errCode) {
  // With no handle there is nothing to close. Only the state and the settings are reset.
  if (hSocket_ == INVALID_SOCKET) {
    if (state_ != wsClosed) ChangeState(wsClosed);
    ResetToDefaults();
    return;
  }
  // A handle whose state is already closed is left untouched.
  if (state_ == wsClosed) return;
  TFrame frame(*this);
  if (shut) {
    // Shutting down sending (1) tells the peer that no more data is coming, while reading stays
    // possible.
    wsapi::shutdown(hSocket_, 1);
    // Lingering on with no time makes closesocket reset the connection and throw away what
    // the kernel still holds; a graceful close lets it deliver those bytes first.
    if (lingerOnOff_ == wsLingerOn && lingerTimeout_ == 0) {
      linger l{};
      wsapi::setsockopt(hSocket_, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&l), sizeof l);
    }
  }
  SOCKET s = hSocket_;
  for (;;) {
    // On a non-blocking handle, closesocket can fail with WSAEWOULDBLOCK. Pending messages are
    // then processed and the close is retried.
    if (wsapi::closesocket(s) == 0) break;
    int e = wsapi::WSAGetLastError();
    if (e == WSAEWOULDBLOCK) {
      // A handler run meanwhile closed this session itself, and may have started the next.
      if (!SessionSurvives([&] { ProcessMessages(); })) return;
      continue;
    }
    hSocket_ = INVALID_SOCKET;
    DropNotifications();
    // WSANOTINITIALISED is treated as closed and falls through to the normal close path. Any other
    // error drops the handle and reports the failure.
    if (e != WSANOTINITIALISED) {
      wsapi::WSASetLastError(e);
      return SocketError("Disconnect (closesocket)");
    }
    break;
  }
  // The handle is cleared and its notifications purged before ChangeState, so handlers run by the
  // state change never see the old handle.
  hSocket_ = INVALID_SOCKET;
  DropNotifications();
  DiscardSendQueue();
  ChangeState(wsClosed);
  // The closed event fires at most once per session, and never during destruction.
  if (!destroying_ && !closeReported_) {
    closeReported_ = true;
    // A handler that connected again owns the socket now: its handle, state and settings stay.
    if (!SessionSurvives([&] { FireSessionClosed(errCode); })) return;
  }
  ResetToDefaults();
}

// A graceful close: sending is shut down first, and the reported code is 0.
void TCustomAsyncSocket::Close() { CloseSocket(true, 0); }

// A pending DNS lookup and the send queue are dropped. On a connected stream, linger is switched
// off before the close, which is done without shutdown.
void TCustomAsyncSocket::AbortWithError(uint16_t errCode) {
  CancelDnsLookup();
  DiscardSendQueue();
  if (state_ == wsConnected && type_ == SOCK_STREAM && hSocket_ != INVALID_SOCKET) {
    lingerOnOff_ = wsLingerOff;
    SetLingerOption();
  }
  CloseSocket(false, errCode);
}

void TCustomAsyncSocket::Abort() { AbortWithError(0); }
