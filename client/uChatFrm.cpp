// The chat window; see uChatFrm.h. Every message that reaches it from outside (10001,
// WM_COPYDATA) is read only within the size its copy-data record states.
#include "client/uChatFrm.h"

#include <richedit.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "client/ChatWindows.h"
#include "client/MessageBlock.h"
#include "client/WaitingMessages.h"
#include "core/DataNotice.h"
#include "core/uDataOperate.h"
#include "core/uHelpers.h"
#include "core/uSettings.h"
#include "core/uSocketSvrClient.h"
#include "platform/forms/ScreenFonts.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Seams.h"
#include "platform/rtl/SysUtils.h"

namespace {
constexpr int kNarrowWidth = 378, kHistoryClosedWidth = 382, kHistoryOpenWidth = 807;
// The most bytes of the reserved offline-message line.
constexpr size_t kOfflineLineMax = 500;
const char* const kShowRecord = "历史记录";
const char* const kCloseRecord = "关闭记录";
// After the notice of a conversation that could not be stored at its close.
const char* const kKeptOpen =
    "\r\n\r\n窗口保持打开：腾出磁盘空间（或让数据库文件可以写入）后再关闭即可保存，也可以先复制其中的文字。"
    "\r\n仍要关闭窗口并放弃这些聊天记录吗？";
// Posted to itself: the burst of entries is over, the conversation is drawn.
constexpr UINT kDrawConversation = WM_APP + 0x146;

// The zero-terminated text of a copy-data record: up to its terminator and never past the
// size the record states; nothing for an empty or missing record.
std::optional<std::string> CopyDataText(TMessage& m) {
  m.Result = 0;
  const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(m.LParam);
  if (!cds || !cds->lpData || cds->cbData == 0) return std::nullopt;
  const char* p = static_cast<const char*>(cds->lpData);
  return std::string(p, strnlen(p, cds->cbData));
}
}  // namespace

TChatFrm::TChatFrm(TComponent* owner) : TForm(owner) { chat_windows::Register(this); }

TChatFrm::~TChatFrm() { chat_windows::Unregister(this); }

TPublishedTable TChatFrm::Published() {
  using F = TChatFrm;
  return {KARV_FIELDS(F, Panel4, Label1, ySenderName, Label3, yNickName, Panel1, GroupBox3),
          KARV_FIELDS(F, yReceiveContent, Panel3, Image2, yFont, yComFontSize, yComFontCorlor, GroupBox2),
          KARV_FIELDS(F, ySendContent, lblMsgLength, Label2, ycomUseChar, btnUseChar, btnFontSize, btnShowRecord),
          KARV_FIELDS(F, btnClose, btnSend, GroupBox1, yRichHistory, ColorDialog, ActionList1, Action1),
          KARV_HANDLERS(F, FormCreate, FormShow, FormClose),
          KARV_HANDLERS(F, FormCloseQuery, FormDestroy, FormKeyDown),
          KARV_HANDLERS(F, FormKeyPress, Action1Execute, btnUseCharClick),
          KARV_HANDLERS(F, btnShowRecordClick, btnCloseClick, btnFontSizeClick),
          KARV_HANDLERS(F, yFontClick, yComFontSizeClick, yComFontCorlorClick),
          KARV_HANDLERS(F, btnFontSizeMouseEnter, btnFontSizeMouseLeave, yComFontCorlorMouseEnter),
          KARV_HANDLERS(F, yComFontCorlorMouseLeave, ySendContentKeyDown, ySendContentKeyPress)};
}

HWND TChatFrm::ParentHandleForCreate() { return GetDesktopWindow(); }

void TChatFrm::SetPartner(const std::string& number, const std::string& nickName, bool enterpriseFriend) {
  FriendNumber = HistoryNumber = number;
  FriendFlag = enterpriseFriend ? 1 : 0;
  // Each caption set again redraws the skinned frame and the labels.
  std::string shown = GetChatCaption(number, enterpriseFriend) + '\n' + nickName;
  if (shown == partnerShown_) return;
  partnerShown_ = shown;
  SetCaption(GetChatCaption(number, enterpriseFriend));
  ySenderName->SetCaption(number);
  yNickName->SetCaption(nickName);
}

