// The main window's second half: what it does with each server message the connection hands
// it, the friend and consulting-customer lists and how they are drawn, and the road of a
// received chat message to its chat window, or into the waiting list behind the blinking tray
// icon. Each handler takes the record the connection already read from its frame; kRoutes
// binds it to its protocol number and logs its failure under its own name.

#include <algorithm>
#include <chrono>
#include <vector>

#include "client/ChatWindows.h"
#include "client/MessageBlock.h"
#include "client/WaitingMessages.h"
#include "client/uChatFrm.h"
#include "client/uHintAddFriend.h"
#include "client/uMain.h"
#include "client/uMsgHistory.h"
#include "client/uTrade.h"
#include "core/DataNotice.h"
#include "core/ReceiveMessage.h"
#include "core/UserManager.h"
#include "core/uDataOperate.h"
#include "core/uHelpers.h"
#include "core/uSettings.h"
#include "core/uSocketSvrClient.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Seams.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

namespace {

using TPacketHandler = void (TMainFrm::*)(TObject*, const uint8_t*, int32_t);
// Protocol number, handler, and the text after an exception's message in its log line
// (nullptr: the exception goes on to the connection, which logs it).
struct PacketRoute {
  uint8_t number;
  TPacketHandler handler;
  const char* failure;
};
const PacketRoute kRoutes[] = {
    {proto::ChatMsg, &TMainFrm::OnReceiveChatMsg, "OnReceiveChatMsg"},
    {proto::CustomerList, &TMainFrm::OnCustomerList, "OnCustomerList"},
    {proto::CustomerLeft, &TMainFrm::OnCustomerLeft, "OnCustomerLeft"},
    {proto::CustomerOffLineMsg, &TMainFrm::OnCustomerOffLineMsg, "OnCustomerOffLineMsg"},
    {proto::KickedOff, &TMainFrm::OnKickedOff, nullptr},
    {proto::FriendList, &TMainFrm::OnFriendUser, "OnFriendUser"},
    {proto::FriendOnline, &TMainFrm::OnFriendOnline, "OnFriendOnline"},
    {proto::FriendOffline, &TMainFrm::OnFriendOffline, "OnFriendOffline"},
    {proto::FriendRequest, &TMainFrm::OnAddFriendRequest, "OnAddFriendRequest"},
    {proto::FriendRefuse, &TMainFrm::OnAddFriendRefused, "OnAddFriendRefused"},
    {proto::AddFriendToList, &TMainFrm::OnAddFriendToList, "OnAddFriendToList,出错"},
    {proto::OffLineFriendRequests, &TMainFrm::OnOffLineFriendRequests, "OnOffLineFriendRequests"},
    {proto::EnterpriseOffLineMsg, &TMainFrm::OnEnterpriseOffLineMsg, "OnEnterpriseOffLineMsg"},
    {proto::DeleteFriend, &TMainFrm::OnDeleteFriend, "OnDeleteFriend出错"},
    {proto::StateInfo, &TMainFrm::HandleStateInfo, "TMainFrm.HandleStateInfo出错"},
    {proto::CategoryInfo, &TMainFrm::HandleCategoryInfo, "TMainFrm.HandleCategoryInfo出错"},
};

const char kOnline[] = "(在线)";
const char kOffline[] = "(离线)";
const size_t kStateSuffix = 6;  // bytes of either suffix in code page 936
const size_t kCustomerPrefixBytes = sizeof kCustomerPrefix - 1;
const char kServiceAccount[] = "10000";

TUserManager& Users() { return *ServiceClient->UserManager; }

std::string What(const std::exception& e) { return e.what(); }

// For an error line: the start of the first of these offline messages from `sender`.
std::string FirstText(const std::vector<TOfflineMessage>& records, const std::string& sender) {
  for (const TOfflineMessage& r : records)
    if (sys::IntToStr(r.Sender) == sender) return LogExcerpt(sys::Trim(r.Text));
  return {};
}

// The number of a friend-list item: its text without the state suffix.
std::string FriendItemNumber(const std::string& item) {
  return item.size() >= kStateSuffix ? item.substr(0, item.size() - kStateSuffix) : std::string();
}

// The number of a customer-list item: after kCustomerPrefix, before the first "(".
std::string CustomerItemNumber(const std::string& item) {
  if (item.size() <= kCustomerPrefixBytes) return {};
  std::string rest = item.substr(kCustomerPrefixBytes);
  return rest.substr(0, rest.find('('));
}

std::string FriendName(const std::string& number) {
  std::string name;
  Users().GetUserName(number, name);
  return name;
}

// The waiting entry CurrentMsg describes.
TReceivedMsg CurrentEntry() {
  return {{CurrentMsg.Sender, CurrentMsg.Text, CurrentMsg.Time}, CurrentMsg.Flag, CurrentMsg.Kind, CurrentMsg.Second};
}

// The data module that reaches the personal database: at a normal exit the windows' own one
// has gone before the main window ends, the connection's stays.
TData* PersonalData() { return Data ? Data : (ServiceClient ? ServiceClient->DataModule : nullptr); }

// Stores the laid-out conversations; how many of their lines are kept, and why not all.
size_t StoreLayout(const TWaitingLayout& layout, std::string& why) {
  if (layout.Lines == 0) return 0;
  TData* data = PersonalData();
  if (!data) {
    why = "个人信息数据库不能使用";
    return 0;
  }
  return data->SaveChatLines(layout.Conversations, dt::Date(), why);
}

// "10002、555": the partners of the conversations.
std::string Partners(const TWaitingLayout& layout) {
  std::string out;
  for (const TChatLines& c : layout.Conversations) out += (out.empty() ? "" : "、") + c.FriendNumber;
  return out;
}


// Paints what is waiting to be painted in one of the thread's windows.
BOOL CALLBACK PaintNow(HWND window, LPARAM) {
  UpdateWindow(window);
  return TRUE;
}

}  // namespace

