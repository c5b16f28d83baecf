// An ini file over the platform's profile functions: section and key names match without
// regard to case, values are strings.
// Holds only the file's name; every call reads or writes the file itself, so two objects on one
// file stay in step.
// Writing never leaves the file cut short: the change is made to a copy beside the file, and
// the copy takes the file's place only once it is known to hold every value (see WriteValues).
#pragma once
#include <string>
#include <vector>

struct TIniValue {
  std::string Section;
  std::string Key;
  std::string Value;
};

class TIniFile {
 public:
  explicit TIniFile(std::string fileName) : fileName_(std::move(fileName)) {}
  const std::string& FileName() const { return fileName_; }

  std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
  int ReadInteger(const std::string& section, const std::string& key, int def) const;
  // Each is WriteValues with one value.
  bool WriteString(const std::string& section, const std::string& key, const std::string& value);
  bool WriteInteger(const std::string& section, const std::string& key, int value);
  // Writes the values in order, all or none: true once the file holds them and everything
  // it held before; false leaves the file exactly as it was, with GetLastError telling why
  // (ERROR_DISK_FULL for a disk that took only part of the copy).
  bool WriteValues(const std::vector<TIniValue>& values);
  bool ValueExists(const std::string& section, const std::string& key) const;
  bool SectionExists(const std::string& section) const;

 private:
  std::string fileName_;
};
