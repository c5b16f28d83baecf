/*
 * String, number, path and file helpers for text in the system's ANSI code page. Conversions
 * between ANSI and UTF-8 go through UTF-16. Every scan that changes case, compares names or looks
 * for a path separator steps over double-byte characters with IsLeadByte, so a trail byte is never
 * taken for a letter or a backslash. Integers parse as decimal or hex, and file reads and writes
 * throw EFileError when they fail.
 */
#include "platform/rtl/SysUtils.h"

#include <windows.h>
#include <shellapi.h>

#include <array>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "platform/rtl/Exception.h"

namespace sys {

// Two calls: the first, with no buffer, gives the UTF-16 length, and the second fills a string of
// that size. Empty input returns early because a zero length makes the conversion call fail.
std::wstring AnsiToWide(std::string_view s) {
  if (s.empty()) return {};
  int n = MultiByteToWideChar(kAnsiCodePage, 0, s.data(), (int)s.size(), nullptr, 0);
  std::wstring w(n, L'\0');
  MultiByteToWideChar(kAnsiCodePage, 0, s.data(), (int)s.size(), w.data(), n);
  return w;
}

std::string WideToAnsi(std::wstring_view w) {
  if (w.empty()) return {};
  int n = WideCharToMultiByte(kAnsiCodePage, 0, w.data(), (int)w.size(), nullptr, 0, nullptr, nullptr);
  std::string s(n, '\0');
  WideCharToMultiByte(kAnsiCodePage, 0, w.data(), (int)w.size(), s.data(), n, nullptr, nullptr);
  return s;
}

static std::wstring Utf8ToWide(std::string_view s) {
  if (s.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), (int)s.size(), nullptr, 0);
  std::wstring w(n, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), (int)s.size(), w.data(), n);
  return w;
}

static std::string WideToUtf8(std::wstring_view w) {
  if (w.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), (int)w.size(), nullptr, 0, nullptr, nullptr);
  std::string s(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), (int)w.size(), s.data(), n, nullptr, nullptr);
  return s;
}

std::string AnsiToUtf8(std::string_view ansi) { return WideToUtf8(AnsiToWide(ansi)); }
std::string Utf8ToAnsi(std::string_view utf8) { return WideToAnsi(Utf8ToWide(utf8)); }

bool IsLeadByte(unsigned char c) {
  // The system's own answer for its ANSI code page, asked once per byte value: the helpers
  // scan every byte of a path or a text.
  static const std::array<bool, 256> lead = [] {
    std::array<bool, 256> t{};
    for (int b = 0; b < 256; ++b) t[(size_t)b] = IsDBCSLeadByteEx(CP_ACP, (BYTE)b) != FALSE;
    return t;
  }();
  return lead[c];
}

// Never splits a double-byte character. With s = 'a', a lead byte, its trail, then 'b': maxBytes 3
// keeps three bytes, and maxBytes 2 keeps only "a".
std::string CutAnsi(std::string_view s, size_t maxBytes) {
  if (s.size() <= maxBytes) return std::string(s);
  size_t i = 0;
  while (i < maxBytes) {
    // A lead byte in the last position has no trail, so it counts as one byte.
    size_t step = (IsLeadByte((unsigned char)s[i]) && i + 1 < s.size()) ? 2 : 1;
    if (i + step > maxBytes) break;
    i += step;
  }
  return std::string(s.substr(0, i));
}

template <class F>
static std::string MapAscii(std::string_view s, F f) {
  std::string r(s);
  for (size_t i = 0; i < r.size(); ++i) {
    unsigned char c = (unsigned char)r[i];
    if (IsLeadByte(c) && i + 1 < r.size()) {
      ++i;  // keep the trail byte, which may look like an ASCII letter
      continue;
    }
    r[i] = (char)f(c);
  }
  return r;
}

static unsigned char FoldAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

std::string LowerCase(std::string_view s) { return MapAscii(s, FoldAscii); }
std::string UpperCase(std::string_view s) {
  return MapAscii(s, [](unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; });
}

// Each CRLF, lone CR or lone LF becomes one lineBreak: "a\r\nb\rc\nd" with "\n" gives
// "a\nb\nc\nd", while "\n\r" counts as two breaks.
std::string UnifyLineBreaks(std::string_view s, std::string_view lineBreak) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c != '\r' && c != '\n') {
      out += c;
      continue;
    }
    if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
    out += lineBreak;
  }
  return out;
}