// ---------------------------------------------------------------- events

void TMainFrm::AssignServerEvents() {
  for (const PacketRoute& r : kRoutes) {
    TPacketEvent& event = *ServiceClient->EventFor(r.number);
    if (!r.failure) {
      event = TPacketEvent(this, r.handler);
      continue;
    }
    // Each handler's failure is logged under its own name and leaves the window running.
    event = TPacketEvent(
        [this, r](TObject* sender, const uint8_t* frame, int32_t held) {
          try {
            (this->*r.handler)(sender, frame, held);
          } catch (const std::exception& e) {
            WriteErrorLog(What(e) + r.failure);
          }
        },
        this);
  }
  ServiceClient->OnHint = TPacketEvent(this, &TMainFrm::OnFriendHint);
}

void TMainFrm::AssignCloseEvent() { ServiceClient->OnClose = TNotifyEvent(this, &TMainFrm::OnServerDisconnect); }

void TMainFrm::ReleaseServerEvents() {
  if (!ServiceClient) return;
  for (const PacketRoute& r : kRoutes) ServiceClient->EventFor(r.number)->ClearIfOwner(this);
  ServiceClient->OnHint.ClearIfOwner(this);
  ServiceClient->OnClose.ClearIfOwner(this);
}

// ---------------------------------------------------------------- helpers

std::string TMainFrm::BuildBlock(const TMessageBlock& block) {
  if (messageBlock_.size() != kMessageBlockCapacity) messageBlock_.assign(kMessageBlockCapacity, 0);
  size_t size = WriteMessageBlock(block, messageBlock_.data(), messageBlock_.size());
  return std::string(messageBlock_.data(), size);
}

void TMainFrm::FlashBoth(TCustomForm* window) {
  // A burst of messages for one window is one flash: each flash redraws the skinned frame,
  // and the user sees no more than the first.
  DWORD now = GetTickCount();
  if (window->Handle() == lastFlashed_ && now - lastFlashTick_ < kFlashBurstMs) return;
  lastFlashed_ = window->Handle();
  lastFlashTick_ = now;
  FlashWindow(window->Handle(), TRUE);
  if (Application) FlashWindow(Application->Handle(), TRUE);
}

void TMainFrm::StartBlinking() {
  TrayNotifyIcon->SetIconList(ImageList);
  TrayNotifyIcon->SetCycleIcons(true);
}

void TMainFrm::StopBlinking() {
  TrayNotifyIcon->SetCycleIcons(false);
  // The list also holds the normal frame: going back to frame 0 is the normal icon.
  TrayNotifyIcon->SetIconIndex(0);
}

void TMainFrm::Balloon(const std::string& text) {
  const DWORD since = GetTickCount() - lastBalloonTick_;
  if (!balloonWaits_ && (!balloonShown_ || since >= kBalloonEveryMs)) return ShowBalloonNow(text);
  waitingBalloon_ = text;
  if (balloonWaits_) return;
  // A timer that cannot be had must not cost the notice.
  balloonWaits_ = SetTimer(Handle(), kBalloonTimer, since < kBalloonEveryMs ? kBalloonEveryMs - since : 1, nullptr) != 0;
  if (!balloonWaits_) ShowBalloonNow(text);
}

void TMainFrm::ShowBalloonNow(const std::string& text) {
  balloonShown_ = true;
  lastBalloonTick_ = GetTickCount();
  TrayNotifyIcon->ShowBalloonHint("系统提示", text, TBalloonIconKind::bikInfo, 10);
}

void TMainFrm::PostChatToWindow(TCustomForm* window, const std::string& block) {
  SendMessageBlock(window->Handle(), block, Handle());
}

void TMainFrm::SetUpChatWindow(TCustomForm* window, const std::string& number, bool enterpriseFriend) {
  // Caption, labels, partner number and friend flag at once.
  if (auto* chat = dynamic_cast<TChatFrm*>(window))
    chat->SetPartner(number, enterpriseFriend ? FriendName(number) : std::string(), enterpriseFriend);
}

TCustomForm* TMainFrm::OpenChatWindow(const std::string& number, bool enterpriseFriend) {
  if (TCustomForm* open = chat_windows::Find(number, enterpriseFriend)) return open;
  TCustomForm* window = CreateForm<TChatFrm>(Application);
  ChatFrm = window;
  SetUpChatWindow(window, number, enterpriseFriend);
  return window;
}

