// Parsing and look-ups of the skin ini.
#include "skin/QuickIni.h"

#include <cstdint>

#include "platform/rtl/SysUtils.h"

namespace {
// A head is any trimmed line of at least two characters that starts with "[" and ends with "]", so
// "[]" is a head with an empty name.
bool IsHead(const std::string& t) { return t.size() >= 2 && t.front() == '[' && t.back() == ']'; }
}  // namespace

void TQuickIni::LoadFromStream(std::string_view text) {
  lines_.Clear();
  sections_.Clear();
  heads_.clear();
  names_.clear();
  size_t i = 0;
  while (i < text.size()) {
    size_t end = i;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    std::string line = sys::Trim(text.substr(i, end - i));
    i = end;
    if (i < text.size() && text[i] == '\r') ++i;
    if (i < text.size() && text[i] == '\n') ++i;
    // Blank and comment lines are dropped before Add, so indices in lines_ and names_ count only
    // kept lines and stay equal.
    if (line.empty() || line[0] == ';') continue;
    int at = lines_.Add(line);
    size_t eq = line.find('=');
    // Every kept line, heads included, pushes one name, which keeps names_[k] in step with
    // lines_[k].
    names_.push_back(eq == std::string::npos ? std::string()
                                             : sys::LowerCase(sys::Trim(std::string_view(line).substr(0, eq))));
    if (IsHead(line)) {
      // sections_ keeps every head, repeated ones too, so ReadSections lists duplicates while
      // look-ups use only the first.
      sections_.Add(line, (void*)(intptr_t)at);
      heads_.emplace(sys::LowerCase(line), at);  // the first of equal heads stays
    }
  }
}

const std::string& TQuickIni::LineName(int line) const { return names_[(size_t)line]; }

std::string TQuickIni::LineValue(int line) const {
  const std::string& t = lines_[line];
  size_t eq = t.find('=');
  // The value is everything after the first "=", trimmed: "key = a=b" gives "a=b".
  return eq == std::string::npos ? std::string() : sys::Trim(std::string_view(t).substr(eq + 1));
}

bool TQuickIni::IsSection(int line) const { return IsHead(lines_[line]); }

int TQuickIni::SectionLine(const std::string& section) const {
  // Folded the same way heads were folded at load, so "Main" finds "[MAIN]"; spaces inside the
  // brackets are not trimmed, so "[ Main ]" is not found as "Main".
  auto it = heads_.find(sys::LowerCase("[" + section + "]"));
  return it == heads_.end() ? -1 : it->second;
}

std::string TQuickIni::ReadString(const std::string& section, const std::string& key, const std::string& def) const {
  if (lines_.Count() == 0) return def;
  const int head = SectionLine(section);
  if (head < 0) return def;
  const std::string folded = sys::LowerCase(key);
  // The scan stops at the next head, so only the first occurrence of a section is searched, and
  // keys above the first head are never reached.
  for (int i = head + 1; i < lines_.Count() && !IsSection(i); ++i) {
    if (LineName(i) == folded) {
      std::string v = LineValue(i);
      // An empty value ends the search with def; a later line with the same key is not consulted.
      return v.empty() ? def : v;
    }
  }
  return def;
}

int TQuickIni::ReadInteger(const std::string& section, const std::string& key, int def) const {
  std::string s = ReadString(section, key, "");
  // "0x1F" is rewritten to the "$1F" form so a single parse handles both hex spellings; a bare
  // "0x" is left as it is and yields def.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s = "$" + s.substr(2);
  return sys::StrToIntDef(s, def);
}

void TQuickIni::ReadSections(TStringList& list) const {
  list.Clear();
  for (const auto& it : sections_) {
    std::string t = sys::Trim(it.text);
    // The first and last characters (the brackets) are cut off and the rest trimmed, so "[ Main ]"
    // lists as "Main".
    list.Add(sys::Trim(t.size() >= 2 ? t.substr(1, t.size() - 2) : std::string()));
  }
}
