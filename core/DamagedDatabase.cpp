#include "core/DamagedDatabase.h"

#include <windows.h>

#include "core/DataNotice.h"
#include "core/PersonalDbCheck.h"
#include "core/uDatabase.h"
#include "core/uHelpers.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Seams.h"
#include "platform/rtl/SysUtils.h"

bool IsEmptyFile(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA info{};
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &info)) return false;
  return !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && info.nFileSizeHigh == 0 && info.nFileSizeLow == 0;
}

void SetAsideEmptyFile(const std::string& path) {
  std::string journal = path + "-journal";
  if (sys::FileExists(journal)) MoveFileExA(journal.c_str(), (SetAsideName(path) + "-journal").c_str(), 0);
  DeleteFileA(path.c_str());
}

std::string SetAsideName(const std::string& path) {
  std::string ext = sys::ExtractFileExt(path);
  std::string stem = path.substr(0, path.size() - ext.size());
  std::string base = stem + ".damaged-" + dt::FormatDateTime("yyyymmdd-hhnnss", dt::Now());
  std::string name = base + ext;
  for (int n = 2; sys::FileExists(name) || sys::FileExists(name + "-journal"); ++n)
    name = base + "-" + std::to_string(n) + ext;
  return name;
}

bool SetAsideFile(const std::string& path, const std::string& aside) {
  if (!MoveFileExA(path.c_str(), aside.c_str(), 0)) return false;
  // The journal belongs to the file it was written for.
  std::string journal = path + "-journal";
  if (sys::FileExists(journal)) MoveFileExA(journal.c_str(), (aside + "-journal").c_str(), 0);
  return true;
}

namespace {

std::string Intro(const TDatabaseInfo& db) {
  return std::string(db.IsSystem ? "系统数据库" : "个人信息数据库") + "文件已损坏，无法打开：\r\n" + db.Path + "\r\n\r\n";
}

int Ask(const std::string& text, unsigned flags) { return seams::Dialogs().Ask(nullptr, text, "系统提示", flags); }

// The folder of the program: the database files lie in its DataConfig folder.
std::string ProgramFolderOf(const TDatabaseInfo& db) {
  std::string dataFolder = sys::ExtractFilePath(db.Path);
  return sys::ExtractFilePath(dataFolder.substr(0, dataFolder.size() - 1));
}

bool SetAsideAndMake(TDatabaseInfo& db, const std::string& aside) {
  if (!SetAsideFile(db.Path, aside)) {
    std::string why = FileFailureReason(GetLastError());
    Ask(Intro(db) + "改名保存失败（" + why + "），本次不使用它。", MB_OK | MB_ICONWARNING);
    db.Failure = "文件已损坏，改名保存失败（" + why + "）";
    return false;
  }
  WriteErrorLog(db.Path + " 已损坏，改名为 " + aside);
  CreateLocalDatabase(db.IsSystem, db.Path, db.Password);
  return true;
}

}  // namespace

bool ReplaceDamagedDatabase(TDatabaseInfo& db) {
  std::string aside = SetAsideName(db.Path);
  if (db.IsSystem) {
    if (!SetAsideAndMake(db, aside)) return false;
    Ask(Intro(db) + "它只保存程序自己写入的设置，已改名为\r\n" + aside + "\r\n保存，并重新建立。", MB_OK | MB_ICONINFORMATION);
    return true;
  }
  std::string backup = ProgramFolderOf(db) + "Bak\\LocalConfig.mdb";
  if (IsPersonalDatabaseFile(backup)) {
    Ask(Intro(db) + "备份文件\r\n" + backup +
            "\r\n完好，可以用它还原：请在登录窗口点“系统设置”，选“系统还原”。\r\n\r\n"
            "在还原之前，原文件保持不动，本次不使用个人信息数据库，不能登录。",
        MB_OK | MB_ICONWARNING);
    db.Failure = "文件已损坏；请在“系统设置”中选“系统还原”，用备份还原";
    return false;
  }
  int answer = Ask(Intro(db) + "没有可用来还原的完好备份。\r\n\r\n"
                       "选“是”：把损坏的文件改名为\r\n" + aside +
                       "\r\n保存，新建一个个人信息数据库（记住的账号、聊天记录等从空开始）。\r\n"
                       "选“否”：原文件保持不动，本次不使用个人信息数据库，不能登录。",
                   MB_YESNO | MB_ICONWARNING);
  if (answer != IDYES) {
    db.Failure = "文件已损坏；重新启动程序可把它改名保存并新建";
    return false;
  }
  return SetAsideAndMake(db, aside);
}