std::string BlankZeroBytes(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c == '\0') c = ' ';
  return out;
}

// Every byte up to and including the space goes, tabs and control characters too; bytes above 127
// stay.
std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (unsigned char)s[b] <= ' ') ++b;
  while (e > b && (unsigned char)s[e - 1] <= ' ') --e;
  return std::string(s.substr(b, e - b));
}

// LowerCase(a) == LowerCase(b) without making either: property and key look-ups compare
// thousands of names.
bool SameText(std::string_view a, std::string_view b) {
  // Folding maps one byte to one byte, so strings of different lengths can never match.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = (unsigned char)a[i], y = (unsigned char)b[i];
    if (x == y) {
      // Equal lead bytes: the trail bytes are kept as they are, so they must be equal as they are.
      if (IsLeadByte(x) && i + 1 < a.size()) {
        ++i;
        if (a[i] != b[i]) return false;
      }
      continue;
    }
    // A lead byte is no letter: it differs from whatever the other string holds there.
    if (FoldAscii(x) != FoldAscii(y)) return false;
  }
  return true;
}

std::string IntToStr(long long v) { return std::to_string(v); }

// digits is a minimum width: IntToHex(255, 4) gives "00FF", and longer values are not cut.
std::string IntToHex(unsigned long long v, int digits) {
  char buf[32];
  snprintf(buf, sizeof buf, "%0*llX", digits, v);
  return buf;
}

// Accepts an optional sign, then decimal digits, or hex after '$' or "0x". Blanks around the text
// are ignored; anything else fails.
static bool ParseInt(std::string_view s, int& out) {
  std::string t = Trim(s);
  if (t.empty()) return false;
  size_t i = 0;
  bool neg = false;
  if (t[0] == '-' || t[0] == '+') { neg = t[0] == '-'; i = 1; }
  long long v = 0;
  bool hex = false;
  if (i < t.size() && t[i] == '$') { hex = true; ++i; }
  else if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) { hex = true; i += 2; }
  if (i >= t.size()) return false;
  for (; i < t.size(); ++i) {
    char c = t[i];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    v = v * (hex ? 16 : 10) + d;
    // Stops as soon as the value passes 32 bits, so the long long cannot overflow.
    if (v > 0xFFFFFFFFLL) return false;
  }
  if (neg) v = -v;
  // Decimal must fit an int: "2147483648" fails and "-2147483648" passes. Hex may use all 32 bits
  // and wraps, so "$FFFFFFFF" gives -1.
  if (!hex && (v > INT32_MAX || v < INT32_MIN)) return false;
  out = (int)(unsigned)v;
  return true;
}

int StrToIntDef(std::string_view s, int def) {
  int v;
  return ParseInt(s, v) ? v : def;
}

int StrToInt(std::string_view s) {
  int v;
  if (!ParseInt(s, v)) throw EConvertError("'" + std::string(s) + "' is not a valid integer value");
  return v;
}

std::string Format(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  va_list ap2;
  // A va_list can be read only once; the copy serves the second pass after the first one measured
  // the length.
  va_copy(ap2, ap);
  int n = vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  // A negative count (a format vsnprintf rejects) yields an empty string.
  std::string s(n > 0 ? n : 0, '\0');
  // n + 1 lets the terminating zero land in the string's own terminator slot, so all n characters
  // fit.
  if (n > 0) vsnprintf(s.data(), n + 1, fmt, ap2);
  va_end(ap2);
  return s;
}

std::string ParamStr(int index) {
  // Index 0 is the module's own path, not the command line's first word.
  if (index == 0) return ExeName();
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::string r;
  // An index out of range, or a command line that cannot be parsed, gives an empty string.
  if (argv && index > 0 && index < argc) r = WideToAnsi(argv[index]);
  if (argv) LocalFree(argv);
  return r;
}

std::string ExeName() {
  char buf[MAX_PATH * 2];
  DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
  return std::string(buf, n);
}

