// The message block and the list of open chat windows, in-process: the builder stays inside
// its buffer, the reader refuses every length that points past its bytes, and a chat window
// is found only among the program's own windows. And what waits unopened, laid out as the
// conversations a chat window would show.
#include <gtest/gtest.h>
#include <windows.h>

#include "client/ChatWindows.h"
#include "client/MessageBlock.h"
#include "client/WaitingMessages.h"
#include "core/WireFormat.h"
#include "platform/forms/Forms.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Builds a friend block marked online with a fixed time and text formatted at size 12 in colour
// 0x00FF00, so the tests can check each field after a round trip.
TMessageBlock FriendBlock(const std::string& name, const std::string& text) {
  TMessageBlock b;
  b.DisplayName = name;
  b.Friend = 1;
  b.Online = 1;
  b.Time = 46000.25;
  b.Formatted = BuildFormattedText(12, "宋体", 0x00FF00, text);
  return b;
}

}  // namespace

TEST(MessageBlock, RoundTripKeepsEveryFieldAndTheLayout) {
  TMessageBlock b = FriendBlock("演示二号", "你好\r\n第二行");
  std::string bytes = BuildMessageBlock(b);
  // The layout this fixes is 1 name-length byte, the name, 10 further bytes, a 4-byte
  // formatted-text length and the formatted text, so the overhead is 1 + 10 + 4 = 15.
  ASSERT_EQ(bytes.size(), b.DisplayName.size() + b.Formatted.size() + 15);
  EXPECT_EQ(uint8_t(bytes[0]), b.DisplayName.size());
  // The formatted-text length sits just after the length byte, the name and the 10 bytes, which is
  // offset name + 11.
  EXPECT_EQ(ReadU32(reinterpret_cast<const uint8_t*>(bytes.data()) + b.DisplayName.size() + 11), b.Formatted.size());
  auto back = ReadMessageBlock(bytes.data(), bytes.size());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->DisplayName, b.DisplayName);
  EXPECT_EQ(back->Friend, 1);
  EXPECT_EQ(back->Online, 1);
  EXPECT_EQ(back->Time, b.Time);
  auto text = ReadBlockText(*back);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->FontSize, 12);
  EXPECT_EQ(text->FontName, "宋体");
  EXPECT_EQ(text->Colour, 0x00FF00u);
  EXPECT_EQ(text->Text, "你好\r\n第二行");

  // A customer's colour is a decimal text.
  TMessageBlock c;
  c.DisplayName = "555";
  c.Formatted = BuildCustomerFormattedText(9, "Arial", "255", "hi");
  // A customer's formatted text stores its colour as the text "255", and ReadBlockText turns it
  // back into the number 255.
  auto ct = ReadBlockText(*ReadMessageBlock(BuildMessageBlock(c).data(), BuildMessageBlock(c).size()));
  ASSERT_TRUE(ct);
  EXPECT_EQ(ct->Colour, 255u);
  EXPECT_EQ(ct->Text, "hi");
}

TEST(MessageBlock, TheBuilderNeverWritesPastItsBuffer) {
  // Exactly full fits; one byte more is refused and the buffer is untouched.
  TMessageBlock b;
  b.DisplayName = "n";
  // With a one-byte name the overhead is 1 + 15 = 16, so a formatted text of capacity minus 16
  // fills the buffer exactly.
  b.Formatted = std::string(kMessageBlockCapacity - 16, 'x');
  EXPECT_EQ(BuildMessageBlock(b).size(), kMessageBlockCapacity);
  b.Formatted += 'x';
  // One more byte than the capacity must throw rather than return a longer block.
  EXPECT_THROW(BuildMessageBlock(b), EMalformedBody);
  // The 40 bytes are filled with 0x7f so the check below shows that a refused write changed none
  // of them; a 4-byte name plus 15 plus a 30-byte text cannot fit.
  std::vector<char> small(40, '\x7f');
  EXPECT_THROW(WriteMessageBlock(FriendBlock("name", std::string(30, 'y')), small.data(), small.size()),
               EMalformedBody);
  EXPECT_EQ(small, std::vector<char>(40, '\x7f'));

  // A name longer than a length byte can say is cut on a character boundary.
  std::string longName;
  // 200 copies of a multi-byte character, far more than one length byte can count.
  for (int i = 0; i < 200; ++i) longName += "号";
  TMessageBlock n = FriendBlock(longName, "t");
  auto back = ReadMessageBlock(BuildMessageBlock(n).data(), BuildMessageBlock(n).size());
  ASSERT_TRUE(back);
  // 254 is a character boundary, which holds only if each character here is two bytes, so 255
  // would split one; the kept prefix must equal the original's first 254 bytes.
  EXPECT_EQ(back->DisplayName.size(), 254u);
  EXPECT_EQ(back->DisplayName, longName.substr(0, 254));
}