void TMainFrm::AppendCustomerRecord(const std::string& block) {
  auto b = ReadMessageBlock(block.data(), block.size());
  auto text = b ? ReadBlockText(*b) : std::nullopt;
  if (!text) return;
  TTextAttributes a;
  if (!text->FontName.empty()) a.Name = text->FontName;
  if (text->FontSize) a.Size = text->FontSize;
  a.Color = TColor(text->Colour);
  AddToRecord(std::string(kCustomerPrefix) + b->DisplayName + "  " + dt::DateTimeToStr(dt::Now()) + "\r\n" +
                  IndentedMessage(text->Text) + "\r\n",
              a);
}

// ---------------------------------------------------------------- chat messages

void TMainFrm::OnReceiveChatMsg(TObject*, const uint8_t* Frame, int32_t Held) {
  const TChatMessage m = ReplyRecord<TChatMessage>(Frame, Held);
  seams::Sound().PlayFile("Audio.wav");
  const std::string sender = sys::Trim(m.Sender);
  const bool isFriend = m.SenderKind == 1;
  // A stored message gets a block of its own too, stamped with its own time.
  TMessageBlock b;
  b.DisplayName = sender;
  if (isFriend) {
    std::string name = FriendName(sender);
    if (!name.empty()) b.DisplayName = name;
  }
  b.Friend = isFriend ? 1 : 0;
  b.Online = m.OfflineFlag == 0 ? 1 : 0;
  b.Time = m.OfflineFlag == 0 ? dt::Now() : m.Time;
  b.Formatted = m.Formatted;
  // A text longer than the block holds is shown and queued cut, and says so.
  if (FitMessageBlock(b)) WriteErrorLog("OnReceiveChatMsg: a message from " + sender + " was cut to fit its block");
  const std::string block = BuildBlock(b);
  CurrentMsg = TChatRecvInfo{};
  CurrentMsg.Number = sender;
  CurrentMsg.Sender = sender;
  CurrentMsg.Text = block;
  CurrentMsg.Time = m.Time;
  CurrentMsg.Kind = isFriend ? 1 : 0;
  CurrentMsg.Flag = 0;  // a live entry: its block goes to the window as it is
  if (TCustomForm* window = WindowForArrival(sender, isFriend)) {
    try {
      FlashBoth(window);
      PostChatToWindow(window, block);
      if (!isFriend) AppendCustomerRecord(block);
    } catch (const std::exception& e) {
      WriteErrorLog(What(e) + "接收到消息，并且" + sender + "窗体已经打开重新显示出现错误" + "消息内空：" +
                    FormattedLogExcerpt(m.Formatted, !isFriend));
    }
    return;
  }
  try {
    CurrentMsg.Second = 0;  // not yet shown
    if (!Users().AddReceiveMsg()) {
      std::vector<TOfflineRecord> none;
      return KeepUnqueued({CurrentEntry()}, none, false);
    }
    StartBlinking();
  } catch (const std::exception& e) {
    WriteErrorLog(What(e) + "不存在打开的窗体" + sender + "添加到消息队列,消息内容:" +
                  FormattedLogExcerpt(m.Formatted, !isFriend));
  }
}

TCustomForm* TMainFrm::WindowForArrival(const std::string& sender, bool enterpriseFriend) {
  const uint8_t kind = enterpriseFriend ? 1 : 0;
  for (const TReceivedMsg& e : Users().ReceiveMsgList)
    if (e.Kind == kind && e.Sender == sender) return nullptr;
  return chat_windows::Find(sender, enterpriseFriend);
}

void TMainFrm::FlashTrayHasMsg() {
  if (openingMessages_ || !ServiceClient) {
    TrayNotifyIcon->ShowMainForm();
    return;
  }
  openingMessages_ = true;
  // With nothing waiting only the main window comes back: the tray keeps its picture, the
  // disconnected one included.
  openingHadWaiting_ = !Users().ReceiveMsgList.empty();
  OpenWaitingSlice();
}

void TMainFrm::ContinueOpening() {
  if (!openingMessages_) return;
  // Posted messages come before input and paints. Waiting input gets its turn through a
  // timer, which comes after it; what waits to be painted is painted here, a few times a
  // second, as a paint of a long conversation costs about as much as a slice.
  const DWORD pending = HIWORD(GetQueueStatus(QS_INPUT | QS_PAINT));
  if ((pending & QS_INPUT) && SetTimer(Handle(), kOpeningTimer, USER_TIMER_MINIMUM, nullptr)) return;
  const auto now = std::chrono::steady_clock::now();
  if ((pending & QS_PAINT) && now - openingPainted_ >= kOpeningPaintEvery) {
    openingPainted_ = now;
    EnumThreadWindows(GetCurrentThreadId(), PaintNow, 0);
  }
  OpenWaitingSlice();
}