static size_t LastSeparator(std::string_view p) {
  // A backslash can be the trail byte of a GBK character, so scan by characters.
  size_t last = std::string_view::npos;
  for (size_t i = 0; i < p.size(); ++i) {
    unsigned char c = (unsigned char)p[i];
    if (IsLeadByte(c) && i + 1 < p.size()) { ++i; continue; }
    // ':' counts as well, so "C:name" splits after the drive.
    if (c == '\\' || c == '/' || c == ':') last = i;
  }
  return last;
}

// True when the last character (not merely the last byte) is a backslash or slash.
static bool EndsWithSeparator(std::string_view p) {
  size_t last = std::string_view::npos;
  // last records where each character starts; the path ends in a separator only if the last
  // character starts at the last byte.
  for (size_t i = 0; i < p.size(); ++i) {
    last = i;
    if (IsLeadByte((unsigned char)p[i]) && i + 1 < p.size()) ++i;
  }
  return last != std::string_view::npos && last == p.size() - 1 && (p[last] == '\\' || p[last] == '/');
}

std::string ExtractFilePath(std::string_view path) {
  size_t p = LastSeparator(path);
  // The separator stays with the folder: "C:\a\b.txt" gives "C:\a\".
  return p == std::string_view::npos ? std::string() : std::string(path.substr(0, p + 1));
}

std::string ExtractFileName(std::string_view path) {
  size_t p = LastSeparator(path);
  return std::string(p == std::string_view::npos ? path : path.substr(p + 1));
}

std::string ExtractFileExt(std::string_view path) {
  std::string name = ExtractFileName(path);
  // Only the name is searched, so a dot in a folder is ignored: "C:\x.y\file" has no extension.
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string ChangeFileExt(std::string_view path, std::string_view ext) {
  std::string name = ExtractFileName(path);
  std::string dir = ExtractFilePath(path);
  // Only the last extension is replaced: "d\a.tar.gz" with ".bak" gives "d\a.tar.bak"; a name with
  // no dot just gains ext.
  size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  return dir + name + std::string(ext);
}

std::string IncludeTrailingBackslash(std::string_view path) {
  std::string p(path);
  if (!EndsWithSeparator(p)) p += '\\';
  return p;
}

bool FileExists(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool ForceDirectories(const std::string& path) {
  auto strip = [](std::string p) {
    while (EndsWithSeparator(p)) p.pop_back();
    return p;
  };
  std::string p = strip(path);
  if (p.empty() || DirectoryExists(p)) return true;
  std::string parent = strip(ExtractFilePath(p));
  // Recursion stops at a bare drive such as "C:", which cannot be created, and where the parent
  // comes out equal to the path itself.
  if (!parent.empty() && parent != p && !(parent.size() == 2 && parent[1] == ':'))
    if (!ForceDirectories(parent)) return false;
  // A failed create still counts when the folder exists by then, for example made meanwhile by
  // another process.
  return CreateDirectoryA(p.c_str(), nullptr) || DirectoryExists(p);
}

bool RemoveFile(const std::string& path) {
  // A file that is already absent counts as removed.
  return DeleteFileA(path.c_str()) || !FileExists(path);
}

std::string ReadFileBytes(const std::string& path) {
  // Write sharing lets a file that another process holds open for writing still be read.
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw EFileError("Cannot open file \"" + path + "\"");
  struct Closer {
    HANDLE h;
    ~Closer() { CloseHandle(h); }
  } closer{h};
  std::string data;
  char buf[65536];
  for (;;) {
    DWORD got = 0;
    // A read that fails part way is an error, not a shorter file.
    if (!ReadFile(h, buf, sizeof buf, &got, nullptr)) throw EFileError("Cannot read file \"" + path + "\"");
    // A successful read of zero bytes is end of file.
    if (got == 0) return data;
    data.append(buf, got);
  }
}

void WriteFileBytes(const std::string& path, std::string_view bytes) {
  // CREATE_ALWAYS empties an existing file; no sharing keeps others out until it is closed.
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw EFileError("Cannot create file \"" + path + "\"");
  DWORD put = 0;
  // Empty input makes no write call; a short write counts as a failure.
  bool ok = bytes.empty() || (WriteFile(h, bytes.data(), (DWORD)bytes.size(), &put, nullptr) && put == bytes.size());
  CloseHandle(h);
  if (!ok) throw EFileError("Cannot write file \"" + path + "\"");
}

}  // namespace sys
