// Nine-part painting, frames, transparent copies and regions on DIB sections, with the coded
// skin; the image operations; bitmap files of other depths.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include <cstring>
#include <string>
#include <vector>

#include "skin/SkinBitmaps.h"
#include "skin/SkinObjects.h"
#include "skin/SkinPaint.h"
#include "tests/skin/SkinFixtures.h"
#include "tools/skinpack/CodedColours.h"

using codedskin::Colour;
using skintest::Fill;
using skintest::Rgb;

namespace {

// Fixture for the tests that paint from the coded skin: SetUp loads `coded.skin` into `m` before
// each test, and the ASSERT there ends the test at once if the skin fails to load.
struct CodedPaint : testing::Test {
  void SetUp() override { ASSERT_TRUE(LoadSkinModel(m, skintest::BuildSkin("coded.skin"))); }
  TSkinModel m;
};

// Compares two images row by row over `Width() * 3` bytes, so it assumes 24-bit rows and ignores
// the padding bytes at each row's end; images of different size are never equal.
bool SamePixels(const TBitmap& a, const TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    if (std::memcmp(a.ScanLine(y), b.ScanLine(y), (size_t)a.Width() * 3)) return false;
  return true;
}

// A one-frame strip 10 x 10 with 2-pixel margins whose centre pixels tell their column.
TBitmap& GradientStrip() {
  // Static, so the strip is built on the first call and the same object is handed to every later
  // caller; a test that alters it changes it for the tests after it.
  static TBitmap b;
  if (b.Empty()) {
    EXPECT_TRUE(b.LoadFromBytes(skintest::Bmp(10, 10, [](int x, int y) {
      bool centre = x >= 2 && x < 8 && y >= 2 && y < 8;
      // Centre columns rise by 0x10 per column, from 0x102030 at x = 2 to 0x102080 at x = 7, so a
      // read pixel tells which source column it came from; the 2-pixel margins are all 0x0000FF.
      return centre ? 0x102030u + (uint32_t)(x - 2) * 0x10 : 0x0000FFu;
    })));
  }
  return b;
}

}  // namespace

namespace {
// Writes `v` little-endian: low byte first, then high byte.
void Put16(std::string& s, uint16_t v) { s += (char)v, s += (char)(v >> 8); }
// Little-endian 32-bit value as two 16-bit halves, low half first.
void Put32(std::string& s, uint32_t v) { Put16(s, (uint16_t)v), Put16(s, (uint16_t)(v >> 16)); }
// A 3 x 2 bitmap file: pixels (x, y) of 0xRRGGBB rows[y][x], rows padded to four bytes.
std::string BmpFile(int bits, bool topDown, const uint32_t rows[2][3]) {
  // Colours the 8-bit file indexes; a pixel not in this list would get index 4, past the table.
  const uint32_t palette[4] = {0x102030, 0x405060, 0x708090, 0xA0B0C0};
  std::string pixels;
  for (int r = 0; r < 2; ++r) {
    // A top-down file stores row 0 first; a bottom-up one stores row 1 first, so both describe the
    // same picture.
    const int y = topDown ? r : 1 - r;
    std::string row;
    for (int x = 0; x < 3; ++x) {
      // The low byte of 0xRRGGBB is blue, so the bytes come out blue, green, red as the file
      // format stores them; 8-bit pixels are one palette index each. Rows then pad to 12 bytes (24
      // bits) or 4 bytes (8 bits).
      if (bits == 24) row += (char)rows[y][x], row += (char)(rows[y][x] >> 8), row += (char)(rows[y][x] >> 16);
      else row += (char)(std::find(palette, palette + 4, rows[y][x]) - palette);
    }
    while (row.size() % 4) row += '\0';
    pixels += row;
  }
  // Pixels start after the 14-byte file header and the 40-byte info header, plus 16 palette bytes
  // for 8 bits: offset 54 for 24 bits, 70 for 8 bits.
  const uint32_t paletteBytes = bits == 8 ? 4 * 4 : 0, offBits = 14 + 40 + paletteBytes;
  std::string f = "BM";
  // File header: total file size, four reserved zero bytes, then the offset of the pixel bits.
  Put32(f, offBits + (uint32_t)pixels.size()), Put32(f, 0), Put32(f, offBits);
  // Info header: its size 40, width 3, then height, where a negative height (-2) marks rows stored
  // top-down, one plane and the bit count.
  Put32(f, 40), Put32(f, 3), Put32(f, topDown ? (uint32_t)-2 : 2u), Put16(f, 1), Put16(f, (uint16_t)bits);
  // No compression, the byte count of the bits, and 2835 pixels per metre in both directions.
  Put32(f, 0), Put32(f, (uint32_t)pixels.size()), Put32(f, 2835), Put32(f, 2835);
  // Colours used: 4 for the paletted file, 0 otherwise.
  Put32(f, bits == 8 ? 4 : 0), Put32(f, 0);
  // Each entry written as a 32-bit 0xRRGGBB lands in the file as blue, green, red, 0.
  for (uint32_t i = 0; i < paletteBytes / 4; ++i) Put32(f, palette[i]);
  return f + pixels;
}
}  // namespace

TEST(BitmapFiles, BottomUpTopDownAndPalettedFilesGiveTheSamePixels) {
  const uint32_t rows[2][3] = {{0x102030, 0x405060, 0x708090}, {0xA0B0C0, 0x102030, 0x708090}};
  // Bottom-up 24-bit, top-down 24-bit and bottom-up paletted 8-bit; each must decode to the same
  // `rows`.
  for (auto [bits, topDown] : {std::pair{24, false}, std::pair{24, true}, std::pair{8, false}}) {
    TBitmap b;
    ASSERT_TRUE(b.LoadFromBytes(BmpFile(bits, topDown, rows))) << bits << topDown;
    ASSERT_EQ(b.Width(), 3);
    ASSERT_EQ(b.Height(), 2);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(skintest::Rgb(b, x, y), rows[y][x]) << bits << topDown << " at " << x << "," << y;
  }
}

