// Control discovery: which skin object each control and each child window of a plain dialog
// gets, and how it is attached, through the class map, the DisableTag and the SkinControls
// switches. The skin objects are the real ones, attached with the coded skin.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "platform/forms/Buttons.h"
#include "platform/forms/ComCtrls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/GlyphCheckBox.h"
#include "platform/forms/GroupBox.h"
#include "platform/forms/ListControls.h"
#include "platform/forms/ListView.h"
#include "platform/forms/Memo.h"
#include "platform/forms/Properties.h"
#include "platform/forms/RadioGroup.h"
#include "platform/forms/StdCtrls.h"
#include "platform/forms/Tabs.h"
#include "skin/SkinData.h"
#include "skin/SkinForm.h"
#include "skin/SkinSubclass.h"
#include "tests/skin/SkinFixtures.h"
#include "tests/support/TestApplication.h"

namespace {

// Controls of other libraries that discovery knows by class name: system controls under
// those names.
template <const char* Class, DWORD Style>
class TSystemControl : public TWinControl {
 public:
  using TWinControl::TWinControl;

 protected:
  void CreateParams(TCreateParams& p) override {
    TWinControl::CreateParams(p);
    p.ClassName = Class;
    p.Style |= Style;
  }
};
constexpr char kTrackClass[] = TRACKBAR_CLASSA, kUpDownClass[] = UPDOWN_CLASSA, kTabClass[] = WC_TABCONTROLA,
               kStaticClass[] = "STATIC";

class TTrackBar : public TSystemControl<kTrackClass, TBS_HORZ> {
  KARV_CLASS(TTrackBar, TWinControl)
 public:
  using TSystemControl::TSystemControl;
};
class TUpDown : public TSystemControl<kUpDownClass, 0> {
  KARV_CLASS(TUpDown, TWinControl)
 public:
  using TSystemControl::TSystemControl;
};
class TSpinButton : public TSystemControl<kUpDownClass, 0> {
  KARV_CLASS(TSpinButton, TWinControl)
 public:
  using TSystemControl::TSystemControl;
};
class TTabbedNotebook : public TSystemControl<kTabClass, 0> {
  KARV_CLASS(TTabbedNotebook, TWinControl)
 public:
  using TSystemControl::TSystemControl;
};

// The published "Flat" and "Transparent" some controls of other libraries have, which the
// skinner lends.
struct TLentFlags {
  bool flat = false, transparent = false;
};
template <class... C>
void PublishLentFlags() {
  auto publish = [](auto* none) {
    using T = std::remove_pointer_t<decltype(none)>;
    auto flag = [](const char* name, bool TLentFlags::*field) {
      return MakeProp<T>(name, TPropType::Boolean, [field](const T* c) { return c->*field; },
                         [field](T* c, const TPropValue& v) { c->*field = std::get<bool>(v); });
    };
    RegisterProperties(T::StaticClass(), {flag("Flat", &TLentFlags::flat), flag("Transparent", &TLentFlags::transparent)});
  };
  (publish((C*)nullptr), ...);
}
#define KARV_STAND_IN(Name, Base)  \
  class Name : public Base, public TLentFlags { \
    KARV_CLASS(Name, Base)         \
   public:                         \
    using Base::Base;              \
  };
using TPlainWindow = TSystemControl<kStaticClass, 0>;
// Known by name: a plain window under each name, without scroll bars of its own, so that only
// the name can earn it the scroll-bar skin.
KARV_STAND_IN(TDBRichEditEx, TPlainWindow)
KARV_STAND_IN(TDBMemoEx, TPlainWindow)
KARV_STAND_IN(TTreeListEx, TPlainWindow)
KARV_STAND_IN(TDBTreeListEx, TPlainWindow)
KARV_STAND_IN(TDBGridEx, TPlainWindow)
KARV_STAND_IN(TDBNavigator, TPanel)
// Named in the class map only; as plain windows no class row would skin them.
KARV_STAND_IN(TKindCombo, TPlainWindow)
KARV_STAND_IN(TKindEdit, TPlainWindow)
KARV_STAND_IN(TKindRadio, TPlainWindow)
KARV_STAND_IN(TKindPanel, TPlainWindow)
KARV_STAND_IN(TKindBitBtn, TPlainWindow)
KARV_STAND_IN(TKindScrollbar, TPlainWindow)
KARV_STAND_IN(TKindEmbed, TPlainWindow)
KARV_STAND_IN(TKindContainer, TPlainWindow)
KARV_STAND_IN(TKindGroupBox, TPlainWindow)
KARV_STAND_IN(TKindRadioGroup, TPlainWindow)
KARV_STAND_IN(TKindCheckGroup, TPlainWindow)
KARV_STAND_IN(TKindCheckBox, TPlainWindow)
using TTrackWindow = TSystemControl<kTrackClass, TBS_HORZ>;
KARV_STAND_IN(TKindTrack, TTrackWindow)

std::string Property(const std::string& packed) {
  const uint32_t n = (uint32_t)packed.size();
  return std::string(reinterpret_cast<const char*>(&n), 4) + packed;
}

struct Fixture {
  Fixture() {
    testing_support::TestApplication();
    PublishLentFlags<TDBNavigator, TKindCombo, TKindEdit, TKindRadio, TKindPanel, TKindBitBtn, TKindScrollbar,
                     TKindEmbed, TKindContainer, TKindGroupBox, TKindRadioGroup, TKindCheckGroup, TKindCheckBox,
                     TKindTrack>();
    form.reset(new TForm(nullptr));
    form->SetBounds(10, 10, 400, 300);
    data = New<TSkinData>(form.get());
    EXPECT_TRUE(data->ReadSkinPack(Property(skintest::BuildSkin("coded.skin"))));
    skinner = New<TSkinForm>(form.get());
    skinner->SetSkinData(data);
    skinner->SetForm(form.get());
  }
  template <class T>
  T* Add(intptr_t tag = 0) {
    auto* c = New<T>(form.get());
    c->SetParent(form.get());
    c->SetTag(tag);
    return c;
  }
  TSkinControl* SkinOf(TControl* c) {
    auto* w = dynamic_cast<TWinControl*>(c);
    for (TSkinControl* s : skinner->SkinObjects())
      if (s->SkinnedControl() == c || s->GraphicControl() == c ||
          (w && s->WindowHandle() && s->WindowHandle() == w->HandleIfAllocated()))
        return s;
    return nullptr;
  }
  // The skin object class a control got, or "" for none.
  std::string KindOf(TControl* c) {
    TSkinControl* s = SkinOf(c);
    return s ? s->ClassName() : "";
  }
  std::string KindOf(HWND h) {
    TSkinControl* s = skinner->FindSkinObject(h);
    return s ? s->ClassName() : "";
  }
  // How the skin object took to its control: "recolour 0" / "recolour 1" (Attach, the flag),
  // "handle" (AttachHandle: no control object, the window subclassed), "graphic"
  // (AttachGraphic), or "" for none. "hooked" follows when the control's WindowProc is the
  // skin object's.
  std::string HowOf(TControl* c) {
    TSkinControl* s = SkinOf(c);
    if (!s || !s->Attached()) return "";
    std::string how = s->GraphicControl() == c ? "graphic"
                      : !s->SkinnedControl()   ? "handle"
                                               : std::string("recolour ") + (s->Recolour() ? "1" : "0");
    if (c->WindowProc.Owner() == s) how += " hooked";
    return how;
  }
  TOwned<TForm> form;
  TSkinData* data = nullptr;
  TSkinForm* skinner = nullptr;
};
}  // namespace

