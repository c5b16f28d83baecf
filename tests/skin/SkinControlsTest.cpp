// The skinned controls on real windows with the coded skin: each element frame and part has
// its own colour, so one pixel read from the screen tells which frame a control shows.
// Hover and presses come from real mouse input.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/forms/Buttons.h"
#include "platform/forms/ComCtrls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/GlyphCheckBox.h"
#include "platform/forms/GroupBox.h"
#include "platform/forms/ListControls.h"
#include "platform/forms/ListView.h"
#include "platform/forms/Memo.h"
#include "platform/forms/Properties.h"
#include "platform/forms/StdCtrls.h"
#include "platform/forms/Tabs.h"
#include "skin/SkinBoxes.h"
#include "skin/SkinButtons.h"
#include "skin/SkinChecks.h"
#include "skin/SkinCommonCtrls.h"
#include "skin/SkinData.h"
#include "skin/SkinEdits.h"
#include "skin/SkinForm.h"
#include "skin/SkinScrollbars.h"
#include "skin/SkinTabs.h"
#include "tests/skin/FreedMemoryGuard.h"
#include "tests/skin/SkinFixtures.h"
#include "tests/support/ScreenShot.h"
#include "tests/support/TestApplication.h"
#include "tests/support/TestSupport.h"
#include "tools/skinpack/CodedColours.h"

using codedskin::Colour;
using testing_support::PumpFor;
using testing_support::PumpUntil;

namespace {

// A track bar of the class library's kind: the system control with its notifications
// reflected to it.
class TTrackBar : public TWinControl {
  KARV_CLASS(TTrackBar, TWinControl)
 public:
  using TWinControl::TWinControl;

 protected:
  void CreateParams(TCreateParams& p) override {
    TWinControl::CreateParams(p);
    p.ClassName = TRACKBAR_CLASSA;
    p.Style |= TBS_AUTOTICKS | TBS_HORZ;
  }
};

std::string Property(const std::string& packed) {
  const uint32_t n = (uint32_t)packed.size();
  return std::string(reinterpret_cast<const char*>(&n), 4) + packed;
}

// 0x00RRGGBB of a screen pixel at window coordinates of `h`.
uint32_t ScreenRgb(HWND h, int x, int y) {
  RECT w{};
  GetWindowRect(h, &w);
  HDC screen = GetDC(nullptr);
  const COLORREF c = GetPixel(screen, w.left + x, w.top + y);
  ReleaseDC(nullptr, screen);
  return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

// Real pointer input at a screen point: every event carries its position, so a press lands
// where the pointer was put whatever the display has processed so far.
void SendMouseAt(POINT p, std::initializer_list<DWORD> flags) {
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  for (DWORD f : flags) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dx = (p.x * 65536 + w / 2) / w;
    in.mi.dy = (p.y * 65536 + h / 2) / h;
    in.mi.dwFlags = f | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
    SendInput(1, &in, sizeof in);
  }
}

POINT g_pointer{};  // where the test put the pointer last
void SendMouse(std::initializer_list<DWORD> flags) { SendMouseAt(g_pointer, flags); }

// The last pointer move this thread took from its queue: which window, and where.
struct MoveSeen {
  HWND window = nullptr;
  POINT at{};
};
MoveSeen g_move;
LRESULT CALLBACK NoteMove(int code, WPARAM remove, LPARAM lp) {
  const auto* m = reinterpret_cast<const MSG*>(lp);
  if (code == HC_ACTION && remove == PM_REMOVE && (m->message == WM_MOUSEMOVE || m->message == WM_NCMOUSEMOVE))
    g_move = MoveSeen{m->hwnd, m->pt};
  return CallNextHookEx(nullptr, code, remove, lp);
}

// Moves the real pointer to window coordinates of `h` and waits until the window under it has
// been told. Under Wine a move now and then reaches the cursor position but brings no message
// to any window (seen on a loaded machine, one run in a few); as a person would, the pointer is
// then moved a pixel aside and back until a move arrives.
void MouseTo(HWND h, int x, int y) {
  RECT w{};
  GetWindowRect(h, &w);
  g_pointer = POINT{w.left + x, w.top + y};
  HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, NoteMove, nullptr, GetCurrentThreadId());
  auto arrived = [] {
    return g_move.window == WindowFromPoint(g_pointer) && g_move.at.x == g_pointer.x && g_move.at.y == g_pointer.y;
  };
  g_move = MoveSeen{};
  for (int attempt = 0; attempt < 20 && !arrived(); ++attempt) {
    if (attempt > 0) SendMouseAt(POINT{g_pointer.x + 1, g_pointer.y}, {0});
    SendMouseAt(g_pointer, {0});
    PumpUntil(arrived, 250);
  }
  if (hook) UnhookWindowsHookEx(hook);
  PumpFor(120);
}

// 0x00RRGGBB of a screen pixel at client coordinates of `h`.
uint32_t ClientRgb(HWND h, int x, int y) {
  POINT p{x, y};
  ClientToScreen(h, &p);
  HDC screen = GetDC(nullptr);
  const COLORREF c = GetPixel(screen, p.x, p.y);
  ReleaseDC(nullptr, screen);
  return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

// Window coordinates of a client point of `h`.
POINT WindowPoint(HWND h, int x, int y) {
  POINT p{x, y};
  ClientToScreen(h, &p);
  RECT w{};
  GetWindowRect(h, &w);
  return POINT{p.x - w.left, p.y - w.top};
}

// A system tab control at (20, 20), 200 x 120, with the tabs "One" and "Two", the first selected.
HWND TabControl(HWND parent, DWORD style) {
  HWND tab = CreateWindowExA(0, WC_TABCONTROLA, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, 20, 20, 200, 120,
                             parent, nullptr, GetModuleHandleA(nullptr), nullptr);
  for (const char* t : {"One", "Two"}) {
    TCITEMA item{TCIF_TEXT};
    item.pszText = const_cast<char*>(t);
    SendMessageA(tab, TCM_INSERTITEMA, 9, (LPARAM)&item);
  }
  SendMessageA(tab, TCM_SETCURSEL, 0, 0);
  return tab;
}

uint32_t Rgb(COLORREF c) { return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); }

// A frame of the coded skin as `element`'s centre colour.
uint32_t Centre(int element, int frame) { return Colour(element, frame, 4); }

struct SkinnedForm : testing::Test {
  void SetUp() override {
    testing_support::TestApplication();
    form.reset(new TForm(nullptr));
    form->SetBounds(60, 60, 520, 380);
    form->SetCaption("Skinned controls");
    data = New<TSkinData>(form.get());
    ASSERT_TRUE(data->ReadSkinPack(Property(skintest::BuildSkin("coded.skin"))));
    skinner = New<TSkinForm>(form.get());
    skinner->SetSkinData(data);
    skinner->SetWindow(form->Handle());
    form->Show();
    SetForegroundWindow(form->Handle());
    MouseTo(form->Handle(), 2, 2);  // away from every control
  }
  void TearDown() override { form.reset(); }

  template <class C>
  C* Make(int x, int y, int w, int h, const std::string& caption = "") {
    auto* c = New<C>(form.get());
    c->SetParent(form.get());
    c->SetBounds(x, y, w, h);
    if (!caption.empty()) c->SetCaption(caption);
    c->Handle();
    return c;
  }
  template <class S>
  S* Skin(TControl* c, bool recolour = false) {
    auto* s = New<S>(c);
    s->Attach(skinner, data, recolour, &skinner->ControlCanvas());
    return s;
  }
  template <class S>
  S* SkinHandle(TWinControl* c) {
    auto* s = New<S>(c);
    s->AttachHandle(c->Handle(), data, skinner, &skinner->ControlCanvas());
    return s;
  }
  // Repaints a window now and lets the screen settle.
  static void Settle(HWND h) {
    RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpFor(60);
    GdiFlush();
  }

  TOwned<TForm> form;
  TSkinData* data = nullptr;
  TSkinForm* skinner = nullptr;
};

}  // namespace

