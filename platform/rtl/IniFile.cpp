#include "platform/rtl/IniFile.h"

#include <windows.h>

#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "platform/rtl/SysUtils.h"

namespace {

// A double-zero-terminated list the profile functions fill, as strings; the buffer grows
// until the list fits.
template <class Fill>
std::vector<std::string> ProfileList(Fill fill) {
  std::vector<char> buf(2048);
  DWORD n;
  while ((n = fill(buf.data(), (DWORD)buf.size())) >= buf.size() - 2) buf.resize(buf.size() * 4);
  std::vector<std::string> items;
  for (const char* p = buf.data(); p < buf.data() + n && *p; p += strlen(p) + 1) items.emplace_back(p);
  return items;
}

using Snapshot = std::map<std::pair<std::string, std::string>, std::string>;  // (section, key) upper-cased

std::pair<std::string, std::string> Slot(const std::string& section, const std::string& key) {
  return {sys::UpperCase(section), sys::UpperCase(key)};
}

// Every value the file holds, as the profile functions read it.
Snapshot Read(const TIniFile& ini) {
  Snapshot values;
  const char* file = ini.FileName().c_str();
  auto sections = ProfileList([&](char* b, DWORD n) { return GetPrivateProfileSectionNamesA(b, n, file); });
  for (const std::string& section : sections) {
    auto keys = ProfileList(
        [&](char* b, DWORD n) { return GetPrivateProfileStringA(section.c_str(), nullptr, "", b, n, file); });
    for (const std::string& key : keys) values.emplace(Slot(section, key), ini.ReadString(section, key, ""));
  }
  return values;
}

// A value as the profile functions give it back: without the blanks around it and without
// one pair of quotes around the whole.
std::string AsRead(const std::string& value) {
  std::string v = sys::Trim(value);
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  return v;
}

// Drops what the platform keeps of the file in memory (Wine keeps the parsed file and
// writes it whole on every change), so the next read sees the file itself.
void ForgetCached(const std::string& file) { WritePrivateProfileStringA(nullptr, nullptr, nullptr, file.c_str()); }

// A file beside the ini file, removed with the object unless it has been moved into place.
class Copy {
 public:
  explicit Copy(const std::string& of) {
    char name[MAX_PATH + 16];
    std::string folder = sys::ExtractFilePath(of);
    if (GetTempFileNameA(folder.empty() ? "." : folder.c_str(), "ini", 0, name)) path_ = name;
  }
  ~Copy() {
    if (path_.empty()) return;
    DWORD e = GetLastError();
    ForgetCached(path_);
    // Whatever attributes it took from the file, it goes.
    SetFileAttributesA(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(path_.c_str());
    SetLastError(e);
  }
  Copy(const Copy&) = delete;
  Copy& operator=(const Copy&) = delete;
  const std::string& Path() const { return path_; }
  void Placed() { path_.clear(); }

 private:
  std::string path_;
};

bool Fail(DWORD error) {
  SetLastError(error);
  return false;
}

}  // namespace

std::string TIniFile::ReadString(const std::string& section, const std::string& key, const std::string& def) const {
  std::vector<char> buf(2048);
  for (;;) {
    DWORD n = GetPrivateProfileStringA(section.c_str(), key.c_str(), def.c_str(), buf.data(), (DWORD)buf.size(),
                                       fileName_.c_str());
    if (n < buf.size() - 1) return std::string(buf.data(), n);
    buf.resize(buf.size() * 4);
  }
}

int TIniFile::ReadInteger(const std::string& section, const std::string& key, int def) const {
  return sys::StrToIntDef(ReadString(section, key, ""), def);
}

bool TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  return WriteValues({{section, key, value}});
}

bool TIniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
  return WriteString(section, key, sys::IntToStr(value));
}

bool TIniFile::WriteValues(const std::vector<TIniValue>& values) {
  // The profile functions rewrite the whole file, and a disk that fills up meanwhile cuts it
  // short without an error. So the change goes to a copy, which is read back before it
  // replaces the file: the file is either the old one or the new one, never part of either.
  DWORD attributes = GetFileAttributesA(fileName_.c_str());
  bool existed = attributes != INVALID_FILE_ATTRIBUTES;
  // A read-only file is not written, as the profile functions themselves would not.
  if (existed && (attributes & FILE_ATTRIBUTE_READONLY)) return Fail(ERROR_ACCESS_DENIED);
  Copy copy(fileName_);
  if (copy.Path().empty()) return false;
  // The copy takes the file's attributes with its text; only the text is wanted.
  if (existed && (!CopyFileA(fileName_.c_str(), copy.Path().c_str(), FALSE) ||
                  !SetFileAttributesA(copy.Path().c_str(), FILE_ATTRIBUTE_NORMAL)))
    return false;
  Snapshot expected = existed ? Read(*this) : Snapshot{};
  SetLastError(ERROR_SUCCESS);
  for (const TIniValue& v : values) {
    if (!WritePrivateProfileStringA(v.Section.c_str(), v.Key.c_str(), v.Value.c_str(), copy.Path().c_str()))
      return false;
    expected[Slot(v.Section, v.Key)] = AsRead(v.Value);
  }
  // A write the disk refused in part is reported here, if at all.
  DWORD writeError = GetLastError();
  ForgetCached(copy.Path());
  if (Read(TIniFile(copy.Path())) != expected)
    return Fail(writeError == ERROR_SUCCESS || writeError == ERROR_ALREADY_EXISTS ? ERROR_DISK_FULL : writeError);
  HANDLE h = CreateFileA(copy.Path().c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  BOOL flushed = FlushFileBuffers(h);
  DWORD flushError = GetLastError();
  CloseHandle(h);
  if (!flushed) return Fail(flushError);
  if (!MoveFileExA(copy.Path().c_str(), fileName_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return false;
  copy.Placed();
  ForgetCached(fileName_);
  return true;
}

bool TIniFile::ValueExists(const std::string& section, const std::string& key) const {
  // A default no value can hold tells absence from an empty value.
  return ReadString(section, key, "\x01\x02") != "\x01\x02";
}

bool TIniFile::SectionExists(const std::string& section) const {
  std::vector<char> buf(4096);
  DWORD n = GetPrivateProfileSectionA(section.c_str(), buf.data(), (DWORD)buf.size(), fileName_.c_str());
  return n > 0;
}