namespace {
// A 3 x 2 bitmap file made by hand: `header` (its size field first), `table` (palette and
// whatever a writer puts before the bits) and the pixels of `rows` as `bits` bits each
// (8: indexes into `palette`), bottom-up, rows padded to four bytes.
std::string DibFile(const std::string& header, const std::string& table, int bits, const uint32_t rows[2][3],
                    const std::vector<uint32_t>& palette = {}) {
  // Always bottom-up: row 1 is written first, row 0 last.
  std::string pixels;
  for (int y = 1; y >= 0; --y) {
    std::string row;
    for (int x = 0; x < 3; ++x) {
      const uint32_t c = rows[y][x];
      // 8 bits: one palette index per pixel. Other depths write `bits / 8` bytes, blue, green and
      // red first; a fourth byte (32 bits) is 0. A 3-pixel row is 4 bytes at 8 bits, 9 padded to
      // 12 at 24, and 12 at 32.
      if (bits == 8) row += (char)(std::find(palette.begin(), palette.end(), c) - palette.begin());
      else for (int i = 0; i < bits / 8; ++i) row += (char)(i < 3 ? c >> (8 * i) : 0);
    }
    while (row.size() % 4) row += '\0';
    pixels += row;
  }
  // The bits follow straight after header and table; for the 12-byte core header with no table
  // that is 14 + 12 = 26.
  const uint32_t off = 14 + (uint32_t)(header.size() + table.size());
  std::string f = "BM";
  Put32(f, off + (uint32_t)pixels.size()), Put32(f, 0), Put32(f, off);
  // Only the 14-byte file header is made here; the header's own fields must match `bits` and the
  // table the caller gives.
  return f + header + table + pixels;
}

// A BITMAPINFOHEADER-shaped header of `size` bytes (OS/2 2.x and the later Windows ones
// share its first 40 bytes; a shorter one is cut there).
std::string InfoHeader(uint32_t size, int bits, uint32_t compression, uint32_t sizeImage, uint32_t clrUsed) {
  // Always writes the 40-byte layout: width 3, positive height 2 (bottom-up), one plane, and the
  // given bit count, compression, image size and colours used.
  std::string h;
  Put32(h, size), Put32(h, 3), Put32(h, 2), Put16(h, 1), Put16(h, (uint16_t)bits);
  Put32(h, compression), Put32(h, sizeImage), Put32(h, 2835), Put32(h, 2835), Put32(h, clrUsed), Put32(h, 0);
  // Pads with zeros up to 64 or 124 bytes, or cuts to `size`; at 16 bytes only the size, width,
  // height, planes and bit count remain.
  h.resize(size, '\0');
  return h;
}

// Table of `count` entries taking `colours` in order and then 0x0000FF for every entry past them;
// entries are blue, green, red, with a zero fourth byte when `entrySize` is 4.
std::string Entries(const std::vector<uint32_t>& colours, size_t count, int entrySize) {
  std::string t;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t c = i < colours.size() ? colours[i] : 0x0000FF;
    t += (char)c, t += (char)(c >> 8), t += (char)(c >> 16);
    if (entrySize == 4) t += '\0';
  }
  return t;
}
}  // namespace

TEST(BitmapFiles, EveryDeviceIndependentBitmapHeaderLoads) {
  const uint32_t rows[2][3] = {{0x102030, 0x405060, 0x708090}, {0xA0B0C0, 0x102030, 0x708090}};
  const std::vector<uint32_t> palette = {0x102030, 0x405060, 0x708090, 0xA0B0C0};
  // The core header is 12 bytes: its size, then width, height, planes and bit count as 16-bit
  // fields.
  std::string core;  // BITMAPCOREHEADER: 16-bit width, height, planes and bit count
  Put32(core, 12), Put16(core, 3), Put16(core, 2), Put16(core, 1), Put16(core, 24);
  // The first 10 bytes stop before the bit count, so appending 8 gives the same header at 8 bits.
  std::string core8 = core.substr(0, 10);
  Put16(core8, 8);
  // Run-length codes of the two rows, bottom row first: pairs of count and index.
  std::string rle;
  // Encoded mode: each pixel becomes a run of count 1 and its index, and `0, 0` ends each row.
  for (int y = 1; y >= 0; --y) {
    for (int x = 0; x < 3; ++x) rle += '\1', rle += (char)(std::find(palette.begin(), palette.end(), rows[y][x]) - palette.begin());
    rle += std::string("\0\0", 2);
  }
  // `0, 1` ends the bitmap.
  rle += std::string("\0\1", 2);
  // Compression 1 is 8-bit run-length coding; image size 0 leaves the loader to find the end of
  // the codes itself, and 4 colours are listed.
  const std::string rleHeader = InfoHeader(40, 8, 1, 0, 4);  // no coded size written
  struct Case {
    const char* what;
    std::string file;
  } cases[] = {
      {"OS/2 core header, 24 bits", DibFile(core, "", 24, rows)},
      {"OS/2 core header, 8 bits, three-byte entries", DibFile(core8, Entries(palette, 256, 3), 8, rows, palette)},
      {"OS/2 2.x header of 64 bytes", DibFile(InfoHeader(64, 8, 0, 0, 4), Entries(palette, 4, 4), 8, rows, palette)},
      {"OS/2 2.x header of 16 bytes", DibFile(InfoHeader(16, 24, 0, 0, 0), "", 24, rows)},
      {"24 bits with a colour table of 300", DibFile(InfoHeader(40, 24, 0, 0, 300), Entries({}, 300, 4), 24, rows)},
      {"32 bits with biClrUsed 1000", DibFile(InfoHeader(40, 32, 0, 0, 1000), Entries({}, 1000, 4), 32, rows)},
      {"V5 header, 24 bits", DibFile(InfoHeader(124, 24, 0, 0, 0), "", 24, rows)},
      {"8 bits listing 300 colours", DibFile(InfoHeader(40, 8, 0, 0, 300), Entries(palette, 300, 4), 8, rows, palette)},
      {"run-length coded without its size", "BM" + std::string(12, '\0') + rleHeader + Entries(palette, 4, 4) + rle},
  };
  // The run-length file's header fields by hand: its size and where its codes start.
  std::string& rleFile = cases[8].file;
  // The run-length file's bits start after 14 + 40 header bytes and 4 four-byte entries: offset
  // 70. Its file header was left as 12 zero bytes and is filled in here: bytes 2 to 5 hold the
  // file size, bytes 10 to 13 the offset.
  const uint32_t rleOff = 14 + 40 + 16;
  for (int i = 0; i < 4; ++i) {
    rleFile[2 + i] = (char)((rleOff + rle.size()) >> (8 * i));
    rleFile[10 + i] = (char)(rleOff >> (8 * i));
  }
  // Every header kind, table size and coding above must give the same 3 x 2 pixels.
  for (const Case& c : cases) {
    TBitmap b;
    ASSERT_TRUE(b.LoadFromBytes(c.file)) << c.what;
    ASSERT_EQ(b.Width(), 3) << c.what;
    ASSERT_EQ(b.Height(), 2) << c.what;
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(Rgb(b, x, y), rows[y][x]) << c.what << " at " << x << "," << y;
  }
  // What no system decodes stays refused: OS/2 Huffman coding, a core header of 16 bits.
  std::string core16 = core.substr(0, 10);
  Put16(core16, 16);
  TBitmap b;
  // A 64-byte header at 1 bit with compression 3.
  EXPECT_FALSE(b.LoadFromBytes(DibFile(InfoHeader(64, 1, 3, 0, 0), "", 24, rows)));
  EXPECT_FALSE(b.LoadFromBytes(DibFile(core16, "", 24, rows)));
  // Cut to 30 bytes the file keeps its 26 header bytes and only 4 of the 24 pixel bytes.
  EXPECT_FALSE(b.LoadFromBytes(DibFile(core, "", 24, rows).substr(0, 30))) << "bits cut short";
}

