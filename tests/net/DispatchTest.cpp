// What the connection does with frames it cannot use, with handlers that fail, with a new
// login and with connects that fail.
#include "core/MD5.h"
#include "platform/rtl/SysUtils.h"
#include "socket/AsyncClientSocket.h"
#include "tests/net/NetFixture.h"

using stub::Frame;

class Dispatch : public NetTest {
 protected:
  TServiceClient* client_ = nullptr;
  FrameLog log_;
  int conn_ = 0;
  void SetUp() override {
    NetTest::SetUp();
    client_ = &NewClient();
    log_.Hook(*client_);
    ASSERT_TRUE(Connect(*client_));
    conn_ = server_.Connections();
  }
  // Sends the bytes followed by a marker frame and waits until the marker is dispatched.
  void SendAndSettle(const std::string& bytes) {
    size_t markers = log_.Of(proto::FriendOffline).size();
    server_.SendTo(conn_, bytes + Frame(proto::FriendOffline, stub::AccountBody(0xBEEF)));
    ASSERT_TRUE(testing_support::PumpUntil([&] { return log_.Of(proto::FriendOffline).size() > markers; }));
  }
};

TEST_F(Dispatch, UnknownNumbersAreLoggedInUpperCaseHexAndDiscarded) {
  SendAndSettle(Frame(13, "abc") + Frame(proto::AddFriendRequest, "") + Frame(0xAB, "x") + Frame(26, ""));
  std::vector<std::string> logs = LogTexts();
  EXPECT_EQ(logs, (std::vector<std::string>{"不支持的协议号：0x0D", "不支持的协议号：0x29", "不支持的协议号：0xAB",
                                            "不支持的协议号：0x1A"}));
  EXPECT_EQ(client_->LastError, "不支持的协议号：0x1A");
  EXPECT_EQ(log_.frames.size(), 1u);  // only the marker
}

// Mend: a frame of an unknown number that arrives in pieces was logged once more for each
// piece, because every piece from the sixth byte on dispatched the unfinished frame; it is
// now dispatched once, whole, and logged once.
TEST_F(Dispatch, MendAnUnknownFrameInPiecesIsLoggedOnce) {
  std::string f = Frame(13, std::string(40, 'z'));
  server_.SendTo(conn_, f.substr(0, 8));
  testing_support::PumpFor(20);
  server_.SendTo(conn_, f.substr(8, 20));
  testing_support::PumpFor(20);
  SendAndSettle(f.substr(28));
  EXPECT_EQ(LogTexts().size(), 1u);
}

TEST_F(Dispatch, Protocol48IsIgnoredWithoutALogLine) {
  SendAndSettle(Frame(proto::Ignored, "anything"));
  EXPECT_TRUE(LogTexts().empty());
  EXPECT_EQ(log_.frames.size(), 1u);
}

TEST_F(Dispatch, AMalformedBodyIsLoggedAndDroppedAndTheStreamGoesOn) {
  struct Case {
    const char* name;
    uint8_t proto;
    std::string body;
  };
  const Case cases[] = {
      {"friend list announcing two records but holding one", proto::FriendList, "\x02" + std::string(200, 'r')},
      {"customer list count beyond the body", proto::CustomerList, B("\xFF\x01\x00\x00\x00", 5)},
      {"chat text longer than the body", proto::ChatMsg, B("\x00\x00\x01\xFF\xFF\xFF\x7F", 7)},
      {"region table count near 2^32", proto::StateInfo, B("\xFF\xFF\xFF\xFF", 4)},
      {"empty trade result", proto::TradeSave, ""},
      {"registration reply without its text", proto::Register, B("\x00\x01\x00\x00\x00\x02\x00\x00\x00", 9)},
  };
  int registered = 0;
  client_->OnRegisterReply = TRegisterEvent([&](TObject*, uint8_t, uint32_t, const std::string&) { ++registered; });
  for (const Case& k : cases) {
    size_t logs = LogTexts().size();
    SendAndSettle(Frame(k.proto, k.body));
    EXPECT_TRUE(log_.Of(k.proto).empty()) << k.name;
    std::vector<std::string> texts = LogTexts();
    ASSERT_GT(texts.size(), logs) << k.name;
    EXPECT_NE(texts[logs].find("协议号0x" + sys::IntToHex(k.proto, 2) + "的消息体有误"), std::string::npos)
        << texts[logs];
  }
  EXPECT_EQ(registered, 0);
  EXPECT_EQ(log_.Of(proto::FriendOffline).size(), std::size(cases));
}

