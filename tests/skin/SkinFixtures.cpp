// Skin test helpers.
#include "tests/skin/SkinFixtures.h"

#include "platform/rtl/SysUtils.h"
#include "tools/skinpack/SkinPacker.h"

namespace skintest {

std::string BuildSkin(const std::string& name) { return sys::ReadFileBytes(std::string(KARV_SKINS_DIR) + "/" + name); }

std::string Pack(const std::string& ini, const std::vector<std::pair<std::string, std::string>>& members) {
  std::vector<skinpack::Member> all{{"test.ini", ini}};
  for (const auto& [name, bytes] : members) all.push_back({name, bytes});
  return skinpack::Encode(skinpack::BuildArchive(all));
}

std::string Bmp(int w, int h, const std::function<uint32_t(int, int)>& colour) {
  skinart::Image img(w, h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.At(x, y) = colour(x, y);
  return skinart::WriteBmp(img);
}

std::string Os2Bmp(int w, int h, const std::function<uint32_t(int, int)>& colour) {
  auto put = [](std::string& s, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s.push_back((char)(v >> (8 * i)));
  };
  const uint32_t stride = ((uint32_t)w * 3 + 3) & ~3u;
  std::string s = "BM";
  put(s, 14 + 12 + stride * (uint32_t)h, 4);
  put(s, 0, 4);
  put(s, 14 + 12, 4);
  put(s, 12, 4);  // BITMAPCOREHEADER: size, then 16-bit width, height, planes, bit count
  put(s, (uint32_t)w, 2);
  put(s, (uint32_t)h, 2);
  put(s, 1, 2);
  put(s, 24, 2);
  for (int y = h - 1; y >= 0; --y) {
    std::string row;
    for (int x = 0; x < w; ++x) put(row, colour(x, y), 3);  // blue, green, red
    row.resize(stride, '\0');
    s += row;
  }
  return s;
}

AddressSpaceHeld::AddressSpaceHeld(size_t block) {
  held_.reserve(1u << 16);  // no growth while the room runs out
  while (held_.size() < held_.capacity())
    if (void* p = VirtualAlloc(nullptr, block, MEM_RESERVE, PAGE_NOACCESS)) held_.push_back(p);
    else break;
}

AddressSpaceHeld::~AddressSpaceHeld() {
  for (void* p : held_) VirtualFree(p, 0, MEM_RELEASE);
}

uint32_t Rgb(const TBitmap& b, int x, int y) {
  COLORREF c = b.PixelAt(x, y);
  return (uint32_t)GetRValue(c) << 16 | (uint32_t)GetGValue(c) << 8 | GetBValue(c);
}

void Fill(TBitmap& b, int w, int h, uint32_t rgb) {
  b.SetSize(w, h);
  for (int y = 0; y < h; ++y) {
    uint8_t* p = b.ScanLine(y);
    for (int x = 0; x < w; ++x, p += 3) {
      p[0] = (uint8_t)rgb;
      p[1] = (uint8_t)(rgb >> 8);
      p[2] = (uint8_t)(rgb >> 16);
    }
  }
}

}  // namespace skintest