TEST_F(CodedPaint, EachPartLandsWhereItShould) {
  // The buttons strip, per its comment, is five 24 x 22 frames with 3-pixel margins; count 5 and
  // index 2 take the second frame.
  TBitmap& strip = m.Buttons->Bitmap;  // 5 frames of 24 x 22, margins 3
  // Each probe pixel names one of nine parts, numbered row by row: 0 to 2 along the top, 3 to 5
  // across the middle (4 the centre), 6 to 8 along the bottom. In 60 x 40 the corners are x 0..2
  // and 57..59, y 0..2 and 37..39, and the probes sit on the boundaries between parts.
  auto b = BuildNinePart(RECT{0, 0, 60, 40}, strip, m.Buttons->Margins(), false, false, 5, 2);
  ASSERT_TRUE(b);
  ASSERT_EQ(b->Width(), 60);
  struct Probe {
    int x, y, part;
  } probes[] = {{0, 0, 0}, {2, 2, 0}, {3, 0, 1}, {56, 2, 1}, {57, 0, 2}, {59, 2, 2}, {0, 3, 3}, {2, 36, 3},
                {3, 3, 4}, {30, 20, 4}, {56, 36, 4}, {57, 3, 5}, {59, 36, 5}, {0, 37, 6}, {3, 39, 7},
                {56, 37, 7}, {57, 37, 8}, {59, 39, 8}};
  for (const Probe& p : probes)
    EXPECT_EQ(Rgb(*b, p.x, p.y), Colour(codedskin::kButton, 2, p.part)) << p.x << "," << p.y;
}

TEST_F(CodedPaint, FramesAreClampedAndStackedStripsCutByRows) {
  TBitmap& strip = m.Buttons->Bitmap;
  const RECT r{0, 0, 30, 30};
  struct Case {
    int count, index, frame;
  } cases[] = {{5, 9, 5}, {5, 0, 1}, {5, -4, 1}, {1, 3, 1}};
  for (const Case& c : cases) {
    auto b = BuildNinePart(r, strip, m.Buttons->Margins(), false, false, c.count, c.index);
    ASSERT_TRUE(b);
    EXPECT_EQ(Rgb(*b, 0, 0), Colour(codedskin::kButton, c.count == 1 ? 1 : c.frame, 0)) << c.count << "/" << c.index;
  }
  // Count 0 treats the whole strip as a single frame and, with no margins, stretches all of it to
  // 30 x 30. x = 29 falls in frame 5's right margin and y = 15 in its middle rows, part 5.
  auto whole = BuildNinePart(r, strip, TSkinMargins{}, false, false, 0, 1);  // count 0: the whole strip
  ASSERT_TRUE(whole);
  EXPECT_EQ(Rgb(*whole, 29, 15), Colour(codedskin::kButton, 5, 5));

  TDataSkinBorder& top = *m.Top;  // title: two frames stacked
  // `true` takes the title's frames from a strip stacked vertically, cut by rows; tiling is asked
  // for unless the border's `Tile` is 1.
  auto t = BuildNinePart(RECT{0, 0, 200, 30}, top.Bitmap, top.Margins(), true, top.Tile != 1, 2, 2);
  ASSERT_TRUE(t);
  EXPECT_EQ(Rgb(*t, 0, 10), Colour(codedskin::kTop, 2, 3));
  EXPECT_EQ(Rgb(*t, 100, 10), Colour(codedskin::kTop, 2, 4));
  EXPECT_EQ(Rgb(*t, 199, 29), Colour(codedskin::kTop, 2, 5));
  // A target of zero width builds nothing.
  EXPECT_FALSE(BuildNinePart(RECT{5, 5, 5, 9}, strip, m.Buttons->Margins(), false, false, 5, 1));
}