// Mend: an unreadable login reply was dropped like any other malformed body, and the login
// waited for ever. It is logged and reported as a result the server never gives (so the
// window shows its other errors), ending the wait.
TEST_F(Dispatch, MendAnUnreadableLoginReplyIsReportedAsAnOtherErrorsResult) {
  std::vector<int> results;
  client_->OnLoginReply = TPacketEvent([&](TObject*, const uint8_t* f, int32_t held) {
    results.push_back(client_->Record<TLoginReply>(f, held).Result);
  });
  server_.QueueReply(proto::Login, Frame(proto::Login, B("\x00\x09short", 7)));
  client_->SendLogin("10001", "x");
  ASSERT_EQ(client_->Attempt(), TAttemptState::AwaitingReply);
  ASSERT_TRUE(testing_support::PumpUntil([&] { return !results.empty(); }));
  testing_support::PumpFor(100);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_GT(results[0], 2);  // 0, 1 and 2 are the results with texts of their own
  EXPECT_EQ(results[0], kUnreadableLoginResult);
  EXPECT_EQ(client_->Attempt(), TAttemptState::Idle);
  EXPECT_NE(LogTexts().at(0).find("协议号0x1B的消息体有误"), std::string::npos);
}

TEST_F(Dispatch, AFailingHandlerIsLoggedAndTheNextFrameStillArrives) {
  int calls = 0;
  client_->OnFriendList = TPacketEvent([&](TObject*, const uint8_t*, int32_t) {
    ++calls;
    throw Exception("坏了");
  });
  SendAndSettle(Frame(proto::FriendList, B("\x00", 1)) + Frame(proto::FriendList, B("\x00", 1)));
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(LogTexts(), (std::vector<std::string>{"坏了TServiceClient.DispatchPacket出错",
                                                  "坏了TServiceClient.DispatchPacket出错"}));
}

TEST_F(Dispatch, TradeTableAndResultHandlersAreBracketedInTheLog) {
  SendAndSettle(Frame(proto::StateInfo, std::string(12, '\0')) + Frame(proto::CategoryInfo, std::string(4, '\0')) + Frame(proto::TradeSave, "\x01"));
  EXPECT_EQ(LogTexts(), (std::vector<std::string>{"HandleStateInfo开始", "HandleStateInfo结束", "HandleCategoryInfo开始",
                                                  "HandleCategoryInfo结束", "HandleTradeSaveResult开始",
                                                  "HandleTradeSaveResult结束"}));
}

TEST_F(Dispatch, AnOversizedFrameClosesTheConnection) {
  int closed = 0;
  client_->OnClose = TNotifyEvent([&](TObject*) { ++closed; });
  server_.SendTo(conn_, Frame(proto::FriendOffline, "abcd") + std::string("\x64\x0C\x00\x00\x00\x40", 6) + Frame(proto::FriendOffline, "efgh"));
  ASSERT_TRUE(testing_support::PumpUntil([&] { return closed == 1; }));
  EXPECT_EQ(log_.frames.size(), 1u);
  ASSERT_EQ(LogTexts().size(), 1u);
  EXPECT_NE(LogTexts()[0].find("协议号0x0C的帧长度1073741824超过上限"), std::string::npos);
  EXPECT_EQ(client_->RecvBuffer().Held(), 0u);
}

TEST_F(Dispatch, ASuccessfulLoginStartsWithEmptyListsAFailedOneKeepsThem) {
  TFriendRecord stale;
  stale.SetNumber(4242);
  client_->UserManager->AddEnterpriseFriend(stale);
  client_->UserManager->Customers.push_back({"9", "9", 0});
  EXPECT_EQ(Login(*client_, "10001", "wrong"), 2);
  EXPECT_EQ(client_->UserManager->Friends.size(), 1u);
  EXPECT_EQ(Login(*client_, "10001"), 0);
  EXPECT_TRUE(client_->UserManager->Friends.empty());
  EXPECT_TRUE(client_->UserManager->Customers.empty());
}

