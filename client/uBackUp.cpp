// The backup window; see uBackUp.h.
#include "client/uBackUp.h"

#include "core/DamagedDatabase.h"
#include "core/PersonalDbCheck.h"
#include "core/uDataBack.h"
#include "core/uDataOperate.h"
#include "core/uSettings.h"
#include "core/uSocketSvrClient.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/forms/FileDialogs.h"
#include "platform/rtl/Seams.h"
#include "platform/rtl/SysUtils.h"

uint8_t DataBackMode = 0;
TDataBackFrm* DataBackFrm = nullptr;

namespace {
constexpr const char* kNotOpenText = "个人信息数据库没有打开或已损坏，不能备份。原有的备份没有改变。";
constexpr const char* kFailedText = "备份失败，原有的备份没有改变。";

std::string ProgramFolder() { return sys::ExtractFilePath(sys::ParamStr(0)); }

// The program's own open connection to the personal database, or nullptr when it has none
// (the start-up check found the file damaged, say).
TDbConnection* PersonalConnection() {
  if (!PersonalDb.Opened) return nullptr;
  for (TData* d : {Data, ServiceClient ? ServiceClient->DataModule : nullptr}) {
    if (!d || !d->AdoConnSecond) continue;
    try {
      d->AdoConnSecond->Open();
      return d->AdoConnSecond;
    } catch (const std::exception&) {
    }
  }
  return nullptr;
}

void CloseModule(TData* d, bool connections) {
  if (!d) return;
  for (TDbQuery* q : {d->Adodb, d->ADOSecond})
    if (q) q->Close();
  if (!connections) return;
  for (TDbConnection* c : {d->ADOConnection, d->AdoConnSecond})
    if (c) c->Retire();
}
}  // namespace

void CloseLocalDatabases(bool connections) {
  CloseModule(Data, connections);
  if (ServiceClient && ServiceClient->DataModule != Data) CloseModule(ServiceClient->DataModule, connections);
}

TDataBackFrm::TDataBackFrm(TComponent* owner) : TForm(owner) {}

TPublishedTable TDataBackFrm::Published() {
  using F = TDataBackFrm;
  TPublishedTable table = {
      KARV_FIELDS(F, GroupBox1, Label1, lblPostion, Label3),
      KARV_FIELDS(F, lblWaitBackup, yFileName, btnSelectFile, btnBackUp, ProgressFile),
      KARV_HANDLERS(F, FormShow, FormClose, btnBackUpClick, btnSelectFileClick, BitBtn3Click, btnCloseClick)};
  // The restore tool's description names its cancel button btnClose.
  table.push_back(DataBackMode == 0 ? KARV_FIELD(F, BitBtn3) : KARV_FIELD(F, btnClose));
  return table;
}

void TDataBackFrm::DropCopier() {
  if (LocalCopy && LocalCopy->OnFinish.Owner() == this) LocalCopy.reset();
}

void TDataBackFrm::BeforeDestruction() {
  TForm::BeforeDestruction();
  if (DataBackFrm == this) DataBackFrm = nullptr;
}

void TDataBackFrm::DoTearDown() {
  // Freed or not (the session's end), no copy outlives the window: a restore stopped midway
  // leaves the old database where it was.
  DropCopier();
  TForm::DoTearDown();
}

void TDataBackFrm::FormClose(TObject*, TCloseAction&) { DropCopier(); }

void TDataBackFrm::FormShow(TObject*) {
  ProgressFile->SetPosition(0);
  LocalPath = ProgramFolder() + "DataConfig\\LocalConfig.mdb";
  LocalCopy = std::make_unique<TLocalCopy>();
  LocalCopy->OnMessage = TEvent<void(TObject*, const std::string&)>(this, &TDataBackFrm::CopyMessage);
  LocalCopy->OnFileSize = TEvent<void(TObject*, int64_t)>(this, &TDataBackFrm::CopyFileSize);
  LocalCopy->OnProgress = TEvent<void(TObject*, int64_t)>(this, &TDataBackFrm::CopyProgress);
  LocalCopy->OnFinish = TEvent<void(TObject*, bool)>(this, &TDataBackFrm::CopyFinish);
  // Only a sound personal database replaces a good one, the backup or the database itself.
  LocalCopy->CheckCopy = IsPersonalDatabaseFile;
  // The backup is taken through the program's own connection: what the program writes
  // during the copy (a chat window saving its history) cannot tear it.
  if (DataBackMode == 0) LocalCopy->SourceDatabase = PersonalConnection;
  if (DataBackMode == 0) {
    lblPostion->SetCaption("备份进度");
    lblWaitBackup->SetCaption("准备备份");
  } else {
    lblPostion->SetCaption("还原进度");
    lblWaitBackup->SetCaption("准备还原");
  }
}

