/*
 * Decides what becomes of a local database file that cannot be used as it is, and tells the user.
 * An empty file is deleted and made again through MakeMissingDatabase. A damaged system database
 * is set aside and made again without asking. A damaged personal database is left alone when a
 * whole backup exists; when none does, the user chooses between setting it aside and going without
 * it. Every personal file the program makes again is marked by a "-remade" file beside it, which
 * IsRemadeDatabase and ForgetRemadeDatabase read and remove. Every failure is written to
 * db.Failure for the caller.
 */
#include "core/DamagedDatabase.h"

#include <windows.h>

#include "core/DataNotice.h"
#include "core/FileAside.h"
#include "core/PersonalDbCheck.h"
#include "core/uDatabase.h"
#include "core/uHelpers.h"
#include "platform/db/DbError.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Seams.h"
#include "platform/rtl/SysUtils.h"

namespace {

std::string Intro(const TDatabaseInfo& db) {
  return std::string(db.IsSystem ? "系统数据库" : "个人信息数据库") + "文件已损坏，无法打开：\r\n" + db.Path + "\r\n\r\n";
}

int Ask(const std::string& text, unsigned flags) { return seams::Dialogs().Ask(nullptr, text, "系统提示", flags); }

// The backup of the personal database: Bak\LocalConfig.mdb in the program's folder, whose
// DataConfig folder holds the database.
std::string BackupOf(const TDatabaseInfo& db) {
  // ExtractFilePath keeps the trailing separator, so dropping it and taking the path again climbs
  // one folder: "C:\App\DataConfig\LocalConfig.mdb" gives "C:\App\DataConfig\", then "C:\App\",
  // then "C:\App\Bak\LocalConfig.mdb".
  std::string dataFolder = sys::ExtractFilePath(db.Path);
  return sys::ExtractFilePath(dataFolder.substr(0, dataFolder.size() - 1)) + "Bak\\LocalConfig.mdb";
}

std::string RemadeMarker(const std::string& path) { return path + "-remade"; }

// The personal database in use from now on is one the program made: a whole backup must not
// be replaced by it unasked. The mark outlives this run.
void MarkRemade(TDatabaseInfo& db) {
  // Only the personal database is marked; the system database is made again with no marker.
  if (db.IsSystem) return;
  db.Remade = true;
  try {
    // Only the marker file's presence is ever checked; the time written into it is for a person
    // reading it.
    sys::WriteFileBytes(RemadeMarker(db.Path), dt::FormatDateTime("yyyy-mm-dd hh:nn:ss", dt::Now()) + "\r\n");
  } catch (const std::exception& e) {
    WriteErrorLog(std::string(e.what()) + "MarkRemade出错");
  }
}

std::string RestoreHint(const std::string& backup) {
  // When the backup's write time cannot be read, the bracketed date line is left out.
  std::string date = FileWriteTimeText(backup);
  return "备份文件\r\n" + backup + (date.empty() ? "" : "\r\n（" + date + "）") +
         "\r\n完好，可以用它还原：请在登录窗口点“系统设置”，选“系统还原”。";
}

bool SetAsideAndMake(TDatabaseInfo& db, const std::string& aside) {
  // The rename undoes itself on failure, so the damaged file is still at db.Path and is not used
  // this run.
  if (!SetAsideFile(db.Path, aside)) {
    std::string why = FileFailureReason(GetLastError());
    Ask(Intro(db) + "改名保存失败（" + why + "），本次不使用它。", MB_OK | MB_ICONWARNING);
    db.Failure = "文件已损坏，改名保存失败（" + why + "）";
    return false;
  }
  WriteErrorLog(db.Path + " 已损坏，改名为 " + aside);
  std::string kept = "已改名为\r\n" + aside + "\r\n保存，";
  // From here on the damaged file lives under `aside`, so each message below says where it was
  // kept.
  std::string why = MakeMissingDatabase(db);
  if (!why.empty()) {
    Ask(Intro(db) + kept + "但新的数据库没能建立（" + why + "），本次不使用它。", MB_OK | MB_ICONWARNING);
    db.Failure = "新的数据库没能建立（" + why + "）";
    return false;
  }
  MarkRemade(db);
  // The personal database's user already agreed in ReplaceDamagedDatabase, so only the system
  // database gets a box here.
  if (db.IsSystem) Ask(Intro(db) + "它只保存程序自己写入的设置，" + kept + "并重新建立。", MB_OK | MB_ICONINFORMATION);
  return true;
}

}  // namespace

std::string MakeMissingDatabase(TDatabaseInfo& db) {
  // The orphan journal must be moved before the new file exists, or the new file would take it for
  // its own.
  if (!SetAsideOrphanJournal(db.Path)) return "旧的日志文件" + JournalOf(db.Path) + "无法移开（" + FileFailureReason(GetLastError()) + "）";
  // A first start may find no DataConfig folder at all.
  sys::ForceDirectories(sys::ExtractFilePath(db.Path));
  return MakeLocalDatabase(db.IsSystem, db.Path, db.Password);
}

