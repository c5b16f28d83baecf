// The skin data component: the "SkinPack" filer, loading, Loaded, the window check, skin
// files; and the skin store's names.
#include <gtest/gtest.h>

#include "platform/forms/FormReader.h"
#include "platform/forms/ImgList.h"
#include "platform/forms/Properties.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"
#include "skin/SkinData.h"
#include "skin/SkinLzh.h"
#include "skin/SkinNCObjects.h"
#include "skin/SkinPaint.h"
#include "skin/SkinStore.h"
#include "tests/skin/SkinFixtures.h"
#include "tests/support/TestSupport.h"

using testing_support::ScriptedDialogs;
using testing_support::TempDir;

namespace {
// Prefixes the packed skin with its length as four little-endian bytes, the form ReadSkinPack
// takes and WriteSkinPack gives back; a 10-byte pack becomes "\x0A\0\0\0" followed by the pack.
std::string Property(const std::string& packed) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back((char)(packed.size() >> (8 * i)));
  return s + packed;
}
}  // namespace

// A fresh component is inactive and holds no skin, and its store reads "(none)". Its kind set
// holds the main menu, system menu and tabs but neither menu items nor report forms, and
// SetVersion leaves the reported version unchanged.
TEST(SkinData, ConstructionValues) {
  TSkinData d(nullptr);
  EXPECT_FALSE(d.Active());
  EXPECT_EQ(d.DisableTag(), 99);
  EXPECT_FALSE(d.Has(skMenuItem));
  EXPECT_FALSE(d.Has(skReportForms));
  EXPECT_TRUE(d.Has(skMainMenu) && d.Has(skSystemMenu) && d.Has(skTab));
  EXPECT_EQ(d.SkinClassMap().Values("TComboboxex"), "Combobox");
  EXPECT_EQ(d.SkinClassMap().Values("TControlBar"), "panel");
  EXPECT_EQ(d.SkinFormtype(), TSkinFormType::sfMainform);
  EXPECT_TRUE(d.MenuUpdate());
  EXPECT_FALSE(d.MenuMerge());
  EXPECT_TRUE(d.NoSkin());
  EXPECT_EQ(d.SkinStore(), "(none)");
  d.SetVersion("9.9");
  EXPECT_EQ(d.Version(), "1.00.00.01");
  EXPECT_TRUE(d.IconFlag());
  EXPECT_EQ(d.Model().Left->Name, "Left");
}

TEST(SkinData, SkinPackPropertyLoadsTheBuiltInSkinAndWritesItBack) {
  const std::string packed = skintest::BuildSkin("builtin.skin");
  TSkinData d(nullptr);
  // Reading the length-prefixed built-in skin fills the model and the brushes, and writing it back
  // must give the very same bytes, so the property round-trips exactly.
  ASSERT_TRUE(d.ReadSkinPack(Property(packed)));
  EXPECT_FALSE(d.NoSkin());
  EXPECT_EQ(d.Model().SkinName, "Karvell Flat");
  EXPECT_NE(d.Model().Scrollbar, nullptr);
  EXPECT_NE(d.ButtonFaceBrush(), nullptr);
  EXPECT_EQ(d.WriteSkinPack(), Property(packed));
}

TEST(SkinData, BadSkinPackKeepsTheSkinHeldSoFar) {
  ScriptedDialogs dialogs;
  seams::ScopedSeam<seams::IDialogs> seam(&dialogs);
  TSkinData d(nullptr);
  ASSERT_TRUE(d.ReadSkinPack(Property(skintest::BuildSkin("coded.skin"))));
  const std::string before = d.WriteSkinPack();

  // The count says 16 but only three bytes follow, so the read fails before anything is replaced:
  // the written stream and NoSkin stay as they were.
  EXPECT_FALSE(d.ReadSkinPack(std::string("\x10\0\0\0abc", 7)));  // count beyond the bytes
  EXPECT_EQ(d.WriteSkinPack(), before);
  EXPECT_FALSE(d.NoSkin());

  std::string oldFormat = skintest::Pack("[x]");
  // Overwriting the pack's first four bytes makes it unreadable as a skin. This failure sets
  // NoSkin, yet the model and the written stream keep the coded skin.
  EXPECT_FALSE(d.ReadSkinPack(Property(std::string(4, '\xFF') + oldFormat.substr(4))));
  EXPECT_TRUE(d.NoSkin());
  EXPECT_EQ(d.Model().SkinName, "Coded") << "the model keeps what it held";
  EXPECT_EQ(d.WriteSkinPack(), before) << "and so does the stream written back";
  // The two failed reads together show a single dialog.
  EXPECT_EQ(dialogs.calls.size(), 1u);
}