TEST(SkinDiscovery, ControlsGetTheirClassesInTableOrder) {
  Fixture f;
  TPanel* panel = nullptr;
  TRadioGroup* radios = nullptr;
  TDBNavigator* navigator = nullptr;
  TForm* inner = nullptr;
  TRichEdit* rich = nullptr;
  TComboBox* combo = nullptr;
  // Made in this order; each control must get the class beside it, attached that way.
  struct Case {
    TControl* control;
    const char* kind;
    const char* how;
    const char* why;
  } cases[] = {
      {f.Add<TPageControl>(), "TSkinTab", "handle", "tab controls"},
      {f.Add<TTabSet>(), "TSkinTab31", "recolour 0", "the tab set by name: its window is subclassed"},
      {f.Add<TTabbedNotebook>(), "TSkinTab", "handle", "the tabbed notebook by name"},
      {f.Add<TCheckBox>(), "TSkinCheckBox", "recolour 0 hooked", "check boxes"},
      {f.Add<TTrackBar>(), "TSkinTrackBar", "recolour 0 hooked", "track bars by name"},
      {f.Add<TUpDown>(), "TSkinUpDown", "recolour 0 hooked", "up-down buttons by name"},
      {f.Add<TSpinButton>(), "TSkinUpDown", "recolour 0 hooked", "spin buttons by name"},
      {f.Add<TDBGlyphCheckBox>(), "TSkinObjImage", "recolour 0", "glyph check boxes by name: glyphs handed over; no hook, no colour kept"},
      {f.Add<TButton>(), "TSkinButton", "recolour 0 hooked", "buttons"},
      {f.Add<TBitBtn>(), "TSkinBitButton", "recolour 0 hooked", "bitmap buttons"},
      {f.Add<TEdit>(), "TSkinEdit", "handle", "edits"},
      {f.Add<TMemo>(), "TSkinScrollbar", "recolour 0 hooked", "memos"},
      {combo = f.Add<TComboBox>(), "TSkinComBox", "recolour 0 hooked", "combo boxes"},
      {f.Add<TListBox>(), "TSkinScrollbar", "recolour 0 hooked", "list boxes have scroll bars"},
      {f.Add<TListView>(), "TSkinListView", "recolour 0 hooked", "list views"},
      {panel = f.Add<TPanel>(), "TSkinBox", "recolour 1", "panels: recoloured, no hook"},
      {f.Add<TGroupBox>(), "TSkinGroupBox", "recolour 1 hooked", "group boxes"},
      {f.Add<TRadioButton>(), "TSkinRadioButton", "recolour 0 hooked", "radio buttons"},
      {f.Add<TStatusBar>(), "TSkinStatusBar", "recolour 0 hooked", "status bars"},
      {f.Add<TProgressBar>(), "TSkinProgress", "recolour 0 hooked", "progress bars"},
      {f.Add<TSpeedButton>(), "", "", "the default class map has no line for speed buttons, and no class row takes them"},
      {f.Add<TButton>(199), "", "", "Tag 199 with DisableTag 99"},
      {f.Add<TButton>(55), "TSkinScrollbar", "recolour 0 hooked", "Tag 55 asks for scroll bars before the button row"},
      {f.Add<TLabel>(55), "", "", "the scroll-bar object takes only windowed controls"},
      {radios = f.Add<TRadioGroup>(), "TSkinGroupBox", "recolour 1 hooked", "radio groups"},
      {navigator = f.Add<TDBNavigator>(), "TSkinBox", "recolour 1", "the DB navigator by name"},
      {inner = f.Add<TForm>(), "TSkinBox", "recolour 1", "a form inside the form"},
      {rich = f.Add<TRichEdit>(), "TSkinScrollbar", "recolour 0 hooked", "rich edits"},
      {f.Add<TDBRichEditEx>(), "TSkinScrollbar", "recolour 0 hooked", "rich edits of other libraries by name"},
      {f.Add<TDBMemoEx>(), "TSkinScrollbar", "recolour 0 hooked", "memos of other libraries by name"},
      {f.Add<TTreeListEx>(), "TSkinScrollbar", "recolour 0 hooked", "tree lists by name"},
      {f.Add<TDBTreeListEx>(), "TSkinScrollbar", "recolour 0 hooked", "tree lists by name"},
      {f.Add<TDBGridEx>(), "TSkinScrollbar", "recolour 0 hooked", "grids by name"},
  };
  radios->SetItems({"one", "two"});
  // A rich edit or combo box on a hidden form waits for the form to show before it has a window.
  rich->Handle();
  combo->Handle();
  auto* innerButton = New<TButton>(inner);
  innerButton->SetParent(inner);
  auto* glyphs = static_cast<TDBGlyphCheckBox*>(cases[7].control);
  glyphs->SetTransparentColor(0x123456);
  auto* bar = static_cast<TStatusBar*>(cases[18].control);
  auto* tabSet = static_cast<TTabSet*>(cases[1].control);
  auto grip = [bar] { return (GetWindowLongPtrA(bar->Handle(), GWL_STYLE) & SBARS_SIZEGRIP) != 0; };
  ASSERT_TRUE(grip());
  panel->SetColor(clRed);

  f.skinner->SkinControls(f.form.get());
  for (const Case& c : cases) {
    EXPECT_EQ(f.KindOf(c.control), c.kind) << c.why;
    EXPECT_EQ(f.HowOf(c.control), c.how) << c.why;
  }
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(f.KindOf(radios->Button(i)), "TSkinRadioButton") << "each button of a radio group";
    EXPECT_EQ(f.HowOf(radios->Button(i)), "recolour 0 hooked");
  }
  EXPECT_TRUE(navigator->flat) << "the DB navigator is made flat";
  EXPECT_EQ(f.KindOf(innerButton), "TSkinButton") << "the controls of a form inside the form are walked";
  EXPECT_EQ(panel->Color(), f.data->Model().ButtonFace) << "panels are recoloured";
  EXPECT_TRUE(glyphs->UseCustomGlyphs()) << "kind 1: check-box glyphs";
  EXPECT_EQ(glyphs->TransparentColor(), 0xFF00FF) << "magenta is the glyphs' key";
  EXPECT_FALSE(grip()) << "the status bar's size grip is switched off";
  EXPECT_EQ(f.KindOf(tabSet->Scroller()->Handle()), "TSkinUpDown") << "the tab set's scroller is skinned";
  EXPECT_EQ(f.KindOf(static_cast<TWinControl*>(cases[1].control)->Handle()), "TSkinTab31");

  // A second walk finds every control skinned already.
  size_t count = f.skinner->SkinObjects().size();
  f.skinner->SkinControls(f.form.get());
  EXPECT_EQ(f.skinner->SkinObjects().size(), count);
}