TEST_F(Dispatch, HandlersGetTheRecordReadForTheirOwnFrameEvenWhenEnteredAgain) {
  std::vector<uint32_t> seen;
  client_->OnDeleteFriend = TPacketEvent([&](TObject*, const uint8_t* f, int32_t held) {
    uint32_t account = ReplyRecord<uint32_t>(f, held);
    // The next frame arrives while this handler runs, as it does when a handler pumps messages.
    if (account == 7) {
      std::string next = Frame(proto::DeleteFriend, stub::AccountBody(8));
      client_->ReceiveBytes(next.data(), next.size());
    }
    // A held count of 0 would make a fresh read fail: the record is the one the dispatch read.
    seen.push_back(client_->Record<uint32_t>(f, 0));
  });
  SendAndSettle(Frame(proto::DeleteFriend, stub::AccountBody(7)));
  EXPECT_EQ(seen, (std::vector<uint32_t>{8, 7}));
  // Outside a dispatch the frame is read as it stands.
  std::string lone = Frame(proto::DeleteFriend, stub::AccountBody(9));
  EXPECT_EQ(ReplyRecord<uint32_t>((const uint8_t*)lone.data(), int32_t(lone.size())), 9u);
  EXPECT_THROW(client_->Record<uint32_t>((const uint8_t*)lone.data(), 0), EMalformedBody);
}

TEST_F(Dispatch, AChatRecordIsReadFromItsOwnFrameWhenItsHandlerAsks) {
  std::vector<std::string> texts;
  client_->OnChatMsg = TPacketEvent([&](TObject*, const uint8_t* f, int32_t) {
    bool first = texts.empty();
    texts.push_back("");
    size_t mine = texts.size() - 1;
    if (first) {
      std::string next = Frame(proto::ChatMsg, stub::ChatBody(0, 1, "second", "10002", 1.0));
      client_->ReceiveBytes(next.data(), next.size());
    }
    // A held count of 0 would make a read of the handler's own count fail: the frame's is used.
    texts[mine] = client_->Record<TChatMessage>(f, 0).Formatted;
  });
  SendAndSettle(Frame(proto::ChatMsg, stub::ChatBody(0, 1, std::string(70000, 'x'), "10002", 1.0)));
  EXPECT_EQ(texts, (std::vector<std::string>{std::string(70000, 'x'), "second"}));
}

TEST_F(Dispatch, HintEventCarriesTheHeldBytes) {
  std::string half = Frame(proto::ChatMsg, "abcdef").substr(0, 5);
  client_->ReceiveBytes(half.data(), half.size());
  std::string seen;
  client_->OnHint = TPacketEvent([&](TObject*, const uint8_t* f, int32_t held) { seen.assign((const char*)f, held); });
  client_->FireHintEvent();
  EXPECT_EQ(seen, half);
}

class Connecting : public NetTest {};

TEST_F(Connecting, FailuresArriveAsTheConnectEvent) {
  struct Case {
    const char* name;
    std::string addr, port;
  };
  stub::TServiceServer closed;
  uint16_t unused = closed.Start();
  closed.Stop();  // nothing listens there any more
  const Case cases[] = {
      {"nothing listening", "127.0.0.1", sys::IntToStr(unused)},
      {"no address to connect to", "", "8014"},
  };
  for (const Case& k : cases) {
    TServiceClient c(k.addr, k.port);
    int failed = -1;
    c.OnConnect = TConnectEvent([&](TObject*, uint8_t f) { failed = f; });
    c.Connect();
    EXPECT_TRUE(testing_support::PumpUntil([&] { return failed >= 0; }, 10000)) << k.name;
    EXPECT_EQ(failed, 1) << k.name;
  }
}

// Mend: a connect that failed at once (here the connect call refuses a multicast address)
// left the socket half open, and the next login could not set its address ("Cannot change
// Addr if not closed").
TEST_F(Connecting, MendAConnectThatFailsAtOnceLeavesTheNextLoginFree) {
  TServiceClient c("224.0.0.1", sys::IntToStr(port_));
  int failed = -1;
  c.OnConnect = TConnectEvent([&](TObject*, uint8_t f) { failed = f; });
  c.Connect();
  EXPECT_EQ(failed, 1);  // at once, from the connect call itself
  EXPECT_EQ(c.Socket().State(), wsClosed);
  // The login window aims the socket again before each connect.
  c.Socket().SetAddr("127.0.0.1");
  c.Socket().SetPort(sys::IntToStr(port_));
  EXPECT_TRUE(Connect(c));
  EXPECT_EQ(Login(c, "10001"), 0);
}

