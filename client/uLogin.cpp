#include "client/uLogin.h"

#include "client/ServerHost.h"
#include "client/uMain.h"
#include "client/uRegisterFrm.h"
#include "client/uUpdateHint.h"
#include "core/DamagedDatabase.h"
#include "core/LocalDbOpen.h"
#include "core/MD5.h"
#include "core/uDataOperate.h"
#include "core/uHelpers.h"
#include "core/uSettings.h"
#include "core/uSocketSvrClient.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Seams.h"
#include "platform/rtl/SysUtils.h"
#include "socket/AsyncClientSocket.h"

namespace {
std::string PasswordHash(const std::string& password) { return MD5Print(MD5String(password)); }

// `text` as one argument of a command line, as the receiving program splits it: quoted,
// with quotes escaped and the backslashes before a quote doubled. It walks by character, so
// a trail byte 0x5C of a code-page-936 character is no backslash.
std::string QuotedArgument(const std::string& text) {
  std::string out = "\"";
  size_t backslashes = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = (unsigned char)text[i];
    if (IsDBCSLeadByteEx(936, c) && i + 1 < text.size()) {
      out.append(backslashes, '\\');
      backslashes = 0;
      out += text.substr(i++, 2);
      continue;
    }
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote escaped.
    out.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    out += char(c);
  }
  // Before the closing quote they are doubled too.
  out.append(2 * backslashes, '\\');
  return out + "\"";
}

void RefusedLogin(const std::string& reason, const std::string& logLine) {
  seams::Dialogs().Ask(Application ? Application->Handle() : nullptr, "登陆失败!\r" + reason, "Tovrin客服",
                       MB_OK | MB_ICONINFORMATION);
  WriteErrorLog(logLine);
}
}  // namespace

TLoginFrm::TLoginFrm(TComponent* owner) : TForm(owner) {}

TLoginFrm* LoginFrm = nullptr;

TLoginFrm::~TLoginFrm() {
  if (LoginFrm == this) LoginFrm = nullptr;
}

void TLoginFrm::BeforeDestruction() {
  // A late connect or reply must never reach a freed window.
  if (ServiceClient) {
    ServiceClient->OnLoginReply.ClearIfOwner(this);
    ServiceClient->OnConnect.ClearIfOwner(this);
    ServiceClient->OnClose.ClearIfOwner(this);
    ServiceClient->OnLoginTimeout.ClearIfOwner(this);
  }
  TForm::BeforeDestruction();
}

TPublishedTable TLoginFrm::Published() {
  return {KARV_FIELDS(TLoginFrm, Panel1, Panel2, Panel3, Label1, Label2),
          KARV_FIELDS(TLoginFrm, Label3, yIP, yPassword, yRecordPassword, statusServer),
          KARV_FIELDS(TLoginFrm, btnLogin, btncancel, btnRegister, yUserid, BitBtn1, Image1),
          KARV_HANDLERS(TLoginFrm, FormCreate, FormShow, btnLoginClick, btncancelClick),
          KARV_HANDLERS(TLoginFrm, yCancelClick, btnRegisterClick, BitBtn1Click, yUseridKeyPress),
          KARV_HANDLERS(TLoginFrm, yUseridKeyDown, yPasswordExit, SocketConnect, SocketDisconnect, Login)};
}

HWND TLoginFrm::ParentHandleForCreate() { return GetDesktopWindow(); }

void TLoginFrm::FormCreate(TObject*) {
  // No task-bar button of its own either.
  HWND h = Handle();
  SetWindowLongPtrA(h, GWL_EXSTYLE, WS_EX_TOOLWINDOW);
}

void TLoginFrm::SetStatus(const std::string& text) { statusServer->SetPanelText(0, text); }

bool TLoginFrm::AttemptPossible() const {
  return (!ServiceClient || ServiceClient->Attempt() == TAttemptState::Idle) && !outcomes_.Pending() && !telling_;
}

void TLoginFrm::ShowAttempt() {
  // "登陆" (and Enter, its default button) only while a new attempt may start.
  btnLogin->SetEnabled(AttemptPossible());
}