TEST(MessageBlock, TheReaderRefusesLengthsPastItsBytes) {
  std::string bytes = BuildMessageBlock(FriendBlock("abc", "text"));
  // Every cut from 0 bytes to one short of the full block must be refused, so no length is trusted
  // beyond the bytes actually passed.
  for (size_t cut = 0; cut < bytes.size(); ++cut) EXPECT_FALSE(ReadMessageBlock(bytes.data(), cut)) << cut;
  EXPECT_FALSE(ReadMessageBlock(nullptr, 10));
  struct Case {
    const char* what;
    size_t at;
    uint8_t value;
  } cases[] = {
      {"name length past the end", 0, 250}, {"text length past the end", 3 + 11 + 3, 0x7f},  // high byte of T
  };
  for (const auto& c : cases) {
    std::string bad = bytes;
    bad[c.at] = char(c.value);
    EXPECT_FALSE(ReadMessageBlock(bad.data(), bad.size())) << c.what;
  }
  // A formatted text that lies about its own lengths is malformed, not read past.
  TMessageBlock b = FriendBlock("abc", "text");
  // The outer block stays well formed, so ReadMessageBlock succeeds, but byte 1 of the formatted
  // text now claims more than it holds, and ReadBlockText must fail.
  b.Formatted[1] = char(200);
  EXPECT_FALSE(ReadBlockText(*ReadMessageBlock(BuildMessageBlock(b).data(), BuildMessageBlock(b).size())));
}

namespace {
std::string g_received;
ULONG_PTR g_kind = 0;
// Stores the record's kind and bytes in the globals and returns 1, so the test can tell that the
// block reached this window and was answered.
LRESULT CALLBACK Receiver(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == kChatBlockMessage) {
    auto* cds = reinterpret_cast<COPYDATASTRUCT*>(l);
    g_kind = cds->dwData;
    g_received.assign(static_cast<const char*>(cds->lpData), cds->cbData);
    return 1;
  }
  return DefWindowProcA(h, msg, w, l);
}
}  // namespace

TEST(MessageBlock, SendsTheBlockAsMessage10001WithACopyDataRecord) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = Receiver;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "KarvBlockReceiver";
  RegisterClassA(&wc);
  // A message-only window (HWND_MESSAGE) is invisible and not listed with the top-level windows,
  // yet still receives sent messages.
  HWND h = CreateWindowA("KarvBlockReceiver", "", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(h, nullptr);
  std::string block = BuildMessageBlock(FriendBlock("x", "y"));
  // The checks right after this call need the receiver to have already run, so the block must be
  // delivered before SendMessageBlock returns.
  EXPECT_EQ(SendMessageBlock(h, block), 1);
  EXPECT_EQ(g_received, block);
  EXPECT_EQ(g_kind, kChatBlockKind);
  DestroyWindow(h);
}

