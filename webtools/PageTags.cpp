// The tag scanner of the page parser; see PageTags.h. The bytes it looks for ("<", ">",
// quotes, "=", blanks, line ends) are all below 0x40, so none of them can be the second byte
// of a GBK character: the text is read byte by byte.
#include "webtools/PageTags.h"

namespace {

constexpr size_t npos = std::string_view::npos;

bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\f'; }

char Upper(char c) { return c >= 'a' && c <= 'z' ? (char)(c - 32) : c; }

bool ContainsNoCase(std::string_view text, std::string_view word) {
  if (word.empty()) return true;
  for (size_t i = 0; i + word.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < word.size() && Upper(text[i + k]) == Upper(word[k])) ++k;
    if (k == word.size()) return true;
  }
  return false;
}

// The line end (CR or LF, or the text's end) at or after `from`. Positions only grow from
// one call to the next, so the line is scanned once, however many tags stand on it.
class LineEnds {
 public:
  explicit LineEnds(std::string_view text) : text_(text) {}
  size_t At(size_t from) {
    if (from >= end_ || from < start_) {
      start_ = from;
      end_ = from;
      while (end_ < text_.size() && !IsLineEnd(text_[end_])) ++end_;
    }
    return end_;
  }

 private:
  std::string_view text_;
  size_t start_ = 0, end_ = 0;
};

// A tag's name is followed by a blank, "/" or ">"; "<METADATA" is another tag.
bool EndsName(std::string_view text, size_t at) {
  return at < text.size() && (IsBlank(text[at]) || text[at] == '/' || text[at] == '>');
}

// The ">" that ends a tag whose attributes start at `at`, or npos when the line ends first.
// A value is quoted when a quote is its first character; inside it nothing ends the tag.
size_t TagEnd(std::string_view text, size_t at, size_t lineEnd) {
  size_t i = at;
  while (i < lineEnd) {
    char c = text[i];
    if (c == '>') return i;
    if (c != '=') {
      ++i;
      continue;
    }
    ++i;
    while (i < lineEnd && IsBlank(text[i])) ++i;
    if (i < lineEnd && (text[i] == '"' || text[i] == '\'')) {
      size_t close = text.substr(0, lineEnd).find(text[i], i + 1);
      if (close == npos) return npos;
      i = close + 1;
    } else {
      while (i < lineEnd && !IsBlank(text[i]) && text[i] != '>') ++i;
    }
  }
  return npos;
}

}  // namespace

std::string_view FindMetaTag(std::string_view text, std::string_view word) {
  LineEnds lines(text);
  for (size_t pos = text.find("<META"); pos != npos; pos = text.find("<META", pos)) {
    size_t lineEnd = lines.At(pos);
    size_t name = pos + 5;
    size_t end = EndsName(text, name) ? TagEnd(text, name, lineEnd) : npos;
    if (end != npos) {
      std::string_view tag = text.substr(pos, end - pos);
      if (ContainsNoCase(tag, word)) return tag;
      pos = end + 1;
    } else if (EndsName(text, name) || (name < text.size() && IsLineEnd(text[name]))) {
      pos = lineEnd;  // left open: the rest of its line lies inside it
    } else {
      pos = name;
    }
  }
  return {};
}

std::string_view FindTitleTag(std::string_view text) {
  LineEnds lines(text);
  for (size_t pos = text.find("<TITLE"); pos != npos; pos = text.find("<TITLE", pos)) {
    size_t lineEnd = lines.At(pos);
    size_t name = pos + 6;
    if (!EndsName(text, name)) {
      pos = name < text.size() && IsLineEnd(text[name]) ? lineEnd : name;
      continue;
    }
    size_t open = TagEnd(text, name, lineEnd);
    if (open == npos) {
      pos = lineEnd;
      continue;
    }
    // A title's text holds no tags: only its end tag ends it.
    std::string_view line = text.substr(0, lineEnd);
    for (size_t close = line.find("</TITLE", open + 1); close != npos; close = line.find("</TITLE", close + 7)) {
      if (!EndsName(line, close + 7)) continue;
      size_t end = TagEnd(line, close + 7, lineEnd);
      if (end != npos) return text.substr(pos, close + 7 - pos);
      break;
    }
    // Not closed on its line: up to the line's last ">".
    return text.substr(pos, line.rfind('>') - pos);
  }
  return {};
}
