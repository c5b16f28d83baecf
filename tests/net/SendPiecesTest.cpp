// A frame leaves the client in pieces of at most 1000 bytes, each handed to the socket in
// order, and arrives whole.
#include <gtest/gtest.h>

#include <atomic>

#include "socket/AsyncClientSocket.h"
#include "tests/net/NetFixture.h"
#include "tests/socket/LoopbackPeer.h"

class SendPieces : public NetTest {};

TEST_F(SendPieces, A2500ByteFrameLeavesAs1000And1000And500) {
  TServiceClient& client = NewClient();
  ASSERT_TRUE(Connect(client));
  std::vector<int32_t> pieces;
  client.Socket().OnSendData = [&](TObject*, int32_t n) { pieces.push_back(n); };
  const std::string body(2500 - 6, 'x');
  ASSERT_TRUE(client.SendData(34, body.data(), int32_t(body.size())));
  EXPECT_EQ(pieces, (std::vector<int32_t>{1000, 1000, 500}));
  EXPECT_EQ(client.SendTotal, 0);
  EXPECT_EQ(client.Status, "发送完成");
  ASSERT_TRUE(testing_support::PumpUntil([&] { return server_.CountOf(proto::KeepAlive) == 1; }));
  EXPECT_EQ(server_.RequestsOf(proto::KeepAlive)[0].Frame.Body, body);
}

// Mend: the piece loop kept its state in the client's members. A connection reset met by the
// first piece runs the close handler inside that send; a handler that sent a frame of its own
// set the members for it, and the first frame, cut off after one piece, was reported as
// handed over whole.
TEST_F(SendPieces, MendAFrameCutOffByTheCloseIsNotReportedAsSentWhenTheCloseHandlerSends) {
  std::atomic<bool> reset{false};
  socket_test::LoopbackPeer peer([&](SOCKET s) {
    while (!reset) Sleep(1);
    linger hard{1, 0};  // the close that follows resets the connection
    setsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&hard), sizeof hard);
  });
  TBaseSvrClient client("127.0.0.1", peer.Port());
  int connected = -1, closes = 0;
  bool innerSent = true;
  client.OnConnect = TConnectEvent([&](TObject*, uint8_t failed) { connected = failed; });
  client.OnClose = TNotifyEvent([&](TObject*) {
    ++closes;
    innerSent = client.SendData(34, nullptr, 0);
  });
  client.Connect();
  ASSERT_TRUE(testing_support::PumpUntil([&] { return connected == 0; }));
  reset = true;
  // Nothing is dispatched meanwhile: the send is the first to meet the reset.
  for (DWORD start = GetTickCount(); !peer.Done() && GetTickCount() - start < 5000;) Sleep(1);
  ASSERT_TRUE(peer.Done());
  const std::string body(1500 - 6, 'x');
  EXPECT_FALSE(client.SendData(34, body.data(), int32_t(body.size())));
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(innerSent);
  EXPECT_EQ(client.SendTotal, 0);
}
