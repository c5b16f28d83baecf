// Loading the archive of a packed skin and looking members up.
#include "skin/SkinReader.h"

#include <windows.h>

#include "platform/rtl/Seams.h"
#include "platform/rtl/SysUtils.h"
#include "skin/SkinArchive.h"
#include "skin/SkinLzh.h"

const char* const kOldSkinFormatMessage = "Old skin format\rPlease use a skin of the current format.";

void ShowOldSkinFormat() {
  std::string title = sys::ChangeFileExt(sys::ExtractFileName(sys::ExeName()), "");
  seams::Dialogs().Ask(nullptr, kOldSkinFormatMessage, title, MB_OK | MB_ICONINFORMATION);
}

// Decoding and parsing both finish before any member is touched, so on a failure the reader keeps
// its previous archive. Names are stored in lower case so that Find can compare them against a
// folded name. Each offset is the running sum of the sizes before it: sizes 10, 4 and 7 give
// offsets 0, 10 and 14.
bool TSkinReader::Load(std::string_view packed) {
  std::string archive;
  skinarchive::Index index;
  if (!TLZH::Decode(packed, archive) || skinarchive::Parse(archive, index) != skinarchive::ParseError::None) {
    ShowOldSkinFormat();
    return false;
  }
  names_.Clear();
  for (const std::string& n : index.names) names_.Add(sys::LowerCase(n));
  sizes_ = std::move(index.sizes);
  offsets_.assign(sizes_.size(), 0);
  for (size_t i = 1; i < sizes_.size(); ++i) offsets_[i] = offsets_[i - 1] + sizes_[i - 1];
  // The header is copied out before the archive is moved into data_. Reversing these two steps
  // would read from a moved-from string.
  header_ = archive.substr(0, skinarchive::kHeaderSize);
  dataOffset_ = index.dataOffset;
  data_ = std::move(archive);  // members are read from dataOffset_ on
  return true;
}

// This is a linear scan, and the lowest index wins when two names match.
int TSkinReader::Find(const std::string& name) const {
  const std::string folded = sys::LowerCase(name);
  for (int i = 0; i < names_.Count(); ++i)
    if (names_[i] == folded) return i;
  return -1;
}

std::string_view TSkinReader::Member(int i) const {
  // at() throws std::out_of_range for a bad index. This includes -1, which becomes a huge size_t.
  return std::string_view(data_).substr(dataOffset_ + offsets_.at((size_t)i), sizes_.at((size_t)i));
}

void TSkinReader::ExtractFile(const std::string& name, std::string& target) const {
  target.clear();
  if (int i = Find(name); i >= 0) target.assign(Member(i));
}

// The fragment is not folded while the stored names are lower case, so a fragment containing
// upper-case letters never matches.
int TSkinReader::FindLike(const std::string& fragment) const {
  for (int i = 0; i < names_.Count(); ++i)
    if (names_[i].find(fragment) != std::string::npos) return i;
  return -1;
}

void TSkinReader::ExtractFileLike(const std::string& fragment, std::string& target, std::string& name) const {
  target.clear();
  if (int i = FindLike(fragment); i >= 0) {
    target.assign(Member(i));
    name = names_[i];
  }
}