TEST_F(CodedPaint, MarginsCollapseWhenTheTargetIsTooSmall) {
  TBitmap& strip = m.Buttons->Bitmap;  // frame 24 x 22, margins 3 + 3
  // 5 wide: without side margins the whole frame width is squeezed in, so the columns
  // inside show the frame's centre rather than its 3-pixel edges.
  auto narrow = BuildNinePart(RECT{0, 0, 5, 40}, strip, m.Buttons->Margins(), false, false, 5, 1);
  ASSERT_TRUE(narrow);
  EXPECT_EQ(Rgb(*narrow, 1, 20), Colour(codedskin::kButton, 1, 4));
  EXPECT_EQ(Rgb(*narrow, 3, 20), Colour(codedskin::kButton, 1, 4));
  EXPECT_EQ(Rgb(*narrow, 2, 1), Colour(codedskin::kButton, 1, 1));  // the top margin stays
  // Height 5 is under the 6 pixels of top plus bottom margin, so those collapse while the side
  // margins stay.
  auto flat = BuildNinePart(RECT{0, 0, 60, 5}, strip, m.Buttons->Margins(), false, false, 5, 1);
  ASSERT_TRUE(flat);
  EXPECT_EQ(Rgb(*flat, 30, 1), Colour(codedskin::kButton, 1, 4));
  EXPECT_EQ(Rgb(*flat, 30, 3), Colour(codedskin::kButton, 1, 4));
  EXPECT_EQ(Rgb(*flat, 1, 2), Colour(codedskin::kButton, 1, 3));  // the left margin stays
}

TEST_F(CodedPaint, Mend_MarginsNearTheIntegerLimitCollapseLikeAnyTooWideMargins) {
  TBitmap& strip = m.Buttons->Bitmap;
  const RECT r{0, 0, 60, 40};
  // Zero margins give the reference that every out-of-range set of margins must match pixel for
  // pixel.
  auto plain = BuildNinePart(r, strip, TSkinMargins{}, false, false, 5, 1);
  ASSERT_TRUE(plain);
  // Two margins whose sum wraps round in 32 bits: the target is narrower than they are.
  for (TSkinMargins huge : {TSkinMargins{INT_MAX, INT_MAX, INT_MAX, INT_MAX}, TSkinMargins{INT_MAX, 0, 2, 0},
                            TSkinMargins{-5, -5, -5, -5}}) {
    // INT_MAX plus INT_MAX, or INT_MAX plus 2, overflows a 32-bit int; negative margins also fall
    // back to none.
    auto b = BuildNinePart(r, strip, huge, false, false, 5, 1);
    ASSERT_TRUE(b);
    EXPECT_TRUE(SamePixels(*b, *plain)) << huge.left << " " << huge.right;
  }
}

TEST(SkinPaint, TileRepeatsTheCentreWhereStretchScalesIt) {
  TBitmap& strip = GradientStrip();
  const TSkinMargins m{2, 2, 2, 2};
  // The last `true` tiles the centre; both targets are 22 x 10 with 2-pixel margins, leaving an
  // 18-pixel centre from the 6-pixel source centre.
  auto tiled = BuildNinePart(RECT{0, 0, 22, 10}, strip, m, false, true, 1, 1);
  auto stretched = BuildNinePart(RECT{0, 0, 22, 10}, strip, m, false, false, 1, 1);
  ASSERT_TRUE(tiled && stretched);
  for (int dx : {0, 5, 6, 7, 13, 17}) {  // the centre is 18 wide: three tiles of 6
    // Tiling repeats every 6 columns, so dx = 13 shows source column 1, 0x102040. Stretching 6 to
    // 18 gives each source column 3 target columns, so dx = 13 shows column 4, 0x102070.
    EXPECT_EQ(Rgb(*tiled, 2 + dx, 5), 0x102030u + (uint32_t)(dx % 6) * 0x10) << dx;
    EXPECT_EQ(Rgb(*stretched, 2 + dx, 5), 0x102030u + (uint32_t)(dx / 3) * 0x10) << dx;
  }
}

TEST_F(CodedPaint, ThreeDrawingVariantsGiveIdenticalPixels) {
  struct Case {
    TDataSkinObject* element;
    RECT r;
    bool tile;
  } cases[] = {{m.Buttons.get(), {3, 4, 70, 31}, false}, {m.Buttons.get(), {0, 0, 4, 4}, true},
               {m.Tabs.get(), {10, 2, 90, 40}, true},    {m.Scrollbar.get(), {0, 0, 17, 60}, false},
               {m.HorzScrollThumb.get(), {5, 5, 100, 22}, true}, {m.StatusBarEdges.get(), {1, 1, 3, 50}, false}};
  for (const Case& c : cases) {
    TBitmap viaBitmap, onCanvas, direct;
    // Each variant starts from a green 100 x 64 image, so untouched pixels show as 0x00FF00.
    for (TBitmap* b : {&viaBitmap, &onCanvas, &direct}) Fill(*b, 100, 64, 0x00FF00);
    const int frames = c.element->FrameCount;
    // The same element, rectangle, frame 2 and margins go through the three entry points; all
    // three must give identical pixels.
    DrawNinePart(viaBitmap.Canvas().Handle(), c.r, c.element->Bitmap, false, c.tile, false, frames, 2, c.element->Margins());
    DrawNinePartOnCanvas(onCanvas.Canvas(), c.r, c.element->Bitmap, false, c.tile, frames, 2, c.element->Margins());
    DrawNinePartDirect(direct.Canvas().Handle(), c.r, c.element->Bitmap, false, c.tile, frames, 2, c.element->Margins());
    EXPECT_TRUE(SamePixels(viaBitmap, onCanvas)) << c.element->Name;
    EXPECT_TRUE(SamePixels(viaBitmap, direct)) << c.element->Name;
    // The rectangle's top-left pixel must be painted, and (99, 63), outside every case's
    // rectangle, must stay green.
    EXPECT_NE(Rgb(viaBitmap, c.r.left, c.r.top), 0x00FF00u) << c.element->Name;
    EXPECT_EQ(Rgb(viaBitmap, 99, 63), 0x00FF00u) << "outside the rectangle nothing changes";
  }
}

