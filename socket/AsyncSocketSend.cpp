// The send queue of the asynchronous socket: blocks of TBuffer, sending what WinSock takes
// (gathering several blocks into one send), the connection-loss errors of a send, Send,
// SendTo and Flush.
#include <cstring>

#include "socket/AsyncSocket.h"
#include "socket/WinSockApi.h"

namespace {

constexpr int32_t kGatherSize = 256 * 1024;

bool IsConnectionLoss(int code) {
  return code == WSAECONNRESET || code == WSAENOTSOCK || code == WSAENOTCONN || code == WSAEINVAL ||
         code == WSAECONNABORTED;
}

}  // namespace

// ---- sending ----

void TCustomAsyncSocket::QueueSendData(const void* data, int32_t len) {
  if (len <= 0 || !data) return;
  auto* p = static_cast<const uint8_t*>(data);
  if (queue_.empty()) queue_.push_back(std::make_unique<TBuffer>(kBlockSize));
  int32_t n = queue_.back()->Write(p, len);
  while (n < len) {
    queue_.push_back(std::make_unique<TBuffer>(kBlockSize));
    n += queue_.back()->Write(p + n, len - n);
  }
}

bool TCustomAsyncSocket::QueueEmpty() const {
  int32_t len;
  return queue_.empty() || (queue_.size() == 1 && !queue_.front()->Peek(len));
}

void TCustomAsyncSocket::DiscardSendQueue() {
  queue_.clear();
  gather_.clear();
  gather_.shrink_to_fit();
}

void TCustomAsyncSocket::RemoveSent(int32_t n) {
  while (n > 0 && !queue_.empty()) {
    n -= queue_.front()->Remove(n);
    int32_t left;
    if (!queue_.front()->Peek(left) && queue_.size() > 1) queue_.pop_front();
  }
}

void TCustomAsyncSocket::TryToSend() {
  if (hSocket_ == INVALID_SOCKET) return;
  for (;;) {
    if (queue_.empty()) {
      allSent_ = true;
      return;
    }
    int32_t len;
    const uint8_t* p = queue_.front()->Peek(len);
    if (!p) {
      if (queue_.size() > 1) {
        queue_.pop_front();
        continue;
      }
      allSent_ = true;  // the last block stays for reuse
      return;
    }
    // Hand the pending bytes of several blocks to one send: far fewer calls into WinSock.
    if (queue_.size() > 1 && len < kGatherSize) {
      gather_.resize(kGatherSize);
      int32_t total = 0;
      for (auto& block : queue_) {
        int32_t n;
        const uint8_t* q = block->Peek(n);
        if (!q) continue;
        if (n > kGatherSize - total) n = kGatherSize - total;
        std::memcpy(gather_.data() + total, q, n);
        total += n;
        if (total == kGatherSize) break;
      }
      p = gather_.data();
      len = total;
    }
    int sent = RawSend(p, len);
    if (sent < 0) {
      int e = wsapi::WSAGetLastError();
      if (IsConnectionLoss(e)) {
        lastError_ = e;
        bool reported = closeReported_;  // a close handler that sends must not see a second end
        closeReported_ = true;
        Close();
        if (!reported) FireSessionClosed((uint16_t)e);
      } else if (e != WSAEWOULDBLOCK) {
        wsapi::WSASetLastError(e);
        SocketError("TryToSend failed");
      }
      return;
    }
    if (sent == 0) return;
    RemoveSent(sent);
    // Only now: a handler that sends queues behind what is left, not in front of it, and
    // does not send again what was just taken.
    if (!SessionSurvives([&] { FireSendData(sent); })) return;
    // A short send does not re-arm the write notification (only a send that would block
    // does), so go on until WinSock says it would block.
  }
}

int TCustomAsyncSocket::RawSend(const void* data, int len) {
  int n = type_ == SOCK_DGRAM
              ? wsapi::sendto(hSocket_, static_cast<const char*>(data), len, sendFlags_,
                              reinterpret_cast<const sockaddr*>(&sin_), sizeof sin_)
              : wsapi::send(hSocket_, static_cast<const char*>(data), len, sendFlags_);
  return n;
}

void TCustomAsyncSocket::FireSendData(int32_t sent) {
  if (sent > 0) Raise(OnSendData, sent);
}

int32_t TCustomAsyncSocket::Send(const void* data, int32_t len) {
  if (state_ != wsConnected && state_ != wsSocksConnected) {
    wsapi::WSASetLastError(WSAENOTCONN);
    SocketError("Send");
    return -1;
  }
  // The session the bytes are queued on: when it ends during the call (a loss that WinSock
  // reports to the send, or a handler that closes it), nothing the caller sent will arrive.
  const SOCKET s = hSocket_;
  const uint32_t serial = session_;
  allSent_ = false;
  int32_t result = 0;
  if (len > 0) {
    result = len;
    int32_t direct = 0;
    // Nothing waits in the queue: hand the bytes to WinSock at once and queue only what it
    // does not take, which saves copying them into blocks first.
    if (QueueEmpty()) {
      direct = RawSend(data, len);
      if (direct < 0) direct = 0;  // the queue's own send meets the error again and handles it
    }
    QueueSendData(static_cast<const uint8_t*>(data) + direct, len - direct);
    // After the rest is queued, so that bytes a handler sends go out behind it.
    if (!SessionSurvives([&] { FireSendData(direct); })) return -1;
  }
  TryToSend();
  if (!SameSession(s, serial)) return -1;
  if (allSent_ && hSocket_ != INVALID_SOCKET)
    PostMessageA(window_, notifyMsg_, (WPARAM)hSocket_, WSAMAKESELECTREPLY(FD_WRITE, 0));
  return result;
}

int32_t TCustomAsyncSocket::SendStr(const std::string& text) {
  if (text.empty()) return 0;
  return Send(text.data(), (int32_t)text.size());
}

int TCustomAsyncSocket::SendTo(const sockaddr_in& dest, int destLen, const void* data, int len) {
  int n = wsapi::sendto(hSocket_, static_cast<const char*>(data), len, sendFlags_,
                        reinterpret_cast<const sockaddr*>(&dest), destLen);
  if (n > 0) {
    FireSendData(n);
    if (type_ == SOCK_DGRAM && queue_.empty())
      PostMessageA(window_, notifyMsg_, (WPARAM)hSocket_, WSAMAKESELECTREPLY(FD_WRITE, 0));
  } else if (n < 0) {
    lastError_ = wsapi::WSAGetLastError();
  }
  return n;
}

void TCustomAsyncSocket::Flush() {
  TFrame frame(*this);
  while (hSocket_ != INVALID_SOCKET && !allSent_) {
    TryToSend();
    ProcessMessages();
    if (!allSent_) MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}
