// Framing, sending in pieces and receiving for the server connection.
#include "core/uNetClient.h"

#include "core/WireFormat.h"
#include "core/uHelpers.h"
#include "platform/rtl/SysUtils.h"
#include "socket/AsyncClientSocket.h"

TBaseSvrClient::TBaseSvrClient(const std::string& host, const std::string& port)
    : Port(port), Host(host), socket_(std::make_unique<TAsyncClientSocket>(nullptr)) {
  socket_->SetProto("tcp");
  socket_->SetPort(Port);
  socket_->SetAddr(Host);
  socket_->SetLineMode(false);
  socket_->OnSessionConnected = TSessionConnected(this, &TBaseSvrClient::SocketConnected);
  socket_->OnSessionClosed = TSessionClosed(this, &TBaseSvrClient::SocketClosed);
  socket_->OnDataAvailable = TDataAvailable(this, &TBaseSvrClient::SocketDataAvailable);
  socket_->OnBgException = TBgExceptionEvent(this, &TBaseSvrClient::SocketBgException);
  socket_->OnDnsLookupDone = TDnsLookupDone(this, &TBaseSvrClient::HostLookedUp);
}

TBaseSvrClient::~TBaseSvrClient() {
  // The socket's own teardown must not call back into a half-destroyed client.
  socket_->OnSessionConnected.Clear();
  socket_->OnSessionClosed.Clear();
  socket_->OnDataAvailable.Clear();
  socket_->OnBgException.Clear();
  socket_->OnDnsLookupDone.Clear();
}

void TBaseSvrClient::Connect() {
  if (attempt_ != TAttemptState::Idle) {
    // The attempt under way is superseded: it ends with its event, and the new one keeps the
    // aim its caller gave the socket (a close keeps the texts but no longer counts them).
    const bool aimed = socket_->AddrAssigned(), ported = socket_->PortAssigned();
    const std::string addr = socket_->Addr(), port = socket_->Port();
    Close();
    if (socket_->State() == wsClosed) {
      if (aimed) socket_->SetAddr(addr);
      if (ported) socket_->SetPort(port);
    }
  }
  recv_.Clear();
  try {
    // The socket's own Connect would look a name up with gethostbyname, holding the window
    // thread for as long as the resolver waits (a DNS server gone with the network).
    if (socket_->AddrNeedsLookup()) {
      lookingUp_ = socket_->Addr();
      SetAttempt(TAttemptState::LookingUp);
      socket_->DnsLookup(lookingUp_);
      return;
    }
    SetAttempt(TAttemptState::Connecting);
    socket_->Connect();
  } catch (const std::exception& e) {
    ReportConnectFailure(e.what());
  }
}

void TBaseSvrClient::Close() {
  if (attempt_ == TAttemptState::LookingUp) {
    // No socket handle yet, so the socket has no close to report: this does.
    StopLookup();
    if (OnClose) OnClose(this);
    return;
  }
  // Ended on purpose: whatever was under way did not fail, so the close says so (first).
  SetAttempt(TAttemptState::Idle);
  try {
    socket_->Close();  // a session or a connect under way reports its close itself
  } catch (const std::exception&) {
  }
}

void TBaseSvrClient::StopLookup() {
  if (attempt_ != TAttemptState::LookingUp) return;
  SetAttempt(TAttemptState::Idle);  // first: the cancel reports itself to HostLookedUp
  try {
    socket_->CancelDnsLookup();
  } catch (const std::exception&) {
  }
}

void TBaseSvrClient::SetAttempt(TAttemptState state) {
  attempt_ = state;
  if (state != TAttemptState::LookingUp) lookingUp_.clear();
}

void TBaseSvrClient::HostLookedUp(TObject*, uint16_t errCode) {
  if (attempt_ != TAttemptState::LookingUp) return;  // not one of Connect's
  std::string host = lookingUp_;
  if (errCode != 0 || socket_->DnsResult().empty())
    return ReportConnectFailure(
        sys::Format("SocketResolveHost: Cannot convert host address '%s', Error #%d", host.c_str(), int(errCode)));
  // Connected meanwhile by someone else: that session is not this attempt's to end.
  if (socket_->State() != wsClosed) return SetAttempt(TAttemptState::Idle);
  // Aimed at another name meanwhile: that one is looked up in turn.
  if (socket_->AddrNeedsLookup() && socket_->Addr() != host) {
    SetAttempt(TAttemptState::Idle);
    return Connect();
  }
  SetAttempt(TAttemptState::Connecting);
  try {
    // After a close of the socket itself in between it is aimed nowhere, and its Connect says so.
    if (socket_->AddrNeedsLookup()) socket_->SetAddr(socket_->DnsResult());
    socket_->Connect();
  } catch (const std::exception& e) {
    ReportConnectFailure(e.what());
  }
}