void TMainFrm::OpenWaitingSlice() {
  if (!openingMessages_) return;
  // The window, the program or its connection ended between slices: what waits stays where
  // a normal exit leaves it.
  if (tornDown_ || !ServiceClient || !Application || Application->Terminated()) {
    openingMessages_ = false;
    return;
  }
  // A failure ends the opening; the rest keeps waiting behind the tray icon.
  struct EndOnThrow {
    bool& opening;
    bool done = false;
    ~EndOnThrow() {
      if (!done) opening = false;
    }
  } guard{openingMessages_};
  const auto start = std::chrono::steady_clock::now();
  auto& waiting = Users().ReceiveMsgList;
  bool ended = false, opened = false;
  do {
    ended = waiting.empty() || !OpenFirstWaiting();
    opened = opened || !ended;
  } while (!ended && std::chrono::steady_clock::now() - start < kOpeningSlice);
  // The main window comes up once for the slice's entries: nothing is drawn between them,
  // and each showing walks the windows above it.
  if (opened) Show();
  guard.done = true;
  if (ended || !PostMessageA(Handle(), kOpenNextSlice, 0, 0)) EndOpening();
}

bool TMainFrm::OpenFirstWaiting() {
  auto& waiting = Users().ReceiveMsgList;
  TReceivedMsg entry = waiting.front();
  if (TrayNotifyIcon->IconIndex() == 1) TrayNotifyIcon->SetIconIndex(0);
  const bool isFriend = entry.Kind == 1;
  // Found again for every entry: the user may have closed it since the last.
  TCustomForm* window = nullptr;
  try {
    window = OpenChatWindow(entry.Sender, isFriend);
  } catch (const std::exception& e) {
    WriteErrorLog(What(e) + "ChatFrm:=TChatFrm.create(Owner)出错");
  }
  if (!window) return false;
  if (entry.Flag == 0) {
    PostChatToWindow(window, entry.Text);
    if (!isFriend) AppendCustomerRecord(entry.Text);
  } else if (isFriend) {
    for (TOfflineRecord& r : OfflineMsgQueue->Items)
      if (r.Sender == entry.Sender && !r.Shown) {
        PostChatToWindow(window, r.Text);
        r.Shown = true;
      }
  } else {
    // A customer's stored message carries its plain text.
    std::string block = BuildBlock(CustomerMessageBlock(entry.Sender, entry.Text, entry.Time));
    PostChatToWindow(window, block);
    AppendCustomerRecord(block);
  }
  SetUpChatWindow(window, entry.Sender, isFriend);
  try {
    if (!waiting.empty()) waiting.erase(waiting.begin());
  } catch (const std::exception& e) {
    WriteErrorLog(What(e) + "UserManager.ReceiveMsgList.Remove(pReceiveMsg)");
  }
  return true;
}

void TMainFrm::EndOpening() {
  openingMessages_ = false;
  if (HWND h = HandleIfAllocated()) KillTimer(h, kOpeningTimer);
  if (Users().ReceiveMsgList.empty() && (openingHadWaiting_ || TrayNotifyIcon->CycleIcons())) StopBlinking();
  try {
    TrayNotifyIcon->ShowMainForm();
  } catch (const std::exception& e) {
    WriteErrorLog(What(e) + "TrayNotifyIcon.ShowMainForm");
  }
}

void TMainFrm::OnEnterpriseOffLineMsg(TObject*, const uint8_t* Frame, int32_t Held) {
  const auto records = ReplyRecord<std::vector<TOfflineMessage>>(Frame, Held);
  const size_t first = OfflineMsgQueue->Items.size();
  std::vector<std::string> senders;
  for (const TOfflineMessage& r : records) {
    try {
      std::string sender = sys::IntToStr(r.Sender);
      senders.push_back(sender);
      TMessageBlock b;
      b.DisplayName = FriendName(sender) + " ";
      b.Friend = 1;
      b.Online = 0;
      b.Time = r.Time;
      b.Formatted = BuildFormattedText(r.FontSize, sys::Trim(r.FontName), r.Colour, sys::Trim(r.Text));
      CurrentOffline = TChatRecvInfo{};
      CurrentOffline.Sender = sender;
      CurrentOffline.Text = BuildBlock(b);
      CurrentOffline.Time = r.Time;
      CurrentOffline.Kind = 1;
      CurrentOffline.Second = 0;
      if (!OfflineMsgQueue->Add()) {
        std::vector<TOfflineRecord> record{
            {{CurrentOffline.Sender, CurrentOffline.Text, CurrentOffline.Time}, CurrentOffline.Second, 1, false}};
        KeepUnqueued({}, record, true);
      }
    } catch (const std::exception& e) {
      WriteErrorLog(What(e) + "OnEnterpriseOffLineMsg");
    }
  }
  std::vector<std::string> distinct;
  try {
    for (const auto& s : senders)
      if (std::find(distinct.begin(), distinct.end(), s) == distinct.end()) distinct.push_back(s);
  } catch (const std::exception& e) {
    WriteErrorLog(What(e) + "分离重复用户出错，TMainFrm.OnEnterpriseOffLineMsg");
  }
  for (const std::string& sender : distinct) {
    if (TCustomForm* window = WindowForArrival(sender, true)) {
      try {
        FlashBoth(window);
        for (size_t i = first; i < OfflineMsgQueue->Items.size(); ++i) {
          TOfflineRecord& r = OfflineMsgQueue->Items[i];
          if (r.Sender == sender && !r.Shown) {
            PostChatToWindow(window, r.Text);
            r.Shown = true;
          }
        }
      } catch (const std::exception& e) {
        WriteErrorLog(What(e) + "接收到消息，并且" + sender + "窗体已经打开重新显示出现错误" + "消息内空：" +
                      FirstText(records, sender));
      }
      continue;
    }
    try {
      CurrentMsg = TChatRecvInfo{};
      CurrentMsg.Sender = sender;
      CurrentMsg.Number = sender;
      CurrentMsg.Kind = 1;
      CurrentMsg.Flag = 1;  // stands for this sender's queued offline messages
      if (!Users().AddReceiveMsg()) {
        KeepUnqueued({CurrentEntry()}, OfflineMsgQueue->Items, false);
        continue;
      }
      StartBlinking();
    } catch (const std::exception& e) {
      WriteErrorLog(What(e) + "不存在打开的窗体" + sender + "添加到消息队列,消息内容:" + FirstText(records, sender));
    }
  }
}