TEST(SkinData, LoadedWithoutASkinSwitchesActiveOffAndAdjustsKinds) {
  TSkinData empty(nullptr);
  // SetLoading(true) stands in for reading from a form, so the kind set is adjusted only when
  // Loaded runs.
  empty.SetLoading(true);
  EXPECT_TRUE(empty.ReadSkinPack(std::string(4, '\0')));  // count 0: nothing to load
  empty.SetActive(true);
  empty.SetSkinControls(kAllSkinControls);
  // Loaded clears Loading, switches Active off when no skin is held, and trims the kind set: with
  // skMainMenu present, skMenuItem is removed.
  empty.Loaded();
  EXPECT_FALSE(empty.Active());
  EXPECT_FALSE(empty.Loading());
  EXPECT_FALSE(empty.Has(skMenuItem));  // the main menu is skinned, so its items are not
  EXPECT_TRUE(empty.Has(skSystemMenu));

  TSkinData skinned(nullptr);
  skinned.SetLoading(true);
  ASSERT_TRUE(skinned.ReadSkinPack(Property(skintest::BuildSkin("builtin.skin"))));
  skinned.SetActive(true);
  // Without skMainMenu in the set, Loaded keeps skMenuItem and drops skSystemMenu instead.
  skinned.SetSkinControls(kAllSkinControls & ~SkinSet(skMainMenu));
  skinned.Loaded();
  EXPECT_TRUE(skinned.Active());
  EXPECT_TRUE(skinned.Has(skMenuItem));
  EXPECT_FALSE(skinned.Has(skSystemMenu));
}

TEST(SkinData, WhichWindowsMayBeSkinned) {
  TSkinData d(nullptr);
  struct Case {
    const char* cls;
    bool reportForms, want;
  } cases[] = {{"SysMonthCal32", false, false}, {"TrpPreview", true, false}, {"TrpPreview", false, true},
               {"TMainFrm", true, true},        {"#32770", false, true}};
  // SysMonthCal32 is refused and TMainFrm and #32770 are taken. TrpPreview is skinned only when
  // skReportForms is left out of the set.
  for (const Case& c : cases) {
    d.SetSkinControls(c.reportForms ? kAllSkinControls : kAllSkinControls & ~SkinSet(skReportForms));
    bool doSkin = false;
    d.FormSkinQuery(c.cls, doSkin);
    EXPECT_EQ(doSkin, c.want) << c.cls;
  }
  std::string asked;
  // Once OnFormSkin is set, its answer decides. It receives the component as sender and the class
  // name, and sets doSkin itself.
  d.OnFormSkin = TOnFormSkin([&](TObject* sender, const std::string& name, bool& doSkin) {
    EXPECT_EQ(sender, &d);
    asked = name;
    doSkin = name == "SysMonthCal32";
  });
  bool doSkin = false;
  d.FormSkinQuery("SysMonthCal32", doSkin);
  EXPECT_TRUE(doSkin);
  // doSkin comes in true from the previous query; the handler's false replaces it, so the default
  // answer for TMainFrm is not used.
  d.FormSkinQuery("TMainFrm", doSkin);
  EXPECT_FALSE(doSkin);
  EXPECT_EQ(asked, "TMainFrm");
}

TEST(SkinData, SkinFileLoadsWhenItExists) {
  TempDir dir;
  const std::string path = dir.File("coded.skin");
  sys::WriteFileBytes(path, skintest::BuildSkin("coded.skin"));
  TSkinData d(nullptr);
  // SetSkinFile loads the file at once when it exists.
  d.SetSkinFile(path);
  EXPECT_FALSE(d.NoSkin());
  EXPECT_EQ(d.Model().SkinName, "Coded");
  // A missing file is kept as SkinFile, but the component is left with no skin.
  d.SetSkinFile(dir.File("missing.skin"));
  EXPECT_EQ(d.SkinFile(), dir.File("missing.skin"));
  EXPECT_TRUE(d.NoSkin());
}

namespace {
// Appends v as four little-endian bytes, the order bitmap headers store their fields in.
void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back((char)(v >> (8 * i)));
}
// A 1,080-byte run-length bitmap that stands for `side` x `side` pixels (8192 unless said): a
// grey palette and an end-of-bitmap code.
std::string RleBomb(uint32_t side = 8192) {
  std::string f = "BM";
  // File header: a total size of 1080 (a 14-byte file header, a 40-byte info header, a 1024-byte
  // palette and 2 code bytes), and pixel data at offset 1078, right after the palette.
  Put32(f, 1080), Put32(f, 0), Put32(f, 1078);
  Put32(f, 40), Put32(f, side), Put32(f, side);
  // One plane, eight bits per pixel.
  f += std::string("\x01\x00\x08\x00", 4);
  Put32(f, 1 /* BI_RLE8 */), Put32(f, 2), Put32(f, 2835), Put32(f, 2835), Put32(f, 256), Put32(f, 0);
  // Palette entry i repeats i in blue, green and red, so entry 3 is 0x030303.
  for (uint32_t i = 0; i < 256; ++i) Put32(f, i * 0x010101u);
  // The only pixel data is the two bytes that end the bitmap, so the size in the header is all the
  // decoder has to go on.
  return f + std::string("\x00\x01", 2);
}
}  // namespace

