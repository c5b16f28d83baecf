// Request bodies, and the one table through which received records reach their events.
#include "core/uSocketSvrClient.h"

// WinSock's header must come before windows.h, which the settings unit brings in.
#include "socket/AsyncClientSocket.h"

#include "core/MD5.h"
#include "core/WireFormat.h"
#include "core/uHelpers.h"
#include "core/uSettings.h"
#include "platform/rtl/MessageWindow.h"
#include "platform/rtl/TimerPace.h"
#include "platform/rtl/WndProcGuard.h"
#include "platform/rtl/SysUtils.h"

TChatSendInfo ChatSendInfo;
TRegisterInfo RegisterInfo;
TTradeInfo TradeInfo;
TLoginReply LoginReply;
std::unique_ptr<TServiceClient> ServiceClient;

// Bounds the wait for a login reply with a timer on a message window. Expiry calls the client's
// LoginReplyOverdue.
class TServiceClient::TLoginWait {
 public:
  explicit TLoginWait(TServiceClient& client) : client_(client) {}
  ~TLoginWait() {
    // Destroying the window also ends its timer.
    if (window_) DestroyWindow(window_);
  }
  TLoginWait(const TLoginWait&) = delete;
  TLoginWait& operator=(const TLoginWait&) = delete;

  // Starts over; without a window (the system made none) no bound applies.
  void Start(int ms) {
    // The window is made on the first Start and kept afterwards. GWLP_USERDATA lets the static
    // Proc find this wait.
    if (!window_ && (window_ = CreateMessageWindow("KarvLoginWaitWindow", GuardedWndProc<&Proc>)))
      SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // SetTimer with the same id replaces a running timer, so Start restarts the bound. A
    // non-positive ms becomes 1. pace_ is set only when the timer was created.
    if (window_ && SetTimer(window_, kTimer, UINT(ms > 0 ? ms : 1), nullptr)) pace_.Set(UINT(ms > 0 ? ms : 1));
  }
  void Stop() {
    // Callable before any Start, because a missing window is skipped.
    pace_.Clear();
    if (window_) KillTimer(window_, kTimer);
  }

 private:
  static constexpr UINT_PTR kTimer = 1;
  static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg != WM_TIMER) return DefWindowProcA(h, msg, wp, lp);
    auto* wait = reinterpret_cast<TLoginWait*>(GetWindowLongPtrA(h, GWLP_USERDATA));
    // Only the wait's own expiry ends a login; a WM_TIMER posted by anyone else is not it.
    if (!wait || wp != kTimer || !wait->pace_.Admit()) return 0;
    // Stopping first makes the expiry fire once.
    wait->Stop();
    wait->client_.LoginReplyOverdue();
    return 0;
  }

  TServiceClient& client_;
  HWND window_ = nullptr;
  TTimerPace pace_;
};

TServiceClient::TServiceClient(const std::string& host, const std::string& port, TData* dataModule)
    : TBaseSvrClient(host, port),
      DataModule(dataModule),
      UserManager(std::make_unique<TUserManager>()),
      loginWait_(std::make_unique<TLoginWait>(*this)) {}

TServiceClient::~TServiceClient() = default;  // here, where TLoginWait is complete

void TServiceClient::SetAttempt(TAttemptState state) {
  TBaseSvrClient::SetAttempt(state);
  // Every change other than to AwaitingReply stops the wait: an answered login, a close and a
  // failure all end the timer.
  if (state != TAttemptState::AwaitingReply) loginWait_->Stop();
}

void TServiceClient::LoginReplyOverdue() {
  // An expiry after the reply or after a close does nothing.
  if (Attempt() != TAttemptState::AwaitingReply) return;
  // Idle before Close: SocketClosed then counts the close as asked for, so ClosedAnAttempt is
  // false and OnLoginTimeout alone reports the failure.
  SetAttempt(TAttemptState::Idle);
  Close();
  if (OnLoginTimeout) OnLoginTimeout(this);
}

void TServiceClient::SendLogin(const std::string& username, const std::string& passHash) {
  uint16_t v[4] = {0, 0, 0, 0};
  GetExeVersion(v[0], v[1], v[2], v[3]);
  CurrentVersion = sys::Format("%u.%u.%u.%u", v[0], v[1], v[2], v[3]);
  TBodyWriter w;
  w.WireString(username).WireString(passHash);
  // Each part is cut to its low byte, so 258 is sent as 2.
  for (uint16_t part : v) w.U8(uint8_t(part));
  if (!Send(proto::Login, w.Data())) return;  // not connected: no reply can come
  // The wait starts only after the frame was handed over.
  SetAttempt(TAttemptState::AwaitingReply);
  loginWait_->Start(LoginReplyWaitMs);
}