// Mend: the socket's connect looked a host name up with gethostbyname, which holds the
// window thread for as long as the resolver waits. The name is looked up first through the
// socket's asynchronous look-up, so Connect returns before anything is known.
TEST_F(Connecting, MendAHostNameIsLookedUpWithoutHoldingTheWindowThread) {
  struct Case {
    std::string host;
    std::vector<int> outcomes;
  } cases[] = {{"localhost", {0}}, {testing_support::UnresolvableHost(), {1}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.host);
    TServiceClient c(k.host, sys::IntToStr(port_));
    std::vector<int> outcomes;
    c.OnConnect = TConnectEvent([&](TObject*, uint8_t failed) { outcomes.push_back(failed); });
    int accepted = server_.Connections();
    c.Connect();
    c.Connect();  // again while the first look-up runs: that one ends as a close
    EXPECT_TRUE(outcomes.empty());
    EXPECT_EQ(c.Socket().State(), wsClosed);  // no connect started yet
    ASSERT_TRUE(testing_support::PumpUntil([&] { return !outcomes.empty(); }, 10000));
    testing_support::PumpFor(200);
    EXPECT_EQ(outcomes, k.outcomes);
    if (k.outcomes[0] == 0) {
      EXPECT_TRUE(testing_support::PumpUntil([&] { return server_.Connections() == accepted + 1; }));
      EXPECT_EQ(c.Socket().PeerAddr(), "127.0.0.1");
    } else {
      EXPECT_EQ(server_.Connections(), accepted);
      EXPECT_TRUE(Logged("SocketResolveHost: Cannot convert host address '" + k.host + "', Error #11001"
                         "TBaseSvrClient.Connect出错"));
    }
  }
}

TEST_F(Connecting, EachConnectStartsWithAnEmptyReceiveBuffer) {
  TServiceClient& c = NewClient();
  FrameLog log;
  log.Hook(c);
  std::string partial = Frame(proto::FriendOffline, "abcd").substr(0, 4);
  c.ReceiveBytes(partial.data(), partial.size());
  ASSERT_EQ(c.RecvBuffer().Held(), 4u);
  ASSERT_TRUE(Connect(c));
  EXPECT_EQ(c.RecvBuffer().Held(), 0u);
  // The rest of the old frame must not complete anything on the new connection.
  server_.SendTo(server_.Connections(), B("\x00", 1) + Frame(proto::FriendOffline, "wxyz"));
  ASSERT_TRUE(testing_support::PumpUntil([&] { return log.frames.size() == 1; }));
  EXPECT_EQ(log.frames[0], Frame(proto::FriendOffline, "wxyz"));
}

// One attempt at a time: each state is left by exactly one event. A look-up ended by a close
// or by the next connect reports a close although no socket handle exists yet.
TEST_F(Connecting, TheAttemptMovesThroughItsStatesAndEachEndIsReported) {
  TServiceClient c("localhost", sys::IntToStr(port_));
  std::vector<std::string> events;
  c.OnConnect = TConnectEvent([&](TObject*, uint8_t failed) { events.push_back(failed ? "failed" : "connected"); });
  c.OnClose = TNotifyEvent([&](TObject*) { events.push_back("closed"); });
  c.OnLoginReply = TPacketEvent([&](TObject*, const uint8_t*, int32_t) { events.push_back("reply"); });
  EXPECT_EQ(c.Attempt(), TAttemptState::Idle);
  c.Connect();
  EXPECT_EQ(c.Attempt(), TAttemptState::LookingUp);
  c.Close();
  EXPECT_EQ(c.Attempt(), TAttemptState::Idle);
  EXPECT_EQ(events, std::vector<std::string>{"closed"});
  testing_support::PumpFor(200);  // the cancelled look-up brings nothing later
  EXPECT_EQ(events, std::vector<std::string>{"closed"});

  c.Socket().SetAddr("localhost");
  c.Socket().SetPort(sys::IntToStr(port_));
  c.Connect();
  c.Connect();  // supersedes the first, which ends as a close; the second keeps the aim
  EXPECT_EQ(c.Attempt(), TAttemptState::LookingUp);
  ASSERT_TRUE(testing_support::PumpUntil([&] { return events.size() == 3; }, 10000));
  EXPECT_EQ(events, (std::vector<std::string>{"closed", "closed", "connected"}));
  EXPECT_EQ(c.Attempt(), TAttemptState::Idle);
  c.SendLogin("10001", MD5Print(MD5String("demo")));
  EXPECT_EQ(c.Attempt(), TAttemptState::AwaitingReply);
  ASSERT_TRUE(testing_support::PumpUntil([&] { return events.size() == 4; }));
  EXPECT_EQ(events.back(), "reply");
  EXPECT_EQ(c.Attempt(), TAttemptState::Idle);

  // A dotted address is connected to at once.
  c.Close();
  EXPECT_EQ(events.back(), "closed");
  c.Socket().SetAddr("127.0.0.1");
  c.Socket().SetPort(sys::IntToStr(port_));
  c.Connect();
  EXPECT_EQ(c.Attempt(), TAttemptState::Connecting);
  ASSERT_TRUE(testing_support::PumpUntil([&] { return events.back() == "connected"; }));
  EXPECT_EQ(c.Attempt(), TAttemptState::Idle);
  // Not connected, a login is not sent and nothing is awaited.
  c.Close();
  c.SendLogin("10001", MD5Print(MD5String("demo")));
  EXPECT_EQ(c.Attempt(), TAttemptState::Idle);
}