TEST_F(CodedPaint, WholeFramesStretchedAndCentred) {
  TBitmap target;
  Fill(target, 60, 50, 0x00FF00);
  // Frame 3 of 24 x 22 is stretched to exactly 48 x 44, double in each direction; its corner parts
  // land at the target's corners and (48, 44) is left green.
  DrawFrame(target.Canvas().Handle(), RECT{0, 0, 48, 44}, m.Buttons->Bitmap, false, 5, 3);
  EXPECT_EQ(Rgb(target, 0, 0), Colour(codedskin::kButton, 3, 0));
  EXPECT_EQ(Rgb(target, 47, 43), Colour(codedskin::kButton, 3, 8));
  EXPECT_EQ(Rgb(target, 48, 44), 0x00FF00u);

  Fill(target, 60, 50, 0x00FF00);
  // `true` draws with the magenta key; the frame keeps its size and is centred, as the next line's
  // comment works out.
  DrawFrameCentred(target.Canvas().Handle(), RECT{10, 10, 30, 29}, m.ExtraImages->Bitmap, true, 5, 2);
  // 13 x 13 in 20 x 19: offsets 3 and 3 (halved toward zero).
  EXPECT_EQ(Rgb(target, 13, 13), Colour(codedskin::kExtraImages, 2, 4));
  // At offsets 3 and 3 the 13 x 13 frame covers x and y 13..25, so (13, 13) and (25, 25) are its
  // last pixels and (12, 13) and (26, 25) stay green.
  EXPECT_EQ(Rgb(target, 25, 25), Colour(codedskin::kExtraImages, 2, 4));
  EXPECT_EQ(Rgb(target, 12, 13), 0x00FF00u);
  EXPECT_EQ(Rgb(target, 26, 25), 0x00FF00u);
}

TEST_F(CodedPaint, Mend_TheCallersStretchModeIsPutBack) {
  TBitmap& strip = m.Buttons->Bitmap;
  const TSkinMargins margins = m.Buttons->Margins();
  struct Case {
    const char* what;
    void (*draw)(HDC, TBitmap&, const TSkinMargins&);
  } cases[] = {
      {"DrawNinePartDirect",
       [](HDC dc, TBitmap& s, const TSkinMargins& mm) { DrawNinePartDirect(dc, RECT{0, 0, 50, 40}, s, false, false, 5, 1, mm); }},
      {"DrawNinePart", [](HDC dc, TBitmap& s, const TSkinMargins& mm) {
         // The bool after tile is the transparent flag, so this case draws with the magenta key.
         DrawNinePart(dc, RECT{0, 0, 50, 40}, s, false, false, true, 5, 1, mm);
       }},
      {"DrawFrame", [](HDC dc, TBitmap& s, const TSkinMargins&) { DrawFrame(dc, RECT{0, 0, 50, 40}, s, false, 5, 1); }},
      {"DrawFrame, transparent",
       [](HDC dc, TBitmap& s, const TSkinMargins&) { DrawFrame(dc, RECT{0, 0, 50, 40}, s, true, 5, 1); }},
  };
  for (const Case& c : cases)
    for (int mode : {BLACKONWHITE, HALFTONE}) {
      TBitmap target(60, 50);
      HDC dc = target.Canvas().Handle();
      // Each case starts from a stretch mode other than the one the painters use; after drawing,
      // the DC must report the same mode and the frame must still be drawn.
      SetStretchBltMode(dc, mode);
      c.draw(dc, strip, margins);
      EXPECT_EQ(GetStretchBltMode(dc), mode) << c.what;
      EXPECT_EQ(Rgb(target, 0, 0), Colour(codedskin::kButton, 1, 0)) << c.what << ": and it drew";
    }
}

TEST(SkinPaint, TransparentCopyKeepsTheDestinationUnderMagenta) {
  TBitmap source;
  // A checkerboard where odd (x + y) is magenta 0xFF00FF and the rest 0x3366CC.
  ASSERT_TRUE(source.LoadFromBytes(skintest::Bmp(8, 6, [](int x, int y) { return (x + y) % 2 ? 0xFF00FFu : 0x3366CCu; })));
  TBitmap target;
  Fill(target, 20, 20, 0x00FF00);
  // The rectangle reaches past the target and the source, yet the source is copied at its own 8 x
  // 6 size: (12, 4) just right of it stays green.
  TransparentCopy(target.Canvas().Handle(), RECT{4, 4, 30, 30}, source);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(Rgb(target, 4 + x, 4 + y), (x + y) % 2 ? 0x00FF00u : 0x3366CCu) << x << "," << y;
  EXPECT_EQ(Rgb(target, 12, 4), 0x00FF00u);

  // The nine-part copy with the transparent flag uses the same key.
  Fill(target, 20, 20, 0x00FF00);
  // Stretched 8 x 6 to 16 x 12, so each source pixel covers 2 x 2 target pixels.
  DrawNinePart(target.Canvas().Handle(), RECT{0, 0, 16, 12}, source, false, false, true, 1, 1, TSkinMargins{});
  EXPECT_EQ(Rgb(target, 0, 0), 0x3366CCu);
  EXPECT_EQ(Rgb(target, 2, 0), 0x00FF00u);  // stretched 2x: source column 1 is magenta
}