void TLoginFrm::Tell(const std::function<void()>& box) {
  telling_ = true;
  btnLogin->SetEnabled(false);
  struct Told {
    TLoginFrm& login;
    ~Told() {
      login.telling_ = false;
      login.ShowAttempt();
    }
  } told{*this};
  box();
}

void TLoginFrm::Report(std::function<void()> act) {
  outcomes_.Post([this, act = std::move(act)] {
    act();
    ShowAttempt();
  });
  ShowAttempt();
}

bool TLoginFrm::CloseQuery() {
  // Closed without a login (Alt+F4, a close another program sent): the user leaves, as
  // with "退出"; the main window must not go on without one. The session's end closes
  // nothing here and ends the program its own way.
  if (StatusText != "登陆成功" && Application && !Application->SessionEnding()) btncancelClick(this);
  return TForm::CloseQuery();
}

void TLoginFrm::FormShow(TObject*) {
  try {
    ServiceClient->OnLoginReply = TPacketEvent(this, &TLoginFrm::Login);
    ServiceClient->OnConnect = TConnectEvent(this, &TLoginFrm::SocketConnect);
    ServiceClient->OnClose = TNotifyEvent(this, &TLoginFrm::SocketDisconnect);
    ServiceClient->OnLoginTimeout = TNotifyEvent(this, &TLoginFrm::LoginTimeout);
    ShowAttempt();
    LoadLoginInfo();
    yUserid->Items().Clear();
    LoginHistory->Clear();
    // Every name is followed by a comma; what follows the last comma is not a name.
    const std::string& names = LoginData.HistoryLoginNames;
    for (size_t start = 0, comma; (comma = names.find(',', start)) != std::string::npos; start = comma + 1) {
      std::string name = names.substr(start, comma - start);
      LoginHistory->Add(name);
      yUserid->Items().Add(name);
    }
    if (LoginData.IsSave == "1") {
      yPassword->SetText(base64::Decode(LoginData.Password));
      yRecordPassword->SetChecked(true);
    } else {
      yRecordPassword->SetChecked(false);
    }
    yUserid->SetText(LoginData.Username);
    SetActiveControl(LoginData.Username.empty() ? static_cast<TWinControl*>(yUserid) : yPassword);
    SetStatus("正在准备登录服务器....");
    // Unless the local databases stand in the way: then the status says so. A login again
    // after a network loss follows a login, which they allowed.
    if (!Relogin) LocalDatabasesUsable(false);
  } catch (const std::exception& e) {
    WriteErrorLog(std::string(e.what()) + "TLoginFrm.FormShow出错");
  }
}

void TLoginFrm::yUseridKeyPress(TObject*, char& Key) {
  bool digit = Key >= '0' && Key <= '9';
  if (!digit && Key != 8 && Key != 13 && Key != 27) Key = 0;
}

void TLoginFrm::yUseridKeyDown(TObject*, WORD& Key, TShiftState) {
  if (Key == VK_RETURN) yPassword->SetFocus();
}

void TLoginFrm::yPasswordExit(TObject*) {}

void TLoginFrm::SetHostName(const std::string& host) {
  // Login and registration always use this port, whatever the ini file says.
  ServiceClient->Socket().SetAddr(host);
  ServiceClient->Socket().SetPort("8014");
}

void TLoginFrm::SetHostNameIndex(const std::string& text) { yIP->SetItemIndex(yIP->Items().IndexOf(text)); }

void TLoginFrm::CloseStaleConnection() {
  // A connection given up for lost (the machine's network went away) may still be open;
  // connecting over it would fail and tell the user the server cannot be reached.
  // Its close reports at once; so does the end of an attempt still under way.
  ServiceClient->Close();
}

void TLoginFrm::StartConnection() {
  SetHostName(ServiceClient->DataModule ? ServiceClient->DataModule->GetAddress() : Data->GetAddress());
  ServiceClient->Connect();
}