std::string ReplaceEmptyDatabase(TDatabaseInfo& db) {
  // It holds nothing; its journal, if any, is kept by the making of the new one.
  if (!DeleteFileA(db.Path.c_str())) return FileFailureReason(GetLastError());
  std::string why = MakeMissingDatabase(db);
  if (!why.empty()) return why;
  MarkRemade(db);
  std::string backup = BackupOf(db);
  // Without a whole personal backup the new file replaces the empty one without a word.
  if (!db.IsSystem && IsPersonalDatabaseFile(backup))
    Ask("个人信息数据库文件是空的（程序或电脑意外中止时可能留下这样的文件）：\r\n" + db.Path +
            "\r\n已重新建立一个新的个人信息数据库，记住的账号、聊天记录等从空开始。\r\n\r\n" + RestoreHint(backup),
        MB_OK | MB_ICONWARNING);
  return "";
}

bool ReplaceDamagedDatabase(TDatabaseInfo& db) {
  std::string aside = SetAsideName(db.Path);
  if (db.IsSystem) return SetAsideAndMake(db, aside);
  std::string backup = BackupOf(db);
  // With a whole backup nothing is renamed or made: the damaged file waits, untouched, for a
  // restore.
  if (IsPersonalDatabaseFile(backup)) {
    Ask(Intro(db) + RestoreHint(backup) + "\r\n\r\n在还原之前，原文件保持不动，本次不使用个人信息数据库，不能登录。",
        MB_OK | MB_ICONWARNING);
    db.Failure = "文件已损坏；请在“系统设置”中选“系统还原”，用备份还原";
    db.Damaged = true;
    return false;
  }
  int answer = Ask(Intro(db) + "没有可用来还原的完好备份。\r\n\r\n"
                       "选“是”：把损坏的文件改名为\r\n" + aside +
                       "\r\n保存，新建一个个人信息数据库（记住的账号、聊天记录等从空开始）。\r\n"
                       "选“否”：原文件保持不动，本次不使用个人信息数据库，不能登录。",
                   MB_YESNO | MB_ICONWARNING);
  // Any answer but "是", including closing the box, leaves the file where it is.
  if (answer != IDYES) {
    db.Failure = "文件已损坏；重新启动程序可把它改名保存并新建";
    db.Damaged = true;
    return false;
  }
  return SetAsideAndMake(db, aside);
}

std::string OpenFailureReason(const std::exception& e) {
  // Errors from outside the database layer pass on their own text.
  auto* db = dynamic_cast<const EDatabaseError*>(&e);
  if (!db) return e.what();
  switch (db->Code()) {
    case 5:  // SQLITE_BUSY
    case 6:  // SQLITE_LOCKED
      return "文件被其他程序占用";
    case 8:  // SQLITE_READONLY: it may only be read, and its last change waits to be rolled back
      return "文件或文件夹只读，无法写入";
    case 14:  // SQLITE_CANTOPEN
      return "文件或它的日志文件无法打开（只读、没有权限或被占用）";
    case 3:  // SQLITE_PERM
      return "没有访问这个文件的权限";
    case 13:  // SQLITE_FULL
      return "磁盘空间已满";
    case 10:  // SQLITE_IOERR
      return "读写文件出错：" + std::string(e.what());
    default:
      return e.what();
  }
}

void ReportUnopenedDatabase(TDatabaseInfo& db, const std::exception& e, bool quiet) {
  std::string why = OpenFailureReason(e);
  auto* error = dynamic_cast<const EDatabaseError*>(&e);
  // Only a file another program holds gets the advice to close that program and log in again.
  bool held = error && error->InUse();
  db.Failure = why + (held ? "；关闭占用它的程序后，再点“登陆”" : "");
  // A quiet call still sets db.Failure, so the cause can be shown later.
  if (quiet) return;
  seams::Dialogs().Ask(nullptr, "连接本地数据库出错,请检查数据库设置!\r\n\r\n" + db.Path + "\r\n" + why +
                                    (held ? "\r\n\r\n关闭占用它的程序后，在登录窗口点“登陆”即可再试。" : ""),
                       "连接数据库出错", MB_OK | MB_ICONQUESTION);
}

std::string ReadOnlyDatabaseText(const TDatabaseInfo& db) {
  return "本地" + db.Caption + "的文件只能读，不能写入：\r\n" + db.Path +
         "\r\n\r\n登录后的聊天记录、记住的账号和设置都不能保存。请去掉文件的只读属性，或把程序放到可写的文件夹里。";
}

bool IsRemadeDatabase(const std::string& path) { return sys::FileExists(RemadeMarker(path)); }

void ForgetRemadeDatabase(const std::string& path) {
  std::string marker = RemadeMarker(path);
  // A missing marker is not an error; a marker that cannot be removed is only logged, and the next
  // start still treats the database as remade.
  if (sys::FileExists(marker) && !sys::RemoveFile(marker)) WriteErrorLog(marker + "无法删除");
}