TEST(SkinPaint, TheOlderPlatformsThreeTransfersGiveTheMaskedTransfersPixels) {
  // A source of magenta and colours over a destination of many colours: whichever branch
  // copies, a key pixel shows the destination and any other the source, and the DC's
  // background and text colours are as they were.
  TBitmap source;
  ASSERT_TRUE(source.LoadFromBytes(skintest::Bmp(13, 9, [](int x, int y) {
    return (x * y) % 3 == 0 ? 0xFF00FFu : 0x010203u * (uint32_t)(x + 5 * y);
  })));
  // Destination colours in multiples of 0x0A0B0C; at most 20 times, so no channel carries into the
  // next.
  auto destination = [](int x, int y) { return 0x0A0B0Cu * (uint32_t)((x * 7 + y * 3) % 21); };
  TBitmap masked, three;
  for (TBitmap* b : {&masked, &three}) {
    b->SetSize(20, 16);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 20; ++x) {
        const uint32_t d = destination(x, y);
        // `d >> 16` is red, `d >> 8` green and the low byte blue, to suit RGB().
        SetPixel(b->Canvas().Handle(), x, y, RGB(d >> 16 & 0xFF, d >> 8 & 0xFF, d & 0xFF));
      }
  }
  // This system reports the NT family, so `masked` is painted by the branch taken there.
  ASSERT_TRUE(SkinNTFamily()) << "this system takes the masked transfer";
  TransparentCopy(masked.Canvas().Handle(), RECT{3, 2, 20, 16}, source);
  HDC dc = three.Canvas().Handle();
  // Known background and text colours, checked afterwards to show the copy put them back.
  SetBkColor(dc, RGB(1, 2, 3));
  SetTextColor(dc, RGB(4, 5, 6));
  {
    // While `older` lives, SkinNTFamily() reports false, so this copy takes the three-transfer
    // branch; leaving the scope brings back the real answer, as checked below.
    TSkinPlatformScope older(false);
    ASSERT_FALSE(SkinNTFamily());
    TransparentCopy(dc, RECT{3, 2, 20, 16}, source);
  }
  EXPECT_TRUE(SkinNTFamily());
  EXPECT_EQ(GetBkColor(dc), RGB(1, 2, 3));
  EXPECT_EQ(GetTextColor(dc), RGB(4, 5, 6));
  int differ = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 20; ++x) {
      differ += Rgb(masked, x, y) != Rgb(three, x, y);
      // The 13 x 9 source lands at x 3..15, y 2..10; outside it, or where the source is magenta,
      // the destination must show through.
      const bool inside = x >= 3 && x < 16 && y >= 2 && y < 11;
      const uint32_t s = inside ? Rgb(source, x - 3, y - 2) : 0xFF00FFu;
      EXPECT_EQ(Rgb(three, x, y), s == 0xFF00FFu ? destination(x, y) : s) << x << "," << y;
    }
  EXPECT_EQ(differ, 0);
}

TEST(SkinPaint, RegionsFromBitmaps) {
  TBitmap b;
  Fill(b, 30, 20, 0xFF00FF);
  // An all-magenta bitmap gives an empty region.
  HRGN empty = RegionFromBitmap(b, 0, 0, 0, 0, 0);
  RECT box;
  EXPECT_EQ(GetRgnBox(empty, &box), NULLREGION);
  DeleteObject(empty);

  // A block of 3 x 2 pixels at (5, 4), and one pixel close to magenta at (0, 0).
  for (int y = 4; y < 6; ++y)
    for (int x = 5; x < 8; ++x) std::memcpy(b.ScanLine(y) + x * 3, "\x10\x20\x30", 3);
  // Red 0xFF, green 5, blue 0xFF: five steps of green from magenta.
  std::memcpy(b.ScanLine(0), "\xFF\x05\xFF", 3);  // blue, green, red
  // The block shows up moved by (10, 20): its box is 15..18 by 24..26. With 10 as the fifth
  // argument, the near-magenta pixel counts as magenta and stays out, so the region is one
  // rectangle.
  HRGN tolerant = RegionFromBitmap(b, 10, 20, 0, 10, 0);
  EXPECT_EQ(GetRgnBox(tolerant, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 15);
  EXPECT_EQ(box.top, 24);
  EXPECT_EQ(box.right, 18);
  EXPECT_EQ(box.bottom, 26);
  DeleteObject(tolerant);
  // With 0 there, only exact magenta is left out: (0, 0) is in, as is (7, 5), the block's last
  // pixel, while (8, 5) just past it is out.
  HRGN strict = RegionFromBitmap(b, 0, 0, 0, 0, 0);
  EXPECT_TRUE(PtInRegion(strict, 0, 0));
  EXPECT_TRUE(PtInRegion(strict, 7, 5));
  EXPECT_FALSE(PtInRegion(strict, 8, 5));
  DeleteObject(strict);

  // More runs than one block of rectangles holds.
  TBitmap checker;
  // Each 64-pixel row holds 32 separate one-pixel runs, 2048 runs in all.
  ASSERT_TRUE(checker.LoadFromBytes(skintest::Bmp(64, 64, [](int x, int y) { return (x + y) % 2 ? 0xFF00FFu : 0u; })));
  HRGN many = RegionFromBitmap(checker, 0, 0, 0, 0, 0);
  int inside = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      bool in = PtInRegion(many, x, y);
      inside += in;
      EXPECT_EQ(in, (x + y) % 2 == 0);
    }
  EXPECT_EQ(inside, 64 * 32);
  DeleteObject(many);
}

