// Parsing and bounds checking of the archive layout.
#include "skin/SkinArchive.h"

namespace skinarchive {

namespace {
// Reads a little-endian u32 at `at`; the caller must make sure four bytes exist there.
uint32_t U32(std::string_view s, size_t at) {
  const unsigned char* p = (const unsigned char*)s.data() + at;
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
}  // namespace

std::vector<std::string> SplitNames(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      lines.emplace_back(text.substr(start, i - start));
      // CR LF ends one line, but CR CR or LF LF end two: "a\r\n\nb" gives "a", "", "b".
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  // A text ending in a line break adds no empty name after it.
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

size_t CountNames(std::string_view text, size_t limit) {
  size_t count = 0, start = 0;
  // Uses the same counting rules as SplitNames, so both agree, and stops as soon as the count
  // passes limit.
  for (size_t i = 0; i < text.size() && count <= limit; ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      ++count;
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  if (count <= limit && start < text.size()) ++count;
  return count;
}

ParseError Parse(std::string_view archive, Index& index) {
  // The index is cleared first, so on any error the caller holds an empty index.
  index = Index{};
  if (archive.size() < kHeaderSize) return ParseError::Damaged;
  if (U32(archive, 0) != kFormatMark) return ParseError::WrongMark;
  const uint64_t nameBytes = U32(archive, 4);
  // The subtraction cannot wrap, since the size is already known to be at least kHeaderSize.
  if (nameBytes > archive.size() - kHeaderSize) return ParseError::Damaged;
  const std::string_view nameList = archive.substr(kHeaderSize, (size_t)nameBytes);
  // Counted before anything is split: a list of a million empty names costs nothing.
  if (CountNames(nameList, kMaxMembers) > kMaxMembers) return ParseError::Damaged;
  std::vector<std::string> names = SplitNames(nameList);
  const uint64_t tableAt = kHeaderSize + nameBytes;
  // Worked in 64 bits so a name length near 4 GiB plus four bytes per name cannot wrap past the
  // check below.
  const uint64_t dataAt = tableAt + 4 * (uint64_t)names.size();
  if (dataAt > archive.size()) return ParseError::Damaged;
  std::vector<uint32_t> sizes(names.size());
  uint64_t total = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    // Every table entry lies below dataAt, which was checked against the archive size, so each
    // 4-byte read is inside it.
    sizes[i] = U32(archive, (size_t)(tableAt + 4 * i));
    total += sizes[i];
  }
  // Up to kMaxMembers u32 sizes sum without overflow in 64 bits.
  if (total > archive.size() - dataAt) return ParseError::Damaged;
  index.names = std::move(names);
  index.sizes = std::move(sizes);
  index.dataOffset = (size_t)dataAt;
  return ParseError::None;
}

}  // namespace skinarchive