void TMainFrm::OnCustomerOffLineMsg(TObject*, const uint8_t* Frame, int32_t Held) {
  const auto w = ReplyRecord<TWaitingMessages>(Frame, Held);
  bool live = false;
  for (const TWaitingMessage& m : w.Items) {
    try {
      CurrentMsg = TChatRecvInfo{};
      CurrentMsg.Sender = sys::Trim(m.Sender);
      CurrentMsg.Number = CurrentMsg.Sender;
      CurrentMsg.Time = m.Time;
      CurrentMsg.Kind = 0;
      CurrentMsg.Flag = w.Flag != 0 ? 1 : 0;
      // The offline-message window shows the plain text; a live entry needs a block of its
      // own, since it goes to a chat window.
      CurrentMsg.Text =
          w.Flag != 0 ? sys::Trim(m.Text) : BuildBlock(CustomerMessageBlock(CurrentMsg.Sender, sys::Trim(m.Text), m.Time));
      if (!Users().AddReceiveMsg()) {
        std::vector<TOfflineRecord> none;
        KeepUnqueued({CurrentEntry()}, none, false);
        continue;
      }
      live = live || w.Flag == 0;
    } catch (const std::exception& e) {
      WriteErrorLog(What(e) + "OnCustomerOffLineMsg");
    }
  }
  if (live) StartBlinking();
  if (w.Flag == 1) CreateForm<TMsgHistoryFrm>(Application)->Show();
}

// ---------------------------------------------------------------- what waits, kept

void TMainFrm::StoreWaitingMessages() {
  std::string told;
  if (StoreWaiting(told)) return;
  // The user chose at the exit to give these up: the log keeps the word.
  if (waitingGivenUp_) WriteErrorLog(told);
  else NoticeNotKept(told);
}

bool TMainFrm::StoreWaiting(std::string& told) {
  if (!ServiceClient) return true;
  std::vector<TReceivedMsg>& waiting = Users().ReceiveMsgList;
  std::vector<TOfflineRecord> none;
  std::vector<TOfflineRecord>& records = OfflineMsgQueue ? OfflineMsgQueue->Items : none;
  const TWaitingLayout layout = LayOutWaiting(waiting, records, true, dt::Now());
  for (const std::string& u : layout.Unreadable) WriteErrorLog("TMainFrm.StoreWaitingMessages: 读不出的等待消息 " + u);
  std::string why;
  const size_t kept = StoreLayout(layout, why);
  if (kept == layout.Lines) {
    // Stored: an opening that would still run finds nothing, so nothing is stored twice.
    waiting.clear();
    for (size_t i : layout.Records) records[i].Shown = true;
    return true;
  }
  told = "未打开的" + std::to_string(layout.Messages) + "条消息（来自" + Partners(layout) + "）未能存入聊天记录（" +
         LineCountText(layout.Lines - kept, layout.Lines) + "）：" + why;
  return false;
}

