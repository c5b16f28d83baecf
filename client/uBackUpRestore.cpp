// The backup window in restore mode, the one window of the restore tool: it puts
// Bak\LocalConfig.mdb back over DataConfig\LocalConfig.mdb. The personal database is only
// ever replaced by a whole, checked copy: a backup that is not a sound personal database is
// refused before anything is copied, the copier writes a temporary file and puts it in the
// database's place only once it is complete, and that waits until the program that started
// the tool has let go of the database. The database it replaces is set aside, never deleted.
#include <windows.h>

#include "client/uBackUp.h"
#include "core/DamagedDatabase.h"
#include "core/FileAside.h"
#include "core/PersonalDbCheck.h"
#include "core/uDataBack.h"
#include "platform/rtl/Seams.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Client ends as it starts the tool; its last steps (the log-out page) may take a while.
constexpr DWORD kFreeWaitMs = 10000;
constexpr int kFreePollMs = 200;

// Free when nobody holds the file open (or it does not exist yet): opening it without
// sharing works.
TDatabaseFile DatabaseFileState(const std::string& path) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    CloseHandle(h);
    return TDatabaseFile::Free;
  }
  return DatabaseFileStateOf(GetLastError());
}

// Whether the journal beside the database, if any, can be moved: no other program holds it.
bool JournalCanMove(const std::string& path) {
  std::string journal = JournalOf(path);
  if (GetFileAttributesA(journal.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
  HANDLE h = CreateFileA(journal.c_str(), DELETE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

constexpr const char* kDeniedText = "个人配置文件是只读的或没有写入权限，不能还原。";
constexpr const char* kJournalText = "个人配置文件的日志文件被其他程序占用，无法移开，不能还原。";

}  // namespace

// Only a sharing or lock violation means another program has the file; one this user may not
// write (read-only, no write right) stays so however long one waits.
TDatabaseFile DatabaseFileStateOf(unsigned long openError) {
  switch (openError) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return TDatabaseFile::InUse;
    case ERROR_ACCESS_DENIED:
      return TDatabaseFile::Denied;
    default:
      // Missing, or in a folder still to be made: the copy finds out the rest.
      return TDatabaseFile::Free;
  }
}

std::string TDataBackFrm::GetBackFileDate(const std::string& path) { return FileWriteTimeText(path); }

void TDataBackFrm::RestoreClick() {
  auto tell = [this](const std::string& text, unsigned flags) {
    return seams::Dialogs().Ask(Handle(), text, "系统提示", flags);
  };
  BackupPath = sys::ExtractFilePath(sys::ParamStr(0)) + "Bak\\LocalConfig.mdb";
  if (!sys::FileExists(BackupPath)) {
    tell("备份文件不存在", MB_OK | MB_ICONERROR);
    return;
  }
  // Copied over the personal database, an empty or broken file would cost the user every
  // setting; the program would start with nothing.
  if (!IsPersonalDatabaseFile(BackupPath)) {
    tell("备份文件已损坏或不是个人配置文件，不能用于还原。", MB_OK | MB_ICONWARNING);
    return;
  }
  std::string question = "备份文件创建日期[" + GetBackFileDate(BackupPath) + "]\r\n" +
                         "执行还原操作将会覆盖个人配置文件。\r\n" + "确认要执行还原操作吗?";
  if (tell(question, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  btnBackUp->SetEnabled(false);  // until the copy has ended
  lblWaitBackup->SetCaption("开始还原");
  switch (DatabaseFileState(LocalPath)) {
    case TDatabaseFile::Free:
      StartRestoreCopy();
      return;
    case TDatabaseFile::Denied:
      RestoreRefused(kDeniedText);
      return;
    case TDatabaseFile::InUse:
      break;
  }
  if (!freeWait_) {
    freeWait_ = new TTimer(this);
    freeWait_->SetInterval(kFreePollMs);
    freeWait_->OnTimer = TNotifyEvent(this, &TDataBackFrm::WaitForFreeDatabase);
  }
  freeWaitEnd_ = GetTickCount() + kFreeWaitMs;
  freeWait_->SetEnabled(true);
}

void TDataBackFrm::WaitForFreeDatabase(TObject*) {
  TDatabaseFile state = DatabaseFileState(LocalPath);
  if (state == TDatabaseFile::InUse && (long)(GetTickCount() - freeWaitEnd_) < 0) return;
  freeWait_->SetEnabled(false);
  if (state == TDatabaseFile::Free)
    StartRestoreCopy();
  else
    RestoreRefused(state == TDatabaseFile::Denied ? kDeniedText : "个人配置文件正在被使用，请退出客户端后再执行还原操作。");
}

void TDataBackFrm::RestoreRefused(const std::string& text) {
  seams::Dialogs().Ask(Handle(), text, "系统提示", MB_OK | MB_ICONWARNING);
  btnBackUp->SetEnabled(true);
}

void TDataBackFrm::StartRestoreCopy() {
  // The database in place is set aside beside it, with its journal, as the copy takes its
  // place: whatever it holds that the backup lacks stays with the user. The journal of the
  // old database goes with it and is never played into the restored one. One that another
  // program holds could not follow it: nothing is copied then.
  if (!JournalCanMove(LocalPath)) {
    RestoreRefused(kJournalText);
    return;
  }
  if (!LocalCopy || !LocalCopy->AddJob(BackupPath, LocalPath)) {
    RestoreRefused("备份文件不存在");
    return;
  }
  LocalCopy->KeepReplacedAs = SetAsideName(LocalPath, "old");
  LocalCopy->Start();
}

void TDataBackFrm::RestoreFinished(bool success) {
  if (!success) {
    // The copier replaces the database only with a whole copy: it is as it was.
    std::string why = LocalCopy ? LocalCopy->FailureReason : "";
    RestoreRefused(std::string("还原失败，个人配置文件没有改变。") + (why.empty() ? "" : "\r\n原因：" + why));
    return;
  }
  ForgetRemadeDatabase(LocalPath);
  ProgressFile->SetPosition(0);
  lblWaitBackup->SetCaption("还原完成");
  std::string kept = LocalCopy ? LocalCopy->Replaced : "";
  if (!kept.empty())
    seams::Dialogs().Ask(Handle(), "还原完成。原来的个人配置文件没有删除，已改名保存为\r\n" + kept, "系统提示",
                         MB_OK | MB_ICONINFORMATION);
  Application->Terminate();
}
