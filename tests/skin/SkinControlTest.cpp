// The skinned control base: attaching to control objects and bare windows, switching off and
// on, the end of the window, property access by name and the caption line breaks.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/forms/Buttons.h"
#include "platform/forms/Forms.h"
#include "platform/forms/StdCtrls.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "skin/SkinData.h"
#include "skin/SkinForm.h"
#include "skin/SkinSubclass.h"
#include "tests/skin/SkinFixtures.h"
#include "tests/support/TestApplication.h"

namespace {
// Counts its paintings; "paints" means the skin drew over the control.
class TCountingSkin : public TSkinControl {
 public:
  using TSkinControl::TSkinControl;
  // The override only counts, so a test learns whether a message reached the skin's painting by
  // reading `paints`, with nothing drawn.
  int paints = 0;
  void Paint(HDC, const RECT&) override { ++paints; }
  using TSkinControl::DrawButtonCaption;
};

// The test application is set up before the form is made; the skin data and the skin form are
// created with the form as their owner, so each test starts from one 200 x 120 form.
struct Fixture {
  Fixture() {
    testing_support::TestApplication();
    form.reset(new TForm(nullptr));
    form->SetBounds(10, 10, 200, 120);
    data = New<TSkinData>(form.get());
    skinner = New<TSkinForm>(form.get());
  }
  // Only the form is held by the fixture; `data` and `skinner` are plain pointers to objects the
  // form owns.
  TOwned<TForm> form;
  TSkinData* data = nullptr;
  TSkinForm* skinner = nullptr;
};
}  // namespace

TEST(SkinControl, AttachesOnceAndSwitchesOffAndOn) {
  Fixture f;
  auto* button = New<TButton>(f.form.get());
  button->SetParent(f.form.get());
  button->SetBounds(5, 5, 80, 24);
  button->SetColor(clRed);
  // Creates the button's window before the skin attaches.
  button->Handle();
  auto* skin = New<TCountingSkin>(button);
  skin->Attach(f.skinner, f.data, true, &f.skinner->ControlCanvas());
  // Attaching again must neither hook the WindowProc twice nor add a second entry to the skinner's
  // list.
  skin->Attach(f.skinner, f.data, true, &f.skinner->ControlCanvas());
  EXPECT_EQ(button->WindowProc.Owner(), skin);
  EXPECT_EQ(f.skinner->SkinObjects().size(), 1u) << "a second attach hooks nothing more";
  EXPECT_EQ(button->Color(), f.data->Model().ButtonFace) << "recoloured";
  EXPECT_EQ(skin->LifeState(), kSkinAttached);

  // WM_PAINT with a DC in wParam goes through the skin's WindowProc, so the counting Paint runs
  // once.
  button->Perform(WM_PAINT, (WPARAM)GetDC(button->Handle()));
  EXPECT_EQ(skin->paints, 1);
  // SKIN_ACTIVE with 0 switches the skin off; the text and paint messages that follow must reach
  // the button untouched.
  button->Perform(SKIN_ACTIVE, 0);
  EXPECT_FALSE(skin->SkinActive());
  button->Perform(WM_SETTEXT, 0, (LPARAM) "Off");
  button->Perform(WM_PAINT, (WPARAM)GetDC(button->Handle()));
  EXPECT_EQ(skin->paints, 1) << "switched off: messages pass unchanged, nothing is painted";
  EXPECT_EQ(skin->CaptionText(), "") << "nor is the caption tracked";
  button->Perform(SKIN_ACTIVE, 1);
  EXPECT_TRUE(skin->SkinActive());
  button->Perform(WM_SETTEXT, 0, (LPARAM) "On");
  EXPECT_EQ(skin->CaptionText(), "On");

  // Freeing the skin must take it off the skinner's list and hand the WindowProc back to the
  // button.
  TComponent::Free(skin);
  EXPECT_TRUE(f.skinner->SkinObjects().empty());
  EXPECT_NE(button->WindowProc.Owner(), skin) << "the control's WindowProc is given back";
}