bool TMainFrm::KeepEverythingBeforeExit() {
  // Each window is looked for again before its turn: a box of one lets the program run.
  const std::vector<TCustomForm*> windows = chat_windows::All();
  for (TCustomForm* w : windows) {
    const std::vector<TCustomForm*>& now = chat_windows::All();
    if (std::find(now.begin(), now.end(), w) == now.end()) continue;
    if (auto* chat = dynamic_cast<TChatFrm*>(w); chat && !chat->KeepBeforeExit()) return false;
  }
  std::string told;
  if (StoreWaiting(told)) return true;
  WriteErrorLog(told);
  const int answer = seams::Dialogs().Ask(
      Handle(),
      told +
          "\r\n\r\n程序保持运行：腾出磁盘空间（或让数据库文件可以写入）后再退出即可保存。"
          "\r\n仍要退出并放弃这些消息吗？",
      "系统提示", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
  if (answer != IDYES) return false;
  waitingGivenUp_ = true;
  WriteErrorLog(told + "。用户选择退出，放弃这些消息");
  return true;
}

void TMainFrm::KeepUnqueued(const std::vector<TReceivedMsg>& entries, std::vector<TOfflineRecord>& records,
                            bool unnamed) {
  const TWaitingLayout layout = LayOutWaiting(entries, records, unnamed, dt::Now());
  for (const std::string& u : layout.Unreadable) WriteErrorLog("TMainFrm.KeepUnqueued: 读不出的消息 " + u);
  if (layout.Lines == 0) return;
  const std::string what =
      "来自" + Partners(layout) + "的" + std::to_string(layout.Messages) + "条消息未能排入等待队列（内存不足）";
  std::string why;
  const size_t kept = StoreLayout(layout, why);
  if (kept == layout.Lines) {
    for (size_t i : layout.Records) records[i].Shown = true;
    WriteErrorLog(what + "，已直接存入聊天记录");
    Balloon("来自" + Partners(layout) + "的消息已直接存入聊天记录，可在聊天窗口的“历史记录”中查看");
    return;
  }
  std::string text;
  for (const TChatLines& c : layout.Conversations)
    for (const std::string& line : c.Lines) text += (text.empty() ? "" : " / ") + sys::Trim(line);
  WriteErrorLog(what + "，也未能存入聊天记录（" + LineCountText(layout.Lines - kept, layout.Lines) + "）：" + why +
                "。消息内容:" + LogExcerpt(text));
}

// ---------------------------------------------------------------- friends

void TMainFrm::AddServiceContact() {
  if (!ServiceClient || LoginData.Username == kServiceAccount) return;
  TFriendRecord r;
  r.SetNumber(10000);
  r.SetCompanyName("10000");
  r.SetNumberText("10000");
  r.SetNickName("Veskaran客服");
  r.SetState(1);
  r.SetFlags("1");
  Users().AddEnterpriseFriend(r);
}

void TMainFrm::RefreshFriendList() {
  if (!ServiceClient) return;
  // Each number once, at its first place, with the state of its last record.
  std::vector<std::string> texts;
  friendItems_.clear();
  for (const TFriendRecord& f : Users().Friends) {
    std::string number = sys::IntToStr(f.Number());
    std::string text = number + (f.State() == 1 ? kOnline : kOffline);
    auto [at, added] = friendItems_.emplace(number, int(texts.size()));
    if (added)
      texts.push_back(std::move(text));
    else
      texts[at->second] = std::move(text);
  }
  yListEnterprise->Items().Assign(texts);
}

int TMainFrm::FriendItemIndex(const std::string& number) {
  const TListStrings& items = yListEnterprise->Items();
  auto matches = [&] {
    if (friendItems_.size() != size_t(items.Count())) return false;
    auto at = friendItems_.find(number);
    return at == friendItems_.end() || FriendItemNumber(items[at->second]) == number;
  };
  if (!matches()) {
    // The list changed in another way since (an item deleted, say): read it again.
    friendItems_.clear();
    for (int i = 0; i < items.Count(); ++i) friendItems_.emplace(FriendItemNumber(items[i]), i);
  }
  auto at = friendItems_.find(number);
  return at == friendItems_.end() ? -1 : at->second;
}

void TMainFrm::QuietFriendList() {
  if (friendListQuiet_ || !PostMessageA(Handle(), kFriendListDrawn, 0, 0)) return;
  friendListQuiet_ = true;
  yListEnterprise->Items().BeginUpdate();
}

void TMainFrm::ShowFriendState(uint32_t number) {
  if (!ServiceClient) return;
  const TFriendRecord* last = nullptr;
  for (const TFriendRecord& f : Users().Friends)
    if (f.Number() == number) last = &f;
  if (!last) return;  // not a friend: the list has no item for it either
  const std::string key = sys::IntToStr(number);
  const std::string text = key + (last->State() == 1 ? kOnline : kOffline);
  TListStrings& items = yListEnterprise->Items();
  int at = FriendItemIndex(key);
  if (at < 0 || items[at] != text) QuietFriendList();
  if (at < 0) {
    items.Add(text);
    friendItems_.emplace(key, items.Count() - 1);
  } else if (items[at] != text) {
    items.Set(at, text);
  }
}

void TMainFrm::OnFriendUser(TObject*, const uint8_t* Frame, int32_t Held) {
  for (const TFriendRecord& r : ReplyRecord<std::vector<TFriendRecord>>(Frame, Held)) Users().AddEnterpriseFriend(r);
  RefreshFriendList();
  WriteErrorLog("OnFriendUser");  // the trace line of every friend list
}

void TMainFrm::OnFriendOnline(TObject*, const uint8_t* Frame, int32_t Held) {
  TFriendRecord r = ReplyRecord<TFriendRecord>(Frame, Held);
  Users().AddEnterpriseFriend(r);
  ShowFriendState(r.Number());
  Balloon("好友上线，号码:" + sys::CutAnsi(r.NumberText(), 44));
}

void TMainFrm::OnFriendOffline(TObject*, const uint8_t* Frame, int32_t Held) {
  uint32_t number = ReplyRecord<uint32_t>(Frame, Held);
  Users().SetFriendOffline(number);
  WriteErrorLog("接收好友离线信息,好友号码:" + sys::IntToStr(number));
  ShowFriendState(number);
  Balloon("好友离线，号码:" + sys::IntToStr(number));
}

void TMainFrm::OnAddFriendToList(TObject*, const uint8_t* Frame, int32_t Held) {
  TFriendRecord r = ReplyRecord<TFriendRecord>(Frame, Held);
  Users().AddEnterpriseFriend(r);
  ShowFriendState(r.Number());
}

void TMainFrm::OnDeleteFriend(TObject*, const uint8_t* Frame, int32_t Held) {
  uint32_t number = ReplyRecord<uint32_t>(Frame, Held);
  Balloon(FriendName(sys::IntToStr(number)) + "已从好友列表中将您删除");
  Users().SetFriendOffline(number);
  ShowFriendState(number);
}

void TMainFrm::OnAddFriendRefused(TObject*, const uint8_t* Frame, int32_t Held) {
  Balloon(sys::IntToStr(ReplyRecord<uint32_t>(Frame, Held)) + "拒绝了您添加好友请求");
}

void TMainFrm::OnFriendHint(TObject*, const uint8_t*, int32_t) { RefreshFriendList(); }

void TMainFrm::OnAddFriendRequest(TObject*, const uint8_t* Frame, int32_t Held) {
  TFriendRequest r = ReplyRecord<TFriendRequest>(Frame, Held);
  seams::Sound().PlayFile("Audio.wav");
  HinfAddFriendFrm = CreateForm<THinfAddFriendFrm>(Application);
  HinfAddFriendFrm->ShowRequest(r);
  HinfAddFriendFrm->Show();
}

void TMainFrm::OnOffLineFriendRequests(TObject*, const uint8_t* Frame, int32_t Held) {
  Users().Requests.clear();
  for (const TStoredRequest& r : ReplyRecord<std::vector<TStoredRequest>>(Frame, Held)) {
    HinfAddFriendFrm = CreateForm<THinfAddFriendFrm>(Application);
    HinfAddFriendFrm->ShowStoredRequest(r);
    HinfAddFriendFrm->Show();
  }
}

// ---------------------------------------------------------------- customers

void TMainFrm::RefreshCustomerList() {
  if (!ServiceClient) return;
  TListStrings& items = yListUser->Items();
  items.Clear();
  for (const TCustomerRecord& c : Users().Customers)
    items.Add(std::string(kCustomerPrefix) + c.Name + (c.State ? kOffline : kOnline));
}

void TMainFrm::OnCustomerList(TObject*, const uint8_t* Frame, int32_t Held) {
  const auto numbers = ReplyRecord<std::vector<uint32_t>>(Frame, Held);
  WebBrowser1->SetVisible(false);
  for (uint32_t n : numbers) {
    CurrentMsg = TChatRecvInfo{};
    CurrentMsg.Number = sys::IntToStr(n);
    CurrentMsg.Name = CurrentMsg.Number;
    Users().AddUser();
  }
  RefreshCustomerList();
  if (Panel7->Visible()) Panel7->SetVisible(false);
  yListUser->SetVisible(true);
}

void TMainFrm::OnCustomerLeft(TObject*, const uint8_t* Frame, int32_t Held) {
  std::string number = sys::Trim(ReplyRecord<std::string>(Frame, Held));
  Users().RemoveUser(number);
  RefreshCustomerList();
  WriteErrorLog(number + "断开");
  if (yListUser->Items().Count() == 0) {
    // The advertising page comes back with its pane.
    WebBrowser1->SetVisible(true);
    Panel7->SetVisible(true);
    yListUser->SetVisible(false);
  }
}

// ---------------------------------------------------------------- connection

void TMainFrm::OnKickedOff(TObject*, const uint8_t*, int32_t) {
  ShowMsg("系统提示", "此帐号已在另外一个地方登陆\r您被迫下线");
}

void TMainFrm::OnServerDisconnect(TObject*) {
  IsConnected = false;
  SharedList.clear();
  StatusBar->SetPanelText(0, "当前状态:与服务器断开连接");
  // Stopped mid-way, the cycle could leave its blank frame showing: the normal one comes back.
  if (TrayNotifyIcon->CycleIcons()) StopBlinking();
  Balloon("与服务器断开连接");
}

// ---------------------------------------------------------------- the lists

void TMainFrm::DrawContact(TListBox* list, int index, HDC dc, RECT rect, unsigned state, bool friendList) {
  if (index < 0 || index >= list->Items().Count()) return;
  const std::string& text = list->Items()[index];
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  FillRect(dc, &rect, white);
  DeleteObject(white);
  HPEN pen = CreatePen(PS_SOLID, 1, 0xD4C492);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HBRUSH frame = nullptr;
  if (!friendList) {
    frame = CreateSolidBrush(0xFFF7F7);
    HGDIOBJ old = SelectObject(dc, frame);
    Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
    SelectObject(dc, old);
  }
  COLORREF textColour = RGB(0, 0, 0);
  if (state & odSelected) {
    HBRUSH sel = CreateSolidBrush(0xFFFAD6);
    HGDIOBJ old = SelectObject(dc, sel);
    Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom - 1);
    SelectObject(dc, old);
    DeleteObject(sel);
    textColour = 0xFF0000;
    RECT focus = rect;
    if (state & odFocused) focus.left -= 1;
    DrawFocusRect(dc, &focus);
  }
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  if (frame) DeleteObject(frame);
  if (headCopy_) {
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, headCopy_);
    int top = rect.top + ((rect.bottom - rect.top) - 30) / 2;
    BitBlt(dc, rect.left, top, 30, 30, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
  }
  SetBkMode(dc, TRANSPARENT);
  if (!friendList) {
    SetTextColor(dc, textColour);
    TextOutA(dc, rect.left + 42, rect.top + 10, text.c_str(), int(text.size()));
    return;
  }
  std::string number = TextBeforeParen(text), flags;
  if (ServiceClient) Users().GetUserFlags(number, flags);
  SetTextColor(dc, IsFlagChar(1, flags) ? RGB(255, 0, 0) : textColour);
  TextOutA(dc, rect.left + 42, rect.top + 6, text.c_str(), int(text.size()));
  std::string name = ServiceClient ? FriendName(number) : std::string();
  SetTextColor(dc, RGB(0, 0, 0));
  TextOutA(dc, rect.left + 42, rect.top + 20, name.c_str(), int(name.size()));
}

