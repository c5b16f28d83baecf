// Bounds checks of bitmap files and packed DIBs, and their headers made plain.
#include "platform/graphics/DibFormat.h"

#include <algorithm>

namespace dib {

namespace {

constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;

uint32_t U32(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }
uint16_t U16(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }
void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back((char)(v >> (8 * i)));
}

// What any of the headers says, and where its masks and palette lie.
struct Header {
  uint32_t size = 0;
  int64_t width = 0, height = 0;  // height negative: rows run top-down
  uint32_t planes = 0, bitCount = 0, compression = kRgb, sizeImage = 0, clrUsed = 0;
  size_t masksAt = 0, maskCount = 0;  // bit masks: offset from the header's start, how many
  size_t paletteAt = 0, entrySize = 4;
  // Palette entries as stored (a packed DIB's bits follow all of them).
  uint64_t StoredColours() const {
    if (entrySize == 3) return bitCount <= 8 ? (1u << bitCount) : 0;
    return bitCount <= 8 ? (clrUsed ? clrUsed : (1u << bitCount)) : clrUsed;
  }
  // Entries a pixel can name: a larger biClrUsed only lists colours no pixel uses.
  uint64_t UsableColours() const {
    if (bitCount > 8) return 0;
    const uint64_t all = 1u << bitCount;
    return clrUsed && clrUsed < all && entrySize == 4 ? clrUsed : all;
  }
};

// False for a header of no known size, or one cut short.
bool ReadHeader(const uint8_t* p, size_t bytes, Header& h) {
  if (!p || bytes < 4) return false;
  h.size = U32(p);
  if (h.size > bytes) return false;
  if (h.size == kCoreHeaderSize) {
    h.width = U16(p + 4);
    h.height = U16(p + 6);
    h.planes = U16(p + 8);
    h.bitCount = U16(p + 10);
    h.entrySize = 3;
    h.paletteAt = h.size;
    return h.bitCount == 1 || h.bitCount == 4 || h.bitCount == 8 || h.bitCount == 24;
  }
  if (h.size < 16) return false;
  // OS/2 2.x headers (16 to 64 bytes, but for the Windows V2 and V3 sizes) share the first
  // fields with BITMAPINFOHEADER; those a short one leaves out are zero.
  const bool os2 = (h.size < kInfoHeaderSize) || h.size == 64;
  auto field = [&](size_t at) { return at + 4 <= h.size ? U32(p + at) : 0; };
  h.width = (int32_t)U32(p + 4);
  h.height = (int32_t)U32(p + 8);
  h.planes = U16(p + 12);
  h.bitCount = U16(p + 14);
  h.compression = field(16);
  h.sizeImage = field(20);
  h.clrUsed = field(32);
  h.masksAt = h.size;
  if (os2) {
    // Their 3 and 4 are Huffman and 24-bit run-length coding, which no system decodes.
    if (h.compression != kRgb && h.compression != kRle8 && h.compression != kRle4) return false;
  } else if (h.compression == kBitFields || h.compression == kAlphaBitFields) {
    // V2 and later headers hold the masks (V3 and later the alpha mask too) themselves.
    h.maskCount = h.compression == kBitFields ? 3 : 4;
    const size_t inside = h.maskCount == 3 ? 52 : 56;
    if (h.size >= inside) h.masksAt = kInfoHeaderSize;
  }
  h.paletteAt = h.masksAt == h.size ? h.size + 4 * h.maskCount : h.size;
  return true;
}

}  // namespace

bool NormalizeInfo(const uint8_t* info, size_t infoBytes, size_t bitsBytes, std::string& normalized, Layout& layout) {
  Header h;
  if (!ReadHeader(info, infoBytes, h)) return false;
  const int64_t width = h.width, height = h.height < 0 ? -h.height : h.height;
  if (width <= 0 || height <= 0 || width * height > kMaxPixels || h.planes != 1) return false;
  const uint32_t bpp = h.bitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  // The masks and the entries a pixel can name must lie inside the header bytes.
  const uint64_t colours = h.UsableColours();
  if (h.masksAt + 4 * h.maskCount > infoBytes || h.paletteAt + colours * h.entrySize > infoBytes) return false;
  uint32_t compression = h.compression, sizeImage = h.sizeImage;
  switch (compression) {
    case kRgb:
    case kBitFields:
    case kAlphaBitFields: {
      if (compression != kRgb && bpp != 16 && bpp != 32) return false;
      compression = compression == kRgb ? kRgb : kBitFields;
      const uint64_t stride = (((uint64_t)width * bpp + 31) / 32) * 4;
      if (stride * height > bitsBytes) return false;
      break;
    }
    case kRle8:
    case kRle4:
      if ((compression == kRle8 && bpp != 8) || (compression == kRle4 && bpp != 4)) return false;
      if (h.height < 0 || sizeImage > bitsBytes) return false;
      // Writers that leave the coded size out: the codes run to the end of the bits.
      if (sizeImage == 0) sizeImage = (uint32_t)bitsBytes;
      if (sizeImage == 0) return false;  // no codes at all: no picture
      break;
    default:
      return false;
  }
  normalized.clear();
  normalized.reserve(kInfoHeaderSize + 12 + colours * 4);
  Put32(normalized, (uint32_t)kInfoHeaderSize);
  Put32(normalized, (uint32_t)width);
  Put32(normalized, (uint32_t)(int32_t)h.height);
  Put32(normalized, 1 | bpp << 16);  // planes, bit count
  Put32(normalized, compression);
  Put32(normalized, sizeImage);
  Put32(normalized, 0);
  Put32(normalized, 0);
  Put32(normalized, (uint32_t)colours);
  Put32(normalized, 0);
  if (compression == kBitFields)
    for (size_t i = 0; i < 3; ++i) Put32(normalized, U32(info + h.masksAt + 4 * i));
  for (uint64_t i = 0; i < colours; ++i) {
    const uint8_t* e = info + h.paletteAt + i * h.entrySize;
    Put32(normalized, (uint32_t)e[0] | (uint32_t)e[1] << 8 | (uint32_t)e[2] << 16);
  }
  layout.width = (int)width;
  layout.height = (int)height;
  return true;
}

bool CheckInfo(const uint8_t* info, size_t infoBytes, size_t bitsBytes, Layout& layout) {
  std::string normalized;
  return NormalizeInfo(info, infoBytes, bitsBytes, normalized, layout);
}

bool FileBitsOffset(std::string_view file, size_t& offBits) {
  const uint8_t* p = (const uint8_t*)file.data();
  if (file.size() < kFileHeaderSize + kCoreHeaderSize || p[0] != 'B' || p[1] != 'M') return false;
  const size_t at = U32(p + 10);
  if (at < kFileHeaderSize + kCoreHeaderSize || at > file.size()) return false;
  offBits = at;
  return true;
}

bool PackedInfoBytes(const uint8_t* data, size_t size, size_t& infoBytes) {
  Header h;
  if (!ReadHeader(data, size, h)) return false;
  const uint64_t bytes = std::max<uint64_t>(h.paletteAt + h.StoredColours() * h.entrySize,
                                            h.masksAt + 4 * h.maskCount);
  if (bytes > size) return false;
  infoBytes = (size_t)bytes;
  return true;
}

}  // namespace dib
