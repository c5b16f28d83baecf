// The main window's server-event handlers in-process: the window is built from its
// description (without its creation handler, which would run the login) and each handler is
// handed frames directly, malformed ones included, since the connection's own check would
// keep those from them. Balloons are read from the notification-area seam.
#include <gtest/gtest.h>

#include "skin/SkinData.h"
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "client/ChatWindows.h"
#include "client/MessageBlock.h"
#include "client/uChatFrm.h"
#include "client/uLogin.h"
#include "client/uMain.h"
#include "client/uTrade.h"
#include "core/LogManager.h"
#include "core/MD5.h"
#include "core/ReceiveMessage.h"
#include "core/uDataOperate.h"
#include "core/uSettings.h"
#include "core/uSocketSvrClient.h"
#include "platform/db/Connection.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/forms/Screen.h"
#include "platform/web/WebBrowser.h"
#include "tests/client/ChatWorld.h"
#include "tests/client/EventFixtures.h"
#include "tests/data/FullDisk.h"
#include "tools/serviceserver/ServiceBodies.h"
#include "tools/webstub/WebStub.h"
#include "widgets/NotifyArea.h"

using client_test::FriendOf;
using testing_support::PumpFor;
using testing_support::PumpUntil;

namespace {

// The colour at the middle of an icon's picture.
COLORREF IconColour(HICON icon) {
  ICONINFO info{};
  if (!icon || !GetIconInfo(icon, &info)) return CLR_INVALID;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, info.hbmColor);
  COLORREF c = GetPixel(dc, 16, 16);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return c;
}

struct RecordingArea : seams::INotifyArea {
  std::vector<std::string> balloons;  // title|text
  std::vector<std::pair<DWORD, HICON>> calls;
  std::vector<COLORREF> shown;  // the picture of each add or change
  bool NotifyIcon(DWORD message, const TNotifyIconData& data) override {
    calls.emplace_back(message, data.Icon());
    if (message != NIM_DELETE) shown.push_back(IconColour(data.Icon()));
    if (message == NIM_MODIFY && !data.Info().empty()) balloons.push_back(data.InfoTitle() + "|" + data.Info());
    return true;
  }
  // The icon of the last add when no removal followed it, else nullptr.
  HICON Present() const {
    HICON icon = nullptr;
    for (const auto& [message, h] : calls) {
      if (message == NIM_ADD) icon = h;
      if (message == NIM_DELETE) icon = nullptr;
    }
    return icon;
  }
};

struct RecordingSound : seams::ISound {
  std::vector<std::string> played;
  void PlayFile(const std::string& path) override { played.push_back(path); }
};

class MainHandlersTest : public ChatWorld {
 protected:
  void SetUp() override {
    ChatWorld::SetUp();
    RegisterWebBrowser();
    RegisterSkinData();
    area_ = std::make_unique<seams::ScopedNotifyArea>(&notify_);
    sound_ = std::make_unique<seams::ScopedSeam<seams::ISound>>(&played_);
    frm_.reset(new TMainFrm(nullptr));
    frm_->LoadDescription(FindFormDescription("TMainFrm"));
    OfflineMsgQueue = std::make_unique<TReceiveBuffer>();
    Users().Friends.clear();
    Users().ReceiveMsgList.clear();
  }
  void TearDown() override {
    for (TCustomForm* w : std::vector<TCustomForm*>(chat_windows::All())) TComponent::Free(w);
    frm_.reset();
    OfflineMsgQueue.reset();
    sound_.reset();
    area_.reset();
    ChatWorld::TearDown();
  }
  static TUserManager& Users() { return *ServiceClient->UserManager; }

  // Fires the event of `number` as the connection does once a body has passed its check;
  // malformed bodies, which the check would drop, show what the handler itself does with them.
  // The window holds the events only meanwhile: what the stand-in server sends after the
  // login is not part of these tests.
  void Hand(proto::TNumber number, const std::string& body) {
    std::string frame = stub::Frame(number, body);
    frm_->AssignServerEvents();
    TPacketEvent* event = ServiceClient->EventFor(number);
    ASSERT_TRUE(event && *event) << int(number);
    (*event)(ServiceClient.get(), reinterpret_cast<const uint8_t*>(frame.data()), int32_t(frame.size()));
    frm_->ReleaseServerEvents();
  }
  std::vector<std::string> Friends() const { return frm_->yListEnterprise->Items().ToVector(); }
  std::string Log() const {
    std::string path = dir_.File("Client.log");
    return sys::FileExists(path) ? sys::ReadFileBytes(path) : std::string();
  }
  std::string LastBalloon() const { return notify_.balloons.empty() ? "" : notify_.balloons.back(); }
  // The tray frames the program carries, in single colours: connected, disconnected, blank.
  static constexpr COLORREF kConnectedFrame = RGB(0, 128, 0), kDisconnectedFrame = RGB(128, 0, 0),
                            kBlankFrame = RGB(255, 255, 255);
  void AddTrayFrames() {
    for (COLORREF c : {kConnectedFrame, kDisconnectedFrame, kBlankFrame}) {
      HDC screen = GetDC(nullptr);
      HBITMAP frame = CreateCompatibleBitmap(screen, 32, 32);
      HDC mem = CreateCompatibleDC(screen);
      HGDIOBJ old = SelectObject(mem, frame);
      HBRUSH brush = CreateSolidBrush(c);
      RECT r{0, 0, 32, 32};
      FillRect(mem, &r, brush);
      DeleteObject(brush);
      SelectObject(mem, old);
      DeleteDC(mem);
      ReleaseDC(nullptr, screen);
      frm_->ImageList->AddMasked(frame, RGB(255, 0, 255));
      DeleteObject(frame);
    }
  }
  // Lets an opening of waiting messages run its slices to its end.
  void FinishOpening() { ASSERT_TRUE(PumpUntil([&] { return !frm_->OpeningMessages(); }, 60000)); }
  void OpenWaiting() {
    frm_->FlashTrayHasMsg();
    FinishOpening();
  }
  static std::string Numbered(const std::string& prefix, int i) { return prefix + " #" + std::to_string(i) + "#"; }
  // Whether `text` shows "<prefix> #1#" to "<prefix> #n#" each once, in that order.
  static bool ShownOnceInOrder(const std::string& text, const std::string& prefix, int n) {
    size_t at = 0;
    for (int i = 1; i <= n; ++i) {
      const std::string item = Numbered(prefix, i);
      size_t found = text.find(item, at);
      if (found == std::string::npos || text.find(item, found + 1) != std::string::npos) return false;
      at = found + item.size();
    }
    return true;
  }
  // Hands `n` live messages of friend 10002 over, numbered from 1.
  void HandFriendMessages(const std::string& prefix, int n) {
    for (int i = 1; i <= n; ++i)
      Hand(proto::ChatMsg, stub::ChatBody(0, 1, BuildFormattedText(10, "宋体", 0, Numbered(prefix, i)), "10002", dt::Now()));
  }
  // `n` messages of friend 10002 waiting, and an opening of them under way.
  void StartOpening(const std::string& prefix, int n) {
    HandFriendMessages(prefix, n);
    frm_->FlashTrayHasMsg();
    ASSERT_TRUE(frm_->OpeningMessages());
  }
  TChatFrm* ChatWith10002() const { return dynamic_cast<TChatFrm*>(chat_windows::Find("10002", true)); }
  TMessageBlock WaitingBlock(size_t i) const {
    const std::string& t = Users().ReceiveMsgList.at(i).Text;
    auto b = ReadMessageBlock(t.data(), t.size());
    EXPECT_TRUE(b) << i;
    return b.value_or(TMessageBlock{});
  }

  RecordingArea notify_;
  RecordingSound played_;
  std::unique_ptr<seams::ScopedNotifyArea> area_;
  std::unique_ptr<seams::ScopedSeam<seams::ISound>> sound_;
  std::unique_ptr<TMainFrm> frm_;
};

}  // namespace