void TMainFrm::yListEnterpriseDrawItem(TObject*, int Index, HDC Dc, RECT Rect, unsigned State) {
  DrawContact(yListEnterprise, Index, Dc, Rect, State, true);
}

void TMainFrm::yListUserDrawItem(TObject*, int Index, HDC Dc, RECT Rect, unsigned State) {
  DrawContact(yListUser, Index, Dc, Rect, State, false);
}

void TMainFrm::ChatFromList(TListBox* list, bool enterpriseFriend) {
  try {
    int index = list->ItemIndex();
    if (index < 0) return;
    if (TrayNotifyIcon->CycleIcons()) {
      FlashTrayHasMsg();
      return;
    }
    const std::string& item = list->Items()[index];
    std::string number = enterpriseFriend ? FriendItemNumber(item) : CustomerItemNumber(item);
    // The partner's own window comes forward, not merely the last one made.
    if (TCustomForm* open = chat_windows::Find(number, enterpriseFriend))
      open->BringToFront();
    else
      OpenChatWindow(number, enterpriseFriend);
  } catch (const std::exception& e) {
    WriteErrorLog(What(e) + "企业窗体双击出现错误");
  }
}

void TMainFrm::yListEnterpriseDblClick(TObject*) { ChatFromList(yListEnterprise, true); }