TEST(SkinDiscovery, SwitchesAndTheClassMap) {
  Fixture f;
  TStringList map = f.data->SkinClassMap();
  map.Add("TCheckBox=nil");
  map.Add("TPanel=Button");
  map.Add("TEdit=unknownkind");
  map.Add("TListBox=Tab");
  map.Add("TMemo=progress");
  f.data->SetSkinClassMap(map);
  f.data->SetSkinControls(f.data->SkinControls() & ~SkinSet(skBitBtn) & ~SkinSet(skProgress));
  auto* check = f.Add<TCheckBox>();
  auto* panel = f.Add<TPanel>();
  auto* edit = f.Add<TEdit>();
  auto* bit = f.Add<TBitBtn>();
  auto* list = f.Add<TListBox>();
  auto* memo = f.Add<TMemo>();
  f.skinner->SkinControls(f.form.get());
  EXPECT_EQ(f.KindOf(check), "") << "nil";
  EXPECT_EQ(f.KindOf(panel), "TSkinButton") << "the map's kind, in any case";
  EXPECT_EQ(f.HowOf(panel), "recolour 0 hooked");
  EXPECT_EQ(f.KindOf(edit), "") << "an unknown kind is handled by making nothing";
  EXPECT_EQ(f.KindOf(bit), "") << "without skBitBtn a bitmap button is not skinned as a button either";
  EXPECT_EQ(f.KindOf(list), "TSkinTab") << "the tab kind";
  EXPECT_EQ(f.HowOf(list), "handle");
  EXPECT_EQ(f.KindOf(memo), "") << "a kind whose element is switched off makes nothing, and no class row runs";
}