// Mend: any WM_TIMER that reached the login wait's window ended the login with a timeout, so
// one posted by another program (any program can find a message-only window and post to it)
// cut a login short. Only the wait's own timer, once its time has come, ends it.
TEST_F(Connecting, MendATimerMessagePostedByAnotherProgramDoesNotEndTheLogin) {
  TServiceClient& c = NewClient();
  c.LoginReplyWaitMs = 60000;
  std::vector<std::string> events;
  c.OnLoginTimeout = TNotifyEvent([&](TObject*) { events.push_back("timeout"); });
  ASSERT_TRUE(Connect(c));
  server_.QueueReply(proto::Login, "");
  c.SendLogin("10001", MD5Print(MD5String("demo")));
  ASSERT_EQ(c.Attempt(), TAttemptState::AwaitingReply);
  std::vector<HWND> waits;
  for (HWND h = nullptr; (h = FindWindowExA(HWND_MESSAGE, h, "KarvLoginWaitWindow", nullptr));) {
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    if (pid == GetCurrentProcessId()) waits.push_back(h);
  }
  ASSERT_FALSE(waits.empty());
  // Other identifiers, and the wait's own before its time.
  for (WPARAM id : {0, 7, 1}) {
    SCOPED_TRACE(id);
    for (HWND h : waits) PostMessageA(h, WM_TIMER, id, 0);
    testing_support::PumpFor(50);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(c.Attempt(), TAttemptState::AwaitingReply);
  }
  EXPECT_EQ(c.Socket().State(), wsConnected);
}

// Mend: a login the server never answered was awaited for ever. After the bound (30 s,
// shortened here) the attempt ends, the connection is closed (so a late reply cannot pass for
// the next attempt's) and the timeout is reported after the close.
TEST_F(Connecting, MendALoginReplyThatNeverComesEndsTheAttemptAfterTheBound) {
  TServiceClient& c = NewClient();
  EXPECT_EQ(c.LoginReplyWaitMs, 30000);
  c.LoginReplyWaitMs = 200;
  std::vector<std::string> events;
  c.OnClose = TNotifyEvent([&](TObject*) { events.push_back("closed"); });
  c.OnLoginTimeout = TNotifyEvent([&](TObject*) { events.push_back("timeout"); });
  ASSERT_TRUE(Connect(c));
  server_.QueueReply(proto::Login, "");
  c.SendLogin("10001", MD5Print(MD5String("demo")));
  ASSERT_EQ(c.Attempt(), TAttemptState::AwaitingReply);
  ASSERT_TRUE(testing_support::PumpUntil([&] { return !events.empty(); }, 5000));
  testing_support::PumpFor(100);
  EXPECT_EQ(events, (std::vector<std::string>{"closed", "timeout"}));
  EXPECT_EQ(c.Attempt(), TAttemptState::Idle);
  EXPECT_EQ(c.Socket().State(), wsClosed);
  // An answered login stops the clock.
  events.clear();
  c.Socket().SetAddr("127.0.0.1");  // a close forgets the aim
  c.Socket().SetPort(sys::IntToStr(port_));
  ASSERT_TRUE(Connect(c));
  EXPECT_EQ(Login(c, "10001"), 0);
  testing_support::PumpFor(400);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(c.Socket().State(), wsConnected);
}