TEST(SkinData, Mend_APictureTheSystemCannotMakeRefusesTheSkinInsteadOfLeavingABlankElement) {
  // 1000 x 1000 pixels from a thousand bytes: within the pixel budget, but its section needs
  // 3 MB in one piece, and no such piece of the address space is left.
  const std::string packed = skintest::Pack("[TitlebarSkin]\r\nSkinName=Big\r\n[Personality]\r\nLeft=big.bmp\r\n",
                                            {{"big.bmp", RleBomb(1000)}});
  ScriptedDialogs dialogs;
  seams::ScopedSeam<seams::IDialogs> seam(&dialogs);
  TSkinData d(nullptr);
  ASSERT_TRUE(d.ReadSkinPack(Property(skintest::BuildSkin("coded.skin"))));
  bool loaded = true;
  {
    // full holds address space only inside these braces, so the read below runs without the room
    // and the retry after them has it back.
    skintest::AddressSpaceHeld full(2u << 20);
    loaded = d.ReadSkinPack(Property(packed));
  }
  EXPECT_FALSE(loaded);
  ASSERT_EQ(dialogs.calls.size(), 1u);
  // This failure, too, is reported with the old-format message.
  EXPECT_EQ(dialogs.calls[0].text, "Old skin format\rPlease use a skin of the current format.");
  EXPECT_EQ(d.Model().SkinName, "Coded") << "the model keeps the skin it held";
  // With the room back, the same skin loads and its picture is whole.
  ASSERT_TRUE(d.ReadSkinPack(Property(packed)));
  EXPECT_EQ(d.Model().SkinName, "Big");
  EXPECT_EQ(d.Model().Left->Bitmap.Width(), 1000);
}

// Each case writes a pack to a file and loads it through SetSkinFile over a held skin. The refusal
// must show exactly one old-format dialog and leave both the model and the written stream as they
// were.
TEST(SkinData, Mend_AHostileSkinFileIsRefusedAsOldFormatAndTheSkinHeldStays) {
  struct Case {
    const char* what;
    std::string packed;
  } cases[] = {
      {"a run-length picture of 8192 x 8192", skintest::Pack("[Personality]\r\nLeft=bomb.bmp\r\n", {{"bomb.bmp", RleBomb()}})},
  };
  ScriptedDialogs dialogs;
  seams::ScopedSeam<seams::IDialogs> seam(&dialogs);
  TempDir dir;
  for (const Case& c : cases) {
    TSkinData d(nullptr);
    ASSERT_TRUE(d.ReadSkinPack(Property(skintest::BuildSkin("coded.skin"))));
    const std::string before = d.WriteSkinPack();
    // Clears the log so that only the file load's dialogs are counted.
    dialogs.calls.clear();
    const std::string path = dir.File("hostile.skin");
    sys::WriteFileBytes(path, c.packed);
    d.SetSkinFile(path);
    ASSERT_EQ(dialogs.calls.size(), 1u) << c.what;
    EXPECT_EQ(dialogs.calls[0].text, "Old skin format\rPlease use a skin of the current format.") << c.what;
    EXPECT_EQ(d.Model().SkinName, "Coded") << c.what << ": the model keeps the skin it held";
    EXPECT_EQ(d.WriteSkinPack(), before) << c.what << ": and so does the stream";
  }
}

TEST(SkinData, Mend_ASkinWhoseIniIsTwoMebibytesLoads) {
  // Real keys throughout: 2 MiB of colour sections, then the skin's name and its last colour.
  std::string ini = "[Colours]\r\nMenu=$00010203\r\n";
  // Sections are added until the text reaches 2 MiB (2,097,152 bytes). Most are 32 bytes, e.g.
  // "[Colour12345]\r\ncolor=$00445566\r\n", so far more than 50000 colour sections land in the
  // table.
  for (int i = 0; ini.size() < (2u << 20); ++i) ini += "[Colour" + std::to_string(i) + "]\r\ncolor=$00445566\r\n";
  ini += "[TitlebarSkin]\r\nSkinName=Two\r\n[Colour-last]\r\ncolor=$00778899\r\n";
  ASSERT_GT(ini.size(), 2u << 20);
  ScriptedDialogs dialogs;
  seams::ScopedSeam<seams::IDialogs> seam(&dialogs);
  TSkinData d(nullptr);
  ASSERT_TRUE(d.ReadSkinPack(Property(skintest::Pack(ini))));
  EXPECT_TRUE(dialogs.calls.empty()) << "no refusal";
  EXPECT_FALSE(d.NoSkin());
  const TSkinModel& m = d.Model();
  EXPECT_EQ(m.SkinName, "Two");
  // Menu comes from the [Colours] section at the very front, read before the bulk.
  EXPECT_EQ(m.Menu, 0x00010203);
  ASSERT_GT(m.ColourTable.size(), 50000u);
  EXPECT_EQ(m.ColourTable.front(), 0x00445566);
  // The last section, placed after the 2 MiB, still loads, so nothing beyond a size limit is
  // dropped.
  EXPECT_EQ(m.ColourTable.back(), 0x00778899);
}

