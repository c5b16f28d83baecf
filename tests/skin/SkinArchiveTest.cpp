// The coder and the archive reader: round trips, the built-in skin, look-up rules and the
// refusal of damaged input.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "skin/SkinLzh.h"
#include "skin/SkinReader.h"
#include "tests/skin/SkinFixtures.h"
#include "tests/support/TestSupport.h"
#include "tools/skinpack/SkinPacker.h"

using testing_support::ScriptedDialogs;

namespace {

std::string U32(uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back((char)(v >> (8 * i)));
  return s;
}

// An archive written by hand: header, name list as given, sizes, data.
std::string RawArchive(uint32_t mark, const std::string& names, const std::vector<uint32_t>& sizes,
                       const std::string& data, uint32_t nameBytes) {
  std::string a = U32(mark) + U32(nameBytes) + U32(0) + U32(0) + names;
  for (uint32_t s : sizes) a += U32(s);
  return a + data;
}
std::string RawArchive(const std::string& names, const std::vector<uint32_t>& sizes, const std::string& data) {
  return RawArchive(20000, names, sizes, data, (uint32_t)names.size());
}

}  // namespace

TEST(SkinCoder, RoundTripsFromEmptyToSeveralHundredKilobytes) {
  std::mt19937 rng(4155);
  auto random = [&](size_t n) {
    std::string s(n, '\0');
    for (char& c : s) c = (char)rng();
    return s;
  };
  auto texty = [&](size_t n) {
    std::string s(n, '\0');
    for (char& c : s) c = "skin  bitmap\r\n"[rng() % 14];
    return s;
  };
  std::string mixed;  // runs, text and noise, like bitmaps next to an ini
  while (mixed.size() < 400000) mixed += std::string(rng() % 300, (char)rng()) + texty(rng() % 200) + random(rng() % 50);
  // Random bytes are all literals, so 70000 of them pass the tree's rebuild limit twice.
  const std::string cases[] = {"", "a", "ab", "abc", std::string(60, 'x'), std::string(61, ' '), texty(4095),
                               texty(4096), random(4097), random(70000), mixed};
  for (const std::string& data : cases) {
    std::string packed = skinpack::Encode(data), out;
    ASSERT_TRUE(TLZH::Decode(packed, out)) << data.size();
    EXPECT_TRUE(out == data) << data.size();
  }
}

TEST(SkinCoder, DecodesAStreamCodedByHand) {
  // Coded bit by bit from the coder's rules, apart from the packer and its tree: literals
  // "ABC", a match of 9 three back, "x", a match of 5 a hundred back (the ring's first spaces,
  // upper position bits 1), "!". Each symbol moves the adaptive tree on.
  const unsigned char packed[] = {0x13, 0x00, 0x00, 0x00, 0xE6, 0xF3, 0xB9, 0xF2, 0x40, 0x20, 0x48, 0xE2, 0x93, 0x5A};
  std::string out;
  ASSERT_TRUE(TLZH::Decode(std::string_view((const char*)packed, sizeof packed), out));
  EXPECT_EQ(out, "ABCABCABCABCx     !");
}

namespace {
// A coder written here from the coder's rules alone, apart from the packer's tree and tables:
// the adaptive code of literals and lengths (leaves 0 to 313 under root 626, a node's count
// raised on each use with the exchange that keeps counts in order, the rebuild when the root
// reaches 0x8000) and the fixed code of a position's upper 6 bits.
class IndependentCoder {
 public:
  IndependentCoder() {
    for (int i = 0; i < kLeaves; ++i) {
      freq_[i] = 1;
      son_[i] = i + kT;
      prnt_[i + kT] = i;
    }
    for (int i = 0, j = kLeaves; j <= kR; i += 2, ++j) {
      freq_[j] = freq_[i] + freq_[i + 1];
      son_[j] = i;
      prnt_[i] = prnt_[i + 1] = j;
    }
    freq_[kT] = 0xFFFF;
    prnt_[kR] = 0;
    // Upper position bits by group: how many values share each code length, 3 to 8 bits.
    const int perLength[] = {1, 3, 8, 12, 24, 16};
    int upper = 0, first = 0;
    for (int g = 0; g < 6; ++g)
      for (int n = 0; n < perLength[g]; ++n, ++upper) {
        const int len = 3 + g;
        codeLen_[upper] = len;
        code_[upper] = first >> (8 - len);
        first += 1 << (8 - len);
      }
  }