void TServiceClient::SendChatMsg(const TChatSendInfo& c) {
  std::string fontName = sys::CutAnsi(c.FontName, kMaxWireString);
  TBodyWriter w;
  w.U8(ChatKind).WireString(c.Receiver).WireString(c.Sender);
  // Font name bytes plus content bytes plus 10. For example, "Arial" and 20 content bytes give 35.
  // The font name is cut first, so the count matches the string written.
  w.U32(uint32_t(fontName.size() + c.Content.size() + 10));
  w.U8(uint8_t(c.FontSize)).WireString(fontName).U32(uint32_t(c.FontColor)).LongText(c.Content);
  Send(proto::ChatSend, w.Data());
}

void TServiceClient::SendRegister(const TRegisterInfo& r) {
  TBodyWriter w;
  // Only the printed MD5 digest of the password goes out.
  w.WireString(r.CompanyName).WireString(r.DisplayName).WireString(MD5Print(MD5String(r.Password)));
  w.WireString(r.Email).WireString(r.WebAddress).WireString(r.MacAddress);
  Send(proto::Register, w.Data());
}

// Sends an empty body, which SendData accepts with null data and zero length.
void TServiceClient::SendProtocol34() { SendData(proto::KeepAlive, nullptr, 0); }

void TServiceClient::SendFindFriend(const std::string& account, const std::string& company) {
  // Mode 0 when the account is empty, 1 for the account alone, 2 for both.
  uint8_t mode = 0;
  if (!account.empty() && !company.empty())
    mode = 2;
  else if (!account.empty())
    mode = 1;
  Send(proto::FindFriend, TBodyWriter().U8(mode).WireString(account).WireString(company).Take());
}

void TServiceClient::SendAddFriendRequest(const TFriendRecord& target, const std::string& text) {
  // The friend's number is sent as decimal text.
  Send(proto::AddFriendRequest, TBodyWriter().WireString(sys::IntToStr(target.Number())).WireString(text).Take());
}

void TServiceClient::SendFriendReply44(const std::string& own, const std::string& requester) {
  Send(proto::FriendAccept, TBodyWriter().WireString(own).WireString(requester).Take());
}

// Note the order: accept sends own then requester, refuse sends requester then own.
void TServiceClient::SendFriendReply45(const std::string& requester, const std::string& own) {
  Send(proto::FriendRefuse, TBodyWriter().WireString(requester).WireString(own).Take());
}

void TServiceClient::SendDeleteFriend(const std::string& own, const std::string& friendNumber) {
  Send(proto::DeleteFriend, TBodyWriter().WireString(own).WireString(friendNumber).Take());
}

void TServiceClient::SendTradeInfo(const TTradeInfo& info) { Send(proto::TradeSave, info.Pack()); }

void TServiceClient::FireHintEvent() {
  // Passes the whole receive buffer, not one frame.
  if (OnHint) OnHint(this, RecvBuffer().Data(), int32_t(RecvBuffer().Held()));
}

// ---------------------------------------------------------------- receiving

struct TServiceClient::TReplyRoute {
  uint8_t Number;
  void (TServiceClient::*Act)(const TReply&);  // the client's own step before the event
  TPacketEvent TServiceClient::*Event;         // nullptr: the step fires its own event
  const char* Traced;                          // bracketed by log lines "...开始"/"...结束"
};