TEST_F(SkinnedForm, PushButtonFramesForEachState) {
  auto* other = Make<TEdit>(20, 200, 100, 22);
  auto* b = Make<TButton>(20, 20, 90, 26, "OK");
  int clicks = 0;
  b->OnClick = TNotifyEvent([&](TObject*) { ++clicks; });
  Skin<TSkinButton>(b);
  HWND h = b->Handle();
  auto frame = [&] {
    Settle(h);
    return ScreenRgb(h, 4, 13);
  };
  // Mouse input arrives through the display: wait for the look it causes.
  auto becomes = [&](int f) { return PumpUntil([&] { return frame() == Centre(codedskin::kButton, f); }, 2000); };
  other->SetFocus();
  EXPECT_EQ(frame(), Centre(codedskin::kButton, 1)) << "normal";
  b->SetFocus();
  EXPECT_EQ(frame(), Centre(codedskin::kButton, 4)) << "focused";
  SendMessageA(h, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  EXPECT_EQ(frame(), Centre(codedskin::kButton, 5)) << "default and focused";
  other->SetFocus();
  EXPECT_EQ(frame(), Centre(codedskin::kButton, 5)) << "default";
  MouseTo(h, 30, 13);
  EXPECT_TRUE(becomes(4)) << "hover, from the real pointer";
  SendMouse({MOUSEEVENTF_LEFTDOWN});
  EXPECT_TRUE(becomes(2)) << "pressed";
  SendMouse({MOUSEEVENTF_LEFTUP});
  EXPECT_TRUE(becomes(4));
  EXPECT_EQ(clicks, 1) << "the release clicks once";
  MouseTo(form->Handle(), 2, 2);
  EXPECT_TRUE(becomes(5)) << "the pointer left";
  MouseTo(h, 30, 13);
  EXPECT_TRUE(becomes(4));
  b->SetEnabled(false);
  EXPECT_EQ(frame(), Centre(codedskin::kButton, 3)) << "disabled wins over hover";
}

TEST_F(SkinnedForm, SpaceKeyPressesAndBareButtonsClickThroughTheirParent) {
  auto* b = Make<TButton>(20, 20, 90, 26, "Space");
  int clicks = 0;
  b->OnClick = TNotifyEvent([&](TObject*) { ++clicks; });
  Skin<TSkinButton>(b);
  b->SetFocus();
  HWND h = b->Handle();
  SendMessageA(h, WM_KEYDOWN, VK_SPACE, 0);
  Settle(h);
  EXPECT_EQ(ScreenRgb(h, 4, 13), Centre(codedskin::kButton, 2));
  SendMessageA(h, WM_KEYUP, VK_SPACE, 0);
  Settle(h);
  EXPECT_EQ(ScreenRgb(h, 4, 13), Centre(codedskin::kButton, 4));
  EXPECT_EQ(clicks, 1) << "the click comes from the button's own key handling";

  // A bare system button (a dialog's) posts WM_COMMAND to its parent on release.
  auto* host = Make<TPanel>(150, 20, 200, 60);
  HWND bare = CreateWindowExA(0, "BUTTON", "Bare", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 80, 26,
                              host->Handle(), (HMENU)77, GetModuleHandleA(nullptr), nullptr);
  auto* s = New<TSkinButton>(skinner);
  s->AttachHandle(bare, data, skinner, &skinner->ControlCanvas());
  Settle(bare);
  EXPECT_EQ(ScreenRgb(bare, 4, 13), Centre(codedskin::kButton, 1));
  int commands = 0;
  host->WindowProc = TWndMethod([&, old = host->WindowProc](TMessage& m) mutable {
    if (m.Msg == WM_COMMAND && LOWORD(m.WParam) == 77) ++commands;
    old(m);
  });
  MouseTo(bare, 30, 13);
  SendMouse({MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP});
  EXPECT_TRUE(PumpUntil([&] { return commands == 1; }, 2000));
}

// Mend: the skin draws the press and clicks on release itself, so a press and release that
// another program posted clicked a button that was disabled, or whose form was (a modal box
// over it).
TEST_F(SkinnedForm, MendAPostedPressAndReleaseClicksNoButtonThatCannotBeClicked) {
  auto* b = Make<TButton>(20, 20, 90, 26, "OK");
  int clicks = 0;
  b->OnClick = TNotifyEvent([&](TObject*) { ++clicks; });
  Skin<TSkinButton>(b);
  HWND h = b->Handle();
  auto pressAndRelease = [&] {
    PostMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 13));
    PostMessageA(h, WM_LBUTTONUP, 0, MAKELPARAM(30, 13));
    PumpFor(100);
  };
  b->SetEnabled(false);
  pressAndRelease();
  EXPECT_EQ(clicks, 0) << "the button is disabled";
  b->SetEnabled(true);
  EnableWindow(form->Handle(), FALSE);
  pressAndRelease();
  EXPECT_EQ(clicks, 0) << "its form is disabled";
  EnableWindow(form->Handle(), TRUE);
  pressAndRelease();
  EXPECT_EQ(clicks, 1);
}

TEST_F(SkinnedForm, BitmapButtonDrawsItsGlyphGreyWhenDisabled) {
  auto* b = Make<TBitBtn>(20, 20, 120, 30, "Glyph");
  // Our bitmap button holds one glyph (pure red, a green dot in its corner).
  ASSERT_TRUE(b->Glyph().LoadFromBytes(skintest::Bmp(16, 16, [](int x, int y) { return x + y ? 0xFF0000u : 0x00FF00u; })));
  auto* s = Skin<TSkinBitButton>(b);
  (void)s;
  HWND h = b->Handle();
  Settle(h);
  auto findGlyph = [&](uint32_t rgb) {
    for (int x = 0; x < 120; ++x)
      for (int y = 0; y < 30; ++y)
        if (ScreenRgb(h, x, y) == rgb) return true;
    return false;
  };
  EXPECT_TRUE(findGlyph(0xFF0000));
  EXPECT_EQ(ScreenRgb(h, 4, 15), Centre(codedskin::kButton, 1));
  b->SetEnabled(false);
  Settle(h);
  EXPECT_TRUE(findGlyph(0x555555)) << "grey: the average of red, green and blue";
  EXPECT_FALSE(findGlyph(0xFF0000));
  EXPECT_EQ(ScreenRgb(h, 4, 15), Centre(codedskin::kButton, 3));
}

TEST_F(SkinnedForm, CheckBoxAndRadioGlyphs) {
  auto* check = Make<TCheckBox>(20, 20, 140, 21, "Check");
  auto* radio = Make<TRadioButton>(20, 60, 140, 21, "Radio");
  Skin<TSkinCheckBox>(check);
  Skin<TSkinRadioButton>(radio);
  // The glyph (13 x 13, no margins) sits at x 1..13 of a left box, centred vertically.
  auto glyph = [&](TWinControl* c, int x = 7) {
    Settle(c->Handle());
    return ScreenRgb(c->Handle(), x, 10);
  };
  EXPECT_EQ(glyph(check), Centre(codedskin::kCheck, 1));
  check->SetChecked(true);
  EXPECT_EQ(glyph(check), Centre(codedskin::kCheck, 2));
  check->SetEnabled(false);
  EXPECT_EQ(glyph(check), Centre(codedskin::kCheck, 4)) << "checked and disabled";
  check->SetEnabled(true);
  SendMessageA(check->Handle(), BM_SETSTYLE, BS_AUTO3STATE, TRUE);
  SendMessageA(check->Handle(), BM_SETCHECK, BST_INDETERMINATE, 0);
  EXPECT_EQ(glyph(check), Centre(codedskin::kCheck, 4)) << "grayed";

  EXPECT_EQ(glyph(radio), Centre(codedskin::kRadio, 1));
  radio->SetChecked(true);
  EXPECT_EQ(glyph(radio), Centre(codedskin::kRadio, 2));
  SetWindowLongA(radio->Handle(), GWL_STYLE, GetWindowLongA(radio->Handle(), GWL_STYLE) | BS_LEFTTEXT);
  EXPECT_EQ(glyph(radio, 140 - 7), Centre(codedskin::kRadio, 2)) << "box on the right: inside the right 18 pixels";
}

TEST_F(SkinnedForm, ComboBoxFrameButtonAndSides) {
  auto* other = Make<TEdit>(20, 200, 100, 22);
  auto* combo = Make<TComboBox>(20, 20, 160, 24);
  combo->Items().Add("one");
  Skin<TSkinComBox>(combo);
  HWND h = combo->Handle();
  RECT w{};
  GetWindowRect(h, &w);
  const int width = w.right - w.left, bw = GetSystemMetrics(SM_CXVSCROLL);
  auto at = [&](int x, int y) {
    Settle(h);
    return ScreenRgb(h, x, y);
  };
  other->SetFocus();
  EXPECT_EQ(at(width - 3, 1), Centre(codedskin::kComboButton, 1)) << "button on the right";
  EXPECT_EQ(codedskin::Decode(at(0, 10)).element, codedskin::kSunkEdge) << "the sunken edge frames it";
  combo->SetFocus();
  EXPECT_EQ(at(width - 3, 1), Centre(codedskin::kComboButton, 4)) << "focused";
  other->SetFocus();
  combo->SetEnabled(false);
  EXPECT_EQ(at(width - 3, 1), Centre(codedskin::kComboButton, 3)) << "disabled";
  combo->SetEnabled(true);
  SetWindowLongA(h, GWL_EXSTYLE, GetWindowLongA(h, GWL_EXSTYLE) | WS_EX_LEFTSCROLLBAR);
  EXPECT_EQ(codedskin::Decode(at(2, 1)).element, codedskin::kComboButton) << "button on the left";
  EXPECT_EQ(codedskin::Decode(at(bw + 2, 1)).element, codedskin::kSunkEdge);

  // A simple combo box has no drop-down button: no skin frame.
  HWND simple = CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_SIMPLE, 220, 20, 120, 90,
                                form->Handle(), nullptr, GetModuleHandleA(nullptr), nullptr);
  auto* s = New<TSkinComBox>(skinner);
  s->AttachHandle(simple, data, skinner, &skinner->ControlCanvas());
  Settle(simple);
  EXPECT_NE(codedskin::Decode(ScreenRgb(simple, 1, 1)).element, codedskin::kSunkEdge);
}

TEST_F(SkinnedForm, TargetsThatAreNoComboBoxesGetTheComboFrame) {
  // A date-time picker and an edit that a class map calls a combo box: no combo-box
  // information, no hidden button, so the frame of a combo box.
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_DATE_CLASSES};
  ASSERT_TRUE(InitCommonControlsEx(&icc));
  HWND picker = CreateWindowExA(0, DATETIMEPICK_CLASSA, "", WS_CHILD | WS_VISIBLE, 20, 20, 160, 24, form->Handle(),
                                nullptr, GetModuleHandleA(nullptr), nullptr);
  HWND edit = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "", WS_CHILD | WS_VISIBLE, 20, 60, 160, 24, form->Handle(),
                              nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_TRUE(picker && edit);
  for (HWND h : {picker, edit}) {
    COMBOBOXINFO info{sizeof info};
    ASSERT_FALSE(GetComboBoxInfo(h, &info));
    auto* s = New<TSkinComBox>(skinner);
    s->AttachHandle(h, data, skinner, &skinner->ControlCanvas());
    RECT w{};
    GetWindowRect(h, &w);
    const int width = w.right - w.left;
    Settle(h);
    EXPECT_EQ(ScreenRgb(h, width - 3, 1), Centre(codedskin::kComboButton, 1)) << (h == picker ? "picker" : "edit");
    EXPECT_EQ(codedskin::Decode(ScreenRgb(h, 0, 10)).element, codedskin::kSunkEdge) << (h == picker ? "picker" : "edit");
  }
}