void TMainFrm::yListUserDblClick(TObject* Sender) { ShowFriendMsg(Sender); }

void TMainFrm::ShowFriendMsg(TObject*) { ChatFromList(yListUser, false); }

void TMainFrm::N3Click(TObject*) {
  try {
    int index = yListEnterprise->ItemIndex();
    if (index < 0) {
      ShowMsg("系统提示", "请选中好友，再执行删除操作");
      return;
    }
    std::string number = FriendItemNumber(yListEnterprise->Items()[index]);
    int answer = seams::Dialogs().Ask(Handle(), "是否删除此好友？", "系统提示", MB_YESNO | MB_ICONQUESTION);
    if (answer != IDYES || number == kServiceAccount) return;
    // The box's message loop runs the connection's events: a friend list that came meanwhile
    // may have put another friend at the chosen place, or taken this one away.
    index = -1;
    TListStrings& items = yListEnterprise->Items();
    for (int i = 0; i < items.Count() && index < 0; ++i)
      if (FriendItemNumber(items[i]) == number) index = i;
    if (index < 0) return;
    ServiceClient->SendDeleteFriend(LoginData.Username, number);
    Users().SetDeleteFriend(uint32_t(sys::StrToIntDef(number, 0)));
    items.Delete(index);
  } catch (const std::exception& e) {
    WriteErrorLog(What(e) + "删除好友关系出错");
  }
}

void TMainFrm::N2Click(TObject*) { yListEnterprise->SetItemIndex(-1); }

// ---------------------------------------------------------------- trade tables

void TMainFrm::HandleStateInfo(TObject*, const uint8_t* Frame, int32_t Held) {
  TRegionTables t = ReplyRecord<TRegionTables>(Frame, Held);
  RegionTable1 = std::move(t.Provinces);
  RegionTable2 = std::move(t.Cities);
  RegionTable3 = std::move(t.Districts);
}

void TMainFrm::HandleCategoryInfo(TObject*, const uint8_t* Frame, int32_t Held) {
  IndustryTable = ReplyRecord<std::vector<TCategoryEntry>>(Frame, Held);
}