const TServiceClient::TReplyRoute* TServiceClient::RouteOf(uint8_t number) {
  using C = TServiceClient;
  // The first entry whose number matches wins.
  static const TReplyRoute kRoutes[] = {
      {proto::ChatMsg, nullptr, &C::OnChatMsg, nullptr},
      {proto::Login, &C::ClearListsOnLogin, &C::OnLoginReply, nullptr},
      {proto::CustomerList, nullptr, &C::OnCustomerList, nullptr},
      {proto::Register, &C::FireRegisterReply, nullptr, nullptr},
      {proto::CustomerLeft, nullptr, &C::OnCustomerLeft, nullptr},
      {proto::CustomerOffLineMsg, nullptr, &C::OnCustomerOffLineMsg, nullptr},
      {proto::KickedOff, &C::CloseOnKickedOff, &C::OnKickedOff, nullptr},
      {proto::FriendList, nullptr, &C::OnFriendList, nullptr},
      {proto::FriendOnline, nullptr, &C::OnFriendOnline, nullptr},
      {proto::FriendOffline, nullptr, &C::OnFriendOffline, nullptr},
      {proto::FindFriend, nullptr, &C::OnFindResult, nullptr},
      {proto::AlreadyFriend, nullptr, &C::OnAlreadyFriend, nullptr},
      {proto::FriendRequest, nullptr, &C::OnAddFriendRequest, nullptr},
      {proto::FriendRefuse, nullptr, &C::OnAddFriendRefused, nullptr},
      {proto::AddFriendToList, nullptr, &C::OnAddFriendToList, nullptr},
      {proto::OffLineFriendRequests, nullptr, &C::OnOffLineFriendRequests, nullptr},
      {proto::EnterpriseOffLineMsg, nullptr, &C::OnEnterpriseOffLineMsg, nullptr},
      {proto::DeleteFriend, nullptr, &C::OnDeleteFriend, nullptr},
      {proto::StateInfo, nullptr, &C::OnStateInfo, "HandleStateInfo"},
      {proto::CategoryInfo, nullptr, &C::OnCategoryInfo, "HandleCategoryInfo"},
      {proto::TradeSave, nullptr, &C::OnTradeSaveResult, "HandleTradeSaveResult"},
  };
  for (const TReplyRoute& r : kRoutes)
    if (r.Number == number) return &r;
  return nullptr;
}

TPacketEvent* TServiceClient::EventFor(uint8_t number) {
  const TReplyRoute* route = RouteOf(number);
  // Null for an unknown number and for a route whose step fires its own event.
  return route && route->Event ? &(this->*route->Event) : nullptr;
}

void TServiceClient::ClearListsOnLogin(const TReply& reply) {
  // Lists are cleared only on Result 0, and before OnLoginReply fires.
  if (std::get<TLoginReply>(reply).Result == 0) UserManager->ClearSessionLists();
}

void TServiceClient::CloseOnKickedOff(const TReply&) {
  try {
    // Closes the socket itself, leaving the attempt as it is. Its close event then fires OnClose.
    Socket().Close();
  } catch (const std::exception&) {
  }
}

void TServiceClient::FireRegisterReply(const TReply& reply) {
  const TRegisterReply& r = std::get<TRegisterReply>(reply);
  // Stored before the event so its handler can read NewAccount.
  NewAccount = r.NewAccount;
  if (OnRegisterReply) OnRegisterReply(this, r.Result, r.Account, r.Text);
}

void TServiceClient::DispatchPacket(const uint8_t* frame, int32_t held) {
  const uint8_t number = frame[1];
  // Dropped without the unknown-number log.
  if (number == proto::Ignored) return;
  const TReplyRoute* route = RouteOf(number);
  if (!route) {
    // The base logs the number and sets LastError.
    TBaseSvrClient::DispatchPacket(frame, held);
    return;
  }
  // A login reply is taken only for the login under way, once: what else comes (a late one,
  // a stream of them) is not the answer to anything the user did.
  if (number == proto::Login && Attempt() != TAttemptState::AwaitingReply) {
    WriteErrorLog("协议号0x1B的登陆应答不是当前登陆的应答，已忽略");
    return;
  }
  TDispatch d{frame, held, {}, dispatching_};
  try {
    // A malformed body of any other number is logged and dropped. A login gets a record with
    // kUnreadableLoginResult, so OnLoginReply still fires and the lists are not cleared.
    d.Record = CheckReply(number, TBody::OfFrame(frame, held));
  } catch (const EMalformedBody& e) {
    WriteErrorLog("协议号0x" + sys::IntToHex(number, 2) + "的消息体有误，已丢弃：" + e.Message());
    // A login that is answered must be told so, or it waits for ever.
    if (number != proto::Login) return;
    TLoginReply unreadable;
    unreadable.Result = kUnreadableLoginResult;
    d.Record = unreadable;
  }
  // Idle before any handler runs, so a second login reply arriving while a handler pumps messages
  // is refused by the check above.
  if (number == proto::Login) SetAttempt(TAttemptState::Idle);
  // Handlers may pump messages and so be entered by the next frame; each level finds its own record.
  struct Restore {
    const TDispatch*& at;
    const TDispatch* outer;
    ~Restore() { at = outer; }
  } restore{dispatching_, dispatching_};
  dispatching_ = &d;
  if (route->Act) (this->*route->Act)(d.Record);
  if (!route->Event) return;
  if (route->Traced) WriteErrorLog(std::string(route->Traced) + "开始");
  // Handlers get the raw frame, which is valid only during this call.
  if (const TPacketEvent& event = this->*route->Event) event(this, frame, held);
  if (route->Traced) WriteErrorLog(std::string(route->Traced) + "结束");
}
