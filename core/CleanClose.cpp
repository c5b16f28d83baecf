#include "core/CleanClose.h"

#include <windows.h>

#include <cstdio>


namespace {

std::string NotePath(const std::string& path) { return path + ".closed"; }

// Size, last write and SQLite's change counter (bytes 24 to 27 of its header) as one line;
// "" when the file cannot be read. The counter changes with every commit even where the
// file system keeps the time of the last write coarsely or late.
std::string Fingerprint(const std::string& path) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return {};
  BY_HANDLE_FILE_INFORMATION info{};
  unsigned char header[28] = {};
  DWORD got = 0;
  bool ok = GetFileInformationByHandle(h, &info) && ReadFile(h, header, sizeof header, &got, nullptr) &&
            got == sizeof header;
  CloseHandle(h);
  if (!ok) return {};
  unsigned long long size = ((unsigned long long)info.nFileSizeHigh << 32) | info.nFileSizeLow;
  unsigned long long written =
      ((unsigned long long)info.ftLastWriteTime.dwHighDateTime << 32) | info.ftLastWriteTime.dwLowDateTime;
  unsigned long counter = (unsigned long)header[24] << 24 | (unsigned long)header[25] << 16 |
                          (unsigned long)header[26] << 8 | header[27];
  char line[80];
  std::snprintf(line, sizeof line, "%llu %llu %lu\n", size, written, counter);
  return line;
}

std::string ReadNote(const std::string& note) {
  HANDLE h = CreateFileA(note.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return {};
  char text[80];
  DWORD got = 0;
  bool ok = ReadFile(h, text, sizeof text, &got, nullptr);
  CloseHandle(h);
  return ok ? std::string(text, got) : std::string();
}

}  // namespace

bool UnchangedSinceCleanClose(const std::string& path) {
  std::string now = Fingerprint(path);
  return !now.empty() && ReadNote(NotePath(path)) == now;
}

void NoteCleanClose(const std::string& path) {
  std::string note = NotePath(path);
  std::string now = Fingerprint(path);
  if (now.empty()) {
    DeleteFileA(note.c_str());
    return;
  }
  // A note cut short by a crash matches nothing: the whole line must be there.
  HANDLE h = CreateFileA(note.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  DWORD put = 0;
  bool ok = WriteFile(h, now.data(), (DWORD)now.size(), &put, nullptr) && put == now.size();
  CloseHandle(h);
  if (!ok) DeleteFileA(note.c_str());
}
