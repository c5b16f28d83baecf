// The incoming-request dialog; see uHintAddFriend.h.
#include "client/uHintAddFriend.h"

#include "client/uAllInfo.h"
#include "core/uHelpers.h"
#include "core/uSettings.h"
#include "core/uSocketSvrClient.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"

THinfAddFriendFrm* HinfAddFriendFrm = nullptr;

namespace {
// The attached text as every received text is shown, with the line breaks an edit control
// draws (CR LF).
std::string AttachedText(const std::string& text) { return sys::UnifyLineBreaks(ReceivedText(text), "\r\n"); }
}  // namespace

THinfAddFriendFrm::THinfAddFriendFrm(TComponent* owner) : TForm(owner) {}

THinfAddFriendFrm::~THinfAddFriendFrm() {
  // The global is cleared only when it names this dialog, so freeing another instance leaves it
  // pointing at the live one.
  if (HinfAddFriendFrm == this) HinfAddFriendFrm = nullptr;
}

TPublishedTable THinfAddFriendFrm::Published() {
  using F = THinfAddFriendFrm;
  return {KARV_FIELDS(F, lblSource, lblSourceNumber, lblRequestTime, MemoMsg, RAllow, rReNO, btnOk, btnCancel),
          KARV_HANDLERS(F, btnOkClick, btnCancelClick, lblSourceClick, FormClose)};
}

void THinfAddFriendFrm::ShowRequest(const TFriendRequest& request) {
  fromStored_ = false;
  requester_ = request.Requester;
  MemoMsg->SetText(AttachedText(request.Text));
  lblSource->SetCaption(sys::IntToStr(request.Requester.Number()));
  // A live request is stamped with the moment it is shown, while a stored one keeps its recorded
  // time.
  lblRequestTime->SetCaption("附加信息(" + dt::DateTimeToStr(dt::Now()) + ")");
}

void THinfAddFriendFrm::ShowStoredRequest(const TStoredRequest& request) {
  fromStored_ = true;
  stored_ = request;
  MemoMsg->SetText(AttachedText(request.Text));
  lblSource->SetCaption(sys::IntToStr(request.Requester));
  lblRequestTime->SetCaption("附加信息(" + dt::DateTimeToStr(request.Time) + ")");
}

void THinfAddFriendFrm::btnOkClick(TObject*) {
  try {
    if (ServiceClient) {
      // The requester's number is read back from the caption that ShowRequest or ShowStoredRequest
      // set, so it holds for a live request and a stored one alike.
      std::string requester = lblSource->Caption();
      // Allowing sends reply 44 with the own name first and adds the friend; refusing sends reply
      // 45 with the requester first; with neither button checked nothing is sent, yet the dialog
      // still closes.
      if (RAllow->Checked()) {
        ServiceClient->SendFriendReply44(LoginData.Username, requester);
        ServiceClient->UserManager->AddEnterpriseFriend(Requester());
        ServiceClient->FireHintEvent();
      } else if (rReNO->Checked()) {
        ServiceClient->SendFriendReply45(requester, LoginData.Username);
      }
    }
  } catch (const std::exception& e) {
    // A failure is only logged; the Close below still runs.
    WriteErrorLog(std::string(e.what()) + "THinfAddFriendFrm.btnOkClick出错");
  }
  Close();
}

void THinfAddFriendFrm::btnCancelClick(TObject*) { Close(); }

void THinfAddFriendFrm::lblSourceClick(TObject*) {
  // TOwned frees the info window once its modal loop returns.
  TOwned<TAllInfoFrm> info(CreateForm<TAllInfoFrm>(nullptr));
  info->Fill(Requester());
  info->ShowModal();
}

// caFree makes the dialog free itself on closing, and its destructor then clears the global
// pointer.
void THinfAddFriendFrm::FormClose(TObject*, TCloseAction& Action) { Action = TCloseAction::caFree; }