TEST(SkinData, Mend_APictureNamedByManyKeysIsDecodedOnceAndSharedAndManyButtonSectionsLoad) {
  // 1024 x 768 pixels of 24 bits: 2.25 MiB decoded, once however many keys name it.
  const std::string big = skintest::Bmp(1024, 768, 0x336699);
  std::string ini = "[TitlebarSkin]\r\nSkinName=Wide\r\n[Personality]\r\nLeft=big.bmp\r\nRight=big.bmp\r\nTop=big.bmp\r\n"
                    "[Tabs]\r\nImage=big.bmp\r\nBorder=big.bmp\r\n";
  // 8000 button sections all name big.bmp. Decoding once per key would need 8005 copies of 2.25
  // MiB, about 17.6 GiB.
  for (int i = 0; i < 8000; ++i) ini += "[BUTTON" + std::to_string(i) + "]\r\nAction=0\r\nButtonImage=big.bmp\r\n";
  ScriptedDialogs dialogs;
  seams::ScopedSeam<seams::IDialogs> seam(&dialogs);
  TSkinData d(nullptr);
  ASSERT_TRUE(d.ReadSkinPack(Property(skintest::Pack(ini, {{"big.bmp", big}}))));
  EXPECT_TRUE(dialogs.calls.empty());
  const TSkinModel& m = d.Model();
  EXPECT_EQ(m.SkinName, "Wide");
  for (const TBitmap* b : {&m.Left->Bitmap, &m.Right->Bitmap, &m.Top->Bitmap, &m.Tabs->Bitmap, &m.Tabs->Bitmap2}) {
    EXPECT_EQ(b->Width(), 1024);
    EXPECT_EQ(b->Height(), 768);
    EXPECT_EQ(skintest::Rgb(*b, 1000, 700), 0x336699u);
  }
  // Equal handles show that the keys share one decoded picture.
  EXPECT_EQ(m.Left->Bitmap.Handle(), m.Top->Bitmap.Handle()) << "one picture for every key";
  ASSERT_EQ(m.SysButtons.size(), 8003u) << "every button section, then the three window controls";
  EXPECT_EQ(m.SysButtons[7999]->Name, "BUTTON7999");
  EXPECT_EQ(m.SysButtons[7999]->Bitmap.Handle(), m.Left->Bitmap.Handle());
}

TEST(SkinData, Mend_PaintingFromASharedSkinPictureKeepsItSharedAndDrawingOnOneElementLeavesTheOthers) {
  TSkinData d(nullptr);
  ASSERT_TRUE(d.ReadSkinPack(Property(skintest::Pack(
      "[Personality]\r\nLeft=p.bmp\r\nTop=p.bmp\r\n[MenuItem]\r\nImage=p.bmp\r\n",
      {{"p.bmp", skintest::Bmp(50, 10, 0x336699)}}))));
  TSkinModel& m = d.Model();
  // All three elements start out sharing one picture handle.
  ASSERT_EQ(m.Left->Bitmap.Handle(), m.Top->Bitmap.Handle());
  ASSERT_EQ(m.MenuItem->Bitmap.Handle(), m.Top->Bitmap.Handle());
  TBitmap target(60, 20);
  // Paints from the shared picture as a nine-part frame and then as a menu item and a separator,
  // which read the same picture.
  DrawNinePart(target.Canvas().Handle(), RECT{0, 0, 60, 20}, m.Left->Bitmap, false, false, true, 1, 1,
               m.Left->Margins());
  TSkinMenuItemLook look;
  look.caption = "Item";
  SkinPaintMenuItem(&d, target.Canvas().Handle(), RECT{0, 0, 60, 20}, look);
  look.separator = true;
  SkinPaintMenuItem(&d, target.Canvas().Handle(), RECT{0, 0, 60, 8}, look);
  EXPECT_EQ(m.Left->Bitmap.Handle(), m.Top->Bitmap.Handle()) << "painted from, still one picture";
  EXPECT_EQ(m.MenuItem->Bitmap.Handle(), m.Top->Bitmap.Handle());
  // Drawing on one element's picture changes that element only.
  RECT all{0, 0, 50, 10};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  // Filling Left's picture through its canvas must turn Left red while Top and MenuItem keep the
  // original colour.
  FillRect(m.Left->Bitmap.Canvas().Handle(), &all, red);
  DeleteObject(red);
  EXPECT_EQ(skintest::Rgb(m.Left->Bitmap, 5, 5), 0xFF0000u);
  EXPECT_EQ(skintest::Rgb(m.Top->Bitmap, 5, 5), 0x336699u);
  EXPECT_EQ(skintest::Rgb(m.MenuItem->Bitmap, 5, 5), 0x336699u);
}

