// The login dialog: connects to the server line of the personal database, sends the login
// request, handles the reply, remembers the login, and either hands over to the main window
// or, when the server knows a newer version, offers the updater and ends the program.
// Only a login lets the program on: any other close of the window (Alt+F4, a close sent by
// another program) ends the program as "退出" does. What the connection reports is acted on
// from the window's own message loop, one outcome at a time (OutcomeQueue.h).
// GUI thread only; whoever makes it frees it. While it exists it holds the service
// connection's login, connect and close events, and clears those it still holds before it
// goes.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "client/OutcomeQueue.h"
#include "core/ServiceReplies.h"
#include "platform/forms/ComCtrls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Image.h"
#include "platform/forms/ListControls.h"
#include "platform/forms/StdCtrls.h"

class TRegisterFrm;

class TLoginFrm : public TForm {
  KARV_CLASS(TLoginFrm, TForm)
 public:
  explicit TLoginFrm(TComponent* owner);
  ~TLoginFrm() override;

  TPanel* Panel1 = nullptr;
  TPanel* Panel2 = nullptr;
  TPanel* Panel3 = nullptr;
  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Label3 = nullptr;
  TComboBox* yIP = nullptr;
  TEdit* yPassword = nullptr;
  TCheckBox* yRecordPassword = nullptr;
  TStatusBar* statusServer = nullptr;
  TButton* btnLogin = nullptr;
  TButton* btncancel = nullptr;
  TButton* btnRegister = nullptr;
  TComboBox* yUserid = nullptr;
  TButton* BitBtn1 = nullptr;
  TImage* Image1 = nullptr;

  bool RegisterMode = false;
  std::string StatusText;
  bool Relogin = false;
  uint32_t ReplyValue = 0;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void btnLoginClick(TObject* Sender);
  void btncancelClick(TObject* Sender);
  void yCancelClick(TObject* Sender);
  void btnRegisterClick(TObject* Sender);
  void BitBtn1Click(TObject* Sender);
  void yUseridKeyPress(TObject* Sender, char& Key);
  void yUseridKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void yPasswordExit(TObject* Sender);
  void SocketConnect(TObject* Sender, uint8_t Failed);
  void SocketDisconnect(TObject* Sender);
  void Login(TObject* Sender, const uint8_t* Frame, int32_t Held);
  // The server did not answer the login in time; the connection has been closed.
  void LoginTimeout(TObject* Sender);
  void SetHostName(const std::string& host);
  void SetHostNameIndex(const std::string& text);
  // The main window's network timer found the network gone.
  void ShowNetBroken();
  TPublishedTable Published() override;

 protected:
  HWND ParentHandleForCreate() override;
  void BeforeDestruction() override;
  bool CloseQuery() override;

 private:
  void SetStatus(const std::string& text);
  // Whether a new attempt may start: none under way, and nothing the last one reported
  // still waits to be told or is being told.
  bool AttemptPossible() const;
  // Queues what the connection reported, to be acted on from the window's loop.
  void Report(std::function<void()> act);
  // Runs `box` (a message box) with "登陆" disabled until it is gone.
  void Tell(const std::function<void()>& box);
  void TellConnectFailure();
  void TakeReply(const TLoginReply& reply);
  // False, with the status saying so (and, when `tell`, a message naming the file and why),
  // when a local database did not open at start: logging in needs its server line.
  bool LocalDatabasesUsable(bool tell);
  bool readOnlyTold_ = false;  // a read-only personal database is told at the first login
  void ShowAttempt();
  void CloseStaleConnection();
  void StartConnection();
  void RunUpdatePath();
  // The registration window while it is shown: it learns when its connection is settled.
  TRegisterFrm* registration_ = nullptr;
  TOutcomeQueue outcomes_;
  bool telling_ = false;  // a box of an outcome is up
};

// The one the start-up block makes last; it is never shown (the main window makes and shows
// its own).
extern TLoginFrm* LoginFrm;