TEST_F(SkinnedForm, EditBorderIsFlat) {
  auto* framed = Make<TEdit>(20, 20, 120, 24);
  Skin<TSkinEdit>(framed);
  HWND h = framed->Handle();
  SendMessageA(h, WM_PAINT, 0, 0);
  Settle(h);
  const uint32_t shadow = ColorToRGB(data->Model().ButtonShadow);
  const uint32_t shadowRgb = (shadow & 0xFF) << 16 | (shadow & 0xFF00) | (shadow >> 16 & 0xFF);
  EXPECT_EQ(ScreenRgb(h, 0, 12), shadowRgb);
  EXPECT_EQ(ScreenRgb(h, 1, 12), 0xFFFFFFu);
  // An edit with an up-down child gets skinned spin buttons 1 pixel inside.
  HWND spin = CreateWindowExA(0, UPDOWN_CLASSA, "", WS_CHILD | WS_VISIBLE, 100, 0, 16, 20, h, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
  InvalidateRect(h, nullptr, TRUE);
  Settle(h);
  EXPECT_EQ(ScreenRgb(spin, 2, 2), Centre(codedskin::kUpDownVert, 1));
}

TEST_F(SkinnedForm, ProgressBarFillFollowsTheRange) {
  auto* p = Make<TProgressBar>(20, 20, 200, 20);
  Skin<TSkinProgress>(p);
  HWND h = p->Handle();
  auto end = [&] {
    Settle(h);
    return ScreenRgb(h, 190, 10);
  };
  EXPECT_EQ(end(), Centre(codedskin::kProgress, 1)) << "position 0: the empty bar";
  p->SetPosition(100);
  EXPECT_EQ(end(), Centre(codedskin::kProgress, 2)) << "at the maximum the fill covers the width";
  p->SetMin(100);
  p->SetMax(200);
  p->SetPosition(150);
  Settle(h);
  EXPECT_EQ(ScreenRgb(h, 90, 10), Centre(codedskin::kProgress, 2));
  EXPECT_EQ(ScreenRgb(h, 110, 10), Centre(codedskin::kProgress, 1)) << "half of a range that starts at 100";
  p->SetMin(0);
  p->SetMax(0);
  EXPECT_EQ(end(), Centre(codedskin::kProgress, 1)) << "maximum 0";
}

TEST_F(SkinnedForm, ScrollBarsReallyScrollTheirControl) {
  auto* list = Make<TListBox>(20, 20, 160, 150);
  auto* bars = New<TSkinScrollbar>(list);
  bars->AttachScrollbars(list, data, skinner);
  HWND h = list->Handle();
  EXPECT_FALSE(bars->VertBar()->BarVisible()) << "no bar yet, no overlay";
  for (int i = 0; i < 100; ++i) list->Items().Add("Item " + std::to_string(i));
  Settle(h);
  ASSERT_TRUE(bars->VertBar()->BarVisible()) << "the next non-client paint shows it";
  HWND overlay = bars->VertBar()->HandleIfAllocated();
  RECT o{};
  GetWindowRect(overlay, &o);
  Settle(overlay);
  const int ow = o.right - o.left, oh = o.bottom - o.top;
  EXPECT_EQ(ScreenRgb(overlay, ow / 2, 3), Centre(codedskin::kScrollbar, 9)) << "up arrow";
  EXPECT_EQ(ScreenRgb(overlay, ow / 2, oh - 3), Centre(codedskin::kScrollbar, 13)) << "down arrow";

  auto press = [&](int y) {
    MouseTo(overlay, ow / 2, y);
    SendMouse({MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP});
    PumpFor(250);
  };
  const int before = GetScrollPos(h, SB_VERT);
  press(oh - 5);
  const int afterArrow = GetScrollPos(h, SB_VERT);
  EXPECT_GT(afterArrow, before) << "the down arrow scrolls";
  press(oh - 40);
  const int afterPage = GetScrollPos(h, SB_VERT);
  EXPECT_GT(afterPage, afterArrow + 1) << "the page area pages";

  // The form moves; a press still reaches the bar where it now is.
  form->SetBounds(140, 90, 520, 380);
  PumpFor(100);
  Settle(h);
  GetWindowRect(overlay, &o);
  press(oh - 5);
  EXPECT_GT(GetScrollPos(h, SB_VERT), afterPage) << "after the form moved";

  // Dragging the thumb to the top.
  SCROLLBARINFO info{sizeof info};
  ASSERT_TRUE(GetScrollBarInfo(h, OBJID_VSCROLL, &info));
  const int thumbMid = (info.xyThumbTop + info.xyThumbBottom) / 2;
  MouseTo(overlay, ow / 2, thumbMid);
  RECT now{};
  GetWindowRect(overlay, &now);
  SendMouse({MOUSEEVENTF_LEFTDOWN});
  SendMouseAt(POINT{now.left + ow / 2, now.top + 20}, {0, MOUSEEVENTF_LEFTUP});
  PumpFor(300);
  EXPECT_LT(GetScrollPos(h, SB_VERT), afterPage) << "the thumb drags";
}

namespace {
TComponent* g_freeInLoop = nullptr;
void CALLBACK FreeInLoop(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  TComponent::Free(std::exchange(g_freeInLoop, nullptr));
}
}  // namespace

TEST_F(SkinnedForm, Mend_AControlFreedInsideItsScrollLoopOrItsClickIsLetGoCleanly) {
  const long writes = skintest::WritesAfterFree();
  // The system's scroll loop, entered through the overlay bar, dispatches a timer that frees
  // the list box, its skin object and the bar.
  auto* list = Make<TListBox>(20, 20, 160, 150);
  auto* bars = New<TSkinScrollbar>(list);
  bars->AttachScrollbars(list, data, skinner);
  for (int i = 0; i < 100; ++i) list->Items().Add("Item " + std::to_string(i));
  HWND h = list->Handle();
  Settle(h);
  ASSERT_TRUE(bars->VertBar()->BarVisible());
  HWND overlay = bars->VertBar()->HandleIfAllocated();
  RECT o{};
  GetWindowRect(overlay, &o);
  g_freeInLoop = list;
  SetTimer(nullptr, 0, 100, FreeInLoop);
  SendMessageA(overlay, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM((o.right - o.left) / 2, o.bottom - o.top - 5));
  EXPECT_EQ(g_freeInLoop, nullptr) << "freed inside the loop";
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(skintest::WritesAfterFree(), writes) << "nothing written into the freed bar";

  // A speed button whose click frees it.
  auto* b = New<TSpeedButton>(form.get());
  b->SetParent(form.get());
  b->SetBounds(20, 20, 90, 26);
  b->OnClick = TNotifyEvent([](TObject* sender) { TComponent::Free(static_cast<TComponent*>(sender)); });
  New<TSkinSpeedButton>(b)->AttachGraphic(b, data, skinner, &skinner->ControlCanvas());
  b->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  b->Perform(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  PumpFor(50);
  EXPECT_EQ(skintest::WritesAfterFree(), writes) << "nothing written into the freed speed button's skin";
}

TEST_F(SkinnedForm, BothBarsFillTheCornerAndListViewsGetTheirHeader) {
  auto* memo = Make<TMemo>(20, 20, 160, 120);
  memo->SetScrollBars(TScrollStyle::ssBoth);
  memo->DestroyHandle();
  memo->Handle();
  std::string lines;
  for (int i = 0; i < 60; ++i) lines += "A rather long line of text that does not fit " + std::to_string(i) + "\r\n";
  memo->SetCaption(lines);
  auto* bars = New<TSkinScrollbar>(memo);
  bars->AttachScrollbars(memo, data, skinner);
  Settle(memo->Handle());
  ASSERT_TRUE(bars->VertBar()->BarVisible());
  ASSERT_TRUE(bars->HorzBar()->BarVisible());
  RECT v{}, hz{}, m{};
  GetWindowRect(bars->VertBar()->HandleIfAllocated(), &v);
  GetWindowRect(bars->HorzBar()->HandleIfAllocated(), &hz);
  GetWindowRect(memo->Handle(), &m);
  const uint32_t face = ScreenRgb(memo->Handle(), (v.left + v.right) / 2 - m.left, (hz.top + hz.bottom) / 2 - m.top);
  const COLORREF f = ColorToRGB(data->Model().ButtonFace);
  EXPECT_EQ(face, (f & 0xFF) << 16 | (f & 0xFF00) | (f >> 16 & 0xFF));

  auto* view = Make<TListView>(200, 20, 200, 120);
  view->SetViewStyle(TViewStyle::vsReport);
  view->AddColumn("Name", 80);
  view->AddColumn("Value", 80);
  auto* lv = New<TSkinListView>(view);
  lv->AttachScrollbars(view, data, skinner);
  ASSERT_NE(lv->Header(), nullptr);
  HWND header = (HWND)SendMessageA(view->Handle(), LVM_GETHEADER, 0, 0);
  Settle(view->Handle());
  EXPECT_EQ(ScreenRgb(header, 40, 0), Colour(codedskin::kHeader, 1, 1)) << "top edge of the first item";
  EXPECT_EQ(ScreenRgb(header, 190, 10), Centre(codedskin::kHeader, 1)) << "right of the last item";
}

// A rich edit on a hidden panel gets its window when the panel is shown; the skin passes it
// by until then and gives it its bars once the window is made.
TEST_F(SkinnedForm, ARichEditShownLaterGetsItsSkinnedBarsWhenItsWindowIsMade) {
  auto* panel = Make<TPanel>(20, 20, 200, 150);
  panel->Hide();
  auto* rich = New<TRichEdit>(form.get());
  rich->SetParent(panel);
  rich->SetBounds(5, 5, 180, 130);
  rich->SetScrollBars(TScrollStyle::ssVertical);
  std::string lines;
  for (int i = 0; i < 60; ++i) lines += "line " + std::to_string(i) + "\r\n";
  rich->SetCaption(lines);
  auto* s = New<TSkinForm>(form.get());
  s->SetWindow(form->Handle());
  s->InstallOnForm(data, form.get());
  s->Finish();  // the walk over the controls
  EXPECT_FALSE(rich->HandleAllocated());
  TSkinScrollbar* bars = nullptr;
  auto findBars = [&] {
    for (TSkinControl* o : s->SkinObjects())
      if (o->SkinnedControl() == rich) bars = dynamic_cast<TSkinScrollbar*>(o);
    return bars != nullptr;
  };
  EXPECT_FALSE(findBars());
  panel->Show();
  ASSERT_TRUE(rich->HandleAllocated());
  EXPECT_EQ(rich->Caption(), lines) << "the text given before the window";
  ASSERT_TRUE(PumpUntil(findBars, 2000));
  Settle(rich->Handle());
  EXPECT_TRUE(bars->VertBar()->BarVisible());
  EXPECT_EQ(bars->VertBar()->Target(), rich->HandleIfAllocated());
  TComponent::Free(s);
}

TEST_F(SkinnedForm, StatusBarPanelsGroupBoxFrameAndPanels) {
  auto* bar = Make<TStatusBar>(0, 300, 400, 22);
  bar->SetPanelWidths({120, 120, -1});
  bar->SetPanelText(0, "当前状态:与服务器连接成功");  // more bytes than characters
  auto* s = Skin<TSkinStatusBar>(bar);
  (void)s;
  HWND h = bar->Handle();
  Settle(h);
  EXPECT_EQ(ScreenRgb(h, 100, 11), Centre(codedskin::kStatusBar, 1)) << "a lowered panel";
  bar->SetSimplePanel(true);
  bar->SetSimpleText("Simple");
  Settle(h);
  EXPECT_EQ(ScreenRgb(h, 300, 11), Centre(codedskin::kStatusBar, 1)) << "simple mode: one lowered panel";

  auto* group = Make<TGroupBox>(20, 20, 200, 120, "Group");
  Skin<TSkinGroupBox>(group, true);
  Settle(group->Handle());
  const COLORREF shadow = ColorToRGB(data->Model().ButtonShadow), face = ColorToRGB(data->Model().ButtonFace);
  auto rgb = [](COLORREF c) { return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); };
  // Somewhere down the left side: the skin's line at x 1, face colour left and right of it.
  EXPECT_EQ(ScreenRgb(group->Handle(), 1, 60), rgb(shadow));
  EXPECT_EQ(ScreenRgb(group->Handle(), 0, 60), rgb(face));
  EXPECT_EQ(ScreenRgb(group->Handle(), 2, 60), rgb(face)) << "no stray line of the control's own frame";
  EXPECT_EQ(ScreenRgb(group->Handle(), 100, 118), rgb(shadow));
  EXPECT_EQ(ScreenRgb(group->Handle(), 100, 117), rgb(face));

  auto* panel = Make<TPanel>(240, 20, 100, 60);
  panel->SetColor(clRed);
  auto* box = Skin<TSkinBox>(panel, true);
  EXPECT_EQ(panel->Color(), data->Model().ButtonFace);
  TComponent::Free(box);
}

TEST_F(SkinnedForm, DialogInsideAFormIsErasedInTheFaceColour) {
  HWND inner = CreateWindowExA(0, "#32770", "", WS_CHILD | WS_VISIBLE, 300, 200, 120, 80, form->Handle(), nullptr,
                               GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(inner, nullptr);
  auto* s = New<TSkinBoxH>(skinner);
  s->AttachHandle(inner, data, skinner, &skinner->ControlCanvas());
  HDC dc = GetDC(inner);
  EXPECT_EQ(SendMessageA(inner, WM_ERASEBKGND, (WPARAM)dc, 0), 0) << "kept from the window, answered 0";
  ReleaseDC(inner, dc);
  Settle(inner);
  const COLORREF f = ColorToRGB(data->Model().ButtonFace);
  EXPECT_EQ(ScreenRgb(inner, 60, 40), (f & 0xFF) << 16 | (f & 0xFF00) | (f >> 16 & 0xFF));
}

TEST_F(SkinnedForm, TabsOnEachSide) {
  // Parts of the coded images (row * 3 + column) tell how each was turned: the tab image is
  // flipped for bottom tabs only; the border image is flipped for bottom tabs, turned
  // anticlockwise for left tabs and clockwise for right tabs.
  struct Side {
    DWORD style;
    int tabPart;     // at the tab's outer edge, away from the page (-1: not probed)
    int borderPart;  // at the middle of the page's bottom edge
  } sides[] = {{0, 1, 7}, {TCS_BOTTOM, 1, 1}, {TCS_VERTICAL | TCS_MULTILINE, -1, 3},
               {TCS_VERTICAL | TCS_RIGHT | TCS_MULTILINE, -1, 5}};
  for (const Side& side : sides) {
    HWND tab = TabControl(form->Handle(), side.style);
    auto* s = New<TSkinTab>(skinner);
    s->AttachHandle(tab, data, skinner, &skinner->ControlCanvas());
    Settle(tab);
    EXPECT_EQ(s->TabPosition(), side.style == 0 ? 0 : side.style == TCS_BOTTOM ? 1 : (side.style & TCS_RIGHT) ? 3 : 2);
    RECT r{};
    SendMessageA(tab, TCM_GETITEMRECT, 0, (LPARAM)&r);
    // Near a corner of the tab, away from its text.
    const codedskin::Decoded first = codedskin::Decode(ScreenRgb(tab, r.left + 5, r.top + 5));
    EXPECT_EQ(first.element, codedskin::kTabs) << side.style;
    EXPECT_EQ(first.frame, 2) << "selected, style " << side.style;
    SendMessageA(tab, TCM_GETITEMRECT, 1, (LPARAM)&r);
    const codedskin::Decoded second = codedskin::Decode(ScreenRgb(tab, r.left + 5, r.top + 5));
    EXPECT_EQ(second.element, codedskin::kTabs) << side.style;
    EXPECT_EQ(second.frame, 1) << side.style;
    if (side.tabPart >= 0) {
      // Top tabs are drawn 1 pixel lower, bottom tabs 1 pixel higher than their rectangle.
      const int outer = side.style == 0 ? r.top + 2 : r.bottom - 3;
      EXPECT_EQ(codedskin::Decode(ScreenRgb(tab, r.left + 5, outer)).part, side.tabPart) << side.style;
    }
    // The page is framed by the border image.
    RECT page{0, 0, 200, 120};
    SendMessageA(tab, TCM_ADJUSTRECT, FALSE, (LPARAM)&page);
    const codedskin::Decoded border = codedskin::Decode(ScreenRgb(tab, (page.left + page.right) / 2, page.bottom + 2));
    EXPECT_EQ(border.element, codedskin::kTabBorder) << side.style;
    EXPECT_EQ(border.part, side.borderPart) << side.style;
    TComponent::Free(s);
    DestroyWindow(tab);
  }
}

TEST_F(SkinnedForm, TheFocusedTabShowsTheSelectedFrame) {
  // Button tabs let the focus rest on another tab than the selected one.
  HWND tab = TabControl(form->Handle(), TCS_BUTTONS);
  SendMessageA(tab, TCM_SETCURFOCUS, 1, 0);
  ASSERT_EQ(SendMessageA(tab, TCM_GETCURFOCUS, 0, 0), 1);
  ASSERT_EQ(SendMessageA(tab, TCM_GETCURSEL, 0, 0), 0);
  auto* s = New<TSkinTab>(skinner);
  s->AttachHandle(tab, data, skinner, &skinner->ControlCanvas());
  Settle(tab);
  for (int i : {0, 1}) {
    RECT r{};
    SendMessageA(tab, TCM_GETITEMRECT, i, (LPARAM)&r);
    const codedskin::Decoded d = codedskin::Decode(ScreenRgb(tab, r.left + 5, r.top + 5));
    EXPECT_EQ(d.element, codedskin::kTabs) << i;
    EXPECT_EQ(d.frame, i == 1 ? 2 : 1) << i;
  }
  TComponent::Free(s);
  DestroyWindow(tab);
}

// Pixels of a client rectangle of `h` in one colour (0x00RRGGBB).
int CountRgb(HWND h, const RECT& r, uint32_t rgb) {
  int n = 0;
  for (int x = r.left; x < r.right; ++x)
    for (int y = r.top; y < r.bottom; ++y) n += ScreenRgb(h, x, y) == rgb;
  return n;
}

TEST_F(SkinnedForm, TabAndHeaderTextsAreGreyWhileTheirControlIsDisabled) {
  const uint32_t grey = Rgb(ColorToRGB(clBtnShadow));
  HWND tab = TabControl(form->Handle(), 0);
  auto* s = New<TSkinTab>(skinner);
  s->AttachHandle(tab, data, skinner, &skinner->ControlCanvas());
  RECT r{};
  SendMessageA(tab, TCM_GETITEMRECT, 1, (LPARAM)&r);
  Settle(tab);
  EXPECT_EQ(CountRgb(tab, r, grey), 0) << "enabled: the skin's text colour";
  EnableWindow(tab, FALSE);
  Settle(tab);
  EXPECT_GT(CountRgb(tab, r, grey), 3) << "disabled: the caption in grey";
  TComponent::Free(s);
  DestroyWindow(tab);

  auto* view = Make<TListView>(20, 160, 200, 120);
  view->SetViewStyle(TViewStyle::vsReport);
  view->AddColumn("Name", 80);
  auto* lv = New<TSkinListView>(view);
  lv->AttachScrollbars(view, data, skinner);
  HWND header = (HWND)SendMessageA(view->Handle(), LVM_GETHEADER, 0, 0);
  RECT item{};
  SendMessageA(header, HDM_GETITEMRECT, 0, (LPARAM)&item);
  Settle(view->Handle());
  EXPECT_EQ(CountRgb(header, item, grey), 0);
  EnableWindow(header, FALSE);
  Settle(view->Handle());
  EXPECT_GT(CountRgb(header, item, grey), 3) << "a disabled header's caption in grey";

  auto* set = Make<TTabSet>(240, 160, 200, 22);
  set->SetTabs({"One", "Two"});
  Skin<TSkinTab31>(set);
  const RECT all{0, 0, 200, 22};
  Settle(set->Handle());
  EXPECT_EQ(CountRgb(set->Handle(), all, grey), 0);
  EnableWindow(set->Handle(), FALSE);
  Settle(set->Handle());
  EXPECT_GT(CountRgb(set->Handle(), all, grey), 3) << "a disabled tab set's captions in grey";
}

TEST_F(SkinnedForm, TabsWithoutABorderImageGetNoTabImages) {
  // A "Tabs" element with its image but without "Border": nothing is prepared, so the tab
  // strip shows the face colour and the captions only.
  auto* plain = New<TSkinData>(form.get());
  ASSERT_TRUE(plain->ReadSkinPack(Property(skintest::Pack(
      "[Tabs]\r\nImage=tabs.bmp\r\n", {{"tabs.bmp", skintest::Bmp(200, 24, 0x00C000)}}))));
  ASSERT_TRUE(plain->Model().Tabs && !plain->Model().Tabs->Bitmap.Empty());
  for (DWORD style : {DWORD(0), DWORD(TCS_BOTTOM)}) {
    HWND tab = TabControl(form->Handle(), style);
    auto* s = New<TSkinTab>(skinner);
    s->AttachHandle(tab, plain, skinner, &skinner->ControlCanvas());
    RECT r{};
    SendMessageA(tab, TCM_GETITEMRECT, 1, (LPARAM)&r);
    Settle(tab);
    EXPECT_EQ(CountRgb(tab, r, 0x00C000), 0) << style;
    EXPECT_EQ(ScreenRgb(tab, r.left + 3, (r.top + r.bottom) / 2), Rgb(ColorToRGB(plain->Model().ButtonFace))) << style;
    TComponent::Free(s);
    DestroyWindow(tab);
  }
}

TEST_F(SkinnedForm, StatusBarShowsTheSkinsGripWhileTheBarHasItsOwn) {
  auto* bar = Make<TStatusBar>(0, 300, 400, 22);
  bar->SetPanelWidths({120, -1});
  HWND h = bar->Handle();
  ASSERT_TRUE(GetWindowLongA(h, GWL_STYLE) & SBARS_SIZEGRIP);
  auto* s = Skin<TSkinStatusBar>(bar);
  RECT w{};
  GetWindowRect(h, &w);
  const int right = w.right - w.left, bottom = w.bottom - w.top;
  // Frame 5 of "ExtraImages" (13 x 13) with its right and bottom 1 pixel inside the bar's.
  auto corner = [&] {
    Settle(h);
    return codedskin::Decode(ScreenRgb(h, right - 1 - 6, bottom - 1 - 6));
  };
  EXPECT_EQ(corner().element, codedskin::kExtraImages);
  EXPECT_EQ(corner().frame, 5);
  EXPECT_EQ(codedskin::Decode(ScreenRgb(h, right - 1, bottom - 1 - 6)).element, codedskin::kStatusBar) << "1 pixel inside";
  s->SwitchSizeGripOff();
  EXPECT_NE(corner().element, codedskin::kExtraImages) << "a bar without its grip shows no grip image";
}

TEST_F(SkinnedForm, Mend_ATabSetDrawsOnlyTheTabsItPlacesItself) {
  // Tabs of one width w in a tab set 22 + 3w wide: with the scroller shown the set itself
  // lays out two of them (its 24-pixel scroller inside the end margin); a third would fit in
  // front of a 12-pixel one.
  auto* t = Make<TTabSet>(20, 200, 200, 24);
  HDC screen = GetDC(nullptr);
  HGDIOBJ old = SelectObject(screen, t->Font().Handle());
  SIZE ts{};
  GetTextExtentPoint32A(screen, "Tab", 3, &ts);
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  const int w = ts.cx + 9, width = 22 + 3 * w;
  t->SetBounds(20, 200, width, 24);
  t->SetTabs({"Tab", "Tab", "Tab", "Tab", "Tab"});
  t->SetTabIndex(0);
  ASSERT_TRUE(t->Scroller()->Visible());
  ASSERT_EQ(t->Scroller()->Width(), 24);
  ASSERT_EQ(t->TabAt(POINT{5 + 2 * w + 3, 12}), -1) << "the set places no third tab";
  auto* s = Skin<TSkinTab31>(t);
  TBitmap b;
  auto tabAt = [&](int x) {
    skintest::Fill(b, width, 24, 0xFF0000);
    s->Paint(b.Canvas().Handle(), RECT{0, 0, width, 24});
    return codedskin::Decode(skintest::Rgb(b, x, 3)).element == codedskin::kTabs;
  };
  EXPECT_TRUE(tabAt(5 + w + 3)) << "the second tab";
  EXPECT_FALSE(tabAt(5 + 2 * w + 3)) << "no third tab under the scroller";

  // A tab too wide for the room left ends the row, as it ends the set's own: a narrower tab
  // after it, drawn in its place, would show a tab the set does not place there.
  t->SetTabs({"Tab", "A tab far too wide to fit", "Tab"});
  ASSERT_TRUE(t->Scroller()->Visible());
  ASSERT_EQ(t->TabAt(POINT{5 + w + 3, 12}), -1) << "the set places nothing after the first tab";
  EXPECT_TRUE(tabAt(5 + 3));
  EXPECT_FALSE(tabAt(5 + w + 3)) << "the narrow third tab is not drawn where the wide second one was left out";
}

TEST_F(SkinnedForm, GroupBoxErasesItsFrameAndOneRingInside) {
  auto* group = Make<TGroupBox>(20, 20, 200, 120, "Group");
  auto* s = Skin<TSkinGroupBox>(group, true);
  // Painted over a red picture: what the skin leaves alone stays red.
  TBitmap b;
  skintest::Fill(b, 200, 120, 0xFF0000);
  s->Paint(b.Canvas().Handle(), RECT{0, 0, 200, 120});
  const uint32_t face = Rgb(ColorToRGB(data->Model().ButtonFace)), shadow = Rgb(ColorToRGB(data->Model().ButtonShadow));
  struct Probe {
    int x, y;
    uint32_t want;
    const char* what;
  } probes[] = {
      {0, 60, face, "the frame's ring"},        {1, 60, shadow, "the rounded line over the inner ring"},
      {2, 60, 0xFF0000, "nothing further in"},  {199, 60, face, "right: the frame's ring"},
      {198, 60, shadow, "right: the rounded line"}, {197, 60, 0xFF0000, "right: nothing further in"},
      {100, 119, face, "bottom ring"},          {100, 118, shadow, "bottom line"},
      {100, 117, 0xFF0000, "bottom: nothing further in"},
  };
  for (const Probe& p : probes) EXPECT_EQ(skintest::Rgb(b, p.x, p.y), p.want) << p.what;
}

TEST_F(SkinnedForm, WithoutFrameSkinningTheUnskinRepaintsTheControls) {
  data->SetSkinControls(data->SkinControls() & ~SkinSet(skMainMenu));
  auto* b = Make<TButton>(20, 20, 90, 26, "Plain");
  auto* s = New<TSkinForm>(form.get());
  s->SetWindow(form->Handle());
  s->InstallOnForm(data, form.get());
  ASSERT_FALSE(s->FrameEnabled());
  s->Finish();
  HWND h = b->Handle();
  Settle(h);
  ASSERT_EQ(ScreenRgb(h, 4, 13), Centre(codedskin::kButton, 1));
  s->Uninstall();
  PumpFor(100);
  GdiFlush();
  EXPECT_NE(codedskin::Decode(ScreenRgb(h, 4, 13)).element, codedskin::kButton) << "the button's own look again";
  TComponent::Free(s);
}

TEST_F(SkinnedForm, TrackBarThumbAndUpDownHalves) {
  auto* track = Make<TTrackBar>(20, 20, 200, 32);
  Skin<TSkinTrackBar>(track);
  HWND h = track->Handle();
  Settle(h);
  RECT thumb{};
  SendMessageA(h, TBM_GETTHUMBRECT, 0, (LPARAM)&thumb);
  EXPECT_EQ(ScreenRgb(h, (thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2),
            Centre(codedskin::kTrackHorz, 2));
  RECT channel{};
  SendMessageA(h, TBM_GETCHANNELRECT, 0, (LPARAM)&channel);
  EXPECT_NE(codedskin::Decode(ScreenRgb(h, channel.right - 5, (channel.top + channel.bottom) / 2)).element,
            codedskin::kTrackHorz)
      << "the channel stays the control's own";

  HWND updown = CreateWindowExA(0, UPDOWN_CLASSA, "", WS_CHILD | WS_VISIBLE, 260, 20, 18, 40, form->Handle(), nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  auto* s = New<TSkinUpDown>(skinner);
  s->AttachHandle(updown, data, skinner, &skinner->ControlCanvas());
  Settle(updown);
  EXPECT_EQ(ScreenRgb(updown, 1, 1), Centre(codedskin::kUpDownVert, 1));
  EXPECT_EQ(ScreenRgb(updown, 1, 38), Centre(codedskin::kUpDownVert, 5));
  auto upIs = [&](int f) {
    return PumpUntil([&] { return ScreenRgb(updown, 1, 1) == Centre(codedskin::kUpDownVert, f); }, 2000);
  };
  MouseTo(updown, 9, 5);
  SendMouse({MOUSEEVENTF_LEFTDOWN});
  EXPECT_TRUE(upIs(2)) << "upper half pressed";
  EXPECT_EQ(ScreenRgb(updown, 1, 38), Centre(codedskin::kUpDownVert, 5)) << "lower half normal";
  SendMouse({MOUSEEVENTF_LEFTUP});
  EXPECT_TRUE(upIs(4)) << "hover after the release";
}

TEST_F(SkinnedForm, DetachingRestoresStylesPropertiesAndProcedures) {
  auto* b = Make<TButton>(20, 20, 80, 24, "B");
  auto* combo = Make<TComboBox>(20, 60, 120, 24);
  auto* edit = Make<TEdit>(20, 100, 120, 24);
  auto* list = Make<TListBox>(160, 20, 120, 80);
  auto* bar = Make<TStatusBar>(0, 300, 400, 22);
  auto* panel = Make<TPanel>(300, 100, 100, 60);
  panel->SetColor(clRed);
  HWND comboEdit = GetTopWindow(combo->Handle());
  struct Snapshot {
    LONG style, ex;
    LONG_PTR proc;
  };
  auto snap = [](HWND h) {
    return Snapshot{GetWindowLongA(h, GWL_STYLE), GetWindowLongA(h, GWL_EXSTYLE), GetWindowLongPtrA(h, GWLP_WNDPROC)};
  };
  const HWND windows[] = {b->Handle(), combo->Handle(), comboEdit, edit->Handle(), list->Handle(), bar->Handle()};
  std::vector<Snapshot> before;
  for (HWND h : windows) before.push_back(snap(h));
  const bool grip = GetOrdProp(bar, "SizeGrip") != 0;
  ASSERT_TRUE(grip);
  for (int round = 0; round < 2; ++round) {
    auto* barSkin = Skin<TSkinStatusBar>(bar);
    barSkin->SwitchSizeGripOff();  // as discovery does
    std::vector<TSkinControl*> skins = {Skin<TSkinButton>(b), Skin<TSkinComBox>(combo), SkinHandle<TSkinEdit>(edit),
                                        barSkin, Skin<TSkinBox>(panel, true)};
    auto* lb = New<TSkinScrollbar>(list);
    lb->AttachScrollbars(list, data, skinner);
    skins.push_back(lb);
    Settle(form->Handle());
    EXPECT_FALSE(GetOrdProp(bar, "SizeGrip")) << "switched off while skinned";
    EXPECT_NE(GetWindowLongPtrA(comboEdit, GWLP_WNDPROC), before[2].proc);
    for (TSkinControl* s : skins) TComponent::Free(s);
    for (size_t i = 0; i < std::size(windows); ++i) {
      const Snapshot now = snap(windows[i]);
      EXPECT_EQ(now.style, before[i].style) << i;
      EXPECT_EQ(now.ex, before[i].ex) << i;
      EXPECT_EQ(now.proc, before[i].proc) << i;
    }
    EXPECT_TRUE(GetOrdProp(bar, "SizeGrip")) << "given back";
    EXPECT_EQ(panel->Color(), clRed);
    EXPECT_EQ(b->WindowProc.Owner(), b);
    EXPECT_TRUE(skinner->SkinObjects().empty());
  }
}

TEST_F(SkinnedForm, SpeedButtonFramesFlatDownAndRelease) {
  auto* b = New<TSpeedButton>(form.get());
  b->SetParent(form.get());
  b->SetBounds(20, 20, 90, 26);
  b->SetCaption("Speed");
  int clicks = 0;
  b->OnClick = TNotifyEvent([&](TObject*) { ++clicks; });
  auto* s = New<TSkinSpeedButton>(b);
  s->AttachGraphic(b, data, skinner, &skinner->ControlCanvas());
  HWND h = form->Handle();
  auto frame = [&] {
    Settle(h);
    return ClientRgb(h, 24, 33);
  };
  auto becomes = [&](uint32_t want) { return PumpUntil([&] { return frame() == want; }, 2000); };
  EXPECT_EQ(frame(), Centre(codedskin::kButton, 1)) << "normal";
  b->SetFlat(true);
  EXPECT_EQ(frame(), Rgb(ColorToRGB(data->Model().ButtonFace))) << "a flat button shows no frame until hovered";
  const POINT over = WindowPoint(h, 60, 33);
  MouseTo(h, over.x, over.y);
  EXPECT_TRUE(becomes(Centre(codedskin::kButton, 4))) << "hover";
  SendMouse({MOUSEEVENTF_LEFTDOWN});
  EXPECT_TRUE(becomes(Centre(codedskin::kButton, 2))) << "pressed";
  SendMouse({MOUSEEVENTF_LEFTUP});
  EXPECT_TRUE(becomes(Centre(codedskin::kButton, 4)));
  EXPECT_EQ(clicks, 1) << "the button's own click logic still runs";
  MouseTo(h, 2, 2);
  EXPECT_TRUE(becomes(Rgb(ColorToRGB(data->Model().ButtonFace)))) << "flat again once the pointer left";
  b->SetFlat(false);
  b->SetGroupIndex(1);
  b->SetDown(true);
  EXPECT_EQ(frame(), Centre(codedskin::kButton, 2)) << "down";
  b->SetDown(false);
  b->SetEnabled(false);
  EXPECT_EQ(frame(), Centre(codedskin::kButton, 3)) << "disabled";

  b->Perform(CM_RELEASE);
  EXPECT_NE(b->WindowProc.Owner(), s) << "the control has its own WindowProc back";
  b->SetEnabled(true);
  EXPECT_NE(codedskin::Decode(frame()).element, codedskin::kButton) << "and paints itself";
}

TEST_F(SkinnedForm, SpeedButtonCaptionTakesOnlyTheColoursTheSkinSets) {
  // A skin whose Buttons section names no caption colours: the caption keeps the font's.
  auto* plain = New<TSkinData>(form.get());
  ASSERT_TRUE(plain->ReadSkinPack(Property(skintest::Pack(
      "[Buttons]\r\nBitmap=b.bmp\r\n", {{"b.bmp", skintest::Bmp(50, 20, 0x808080)}}))));
  auto* b = New<TSpeedButton>(form.get());
  b->SetParent(form.get());
  b->SetBounds(20, 20, 120, 30);
  b->SetCaption("WWWW");
  b->Font().SetColor(clRed);
  ASSERT_TRUE(b->Glyph().LoadFromBytes(skintest::Bmp(16, 16, [](int x, int y) { return x == 0 && y == 15 ? 0xFF00FFu : 0x0000FFu; })));
  auto* s = New<TSkinSpeedButton>(b);
  s->AttachGraphic(b, plain, skinner, &skinner->ControlCanvas());
  Settle(form->Handle());
  int red = 0;
  for (int x = 20; x < 140; ++x)
    for (int y = 20; y < 50; ++y)
      if (ClientRgb(form->Handle(), x, y) == 0xFF0000) ++red;
  EXPECT_GT(red, 10) << "the caption in the font's red";
}

TEST_F(SkinnedForm, TabSetDrawsItsTabsFromTheSkinAndSkinsItsScroller) {
  auto* t = Make<TTabSet>(20, 200, 300, 24);
  t->SetTabs({"One", "Two", "Three"});
  t->SetTabIndex(1);
  Skin<TSkinTab31>(t);
  HWND h = t->Handle();
  Settle(h);
  auto firstX = [&](int tab) {
    for (int x = 0; x < t->Width(); ++x)
      if (t->TabAt(POINT{x, 12}) == tab) return x;
    return -1;
  };
  for (int tab : {0, 1, 2}) {
    const int x = firstX(tab);
    ASSERT_GE(x, 0) << tab;
    const codedskin::Decoded d = codedskin::Decode(ClientRgb(h, x + 2, 3));
    EXPECT_EQ(d.element, codedskin::kTabs) << tab;
    EXPECT_EQ(d.frame, tab == 1 ? 2 : 1) << tab;
  }
  EXPECT_FALSE(t->Scroller()->Visible());

  // More tabs than room: the scroll buttons show, drawn from the skin's horizontal up-down.
  auto* narrow = Make<TTabSet>(20, 240, 140, 24);
  narrow->SetTabs({"First", "Second", "Third", "Fourth", "Fifth"});
  narrow->SetTabIndex(0);
  ASSERT_TRUE(narrow->Scroller()->Visible());
  Skin<TSkinTab31>(narrow);
  HWND scroller = narrow->Scroller()->Handle();
  Settle(narrow->Handle());
  Settle(scroller);
  EXPECT_EQ(codedskin::Decode(ScreenRgb(scroller, 4, 4)).element, codedskin::kUpDownHorz);
}

TEST_F(SkinnedForm, OwnerDrawnStatusPanelsAreDrawnByTheirHandlerOverTheSkin) {
  auto* bar = Make<TStatusBar>(0, 300, 400, 22);
  bar->SetPanelWidths({120, 120, -1});
  bar->SetPanelText(0, "Text");
  bar->SetPanelStyle(1, TStatusPanelStyle::psOwnerDraw);
  std::vector<std::pair<int, RECT>> calls;
  bar->OnDrawPanel = TDrawPanelEvent([&](TCustomStatusBar*, int i, HDC dc, const RECT& r) {
    calls.emplace_back(i, r);
    if (i != 1) return;
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &r, red);
    DeleteObject(red);
  });
  HWND h = bar->Handle();
  Settle(h);
  EXPECT_EQ(ScreenRgb(h, 180, 11), 0xFF0000u) << "the control's own owner drawing";

  Skin<TSkinStatusBar>(bar);
  calls.clear();
  Settle(h);
  EXPECT_EQ(ScreenRgb(h, 100, 11), Centre(codedskin::kStatusBar, 1)) << "a text panel keeps the skin";
  EXPECT_EQ(ScreenRgb(h, 180, 11), 0xFF0000u) << "the handler drew after the skin";
  // The skin calls the handler for every panel, text panels too (the bar itself only for
  // the owner-drawn one).
  for (int i = 0; i < 3; ++i) {
    RECT want{};
    SendMessageA(h, SB_GETRECT, i, (LPARAM)&want);
    InflateRect(&want, -1, -1);
    bool called = false;
    for (auto& [panel, r] : calls) called |= panel == i && EqualRect(&r, &want);
    EXPECT_TRUE(called) << "panel " << i << ", with its rectangle inset by one pixel";
  }
}

TEST_F(SkinnedForm, GlyphCheckBoxTakesItsBoxesFromTheSkinsCheckStrip) {
  auto* c = Make<TDBGlyphCheckBox>(20, 20, 120, 21, "Glyphs");
  c->SetTransparentColor(0x123456);  // not the key the skin hands over
  auto* s = New<TSkinObjImage>(c);
  s->SetKind(1);
  s->Attach(skinner, data, true, &skinner->ControlCanvas());
  const TDataSkinButton& b = *data->Model().Buttons;
  const int fw = b.CheckButton.Width() / b.CheckButtonFrame, fh = b.CheckButton.Height();
  EXPECT_TRUE(c->UseCustomGlyphs());
  EXPECT_EQ(c->TransparentColor(), 0xFF00FF) << "magenta";
  ASSERT_EQ(c->CustomGlyphs().Width(), 9 * fw);
  HWND h = c->Handle();
  auto glyph = [&] {
    Settle(h);
    return codedskin::Decode(ScreenRgb(h, fw / 2, (21 - fh) / 2 + fh / 2));
  };
  EXPECT_EQ(glyph().element, codedskin::kCheck);
  EXPECT_EQ(glyph().frame, 1) << "unchecked";
  c->SetChecked(true);
  EXPECT_EQ(glyph().frame, 2) << "checked";
  c->SetEnabled(false);
  EXPECT_EQ(glyph().frame, 4) << "checked and disabled";
  TComponent::Free(s);
  EXPECT_FALSE(c->UseCustomGlyphs()) << "the box's own look again";
}

TEST(SkinRegion, ATransparentTopTakesItsShapeFromThePaintedTitle) {
  testing_support::TestApplication();
  // The top border's upper half is magenta (cut away); the caption text is drawn across it.
  const std::string ini =
      "[Personality]\r\nTop=top.bmp\r\nLeft=side.bmp\r\nRight=side.bmp\r\nBottom=bottom.bmp\r\nTextShift=8\r\n"
      "ActiveTextR=255\r\nActiveTextG=255\r\nActiveTextB=255\r\n";
  auto top = skintest::Bmp(40, 24, [](int, int y) { return y < 12 ? 0xFF00FFu : 0x404040u; });
  auto* data = new TSkinData(nullptr);
  ASSERT_TRUE(data->ReadSkinPack(Property(skintest::Pack(
      ini, {{"top.bmp", top}, {"side.bmp", skintest::Bmp(4, 24, 0x404040)}, {"bottom.bmp", skintest::Bmp(40, 4, 0x404040)}}))));
  HWND h = CreateWindowExA(0, "#32770", "WWWWWWWWWW", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 160, nullptr,
                           nullptr, nullptr, nullptr);
  ASSERT_NE(h, nullptr);
  auto* s = new TSkinForm(nullptr);
  s->SetWindow(h);
  s->Install(data);
  SendMessageA(h, SKIN_FINISH, 0, 1000);
  PumpFor(100);
  s->Refresh();  // the region again, now that the title has been painted at this size
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(h, region), ERROR);
  RECT wr{};
  GetWindowRect(h, &wr);
  const RECT f = s->FrameWidths();
  int inBand = 0;
  for (int y = 0; y < 12; ++y)
    for (int x = f.left; x < (wr.right - wr.left) - f.right; ++x)
      if (PtInRegion(region, x, y)) ++inBand;
  EXPECT_GT(inBand, 0) << "the caption's pixels over the cut-away band";
  EXPECT_FALSE(PtInRegion(region, (wr.right - wr.left) - f.right - 2, 1)) << "the band itself stays cut away";
  EXPECT_TRUE(PtInRegion(region, 100, 20)) << "the border's solid half";
  DeleteObject(region);
  TComponent::Free(s);
  DestroyWindow(h);
  TComponent::Free(data);
}

TEST(SkinPicture, TheNewControlsUnderTheBuiltInSkin) {
  testing_support::TestApplication();
  TOwned<TForm> form(new TForm(nullptr));
  form->SetBounds(80, 80, 420, 240);
  form->SetCaption("Skinned controls");
  auto* data = New<TSkinData>(form.get());
  ASSERT_TRUE(data->ReadSkinPack(Property(skintest::BuildSkin("builtin.skin"))));
  auto* skinner = New<TSkinForm>(form.get());
  skinner->SetSkinData(data);
  skinner->SetWindow(form->Handle());
  form->SetColor(data->Model().ButtonFace);
  auto place = [&](TControl* c, int x, int y, int w, int h) {
    c->SetParent(form.get());
    c->SetBounds(x, y, w, h);
  };
  const char* captions[] = {"Open", "Save", "Bold"};
  for (int i = 0; i < 3; ++i) {
    auto* b = New<TSpeedButton>(form.get());
    place(b, 12 + i * 84, 12, 80, 26);
    b->SetCaption(captions[i]);
    b->SetFlat(i == 1);
    b->SetGroupIndex(i == 2 ? 1 : 0);
    b->SetDown(i == 2);
    New<TSkinSpeedButton>(b)->AttachGraphic(b, data, skinner, &skinner->ControlCanvas());
  }
  auto* check = New<TDBGlyphCheckBox>(form.get());
  place(check, 12, 52, 160, 21);
  check->SetCaption("Glyph check box");
  check->SetChecked(true);
  auto* glyphs = New<TSkinObjImage>(check);
  glyphs->SetKind(1);
  glyphs->Attach(skinner, data, true, &skinner->ControlCanvas());
  auto* tabs = New<TTabSet>(form.get());
  place(tabs, 12, 90, 380, 22);
  tabs->SetTabs({"Contacts", "Messages", "Trade"});
  tabs->SetTabIndex(0);
  New<TSkinTab31>(tabs)->Attach(skinner, data, false, &skinner->ControlCanvas());
  auto* bar = New<TStatusBar>(form.get());
  bar->SetParent(form.get());
  bar->SetPanelWidths({160, 120, -1});
  bar->SetPanelText(0, "Connected");
  bar->SetPanelStyle(1, TStatusPanelStyle::psOwnerDraw);
  bar->OnDrawPanel = TDrawPanelEvent([](TCustomStatusBar* sender, int, HDC dc, const RECT& r) {
    SelectObject(dc, sender->Font().Handle());
    HBRUSH green = CreateSolidBrush(RGB(40, 160, 60));
    RECT dot{r.left + 4, r.top + 3, r.left + 4 + (r.bottom - r.top - 6), r.bottom - 3};
    FillRect(dc, &dot, green);
    DeleteObject(green);
    SetBkMode(dc, TRANSPARENT);
    RECT t{dot.right + 6, r.top, r.right, r.bottom};
    DrawTextA(dc, "Owner drawn", -1, &t, DT_SINGLELINE | DT_VCENTER);
  });
  New<TSkinStatusBar>(bar)->Attach(skinner, data, false, &skinner->ControlCanvas());
  form->Show();
  SetWindowPos(form->Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  RedrawWindow(form->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  PumpFor(300);
  GdiFlush();
  EXPECT_TRUE(check->UseCustomGlyphs());

  // What the screen shows, against the skin's own pictures: a pixel of frame `f` of a strip
  // of `count` frames side by side.
  const TSkinModel& m = data->Model();
  auto strip = [](const TBitmap& b, int count, int f, int x, int y) {
    return skintest::Rgb(b, (f - 1) * (b.Width() / count) + x, y);
  };
  const TBitmap& buttons = m.Buttons->Bitmap;
  const int bw = buttons.Width() / 5, bh = buttons.Height();
  HWND h = form->Handle();
  EXPECT_EQ(ClientRgb(h, 12 + 5, 12 + 13), strip(buttons, 5, 1, bw / 2, bh / 2)) << "a speed button: frame 1";
  EXPECT_EQ(ClientRgb(h, 96 + 5, 12 + 13), Rgb(ColorToRGB(m.ButtonFace))) << "a flat one: no frame";
  EXPECT_EQ(ClientRgb(h, 180 + 5, 12 + 13), strip(buttons, 5, 2, bw / 2, bh / 2)) << "a down one: frame 2";

  // The checked box shows slot 2 of the strip built from the check image: check frame 2.
  const TDataSkinButton& b = *m.Buttons;
  const int ch = b.CheckButton.Height();
  EXPECT_EQ(ClientRgb(h, 12 + 1, 52 + (21 - ch) / 2 + 1), strip(b.CheckButton, b.CheckButtonFrame, 2, 1, 1));

  // The selected first tab comes from the flipped "Tabs" image: its bottom row is the
  // picture's top row.
  const TBitmap& tabImage = m.Tabs->Bitmap;
  EXPECT_EQ(ClientRgb(h, 12 + 5 + 5, 90 + 21), strip(tabImage, 5, 2, 5, 0)) << "selected tab, flipped";

  // The status bar: the lowered text panel, the owner-drawn panel's dot, and the grip, which
  // the bar keeps (it was not found by discovery).
  HWND sb = bar->Handle();
  RECT panel{};
  SendMessageA(sb, SB_GETRECT, 0, (LPARAM)&panel);
  const TBitmap& edges = m.StatusBarEdges->Bitmap;
  EXPECT_EQ(ClientRgb(sb, panel.right - 12, (panel.top + panel.bottom) / 2),
            strip(edges, 3, 1, edges.Width() / 6, edges.Height() / 2))
      << "lowered panel: frame 1";
  SendMessageA(sb, SB_GETRECT, 1, (LPARAM)&panel);
  InflateRect(&panel, -1, -1);
  EXPECT_EQ(ClientRgb(sb, panel.left + 4 + 2, (panel.top + panel.bottom) / 2), 0x28A03Cu) << "the handler's dot";
  RECT barRect{};
  GetWindowRect(sb, &barRect);
  const TBitmap& extra = m.ExtraImages->Bitmap;
  const int ew = extra.Width() / 5, eh = extra.Height();
  const int gx = barRect.right - barRect.left - 1 - ew, gy = barRect.bottom - barRect.top - 1 - eh;
  EXPECT_EQ(ScreenRgb(sb, gx + ew - 3, gy + eh - 3), strip(extra, 5, 5, ew - 3, eh - 3)) << "the grip, frame 5";
  char exe[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string dir(exe);
  dir = dir.substr(0, dir.find_last_of('\\') + 1) + "..\\screenshots\\";
  CreateDirectoryA(dir.c_str(), nullptr);
  RECT r{};
  GetWindowRect(form->Handle(), &r);
  EXPECT_TRUE(testing_support::SaveScreenRect(r, dir + "skin-controls.png"));
}

// The control's window is destroyed and made again: the skin object paints the new window
// and lets its paint requests end, instead of painting on the handle it was attached to.
TEST_F(SkinnedForm, Mend_AControlWhoseWindowIsMadeAgainIsSkinnedOnItsNewWindow) {
  auto* b = Make<TButton>(20, 20, 90, 26, "OK");
  Skin<TSkinButton>(b);
  const HWND old = b->Handle();
  b->DestroyHandle();
  const HWND now = b->Handle();
  ASSERT_NE(now, old);
  ASSERT_FALSE(IsWindow(old));
  // Paint requests that never end would hold a plain pump: one message at a time, bounded.
  bool settled = false;
  for (const DWORD start = GetTickCount(); !settled && GetTickCount() - start < 3000;) {
    MSG msg;
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    else Sleep(1);
    settled = !GetUpdateRect(now, nullptr, FALSE);
  }
  ASSERT_TRUE(settled) << "its paint requests end";
  Settle(now);
  EXPECT_FALSE(GetUpdateRect(now, nullptr, FALSE));
  EXPECT_EQ(ScreenRgb(now, 4, 13), Centre(codedskin::kButton, 1)) << "the skin on the new window";
}

// Mend: controls whose windows are made again take their skin's parts to the new windows:
// the list's bars, the drop-down combo box's edit, the simple combo box's list bars and the
// edit skinned by its handle.
TEST_F(SkinnedForm, Mend_AListAComboBoxAndAnEditMadeAgainKeepSkinnedWorkingBarsAndEdit) {
  auto* list = Make<TListBox>(20, 20, 160, 150);
  for (int i = 0; i < 100; ++i) list->Items().Add("Item " + std::to_string(i));
  auto* combo = Make<TComboBox>(200, 20, 160, 24);
  combo->Items().Add("one");
  auto* simple = New<TComboBox>(form.get());
  simple->SetStyle(TComboBoxStyle::csSimple);
  simple->SetParent(form.get());
  simple->SetBounds(200, 60, 160, 110);
  for (int i = 0; i < 50; ++i) simple->Items().Add("Choice " + std::to_string(i));
  simple->Handle();
  auto* edit = Make<TEdit>(380, 20, 120, 24);
  auto* s = New<TSkinForm>(form.get());
  s->SetWindow(form->Handle());
  s->InstallOnForm(data, form.get());
  s->Finish();
  auto objectOf = [&](TControl* c) -> TSkinControl* {
    for (TSkinControl* o : s->SkinObjects())
      if (o->SkinnedControl() == c) return o;
    return nullptr;
  };
  auto* bars = dynamic_cast<TSkinScrollbar*>(objectOf(list));
  ASSERT_NE(bars, nullptr);
  ASSERT_NE(dynamic_cast<TSkinComBox*>(objectOf(combo)), nullptr);
  ASSERT_NE(dynamic_cast<TSkinEdit*>(s->FindSkinObject(edit->Handle())), nullptr);
  auto listBarsOf = [&](TComboBox* c) -> TSkinScrollbarH* {
    COMBOBOXINFO info{sizeof info};
    if (!GetComboBoxInfo(c->Handle(), &info)) return nullptr;
    return dynamic_cast<TSkinScrollbarH*>(s->FindSkinObject(info.hwndList));
  };
  ASSERT_NE(listBarsOf(simple), nullptr);

  const HWND oldList = list->Handle(), oldCombo = combo->Handle(), oldSimple = simple->Handle(),
             oldEdit = edit->Handle();
  for (TWinControl* c : std::initializer_list<TWinControl*>{list, combo, simple, edit}) {
    c->DestroyHandle();
    c->Handle();
  }
  ASSERT_NE(list->Handle(), oldList);
  ASSERT_NE(combo->Handle(), oldCombo);
  ASSERT_NE(simple->Handle(), oldSimple);
  ASSERT_NE(edit->Handle(), oldEdit);
  Settle(form->Handle());

  // The list: its bar lies over the new window's bar and scrolls it.
  const HWND h = list->Handle();
  ASSERT_EQ(objectOf(list), bars) << "the same skin object follows";
  EXPECT_EQ(bars->VertBar()->Target(), h);
  ASSERT_TRUE(bars->VertBar()->BarVisible());
  SCROLLBARINFO info{sizeof info};
  ASSERT_TRUE(GetScrollBarInfo(h, OBJID_VSCROLL, &info));
  HWND overlay = bars->VertBar()->HandleIfAllocated();
  RECT o{};
  GetWindowRect(overlay, &o);
  EXPECT_EQ(o.left, info.rcScrollBar.left);
  EXPECT_EQ(o.top, info.rcScrollBar.top);
  EXPECT_EQ(o.bottom, info.rcScrollBar.bottom);
  Settle(overlay);
  const int ow = o.right - o.left, oh = o.bottom - o.top;
  EXPECT_EQ(ScreenRgb(overlay, ow / 2, oh - 3), Centre(codedskin::kScrollbar, 13)) << "the skinned down arrow";
  const int before = GetScrollPos(h, SB_VERT);
  MouseTo(overlay, ow / 2, oh - 5);
  SendMouse({MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP});
  PumpFor(250);
  EXPECT_GT(GetScrollPos(h, SB_VERT), before) << "a press on it scrolls the new list";

  // The drop-down combo box: its new edit is watched, a press in it shows the pressed frame.
  const HWND c = combo->Handle(), e = combo->EditHandle();
  ASSERT_NE(e, nullptr);
  RECT w{};
  GetWindowRect(c, &w);
  const int width = w.right - w.left;
  SendMessageA(e, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  Settle(c);
  EXPECT_EQ(ScreenRgb(c, width - 3, 1), Centre(codedskin::kComboButton, 2)) << "pressed in the new edit";
  SendMessageA(e, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  SendMessageA(e, WM_CHAR, 'x', 0);
  EXPECT_EQ(combo->Caption(), "x") << "and the edit still takes keys";

  // The simple combo box's list: bars of its own again.
  TSkinScrollbarH* listBars = listBarsOf(simple);
  ASSERT_NE(listBars, nullptr);
  Settle(simple->Handle());
  EXPECT_TRUE(listBars->VertBar()->BarVisible());
  EXPECT_EQ(listBars->VertBar()->Target(), listBars->WindowHandle());

  // The edit, skinned by its handle: a new skin object on the new window, its flat border drawn.
  auto* skinnedEdit = dynamic_cast<TSkinEdit*>(s->FindSkinObject(edit->Handle()));
  ASSERT_NE(skinnedEdit, nullptr);
  EXPECT_EQ(skinnedEdit->LifeState(), kSkinAttached);
  SendMessageA(edit->Handle(), WM_PAINT, 0, 0);
  Settle(edit->Handle());
  const uint32_t shadow = ColorToRGB(data->Model().ButtonShadow);
  EXPECT_EQ(ScreenRgb(edit->Handle(), 0, 12), (shadow & 0xFF) << 16 | (shadow & 0xFF00) | (shadow >> 16 & 0xFF));
  TComponent::Free(s);
}

// Mend: the combo box's hook on its edit checks, after the edit's own handling, that its
// skin object is still there: a key handler may free the combo box and its skin with it.
TEST_F(SkinnedForm, Mend_AComboBoxFreedByItsEditsKeyHandlerLeavesNothingTouchedInFreedMemory) {
  skintest::TPageGuard guard;
  auto* combo = Make<TComboBox>(20, 20, 160, 24);
  Skin<TSkinComBox>(combo);
  const HWND h = combo->Handle(), e = combo->EditHandle();
  ASSERT_NE(e, nullptr);
  combo->OnKeyPress = TKeyPressEvent([](TObject* sender, char& key) {
    key = 0;
    TComponent::Free(static_cast<TComponent*>(sender));
  });
  const long touches = skintest::TouchesAfterFree(), writes = skintest::WritesAfterFree();
  SendMessageA(e, WM_CHAR, 'x', 0);
  EXPECT_FALSE(IsWindow(h)) << "the handler freed it";
  EXPECT_EQ(skintest::TouchesAfterFree(), touches) << "the last touch at 0x" << std::hex << skintest::LastTouchAt();
  EXPECT_EQ(skintest::WritesAfterFree(), writes);
  EXPECT_TRUE(skintest::TPageGuard::Covered());
}

// Mend: a list whose window the program destroys takes its bars' overlays out of sight with
// it (they would lie over nothing and hand presses nowhere); made again, it has them back.
TEST_F(SkinnedForm, Mend_AListWhoseWindowIsDestroyedHidesItsBarsUntilItIsMadeAgain) {
  auto* list = Make<TListBox>(20, 20, 160, 150);
  for (int i = 0; i < 100; ++i) list->Items().Add("Item " + std::to_string(i));
  auto* s = New<TSkinForm>(form.get());
  s->SetWindow(form->Handle());
  s->InstallOnForm(data, form.get());
  s->Finish();
  TSkinScrollbar* bars = nullptr;
  for (TSkinControl* o : s->SkinObjects())
    if (o->SkinnedControl() == list) bars = dynamic_cast<TSkinScrollbar*>(o);
  ASSERT_NE(bars, nullptr);
  Settle(list->Handle());
  const HWND overlay = bars->VertBar()->HandleIfAllocated();
  ASSERT_NE(overlay, nullptr);
  ASSERT_TRUE(IsWindowVisible(overlay));
  list->DestroyHandle();
  PumpFor(50);
  EXPECT_FALSE(IsWindowVisible(overlay)) << "shown over a window that is gone";
  EXPECT_FALSE(bars->VertBar()->BarVisible());
  const HWND h = list->Handle();
  Settle(h);
  EXPECT_EQ(bars->VertBar()->Target(), h);
  EXPECT_TRUE(bars->VertBar()->BarVisible());
  EXPECT_TRUE(IsWindowVisible(bars->VertBar()->HandleIfAllocated()));
  TComponent::Free(s);
}

// Mend: a non-client paint leaves an overlay that already lies above its window where it is,
// under a sibling that was placed over both since.
TEST_F(SkinnedForm, Mend_AnOverlayInPlaceKeepsItsZOrderOnEveryNonClientPaint) {
  auto* list = Make<TListBox>(20, 20, 160, 150);
  auto* bars = New<TSkinScrollbar>(list);
  bars->AttachScrollbars(list, data, skinner);
  for (int i = 0; i < 100; ++i) list->Items().Add("Item " + std::to_string(i));
  const HWND h = list->Handle();
  Settle(h);
  ASSERT_TRUE(bars->VertBar()->BarVisible());
  const HWND overlay = bars->VertBar()->HandleIfAllocated();
  auto above = [](HWND upper, HWND lower) {
    for (HWND w = GetWindow(lower, GW_HWNDPREV); w; w = GetWindow(w, GW_HWNDPREV))
      if (w == upper) return true;
    return false;
  };
  ASSERT_TRUE(above(overlay, h));
  auto* cover = Make<TPanel>(150, 30, 60, 60);
  cover->BringToFront();
  ASSERT_TRUE(above(cover->Handle(), overlay));
  for (int i = 0; i < 3; ++i) {
    SendMessageA(h, WM_NCPAINT, 1, 0);
    EXPECT_TRUE(above(cover->Handle(), overlay)) << "the sibling on top stays on top, paint " << i;
  }
  EXPECT_TRUE(above(overlay, h)) << "and the overlay over its list";
}

// A child skin object whose window died stays its parent's: the form skinner's purge of dead
// skin objects leaves it to the parent, which frees it with itself.
TEST_F(SkinnedForm, Mend_AChildSkinObjectWhoseWindowDiedIsFreedByItsParentNotByThePurge) {
  auto* view = Make<TListView>(200, 20, 200, 120);
  view->SetViewStyle(TViewStyle::vsReport);
  view->AddColumn("Name", 80);
  auto* lv = New<TSkinListView>(view);
  lv->AttachScrollbars(view, data, skinner);
  TSkinHeader* header = lv->Header();
  ASSERT_NE(header, nullptr);
  const long writes = skintest::WritesAfterFree();
  DestroyWindow(header->WindowHandle());
  ASSERT_EQ(header->LifeState(), kSkinDead);
  skinner->PurgeDeadSkinObjects();
  ASSERT_EQ(lv->Header(), header) << "still the parent's";
  EXPECT_EQ(header->LifeState(), kSkinDead) << "and not freed behind its back";
  TComponent::Free(lv);
  EXPECT_EQ(skinner->FindSkinObject(view->Handle()), nullptr);
  for (TSkinControl* s : skinner->SkinObjects()) EXPECT_NE(s, static_cast<TSkinControl*>(header)) << "gone with its parent";
  EXPECT_EQ(skintest::WritesAfterFree(), writes);
}

// The skin object of a tab set takes the set's first component as its scroller only when it
// is one: it makes no window for any other component.
TEST_F(SkinnedForm, Mend_ATabSetSkinObjectMakesNoWindowForAComponentThatIsNotItsScroller) {
  auto* panel = Make<TPanel>(20, 200, 300, 24);
  auto* edit = New<TEdit>(panel);  // the panel's first component, without a parent
  TSkinTab31* s = nullptr;
  EXPECT_NO_THROW(s = Skin<TSkinTab31>(panel));
  EXPECT_FALSE(edit->HandleAllocated());
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->Attached());
}