// ---------------------------------------------------------------- creation and showing

void TChatFrm::FormCreate(TObject*) {
  if (PictureLib) Image2->LoadFromResource(PictureLib, "HENG");
  LoadGlyphResource(btnFontSize, PictureLib, "font");
  LoadGlyphResource(yComFontCorlor, PictureLib, "Corlor");
  lblMsgLength->SetCaption(sys::Format("最大字符长度:%s", "80"));
  // The window is visible from its creation on.
  Show();
}

void TChatFrm::FormShow(TObject*) {
  try {
    ColorDialog->SetColor(clBlack);
    fontColor_ = (TColor)sys::StrToIntDef(ReadIniString("Font", "FontColor", "0"), 0);
    fontName_ = ReadIniString("Font", "FontName", "宋体");
    fontSize_ = sys::StrToIntDef(ReadIniString("Font", "FontSize", "10"), 10);
    ySendContent->SetFocus();
    ySendContent->SetSelStart(ySendContent->SelStart() + 1);
    ySendContent->SetSelLength(0);
    ApplySendFont();
    SetWidth(kNarrowWidth);
    ycomUseChar->Items().Clear();
    if (ShortWords)
      for (const auto& w : *ShortWords)
        if (!w.text.empty()) ycomUseChar->Items().Add(w.text);
    fontNames_ = std::make_unique<TStringList>();
    yComFontSize->SetItemIndex(yComFontSize->Items().IndexOf(std::to_string(fontSize_)));
  } catch (const std::exception& e) {
    WriteErrorLog(std::string(e.what()) + "TChatFrm.FormShow出错");
  }
}

// ---------------------------------------------------------------- fonts

TTextAttributes TChatFrm::ChosenAttributes() const {
  TTextAttributes a;
  a.Name = fontName_;
  a.Size = fontSize_;
  a.Color = fontColor_;
  return a;
}

void TChatFrm::ApplySendFont() {
  // The whole box and what is typed next take the choice.
  int caret = ySendContent->SelStart();
  ySendContent->SelectAll();
  ySendContent->SetSelAttributes(ChosenAttributes());
  ySendContent->SetSelStart(caret);
  ySendContent->SetSelAttributes(ChosenAttributes());
}

void TChatFrm::FillFontList(const std::string& name) {
  if (!fontNames_) fontNames_ = std::make_unique<TStringList>();
  fontNames_->Clear();
  fontNames_->Add("Default");
  // A family comes once per character set; neighbours that repeat are one entry.
  for (const std::string& family : EnumScreenFontFamilies())
    if (family != (*fontNames_)[fontNames_->Count() - 1]) fontNames_->Add(family);
  std::vector<std::string> sorted;
  for (const auto& it : *fontNames_) sorted.push_back(it.text);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const std::string& a, const std::string& b) { return sys::LowerCase(a) < sys::LowerCase(b); });
  yFont->Items().Assign(sorted);
  int index = yFont->Items().IndexOf(name);
  yFont->SetItemIndex(index >= 0 ? index : 0);
}

void TChatFrm::btnFontSizeClick(TObject*) {
  Panel3->SetVisible(!Panel3->Visible());
  FillFontList(fontName_);
  if (yFont->ItemIndex() >= 0) fontName_ = yFont->Items()[yFont->ItemIndex()];
}

void TChatFrm::yFontClick(TObject*) {
  if (yFont->ItemIndex() < 0) return;
  fontName_ = yFont->Items()[yFont->ItemIndex()];
  ApplySendFont();
}

void TChatFrm::yComFontSizeClick(TObject*) {
  if (yComFontSize->ItemIndex() < 0) return;
  fontSize_ = sys::StrToIntDef(yComFontSize->Items()[yComFontSize->ItemIndex()], fontSize_);
  ApplySendFont();
}

void TChatFrm::yComFontCorlorClick(TObject*) {
  if (!ColorDialog->Execute()) return;
  fontColor_ = ColorDialog->Color();
  ApplySendFont();
}