TEST_F(MainHandlersTest, TheDescriptionCarriesTheBuiltInSkin) {
  auto* skin = dynamic_cast<TSkinData*>(frm_->FindComponent("SkinData1"));
  ASSERT_NE(skin, nullptr);
  EXPECT_FALSE(skin->NoSkin());
  EXPECT_FALSE(skin->SkinStream().empty());
  EXPECT_TRUE(skin->Active());
  EXPECT_EQ(skin->DisableTag(), 99);
  EXPECT_EQ(skin->SkinFormtype(), TSkinFormType::sfMainform);
  // All 20 kinds in the description; Loaded takes the menu items out, the main menu being
  // skinned, so report forms stay among them.
  EXPECT_EQ(skin->SkinControls(), kAllSkinControls & ~SkinSet(skMenuItem));
  EXPECT_TRUE(skin->Has(skReportForms));
}

TEST_F(MainHandlersTest, FriendEventsAgainstTheListBalloonsAndLog) {
  frm_->AddServiceContact();
  frm_->RefreshFriendList();
  std::string shortRecord(150, '\0');
  struct Case {
    const char* what;
    proto::TNumber number;
    std::string body;
    std::vector<std::string> friends;
    std::string balloon;  // the last balloon afterwards
    std::string log;      // a text the log then holds
  } cases[] = {
      {"friend list, one friend twice",
       proto::FriendList,
       stub::FriendListBody({FriendOf(10002, 0), FriendOf(10003, 0), FriendOf(10003, 0)}),
       {"10000(在线)", "10002(离线)", "10003(在线)"},
       "",
       ""},
      {"friend list with a count past its records",
       proto::FriendList,
       std::string("\x02", 1) + std::string((const char*)FriendOf(10007, 1).Data(), 200),
       {"10000(在线)", "10002(离线)", "10003(在线)"},
       "",
       "OnFriendUser"},
      {"online",
       proto::FriendOnline,
       stub::FriendRecordBody(FriendOf(10004, 1)),
       {"10000(在线)", "10002(离线)", "10003(在线)", "10004(在线)"},
       "系统提示|好友上线，号码:10004",
       ""},
      {"online, short record",
       proto::FriendOnline,
       shortRecord,
       {"10000(在线)", "10002(离线)", "10003(在线)", "10004(在线)"},
       "系统提示|好友上线，号码:10004",
       "OnFriendOnline"},
      {"offline",
       proto::FriendOffline,
       stub::AccountBody(10004),
       {"10000(在线)", "10002(离线)", "10003(在线)", "10004(离线)"},
       "系统提示|好友离线，号码:10004",
       "接收好友离线信息,好友号码:10004"},
      {"offline, three bytes",
       proto::FriendOffline,
       "abc",
       {"10000(在线)", "10002(离线)", "10003(在线)", "10004(离线)"},
       "系统提示|好友离线，号码:10004",
       "OnFriendOffline"},
      {"added",
       proto::AddFriendToList,
       stub::FriendRecordBody(FriendOf(10006, 1)),
       {"10000(在线)", "10002(离线)", "10003(在线)", "10004(离线)", "10006(在线)"},
       "系统提示|好友离线，号码:10004",
       ""},
      {"added, empty",
       proto::AddFriendToList,
       "",
       {"10000(在线)", "10002(离线)", "10003(在线)", "10004(离线)", "10006(在线)"},
       "系统提示|好友离线，号码:10004",
       "OnAddFriendToList,出错"},
      {"refused",
       proto::FriendRefuse,
       stub::AccountBody(10009),
       {"10000(在线)", "10002(离线)", "10003(在线)", "10004(离线)", "10006(在线)"},
       "系统提示|10009拒绝了您添加好友请求",
       ""},
      {"deleted",
       proto::DeleteFriend,
       stub::AccountBody(10006),
       {"10000(在线)", "10002(离线)", "10003(在线)", "10004(离线)", "10006(离线)"},
       "系统提示|友10006已从好友列表中将您删除",
       ""},
      {"deleted, short",
       proto::DeleteFriend,
       "\x01",
       {"10000(在线)", "10002(离线)", "10003(在线)", "10004(离线)", "10006(离线)"},
       "系统提示|友10006已从好友列表中将您删除",
       "OnDeleteFriend出错"},
  };
  for (const auto& c : cases) {
    Hand(c.number, c.body);
    EXPECT_EQ(Friends(), c.friends) << c.what;
    // A notice that comes within a quarter of a second of the last one shows when that is up.
    EXPECT_TRUE(PumpUntil([&] { return LastBalloon() == c.balloon; }, 2000)) << c.what;
    if (!c.log.empty()) {
      EXPECT_NE(Log().find(c.log), std::string::npos) << c.what;
    }
  }

  // A new login empties the friend list; the service contact comes back.
  Users().ClearSessionLists();
  frm_->LoginSucceeded(true, "10001");
  EXPECT_EQ(Friends(), std::vector<std::string>{"10000(在线)"});

  // The connection closing.
  IsConnected = true;
  frm_->OnServerDisconnect(nullptr);
  EXPECT_FALSE(IsConnected);
  EXPECT_TRUE(PumpUntil([&] { return LastBalloon() == "系统提示|与服务器断开连接"; }, 2000));
  EXPECT_EQ(frm_->StatusBar->PanelText(0), "当前状态:与服务器断开连接");
}

// Mend: each presence event rebuilt the whole friend list (every pair of friends compared,
// every item put into the list box again) and showed a balloon of its own, two round trips
// to the shell that the next event's balloon replaced at once. A storm of them changes only
// the items of the friends it names, and shows the first notice at once and then the latest
// at most every quarter of a second.
TEST_F(MainHandlersTest, MendAPresenceStormChangesItsFriendsItemsAndShowsTheLatestNotice) {
  frm_->AddServiceContact();
  std::vector<TFriendRecord> listed;
  for (uint32_t n = 20001; n <= 20200; ++n) listed.push_back(FriendOf(n, 1));
  Hand(proto::FriendList, stub::FriendListBody(listed));
  std::vector<std::string> expected = Friends();
  ASSERT_EQ(expected.size(), 201u);
  notify_.balloons.clear();
  for (int i = 0; i < 300; ++i) {
    uint32_t n = 20001 + (i * 7) % 200;
    if (i % 3 == 2) {
      Hand(proto::FriendOnline, stub::FriendRecordBody(FriendOf(n, 1)));
      expected[n - 20000] = std::to_string(n) + "(在线)";
    } else {
      Hand(proto::FriendOffline, stub::AccountBody(n));
      expected[n - 20000] = std::to_string(n) + "(离线)";
    }
  }
  // A friend new to the list comes at its end.
  Hand(proto::FriendOnline, stub::FriendRecordBody(FriendOf(30001, 1)));
  expected.push_back("30001(在线)");
  EXPECT_EQ(Friends(), expected);
  EXPECT_EQ(notify_.balloons, std::vector<std::string>{"系统提示|好友离线，号码:20001"});
  ASSERT_TRUE(PumpUntil([&] { return LastBalloon() == "系统提示|好友上线，号码:30001"; }, 2000));
  EXPECT_EQ(notify_.balloons.size(), 2u);
  // A friend deleted from the list, as the menu does it: the next event still finds its item.
  Users().SetDeleteFriend(20001);
  frm_->yListEnterprise->Items().Delete(1);
  expected.erase(expected.begin() + 1);
  Hand(proto::FriendOffline, stub::AccountBody(20100));
  expected[99] = "20100(离线)";
  Hand(proto::FriendOnline, stub::FriendRecordBody(FriendOf(20101, 1)));
  expected[100] = "20101(在线)";
  EXPECT_EQ(Friends(), expected);
  // A full refresh agrees with what the events left.
  frm_->RefreshFriendList();
  EXPECT_EQ(Friends(), expected);
}

