/*
 * Moves database files and their journals out of the way under dated names, instead of deleting
 * them. SetAsideName picks a name that neither the file nor its journal already uses. SetAsideFile
 * moves the pair together. SetAsideOrphanJournal moves a journal that has no file beside it.
 */
#include "core/FileAside.h"

#include <windows.h>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"

bool IsEmptyFile(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA info{};
  // A missing or unreadable file, or a folder, counts as not empty.
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &info)) return false;
  return !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && info.nFileSizeHigh == 0 && info.nFileSizeLow == 0;
}

std::string JournalOf(const std::string& path) { return path + "-journal"; }

std::string SetAsideName(const std::string& path, const std::string& kind) {
  std::string ext = sys::ExtractFileExt(path);
  std::string stem = path.substr(0, path.size() - ext.size());
  std::string base = stem + "." + kind + "-" + dt::FormatDateTime("yyyymmdd-hhnnss", dt::Now());
  std::string name = base + ext;
  // The journal's name is checked as well, so a new pair never lands on an older set-aside
  // journal.
  for (int n = 2; sys::FileExists(name) || sys::FileExists(JournalOf(name)); ++n)
    name = base + "-" + std::to_string(n) + ext;
  return name;
}

bool SetAsideFile(const std::string& path, const std::string& aside) {
  // The journal goes first: while it moves, the file it belongs to stays where it was, so
  // a failure leaves the pair as it found it.
  std::string journal = JournalOf(path);
  bool withJournal = GetFileAttributesA(journal.c_str()) != INVALID_FILE_ATTRIBUTES;
  if (withJournal && !MoveFileExA(journal.c_str(), JournalOf(aside).c_str(), MOVEFILE_WRITE_THROUGH)) return false;
  if (MoveFileExA(path.c_str(), aside.c_str(), MOVEFILE_WRITE_THROUGH)) return true;
  DWORD error = GetLastError();
  // The journal is moved back so the pair is whole again. The error is saved and restored around
  // that move, so the caller sees why the file's own move failed.
  if (withJournal) MoveFileExA(JournalOf(aside).c_str(), journal.c_str(), MOVEFILE_WRITE_THROUGH);
  SetLastError(error);
  return false;
}

bool SetAsideOrphanJournal(const std::string& path) {
  std::string journal = JournalOf(path);
  if (GetFileAttributesA(journal.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
  // The journal alone takes the journal name of a fresh dated name; no database file ever stands
  // beside it.
  return MoveFileExA(journal.c_str(), JournalOf(SetAsideName(path)).c_str(), MOVEFILE_WRITE_THROUGH) != FALSE;
}

std::string FileWriteTimeText(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA info{};
  FILETIME local{};
  SYSTEMTIME t{};
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &info) ||
      !FileTimeToLocalFileTime(&info.ftLastWriteTime, &local) || !FileTimeToSystemTime(&local, &t))
    return "";
  char date[64] = {}, time[64] = {};
  if (!GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &t, nullptr, date, sizeof date)) return "";
  // When the time cannot be formatted, the date alone is returned.
  if (!GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &t, nullptr, time, sizeof time)) return date;
  return std::string(date) + " " + time;
}