TEST(SkinData, Mend_ASkinFileThatCannotBeReadOrIsLargerThanAnySkinIsRefusedAsOldFormat) {
  ScriptedDialogs dialogs;
  seams::ScopedSeam<seams::IDialogs> seam(&dialogs);
  TempDir dir;
  // A good skin at the front of each file: only the refusal keeps it from loading.
  const std::string path = dir.File("other.skin");
  // Every attempt below reads this file, which begins with the good built-in skin.
  sys::WriteFileBytes(path, skintest::BuildSkin("builtin.skin"));
  // Loads the coded skin and then points SetSkinFile at the file. A refusal shows one old-format
  // dialog and keeps "Coded" in the model.
  auto expectRefused = [&](const char* what) {
    TSkinData d(nullptr);
    ASSERT_TRUE(d.ReadSkinPack(Property(skintest::BuildSkin("coded.skin"))));
    dialogs.calls.clear();
    d.SetSkinFile(path);
    ASSERT_EQ(dialogs.calls.size(), 1u) << what;
    EXPECT_EQ(dialogs.calls[0].text, "Old skin format\rPlease use a skin of the current format.") << what;
    EXPECT_EQ(d.Model().SkinName, "Coded") << what << ": the model keeps the skin it held";
  };
  // Another program holds the file open without sharing it.
  HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  expectRefused("a file that cannot be read");
  CloseHandle(held);
  // Past what the coder could make of the largest skin it unpacks.
  HANDLE grow = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(grow, INVALID_HANDLE_VALUE);
  LARGE_INTEGER size{};
  // Extending the file to one byte past lzh::kMaxPacked leaves the skin at the front and pads the
  // rest, so only the size causes the refusal.
  size.QuadPart = (LONGLONG)lzh::kMaxPacked + 1;
  ASSERT_TRUE(SetFilePointerEx(grow, size, nullptr, FILE_BEGIN) && SetEndOfFile(grow));
  CloseHandle(grow);
  expectRefused("a file larger than any skin");
}

TEST(SkinData, Mend_ABitmapNameIsCutAtItsLastSeparatorCharacterNotAtATrailByte) {
  // "\x81\x5C" is one GBK character whose second byte is a backslash.
  const std::string gbk = "\x81\x5C" "frame.bmp";
  TSkinModel m;
  // Left names "skins\" followed by the GBK name. Cutting at the trail byte would leave
  // "frame.bmp", the 4-pixel picture, while cutting at the real backslash leaves the whole GBK
  // name, the 6-pixel one. Right has no folder.
  ASSERT_TRUE(LoadSkinModel(m, skintest::Pack("[Personality]\r\nLeft=skins\\" + gbk + "\r\nRight=" + gbk + "\r\n",
                                               {{"frame.bmp", skintest::Bmp(4, 4, 0x0000FF)},
                                                {gbk, skintest::Bmp(6, 6, 0x00FF00)}})));
  EXPECT_EQ(m.Left->Bitmap.Width(), 6) << "the folder goes, the GBK name stays whole";
  EXPECT_EQ(m.Right->Bitmap.Width(), 6);
  EXPECT_EQ(skintest::Rgb(m.Right->Bitmap, 1, 1), 0x00FF00u);
}

namespace {
// Resolves c to a COLORREF (0x00BBGGRR) and repacks it as 0xRRGGBB, the order skintest::Rgb
// reports; a TColor of $00000080 thus gives 0x800000.
uint32_t Rgb(TColor c) {
  COLORREF r = ColorToRGB(c);
  return (uint32_t)(GetRValue(r) << 16 | GetGValue(r) << 8 | GetBValue(r));
}

// A skin whose menu-item strip is 5 frames of 10 x 30 pixels. Frame 2 (x 10 to 19), the
// separator's: yellow above row 22; from there down, 3 green columns on the left, 3 blue on
// the right and red between, with a magenta (transparent) last row in the middle.
std::string MenuItemSkin() {
  // Frames other than 2 are grey, so any pixel taken from the wrong frame shows up.
  const std::string strip = skintest::Bmp(50, 30, [](int x, int y) -> uint32_t {
    if (x < 10 || x >= 20) return 0x808080;
    if (y < 22) return 0xFFFF00;
    if (x < 13) return 0x00FF00;
    if (x >= 17) return 0x0000FF;
    return y == 29 ? 0xFF00FF : 0xFF0000;
  });
  // LeftWidth and RightWidth make the strip's three left and three right columns margins, drawn at
  // their own size.
  return skintest::Pack("[MenuItem]\r\nImage=item.bmp\r\nLeftWidth=3\r\nRightWidth=3\r\n"
                        "[Colours]\r\nMenu=$00404040\r\nMenuText=$00000080\r\n"
                        "ButtonFace=$00C0C0C0\r\nButtonHilight=$00FFFFFF\r\n",
                        {{"item.bmp", strip}});
}
}  // namespace