TEST(ChatWindows, FindsOnlyTheProgramsOwnWindowsByCaption) {
  // A friend's caption and a customer's caption differ, so the same number can have one open
  // window of each kind.
  EXPECT_EQ(GetChatCaption("10002", true), "与企业好友10002交流中");
  EXPECT_EQ(GetChatCaption("555", false), "与咨询客户555交流中");
  // Another process's window (here: a plain system window) with the caption answers nothing.
  HWND foreign = CreateWindowA("STATIC", GetChatCaption("10002", true).c_str(), WS_POPUP, 0, 0, 10, 10, nullptr,
                               nullptr, nullptr, nullptr);
  ASSERT_NE(foreign, nullptr);
  // A window of another class with the exact caption is not found, so Find looks only among
  // registered forms, not among every window by title.
  EXPECT_EQ(chat_windows::Find("10002", true), nullptr);

  TForm a(nullptr), b(nullptr);
  a.SetCaption(GetChatCaption("10002", true));
  b.SetCaption(GetChatCaption("10002", false));
  chat_windows::Register(&a);
  chat_windows::Register(&b);
  // Registering the same form twice leaves one entry, so the count stays at 2.
  chat_windows::Register(&a);
  EXPECT_EQ(chat_windows::All().size(), 2u);
  EXPECT_EQ(chat_windows::Find("10002", true), &a);
  EXPECT_EQ(chat_windows::Find("10002", false), &b);
  // "1000" is a prefix of "10002" and must not match; captions are compared whole.
  EXPECT_EQ(chat_windows::Find("1000", true), nullptr);

  // The last-created reference is cleared only by the window it names.
  ChatFrm = &b;
  chat_windows::Unregister(&a);
  EXPECT_EQ(ChatFrm, &b);
  EXPECT_EQ(chat_windows::Find("10002", true), nullptr);
  chat_windows::Unregister(&b);
  EXPECT_EQ(ChatFrm, nullptr);
  EXPECT_TRUE(chat_windows::All().empty());
  DestroyWindow(foreign);
}