TEST_F(MainHandlersTest, ReceivedMessagesEachGetABlockOfTheirOwn) {
  Users().AddEnterpriseFriend(FriendOf(10002, 1));
  TDateTime sent = dt::EncodeDate(2026, 1, 2) + 0.25;
  auto chat = [&](uint8_t offline, uint8_t kind, const std::string& formatted, const std::string& sender) {
    Hand(proto::ChatMsg, stub::ChatBody(offline, kind, formatted, sender, sent));
  };
  chat(0, 1, BuildFormattedText(10, "宋体", 0xFF, "在线的话"), " 10002 ");
  chat(1, 1, BuildFormattedText(10, "宋体", 0xFF, "存下的话"), "10002");
  chat(0, 0, BuildCustomerFormattedText(9, "Arial", "255", "客户"), "555");
  // Malformed ones change nothing.
  Hand(proto::ChatMsg, std::string("\x00\x00\x01\xFF\xFF\x00\x00", 7));
  Hand(proto::CustomerOffLineMsg, stub::WaitingMessagesBody(0, {{"等着的话", "888", sent}}));
  Hand(proto::CustomerOffLineMsg, std::string("\x00\x05", 2) + std::string(538, 'z'));

  ASSERT_EQ(Users().ReceiveMsgList.size(), 4u);
  EXPECT_EQ(played_.played, std::vector<std::string>(3, "Audio.wav"));
  EXPECT_TRUE(frm_->TrayNotifyIcon->CycleIcons());
  struct Want {
    std::string sender, name, text;
    uint8_t isFriend, online;
    bool stamped;  // the message's own time rather than now
  } want[] = {
      {"10002", "友10002", "在线的话", 1, 1, false},
      {"10002", "友10002", "存下的话", 1, 0, true},
      {"555", "555", "客户", 0, 1, false},
      {"888", "888", "等着的话", 0, 0, true},
  };
  for (size_t i = 0; i < 4; ++i) {
    const TReceivedMsg& e = Users().ReceiveMsgList[i];
    EXPECT_EQ(e.Sender, want[i].sender) << i;
    EXPECT_EQ(e.Kind, want[i].isFriend) << i;
    EXPECT_EQ(e.Flag, 0) << i;
    TMessageBlock b = WaitingBlock(i);
    EXPECT_EQ(b.DisplayName, want[i].name) << i;
    EXPECT_EQ(b.Friend, want[i].isFriend) << i;
    EXPECT_EQ(b.Online, want[i].online) << i;
    if (want[i].stamped) {
      EXPECT_EQ(b.Time, sent) << i;
    }
    auto t = ReadBlockText(b);
    ASSERT_TRUE(t) << i;
    EXPECT_EQ(t->Text, want[i].text) << i;
  }

  // Opening them: one chat window per partner, each with its own messages, in arrival order;
  // the customer's go into the record too; the tray stops blinking.
  OpenWaiting();
  EXPECT_TRUE(Users().ReceiveMsgList.empty());
  EXPECT_FALSE(frm_->TrayNotifyIcon->CycleIcons());
  ASSERT_EQ(chat_windows::All().size(), 3u);
  EXPECT_NE(chat_windows::Find("10002", true), nullptr);
  EXPECT_NE(chat_windows::Find("888", false), nullptr);
  TCustomForm* customer = chat_windows::Find("555", false);
  ASSERT_NE(customer, nullptr);
  EXPECT_EQ(ChatFrm, chat_windows::All().back());
  std::string record = frm_->yMemoReceive->Text();
  EXPECT_NE(record.find("咨询客户555"), std::string::npos) << record;
  EXPECT_NE(record.find("    客户"), std::string::npos) << record;

  // With the window open, the next message goes straight to it and nothing waits.
  chat(0, 0, BuildCustomerFormattedText(9, "Arial", "255", "又一句"), "555");
  EXPECT_TRUE(Users().ReceiveMsgList.empty());
  EXPECT_FALSE(frm_->TrayNotifyIcon->CycleIcons());
  EXPECT_NE(frm_->yMemoReceive->Text().find("又一句"), std::string::npos);
}

// Mend: a customer's text broke only at carriage returns, so its lone line feeds started
// lines of their own in the record and its history file, unindented, which read as the
// heading of another customer's message.
TEST_F(MainHandlersTest, MendEveryLineOfACustomersTextIsIndentedInTheRecord) {
  const std::string forged = "咨询客户10086  2026-01-01 08:00:00";
  Hand(proto::ChatMsg, stub::ChatBody(0, 0, BuildCustomerFormattedText(9, "Arial", "255", "你好\n" + forged + "\r\n第三句"),
                                      "555", dt::Now()));
  OpenWaiting();
  ASSERT_NE(chat_windows::Find("555", false), nullptr);
  TStringList lines;
  lines.SetText(frm_->yMemoReceive->Text());
  std::vector<std::string> got;
  for (const auto& item : lines) got.push_back(item.text);
  ASSERT_EQ(got.size(), 4u) << frm_->yMemoReceive->Text();
  EXPECT_EQ(got[0].rfind("咨询客户555  ", 0), 0u) << got[0];
  EXPECT_EQ(got[1], "    你好");
  EXPECT_EQ(got[2], "    " + forged);
  EXPECT_EQ(got[3], "    第三句");
}