TEST(SkinMenuItems, ASeparatorShorterThanTheStripShowsTheStripsBottomRowsAtTheirSize) {
  TSkinData d(nullptr);
  ASSERT_TRUE(d.ReadSkinPack(Property(MenuItemSkin())));
  ASSERT_EQ(Rgb(d.Model().Menu), 0x404040u);
  TBitmap b;
  skintest::Fill(b, 60, 8, 0x123456);
  TSkinMenuItemLook look;
  look.separator = true;
  // Eight rows are drawn against a 30-row frame.
  SkinPaintMenuItem(&d, b.Canvas().Handle(), RECT{0, 0, 60, 8}, look);
  // Rows 22 to 29 of frame 2, one to one: no yellow from the frame's upper rows anywhere.
  for (int y = 0; y < 7; ++y) {
    EXPECT_EQ(skintest::Rgb(b, 0, y), 0x00FF00u) << y;
    EXPECT_EQ(skintest::Rgb(b, 2, y), 0x00FF00u) << y;
    EXPECT_EQ(skintest::Rgb(b, 3, y), 0xFF0000u) << y;
    EXPECT_EQ(skintest::Rgb(b, 30, y), 0xFF0000u) << y;
    EXPECT_EQ(skintest::Rgb(b, 56, y), 0xFF0000u) << y;
    EXPECT_EQ(skintest::Rgb(b, 57, y), 0x0000FFu) << y;
    EXPECT_EQ(skintest::Rgb(b, 59, y), 0x0000FFu) << y;
  }
  // The strip's last row: margins as drawn, the magenta middle shows the menu colour.
  EXPECT_EQ(skintest::Rgb(b, 1, 7), 0x00FF00u);
  // The middle of strip row 29 is magenta, so it shows Menu, 0x404040.
  EXPECT_EQ(skintest::Rgb(b, 3, 7), 0x404040u);
  EXPECT_EQ(skintest::Rgb(b, 56, 7), 0x404040u);
  EXPECT_EQ(skintest::Rgb(b, 58, 7), 0x0000FFu);
}

TEST(SkinMenuItems, TheGlyphSitsAtTheItemsTopPlusOneInItsSunkenBoxRightOfTheStripsMargin) {
  TSkinData d(nullptr);
  ASSERT_TRUE(d.ReadSkinPack(Property(MenuItemSkin())));
  // A 16 x 16 picture: red, with a transparent (magenta) lower-right quarter.
  TImageList images(nullptr);
  // AddBitmapFile must return index 0, the index look.imageIndex names.
  ASSERT_EQ(images.AddBitmapFile(skintest::Bmp(16, 16, [](int x, int y) -> uint32_t {
              return x >= 8 && y >= 8 ? 0xFF00FF : 0xFF0000;
            })),
            0);
  for (bool skinned : {false, true}) {
    SCOPED_TRACE(skinned ? "skinned painter" : "plain painter");
    TBitmap b;
    skintest::Fill(b, 120, 24, 0x123456);
    TSkinMenuItemLook look;
    look.caption = "Item";
    look.checked = true;
    look.images = &images;
    look.imageIndex = 0;
    if (skinned) SkinPaintMenuItem(&d, b.Canvas().Handle(), RECT{0, 0, 120, 24}, look);
    else SkinPaintPlainMenuItem(&d, b.Canvas().Handle(), RECT{0, 0, 120, 24}, look);
    // The box: 16 x 16 at (1, 1), 3 pixels further right past the strip's left margin.
    const int x0 = skinned ? 4 : 1;
    EXPECT_EQ(skintest::Rgb(b, x0, 1), 0xFF0000u);
    EXPECT_EQ(skintest::Rgb(b, x0 + 15, 1), 0xFF0000u);
    EXPECT_EQ(skintest::Rgb(b, x0, 8), 0xFF0000u);
    // Column 7 lies left of the transparent quarter, so it is still red at row 9.
    EXPECT_EQ(skintest::Rgb(b, x0 + 7, 9), 0xFF0000u);
    EXPECT_NE(skintest::Rgb(b, x0, 17), 0xFF0000u) << "nothing of the picture below the box";
    EXPECT_NE(skintest::Rgb(b, x0 + 3, 0), 0xFF0000u) << "nor above it";
    // Through the picture's transparent corner, the sunken box's fill: the blend of
    // ButtonFace (C0C0C0) and ButtonHilight (FFFFFF).
    EXPECT_EQ(skintest::Rgb(b, x0 + 10, 10), 0xDFDFDFu);
    EXPECT_EQ(skintest::Rgb(b, x0 + 14, 14), 0xDFDFDFu);
  }
}

TEST(SkinMenuItems, ACheckedItemWithoutAnImageShowsTheCheckMarkAtTheItemsTopPlusOneInItsTextColour) {
  TSkinData d(nullptr);
  ASSERT_TRUE(d.ReadSkinPack(Property(MenuItemSkin())));
  // MenuText $00000080 holds 0x80 in the red byte, so Rgb gives 0x800000.
  const uint32_t back = Rgb(d.Model().Menu), text = Rgb(d.Model().MenuText);
  ASSERT_EQ(back, 0x404040u);
  ASSERT_EQ(text, 0x800000u);
  // The system's own check mark, read here pixel by pixel.
  HBITMAP check = LoadBitmapA(nullptr, MAKEINTRESOURCEA(32760 /* OBM_CHECK */));
  ASSERT_NE(check, nullptr);
  BITMAP bm{};
  ASSERT_TRUE(GetObjectA(check, sizeof bm, &bm));
  HDC src = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(src, check);
  // The mark must sit at (1, 1) for both heights, so it is placed from the item's top, not
  // centred.
  for (int height : {20, 40}) {
    TBitmap b;
    skintest::Fill(b, 120, height, 0x123456);
    TSkinMenuItemLook look;
    look.caption = "Item";
    look.checked = true;
    SkinPaintPlainMenuItem(&d, b.Canvas().Handle(), RECT{0, 0, 120, height}, look);
    int ticked = 0;
    for (int y = 0; y < bm.bmHeight; ++y)
      for (int x = 0; x < bm.bmWidth; ++x) {
        // Each non-white pixel of the system bitmap counts as part of the mark and must appear in
        // the text colour at offset (1, 1); every other pixel must show the menu colour.
        const bool mark = GetPixel(src, x, y) != RGB(255, 255, 255);
        ticked += mark;
        EXPECT_EQ(skintest::Rgb(b, 1 + x, 1 + y), mark ? text : back) << height << ": " << x << "," << y;
      }
    // At least eight marked pixels, so the comparison covers more than background.
    EXPECT_GE(ticked, 8);
    for (int x = 0; x < 17; ++x) EXPECT_EQ(skintest::Rgb(b, x, 0), back) << "the row above the box";
  }
  SelectObject(src, old);
  DeleteDC(src);
  DeleteObject(check);
}

