// A handler that connects again: the socket it opened is the socket from then on, and
// nothing of the closed session (its queued notifications, its bytes, its negotiation)
// reaches the new one, although WinSock gives the closed handle's value out again.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "socket/AsyncClientSocket.h"
#include "tests/socket/LoopbackPeer.h"
#include "tests/support/TestSupport.h"

using namespace socket_test;
using testing_support::PumpUntil;

namespace {

void Aim(TCustomAsyncSocket& s, const std::string& port) {
  s.SetProto("tcp");
  s.SetAddr("127.0.0.1");
  s.SetPort(port);
}

// Waits, dispatching nothing, until WinSock has posted a notification to the socket's window.
bool NotificationQueued(const TCustomAsyncSocket& s) {
  for (DWORD start = GetTickCount(); GetTickCount() - start < 5000; Sleep(1)) {
    MSG m;
    if (PeekMessageA(&m, s.Handle(), s.NotifyMessage(), s.NotifyMessage(), PM_NOREMOVE)) return true;
  }
  return false;
}

// Every session event, with what each data event read.
void Record(TAsyncSocket& s, std::vector<std::string>& events) {
  s.OnSessionConnected = [&events](TObject*, uint16_t e) { events.push_back("connected " + std::to_string(e)); };
  s.OnSessionClosed = [&events](TObject*, uint16_t e) { events.push_back("closed " + std::to_string(e)); };
  s.OnDataAvailable = [&s, &events](TObject*, uint16_t) { events.push_back("data " + s.ReceiveStr()); };
}

}  // namespace

