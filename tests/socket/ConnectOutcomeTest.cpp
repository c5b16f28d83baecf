// How a connect that is under way ends: the code a failure is reported with, and an attempt
// whose handle can no longer be asked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "socket/AsyncClientSocket.h"
#include "tests/socket/LoopbackPeer.h"
#include "tests/support/TestSupport.h"

using namespace socket_test;
using testing_support::PumpUntil;

namespace {

void Record(TAsyncSocket& s, std::vector<std::string>& events) {
  s.OnSessionConnected = [&events](TObject*, uint16_t e) { events.push_back("connected " + std::to_string(e)); };
  s.OnSessionClosed = [&events](TObject*, uint16_t e) { events.push_back("closed " + std::to_string(e)); };
}

void Aim(TAsyncSocket& s, const std::string& port) {
  s.SetProto("tcp");
  s.SetAddr("127.0.0.1");
  s.SetPort(port);
}

// Takes the first notification WinSock posts to the socket's window out of the queue,
// dispatching nothing meanwhile.
bool TakeNotification(const TCustomAsyncSocket& s, MSG& m) {
  for (DWORD start = GetTickCount(); GetTickCount() - start < 10000; Sleep(1))
    if (PeekMessageA(&m, s.Handle(), s.NotifyMessage(), s.NotifyMessage(), PM_REMOVE)) return true;
  return false;
}

}  // namespace

// Mend: a failed connect was reported with SO_ERROR in place of the code WinSock's notification
// carried, and with 10061 when SO_ERROR had already been cleared, so a connect that timed out
// was reported as refused. A refusal's notification is given the time-out's code here (a real
// time-out takes minutes): that code is the one reported.
TEST(ConnectOutcome, MendAFailedConnectIsReportedWithTheCodeOfWinSocksNotification) {
  TAsyncSocket client(nullptr);
  std::vector<std::string> events;
  Record(client, events);
  Aim(client, UnusedPort());
  client.Connect();
  MSG m;
  ASSERT_TRUE(TakeNotification(client, m));
  ASSERT_EQ(WSAGETSELECTEVENT(m.lParam), FD_CONNECT);
  ASSERT_EQ(WSAGETSELECTERROR(m.lParam), WSAECONNREFUSED);
  PostMessageA(client.Handle(), m.message, m.wParam, WSAMAKESELECTREPLY(FD_CONNECT, WSAETIMEDOUT));
  ASSERT_TRUE(PumpUntil([&] { return client.State() == wsClosed; }));
  EXPECT_EQ(events, (std::vector<std::string>{"connected 10060", "closed 0"}));
}

// Mend: when the check that a connect has ended could not ask WinSock (select failed), the
// socket took the connect for still under way and stayed connecting for good, with no event.
// The attempt now ends with the error. Here the handle is closed behind the socket's back.
TEST(ConnectOutcome, MendAConnectWhoseStateCannotBeAskedEndsWithAnError) {
  FullListener listener;
  TAsyncSocket client(nullptr);
  std::vector<std::string> events;
  Record(client, events);
  std::vector<std::string> bg;
  client.OnBgException = [&](TObject*, const std::exception& e, bool&) { bg.push_back(e.what()); };
  Aim(client, listener.Port());
  client.Connect();
  testing_support::PumpFor(300);
  ASSERT_EQ(client.State(), wsConnecting) << "the connect was not held";
  ASSERT_EQ(closesocket(client.HSocket()), 0);
  PostMessageA(client.Handle(), client.NotifyMessage(), WPARAM(client.HSocket()), WSAMAKESELECTREPLY(FD_CONNECT, 0));
  ASSERT_TRUE(PumpUntil([&] { return !events.empty(); }, 5000)) << "no event: still connecting";
  EXPECT_EQ(events.front(), "connected " + std::to_string(WSAENOTSOCK));
  // Closing the dead handle fails in turn; that failure is reported and the socket ends closed.
  EXPECT_TRUE(PumpUntil([&] { return client.State() == wsClosed; }));
  ASSERT_EQ(bg.size(), 1u);
  EXPECT_NE(std::string(bg[0]).find("Disconnect (closesocket)"), std::string::npos) << bg[0];
}