TEST(SkinData, TextHelpers) {
  std::wstring wide;
  // SkinAnsiToWide turns the two multibyte characters into two wide characters, and SkinWideToAnsi
  // gives back the original bytes.
  SkinAnsiToWide("系统ab", wide);
  EXPECT_EQ(wide, L"\u7CFB\u7EDFab");
  std::string ansi;
  SkinWideToAnsi(wide, ansi);
  EXPECT_EQ(ansi, "系统ab");
  std::wstring part;
  // A count of 1 copies one wide character; -1 copies the whole text.
  SkinCopyWide(wide, 1, part);
  EXPECT_EQ(part, L"\u7CFB");
  SkinCopyWide(wide, -1, part);
  EXPECT_EQ(part, wide);
  // Drawn as the wide text function draws it, on this system of the NT family.
  TBitmap skinned, plain;
  skintest::Fill(skinned, 80, 20, 0xFFFFFF);
  skintest::Fill(plain, 80, 20, 0xFFFFFF);
  RECT r{0, 0, 80, 20}, want = r;
  // SkinDrawText must return DrawTextW's height, which is the font's tmHeight for one line. It
  // must also draw the same pixels, with some ink, so that an empty drawing cannot pass.
  const int height = SkinDrawText(skinned.Canvas().Handle(), wide, r, DT_SINGLELINE);
  EXPECT_EQ(height, DrawTextW(plain.Canvas().Handle(), wide.c_str(), (int)wide.size(), &want, DT_SINGLELINE));
  TEXTMETRICW tm{};
  ASSERT_TRUE(GetTextMetricsW(skinned.Canvas().Handle(), &tm));
  EXPECT_EQ(height, tm.tmHeight);
  int inked = 0, differ = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 80; ++x) {
      inked += skintest::Rgb(skinned, x, y) != 0xFFFFFF;
      differ += skintest::Rgb(skinned, x, y) != skintest::Rgb(plain, x, y);
    }
  EXPECT_GT(inked, 0) << "the text is drawn";
  EXPECT_EQ(differ, 0);
  // Measuring gives the text's width.
  RECT measured{0, 0, 80, 20};
  SIZE extent{};
  ASSERT_TRUE(GetTextExtentPoint32W(skinned.Canvas().Handle(), wide.c_str(), (int)wide.size(), &extent));
  // With DT_CALCRECT it returns the height and sets the rectangle's right edge to the text's
  // width.
  EXPECT_EQ(SkinDrawText(skinned.Canvas().Handle(), wide, measured, DT_SINGLELINE | DT_CALCRECT), tm.tmHeight);
  EXPECT_EQ(measured.right, extent.cx);
}

TEST(SkinStore, ItemNamesAreUnique) {
  TSkinStore store(nullptr);
  TSkinCollection& c = store.Store();
  for (int i = 0; i < 3; ++i) c.Add();
  c.Delete(0);
  // After item 0 of three is deleted, the next Add is named SkinItem3 while item 0 reads
  // SkinItem1.
  TSkinCollectionItem& third = c.Add();
  EXPECT_EQ(third.Name(), "SkinItem3");
  TSkinCollectionItem& first = c.Items(0);
  try {
    // Taking a name another item already has throws, and the item keeps its old name.
    first.SetName("SkinItem3");
    ADD_FAILURE() << "a used name was accepted";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "The name SkinItem3 is already used.");
  }
  EXPECT_EQ(first.Name(), "SkinItem1");
  third.SetName("SkinItem3");  // its own name again: nothing happens
  // ReadDataStream takes the bytes as the item's stream. DataSize is their count, six here, and
  // SkinData reads "Load Skin".
  third.ReadDataStream("packed");
  EXPECT_EQ(third.DataSize(), 6);
  EXPECT_EQ(third.SkinData(), "Load Skin");

  TSkinStore other(nullptr);
  // After SetStore, other's collection shows the same items, names and streams.
  other.SetStore(&c);
  ASSERT_EQ(other.Store().Count(), 3);
  EXPECT_EQ(other.Store().Items(2).Name(), "SkinItem3");
  EXPECT_EQ(other.Store().Items(2).DataStream(), "packed");
}