TEST(SkinBitmaps, GreyMirrorFlipAndTurns) {
  TBitmap b;
  Fill(b, 2, 1, 0x0A141E);  // red 10, green 20, blue 30
  // Red 10, green 20 and blue 30 all become 20, which is their mean.
  SkinGrayBitmap(b);
  EXPECT_EQ(Rgb(b, 1, 0), 0x141414u);

  auto pattern = [](int x, int y) { return (uint32_t)(x * 16 + y); };
  TBitmap strip;
  // The values stay under 256, so each sits in the blue byte alone.
  ASSERT_TRUE(strip.LoadFromBytes(skintest::Bmp(12, 2, pattern)));  // 3 frames of 4
  // With 3 frames each 4-wide frame is mirrored by itself: column x of a frame takes its column 3
  // - x.
  SkinMirrorBitmap(strip, 3);
  for (int f = 0; f < 3; ++f)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Rgb(strip, f * 4 + x, 1), pattern(f * 4 + 3 - x, 1)) << f << "," << x;
  // Mirroring the whole width next moves column 11 to column 0, and column 11 held pattern(8)
  // after the frame mirror.
  SkinMirrorBitmap(strip);  // one frame: the whole width
  EXPECT_EQ(Rgb(strip, 0, 0), pattern(8, 0));

  TBitmap thin;
  ASSERT_TRUE(thin.LoadFromBytes(skintest::Bmp(1, 3, pattern)));
  // A strip one pixel wide is unchanged by a mirror, and one a single row high by a flip.
  SkinMirrorBitmap(thin);
  EXPECT_EQ(Rgb(thin, 0, 2), pattern(0, 2));
  TBitmap flat;
  ASSERT_TRUE(flat.LoadFromBytes(skintest::Bmp(3, 1, pattern)));
  SkinFlipBitmap(flat);
  EXPECT_EQ(Rgb(flat, 2, 0), pattern(2, 0));
  TBitmap tall;
  ASSERT_TRUE(tall.LoadFromBytes(skintest::Bmp(2, 3, pattern)));
  // A vertical flip of 3 rows swaps rows 0 and 2.
  SkinFlipBitmap(tall);
  EXPECT_EQ(Rgb(tall, 1, 0), pattern(1, 2));

  for (bool left : {true, false}) {
    TBitmap r;
    ASSERT_TRUE(r.LoadFromBytes(skintest::Bmp(3, 2, pattern)));
    // Rotating 3 x 2 gives 2 x 3. Turned left, (x, y) goes to (y, 2 - x), so the top-left lands
    // bottom-left; turned right, it goes to (1 - y, x).
    left ? SkinRotateLeft(r) : SkinRotateRight(r);
    ASSERT_EQ(r.Width(), 2);
    ASSERT_EQ(r.Height(), 3);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        if (left) EXPECT_EQ(Rgb(r, y, 2 - x), pattern(x, y));
        else EXPECT_EQ(Rgb(r, 1 - y, x), pattern(x, y));
      }
  }
}