TEST(SkinControl, TheWindowsEndRestoresTheColour) {
  Fixture f;
  auto* panel = New<TPanel>(f.form.get());
  panel->SetParent(f.form.get());
  panel->SetColor(clBlue);
  panel->Handle();
  auto* skin = New<TCountingSkin>(panel);
  skin->Attach(f.skinner, f.data, true, &f.skinner->ControlCanvas());
  // Attaching replaces the panel's blue with the skin's colour.
  EXPECT_NE(panel->Color(), clBlue);
  // The form's window goes first; its children get their last messages while objects live.
  DestroyWindow(f.form->Handle());
  // After the window's end the skin is marked dead and the colour is back, but it stays listed
  // until the skinner purges dead objects.
  EXPECT_EQ(skin->LifeState(), kSkinDead);
  EXPECT_EQ(panel->Color(), clBlue);
  f.skinner->PurgeDeadSkinObjects();
  EXPECT_TRUE(f.skinner->SkinObjects().empty());
}

TEST(SkinControl, BareWindowIsSubclassedAndGivenBack) {
  Fixture f;
  HWND parent = f.form->Handle();
  HWND h = CreateWindowExA(0, "BUTTON", "bare", WS_CHILD | WS_VISIBLE, 0, 0, 60, 20, parent, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
  // The window's own procedure, kept to check that freeing the skin puts it back.
  WNDPROC original = (WNDPROC)GetWindowLongPtrA(h, GWLP_WNDPROC);
  // A bare window has no control object, so the skinner owns the skin.
  auto* skin = New<TCountingSkin>(f.skinner);
  skin->AttachHandle(h, f.data, f.skinner, &f.skinner->ControlCanvas());
  EXPECT_NE((WNDPROC)GetWindowLongPtrA(h, GWLP_WNDPROC), original);
  EXPECT_EQ(skin->CaptionText(), "bare");
  SendMessageA(h, WM_PAINT, (WPARAM)GetDC(h), 0);
  EXPECT_EQ(skin->paints, 1);
  TComponent::Free(skin);
  EXPECT_EQ((WNDPROC)GetWindowLongPtrA(h, GWLP_WNDPROC), original);
  EXPECT_TRUE(f.skinner->SkinObjects().empty());
}

TEST(SkinControl, PropertiesByNameAnswerDefaultsForMissingOnes) {
  Fixture f;
  auto* check = New<TCheckBox>(f.form.get());
  check->SetChecked(true);
  auto* bit = New<TBitBtn>(f.form.get());
  // Enum values come back as lowercase names, "cbChecked" as "cbchecked"; a missing property
  // answers 0 or an empty string.
  EXPECT_EQ(TSkinControl::GetEnumPropName(check, "State"), "cbchecked");
  EXPECT_EQ(TSkinControl::GetEnumPropName(check, "Checked"), "true");
  EXPECT_EQ(TSkinControl::GetOrdPropByName(bit, "NumGlyphs"), 1);
  EXPECT_EQ(TSkinControl::GetEnumPropName(bit, "Layout"), "blglyphleft");
  EXPECT_EQ(TSkinControl::GetOrdPropByName(check, "NoSuchThing"), 0);
  EXPECT_EQ(TSkinControl::GetEnumPropName(check, "NoSuchThing"), "");
  EXPECT_EQ(TSkinControl::GetStrPropByName(check, "Checked"), "") << "another kind answers empty";
  // The object is returned only when its class name matches the one asked for.
  EXPECT_EQ(TSkinControl::GetObjPropByName(bit, "Glyph", "TFont"), nullptr);
  EXPECT_NE(TSkinControl::GetObjPropByName(bit, "Glyph", "TGlyph"), nullptr);
  // The value name is matched without regard to case; a missing property or an unknown value
  // leaves the control as it was.
  TSkinControl::SetPropFromString(check, "State", "cbUnchecked");
  EXPECT_FALSE(check->Checked());
  TSkinControl::SetPropFromString(check, "Flat", "True");  // missing: nothing happens
  TSkinControl::SetPropFromString(check, "State", "nonsense");
  EXPECT_FALSE(check->Checked());
}

TEST(SkinControl, CaptionWithDoubleBarsIsDrawnOnTwoLines) {
  Fixture f;
  TCountingSkin skin(nullptr);
  TBitmap one(120, 60), two(120, 60);
  RECT r{0, 0, 120, 60};
  for (TBitmap* b : {&one, &two}) {
    b->Canvas().Brush().SetColor(clWhite);
    b->Canvas().FillRect(r);
  }
  skin.DrawButtonCaption(one.Canvas(), r, DT_CENTER, "Alpha Beta");
  skin.DrawButtonCaption(two.Canvas(), r, DT_CENTER, "Alpha||Beta");
  // "||" in a caption becomes a line break.
  EXPECT_EQ(skin.CaptionText(), "Alpha\r\nBeta");
  // Height in rows of everything that differs from the corner pixel; a bitmap with no ink gives 0.
  auto inkRows = [](TBitmap& b) {
    int first = -1, last = -1;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x)
        if (b.PixelAt(x, y) != b.PixelAt(0, 0)) {
          if (first < 0) first = y;
          last = y;
        }
    return last - first;
  };
  EXPECT_GT(inkRows(two), inkRows(one) * 3 / 2) << "the second line lies below the first";
}