void TChatFrm::btnFontSizeMouseEnter(TObject*) { LoadGlyphResource(btnFontSize, PictureLib, "font"); }
void TChatFrm::btnFontSizeMouseLeave(TObject*) { LoadGlyphResource(btnFontSize, PictureLib, "fontPass"); }
void TChatFrm::yComFontCorlorMouseEnter(TObject*) { LoadGlyphResource(yComFontCorlor, PictureLib, "Corlor"); }
void TChatFrm::yComFontCorlorMouseLeave(TObject*) { LoadGlyphResource(yComFontCorlor, PictureLib, "CorlorPass"); }

// ---------------------------------------------------------------- typing and sending

void TChatFrm::btnUseCharClick(TObject*) {
  ySendContent->SetText(ySendContent->Text() + ycomUseChar->Text());
  ySendContent->SetSelStart(ySendContent->TextLength());
  ySendContent->SetFocus();
}

void TChatFrm::FormKeyDown(TObject*, WORD& Key, TShiftState Shift) {
  if (Key == VK_RETURN && (Shift & ssCtrl)) {
    Key = 0;
    btnSend->Click();
  }
}

void TChatFrm::FormKeyPress(TObject*, char& Key) {
  // The character Ctrl+Enter produces after its key went to the send button.
  if (Key == '\n') Key = 0;
}

void TChatFrm::ySendContentKeyDown(TObject*, WORD&, TShiftState) {}
void TChatFrm::ySendContentKeyPress(TObject*, char&) {}

void TChatFrm::AppendEntry(const std::string& text, const TTextAttributes& a) {
  bool first = yReceiveContent->TextLength() == 0;
  yReceiveContent->AppendText((first ? "" : "\r\n") + text, a, !drawingHeld_);
}

void TChatFrm::HoldConversationDrawing() {
  if (drawingHeld_) return;
  if (!PostMessageA(Handle(), kDrawConversation, 0, 0)) return;
  drawingHeld_ = true;
  SendMessageA(yReceiveContent->Handle(), WM_SETREDRAW, FALSE, 0);
  // An append to a read-only edit lifts that state and sets it again, each a style change
  // and a repaint of the frame: lifted once for the burst instead. No input can reach the
  // edit meanwhile, as any message loop takes the posted release before input.
  readOnlyHeld_ = yReceiveContent->ReadOnly();
  if (readOnlyHeld_) yReceiveContent->SetReadOnly(false);
}