TEST(SkinDiscovery, KindsOfTheClassMap) {
  Fixture f;
  // Each control has one child window that no walk reaches (its owner is not walked): only
  // the kind can skin it. The child is a button with Tag 55, so it counts as having scroll
  // bars, and the map names its class as a button for the container kind.
  TComponent* holder = New<TComponent>(f.form.get());
  struct Case {
    TWinControl* control;
    const char* kind;
    const char* skin;
    const char* how;
    bool transparent;  // the control's "Transparent" is lent as true
    const char* childSkin;
  } cases[] = {
      {f.Add<TKindCombo>(), "combobox", "TSkinComBox", "recolour 0 hooked", false, ""},
      {f.Add<TKindEdit>(), "edit", "TSkinEdit", "handle", false, ""},
      {f.Add<TKindRadio>(), "radiobutton", "TSkinRadioButton", "recolour 0 hooked", false, ""},
      {f.Add<TKindPanel>(), "panel", "TSkinBox", "recolour 1", true, ""},
      {f.Add<TKindTrack>(), "trackbar", "TSkinTrackBar", "recolour 0 hooked", true, ""},
      {f.Add<TKindBitBtn>(), "bitbtn", "TSkinBitButton", "recolour 0 hooked", false, ""},
      {f.Add<TKindScrollbar>(), "scrollbar", "TSkinScrollbar", "recolour 0 hooked", false, ""},
      {f.Add<TKindEmbed>(), "embedscrollbar", "", "", false, "TSkinScrollbar"},
      {f.Add<TKindContainer>(), "container", "", "", false, "TSkinButton"},
      {f.Add<TKindGroupBox>(), "groupbox", "TSkinGroupBox", "recolour 1 hooked", false, ""},
      {f.Add<TKindRadioGroup>(), "radiogroup", "TSkinGroupBox", "recolour 1 hooked", false, "TSkinRadioButton"},
      {f.Add<TKindCheckGroup>(), "checkgroup", "TSkinGroupBox", "recolour 1 hooked", false, "TSkinCheckBox"},
      {f.Add<TKindCheckBox>(), "checkbox", "TSkinCheckBox", "recolour 0 hooked", false, ""},
  };
  TStringList map = f.data->SkinClassMap();
  map.Add("TButton=Button");
  std::vector<TButton*> children;
  for (const Case& c : cases) {
    map.Add(c.control->ClassName() + "=" + c.kind);
    auto* child = New<TButton>(holder);
    child->SetParent(c.control);
    child->SetTag(55);
    children.push_back(child);
  }
  f.data->SetSkinClassMap(map);
  f.skinner->SkinControls(f.form.get());
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(f.KindOf(c.control), c.skin) << c.kind;
    EXPECT_EQ(f.HowOf(c.control), c.how) << c.kind;
    EXPECT_EQ(dynamic_cast<TLentFlags*>(c.control)->transparent, c.transparent) << c.kind;
    EXPECT_EQ(f.KindOf(children[i]), c.childSkin) << c.kind << ": its child";
  }
}

