// Blocking loopback peer of the socket tests.
#include "tests/socket/LoopbackPeer.h"

#include <algorithm>
#include <stdexcept>

#include "socket/AsyncSocket.h"

namespace socket_test {
namespace {

// Starts WinSock 2.2 on construction and releases it on destruction, so one instance spans every
// socket the helpers open.
struct WinSockUser {
  WinSockUser() {
    WSADATA d;
    WSAStartup(MAKEWORD(2, 2), &d);
  }
  ~WinSockUser() { WSACleanup(); }
};

// The function-local static is built on the first call only, so WSAStartup runs once before the
// first socket and WSACleanup at program exit.
void StartWinSock() { static WinSockUser user; }

sockaddr_in Loopback(unsigned short port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

// Binds port 0 so the system picks a free port, then reads it back with getsockname into `port`;
// throws if socket, bind or listen fails.
SOCKET ListenEphemeral(unsigned short& port) {
  StartWinSock();
  SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in a = Loopback(0);
  if (s == INVALID_SOCKET || ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(s, 5) != 0)
    throw std::runtime_error("loopback listener failed");
  int len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  port = ntohs(a.sin_port);
  return s;
}

}  // namespace

LoopbackPeer::LoopbackPeer(std::function<void(SOCKET)> script)
    : LoopbackPeer(1, [script](SOCKET s, int) { script(s); }) {}

LoopbackPeer::LoopbackPeer(int connections, std::function<void(SOCKET, int)> script) {
  listener_ = ListenEphemeral(port_);
  // Accepts one connection at a time; a failed accept (the destructor closing the listener) ends
  // the loop early, and done_ is set either way.
  thread_ = std::thread([this, connections, script] {
    for (int i = 0; i < connections; ++i) {
      SOCKET c = ::accept(listener_, nullptr, nullptr);
      if (c == INVALID_SOCKET) break;
      script(c, i);
      closesocket(c);
    }
    done_ = true;
  });
}

LoopbackPeer::~LoopbackPeer() {
  closesocket(listener_);  // ends an accept that never got a connection
  if (thread_.joinable()) thread_.join();
}

FullListener::FullListener() {
  StartWinSock();
  listener_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in a = Loopback(0);
  ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(listener_, 0);
  int len = sizeof a;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
  port_ = std::to_string(ntohs(a.sin_port));
  // Non-blocking, so each connect returns at once instead of waiting on a handshake the full
  // backlog holds back.
  for (SOCKET& f : fillers_) {
    f = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    u_long on = 1;
    ::ioctlsocket(f, FIONBIO, &on);
    ::connect(f, reinterpret_cast<sockaddr*>(&a), sizeof a);
  }
  Sleep(200);  // the first filler takes the one place, the rest wait
}

FullListener::~FullListener() {
  // Cleared first so the admitter thread leaves its loop and is joined before the sockets it
  // touches are closed.
  admitting_ = false;
  if (admitter_.joinable()) admitter_.join();
  for (SOCKET f : fillers_) ::closesocket(f);
  for (SOCKET c : accepted_) ::closesocket(c);
  ::closesocket(listener_);
}

void FullListener::Admit() {
  // A non-blocking accept returns at once, letting the loop notice admitting_ turn false; a
  // blocking one could keep the join waiting.
  u_long on = 1;
  ::ioctlsocket(listener_, FIONBIO, &on);
  admitter_ = std::thread([this] {
    while (admitting_) {
      SOCKET c = ::accept(listener_, nullptr, nullptr);
      if (c != INVALID_SOCKET) accepted_.push_back(c);
      else Sleep(5);
    }
  });
}

std::string UnusedPort() {
  unsigned short port;
  SOCKET s = ListenEphemeral(port);
  closesocket(s);
  return std::to_string(port);
}

std::string RecvN(SOCKET s, size_t n) {
  std::string out;
  char buf[65536];
  while (out.size() < n) {
    // Asks for at most the bytes still wanted, capped at the buffer; zero or an error returns what
    // came so far.
    int got = ::recv(s, buf, (int)std::min(sizeof buf, n - out.size()), 0);
    if (got <= 0) break;
    out.append(buf, got);
  }
  return out;
}

// A count no stream reaches, so it reads until the peer closes or recv fails.
std::string RecvAll(SOCKET s) { return RecvN(s, (size_t)-1 / 2); }

void SendAll(SOCKET s, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    int n = ::send(s, bytes.data() + done, (int)(bytes.size() - done), 0);
    if (n <= 0) return;
    done += n;
  }
}

std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const ESocketException& e) {
    return e.Message();
  }
  return "";
}

std::string Pattern(size_t n) {
  std::string s(n, '\0');
  // For example, i = 251 gives (1757 + 1) & 0xFF = 222.
  for (size_t i = 0; i < n; ++i) s[i] = (char)((i * 7 + i / 251) & 0xFF);
  return s;
}

}  // namespace socket_test