  void Literal(uint8_t b) { Symbol(b); }
  // `position`: the copy starts position + 1 bytes back.
  void Match(int length, int position) {
    Symbol(253 + length);
    const int upper = position >> 6;
    Bits(code_[upper], codeLen_[upper]);
    Bits(position & 0x3F, 6);
    if (upper >= 48) ++farPositions;
  }
  std::string Finish(uint32_t size) {
    std::string out;
    for (int i = 0; i < 4; ++i) out.push_back((char)(size >> (8 * i)));
    for (size_t i = 0; i < bits_.size(); i += 8) {
      unsigned byte = 0;
      for (size_t k = 0; k < 8; ++k) byte = byte << 1 | (i + k < bits_.size() ? bits_[i + k] : 0);
      out.push_back((char)byte);
    }
    return out;
  }

  int rebuilds = 0, farPositions = 0;

 private:
  static constexpr int kLeaves = 314, kT = 627, kR = 626;

  void Bits(unsigned value, int count) {
    for (int k = count - 1; k >= 0; --k) bits_.push_back((value >> k) & 1);
  }
  void Symbol(int c) {
    // From the leaf up, each node is its parent's first (0) or second (1) child.
    std::vector<int> path;
    for (int k = prnt_[c + kT]; k != kR; k = prnt_[k]) path.push_back(k - son_[prnt_[k]]);
    for (auto it = path.rbegin(); it != path.rend(); ++it) bits_.push_back(*it);
    Update(c);
  }
  void Update(int c) {
    if (freq_[kR] == 0x8000) Rebuild();
    c = prnt_[c + kT];
    do {
      const unsigned k = ++freq_[c];
      if (k > freq_[c + 1]) {
        int l = c + 1;
        while (k > freq_[l + 1]) ++l;
        freq_[c] = freq_[l];
        freq_[l] = k;
        const int i = son_[c], j = son_[l];
        prnt_[i] = l;
        if (i < kT) prnt_[i + 1] = l;
        son_[l] = i;
        prnt_[j] = c;
        if (j < kT) prnt_[j + 1] = c;
        son_[c] = j;
        c = l;
      }
    } while ((c = prnt_[c]) != 0);
  }
  void Rebuild() {
    ++rebuilds;
    int j = 0;
    for (int i = 0; i < kT; ++i)
      if (son_[i] >= kT) {
        freq_[j] = (freq_[i] + 1) / 2;
        son_[j] = son_[i];
        ++j;
      }
    for (int i = 0, n = kLeaves; n < kT; i += 2, ++n) {
      const unsigned f = freq_[i] + freq_[i + 1];
      int k = n - 1;
      while (f < freq_[k]) --k;
      ++k;
      for (int m = n; m > k; --m) {
        freq_[m] = freq_[m - 1];
        son_[m] = son_[m - 1];
      }
      freq_[k] = f;
      son_[k] = i;
    }
    for (int i = 0; i < kT; ++i) {
      const int k = son_[i];
      prnt_[k] = i;
      if (k < kT) prnt_[k + 1] = i;
    }
  }

  unsigned freq_[kT + 1] = {};
  int prnt_[kT + kLeaves] = {}, son_[kT] = {};
  int code_[64] = {}, codeLen_[64] = {};
  std::vector<int> bits_;
};

// What the tokens stand for, from the ring's rules: 4036 spaces before the first byte.
class RingModel {
 public:
  RingModel() { std::fill(ring_, ring_ + 4036, ' '); }
  void Literal(char c) { Put(c); }
  void Match(int length, int position) {
    int from = (r_ - position - 1) & 4095;
    for (int n = 0; n < length; ++n, from = (from + 1) & 4095) Put(ring_[from]);
  }
  std::string out;

 private:
  void Put(char c) {
    out.push_back(c);
    ring_[r_] = c;
    r_ = (r_ + 1) & 4095;
  }
  char ring_[4096] = {};
  int r_ = 4036;
};
}  // namespace