TEST(SkinDiscovery, Mend_SpeedButtonsOfTheSpeedButtonKindAreSkinnedOnce) {
  Fixture f;
  TStringList map = f.data->SkinClassMap();
  map.Add("TSpeedButton=SpeedButton");
  f.data->SetSkinClassMap(map);
  auto* b = f.Add<TSpeedButton>();
  f.skinner->SkinControls(f.form.get());
  EXPECT_EQ(f.KindOf(b), "TSkinSpeedButton");
  EXPECT_EQ(f.HowOf(b), "graphic hooked");
  TSkinControl* first = f.SkinOf(b);
  f.skinner->SkinControls(f.form.get());
  EXPECT_EQ(f.skinner->SkinObjects().size(), 1u) << "a second walk finds the speed button skinned";
  EXPECT_EQ(b->WindowProc.Owner(), first) << "and chains no second skin object";

  f.data->SetSkinControls(f.data->SkinControls() & ~SkinSet(skSpeedButton));
  auto* plain = f.Add<TSpeedButton>();
  f.skinner->SkinControls(f.form.get());
  EXPECT_EQ(f.KindOf(plain), "") << "without skSpeedButton";
}

// The rule of the low two style bits would make an owner-drawn push button (0x0B) a check box
// and paint a box over what its owner draws: it keeps its owner's drawing.
TEST(SkinDiscovery, Mend_AnOwnerDrawnDialogButtonKeepsItsOwnersDrawingInsteadOfACheckBoxObject) {
  Fixture f;
  HWND dlg = CreateWindowExA(0, "#32770", "dialog", WS_POPUP, 0, 0, 300, 300, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(dlg, nullptr);
  f.skinner->SetWindow(dlg);
  HWND drawn = CreateWindowExA(0, "BUTTON", "x", WS_CHILD | BS_OWNERDRAW, 0, 0, 50, 20, dlg, nullptr, nullptr, nullptr);
  HWND check = CreateWindowExA(0, "BUTTON", "x", WS_CHILD | BS_AUTOCHECKBOX, 0, 30, 50, 20, dlg, nullptr, nullptr, nullptr);
  f.skinner->SkinChildWindows();
  EXPECT_EQ(f.KindOf(drawn), "");
  EXPECT_EQ(f.KindOf(check), "TSkinCheckBox") << "a real check box still gets its object";
  f.skinner->FreeSkinObjects();
  DestroyWindow(dlg);
}

TEST(SkinDiscovery, DialogChildWindowsByWindowClass) {
  Fixture f;
  HWND dlg = CreateWindowExA(0, "#32770", "dialog", WS_POPUP, 0, 0, 300, 300, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(dlg, nullptr);
  f.skinner->SetWindow(dlg);
  auto child = [&](const char* cls, DWORD style) {
    return CreateWindowExA(0, cls, "x", WS_CHILD | style, 0, 0, 50, 20, dlg, nullptr, nullptr, nullptr);
  };
  struct Case {
    HWND h;
    const char* kind;
  } cases[] = {
      {child("BUTTON", BS_PUSHBUTTON), "TSkinButton"},
      {child("BUTTON", BS_DEFPUSHBUTTON), "TSkinButton"},
      {child("BUTTON", BS_AUTOCHECKBOX), "TSkinCheckBox"},
      {child("BUTTON", BS_3STATE), "TSkinCheckBox"},
      {child("BUTTON", BS_AUTORADIOBUTTON), "TSkinRadioButton"},
      {child("BUTTON", BS_GROUPBOX), ""},
      {child("BUTTON", BS_PUSHBOX), "TSkinButton"},
      {child("EDIT", 0), "TSkinEdit"},
      {child("COMBOBOX", CBS_DROPDOWNLIST), "TSkinComBox"},
      {child("COMBOBOX", CBS_SIMPLE), ""},
      {child("SCROLLBAR", SBS_SIZEGRIP), "TSkinSizer"},
      {child("#32770", 0), "TSkinBoxH"},
      {child("STATIC", 0), ""},
  };
  f.skinner->SkinChildWindows();
  for (const auto& c : cases) EXPECT_EQ(f.KindOf(c.h), c.kind) << std::hex << GetWindowLongPtrA(c.h, GWL_STYLE);
  f.skinner->FreeSkinObjects();
  DestroyWindow(dlg);
}
