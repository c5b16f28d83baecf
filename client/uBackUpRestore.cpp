// The backup window in restore mode, the one window of the restore tool: it puts
// Bak\LocalConfig.mdb back over DataConfig\LocalConfig.mdb. The personal database is only
// ever replaced by a whole, checked copy: a backup that is not a sound personal database is
// refused before anything is copied, the copier writes a temporary file and renames it over
// the database only once it is complete, and the rename waits until the program that started
// the tool has let go of the database.
#include <windows.h>

#include "client/uBackUp.h"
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

// Which file the path names now, as volume and file index; empty when none does. The copier
// renames its finished copy over the database, so a path naming another file was replaced.
std::string FileIdentity(const std::string& path) {
  HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "";
  BY_HANDLE_FILE_INFORMATION info{};
  BOOL ok = GetFileInformationByHandle(h, &info);
  CloseHandle(h);
  if (!ok) return "";
  return std::to_string(info.dwVolumeSerialNumber) + ":" + std::to_string(info.nFileIndexHigh) + ":" +
         std::to_string(info.nFileIndexLow);
}

constexpr const char* kDeniedText = "个人配置文件是只读的或没有写入权限，不能还原。";
constexpr const char* kJournalText = "个人配置文件的日志文件无法删除，不能还原。";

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

std::string TDataBackFrm::GetBackFileDate(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA info{};
  FILETIME local{};
  SYSTEMTIME t{};
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &info) ||
      !FileTimeToLocalFileTime(&info.ftLastWriteTime, &local) || !FileTimeToSystemTime(&local, &t))
    return "";
  char date[64] = {}, time[64] = {};
  if (!GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &t, nullptr, date, sizeof date)) return "";
  if (!GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &t, nullptr, time, sizeof time)) return date;
  return std::string(date) + " " + time;
}

void TDataBackFrm::RestoreClick() {
  auto tell = [this](const std::string& text, unsigned flags) {
    return seams::Dialogs().Ask(Handle(), text, "系统提示", flags);
  };
  BackupPath = sys::ExtractFilePath(sys::ParamStr(0)) + "Bak\\LocalConfig.mdb";
  if (!sys::FileExists(BackupPath)) {
    tell("备份文件不存在", MB_OK | MB_ICONQUESTION);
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
  // The old database's rollback journal would be played into the restored file at its next
  // opening and damage it. It is set aside, not removed, until the copy is in place: a
  // failed copy leaves the old database, which may still need it.
  std::string journal = LocalPath + "-journal";
  journalAside_ = false;
  oldDatabase_ = FileIdentity(LocalPath);
  if (sys::FileExists(journal)) {
    if (!MoveFileExA(journal.c_str(), JournalAside().c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      RestoreRefused(kJournalText);
      return;
    }
    journalAside_ = true;
  }
  if (!LocalCopy || !LocalCopy->AddJob(BackupPath, LocalPath)) {
    RestoreRefused(PutJournalBack() ? "备份文件不存在" : JournalNotBackText());
    return;
  }
  LocalCopy->Start();
}

std::string TDataBackFrm::JournalAside() const { return LocalPath + "-journal.old"; }

bool TDataBackFrm::PutJournalBack() {
  if (!journalAside_) return true;
  journalAside_ = false;
  return MoveFileExA(JournalAside().c_str(), (LocalPath + "-journal").c_str(), MOVEFILE_WRITE_THROUGH) != FALSE;
}

std::string TDataBackFrm::JournalNotBackText() const {
  return "个人配置文件没有改变，但它的日志文件无法放回。请在启动客户端之前把\r\n" + JournalAside() +
         "\r\n改名为 LocalConfig.mdb-journal，否则个人配置文件可能损坏。";
}

void TDataBackFrm::SettleJournalAfterStop() {
  if (!journalAside_) return;
  // The copy was stopped before it could tell how it ended: the file in place says.
  if (FileIdentity(LocalPath) != oldDatabase_) {
    sys::RemoveFile(JournalAside());
    journalAside_ = false;
  } else if (!PutJournalBack()) {
    seams::Dialogs().Ask(nullptr, JournalNotBackText(), "系统提示", MB_OK | MB_ICONWARNING);
  }
}

void TDataBackFrm::RestoreFinished(bool success) {
  if (!success) {
    // The copier replaces the database only with a whole copy: it is as it was.
    RestoreRefused(PutJournalBack() ? "还原失败，个人配置文件没有改变。" : "还原失败。" + JournalNotBackText());
    return;
  }
  // Not a name the database looks for: one that cannot be removed now does no harm.
  if (journalAside_) sys::RemoveFile(JournalAside());
  journalAside_ = false;
  ProgressFile->SetPosition(0);
  lblWaitBackup->SetCaption("还原完成");
  Application->Terminate();
}