TEST(SkinCoder, DecodesAStreamOfAnIndependentCoderPastTheTreeRebuildAndWithFarPositions) {
  // The same tokens as the stream coded by hand above give the same bytes.
  {
    IndependentCoder coder;
    for (char c : std::string("ABC")) coder.Literal((uint8_t)c);
    coder.Match(9, 2);
    coder.Literal('x');
    coder.Match(5, 100);  // starts 101 back, in the spaces
    coder.Literal('!');
    const unsigned char byHand[] = {0x13, 0x00, 0x00, 0x00, 0xE6, 0xF3, 0xB9, 0xF2, 0x40, 0x20, 0x48, 0xE2, 0x93, 0x5A};
    EXPECT_EQ(coder.Finish(19), std::string((const char*)byHand, sizeof byHand));
  }
  std::mt19937 rng(627);
  IndependentCoder coder;
  RingModel model;
  for (int n = 0; n < 100; ++n) {  // the ring's last 60 places are written before any match
    const char c = (char)rng();
    coder.Literal((uint8_t)c);
    model.Literal(c);
  }
  for (int n = 0; n < 45000; ++n) {
    if (rng() % 3 == 0) {
      const char c = "skin bitmap\r\n"[rng() % 13];
      coder.Literal((uint8_t)c);
      model.Literal(c);
      continue;
    }
    const int length = 3 + (int)(rng() % 58);
    const int position = rng() % 2 ? 3072 + (int)(rng() % 1024) : (int)(rng() % 3072);
    coder.Match(length, position);
    model.Match(length, position);
  }
  ASSERT_GE(coder.rebuilds, 1) << "the stream crosses the tree's rebuild";
  ASSERT_GT(coder.farPositions, 1000) << "and uses positions whose upper bits take 8 bits";
  std::string out;
  ASSERT_TRUE(TLZH::Decode(coder.Finish((uint32_t)model.out.size()), out));
  EXPECT_TRUE(out == model.out) << out.size() << " of " << model.out.size();
}

TEST(SkinCoder, OutputIsExactlyTheDeclaredSize) {
  // Sixty spaces are one match; declaring 10 bytes must not let the match run past them.
  std::string packed = skinpack::Encode(std::string(60, ' ')), out;
  packed.replace(0, 4, U32(10));
  ASSERT_TRUE(TLZH::Decode(packed, out));
  EXPECT_EQ(out, std::string(10, ' '));
}

TEST(SkinCoder, RefusesShortStreamsAndOversizedDeclarations) {
  const std::string skin = skintest::BuildSkin("builtin.skin");
  std::string out = "stale";
  for (size_t cut : {(size_t)0, (size_t)3, (size_t)4, (size_t)100, skin.size() / 2, skin.size() - 1}) {
    EXPECT_FALSE(TLZH::Decode(skin.substr(0, cut), out)) << cut;
    EXPECT_TRUE(out.empty());
  }
  std::string huge = skin;
  huge.replace(0, 4, U32(0x7FFFFFFF));  // above the cap
  EXPECT_FALSE(TLZH::Decode(huge, out));
  huge.replace(0, 4, U32(lzh::kMaxUnpacked));  // within the cap, but far beyond what the bits can hold
  EXPECT_FALSE(TLZH::Decode(huge, out));
}

TEST(SkinReader, BuiltInSkinHoldsEveryDrawnFile) {
  ScriptedDialogs dialogs;
  seams::ScopedSeam<seams::IDialogs> seam(&dialogs);
  TSkinReader r;
  ASSERT_TRUE(r.Load(skintest::BuildSkin("builtin.skin")));
  EXPECT_TRUE(dialogs.calls.empty());
  ASSERT_EQ(r.Count(), (int)skinart::MakeSkin(skinart::Theme::Builtin).size());
  size_t nameBytes = 0;
  for (int i = 0; i < r.Count(); ++i) {
    nameBytes += r.Names()[i].size() + 2;
    std::string bytes;
    r.ExtractFile(r.Names()[i], bytes);
    EXPECT_EQ(bytes, sys::ReadFileBytes(std::string(KARV_SKINS_DIR) + "/builtin/" + r.Names()[i])) << r.Names()[i];
  }
  EXPECT_EQ(r.DataOffset(), 16 + nameBytes + 4 * r.Count());
  EXPECT_EQ(r.Header().substr(0, 4), U32(20000));
}

TEST(SkinReader, LooksNamesUpFoldedAndFragmentsAsGiven) {
  TSkinReader r;
  ASSERT_TRUE(r.Load(skintest::Pack("[A]", {{"Frame.BMP", "first"}, {"x.bmp", "second"}, {"frame.bmp", "copy"}})));
  EXPECT_EQ(r.Names()[0], "test.ini");
  std::string bytes = "stale", name = "unchanged";
  r.ExtractFile("TEST.INI", bytes);
  EXPECT_EQ(bytes, "[A]");
  r.ExtractFile("FRAME.bmp", bytes);  // the first of two equal names
  EXPECT_EQ(bytes, "first");
  r.ExtractFileLike(".bmp", bytes, name);
  EXPECT_EQ(name, "frame.bmp");
  EXPECT_EQ(bytes, "first");
  r.ExtractFileLike(".BMP", bytes, name);  // fragments are not folded
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(name, "frame.bmp");
  r.ExtractFile("missing.bmp", bytes);
  EXPECT_TRUE(bytes.empty());
}