void TLoginFrm::btnLoginClick(TObject*) {
  // One attempt at a time: a click that reaches a disabled button does nothing either.
  if (!AttemptPossible()) return;
  if (yUserid->Text().empty()) {
    ShowMsg("", "Karv号码不能为空");
    return;
  }
  LoginData.Host = yIP->Text();
  LoginData.Username = yUserid->Text();
  LoginData.Password = yPassword->Text();
  // A connection opened for a registration must not keep this one from logging in.
  RegisterMode = false;
  if (!IsConnected) {
    if (!LocalDatabasesUsable(true)) return;
    try {
      CloseStaleConnection();
      StartConnection();
    } catch (const std::exception& e) {
      WriteErrorLog(std::string(e.what()) + "TLoginFrm.btnLoginClick");
      ServiceClient->Close();
      SetStatus("当前状态:无法连接服务器，请重新登陆服务器");
    }
  } else {
    ServiceClient->SendLogin(LoginData.Username, PasswordHash(LoginData.Password));
  }
  ShowAttempt();
}

// The connection's events run inside the socket's notification: they keep the connection's
// state and send what must go on it at once; what the user is told waits for the window's
// loop (outcomes_).

void TLoginFrm::SocketConnect(TObject*, uint8_t Failed) {
  IsConnected = Failed == 0;
  if (Failed == 0) {
    // Queued before the login is sent: a connection lost in the send is told after it.
    Report([this] { SetStatus("当前状态:与服务器连接成功"); });
    LoginData.Host = yIP->Text();
    LoginData.Username = yUserid->Text();
    LoginData.Password = yPassword->Text();
    if (!RegisterMode) ServiceClient->SendLogin(LoginData.Username, PasswordHash(LoginData.Password));
  } else {
    Report([this] { TellConnectFailure(); });
  }
  ShowAttempt();
  if (registration_) registration_->ConnectionSettled(IsConnected);
}

void TLoginFrm::TellConnectFailure() {
  SetStatus("当前状态:无法连接服务器，请重新登陆服务器");
  Tell([] { ShowMsg("", "连接超时,无法连接服务器"); });
}

void TLoginFrm::SocketDisconnect(TObject*) {
  IsConnected = false;
  // A connection that ended by itself while connecting or awaiting the login's reply (a
  // reset right after it was made) failed the attempt: the user hears so at once.
  const bool failedAttempt = ServiceClient && ServiceClient->ClosedAnAttempt();
  Report([this, failedAttempt] {
    if (failedAttempt) return TellConnectFailure();
    SetStatus("当前状态:无法连接服务器，请重新登陆服务器");
  });
  if (registration_) registration_->ConnectionSettled(false);
}

void TLoginFrm::LoginTimeout(TObject*) {
  Report([this] {
    SetStatus("当前状态:服务器没有应答，请重新登陆服务器");
    Tell([] { ShowMsg("", "服务器没有应答,请重新登陆"); });
  });
}

void TLoginFrm::Login(TObject*, const uint8_t* Frame, int32_t Held) {
  // The frame lives only during this call: the record is what is acted on.
  const TLoginReply reply = ReplyRecord<TLoginReply>(Frame, Held);
  Report([this, reply] { TakeReply(reply); });
}

void TLoginFrm::TakeReply(const TLoginReply& reply) {
  // Nothing of a reply that could not be read is taken for the program's own.
  if (reply.Result == kUnreadableLoginResult) {
    Tell([] { RefusedLogin("其它错误", "登陆失败,其它错误"); });
    return;
  }
  LoginReply = reply;
  ServiceClient->OwnName = LoginReply.OwnName;
  ReplyValue = LoginReply.Value;
  SiteUrl = LoginReply.SiteUrl;
  switch (LoginReply.Result) {
    case 0:
      break;
    case 1:
      Tell([] { RefusedLogin("用户名错误", "登陆失败，用户名错误"); });
      return;
    case 2:
      Tell([] { RefusedLogin("密码错误", "登陆失败,密码错误"); });
      return;
    default:
      Tell([] { RefusedLogin("其它错误", "登陆失败,其它错误"); });
      return;
  }
  StatusText = "登陆成功";
  LoginData.IsSave = yRecordPassword->Checked() ? "1" : "0";
  SaveSettings({{"Logininfo", "isSave", LoginData.IsSave},
                {"LoginInfo", "pass", base64::Encode(LoginData.IsSave == "1" ? LoginData.Password : "")}},
               "登录设置（记住密码）");
  SaveLoginInfo();
  if (LoginReply.UpdateFlag == 1) {
    RunUpdatePath();
    return;
  }
  if (MainFrm) MainFrm->LoginSucceeded(Relogin, LoginData.Username);
  Close();
  if (MainFrm) MainFrm->StartNetworkTimer();
}