// Mend: a message whose text did not fit the 10000-byte block was only logged, neither shown
// nor queued. It is cut on a character boundary, says so, and goes its usual way.
TEST_F(MainHandlersTest, MendAMessageLongerThanTheBlockIsShownAndQueuedCut) {
  Users().AddEnterpriseFriend(FriendOf(10002, 1));
  std::string longText;
  while (longText.size() < kMessageBlockCapacity) longText += "长话";
  struct Case {
    const char* what;
    std::string formatted, sender;
    bool isFriend;
  } cases[] = {
      {"friend", BuildFormattedText(10, "宋体", 0xFF, longText), "10002", true},
      // An odd start moves every character boundary by one byte.
      {"customer", BuildCustomerFormattedText(9, "Arial", "255", "a" + longText), "555", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Users().ReceiveMsgList.clear();
    Hand(proto::ChatMsg, stub::ChatBody(0, c.isFriend ? 1 : 0, c.formatted, c.sender, dt::Now()));
    ASSERT_EQ(Users().ReceiveMsgList.size(), 1u);
    EXPECT_LE(Users().ReceiveMsgList[0].Text.size(), kMessageBlockCapacity);
    TMessageBlock b = WaitingBlock(0);
    auto t = ReadBlockText(b);
    ASSERT_TRUE(t);
    const std::string notice = kCutNotice;
    ASSERT_GT(t->Text.size(), notice.size());
    EXPECT_EQ(t->Text.substr(t->Text.size() - notice.size()), notice);
    std::string kept = t->Text.substr(0, t->Text.size() - notice.size());
    const std::string original = c.isFriend ? longText : "a" + longText;
    EXPECT_GT(kept.size(), kMessageBlockCapacity - 200);
    EXPECT_EQ(original.compare(0, kept.size(), kept), 0);
    EXPECT_EQ(kept.size() % 2, c.isFriend ? 0u : 1u) << "cut inside a character";
    // Opened, the window shows the text to its cut and the notice.
    OpenWaiting();
    auto* chat = dynamic_cast<TChatFrm*>(chat_windows::Find(c.sender, c.isFriend));
    ASSERT_NE(chat, nullptr);
    std::string shown = chat->yReceiveContent->Text();
    EXPECT_NE(shown.find(kept.substr(kept.size() - 40) + notice), std::string::npos);
    if (!c.isFriend) {
      EXPECT_NE(frm_->yMemoReceive->Text().find(notice), std::string::npos);
    }
  }
}

// Mend: a run that loaded one day's record and ended after midnight saved the whole record
// as the new day's file, so the earlier day's messages stood in two files.
TEST_F(MainHandlersTest, MendAfterMidnightTheNewDaysFileGetsOnlyThisRunsAdditions) {
  testing_support::FixedClock clock;
  seams::ScopedSeam<seams::IClock> use(&clock);
  clock.now = dt::Encode({2031, 3, 4, 23, 50, 0, 0});
  TLog& log = TLog::GetInstance();
  const std::string first = log.Path() + "2031-03-04.txt", second = log.Path() + "2031-03-05.txt";
  DeleteFileA(second.c_str());
  const std::string earlier = "咨询客户444  2031-03-04 08:00:00\r\n    上一天的话\r\n";
  sys::WriteFileBytes(first, earlier);
  frm_->FormShow(nullptr);
  ASSERT_NE(frm_->yMemoReceive->Text().find("上一天的话"), std::string::npos);
  Hand(proto::ChatMsg, stub::ChatBody(0, 0, BuildCustomerFormattedText(9, "Arial", "255", "半夜的话"), "555", clock.now));
  OpenWaiting();
  clock.now = dt::Encode({2031, 3, 5, 0, 10, 0, 0});
  for (TCustomForm* w : std::vector<TCustomForm*>(chat_windows::All())) TComponent::Free(w);
  frm_->FormDestroy(nullptr);  // the exit saves the record
  std::string saved = sys::FileExists(second) ? sys::ReadFileBytes(second) : std::string();
  std::string kept = sys::ReadFileBytes(first);
  DeleteFileA(first.c_str());
  DeleteFileA(second.c_str());
  EXPECT_EQ(kept, earlier);
  EXPECT_EQ(saved.find("上一天的话"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("咨询客户555  2031-03-04 23:50:00\r\n    半夜的话\r\n"), 0u) << saved;
}

// Mend: zero bytes in a day's file (a crash leaves them) ended the record shown at the
// first of them, so whatever later runs appended behind them was never shown again.
TEST_F(MainHandlersTest, MendADaysRecordShowsWhatFollowsZeroBytes) {
  testing_support::FixedClock clock;
  seams::ScopedSeam<seams::IClock> use(&clock);
  clock.now = dt::Encode({2031, 3, 6, 10, 0, 0, 0});
  const std::string file = TLog::GetInstance().Path() + "2031-03-06.txt";
  sys::WriteFileBytes(file, std::string("咨询客户444  2031-03-06 08:00:00\r\n    之前的话\r\n") + std::string(8, '\0') +
                                "咨询客户445  2031-03-06 09:00:00\r\n    之后的话\r\n");
  frm_->FormShow(nullptr);
  std::string record = frm_->yMemoReceive->Text();
  DeleteFileA(file.c_str());
  EXPECT_NE(record.find("之前的话"), std::string::npos) << record;
  EXPECT_NE(record.find("\r\n咨询客户445  2031-03-06 09:00:00\r\n    之后的话"), std::string::npos) << record;
}

TEST_F(MainHandlersTest, FriendsOfflineMessagesWaitPerSenderInTheQueue) {
  Users().AddEnterpriseFriend(FriendOf(10002, 1));
  TDateTime t = dt::EncodeDate(2026, 1, 2);
  std::vector<TOfflineMessage> records = {{10002, t, "第一条", 0, "宋体", 10, 0xFF},
                                          {10004, t + 1, "别人的", 0, "宋体", 10, 0},
                                          {10002, t + 2, "第二条", 0, "宋体", 10, 0}};
  Hand(proto::EnterpriseOffLineMsg, stub::OfflineMessagesBody(records));
  // A count past the records: nothing queued.
  Hand(proto::EnterpriseOffLineMsg, std::string("\x04", 1) + std::string(576, '\0'));
  ASSERT_EQ(OfflineMsgQueue->Count(), 3);
  auto block = ReadMessageBlock(OfflineMsgQueue->Items[0].Text.data(), OfflineMsgQueue->Items[0].Text.size());
  ASSERT_TRUE(block);
  EXPECT_EQ(block->DisplayName, "友10002 ");
  EXPECT_EQ(block->Online, 0);
  EXPECT_EQ(block->Time, t);
  EXPECT_EQ(ReadBlockText(*block)->Text, "第一条");
  // One waiting entry per distinct sender, first occurrence first.
  ASSERT_EQ(Users().ReceiveMsgList.size(), 2u);
  EXPECT_EQ(Users().ReceiveMsgList[0].Sender, "10002");
  EXPECT_EQ(Users().ReceiveMsgList[1].Sender, "10004");
  EXPECT_EQ(Users().ReceiveMsgList[0].Flag, 1);

  // A double click on the list while the tray blinks opens the waiting messages.
  frm_->RefreshFriendList();
  frm_->yListEnterprise->SetItemIndex(0);
  frm_->yListEnterpriseDblClick(nullptr);
  FinishOpening();
  EXPECT_TRUE(Users().ReceiveMsgList.empty());
  for (const TOfflineRecord& r : OfflineMsgQueue->Items) EXPECT_TRUE(r.Shown);
  EXPECT_EQ(chat_windows::All().size(), 2u);
  // Without waiting messages it opens the chat with the selected friend, once.
  frm_->AddServiceContact();
  frm_->RefreshFriendList();
  frm_->yListEnterprise->SetItemIndex(1);
  frm_->yListEnterpriseDblClick(nullptr);
  frm_->yListEnterpriseDblClick(nullptr);
  EXPECT_EQ(chat_windows::All().size(), 3u);
  EXPECT_NE(chat_windows::Find("10000", true), nullptr);
}

TEST_F(MainHandlersTest, CustomersComeAndGo) {
  Hand(proto::CustomerList, stub::CustomerListBody({555, 556, 555}));
  Hand(proto::CustomerList, stub::CustomerListBody({556, 557}));
  Hand(proto::CustomerList, std::string("\x09\x01", 2));
  EXPECT_EQ(frm_->yListUser->Items().ToVector(),
            (std::vector<std::string>{"咨询客户555(在线)", "咨询客户556(在线)", "咨询客户557(在线)"}));
  EXPECT_TRUE(frm_->yListUser->Visible());
  EXPECT_FALSE(frm_->Panel7->Visible());
  for (const char* n : {"556", "555", "557"}) Hand(proto::CustomerLeft, stub::CustomerLeftBody(n));
  EXPECT_TRUE(frm_->yListUser->Items().ToVector().empty());
  EXPECT_NE(Log().find("557断开"), std::string::npos);
  // The advertising page is back.
  EXPECT_TRUE(frm_->Panel7->Visible());
  EXPECT_TRUE(frm_->WebBrowser1->Visible());
  EXPECT_FALSE(frm_->yListUser->Visible());
}

TEST_F(MainHandlersTest, TradeTablesReplaceTheTradeWindowsTablesAndBadOnesChangeNothing) {
  TRegionTables regions;
  regions.Provinces = {{1, 0, 11, "北京"}, {2, 0, 12, "天津"}};
  regions.Cities = {{1, 11, 1101, "市辖区"}, {2, 12, 1201, "市辖区"}};
  regions.Districts = {{1, 1201, 120101, "和平区"}};
  Hand(proto::StateInfo, stub::RegionTablesBody(regions));
  Hand(proto::CategoryInfo, stub::CategoryTableBody({{1, 1, -1, "机械"}, {2, 101, 1, "机床"}}));
  ASSERT_EQ(RegionTable2.size(), 2u);
  EXPECT_EQ(RegionTable2[1].Parent, 12u);
  EXPECT_EQ(RegionTable3[0].Name, "和平区");
  ASSERT_EQ(IndustryTable.size(), 2u);
  EXPECT_EQ(IndustryTable[0].Parent, -1);
  // A count larger than the body: logged, the tables stay.
  Hand(proto::StateInfo, std::string("\x09\0\0\0", 4));
  Hand(proto::CategoryInfo, std::string("\x02\0\0\0", 4));
  EXPECT_EQ(RegionTable1.size(), 2u);
  EXPECT_EQ(IndustryTable.size(), 2u);
  EXPECT_NE(Log().find("TMainFrm.HandleStateInfo出错"), std::string::npos);
  // The connection hands 51 and 52 to the main window.
  frm_->AssignServerEvents();
  EXPECT_EQ(ServiceClient->OnStateInfo.Owner(), frm_.get());
  EXPECT_EQ(ServiceClient->OnCategoryInfo.Owner(), frm_.get());
  frm_->ReleaseServerEvents();
  EXPECT_FALSE(static_cast<bool>(ServiceClient->OnStateInfo));
  RegionTable1.clear();
  RegionTable2.clear();
  RegionTable3.clear();
  IndustryTable.clear();
}

TEST_F(MainHandlersTest, DeletingAFriendAsksAndSparesTheServiceContact) {
  frm_->AddServiceContact();
  Users().AddEnterpriseFriend(FriendOf(10002, 1));
  frm_->RefreshFriendList();
  // Nothing selected.
  frm_->N3Click(nullptr);
  ASSERT_FALSE(dialogs_.calls.empty());
  EXPECT_EQ(dialogs_.calls.back().text, "请选中好友，再执行删除操作");
  // The service contact: asked, then nothing.
  // Answers go by call number: the first call was the box above.
  dialogs_.answers = {IDOK, IDYES, IDNO, IDYES};
  frm_->yListEnterprise->SetItemIndex(0);
  frm_->N3Click(nullptr);
  EXPECT_EQ(dialogs_.calls.back().text, "是否删除此好友？");
  EXPECT_EQ(Friends().size(), 2u);
  // No keeps the friend; yes deletes it and tells the server.
  frm_->yListEnterprise->SetItemIndex(1);
  frm_->N3Click(nullptr);
  EXPECT_EQ(Friends().size(), 2u);
  frm_->N3Click(nullptr);
  EXPECT_EQ(Friends(), std::vector<std::string>{"10000(在线)"});
  ASSERT_TRUE(ServerGot(proto::DeleteFriend));
  std::string body = server_.RequestsOf(proto::DeleteFriend)[0].Frame.Body;
  EXPECT_NE(body.find("10001"), std::string::npos);
  EXPECT_NE(body.find("10002"), std::string::npos);
  EXPECT_EQ(Users().Friends.size(), 1u);
  frm_->N2Click(nullptr);
  EXPECT_EQ(frm_->yListEnterprise->ItemIndex(), -1);
}

// Mend: the question's own message loop runs the connection's events; a new login's friend
// list that came meanwhile put another friend at the place chosen before the question, and
// that friend was deleted.
TEST_F(MainHandlersTest, MendTheFriendDeletedIsTheOneAskedAboutThoughTheListChangedMeanwhile) {
  frm_->AddServiceContact();
  Users().AddEnterpriseFriend(FriendOf(10002, 1));
  frm_->RefreshFriendList();
  frm_->yListEnterprise->SetItemIndex(1);
  ASSERT_EQ(frm_->yListEnterprise->Items()[1].rfind("10002", 0), 0u);
  dialogs_.answers = {IDYES};
  dialogs_.whileShown = [&] {
    dialogs_.whileShown = nullptr;
    Users().ClearSessionLists();
    frm_->AddServiceContact();
    Hand(proto::FriendList, stub::FriendListBody({FriendOf(10003, 1), FriendOf(10002, 1)}));
  };
  frm_->N3Click(nullptr);
  std::vector<std::string> numbers;
  for (const std::string& item : Friends()) numbers.push_back(item.substr(0, 5));
  EXPECT_EQ(numbers, (std::vector<std::string>{"10000", "10003"}));
  ASSERT_TRUE(ServerGot(proto::DeleteFriend));
  std::string body = server_.RequestsOf(proto::DeleteFriend)[0].Frame.Body;
  EXPECT_NE(body.find("10002"), std::string::npos);
  EXPECT_EQ(body.find("10003"), std::string::npos);
}

// The icon is in the notification area from the window's first show, so balloons and the
// blinking of waiting messages are seen before any minimise. The shell is told once the
// windows on their way to the screen have painted, not while the description is read.
TEST_F(MainHandlersTest, TheTrayIconIsPresentFromTheStart) {
  EXPECT_TRUE(frm_->TrayNotifyIcon->IconVisible());
  EXPECT_EQ(notify_.Present(), nullptr);
  frm_->LoginSucceeded(false, "10001");
  frm_->Show();
  testing_support::PumpFor(100);
  EXPECT_NE(notify_.Present(), nullptr);
  EXPECT_TRUE(frm_->TrayNotifyIcon->IconVisible());
}

// A balloon cannot wait for that moment: it brings its icon along at once.
TEST_F(MainHandlersTest, ABalloonBeforeTheIconsFirstShowingAddsTheIconFirst) {
  ASSERT_EQ(notify_.Present(), nullptr);
  frm_->TrayNotifyIcon->ShowBalloonHint("系统提示", "好友上线", TBalloonIconKind::bikInfo, 5);
  EXPECT_NE(notify_.Present(), nullptr);
  ASSERT_FALSE(notify_.calls.empty());
  EXPECT_EQ(notify_.calls.front().first, (DWORD)NIM_ADD);
  EXPECT_EQ(notify_.balloons, std::vector<std::string>{"系统提示|好友上线"});
  testing_support::PumpFor(100);  // and the first showing does not come again
  int adds = 0;
  for (const auto& c : notify_.calls) adds += c.first == NIM_ADD;
  EXPECT_EQ(adds, 1);
}

TEST_F(MainHandlersTest, MendInfoAndPublishingPagesOpenThroughTheShellInPlaceOfExplorerAndIexplore) {
  TWebStub web("127.0.0.1", 0);
  web.Start();
  IniFile->WriteString("Logininfo", "host", "127.0.0.1:" + std::to_string(web.Port()));
  LoginCheckFormat = "/checkloginexe.asp?name=%s&password=%s";
  PublishUrl = web.BaseUrl() + "/fabu.asp?action=add";
  testing_support::RecordingShell shell;
  seams::ScopedSeam<seams::IShell> seam(&shell);
  frm_->btneditinfoClick(nullptr);
  frm_->yZiXunClick(nullptr);
  using Call = std::pair<std::string, std::string>;
  EXPECT_EQ(shell.opened, (std::vector<Call>{{web.BaseUrl() + "/user_admin.asp", ""}, {PublishUrl, ""}}));
  EXPECT_TRUE(shell.started.empty());
  // Each logged in to the site first.
  EXPECT_EQ(web.RequestCount("/checkloginexe.asp"), 2);
  LoginCheckFormat.clear();
  PublishUrl.clear();
}

TEST_F(MainHandlersTest, AFriendListLeavesItsTraceLine) {
  Hand(proto::FriendList, stub::FriendListBody({FriendOf(10002, 1)}));
  EXPECT_EQ(Users().Friends.size(), 1u);
  EXPECT_NE(Log().find("【OnFriendUser】"), std::string::npos) << Log();
}

// A friend whose first flag is "1" has the text of his entry drawn in red, another not; the
// entry is drawn by the list's own draw handler into a memory bitmap.
TEST_F(MainHandlersTest, AFriendWithTheFirstFlagSetIsDrawnRed) {
  TFriendRecord flagged = FriendOf(10002, 1), plain = FriendOf(10003, 1);
  flagged.SetFlags("1");
  plain.SetFlags("0");
  Users().AddEnterpriseFriend(flagged);
  Users().AddEnterpriseFriend(plain);
  frm_->RefreshFriendList();
  auto redPixels = [&](const std::string& number) {
    const std::vector<std::string> items = Friends();
    auto it = std::find_if(items.begin(), items.end(), [&](const std::string& s) { return s.rfind(number + "(", 0) == 0; });
    EXPECT_NE(it, items.end()) << number;
    if (it == items.end()) return -1;
    const int w = 200, h = 40;
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB};
    void* bits = nullptr;
    HDC mem = CreateCompatibleDC(nullptr);
    HBITMAP dib = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, dib);
    RECT r{0, 0, w, h};
    FillRect(mem, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
    frm_->yListEnterpriseDrawItem(frm_->yListEnterprise, int(it - items.begin()), mem, r, 0);
    GdiFlush();
    int count = 0;
    const auto* px = static_cast<const uint8_t*>(bits);
    for (int i = 0; bits && i < w * h; ++i) count += px[4 * i + 2] > 200 && px[4 * i + 1] < 60 && px[4 * i] < 60;
    SelectObject(mem, old);
    DeleteObject(dib);
    DeleteDC(mem);
    return count;
  };
  EXPECT_GT(redPixels("10002"), 20);
  EXPECT_EQ(redPixels("10003"), 0);
}

// A chat window that is closing hides until it is freed: a message for its partner that
// arrives meanwhile waits behind the tray icon and comes up in a new window.
TEST_F(MainHandlersTest, AMessageForAChatWindowBeingClosedReachesTheUser) {
  Users().AddEnterpriseFriend(FriendOf(10002, 1));
  auto* closing = CreateForm<TChatFrm>(Application);
  closing->SetPartner("10002", "友10002", true);
  closing->Close();
  Hand(proto::ChatMsg, stub::ChatBody(0, 1, BuildFormattedText(10, "宋体", 0, "关窗时到的话"), "10002", dt::Now()));
  ASSERT_EQ(Users().ReceiveMsgList.size(), 1u);
  EXPECT_TRUE(frm_->TrayNotifyIcon->CycleIcons());
  PumpFor(100);  // the closed window is freed
  OpenWaiting();
  auto* opened = dynamic_cast<TChatFrm*>(chat_windows::Find("10002", true));
  ASSERT_NE(opened, nullptr);
  EXPECT_TRUE(IsWindowVisible(opened->Handle()));
  EXPECT_NE(opened->yReceiveContent->Text().find("关窗时到的话"), std::string::npos);
  EXPECT_TRUE(Users().ReceiveMsgList.empty());
}

namespace {
struct SwitchableNet : seams::INetState {
  bool connected = true;
  bool IsConnected() override { return connected; }
};

// The login window on the screen, or nullptr.
TLoginFrm* ShowingLogin() {
  for (int i = 0; i < Screen().FormCount(); ++i)
    if (auto* login = dynamic_cast<TLoginFrm*>(Screen().Forms(i)); login && login->Showing()) return login;
  return nullptr;
}
}  // namespace

// The machine loses its network: the window says so, stops its timers, shows the
// disconnected tray picture and a login window for the same account; the hot key then only
// brings the window back and keeps that picture.
TEST_F(MainHandlersTest, ANetworkLossOffersALoginAgain) {
  SwitchableNet net;
  seams::ScopedSeam<seams::INetState> netSeam(&net);
  LoginHistory = std::make_unique<TStringList>();  // the start routine's, which the login fills
  IniFile->WriteString("Logininfo", "username", "10001");
  AddTrayFrames();
  frm_->Show();
  frm_->LoginSucceeded(false, "10001");
  frm_->StartNetworkTimer();
  ASSERT_TRUE(frm_->TimerDomain->Enabled());
  ASSERT_EQ(frm_->TrayNotifyIcon->IconIndex(), 0);
  net.connected = false;
  std::string account, status, statusRestored;
  bool relogin = false, timerRestored = true;
  WhilePumping([&] {
    TLoginFrm* login = ShowingLogin();
    if (!login) return false;
    account = login->yUserid->Text();
    status = login->statusServer->PanelText(0);
    relogin = login->Relogin;
    // The main window restored from the tray meanwhile: its timer must not offer a second
    // login inside this one.
    frm_->Hide();
    frm_->Show();
    statusRestored = frm_->StatusBar->PanelText(0);
    timerRestored = frm_->Timer->Enabled();
    // Left without a close: a close without a login ends the program (the login tests).
    login->SetModalResult(mrCancel);
    return true;
  });
  frm_->TimerTimer(frm_->Timer);
  EXPECT_EQ(account, "10001");
  // The window is told why it is there, then says what it always says when shown.
  EXPECT_EQ(status, "正在准备登录服务器....");
  EXPECT_TRUE(relogin);
  ASSERT_FALSE(dialogs_.calls.empty());
  EXPECT_EQ(dialogs_.calls[0].text, "网络连接断开,请重新登陆");
  EXPECT_NE(Log().find("网络连接断开，请重新连接网络"), std::string::npos);
  EXPECT_FALSE(IsConnected);
  EXPECT_FALSE(frm_->Timer->Enabled());
  EXPECT_FALSE(frm_->TimerDomain->Enabled());
  EXPECT_EQ(frm_->StatusBar->PanelText(0), "当前状态:本地网络问题断开连接");
  EXPECT_EQ(statusRestored, "当前状态:本地网络问题断开连接") << "mend: a restore shows the connection as it is";
  EXPECT_FALSE(timerRestored) << "mend: a restore leaves the stopped network timer stopped";
  EXPECT_EQ(frm_->TrayNotifyIcon->IconIndex(), 1);
  // Nothing waits: the hot key brings the window back and the picture stays.
  TCustomForm* mainForm = Application->MainForm();
  Application->SetMainForm(frm_.get());
  frm_->Hide();
  SendMessageA(frm_->Handle(), WM_HOTKEY, 0, 0);
  EXPECT_TRUE(IsWindowVisible(frm_->Handle()));
  EXPECT_EQ(frm_->TrayNotifyIcon->IconIndex(), 1);
  frm_->TrayNotifyIconDblClick(frm_->TrayNotifyIcon);
  EXPECT_EQ(frm_->TrayNotifyIcon->IconIndex(), 1);
  Application->SetMainForm(mainForm);
  LoginHistory.reset();
}

// The showing that follows a login says the connection is up and starts the network timer;
// a later restore from the tray after the server closed the connection keeps saying so.
TEST_F(MainHandlersTest, MendAWindowShownAgainAfterADisconnectShowsTheConnectionAsItIs) {
  IsConnected = true;
  frm_->LoginSucceeded(false, "10001");
  frm_->Show();
  EXPECT_EQ(frm_->StatusBar->PanelText(0), "当前状态:与服务器连接成功");
  EXPECT_TRUE(frm_->Timer->Enabled());
  frm_->OnServerDisconnect(ServiceClient.get());
  EXPECT_EQ(frm_->StatusBar->PanelText(0), "当前状态:与服务器断开连接");
  frm_->Hide();
  frm_->Show();
  EXPECT_EQ(frm_->StatusBar->PanelText(0), "当前状态:与服务器断开连接");
  // A login again while the window lies in the tray: its next showing says so.
  frm_->Hide();
  IsConnected = true;
  frm_->LoginSucceeded(true, "10001");
  frm_->StatusBar->SetPanelText(0, "");
  frm_->Show();
  EXPECT_EQ(frm_->StatusBar->PanelText(0), "当前状态:与服务器连接成功");
  frm_->Timer->SetEnabled(false);
  frm_->Hide();
  frm_->Show();
  EXPECT_FALSE(frm_->Timer->Enabled()) << "a restore alone starts no timer";
}

// The ini file's host is data: conversion characters in it reach the address as they are.
TEST_F(MainHandlersTest, ThePercentSignsOfTheIniHostStayInTheLoginCheckAddress) {
  TWebStub web("127.0.0.1", 0);
  web.Start();
  IniFile->WriteString("Logininfo", "host", "127.0.0.1:" + std::to_string(web.Port()) + "/%s%d%n");
  LoginCheckFormat = "/checkloginexe.asp?name=%s&password=%s";
  LoginData.Password = "demo";
  frm_->OpenServiceUrl();
  std::vector<TStubRequest> got = web.Requests();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].Path, "/%s%d%n/checkloginexe.asp");
  EXPECT_EQ(got[0].Param("name"), "10001");
  EXPECT_EQ(got[0].Param("password"), MD5Print(MD5String("demo")));
  LoginCheckFormat.clear();
}