TEST(SkinReader, LastNameWithoutLineEndCounts) {
  TSkinReader r;
  ASSERT_TRUE(r.Load(skinpack::Encode(RawArchive("a.ini\r\nb.bmp", {2, 3}, "ABcde"))));
  ASSERT_EQ(r.Count(), 2);
  std::string bytes;
  r.ExtractFile("b.bmp", bytes);
  EXPECT_EQ(bytes, "cde");
}

TEST(SkinReader, RefusesDamagedArchivesLikeAWrongMark) {
  std::string many;
  for (int i = 0; i < 1001; ++i) many += "m" + std::to_string(i) + "\r\n";
  struct Case {
    const char* what;
    std::string archive;
  } cases[] = {
      {"wrong mark", RawArchive(19999, "a\r\n", {1}, "x", 3)},
      {"header cut short", std::string("\x20\x4e\0\0\0\0", 6)},
      {"name list past the end", RawArchive(20000, "a\r\n", {1}, "x", 500)},
      {"more than 1000 members", RawArchive(many, std::vector<uint32_t>(1001, 0), "")},
      {"size table cut short", RawArchive("a\r\nb\r\n", {1}, "")},
      {"member past the end", RawArchive("a\r\nb\r\n", {1, 5}, "xyz")},
      {"sizes that overflow", RawArchive("a\r\nb\r\n", {0xFFFFFFFF, 2}, "xyz")},
  };
  ScriptedDialogs dialogs;
  seams::ScopedSeam<seams::IDialogs> seam(&dialogs);
  for (const Case& c : cases) {
    TSkinReader r;
    ASSERT_TRUE(r.Load(skintest::Pack("[Kept]")));
    dialogs.calls.clear();
    EXPECT_FALSE(r.Load(skinpack::Encode(c.archive))) << c.what;
    ASSERT_EQ(dialogs.calls.size(), 1u) << c.what;
    EXPECT_EQ(dialogs.calls[0].text, "Old skin format\rPlease use a skin of the current format.");
    EXPECT_EQ(r.Count(), 1) << c.what << ": the reader keeps what it held";
  }
}

TEST(SkinReader, RandomAndCorruptedInputIsHeldWholeOrRefusedWithTheMessage) {
  ScriptedDialogs dialogs;
  seams::ScopedSeam<seams::IDialogs> seam(&dialogs);
  const std::string skin = skintest::BuildSkin("builtin.skin");
  std::mt19937 rng(31312);
  for (int round = 0; round < 300; ++round) {
    std::string input;
    if (round % 2) {
      input.resize(rng() % 3000);
      for (char& c : input) c = (char)rng();
      if (input.size() >= 4 && round % 4 == 1) input.replace(0, 4, U32(rng() % 100000));
    } else {
      input = skin;
      for (int k = 0; k < 1 + round % 8; ++k) input[4 + rng() % (input.size() - 4)] ^= (char)(1 + rng() % 255);
    }
    TSkinReader r;
    ASSERT_TRUE(r.Load(skintest::Pack("[Kept]")));
    dialogs.calls.clear();
    if (r.Load(input)) {
      // A damaged stream that still decodes: whatever the archive says is held whole.
      EXPECT_TRUE(dialogs.calls.empty()) << round;
      EXPECT_LE(r.Count(), 1000) << round;
      std::string bytes;
      for (int i = 0; i < r.Count(); ++i) {
        r.ExtractFile(r.Names()[i], bytes);
        if (r.Names().IndexOf(r.Names()[i]) == i) {
          EXPECT_EQ(bytes.size(), r.Size(i)) << round;
        }
      }
    } else {
      ASSERT_EQ(dialogs.calls.size(), 1u) << round;
      EXPECT_EQ(dialogs.calls[0].text, "Old skin format\rPlease use a skin of the current format.");
      ASSERT_EQ(r.Count(), 1) << round << ": the reader keeps what it held";
      EXPECT_EQ(r.Names()[0], "test.ini");
    }
  }
}