// Error lines show a short readable start of a message, never its whole body.
TEST(MessageBlock, LogExcerptsAreShortAndReadable) {
  // 3000 two-byte characters give 6000 bytes, far past kLogExcerptBytes.
  std::string longText;
  for (int i = 0; i < 3000; ++i) longText += "长";
  struct Case {
    const char* what;
    std::string excerpt;
    std::string expect;
  } cases[] = {
      {"plain", LogExcerpt("你好"), "你好"},
      {"control bytes", LogExcerpt(std::string("a\r\nb\0c\x01", 7)), "a  b c "},
      {"long, cut between characters", LogExcerpt(longText), longText.substr(0, kLogExcerptBytes)},
      {"odd bound", LogExcerpt("x" + longText), "x" + longText.substr(0, kLogExcerptBytes - 2)},
      {"formatted", FormattedLogExcerpt(BuildFormattedText(12, "宋体", 0xFF, "第一行\r\n第二行"), false),
       "第一行  第二行"},
      {"customer's", FormattedLogExcerpt(BuildCustomerFormattedText(9, "宋体", "255", "问价"), true), "问价"},
      {"malformed", FormattedLogExcerpt(std::string("\x05" "ab", 3), false), " ab"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.excerpt, c.expect) << c.what;
  // An unpacked formatted text is held to the same byte limit as a plain one.
  EXPECT_EQ(FormattedLogExcerpt(BuildFormattedText(12, "宋体", 0, longText), false).size(), kLogExcerptBytes);
}

// ---------------------------------------------------------------- what waits, laid out

namespace {

// A live block: the kind follows the block's friend flag, and a Flag of 0 marks it as carrying a
// whole message block.
TReceivedMsg Live(const std::string& sender, const TMessageBlock& b) {
  TReceivedMsg e;
  e.Sender = sender;
  e.Text = BuildMessageBlock(b);
  e.Kind = b.Friend;
  e.Flag = 0;
  return e;
}
// A friend's mark has no text; it stands for that friend's offline records.
TReceivedMsg Mark(const std::string& sender) {
  TReceivedMsg e;
  e.Sender = sender;
  e.Kind = 1;
  e.Flag = 1;
  return e;
}
// A customer's stored message: kind 0 and Flag 1, with plain text in place of a block.
TReceivedMsg Stored(const std::string& sender, const std::string& text, TDateTime time) {
  TReceivedMsg e;
  e.Sender = sender;
  e.Text = text;
  e.Time = time;
  e.Kind = 0;
  e.Flag = 1;
  return e;
}
// Each record holds a friend block whose name ends in a space, with the online flag 0, which is
// how an offline message's block is built.
TOfflineRecord Record(const std::string& sender, const std::string& text, TDateTime time, bool shown = false) {
  TMessageBlock b{"友" + sender + " ", 1, 0, time, BuildFormattedText(10, "宋体", 0, text)};
  TOfflineRecord r;
  r.Sender = sender;
  r.Text = BuildMessageBlock(b);
  r.Time = time;
  r.Kind = 1;
  r.Shown = shown;
  return r;
}
// Flattens a layout to "[number]" followed by each of its lines ending in "/", so a whole layout
// compares as one string.
std::string Joined(const TWaitingLayout& l) {
  std::string out;
  for (const TChatLines& c : l.Conversations) {
    out += "[" + c.FriendNumber + "]";
    for (const std::string& line : c.Lines) out += line + "/";
  }
  return out;
}

}  // namespace

// The entry a chat window shows for a block, as the chat window lays each kind out.
TEST(WaitingMessages, ChatEntryTextIsTheChatWindowsEntry) {
  const TDateTime t = 46024.5;  // 2026-01-02 12:00
  // Live entries are headed with the shown time passed in, while an offline message keeps the
  // block's own time.
  const std::string at = dt::DateTimeToStr(t), shown = "2026-01-03 08:00:00";
  struct Case {
    const char* what;
    TMessageBlock block;
    std::string entry;
  } cases[] = {
      {"a friend online", {"演示二号", 1, 1, t, BuildFormattedText(10, "宋体", 0, "你好")},
       "演示二号  " + shown + "\r\n    你好"},
      {"a friend's offline message: its own time", {"演示二号 ", 1, 0, t, BuildFormattedText(10, "宋体", 0, "留言")},
       at + "(离线留言)\r\n    留言"},
      {"a customer", {"555", 0, 1, t, BuildCustomerFormattedText(10, "宋体", "0", "问一下")},
       "咨询客户555  " + shown + "\r\n    问一下"},
      {"every line indented, a lone LF and CR too, zero bytes blank",
       {"演示二号", 1, 1, t, BuildFormattedText(10, "宋体", 0, std::string("一\r二\n三\r\n四 前") + '\0' + "后")},
       "演示二号  " + shown + "\r\n    一\r\n    二\r\n    三\r\n    四 前 后"},
      {"an empty text", {"555", 0, 1, t, BuildCustomerFormattedText(10, "宋体", "0", "")}, "咨询客户555  " + shown + "\r\n    "},
  };
  for (const Case& c : cases) {
    auto text = ReadBlockText(c.block);
    ASSERT_TRUE(text) << c.what;
    EXPECT_EQ(ChatEntryText(c.block, *text, shown), c.entry) << c.what;
  }
}

// What waits, laid out as the conversations an opening would show: partners in the order
// their first message waits, a friend's mark bringing in the records not yet shown, the
// time each message arrived in its heading.
TEST(WaitingMessages, WhatWaitsIsLaidOutAsTheConversationsAnOpeningWouldShow) {
  // now heads any block whose time is 0.
  const TDateTime t = 46024.5, now = 46030.25;
  const std::string at = dt::DateTimeToStr(t), atNow = dt::DateTimeToStr(now);
  const TMessageBlock friendLive{"演示二号", 1, 1, t, BuildFormattedText(10, "宋体", 0, "在线的话\r\n第二行")};
  const TMessageBlock customerLive{"555", 0, 1, t, BuildCustomerFormattedText(10, "宋体", "0", "客户的话")};
  const TMessageBlock noTime{"555", 0, 1, 0, BuildCustomerFormattedText(10, "宋体", "0", "没有时间")};
  TReceivedMsg broken = Live("777", friendLive);
  // Dropping three bytes makes the block unreadable, so it is counted in Unreadable while the
  // message after it is still laid out.
  broken.Text.resize(broken.Text.size() - 3);
  // Indices 0 and 3 are 10003's unshown records, index 2 is already shown and is skipped, and
  // index 1 belongs to 10004, whom no mark names.
  const std::vector<TOfflineRecord> records = {Record("10003", "留言一", t), Record("10004", "别人的", t),
                                               Record("10003", "看过的", t, true), Record("10003", "留言二", t + 1)};
  struct Case {
    const char* what;
    std::vector<TReceivedMsg> waiting;
    std::vector<TOfflineRecord> records;
    bool unnamed;
    std::string laidOut;
    std::vector<size_t> taken;
    // messages counts the blocks and records laid out, lines counts headings plus text lines, e.g.
    // one two-line friend message gives 1 + 2 = 3.
    size_t messages, lines, unreadable;
  } cases[] = {
      {"nothing", {}, {}, true, "", {}, 0, 0, 0},
      {"a friend's live message of two lines", {Live("10002", friendLive)}, {}, false,
       "[10002]演示二号  " + at + "/    在线的话/    第二行/", {}, 1, 3, 0},
      {"partners in the order their first message waits",
       {Live("555", customerLive), Live("10002", friendLive), Live("555", customerLive)}, {}, false,
       "[555]咨询客户555  " + at + "/    客户的话/咨询客户555  " + at + "/    客户的话/[10002]演示二号  " + at +
           "/    在线的话/    第二行/",
       {}, 3, 7, 0},
      {"a block without a time is headed with now", {Live("555", noTime)}, {}, false,
       "[555]咨询客户555  " + atNow + "/    没有时间/", {}, 1, 2, 0},
      {"a customer's stored message carries its plain text", {Stored("888", "存下的\r两行", t)}, {}, false,
       "[888]咨询客户888  " + at + "/    存下的/    两行/", {}, 1, 3, 0},
      {"a friend's mark brings in that friend's records not yet shown, in queue order", {Mark("10003")}, records, false,
       "[10003]" + at + "(离线留言)/    留言一/" + dt::DateTimeToStr(t + 1) + "(离线留言)/    留言二/", {0, 3}, 2, 4, 0},
      {"records no mark names come last, when asked for", {Mark("10003")}, records, true,
       "[10003]" + at + "(离线留言)/    留言一/" + dt::DateTimeToStr(t + 1) + "(离线留言)/    留言二/[10004]" + at +
           "(离线留言)/    别人的/",
       {0, 3, 1}, 3, 6, 0},
      {"a mark twice takes its records once", {Mark("10003"), Mark("10003")}, records, false,
       "[10003]" + at + "(离线留言)/    留言一/" + dt::DateTimeToStr(t + 1) + "(离线留言)/    留言二/", {0, 3}, 2, 4, 0},
      {"a block the program did not build is named, not laid out", {broken, Live("10002", friendLive)}, {}, false,
       "[10002]演示二号  " + at + "/    在线的话/    第二行/", {}, 1, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // unnamed asks for records no mark names to be added after the named ones, as in the {0, 3, 1}
    // case.
    TWaitingLayout l = LayOutWaiting(c.waiting, c.records, c.unnamed, now);
    EXPECT_EQ(Joined(l), c.laidOut);
    EXPECT_EQ(l.Records, c.taken);
    EXPECT_EQ(l.Messages, c.messages);
    EXPECT_EQ(l.Lines, c.lines);
    EXPECT_EQ(l.Unreadable.size(), c.unreadable);
  }
}