void TBaseSvrClient::ReportConnectFailure(const std::string& why) {
  SetAttempt(TAttemptState::Idle);
  // Without this the caller would wait for a connect event that never comes.
  WriteErrorLog(why + "TBaseSvrClient.Connect出错");
  if (OnConnect) OnConnect(this, 1);
}

bool TBaseSvrClient::SendData(uint8_t proto, const void* data, int32_t len) {
  if (len < 0 || (len > 0 && !data)) return false;
  SendStr = sys::AnsiToUtf8(std::string_view(static_cast<const char*>(data), size_t(len)));
  std::string frame(SendStr.size() + kFrameHeader, '\0');
  auto* p = reinterpret_cast<uint8_t*>(frame.data());
  p[0] = kFrameStart;
  p[1] = proto;
  WriteU32(p + 2, uint32_t(len));
  std::copy(SendStr.begin(), SendStr.end(), frame.begin() + kFrameHeader);
  // The loop's own state is local: a handler run by a piece's send (a close handler) may
  // send a frame of its own, which sets the members for that frame.
  const int32_t total = int32_t(frame.size());
  int32_t left = total;
  SendTotal = SendLeft = total;
  bool result = false;
  try {
    while (left > 0) {
      int32_t chunk = left < kSendChunk ? left : kSendChunk;
      if (socket_->Send(p + (total - left), chunk) < 0) {
        SendTotal = 0;  // not connected: the frame is abandoned
        return false;
      }
      result = true;
      left -= chunk;
      SendLeft = left;
    }
  } catch (const std::exception&) {
    SendTotal = 0;
    return false;
  }
  Status = "发送完成";
  SendTotal = 0;
  return result;
}

void TBaseSvrClient::ReceiveBytes(const void* data, size_t n) { recv_.Append(data, n); }

void TBaseSvrClient::OnFrame(const uint8_t* frame, size_t size) {
  try {
    DispatchPacket(frame, int32_t(size));
  } catch (const std::exception& e) {
    WriteErrorLog(std::string(e.what()) + "TServiceClient.DispatchPacket出错");
  } catch (...) {
    WriteErrorLog("TServiceClient.DispatchPacket出错");
  }
}

void TBaseSvrClient::OnOversizedFrame(uint8_t proto, uint32_t length) {
  WriteErrorLog(sys::Format("协议号0x%s的帧长度%u超过上限%u，连接已关闭", sys::IntToHex(proto, 2).c_str(),
                            unsigned(length), unsigned(kMaxFrameBody)));
  try {
    socket_->Close();
  } catch (const std::exception&) {
  }
}

void TBaseSvrClient::DispatchPacket(const uint8_t* frame, int32_t held) {
  if (held < int32_t(kFrameHeader)) return;
  LastError = "不支持的协议号：0x" + sys::IntToHex(frame[1], 2);
  WriteErrorLog(LastError);
}

void TBaseSvrClient::SocketConnected(TObject*, uint16_t errCode) {
  if (errCode != 0) {
    SetAttempt(TAttemptState::Idle);
    if (OnConnect) OnConnect(this, 1);
    return;
  }
  recv_.Clear();
  // The attempt goes on through the handler, which sends the login on the new connection: a
  // connection lost meanwhile fails it. Nothing sent that waits for an answer: it is over.
  if (OnConnect) OnConnect(this, 0);
  if (attempt_ == TAttemptState::Connecting) SetAttempt(TAttemptState::Idle);
}

void TBaseSvrClient::SocketClosed(TObject*, uint16_t) {
  const bool failed = attempt_ == TAttemptState::Connecting || attempt_ == TAttemptState::AwaitingReply;
  SetAttempt(TAttemptState::Idle);
  closedAnAttempt_ = failed;
  struct Forget {
    bool& at;
    ~Forget() { at = false; }
  } forget{closedAnAttempt_};
  if (OnClose) OnClose(this);
}

void TBaseSvrClient::SocketDataAvailable(TObject*, uint16_t) {
  std::string bytes = socket_->ReceiveStr();
  ReceiveBytes(bytes.data(), bytes.size());
}

void TBaseSvrClient::SocketBgException(TObject*, const std::exception&, bool&) {}