TEST(SkinStore, AFormDescriptionCarriesNamedSkins) {
  // Registers the skin classes before the description names them.
  RegisterSkinData();
  TComponent root(nullptr);
  // The first item is named and has a stream; the second has no name and an empty stream.
  ReadComponentDescription(&root,
                           "object Root: TComponent\r\n"
                           "  object SkinStore1: TSkinStore\r\n"
                           "    Store = <\r\n"
                           "      item\r\n"
                           "        Name = 'Blue'\r\n"
                           "        DataStream = {0102FF}\r\n"
                           "      end\r\n"
                           "      item\r\n"
                           "        DataStream = {}\r\n"
                           "      end>\r\n"
                           "  end\r\n"
                           "end\r\n",
                           {});
  auto* store = dynamic_cast<TSkinStore*>(root.FindComponent("SkinStore1"));
  ASSERT_NE(store, nullptr);
  ASSERT_EQ(store->Store().Count(), 2);
  EXPECT_EQ(store->Store().Items(0).Name(), "Blue");
  // {0102FF} is read as three bytes, which DataSize reports as 3.
  EXPECT_EQ(store->Store().Items(0).DataStream(), std::string("\x01\x02\xFF", 3));
  // The unnamed item is given SkinItem1.
  EXPECT_EQ(store->Store().Items(1).Name(), "SkinItem1");
  EXPECT_EQ(GetOrdProp(&store->Store().Items(0), "DataSize"), 3);
  // A name used twice is refused with the store's message, naming the line.
  TComponent twice(nullptr);
  try {
    // Both items ask for 'A'; the read must throw, with the store's message somewhere in its text.
    ReadComponentDescription(&twice,
                             "object Root: TComponent\r\n  object S: TSkinStore\r\n    Store = <\r\n"
                             "      item Name = 'A' end\r\n      item Name = 'A' end>\r\n  end\r\nend\r\n",
                             {});
    ADD_FAILURE() << "a used name was accepted";
  } catch (const Exception& e) {
    EXPECT_NE(e.Message().find("The name A is already used."), std::string::npos) << e.Message();
  }
}

TEST(SkinData, FormDescriptionCarriesTheComponentAndItsSkin) {
  RegisterSkinData();
  auto hex = [](const std::string& bytes) {
    std::string s;
    // Two hex digits per byte and a line break after every 32nd byte, so a 40-byte pack gives one
    // line of 32 bytes and then 8.
    for (size_t i = 0; i < bytes.size(); ++i) s += sys::IntToHex((unsigned char)bytes[i], 2) + (i % 32 == 31 ? "\r\n" : "");
    return s;
  };
  auto describe = [&](const std::string& pack) {
    // The description's Version '9.9' is read, but as at construction, Version still reports
    // 1.00.00.01.
    return "object Root: TComponent\r\n"
           "  object SkinData1: TSkinData\r\n"
           "    Active = True\r\n"
           "    DisableTag = 99\r\n"
           "    SkinControls = [skMainMenu, skPopupMenu, skMenuItem, skToolbar, skControlbar, skCombo, skCheckBox,"
           " skRadioButton, skProgress, skScrollbar, skEdit, skButton, skBitBtn, skSpeedButton, skPanel, skGroupBox,"
           " skStatusBar, skTab, skSystemMenu, skReportForms]\r\n"
           "    SkinFormtype = sfMainform\r\n"
           "    Version = '9.9'\r\n"
           "    MenuUpdate = True\r\n"
           "    MenuMerge = False\r\n"
           "    SkinPack = {\r\n" + hex(pack) + "}\r\n"
           "  end\r\n"
           "end\r\n";
  };
  TComponent root(nullptr);
  ReadComponentDescription(&root, describe(Property(skintest::BuildSkin("coded.skin"))), {});
  auto* d = dynamic_cast<TSkinData*>(root.FindComponent("SkinData1"));
  ASSERT_NE(d, nullptr);
  // Reading the description ends with Loaded, so Loading is off again.
  EXPECT_FALSE(d->Loading());
  EXPECT_FALSE(d->NoSkin());
  EXPECT_EQ(d->Model().SkinName, "Coded");
  EXPECT_TRUE(d->Active());
  EXPECT_FALSE(d->Has(skMenuItem));  // removed by Loaded, since the main menu is skinned
  EXPECT_TRUE(d->Has(skReportForms));
  EXPECT_EQ(GetStrProp(d, "Version"), "1.00.00.01");
  // Enumeration names come back in lower case.
  EXPECT_EQ(GetEnumProp(d, "SkinFormtype"), "sfmainform");

  TComponent empty(nullptr);
  // Four zero bytes form a count of zero, so there is nothing to load.
  ReadComponentDescription(&empty, describe(std::string(4, '\0')), {});
  auto* e = dynamic_cast<TSkinData*>(empty.FindComponent("SkinData1"));
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->NoSkin());
  EXPECT_FALSE(e->Active());  // no skin: Loaded switches it off
}