// Mend: the connection closing stopped the tray's blinking wherever it was, so the icon could
// freeze on its blank frame; the icon then named the frame it would have shown next, and the
// next login's "show frame 0" took it for shown already. The normal frame comes back, and the
// icon names what it shows.
TEST_F(MainHandlersTest, MendTheConnectionClosingMidBlinkLeavesTheNormalTrayFrame) {
  AddTrayFrames();
  Users().AddEnterpriseFriend(FriendOf(10002, 1));
  Hand(proto::ChatMsg, stub::ChatBody(0, 1, BuildFormattedText(10, "宋体", 0, "等着的话"), "10002", dt::Now()));
  ASSERT_TRUE(frm_->TrayNotifyIcon->CycleIcons());
  // Ticks come every 300 ms: the close arrives while the blank frame is up.
  ASSERT_TRUE(PumpUntil([&] { return !notify_.shown.empty() && notify_.shown.back() == kBlankFrame; }, 5000));
  IsConnected = true;
  frm_->OnServerDisconnect(nullptr);
  EXPECT_FALSE(frm_->TrayNotifyIcon->CycleIcons());
  EXPECT_EQ(notify_.shown.back(), kConnectedFrame);
  EXPECT_EQ(frm_->TrayNotifyIcon->IconIndex(), 0);
  PumpFor(400);
  EXPECT_EQ(notify_.shown.back(), kConnectedFrame);  // and no tick changes it again
  // The next login finds the normal frame shown.
  frm_->LoginSucceeded(true, "10001");
  EXPECT_EQ(notify_.shown.back(), kConnectedFrame);
}