// Mend: a login sent into a connection that the server had just closed met the reset in the
// send, which still counted the login as queued on a live connection: the login then waited
// 30 s for a reply that could not come. The send now says the connection ended, and the
// close tells that the attempt failed.
TEST_F(Connecting, MendALoginWhoseConnectionIsResetAsItIsSentEndsAtOnce) {
  server_.SetCloseOnAccept(true);
  TServiceClient& c = NewClient();
  std::vector<std::string> events;
  c.OnClose = TNotifyEvent([&](TObject*) { events.push_back(c.ClosedAnAttempt() ? "attempt failed" : "closed"); });
  c.OnLoginTimeout = TNotifyEvent([&](TObject*) { events.push_back("timeout"); });
  c.OnConnect = TConnectEvent([&](TObject*, uint8_t failed) {
    events.push_back(failed ? "failed" : "connected");
    if (failed) return;
    // Inside the connect event, as the login window sends it. The server has closed its end,
    // and a keep-alive sent into it has brought the reset back (the window's messages wait,
    // so the socket learns of it only in the next send).
    ASSERT_TRUE(testing_support::PumpUntil([&] { return server_.Connections() == 1; }, 5000));
    Sleep(200);
    c.SendProtocol34();
    Sleep(300);
    c.SendLogin("10001", MD5Print(MD5String("demo")));
    events.push_back(c.Attempt() == TAttemptState::AwaitingReply ? "awaiting" : "not awaiting");
  });
  c.Connect();
  ASSERT_TRUE(testing_support::PumpUntil([&] { return events.size() >= 3; }, 5000)) << testing::PrintToString(events);
  testing_support::PumpFor(300);
  EXPECT_EQ(events, (std::vector<std::string>{"connected", "attempt failed", "not awaiting"}));
  EXPECT_EQ(c.Attempt(), TAttemptState::Idle);
  EXPECT_EQ(c.Socket().State(), wsClosed);

  // A close that the program asks for is no failure.
  server_.SetCloseOnAccept(false);
  events.clear();
  c.OnConnect.Clear();
  c.Socket().SetAddr("127.0.0.1");
  c.Socket().SetPort(sys::IntToStr(port_));
  ASSERT_TRUE(Connect(c));
  server_.QueueReply(proto::Login, "");
  c.SendLogin("10001", "x");
  ASSERT_EQ(c.Attempt(), TAttemptState::AwaitingReply);
  c.Close();
  EXPECT_EQ(events, std::vector<std::string>{"closed"});
}

// Mend: a second Connect while the first is still connecting ended the first with a close,
// which forgets the aim; the second then had no address to connect to.
TEST_F(Connecting, MendAnAttemptThatReplacesOneUnderWayKeepsItsAddress) {
  TServiceClient& c = NewClient();
  std::vector<std::string> events;
  c.OnConnect = TConnectEvent([&](TObject*, uint8_t failed) { events.push_back(failed ? "failed" : "connected"); });
  c.OnClose = TNotifyEvent([&](TObject*) { events.push_back("closed"); });
  c.Connect();
  ASSERT_EQ(c.Attempt(), TAttemptState::Connecting);
  c.Connect();
  ASSERT_TRUE(testing_support::PumpUntil([&] { return events.size() >= 2; }, 5000));
  testing_support::PumpFor(200);
  EXPECT_EQ(events, (std::vector<std::string>{"closed", "connected"}));
  EXPECT_EQ(c.Socket().State(), wsConnected);
}

// Mend: every login reply reached the login window, which opened a box for each, nested
// inside the last. Only the reply to the login under way is taken, once; the others are
// logged and dropped, and a successful one cannot empty the lists of a logged-in user.
TEST_F(Connecting, MendOnlyTheReplyToTheLoginUnderWayIsTaken) {
  TServiceClient& c = NewClient();
  int replies = 0;
  c.OnLoginReply = TPacketEvent([&](TObject*, const uint8_t*, int32_t) { ++replies; });
  ASSERT_TRUE(Connect(c));
  TLoginReply refused;
  refused.Result = 2;
  std::string stream;
  for (int i = 0; i < 50; ++i) stream += Frame(proto::Login, stub::LoginReplyBody(refused));
  // Unasked: nothing is taken.
  ASSERT_TRUE(server_.SendTo(server_.Connections(), Frame(proto::Login, stub::LoginReplyBody(TLoginReply{}))));
  ASSERT_TRUE(testing_support::PumpUntil([&] { return Logged("不是当前登陆的应答"); }));
  EXPECT_EQ(replies, 0);
  // Asked once, answered fifty times: one is taken.
  server_.QueueReply(proto::Login, stream);
  c.SendLogin("10001", "x");
  ASSERT_TRUE(testing_support::PumpUntil([&] {
    size_t n = 0;
    for (const std::string& t : LogTexts()) n += t.find("不是当前登陆的应答") != std::string::npos;
    return n == 50;
  }));
  EXPECT_EQ(replies, 1);
  EXPECT_EQ(c.Attempt(), TAttemptState::Idle);
}