void TDataBackFrm::btnBackUpClick(TObject*) {
  if (!LocalCopy) return;
  if (DataBackMode != 0) {
    RestoreClick();
    return;
  }
  std::string folder = ProgramFolder() + "Bak\\";
  if (!sys::DirectoryExists(folder)) sys::ForceDirectories(folder);
  BackupPath = folder + "LocalConfig.mdb";
  // A database the program could not open whole is not copied over the last good backup.
  if (sys::FileExists(LocalPath) && !PersonalConnection()) {
    const std::string& why = PersonalDb.Failure;
    seams::Dialogs().Ask(Handle(), std::string(kNotOpenText) + (why.empty() ? "" : "\r\n原因：" + why), "系统提示",
                         MB_OK | MB_ICONWARNING);
    return;
  }
  // A personal database the program made again in place of an empty or damaged one may hold
  // nothing of the user's: the backup may be the only copy left.
  bool remade = IsRemadeDatabase(LocalPath);
  if (remade && IsPersonalDatabaseFile(BackupPath)) {
    std::string question = "当前的个人信息数据库是程序重新建立的（原来的文件是空的或已损坏），可能没有您原来的数据。\r\n"
                           "备份文件创建日期[" + GetBackFileDate(BackupPath) + "]\r\n"
                           "它可以在“系统还原”中用来还原。\r\n\r\n确认要用当前的个人信息数据库覆盖这个备份吗?";
    if (seams::Dialogs().Ask(Handle(), question, "系统提示", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  }
  confirmedRemade_ = remade;
  // The copy is read while the program runs: no statement may hold the file meanwhile.
  CloseLocalDatabases(false);
  LocalCopy->AddJob(LocalPath, BackupPath);
  LocalCopy->Start();
  lblWaitBackup->SetCaption("开始备份");
}

void TDataBackFrm::btnSelectFileClick(TObject*) {
  if (DataBackMode == 0) {
    TOwned<TSaveDialog> dialog(new TSaveDialog(nullptr));
    dialog->Title = "保存文件";
    dialog->FileName = "LocalConfig.mdb";
    dialog->Filter = "数据库文件(*.mdb)|*.mdb";
    if (!dialog->Execute()) return;
    std::string name = dialog->FileName;
    if (name.find("mdb") == std::string::npos) name += ".mdb";
    yFileName->SetText(name);
  } else {
    TOwned<TOpenDialog> dialog(new TOpenDialog(nullptr));
    dialog->Title = "打开";
    dialog->Filter = "数据库文件(*.mdb)|*.mdb";
    if (dialog->Execute()) yFileName->SetText(dialog->FileName);
  }
}

void TDataBackFrm::BitBtn3Click(TObject*) { Close(); }

void TDataBackFrm::btnCloseClick(TObject*) { Close(); }

void TDataBackFrm::CopyMessage(TObject*, const std::string&) {}

void TDataBackFrm::CopyFileSize(TObject*, int64_t Size) { ProgressFile->SetMax((int)(uint32_t)Size); }

void TDataBackFrm::CopyProgress(TObject*, int64_t Position) { ProgressFile->SetPosition((int)Position); }

void TDataBackFrm::CopyFinish(TObject*, bool Success) {
  if (DataBackMode != 0) {
    RestoreFinished(Success);
    return;
  }
  if (!Success) {
    // The copy could not be made whole or did not pass the check: the old backup stays.
    std::string why = LocalCopy ? LocalCopy->FailureReason : "";
    seams::Dialogs().Ask(Handle(), std::string(kFailedText) + (why.empty() ? "" : "\r\n原因：" + why), "系统提示",
                         MB_OK | MB_ICONWARNING);
    return;
  }
  // Once the user has had the backup replaced, it is an ordinary backup again.
  if (confirmedRemade_) ForgetRemadeDatabase(LocalPath);
  ProgressFile->SetPosition(0);
  lblWaitBackup->SetCaption("备份完成");
}