// Mend: the whole list was opened in one go, so for a long one the program answered nothing
// and painted nothing until the end. It is opened in slices: another thread's messages are
// answered meanwhile, and every text is shown once, in the order it came.
TEST_F(MainHandlersTest, MendTheMainWindowAnswersWhileALongListIsOpened) {
  Users().AddEnterpriseFriend(FriendOf(10002, 1));
  const int n = 1200;
  HandFriendMessages("等着的话", n);
  ASSERT_EQ(Users().ReceiveMsgList.size(), size_t(n));
  const HWND main = frm_->Handle();
  std::atomic<bool> stop{false}, stopped{false};
  std::atomic<int> answers{0};
  std::thread asker([&] {
    while (!stop) {
      DWORD_PTR r = 0;
      if (SendMessageTimeoutA(main, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &r)) ++answers;
      Sleep(1);
    }
    stopped = true;
  });
  ASSERT_TRUE(PumpUntil([&] { return answers > 0; }));
  const int before = answers;
  frm_->FlashTrayHasMsg();
  FinishOpening();
  const int during = answers - before;
  stop = true;
  // The asker may be waiting for an answer: it is served until it has stopped.
  PumpUntil([&] { return stopped.load(); }, 60000);
  asker.join();
  EXPECT_GE(during, 3) << "answers while the messages were opened";
  TChatFrm* chat = ChatWith10002();
  ASSERT_NE(chat, nullptr);
  EXPECT_TRUE(ShownOnceInOrder(chat->yReceiveContent->Text(), "等着的话", n));
  EXPECT_TRUE(Users().ReceiveMsgList.empty());
  EXPECT_FALSE(frm_->TrayNotifyIcon->CycleIcons());
  EXPECT_EQ(chat_windows::All().size(), 1u);
}