TEST(SkinControl, TheDisabledGlyphIsGreyWhateverTheStripHolds) {
  testing_support::TestApplication();
  // Glyphs of 4 x 4: red, green, blue, yellow; strips of 1, 2 and 4 of them.
  const uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
  // Averages the three channels: red 0xFF0000 gives 255 / 3 = 85, so 0x555555.
  auto grey = [](uint32_t c) {
    const uint32_t v = ((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)) / 3;
    return v << 16 | v << 8 | v;
  };
  // Glyph numbers start at 1, and glyph 2 is the disabled one: a strip of 4 has its own, while a
  // strip of 1 or 2 greys the first glyph instead.
  struct Case {
    int count, glyph;
    uint32_t want;
  } cases[] = {
      {4, 2, grey(colours[1])},  // the strip's own disabled glyph
      {2, 2, grey(colours[0])},  // the first glyph, greyed
      {1, 2, grey(colours[0])},
      {4, 3, colours[2]},
      {2, 1, colours[0]},
  };
  for (const Case& c : cases) {
    TBitmap strip;
    skintest::Fill(strip, 4 * c.count, 4, 0);
    for (int y = 0; y < 4; ++y) {
      // Rows hold 3 bytes a pixel in blue, green, red order, so `colours[x / 4]` paints each
      // 4-pixel glyph in its colour.
      uint8_t* p = strip.ScanLine(y);
      for (int x = 0; x < 4 * c.count; ++x, p += 3) {
        const uint32_t rgb = colours[x / 4];
        p[0] = (uint8_t)rgb, p[1] = (uint8_t)(rgb >> 8), p[2] = (uint8_t)(rgb >> 16);
      }
    }
    TBitmap target;
    skintest::Fill(target, 8, 8, 0xFFFFFF);
    TSkinControl::DrawGlyph(target.Canvas(), RECT{2, 2, 8, 8}, c.count, c.glyph, strip);
    // (3, 3) lies inside the glyph drawn from (2, 2); (1, 1) lies outside it and must stay white.
    EXPECT_EQ(skintest::Rgb(target, 3, 3), c.want) << c.count << " glyphs, glyph " << c.glyph;
    EXPECT_EQ(skintest::Rgb(target, 1, 1), 0xFFFFFFu) << "drawn at the rectangle's corner";
  }
}

TEST(SkinControl, Mend_TheGreyGlyphKeepsItsTransparentBackground) {
  testing_support::TestApplication();
  // Two 4 x 4 glyphs on magenta, each with one red pixel at (1, 1).
  TBitmap strip;
  // Magenta is the strip's transparent colour.
  skintest::Fill(strip, 8, 4, 0xFF00FF);
  for (int x : {1, 5}) {
    uint8_t* p = strip.ScanLine(1) + x * 3;
    // Red 0x90 alone greys to 0x90 / 3 = 0x30 in each channel, which gives the 0x303030 expected
    // below.
    p[0] = 0, p[1] = 0, p[2] = 0x90;
  }
  TBitmap target;
  skintest::Fill(target, 8, 8, 0xFFFFFF);
  // Glyph pixel (1, 1) lands at (3, 3); (4, 4) falls on the magenta background.
  TSkinControl::DrawGlyph(target.Canvas(), RECT{2, 2, 8, 8}, 2, 2, strip);
  EXPECT_EQ(skintest::Rgb(target, 3, 3), 0x303030u) << "the glyph is grey";
  EXPECT_EQ(skintest::Rgb(target, 4, 4), 0xFFFFFFu) << "its background stays see-through";
}