TEST(AsyncSocketReconnect, AHandlerThatConnectsAgainKeepsItsNewSocket) {
  struct Case {
    const char* what;
    bool waitConnected;                           // end the first session once connected
    std::function<void(TAsyncSocket&)> endFirst;  // how the first session ends
  } cases[] = {
      {"closed by the program", true, [](TAsyncSocket& s) { s.Close(); }},
      {"a send before the connection is made", false,
       [](TAsyncSocket& s) { EXPECT_EQ(s.Send("x", 1), -1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoopbackPeer first([](SOCKET s) { RecvAll(s); });
    std::string atSecond;
    LoopbackPeer second([&](SOCKET s) { atSecond = RecvAll(s); });
    TAsyncSocket client(nullptr);
    int closes = 0, connects = 0;
    client.OnSessionClosed = [&](TObject*, uint16_t) {
      if (++closes > 1) return;
      Aim(client, second.Port());
      client.Connect();
    };
    client.OnSessionConnected = [&](TObject*, uint16_t e) {
      if (e == 0) ++connects;
    };
    Aim(client, first.Port());
    client.Connect();
    if (c.waitConnected) {
      ASSERT_TRUE(PumpUntil([&] { return connects == 1; }));
    }
    c.endFirst(client);
    ASSERT_EQ(closes, 1);
    EXPECT_NE(client.State(), wsClosed);
    ASSERT_TRUE(PumpUntil([&] { return client.State() == wsConnected; }));
    EXPECT_EQ(client.PeerPort(), second.Port());
    EXPECT_EQ(client.Send("again", 5), 5);
    client.Close();
    ASSERT_TRUE(PumpUntil([&] { return second.Done(); }));
    EXPECT_EQ(atSecond, "again");
    EXPECT_EQ(closes, 2);  // the second session reports its own end
  }
}

// Mend: after a failed connect the socket was closed once its connect handler returned,
// checked only by the handle's value, which WinSock hands out again: a handler that closed
// and connected elsewhere lost its new connection.
TEST(AsyncSocketReconnect, MendAConnectHandlerThatConnectsAgainAfterARefusalKeepsItsNewSocket) {
  std::string atLive;
  LoopbackPeer live([&](SOCKET s) { atLive = RecvAll(s); });
  TAsyncSocket client(nullptr);
  std::vector<std::string> events;
  client.OnSessionClosed = [&](TObject*, uint16_t e) { events.push_back("closed " + std::to_string(e)); };
  client.OnSessionConnected = [&](TObject*, uint16_t e) {
    events.push_back("connected " + std::to_string(e));
    if (e == 0) return;
    client.Close();
    Aim(client, live.Port());
    client.Connect();
  };
  Aim(client, UnusedPort());
  client.Connect();
  ASSERT_TRUE(PumpUntil([&] { return client.State() == wsConnected || events.size() > 3; }));
  EXPECT_EQ(events, (std::vector<std::string>{"connected 10061", "closed 0", "connected 0"}));
  EXPECT_EQ(client.SendStr("live"), 4);
  client.Close();
  ASSERT_TRUE(PumpUntil([&] { return live.Done(); }));
  EXPECT_EQ(atLive, "live");
}

// Mend: notifications were told apart by the handle's value only, and a close left those
// already posted in the queue. Closing and connecting back to back (as the login window does)
// gets the same value again, and a read or a failed connect of the old connection, still
// queued, reached the new one while it was connecting: a premature connect, or its close.
TEST(AsyncSocketReconnect, MendNotificationsOfAClosedConnectionDoNotReachTheNextOne) {
  struct Case {
    const char* what;
    bool firstToPeer;  // the first connection reaches the stand-in (else it is refused)
  } cases[] = {{"a read of the old connection", true}, {"a refusal of the old connect", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::atomic<bool> speak{false}, reconnected{false};
    const int newIndex = c.firstToPeer ? 1 : 0;
    LoopbackPeer peer(newIndex + 1, [&](SOCKET s, int index) {
      if (index == newIndex) {
        SendAll(s, "new");
        RecvAll(s);
        return;
      }
      while (!speak) Sleep(1);
      SendAll(s, "old");
      while (!reconnected) Sleep(1);  // no handle of this process is freed or made meanwhile
    });
    TAsyncSocket client(nullptr);
    std::vector<std::string> events;
    Record(client, events);
    bool written = false;
    client.OnDataSent = [&](TObject*, uint16_t) { written = true; };
    Aim(client, c.firstToPeer ? peer.Port() : UnusedPort());
    client.Connect();
    if (c.firstToPeer) {
      // Connected, with the write notification that follows the connect handled too.
      ASSERT_TRUE(PumpUntil([&] { return client.State() == wsConnected && written; }));
      speak = true;
    }
    ASSERT_TRUE(NotificationQueued(client));  // the read, or the refusal, waits in the queue
    const SOCKET old = client.HSocket();
    events.clear();
    client.Close();
    Aim(client, peer.Port());
    client.Connect();
    reconnected = true;
    ASSERT_EQ(client.HSocket(), old) << "the case needs WinSock to give out the closed handle's value again";
    ASSERT_TRUE(PumpUntil([&] { return events.size() >= 3; }));
    EXPECT_EQ(events, (std::vector<std::string>{"closed 0", "connected 0", "data new"}));
    EXPECT_EQ(client.State(), wsConnected);
    client.Close();
  }
}

// Mend: a connect handler run by the read step (a read that finds the socket still
// connecting, or a SOCKS proxy's reply) that closed and connected elsewhere got a data event
// at once, for a socket that was still connecting and had nothing to read.
TEST(AsyncSocketReconnect, MendAConnectHandlerThatConnectsAgainFromTheReadStepGetsNoDataEventForIt) {
  struct Case {
    const char* what;
    bool socks;
  } cases[] = {{"a read while connecting", false}, {"a SOCKS 4 reply with bytes behind it", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::atomic<bool> sent{false};
    LoopbackPeer first([&](SOCKET s) {
      if (c.socks) {
        RecvN(s, 9);  // 4, 1, port, address, no user, 0
        SendAll(s, std::string("\x00\x5A\x00\x00\x00\x00\x00\x00", 8) + "app");
      } else {
        SendAll(s, "early");
      }
      sent = true;
      RecvAll(s);
    });
    std::atomic<bool> go{false};
    LoopbackPeer second([&](SOCKET s) {
      while (!go) Sleep(1);
      SendAll(s, "second");
      RecvAll(s);
    });
    TAsyncSocket client(nullptr);
    std::vector<std::string> events;
    Record(client, events);
    client.OnSessionConnected = [&](TObject*, uint16_t e) {
      events.push_back("connected " + std::to_string(e));
      if (events.size() > 1) return;
      client.Close();
      Aim(client, second.Port());
      client.Connect();
    };
    if (c.socks) {
      client.SetSocksServer("127.0.0.1");
      client.SetSocksPort(first.Port());
      client.SetSocksLevel("4");
      Aim(client, "8014");
      client.Connect();
    } else {
      Aim(client, first.Port());
      client.Connect();
      // Paused through the connect: the first notification it takes is the read.
      client.Pause();
      ASSERT_TRUE(PumpUntil([&] { return sent && client.RcvdCount() > 0; }));
      client.Resume();
    }
    ASSERT_TRUE(PumpUntil([&] { return events.size() >= 3; }));
    go = true;
    ASSERT_TRUE(PumpUntil([&] { return events.size() >= 4; }));
    EXPECT_EQ(events, (std::vector<std::string>{"connected 0", "closed 0", "connected 0", "data second"}));
    client.Close();
  }
}

// Mend: a close notification that WinSock posts for a closed handle after closesocket has
// returned (Windows can) slipped past the purge of the handle's notifications and was taken for
// the next connection's when that got the same value; a connection with bytes still unread (here
// its data handler failed on them) was then closed. Each handle's notifications now come with a
// number of their own. The late close is sent with the old connection's number.
TEST(AsyncSocketReconnect, MendALateCloseOfTheOldConnectionDoesNotEndTheNextOne) {
  LoopbackPeer peer(2, [&](SOCKET s, int index) {
    if (index == 1) SendAll(s, "new");
    RecvAll(s);  // until the client ends the connection
  });
  TAsyncSocket client(nullptr);
  std::vector<std::string> events;
  Record(client, events);
  int failures = 0;
  client.OnDataAvailable = [&](TObject*, uint16_t) {
    ++failures;
    throw std::runtime_error("the handler fails before reading");
  };
  Aim(client, peer.Port());
  client.Connect();
  ASSERT_TRUE(PumpUntil([&] { return client.State() == wsConnected; }));
  const SOCKET old = client.HSocket();
  const UINT oldNumber = client.NotifyMessage();
  client.Close();
  Aim(client, peer.Port());
  client.Connect();
  ASSERT_EQ(client.HSocket(), old) << "the case needs WinSock to give out the closed handle's value again";
  ASSERT_TRUE(PumpUntil([&] { return failures > 0; }));
  ASSERT_EQ(client.RcvdCount(), 3) << "the new connection's bytes are unread";
  events.clear();
  SendMessageA(client.Handle(), oldNumber, WPARAM(old), WSAMAKESELECTREPLY(FD_CLOSE, 0));
  testing_support::PumpFor(100);
  EXPECT_TRUE(events.empty()) << events.front();
  ASSERT_EQ(client.State(), wsConnected);
  EXPECT_EQ(client.ReceiveStr(), "new");
  client.Close();
}