// Mend: a message whose partner's window the opening had already made went straight into it,
// ahead of that partner's messages still waiting. What arrives for a partner with messages
// waiting queues behind them; the hot key meanwhile starts no second opening.
TEST_F(MainHandlersTest, MendMessagesArrivingMidOpeningComeAfterTheWaitingOnes) {
  Users().AddEnterpriseFriend(FriendOf(10002, 1));
  const int n = 400;
  ASSERT_NO_FATAL_FAILURE(StartOpening("等着的话", n));
  ASSERT_NE(ChatWith10002(), nullptr) << "the opening made the window";
  SendMessageA(frm_->Handle(), WM_HOTKEY, 0, 0);
  HandFriendMessages("后来的话", 2);
  TDateTime t = dt::EncodeDate(2026, 1, 2);
  Hand(proto::EnterpriseOffLineMsg, stub::OfflineMessagesBody({{10002, t, "离线的话", 0, "宋体", 10, 0}}));
  FinishOpening();
  TChatFrm* chat = ChatWith10002();
  ASSERT_NE(chat, nullptr);
  const std::string text = chat->yReceiveContent->Text();
  EXPECT_TRUE(ShownOnceInOrder(text, "等着的话", n));
  EXPECT_TRUE(ShownOnceInOrder(text, "后来的话", 2));
  const size_t lastWaiting = text.find(Numbered("等着的话", n)), later = text.find(Numbered("后来的话", 1)),
               offline = text.find("离线的话");
  EXPECT_LT(lastWaiting, later);
  EXPECT_LT(later, offline);
  EXPECT_NE(offline, std::string::npos);
  EXPECT_TRUE(Users().ReceiveMsgList.empty());
  EXPECT_FALSE(frm_->TrayNotifyIcon->CycleIcons());
  EXPECT_EQ(chat_windows::All().size(), 1u);
  // Nothing waits now: the next message goes straight in.
  HandFriendMessages("再后来", 1);
  EXPECT_TRUE(Users().ReceiveMsgList.empty());
  EXPECT_NE(chat->yReceiveContent->Text().find(Numbered("再后来", 1)), std::string::npos);
}

// Between two slices the user may close the chat window, the connection may close, and the
// main window may end: the rest goes to a new window, or stays waiting, and nothing crashes.
TEST_F(MainHandlersTest, AChatWindowClosedOrTheMainWindowEndingMidOpeningLosesNothing) {
  Users().AddEnterpriseFriend(FriendOf(10002, 1));
  const int n = 400;
  ASSERT_NO_FATAL_FAILURE(StartOpening("等着的话", n));
  TChatFrm* first = ChatWith10002();
  ASSERT_NE(first, nullptr);
  const std::string shownFirst = first->yReceiveContent->Text();
  ASSERT_NE(shownFirst.find(Numbered("等着的话", 1)), std::string::npos);
  first->Close();
  frm_->OnServerDisconnect(ServiceClient.get());
  FinishOpening();
  TChatFrm* second = ChatWith10002();
  ASSERT_NE(second, nullptr);
  const std::string shownSecond = second->yReceiveContent->Text();
  EXPECT_EQ(shownSecond.find(Numbered("等着的话", 1)), std::string::npos);
  EXPECT_NE(shownSecond.find(Numbered("等着的话", n)), std::string::npos);
  EXPECT_TRUE(Users().ReceiveMsgList.empty());
  EXPECT_FALSE(frm_->TrayNotifyIcon->CycleIcons());

  second->Close();
  PumpFor(100);  // the closed window is freed
  ASSERT_NO_FATAL_FAILURE(StartOpening("又等着的话", n));
  const size_t left = Users().ReceiveMsgList.size();
  ASSERT_GT(left, 0u);
  frm_.reset();
  PumpFor(200);
  EXPECT_EQ(Users().ReceiveMsgList.size(), left) << "what was not opened stays waiting";
  ASSERT_EQ(chat_windows::All().size(), 1u);
  auto* third = dynamic_cast<TChatFrm*>(chat_windows::All()[0]);
  ASSERT_NE(third, nullptr);
  EXPECT_NE(third->yReceiveContent->Text().find(Numbered("又等着的话", 1)), std::string::npos);
}

namespace {
// The rows stored under `partner`.
std::vector<std::string> StoredRows(const std::string& partner) {
  std::vector<TChatRecord> rows;
  Data->ReadChatMsg(partner, rows);
  std::vector<std::string> out;
  for (const TChatRecord& r : rows) out.push_back(r.ChatMsg);
  return out;
}
std::string Joined(const std::vector<std::string>& rows) {
  std::string out;
  for (const std::string& r : rows) out += r + "|";
  return out;
}
// Runs `step` with the personal database on a disk that is full, then gives it room again.
// The disk counts the files of connections opened while it is full: both reconnect.
template <class Step>
void OnAFullDisk(Step step) {
  {
    datatest::FullDisk disk(0);
    Data->AdoConnSecond->Close();
    Data->AdoConnSecond->Open();
    step();
  }
  Data->AdoConnSecond->Close();
  Data->AdoConnSecond->Open();
}
// The day's record file the window's end writes, for a fixed day that no other test uses.
struct RecordDay {
  testing_support::FixedClock clock;
  seams::ScopedSeam<seams::IClock> use{&clock};
  RecordDay() { clock.now = dt::Encode({2031, 4, 7, 9, 30, 0, 0}); }
  ~RecordDay() { DeleteFileA((TLog::GetInstance().Path() + "2031-04-07.txt").c_str()); }
};
}  // namespace

// Mend: what waited behind the tray icon, never opened, was lost when the program ended. The
// window's end stores it as the chat windows would have: a friend's live messages, a
// customer's, a friend's offline messages that no window took; what was opened (the record
// already shown) is not stored again, and the waiting list is empty afterwards.
TEST_F(MainHandlersTest, MendTheWindowsEndStoresWhatWaitsAsConversationsOnce) {
  RecordDay day;
  const TDateTime t = dt::Encode({2031, 4, 6, 20, 0, 0, 0});
  Users().AddEnterpriseFriend(FriendOf(10002, 1));
  HandFriendMessages("等着的话", 3);
  Hand(proto::ChatMsg, stub::ChatBody(0, 0, BuildCustomerFormattedText(10, "宋体", "0", "客户的话"), "555", t));
  Hand(proto::EnterpriseOffLineMsg, stub::OfflineMessagesBody({{10003, t, "留言一", 0, "宋体", 10, 0}}));
  OfflineMsgQueue->Items.push_back(OfflineMsgQueue->Items[0]);
  OfflineMsgQueue->Items.back().Shown = true;  // opened before: its window stored it
  ASSERT_EQ(Users().ReceiveMsgList.size(), 5u);
  frm_->FormDestroy(nullptr);
  EXPECT_TRUE(Users().ReceiveMsgList.empty());
  for (const TOfflineRecord& r : OfflineMsgQueue->Items) EXPECT_TRUE(r.Shown);
  std::vector<std::string> rows = StoredRows("10002");
  ASSERT_EQ(rows.size(), 6u) << Joined(rows);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(rows[2 * i - 2], "友10002  2031-04-07 09:30:00") << i;
    EXPECT_EQ(rows[2 * i - 1], "    " + Numbered("等着的话", i));
  }
  EXPECT_EQ(Joined(StoredRows("555")), "咨询客户555  2031-04-07 09:30:00|    客户的话|");
  EXPECT_EQ(Joined(StoredRows("10003")), "2031-04-06 20:00:00(离线留言)|    留言一|");
  EXPECT_EQ(Boxes(), "");
  // Nothing is left to store a second time.
  frm_->FormDestroy(nullptr);
  EXPECT_EQ(StoredRows("10002").size(), 6u);
  EXPECT_EQ(StoredRows("10003").size(), 2u);
}