void TLoginFrm::RunUpdatePath() {
  std::string text = sys::Format("Karvell当前版本%s ，发现最新版本%s ，建议", CurrentVersion.c_str(),
                                 LoginReply.NewestVersion.c_str());
  int result = mrCancel;
  {
    TOwned<TUpdateFrm> prompt(CreateForm<TUpdateFrm>(Owner()));
    prompt->labelInfo->SetCaption(text);
    result = prompt->ShowModal();
  }
  if (result == mrOk) {
    // One parameter: the server's version text must not split it or add others.
    std::string params = LoginReply.NewestVersion + "$$" + UpdateServers[0].Caption + "$$" + UpdateServers[1].Caption;
    seams::Shell().Open(sys::ExtractFilePath(sys::ParamStr(0)) + "Ostrel.exe", QuotedArgument(params), Handle());
  }
  // The server called this version outdated: it does not go on.
  ServiceClient->Close();
  Application->Terminate();
}

void TLoginFrm::btnRegisterClick(TObject*) {
  if (!IsConnected) {
    RegisterMode = true;
    try {
      // A login still looking up its host or connecting is superseded, and ends as such.
      CloseStaleConnection();
      StartConnection();
    } catch (const std::exception& e) {
      ServiceClient->Close();
      WriteErrorLog(std::string(e.what()) + "btnRegisterClick");
    }
  }
  ShowAttempt();
  std::string number;
  {
    TOwned<TRegisterFrm> registration(CreateForm<TRegisterFrm>(Owner()));
    registration_ = registration.get();
    struct Forget {
      TRegisterFrm*& at;
      ~Forget() { at = nullptr; }
    } forget{registration_};
    registration->ShowModal();
    number = registration->RegisteredNumber;
  }
  ShowAttempt();
  // A new enterprise logs in with the number it was just given.
  if (!number.empty()) {
    if (yUserid->Items().IndexOf(number) < 0) yUserid->Items().Add(number);
    yUserid->SetText(number);
  }
}

bool TLoginFrm::LocalDatabasesUsable(bool tell) {
  // The server's address is the line chosen in the local databases: without them the
  // server is not what stands in the way, and the user must not be sent looking there.
  for (TDatabaseInfo* db : {&PersonalDb, &SystemDb}) {
    // One another program held at start may be free by now.
    if (db->Opened || (tell && ReopenLocalDatabase(*db))) continue;
    SetStatus("当前状态:本地数据库不能使用，不是服务器的问题");
    if (tell)
      ShowMsg("", "无法登录：本地" + db->Caption + "不能使用，不是服务器的问题。\r\n" + db->Path +
                      (db->Failure.empty() ? "" : "\r\n" + db->Failure));
    return false;
  }
  if (tell && PersonalDb.ReadOnly && !readOnlyTold_) {
    readOnlyTold_ = true;
    ShowMsg("", ReadOnlyDatabaseText(PersonalDb));
  }
  return true;
}

void TLoginFrm::BitBtn1Click(TObject*) {
  // Where a damaged personal database is put right (its restore entry): it opens whatever
  // state the databases are in, or the user learns why it did not.
  try {
    TOwned<TfrmServerHost> settings(CreateForm<TfrmServerHost>(Owner()));
    settings->ShowModal();
  } catch (const std::exception& e) {
    WriteErrorLog(std::string(e.what()) + "TLoginFrm.BitBtn1Click出错");
    ShowMsg("", std::string("“系统设置”窗口无法打开：") + e.what());
  }
}

void TLoginFrm::btncancelClick(TObject*) { Application->Terminate(); }

void TLoginFrm::yCancelClick(TObject*) { Application->Terminate(); }

void TLoginFrm::ShowNetBroken() { SetStatus("网络断开，请重新登陆服务器"); }