void TChatFrm::ReleaseConversationDrawing() {
  if (!drawingHeld_) return;
  drawingHeld_ = false;
  if (readOnlyHeld_) yReceiveContent->SetReadOnly(true);
  HWND h = yReceiveContent->Handle();
  SendMessageA(h, WM_SETREDRAW, TRUE, 0);
  yReceiveContent->ScrollToEnd();
  RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

void TChatFrm::Action1Execute(TObject*) {
  try {
    std::string text = ySendContent->Text();
    if (text.size() > kChatMaxBytes) {
      ShowMsg("", "发送内容不能超过" + std::to_string(kChatMaxBytes) + "字符");
      return;
    }
    if (FriendNumber.empty()) {
      ShowMsg("", "接收人不能为空");
      ySendContent->SetFocus();
      return;
    }
    if (text.empty()) {
      seams::Dialogs().Ask(Handle(), "发送内容不能为空", "系统提示", MB_OK | MB_ICONINFORMATION);
      ySendContent->SetFocus();
      return;
    }
    if (!IsConnected || !ServiceClient) return;
    ServiceClient->ChatKind = (uint8_t)FriendFlag;
    std::string header = ServiceClient->OwnName + "  " + dt::DateTimeToStr(dt::Now()) + "\r\n";
    TStringList lines;
    SplitString(text, "\r\n", lines);
    std::string toSend;
    for (int i = 0; i < lines.Count(); ++i) toSend += (i ? "\r\n" : "") + sys::Trim(lines[i]);
    std::string toShow = header + IndentedLines(text, "\r\n");
    ChatSendInfo.Receiver = FriendNumber;
    ChatSendInfo.Content = toSend;
    ChatSendInfo.Sender = LoginData.Username;
    ChatSendInfo.FontName = fontName_;
    ChatSendInfo.FontSize = fontSize_;
    ChatSendInfo.FontColor = fontColor_;
    ServiceClient->SendChatMsg();
    AppendEntry(toShow, ChosenAttributes());
    ySendContent->Clear();
    ySendContent->SetSelStart(0);
    ApplySendFont();
    yReceiveContent->ScrollToEnd();
  } catch (const std::exception& e) {
    WriteErrorLog(std::string(e.what()) + "TChatFrm.Action1Execute出错");
  }
}

// ---------------------------------------------------------------- messages

void TChatFrm::WndProc(TMessage& m) {
  switch (m.Msg) {
    case kChatBlockMessage:
      WMKeFuChatMsg(m);
      return;
    case WM_COPYDATA:
      WMChatMsg(m);
      return;
    case kChatOfflineMessage:
      WMOffChatMsg(m);
      return;
    case kDrawConversation:
      ReleaseConversationDrawing();
      return;
    case WM_SYSCOMMAND:
      if ((m.WParam & 0xFFF0) == SC_MAXIMIZE) m.WParam = 0;
      break;
  }
  TForm::WndProc(m);
}

void TChatFrm::WMKeFuChatMsg(TMessage& m) {
  m.Result = 0;
  // Its parameter is a pointer into this program: only its own hand-over may send it.
  if (!IsHandedRecord(m.LParam)) return;
  const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(m.LParam);
  if (!cds || !cds->lpData) return;
  std::optional<TMessageBlock> block = ReadMessageBlock(cds->lpData, cds->cbData);
  if (!block) return WriteErrorLog("TChatFrm.WMKeFuChatMsg: malformed message block");
  std::optional<TFormattedText> ft = ReadBlockText(*block);
  if (!ft) return WriteErrorLog("TChatFrm.WMKeFuChatMsg: malformed message text");
  bool fromFriend = block->Friend == 1;
  TTextAttributes a;
  a.Name = ft->FontName;
  a.Size = ft->FontSize;
  a.Color = fromFriend ? (TColor)ft->Colour : (TColor)sys::StrToIntDef(ft->ColourText, 0);
  // The record's reading of a text: a lone CR or LF breaks a line too, and gets its indent.
  HoldConversationDrawing();
  AppendEntry(ChatEntryText(*block, *ft, dt::DateTimeToStr(dt::Now())), a);
  m.Result = 1;
}

void TChatFrm::WMChatMsg(TMessage& m) {
  std::optional<std::string> text = CopyDataText(m);
  if (!text) return;
  AppendEntry(*text, yReceiveContent->SelAttributes());
  yReceiveContent->ScrollToEnd();
  m.Result = 1;
}

void TChatFrm::WMOffChatMsg(TMessage& m) {
  // Carries its text in a copy-data record like WM_COPYDATA does, but as a bare pointer that
  // no other process may send: only this program's own hand-over. One line of at most 500 bytes.
  m.Result = 0;
  if (!IsHandedRecord(m.LParam)) return;
  std::optional<std::string> text = CopyDataText(m);
  if (!text) return;
  std::string line = text->substr(0, text->find_first_of("\r\n"));
  AppendEntry(sys::CutAnsi(line, kOfflineLineMax), yReceiveContent->SelAttributes());
  yReceiveContent->ScrollToEnd();
  m.Result = 1;
}

// ---------------------------------------------------------------- history

const std::string& TChatFrm::HistoryKey() const { return HistoryNumber.empty() ? FriendNumber : HistoryNumber; }

void TChatFrm::btnShowRecordClick(TObject*) {
  if (btnShowRecord->Caption() == kShowRecord) {
    SetWidth(kHistoryOpenWidth);
    btnShowRecord->SetCaption(kCloseRecord);
    LoadHistory();
  } else if (btnShowRecord->Caption() == kCloseRecord) {
    SetWidth(kHistoryClosedWidth);
    btnShowRecord->SetCaption(kShowRecord);
  }
}

void TChatFrm::LoadHistory() {
  if (!PersonalDb.Opened || !Data) return;
  try {
    yRichHistory->Clear();
    SendMessageA(yRichHistory->Handle(), EM_SETTEXTMODE, TM_PLAINTEXT, 0);
    std::vector<TChatRecord> msgs;
    Data->ReadChatMsg(HistoryKey(), msgs);
    std::vector<std::string> lines;
    for (const auto& r : msgs) lines.push_back(r.ChatMsg);
    yRichHistory->SetLines(lines);
  } catch (const std::exception& e) {
    WriteErrorLog(std::string(e.what()) + "加载聊天记录文件出错");
  }
}

bool TChatFrm::SaveHistory(int& lost, int& total, std::string& why) {
  TStringList lines = yReceiveContent->Lines();
  total = lines.Count();
  lost = 0;
  if (storedLines_ >= total) return true;
  TChatLines conversation{HistoryKey(), {}};
  bool blank = true;
  for (int i = storedLines_; i < total; ++i) {
    conversation.Lines.push_back(lines[i]);
    blank = blank && lines[i].find_first_not_of(' ') == std::string::npos;
  }
  if (!PersonalDb.Opened || !Data) {
    // Nothing worth a word when there is nothing to keep.
    if (blank) return true;
    why = "个人信息数据库不能使用";
  } else {
    // The lines already stored (at a close the user took back) are not stored again.
    storedLines_ += int(Data->SaveChatLines({conversation}, dt::Date(), why));
  }
  lost = total - storedLines_;
  return lost == 0;
}

std::string TChatFrm::NotKeptText(int lost, int total, const std::string& why) const {
  std::string who = yNickName->Caption().empty() ? HistoryKey() : "“" + yNickName->Caption() + "”(" + HistoryKey() + ")";
  return "与" + who + "的这次聊天记录未能保存（" + LineCountText(lost, total) + "）：" + why;
}

bool TChatFrm::StoreOrTell(std::string& told) {
  int lost = 0, total = 0;
  std::string why;
  try {
    if (SaveHistory(lost, total, why)) return true;
  } catch (const std::exception& e) {
    WriteErrorLog(std::string(e.what()) + "TChatFrm.SaveHistory出错");
    total = yReceiveContent->Lines().Count();
    lost = total - storedLines_;
    why = StoreFailureReason(e);
  }
  told = NotKeptText(lost, total, why);
  return false;
}

void TChatFrm::StoreConversation() {
  std::string told;
  if (!StoreOrTell(told)) NoticeNotKept(told);
}

// ---------------------------------------------------------------- closing

void TChatFrm::btnCloseClick(TObject*) { Close(); }

void TChatFrm::FormCloseQuery(TObject*, bool& CanClose) {
  // The conversation is stored while the window can still stay: one that cannot be stored (a
  // full disk, a read-only database) is not thrown away with the window.
  if (abandoned_) return;
  if (asking_ || InSendMessage()) {
    // Another thread or program asked and waits for the answer, which no box may hold up:
    // the window closes again from its own queue, where the user can be asked.
    CanClose = false;
    if (!asking_) PostMessageA(Handle(), WM_CLOSE, 0, 0);
    return;
  }
  std::string told;
  if (StoreOrTell(told)) return;
  WriteErrorLog(told);
  asking_ = true;
  const int answer = seams::Dialogs().Ask(Handle(), told + kKeptOpen, "系统提示", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
  asking_ = false;
  if (answer == IDYES) {
    abandoned_ = true;
    WriteErrorLog(told + "。用户选择关闭窗口，放弃这些聊天记录");
    return;
  }
  CanClose = false;
}

void TChatFrm::FormClose(TObject*, TCloseAction& Action) {
  Action = TCloseAction::caFree;
  // Hidden from now on until it is freed: a message for the partner that arrives meanwhile
  // must open a new window or wait behind the tray icon, not vanish into this one.
  chat_windows::Unregister(this);
  // The font choice follows the conversation into storage, when the window frees itself.
  closedByUser_ = true;
}

LRESULT SendOfflineChatLine(HWND chat, const std::string& text, HWND from) {
  return SendHandedRecord(chat, kChatOfflineMessage, 0, text + '\0', from);
}

void TChatFrm::FormDestroy(TObject*) {
  chat_windows::Unregister(this);
  // The window's end, once however it comes: closed (it frees itself; its close stored the
  // conversation already unless the user gave it up), freed unclosed at the program's end, or
  // the session ending, which leaves no choice: there what cannot be stored is logged.
  if (!abandoned_) StoreConversation();
  if (closedByUser_) SaveFontConfig(fontName_, std::to_string(fontSize_), std::to_string(fontColor_));
  fontNames_.reset();
}