// What waits and cannot be stored at the end is named with the cause: in a box at the
// program's end, in the log alone at the session's end (the session-end tests show that).
TEST_F(MainHandlersTest, WhatWaitsAndCannotBeStoredAtTheEndIsNamed) {
  RecordDay day;
  Users().AddEnterpriseFriend(FriendOf(10002, 1));
  HandFriendMessages("等着的话", 2);
  OnAFullDisk([&] {
    frm_->FormDestroy(nullptr);
  });
  const std::string told = "未打开的2条消息（来自10002）未能存入聊天记录（全部4行）：磁盘空间已满";
  EXPECT_EQ(Boxes(), told + "|");
  EXPECT_NE(Log().find("【" + told + "】"), std::string::npos) << Log();
  EXPECT_TRUE(StoredRows("10002").empty());
}

// Mend: a normal exit with messages waiting that cannot be stored (a full disk) lost them after
// a box; it now keeps the program running unless the user gives them up, and once there is
// room the next exit stores them, once.
TEST_F(MainHandlersTest, MendAnExitThatCannotStoreWhatWaitsKeepsTheProgramUnlessGivenUp) {
  RecordDay day;
  Users().AddEnterpriseFriend(FriendOf(10002, 1));
  HandFriendMessages("等着的话", 2);
  const size_t waiting = Users().ReceiveMsgList.size();
  ASSERT_GT(waiting, 0u);
  const std::string told = "未打开的2条消息（来自10002）未能存入聊天记录（全部4行）：磁盘空间已满";
  OnAFullDisk([&] {
    dialogs_.answers = {IDNO};
    EXPECT_FALSE(frm_->CloseQuery()) << "the user kept the program running";
  });
  ASSERT_EQ(dialogs_.calls.size(), 1u);
  EXPECT_EQ(dialogs_.calls[0].text.rfind(told, 0), 0u) << dialogs_.calls[0].text;
  EXPECT_EQ(dialogs_.calls[0].flags & MB_DEFBUTTON2, (unsigned)MB_DEFBUTTON2) << "keeping is the default";
  EXPECT_EQ(Users().ReceiveMsgList.size(), waiting) << "still waiting";
  EXPECT_TRUE(frm_->CloseQuery());
  EXPECT_EQ(dialogs_.calls.size(), 1u) << "stored without a word";
  frm_->FormDestroy(nullptr);
  EXPECT_EQ(StoredRows("10002").size(), 4u) << "stored once";
}

// The same for an open conversation: its window asks first, and keeping it keeps the program.
TEST_F(MainHandlersTest, MendAnExitThatCannotStoreAnOpenConversationKeepsTheProgramUnlessGivenUp) {
  TChatFrm* f = CreateForm<TChatFrm>(nullptr);
  f->SetPartner("10002", "演示二号", true);
  TMessageBlock m{"演示二号", 1, 1, dt::Now(), BuildFormattedText(10, "宋体", 0, "没存下的话")};
  SendMessageBlock(f->Handle(), BuildMessageBlock(m));
  ASSERT_EQ(f->yReceiveContent->Lines().Count(), 2);
  OnAFullDisk([&] {
    dialogs_.answers = {IDNO};
    EXPECT_FALSE(frm_->CloseQuery());
  });
  ASSERT_EQ(dialogs_.calls.size(), 1u) << Boxes();
  EXPECT_NE(dialogs_.calls[0].text.find("窗口保持打开"), std::string::npos) << dialogs_.calls[0].text;
  EXPECT_EQ(chat_windows::Find("10002", true), f) << "the window stays with its lines";
  EXPECT_TRUE(frm_->CloseQuery()) << "with room, the exit goes on";
  EXPECT_EQ(StoredRows("10002").size(), 2u);
}

TEST_F(MainHandlersTest, MendMessagesTheUserGivesUpAtTheExitAreLoggedNotAskedAgain) {
  RecordDay day;
  Users().AddEnterpriseFriend(FriendOf(10002, 1));
  HandFriendMessages("等着的话", 2);
  OnAFullDisk([&] {
    dialogs_.answers = {IDYES};
    EXPECT_TRUE(frm_->CloseQuery());
    frm_->FormDestroy(nullptr);
  });
  EXPECT_EQ(dialogs_.calls.size(), 1u) << Boxes();
  EXPECT_NE(Log().find("用户选择退出，放弃这些消息"), std::string::npos) << Log();
}

// Mend: a message that could not be queued (no memory for it) was dropped without a word:
// the Add routines' failure was swallowed and ignored. It is now stored at once, the tray
// says so, and the log too.
TEST_F(MainHandlersTest, MendAMessageThatCannotBeQueuedIsStoredAtOnceAndSaysSo) {
  struct NoRoomUsers : TUserManager {
    bool AddReceiveMsg() override { return false; }
  };
  struct NoRoomQueue : TReceiveBuffer {
    bool Add() override { return false; }
  };
  const TDateTime t = dt::Encode({2031, 4, 6, 20, 0, 0, 0});
  std::unique_ptr<TUserManager> users = std::move(ServiceClient->UserManager);
  ServiceClient->UserManager = std::make_unique<NoRoomUsers>();
  Users().AddEnterpriseFriend(FriendOf(10002, 1));
  HandFriendMessages("没地方放的话", 1);
  Hand(proto::ChatMsg, stub::ChatBody(0, 0, BuildCustomerFormattedText(10, "宋体", "0", "客户的话"), "555", t));
  Hand(proto::CustomerOffLineMsg, stub::WaitingMessagesBody(0, {{"存下的话", "556", t}}));
  // Queued, but its mark is not: the records go at once, and are shown.
  Hand(proto::EnterpriseOffLineMsg, stub::OfflineMessagesBody({{10003, t, "留言一", 0, "宋体", 10, 0}}));
  EXPECT_TRUE(OfflineMsgQueue->Items.at(0).Shown);
  // Not even queued.
  OfflineMsgQueue = std::make_unique<NoRoomQueue>();
  Hand(proto::EnterpriseOffLineMsg, stub::OfflineMessagesBody({{10004, t, "留言二", 0, "宋体", 10, 0}}));
  EXPECT_TRUE(Users().ReceiveMsgList.empty());
  ServiceClient->UserManager = std::move(users);
  EXPECT_FALSE(frm_->TrayNotifyIcon->CycleIcons());
  EXPECT_EQ(StoredRows("10002").size(), 2u);
  EXPECT_EQ(StoredRows("10002").back(), "    没地方放的话 #1#");
  EXPECT_EQ(StoredRows("555").back(), "    客户的话");
  EXPECT_EQ(StoredRows("556").back(), "    存下的话");
  EXPECT_EQ(Joined(StoredRows("10003")), "2031-04-06 20:00:00(离线留言)|    留言一|");
  EXPECT_EQ(Joined(StoredRows("10004")), "2031-04-06 20:00:00(离线留言)|    留言二|");
  std::string log = Log();
  for (const char* who : {"来自10002的1条", "来自555的1条", "来自556的1条", "来自10003的1条", "来自10004的1条"})
    EXPECT_NE(log.find(std::string(who) + "消息未能排入等待队列（内存不足），已直接存入聊天记录"), std::string::npos)
        << who << "\n" << log;
  // A burst of notices shows its latest once the burst's quarter second is over.
  EXPECT_TRUE(PumpUntil(
      [&] { return LastBalloon() == "系统提示|来自10004的消息已直接存入聊天记录，可在聊天窗口的“历史记录”中查看"; }, 2000))
      << LastBalloon();
}