TEST(Bitmaps, PaletteFilesAndDamagedFiles) {
  // A 1-bit file (black and a magenta palette entry) and an 8-bit one, written by hand.
  auto file = [](int bpp, int w, int h, const std::vector<uint32_t>& palette, const std::string& rows) {
    std::string s = "BM";
    auto u16 = [&](uint32_t v) { s.push_back((char)v); s.push_back((char)(v >> 8)); };
    auto u32 = [&](uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
    // Pixels follow the 54 header bytes and the 4-byte palette entries.
    const uint32_t off = 14 + 40 + 4 * (uint32_t)palette.size();
    u32(off + (uint32_t)rows.size()); u32(0); u32(off);
    u32(40); u32((uint32_t)w); u32((uint32_t)h); u16(1); u16((uint32_t)bpp); u32(0); u32((uint32_t)rows.size());
    u32(0); u32(0); u32((uint32_t)palette.size()); u32(0);
    for (uint32_t c : palette) u32(c);  // blue, green, red, 0
    return s + rows;
  };
  TBitmap b;
  // Bottom row first; each row padded to 4 bytes. Bits: 10 then 01.
  ASSERT_TRUE(b.LoadFromBytes(file(1, 2, 2, {0x000000, 0xFF00FF}, std::string("\x40\0\0\0\x80\0\0\0", 8))));
  EXPECT_EQ(Rgb(b, 0, 0), 0xFF00FFu);
  EXPECT_EQ(Rgb(b, 1, 0), 0u);
  EXPECT_EQ(Rgb(b, 1, 1), 0xFF00FFu);
  // One row of indexes 2, 0, 1 padded to 4 bytes: x = 0 takes entry 2, 0x778899, and x = 2 takes
  // entry 1, 0x445566.
  ASSERT_TRUE(b.LoadFromBytes(file(8, 3, 1, {0x112233, 0x445566, 0x778899}, std::string("\x02\x00\x01\0", 4))));
  EXPECT_EQ(Rgb(b, 0, 0), 0x778899u);
  EXPECT_EQ(Rgb(b, 2, 0), 0x445566u);

  const std::string good = skintest::Bmp(4, 4, 0x123456);
  struct Case {
    const char* what;
    std::string bytes;
  } bad[] = {{"empty", ""},
             {"bits cut short", good.substr(0, good.size() - 1)},
             {"not a bitmap", "PK" + good.substr(2)},
             {"bits offset past the end", good.substr(0, 10) + std::string("\xFF\xFF\0\0", 4) + good.substr(14)},
             {"huge size", good.substr(0, 18) + std::string("\xFF\xFF\xFF\x7F", 4) + good.substr(22)}};
  for (const Case& c : bad) {
    EXPECT_FALSE(b.LoadFromBytes(c.bytes)) << c.what;
    // A failed load leaves the 3 x 1 image loaded last in place.
    EXPECT_EQ(b.Width(), 3) << c.what << ": the old image stays";
  }
  TBitmap copy;
  ASSERT_TRUE(copy.LoadFromBytes(good));
  TBitmap again;
  // Saving to bytes and loading them back must give the same pixels.
  ASSERT_TRUE(again.LoadFromBytes(copy.SaveToBytes()));
  EXPECT_TRUE(SamePixels(copy, again));
}

TEST(BitmapFiles, ASharedPictureIsCopiedForTheBitmapThatChangesItAndKeptForTheOthers) {
  TBitmap a;
  skintest::Fill(a, 4, 2, 0x112233);
  TBitmap b;
  // After Share both bitmaps hold one picture and both report it as shared.
  b.Share(a);
  EXPECT_TRUE(a.Shared());
  EXPECT_EQ(b.Handle(), a.Handle()) << "one picture";
  EXPECT_EQ(skintest::Rgb(b, 3, 1), 0x112233u);
  // The first byte of row 0 is pixel (0, 0)'s blue, so b becomes 0x1122FF there. Writing through
  // ScanLine gives b its own copy, which still holds the shared pixels elsewhere; a is left as the
  // only holder and no longer counts as shared.
  b.ScanLine(0)[0] = 0xFF;  // the first pixel's blue
  EXPECT_NE(b.Handle(), a.Handle()) << "written, it has its own";
  EXPECT_FALSE(a.Shared());
  EXPECT_EQ(skintest::Rgb(b, 0, 0), 0x1122FFu);
  EXPECT_EQ(skintest::Rgb(b, 3, 1), 0x112233u);
  EXPECT_EQ(skintest::Rgb(a, 0, 0), 0x112233u) << "the other keeps its pixels";

  TBitmap c;
  c.Share(a);
  // Resizing and clearing a sharer acts on that sharer alone and leaves a's 4 x 2 picture as it
  // was.
  c.SetSize(2, 2);
  c.Clear();
  EXPECT_EQ(a.Width(), 4);
  EXPECT_EQ(skintest::Rgb(a, 3, 1), 0x112233u) << "a sharer resized and cleared leaves it alone";
  TBitmap d, e(1, 1);
  d.Share(a);
  // Swap exchanges the pictures: d takes e's 1 x 1 bitmap and e takes the picture d shared with a.
  d.Swap(e);
  EXPECT_EQ(d.Width(), 1);
  EXPECT_EQ(e.Handle(), a.Handle()) << "a swap hands the shared picture on";
}

TEST(BitmapFiles, Mend_ACanvasAskedOfASharedPictureDrawsOnACopyWhileReadersKeepSharing) {
  TBitmap a;
  skintest::Fill(a, 4, 2, 0x112233);
  TBitmap b;
  b.Share(a);
  // Read every way a painter reads: the picture stays one.
  TBitmap target(4, 2);
  // Reading through SourceDC, DrawFrame, DrawNinePart, Draw and StretchDraw must all leave b
  // sharing a's picture.
  BitBlt(target.Canvas().Handle(), 0, 0, 4, 2, b.SourceDC(), 0, 0, SRCCOPY);
  DrawFrame(target.Canvas().Handle(), RECT{0, 0, 4, 2}, b, false, 1, 1);
  DrawNinePart(target.Canvas().Handle(), RECT{0, 0, 4, 2}, b, false, false, true, 1, 1, TSkinMargins{});
  target.Canvas().Draw(0, 0, b);
  target.Canvas().StretchDraw(RECT{0, 0, 4, 2}, b);
  EXPECT_TRUE(b.Shared());
  EXPECT_EQ(b.Handle(), a.Handle());
  EXPECT_EQ(skintest::Rgb(target, 3, 1), 0x112233u);
  // Drawn on through its canvas: its own copy takes the drawing.
  ASSERT_TRUE(SetPixelV(b.Canvas().Handle(), 0, 0, RGB(255, 0, 0)));
  EXPECT_NE(b.Handle(), a.Handle());
  EXPECT_EQ(skintest::Rgb(b, 0, 0), 0xFF0000u);
  EXPECT_EQ(skintest::Rgb(b, 3, 1), 0x112233u) << "with the shared pixels";
  EXPECT_EQ(skintest::Rgb(a, 0, 0), 0x112233u) << "the other sharer is not painted over";
}

TEST(BitmapFiles, Mend_ACopyThatCannotBeMadeIsReportedAndTheSharedPictureStaysWhole) {
  TBitmap a;
  // 1000 rows of 3000 bytes, 3,000,000 bytes of pixels; copying them fails while `full` below
  // lives.
  skintest::Fill(a, 1000, 1000, 0x112233);  // 3 MB in one piece
  TBitmap b;
  b.Share(a);
  bool canvasThrew = false, scanLineThrew = false, stillShared = false;
  {
    // While `full` is in scope, both the canvas request and the scanline write must throw
    // std::bad_alloc rather than hand out the shared pixels to be written.
    skintest::AddressSpaceHeld full(2u << 20);
    try {
      b.Canvas();
    } catch (const std::bad_alloc&) {
      canvasThrew = true;
    }
    try {
      b.ScanLine(0)[0] = 0xFF;
    } catch (const std::bad_alloc&) {
      scanLineThrew = true;
    }
    // Read inside the scope: after both failures b still shares a's picture.
    stillShared = b.Shared() && b.Handle() == a.Handle();
  }
  EXPECT_TRUE(canvasThrew);
  EXPECT_TRUE(scanLineThrew) << "nothing written through a copy that is not there";
  EXPECT_TRUE(stillShared);
  EXPECT_EQ(skintest::Rgb(a, 0, 0), 0x112233u);
  EXPECT_EQ(skintest::Rgb(b, 999, 999), 0x112233u);
  // With room again, the copy is made.
  b.ScanLine(0)[0] = 0xFF;
  EXPECT_FALSE(b.Shared());
  EXPECT_EQ(skintest::Rgb(b, 0, 0), 0x1122FFu);
  EXPECT_EQ(skintest::Rgb(a, 0, 0), 0x112233u);
}
