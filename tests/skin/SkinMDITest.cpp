// MDI frames and children and forms with a main menu under the coded test skin, read back
// from the screen: the menu bar built from the main menu, its menus opened by click, Alt and
// a key and the arrows, a maximised child's buttons in the bar and what each does, run-time
// menu changes, switching the skin off and on without leaks, and the menu hook's keys.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/forms/ActnList.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Menus.h"
#include "platform/forms/StdCtrls.h"
#include "platform/rtl/SysUtils.h"
#include "skin/SkinData.h"
#include "skin/SkinForm.h"
#include "skin/SkinManager.h"
#include "skin/SkinNCObjects.h"
#include "skin/SkinObjects.h"
#include "skin/SkinSubclass.h"
#include "tests/support/ScreenShot.h"
#include "tests/support/TestApplication.h"
#include "tests/support/TestSupport.h"
#include "tests/skin/FreedMemoryGuard.h"
#include "tests/skin/SkinFixtures.h"
#include "tests/skin/SkinScreen.h"
#include "tools/skinpack/CodedColours.h"

using testing_support::PumpFor;
using testing_support::PumpUntil;
namespace cs = codedskin;

namespace {
TSkinData& Data() { return skintest::CodedData(); }
using skintest::ScreenRgb;

uint32_t Rgb(TColor c) {
  COLORREF r = ColorToRGB(c);
  return (GetRValue(r) << 16) | (GetGValue(r) << 8) | GetBValue(r);
}

// A point of the window (negative: from the right or bottom edge) in screen coordinates.
POINT ScreenOf(HWND h, int x, int y) {
  RECT r{};
  GetWindowRect(h, &r);
  return POINT{r.left + (x < 0 ? r.right - r.left + x : x), r.top + (y < 0 ? r.bottom - r.top + y : y)};
}

LPARAM Lp(POINT p) { return MAKELPARAM(p.x, p.y); }

// Waits for the screen to show what `want` accepts at a window point.
::testing::AssertionResult ShowsAt(HWND h, int x, int y, const std::function<bool(uint32_t)>& want, HWND active) {
  uint32_t seen = 0;
  if (PumpUntil([&] {
        if (active && GetForegroundWindow() != active) SetForegroundWindow(active);
        POINT p = ScreenOf(h, x, y);
        seen = ScreenRgb(p.x, p.y);
        return want(seen);
      }, 5000))
    return ::testing::AssertionSuccess();
  cs::Decoded d = cs::Decode(seen);
  return ::testing::AssertionFailure() << "at (" << x << ", " << y << ") 0x" << std::hex << seen << std::dec
                                       << " (element " << d.element << " frame " << d.frame << ")";
}

auto Element(int element, int frame = 0) {
  return [=](uint32_t rgb) {
    cs::Decoded d = cs::Decode(rgb);
    return d.element == element && (frame == 0 || d.frame == frame);
  };
}

TMenuItem* Item(TComponent* owner, TMenuItem* parent, const char* caption) {
  auto* i = New<TMenuItem>(owner);
  i->SetCaption(caption);
  parent->Add(i);
  return i;
}

// An MDI frame with a main menu: File (separators to tidy), Window (the window list), Help.
struct Frame {
  Frame() {
    Data();
    form.reset(new TForm(nullptr));
    form->SetFormStyle(TFormStyle::fsMDIForm);
    form->SetCaption("MDI frame");
    form->SetBounds(40, 40, 520, 380);
    menu = New<TMainMenu>(form.get());
    file = Item(form.get(), menu->Items(), "&File");
    Item(form.get(), file, "-");
    open = Item(form.get(), file, "&Open");
    Item(form.get(), file, "-");
    Item(form.get(), file, "-");
    Item(form.get(), file, "&Close");
    Item(form.get(), file, "-");
    window = Item(form.get(), menu->Items(), "&Window");
    Item(form.get(), window, "&Cascade");
    help = Item(form.get(), menu->Items(), "&Help");
    form->SetMenu(menu);
    form->SetWindowMenu(window);
    form->Show();
    SetWindowPos(form->Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(form->Handle());
  }
  HWND Handle() { return form->Handle(); }
  TSkinForm* Skinner() { return SkinManager()->FindFormSkinner(Handle()); }
  bool WaitSkinned() { return PumpUntil([&] { return Skinner() && Skinner()->SkinState() == kFormRunning; }, 3000); }
  TForm* Child(const char* caption) {
    auto* c = new TForm(form.get());
    c->SetFormStyle(TFormStyle::fsMDIChild);
    c->SetCaption(caption);
    c->SetBounds(10, 10, 240, 170);
    c->Show();
    return c;
  }
  TOwned<TForm> form;
  TMainMenu* menu = nullptr;
  TMenuItem *file = nullptr, *open = nullptr, *window = nullptr, *help = nullptr;
};

TSkinForm* SkinnerOf(TForm* f) { return SkinManager()->FindFormSkinner(f->Handle()); }
bool WaitSkinned(TForm* f) {
  return PumpUntil([&] { return SkinnerOf(f) && SkinnerOf(f)->SkinState() == kFormRunning; }, 3000);
}

// What the open menu of the bar showed, read from a timer while it is tracked.
struct MenuProbe {
  int stage = 0;
  bool skinned = false;
  int items = 0;
  HMENU first = nullptr, second = nullptr;
  bool moveRight = false;
} g_probe;

void CALLBACK ProbeMenu(HWND, UINT, UINT_PTR id, DWORD) {
  auto menu = (HWND)testing_support::FindOwnWindow("#32768");
  if (!menu) return;
  auto hm = testing_support::MenuOfMenuWindow(menu);
  if (g_probe.stage == 0) {
    g_probe.first = hm;
    g_probe.skinned = SendMessageA(menu, SKIN_QUERY, 0, 0) == 1;
    g_probe.items = hm ? GetMenuItemCount(hm) : 0;
    g_probe.stage = 1;
    if (g_probe.moveRight) {
      PostMessageA(menu, WM_KEYDOWN, VK_RIGHT, 0);
      return;
    }
  } else if (hm == g_probe.first) {
    return;
  } else {
    g_probe.second = hm;
  }
  KillTimer(nullptr, id);
  EndMenu();
}

// Presses a caption button of the window at a window point: down and up, as a click does.
void Click(HWND h, POINT windowPoint) {
  RECT wr{};
  GetWindowRect(h, &wr);
  POINT p{wr.left + windowPoint.x, wr.top + windowPoint.y};
  SetCursorPos(p.x, p.y);
  SendMessageA(h, WM_NCMOUSEMOVE, HTMENU, Lp(p));
  SendMessageA(h, WM_NCLBUTTONDOWN, HTMENU, Lp(p));
  SendMessageA(h, WM_NCLBUTTONUP, HTMENU, Lp(p));
}

// The caption buttons of the frame that stand in the menu bar for a maximised child.
TSkinSysButton* MdiButton(TSkinForm* s, int action) {
  for (auto& b : s->CaptionButtons())
    if (b->Data->Visibility == 100 && b->Data->Action == action) return b.get();
  return nullptr;
}

bool ChildMaximised(TForm* c) { return IsZoomed(c->Handle()) && SkinManager()->MaximisedChild(); }
}  // namespace

TEST(SkinMDI, TheFrameGetsAMenuBarFromItsMainMenuAndItsMenusOpen) {
  Frame f;
  ASSERT_TRUE(f.WaitSkinned());
  TSkinForm* s = f.Skinner();
  HWND h = f.Handle();
  EXPECT_EQ(s->FormKind(), 1);
  EXPECT_EQ(s->MDIClientHandle(), f.form->ClientHandle());
  EXPECT_EQ(GetMenu(h), nullptr) << "the skinned bar stands in for the window menu";
  ASSERT_NE(s->MenuBar(), nullptr);
  const auto& buttons = s->MenuBar()->Buttons();
  ASSERT_EQ(buttons.size(), 3u);
  EXPECT_EQ(buttons[0]->Caption, "&File");
  EXPECT_EQ(buttons[1]->Caption, "&Window");
  EXPECT_EQ(buttons[2]->Caption, "&Help");
  EXPECT_EQ(buttons[0]->Item, f.file);
  EXPECT_EQ(buttons[2]->SubMenu, nullptr);

  int top = s->FrameWidths().top;
  EXPECT_TRUE(ShowsAt(h, -10, top + 3, Element(cs::kMenuBar, 1), h)) << "the bar's background";
  // The mouse over "File": the button fills with the highlight colour.
  const RECT fileRect = buttons[0]->Rect;
  POINT over = ScreenOf(h, fileRect.left + 2, fileRect.top + 2);
  SetCursorPos(over.x, over.y);
  auto hover = [&] { SendMessageA(h, WM_NCMOUSEMOVE, HTMENU, Lp(over)); };
  hover();
  uint32_t hilight = Rgb(Data().Model().Hilight);
  EXPECT_TRUE(PumpUntil([&] {
    hover();
    return ScreenRgb(over.x, over.y) == hilight;
  }, 3000)) << "hot";
  // Its caption stays in the menu-bar text colour.
  const uint32_t barText = Rgb(Data().Model().MenuBarText), hilightText = Rgb(Data().Model().HilightText);
  ASSERT_NE(barText, hilightText);
  int inBarText = 0, inHilightText = 0;
  for (int y = fileRect.top; y < fileRect.bottom; ++y)
    for (int x = fileRect.left; x < fileRect.right; ++x) {
      POINT p = ScreenOf(h, x, y);
      uint32_t c = ScreenRgb(p.x, p.y);
      inBarText += c == barText;
      inHilightText += c == hilightText;
    }
  EXPECT_GT(inBarText, 5);
  EXPECT_EQ(inHilightText, 0);

  // A press opens File's menu, skinned, without its leading, doubled and trailing separators.
  g_probe = {};
  UINT_PTR timer = SetTimer(nullptr, 0, 50, ProbeMenu);
  SendMessageA(h, WM_NCLBUTTONDOWN, HTMENU, Lp(over));
  KillTimer(nullptr, timer);
  EXPECT_EQ(g_probe.first, f.file->Handle());
  EXPECT_TRUE(g_probe.skinned);
  EXPECT_EQ(g_probe.items, 3) << "Open, one separator, Close";

  // Alt+F reaches the bar through CM_DIALOGCHAR; the right arrow moves on to Window's menu.
  g_probe = {};
  g_probe.moveRight = true;
  BYTE keys[256];
  GetKeyboardState(keys);
  BYTE before = keys[VK_MENU];
  keys[VK_MENU] = 0x80;
  SetKeyboardState(keys);
  LRESULT answered = SendMessageA(h, WM_SYSCHAR, 'f', 1 << 29);
  keys[VK_MENU] = before;
  SetKeyboardState(keys);
  EXPECT_EQ(answered, 0);
  timer = SetTimer(nullptr, 0, 50, ProbeMenu);
  PumpUntil([&] { return g_probe.second != nullptr; }, 5000);
  KillTimer(nullptr, timer);
  EXPECT_EQ(g_probe.first, f.file->Handle()) << "Alt+F opened File";
  EXPECT_EQ(g_probe.second, f.window->Handle()) << "the right arrow opened Window";

  // In an MDI child, which has no bar of its own, Alt+H goes on to the frame's bar.
  TForm* child = f.Child("Child");
  ASSERT_TRUE(WaitSkinned(child));
  bool helpRan = false;
  f.help->OnClick = TNotifyEvent([&](TObject*) { helpRan = true; });
  SetKeyboardState(keys);
  GetKeyboardState(keys);
  keys[VK_MENU] = 0x80;
  SetKeyboardState(keys);
  SendMessageA(child->Handle(), WM_SYSCHAR, 'h', 1 << 29);
  keys[VK_MENU] = before;
  SetKeyboardState(keys);
  EXPECT_TRUE(PumpUntil([&] { return helpRan; }, 3000)) << "Help, a button without menu, posts its command";
}

TEST(SkinMDI, WithoutASkinnedBarTheMainMenusItemsAreOwnerDrawnFromTheSkin) {
  TSkinData& d = Data();
  TSkinControlTypes saved = d.SkinControls();
  d.SetSkinControls((saved & ~SkinSet(skMainMenu)) | SkinSet(skMenuItem));
  {
    TOwned<TForm> form(new TForm(nullptr));
    form->SetBounds(80, 80, 300, 200);
    auto* menu = New<TMainMenu>(form.get());
    TMenuItem* file = Item(form.get(), menu->Items(), "&File");
    TMenuItem* open = Item(form.get(), file, "&Open");
    form->SetMenu(menu);
    form->Show();
    ASSERT_TRUE(WaitSkinned(form.get()));
    TSkinForm* s = SkinnerOf(form.get());
    EXPECT_EQ(s->MenuBar(), nullptr);
    EXPECT_EQ(GetMenu(form->Handle()), menu->Handle()) << "the system's bar stays";
    EXPECT_TRUE(menu->OwnerDraw());
    EXPECT_EQ(open->OnDrawItem.Owner(), s);
    EXPECT_FALSE(file->OnDrawItem) << "the bar's own items stay the system's";
    MENUITEMINFOA mi{sizeof mi};
    mi.fMask = MIIM_FTYPE;
    ASSERT_TRUE(GetMenuItemInfoA(file->Handle(), 0, TRUE, &mi));
    EXPECT_TRUE(mi.fType & MFT_OWNERDRAW);
    d.SetActive(false);
    ASSERT_TRUE(PumpUntil([&] { return !SkinnerOf(form.get()); }, 3000));
    EXPECT_FALSE(menu->OwnerDraw());
    EXPECT_FALSE(open->OnDrawItem);
  }
  d.SetSkinControls(saved);
  d.SetActive(true);
  PumpFor(300);
}

namespace {
// The frame skinned again with or without the right-to-left layout; false when it is not.
bool ReskinRightToLeft(Frame& f, bool on) {
  TSkinData& d = Data();
  HWND h = f.Handle();
  d.SetActive(false);
  if (!PumpUntil([&] { return !f.Skinner(); }, 3000)) return false;
  LONG_PTR ex = GetWindowLongPtrA(h, GWL_EXSTYLE);
  SetWindowLongPtrA(h, GWL_EXSTYLE, on ? ex | WS_EX_LEFTSCROLLBAR : ex & ~(LONG_PTR)WS_EX_LEFTSCROLLBAR);
  d.SetActive(true);
  return f.WaitSkinned();
}
}  // namespace

TEST(SkinMDI, ARightToLeftBarLaysItsButtonsFromTheRight) {
  Frame f;
  ASSERT_TRUE(f.WaitSkinned());
  HWND h = f.Handle();
  ASSERT_TRUE(ReskinRightToLeft(f, true));
  TSkinForm* s = f.Skinner();
  ASSERT_TRUE(s->RightToLeft());
  ASSERT_NE(s->MenuBar(), nullptr);
  const auto& buttons = s->MenuBar()->Buttons();
  ASSERT_EQ(buttons.size(), 3u);
  RedrawWindow(h, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  ASSERT_TRUE(PumpUntil([&] { return !IsRectEmpty(&buttons[2]->Rect); }, 3000));
  RECT wr{};
  GetWindowRect(h, &wr);
  int width = wr.right - wr.left;
  // "File" first from the right edge, then "Window", then "Help", each touching the next.
  EXPECT_GT(buttons[0]->Rect.left, width / 2);
  EXPECT_EQ(buttons[1]->Rect.right, buttons[0]->Rect.left);
  EXPECT_EQ(buttons[2]->Rect.right, buttons[1]->Rect.left);
  ASSERT_TRUE(ReskinRightToLeft(f, false));
}

TEST(SkinMDI, AMaximisedChildPutsItsButtonsInTheBarAndEachDoesItsCommand) {
  Frame f;
  ASSERT_TRUE(f.WaitSkinned());
  EXPECT_TRUE(Data().MenuUpdate());
  TForm* child = f.Child("Child one");
  ASSERT_TRUE(WaitSkinned(child)) << "the child is skinned inside the client area";
  EXPECT_FALSE(Data().MenuUpdate()) << "cleared while MDI children exist";
  TSkinForm* childSkin = SkinnerOf(child);
  EXPECT_EQ(childSkin->FormKind(), 2);
  EXPECT_EQ(childSkin->MenuBar(), nullptr);
  HWND h = f.Handle(), c = child->Handle();
  EXPECT_TRUE(ShowsAt(c, 1, 60, Element(cs::kLeft), h)) << "the child's frame";
  EXPECT_TRUE(ShowsAt(c, 100, -2, Element(cs::kBottom), h));
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  EXPECT_NE(GetWindowRgn(c, rgn), ERROR) << "a skinned child has its region";

  auto maximise = [&] {
    // On the title between the icon and the caption buttons: a restored child may be as
    // narrow as its icon's title.
    SendMessageA(c, WM_NCLBUTTONDBLCLK, HTCAPTION, Lp(ScreenOf(c, 40, 10)));
    bool ok = PumpUntil([&] { return ChildMaximised(child); }, 3000);
    if (!ok)
      ADD_FAILURE() << "zoomed " << IsZoomed(c) << " state " << SkinManager()->MaximisedChild() << " skin state "
                    << SkinnerOf(child)->WindowState() << "/" << SkinnerOf(child)->SkinState();
    return ok;
  };
  ASSERT_TRUE(maximise());
  TSkinForm* s = f.Skinner();
  EXPECT_EQ(GetWindowRgn(c, rgn), ERROR) << "a maximised child has no region";
  EXPECT_EQ(childSkin->WindowState(), kWindowMaximized);
  // The three buttons in the bar, frame 1 of each one's strip.
  for (int k = 0; k < 3; ++k) {
    TSkinSysButton* b = MdiButton(s, 7 + k);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return b->Visible && !IsRectEmpty(&b->Rect); }, 2000)) << 7 + k;
    EXPECT_GE(b->Rect.top, s->FrameWidths().top) << "in the menu bar";
    EXPECT_TRUE(ShowsAt(h, (b->Rect.left + b->Rect.right) / 2, (b->Rect.top + b->Rect.bottom) / 2,
                        Element(cs::kMdiControls, 4 * k + 1), h)) << 7 + k;
  }
  RECT shot{};
  GetWindowRect(h, &shot);
  std::string shots = std::string(KARV_SKINS_DIR) + "/../screenshots";
  CreateDirectoryA(shots.c_str(), nullptr);
  EXPECT_TRUE(testing_support::SaveScreenRect(shot, shots + "/mdi-maximised-child.png"));

  auto press = [&](int action) {
    TSkinSysButton* b = MdiButton(s, action);
    Click(h, POINT{(b->Rect.left + b->Rect.right) / 2, (b->Rect.top + b->Rect.bottom) / 2});
  };
  press(7);
  EXPECT_TRUE(PumpUntil([&] { return IsIconic(c) != FALSE; }, 2000)) << "minimised";
  EXPECT_FALSE(SkinManager()->MaximisedChild());
  // Restored from the icon, it is maximised again, and the bar knows.
  SendMessageA(f.form->ClientHandle(), WM_MDIRESTORE, (WPARAM)c, 0);
  ASSERT_TRUE(PumpUntil([&] { return ChildMaximised(child); }, 3000));
  press(8);
  EXPECT_TRUE(PumpUntil([&] { return !IsZoomed(c) && !IsIconic(c); }, 2000)) << "restored";
  EXPECT_FALSE(SkinManager()->MaximisedChild());
  EXPECT_TRUE(PumpUntil([&] { return GetWindowRgn(c, rgn) != ERROR; }, 2000)) << "its region is back";

  // Tiling and cascading clear the state.
  ASSERT_TRUE(maximise());
  f.form->Tile();
  EXPECT_FALSE(SkinManager()->MaximisedChild()) << "tile";
  PumpFor(100);
  ASSERT_TRUE(maximise());
  f.form->Cascade();
  EXPECT_FALSE(SkinManager()->MaximisedChild()) << "cascade";
  PumpFor(100);

  // Close: the last child goes, and MenuUpdate is put back.
  ASSERT_TRUE(maximise());
  child->OnClose = TCloseEvent([](TObject*, TCloseAction& a) { a = TCloseAction::caFree; });
  press(9);
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(c); }, 3000)) << "closed";
  EXPECT_TRUE(Data().MenuUpdate());
  EXPECT_FALSE(SkinManager()->MaximisedChild());
  EXPECT_EQ(s->MenuBar()->Buttons().size(), 3u) << "the bar from the main menu again";
  DeleteObject(rgn);
}

TEST(SkinMDI, ANewSkinRedrawsTheFrameWithItsMaximisedChild) {
  Frame f;
  ASSERT_TRUE(f.WaitSkinned());
  TForm* child = f.Child("Report");
  ASSERT_TRUE(WaitSkinned(child));
  SendMessageA(child->Handle(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  ASSERT_TRUE(PumpUntil([&] { return ChildMaximised(child); }, 3000));
  TSkinForm* s = f.Skinner();
  EXPECT_TRUE(skintest::ApplySkinFile(s, "builtin.skin"));
  EXPECT_TRUE(SkinManager()->MaximisedChild()) << "the child stays maximised through the refresh";
  TSkinSysButton* close = MdiButton(s, 9);
  ASSERT_NE(close, nullptr);
  EXPECT_TRUE(PumpUntil([&] { return close->Visible && !IsRectEmpty(&close->Rect); }, 2000)) << "in the new bar";
  PumpFor(300);
  RECT shot{};
  GetWindowRect(f.Handle(), &shot);
  std::string shots = std::string(KARV_SKINS_DIR) + "/../screenshots";
  CreateDirectoryA(shots.c_str(), nullptr);
  EXPECT_TRUE(testing_support::SaveScreenRect(shot, shots + "/mdi-maximised-child-builtin.png"));
  EXPECT_TRUE(skintest::ApplySkinFile(s, "coded.skin"));
}

namespace {
// The ini text with one key of one section set to `value`.
std::string WithKey(std::string ini, const std::string& section, const std::string& key, const std::string& value) {
  const size_t at = ini.find(key + "=", ini.find("[" + section + "]"));
  return ini.replace(at, ini.find('\r', at) - at, key + "=" + value);
}
}  // namespace

TEST(SkinMDI, Mend_MarginsNearIntMaxLeaveTheBarAndTheMenuItemsLaidOutSanely) {
  Frame f;
  ASSERT_TRUE(f.WaitSkinned());
  TSkinForm* s = f.Skinner();
  const auto& buttons = s->MenuBar()->Buttons();
  RedrawWindow(f.Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  ASSERT_TRUE(PumpUntil([&] { return !IsRectEmpty(&buttons[0]->Rect); }, 3000));
  const int codedStart = buttons[0]->Rect.left;  // the coded bar's left margin is 2: start at 6
  std::vector<skinart::File> files = skinart::MakeSkin(skinart::Theme::Coded);
  std::string ini = files[0].bytes;
  for (const char* key : {"TileLeftMenu", "TileRightMenu", "TextShift", "TXTBackleft", "TXTBackRight"})
    ini = WithKey(ini, "Personality", key, "2147483647");
  ini = WithKey(ini, "MenuItem", "LeftWidth", "2147483647");
  std::vector<std::pair<std::string, std::string>> members;
  for (size_t i = 1; i < files.size(); ++i) members.emplace_back(files[i].name, files[i].bytes);
  testing_support::TempDir dir;
  const std::string path = dir.File("wide.skin");
  sys::WriteFileBytes(path, skintest::Pack(ini, members));
  Data().SetSkinFile(path);
  ASSERT_FALSE(Data().NoSkin());
  RedrawWindow(f.Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  // A margin wider than the bar starts the buttons 12 pixels in.
  EXPECT_TRUE(PumpUntil([&] { return s->MenuBar() && s->MenuBar()->Buttons()[0]->Rect.left == codedStart + 6; }, 3000))
      << s->MenuBar()->Buttons()[0]->Rect.left;
  MEASUREITEMSTRUCT mi{};
  mi.CtlType = ODT_MENU;
  ASSERT_TRUE(SkinMeasureMenuItem(&Data(), nullptr, mi));
  EXPECT_LT(mi.itemWidth, 5000u) << "a separator of the wide strip";
  EXPECT_TRUE(skintest::ApplySkinFile(s, "coded.skin"));
}

namespace {
struct Snapshot {
  LONG_PTR frameStyle = 0, childStyle = 0;
  WNDPROC frameProc = nullptr, clientProc = nullptr, childProc = nullptr;
  HMENU menu = nullptr;
  int frameRegion = 0, childRegion = 0;
  RECT frameRect{}, childClient{};
  bool operator==(const Snapshot& o) const {
    return frameStyle == o.frameStyle && childStyle == o.childStyle && frameProc == o.frameProc &&
           clientProc == o.clientProc && childProc == o.childProc && menu == o.menu &&
           frameRegion == o.frameRegion && childRegion == o.childRegion && EqualRect(&frameRect, &o.frameRect) &&
           EqualRect(&childClient, &o.childClient);
  }
};

std::string Describe(const Snapshot& s) {
  char text[300];
  snprintf(text, sizeof text, "styles %llx/%llx region %d/%d frame (%ld,%ld,%ld,%ld) child client %ldx%ld",
           (unsigned long long)s.frameStyle, (unsigned long long)s.childStyle, s.frameRegion, s.childRegion,
           s.frameRect.left, s.frameRect.top, s.frameRect.right, s.frameRect.bottom, s.childClient.right,
           s.childClient.bottom);
  return text;
}

int RegionOf(HWND h) {
  HRGN r = CreateRectRgn(0, 0, 0, 0);
  int kind = GetWindowRgn(h, r);
  DeleteObject(r);
  return kind;
}

Snapshot SnapshotOf(Frame& f, TForm* child) {
  Snapshot s;
  HWND h = f.Handle(), c = child->Handle();
  s.frameStyle = GetWindowLongPtrA(h, GWL_STYLE);
  s.childStyle = GetWindowLongPtrA(c, GWL_STYLE);
  s.frameProc = (WNDPROC)GetWindowLongPtrA(h, GWLP_WNDPROC);
  s.clientProc = (WNDPROC)GetWindowLongPtrA(f.form->ClientHandle(), GWLP_WNDPROC);
  s.childProc = (WNDPROC)GetWindowLongPtrA(c, GWLP_WNDPROC);
  s.menu = GetMenu(h);
  s.frameRegion = RegionOf(h);
  s.childRegion = RegionOf(c);
  GetWindowRect(h, &s.frameRect);
  GetClientRect(c, &s.childClient);
  return s;
}

}  // namespace

TEST(SkinMDI, OffAndOnRestoresTheFrameAndItsChildExactlyAndLeaksNothing) {
  Frame f;
  ASSERT_TRUE(f.WaitSkinned());
  TForm* child = f.Child("Child");
  ASSERT_TRUE(WaitSkinned(child));
  auto off = [&] {
    Data().SetActive(false);
    return PumpUntil([&] { return !f.Skinner() && !SkinnerOf(child); }, 3000);
  };
  auto on = [&] {
    Data().SetActive(true);
    return PumpUntil([&] { return f.Skinner() && SkinnerOf(child) && f.Skinner()->SkinState() == kFormRunning &&
                                  SkinnerOf(child)->SkinState() == kFormRunning; }, 3000);
  };
  ASSERT_TRUE(off());
  Snapshot plain = SnapshotOf(f, child);
  EXPECT_EQ(plain.menu, f.menu->Handle()) << "the window has its menu back";
  EXPECT_EQ(plain.frameRegion, ERROR);
  EXPECT_EQ(SendMessageA(f.form->ClientHandle(), SKIN_QUERY, 0, 0), 0);
  // One round first: shared painting bitmaps are made once.
  ASSERT_TRUE(on());
  ASSERT_TRUE(off());
  ASSERT_TRUE(on());
  // What the skinners made for themselves goes with them: their system menus and fonts.
  HMENU frameMenu = f.Skinner()->SkinnedSystemMenu(), childMenu = SkinnerOf(child)->SkinnedSystemMenu();
  HFONT frameFont = f.Skinner()->CaptionFont(), childFont = SkinnerOf(child)->CaptionFont();
  ASSERT_TRUE(IsMenu(frameMenu) && IsMenu(childMenu));
  ASSERT_EQ(GetObjectType(frameFont), (DWORD)OBJ_FONT);
  ASSERT_EQ(GetObjectType(childFont), (DWORD)OBJ_FONT);
  Snapshot skinned = SnapshotOf(f, child);
  EXPECT_FALSE(skinned == plain);
  EXPECT_NE(skinned.clientProc, plain.clientProc) << "the MDI client's procedure is the skin's";
  ASSERT_TRUE(off());
  Snapshot again = SnapshotOf(f, child);
  EXPECT_TRUE(again == plain) << Describe(again) << " against " << Describe(plain);
  EXPECT_EQ(again.clientProc, plain.clientProc);
  EXPECT_EQ(again.childStyle, plain.childStyle);
  EXPECT_EQ(again.menu, plain.menu);
  EXPECT_FALSE(IsMenu(frameMenu));
  EXPECT_FALSE(IsMenu(childMenu));
  EXPECT_EQ(GetObjectType(frameFont), 0u);
  EXPECT_EQ(GetObjectType(childFont), 0u);
  EXPECT_TRUE(IsMenu(plain.menu) && GetMenuItemCount(plain.menu) == 3) << "the main menu's own handle, whole";
  ASSERT_TRUE(on());
}

TEST(SkinMDI, Mend_AnMDIFrameFreedWithItsChildrenPutsMenuUpdateBackAndClearsTheMaximisedState) {
  {
    Frame f;
    ASSERT_TRUE(f.WaitSkinned());
    TForm* child = f.Child("Child");
    ASSERT_TRUE(WaitSkinned(child));
    EXPECT_FALSE(Data().MenuUpdate());
    SendMessageA(child->Handle(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    ASSERT_TRUE(PumpUntil([&] { return ChildMaximised(child); }, 3000));
  }
  EXPECT_TRUE(Data().MenuUpdate()) << "other forms' bars must still follow their menus";
  EXPECT_FALSE(SkinManager()->MaximisedChild()) << "the next frame's children get their skinned frames";
}

TEST(SkinMDI, AMainMenuChangedAtRunTimeRebuildsTheBar) {
  Data();
  TOwned<TForm> form(new TForm(nullptr));
  form->SetCaption("Menu changes");
  form->SetBounds(60, 60, 400, 260);
  auto* menu = New<TMainMenu>(form.get());
  auto* action = New<TAction>(form.get());
  action->SetCaption("&Edit");
  TMenuItem* file = Item(form.get(), menu->Items(), "&File");
  Item(form.get(), file, "&Open");
  TMenuItem* edit = Item(form.get(), menu->Items(), "E");
  edit->SetAction(action);
  form->SetMenu(menu);
  form->Show();
  HWND h = form->Handle();
  SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ASSERT_TRUE(WaitSkinned(form.get()));
  TSkinForm* s = SkinnerOf(form.get());
  ASSERT_NE(s->MenuBar(), nullptr);
  ASSERT_EQ(s->MenuBar()->Buttons().size(), 2u);
  EXPECT_EQ(s->MenuBar()->Buttons()[1]->Caption, "&Edit") << "the action's caption";

  action->SetCaption("&Change");
  EXPECT_EQ(s->MenuBar()->Buttons()[1]->Caption, "&Change");
  Item(form.get(), menu->Items(), "&Help");
  ASSERT_EQ(s->MenuBar()->Buttons().size(), 3u);
  EXPECT_EQ(s->MenuBar()->Buttons()[2]->Caption, "&Help");
  EXPECT_EQ(GetMenu(h), nullptr) << "the window menu is taken off again";

  // Merged menus: the bar reads the window menu; text-less items by position.
  Data().SetOptions(1u << xoMenuMerge);
  edit->SetCaption("E&dit");
  EXPECT_EQ(s->MenuBar()->Menu(), menu->Handle());
  EXPECT_EQ(s->MenuBar()->Buttons()[1]->Caption, "E&dit");
  EXPECT_EQ(s->MenuBar()->Buttons()[1]->Item, edit);
  Data().SetOptions(0);

  // With the non-client switch off a frame repaint is answered without painting.
  int top = s->FrameWidths().top;
  EXPECT_TRUE(ShowsAt(h, 160, 2, Element(cs::kTop, 1), h));
  auto blacken = [&] {
    HDC dc = GetWindowDC(h);
    RECT r{100, 0, 220, top};
    FillRect(dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
    ReleaseDC(h, dc);
  };
  PumpFor(300);
  Data().SetNCPaintSwitch(false);
  blacken();
  SendMessageA(h, WM_NCPAINT, 1, 0);
  EXPECT_TRUE(ShowsAt(h, 160, 2, [](uint32_t rgb) { return rgb == 0; }, nullptr)) << "not painted";
  Data().SetNCPaintSwitch(true);
  SendMessageA(h, WM_NCPAINT, 1, 0);
  EXPECT_TRUE(ShowsAt(h, 160, 2, Element(cs::kTop, 1), h)) << "painted";
}

TEST(SkinMDI, Mend_AMenuTheBarTookOffGoesWithItsWindowAndOneTheProgramReplacedStaysItsOwn) {
  Data();
  auto make = [] {
    HMENU bar = CreateMenu(), file = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, 101, "&Open");
    AppendMenuA(bar, MF_POPUP, (UINT_PTR)file, "&File");
    return bar;
  };
  HMENU first = make();
  HWND h = CreateWindowExA(0, "#32770", "Menu swap", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200, nullptr,
                           first, nullptr, nullptr);
  ASSERT_NE(h, nullptr);
  SetForegroundWindow(h);
  TSkinForm* s = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return (s = SkinManager()->FindFormSkinner(h)) && s->SkinState() == kFormRunning; }));
  ASSERT_EQ(GetMenu(h), nullptr);
  // The window swaps between two menus of its own: neither is destroyed by the swap.
  HMENU second = make();
  for (HMENU next : {second, first, second}) {
    SetMenu(h, next);
    SendMessageA(h, CM_MENUCHANGED, 0, 0);
    EXPECT_EQ(s->WindowMenuHandle(), next);
    EXPECT_EQ(GetMenu(h), nullptr);
    EXPECT_TRUE(IsMenu(first) && IsMenu(second));
  }
  // Destroyed while skinned: the menu on it goes with the window, as it would unskinned; the
  // other stays the program's.
  DestroyWindow(h);
  EXPECT_FALSE(IsMenu(second));
  EXPECT_TRUE(IsMenu(first));
  DestroyMenu(first);

  // The same for menus an MDI frame's client puts on the frame.
  Frame f;
  ASSERT_TRUE(f.WaitSkinned());
  HMENU third = make(), fourth = make();
  for (HMENU next : {third, fourth, third}) {
    SendMessageA(f.form->ClientHandle(), WM_MDISETMENU, (WPARAM)next, 0);
    EXPECT_EQ(f.Skinner()->WindowMenuHandle(), next);
    EXPECT_EQ(GetMenu(f.Handle()), nullptr);
    EXPECT_TRUE(IsMenu(third) && IsMenu(fourth));
  }
  f.form.reset();
  EXPECT_FALSE(IsMenu(third)) << "the menu on the frame went with it";
  EXPECT_TRUE(IsMenu(fourth));
  DestroyMenu(fourth);
}

namespace {
// A form with a main menu (File: Open) that frees itself or is freed from a timer while one
// of its menus is open.
struct MenuForm {
  MenuForm() {
    Data();
    form = new TForm(nullptr);
    form->SetCaption("Goes while its menu is open");
    form->SetBounds(90, 90, 320, 220);
    auto* menu = New<TMainMenu>(form);
    file = Item(form, menu->Items(), "&File");
    Item(form, file, "&Open");
    form->SetMenu(menu);
    form->Show();
    handle = form->Handle();
    SetWindowPos(handle, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(handle);
  }
  ~MenuForm() {
    if (IsWindow(handle)) TComponent::Free(form);
  }
  TForm* form;
  TMenuItem* file = nullptr;
  HWND handle = nullptr;
};

struct GoneProbe {
  TForm* form = nullptr;
  HWND handle = nullptr;
  bool release = false;  // Release (posted, handled inside the menu loop) or free at once
  int stage = 0;
} g_gone;

void CALLBACK FreeWhileOpen(HWND, UINT, UINT_PTR id, DWORD) {
  if (g_gone.stage == 0) {
    if (!testing_support::FindOwnWindow("#32768")) return;
    g_gone.stage = 1;
    if (g_gone.release) g_gone.form->Release();
    else TComponent::Free(g_gone.form);
    return;
  }
  if (IsWindow(g_gone.handle)) return;
  KillTimer(nullptr, id);
  EndMenu();  // in case the menu outlives its window
}
}  // namespace

TEST(SkinMDI, Mend_AFormFreedWhileItsBarMenuOrSystemMenuIsOpenIsLetGoCleanly) {
  skintest::TPageGuard guard;  // reads of what was freed are seen too
  for (bool systemMenu : {false, true}) {
    MenuForm f;
    ASSERT_TRUE(WaitSkinned(f.form));
    TSkinForm* s = SkinnerOf(f.form);
    ASSERT_NE(s->MenuBar(), nullptr);
    const RECT r = s->MenuBar()->Buttons()[0]->Rect;
    const long writes = skintest::WritesAfterFree(), touches = skintest::TouchesAfterFree();
    g_gone = {f.form, f.handle, !systemMenu};
    UINT_PTR timer = SetTimer(nullptr, 0, 50, FreeWhileOpen);
    if (systemMenu) SendMessageA(f.handle, WM_NCRBUTTONDOWN, HTCAPTION, Lp(ScreenOf(f.handle, 160, 12)));
    else SendMessageA(f.handle, WM_NCLBUTTONDOWN, HTMENU, Lp(ScreenOf(f.handle, r.left + 3, r.top + 3)));
    PumpUntil([&] { return !IsWindow(f.handle); }, 3000);
    KillTimer(nullptr, timer);
    EXPECT_EQ(g_gone.stage, 1) << systemMenu << ": the menu opened";
    EXPECT_FALSE(IsWindow(f.handle)) << systemMenu;
    EXPECT_EQ(SkinManager()->FindFormSkinner(f.handle), nullptr);
    EXPECT_EQ(skintest::WritesAfterFree(), writes) << systemMenu << ": nothing written into what the form freed";
    EXPECT_EQ(skintest::TouchesAfterFree(), touches) << systemMenu << ": nothing freed read or written";
  }
  // The next form's bar menu is tracked as before: nothing of the gone one was left behind.
  Frame next;
  ASSERT_TRUE(next.WaitSkinned());
  g_probe = {};
  const RECT& file = next.Skinner()->MenuBar()->Buttons()[0]->Rect;
  UINT_PTR timer = SetTimer(nullptr, 0, 50, ProbeMenu);
  SendMessageA(next.Handle(), WM_NCLBUTTONDOWN, HTMENU, Lp(ScreenOf(next.Handle(), file.left + 3, file.top + 3)));
  KillTimer(nullptr, timer);
  EXPECT_EQ(g_probe.first, next.file->Handle());
}

namespace {
// Opens the form's first bar menu and closes it again once it shows.
void OpenAndCloseFileMenu(MenuForm& f) {
  const RECT r = SkinnerOf(f.form)->MenuBar()->Buttons()[0]->Rect;
  g_probe = {};
  UINT_PTR timer = SetTimer(nullptr, 0, 50, ProbeMenu);
  SendMessageA(f.handle, WM_NCLBUTTONDOWN, HTMENU, Lp(ScreenOf(f.handle, r.left + 3, r.top + 3)));
  KillTimer(nullptr, timer);
}

bool OwnerDrawn(HMENU menu, UINT position) {
  MENUITEMINFOA mi{sizeof mi};
  mi.fMask = MIIM_FTYPE;
  return GetMenuItemInfoA(menu, position, TRUE, &mi) && (mi.fType & MFT_OWNERDRAW);
}
}  // namespace

TEST(SkinMDI, OpeningABarMenuRunsItsItemsClick) {
  MenuForm f;
  ASSERT_TRUE(WaitSkinned(f.form));
  bool clicked = false;
  f.file->OnClick = TNotifyEvent([&](TObject*) { clicked = true; });
  OpenAndCloseFileMenu(f);
  EXPECT_EQ(g_probe.first, f.file->Handle());
  EXPECT_TRUE(g_probe.skinned);
  EXPECT_TRUE(PumpUntil([&] { return clicked; }, 2000)) << "File's OnClick, as its menu opened";
}

TEST(SkinMDI, Mend_UnskinningGivesBackExactlyTheMenuTypesItChanged) {
  MenuForm f;
  ASSERT_TRUE(WaitSkinned(f.form));
  ASSERT_FALSE(Data().Has(skMenuItem)) << "the bar's menus are owner-drawn by the bar alone";
  // The program draws a second item itself, from before the skin touched the menu.
  Item(f.form, f.file, "&Own");
  const HMENU file = f.file->Handle();
  MENUITEMINFOA own{sizeof own};
  own.fMask = MIIM_FTYPE;
  own.fType = MFT_OWNERDRAW;
  ASSERT_TRUE(SetMenuItemInfoA(file, 1, TRUE, &own));
  OpenAndCloseFileMenu(f);
  EXPECT_EQ(g_probe.first, file);
  EXPECT_TRUE(OwnerDrawn(file, 0)) << "Open, drawn by the skin while it is open";
  Data().SetActive(false);
  ASSERT_TRUE(PumpUntil([&] { return !SkinnerOf(f.form); }, 3000));
  EXPECT_FALSE(OwnerDrawn(file, 0)) << "the unskinned form draws Open as the system does";
  EXPECT_TRUE(OwnerDrawn(file, 1)) << "the program's own item stays its own";
  Data().SetActive(true);
  ASSERT_TRUE(WaitSkinned(f.form));
}

namespace {
// Drives an open bar menu with real input while it is tracked: the first item must be
// selected by the hook's first VK_DOWN, then `act` moves on to another menu.
struct LiveProbe {
  std::vector<HMENU> seen;
  bool firstSelected = false, acted = false;
  int ticks = 0;
  std::function<void()> act;
} g_live;

void CALLBACK DriveMenu(HWND, UINT, UINT_PTR id, DWORD) {
  auto wnd = (HWND)testing_support::FindOwnWindow("#32768");
  HMENU hm = wnd ? testing_support::MenuOfMenuWindow(wnd) : nullptr;
  if (!hm) return;
  if (g_live.seen.empty() || g_live.seen.back() != hm) g_live.seen.push_back(hm);
  if (g_live.seen.size() > 1 || ++g_live.ticks > 100) {  // done, or nothing more within 5 s
    KillTimer(nullptr, id);
    EndMenu();
    return;
  }
  if (!g_live.firstSelected) {
    g_live.firstSelected = (GetMenuState(hm, 0, MF_BYPOSITION) & MF_HILITE) != 0;
    return;
  }
  if (!g_live.acted) {
    g_live.acted = true;
    g_live.act();
  }
}

void CALLBACK EndAnyMenu(HWND, UINT, UINT_PTR, DWORD) { EndMenu(); }

void KeyPress(WORD vk) {
  keybd_event((BYTE)vk, 0, 0, 0);
  keybd_event((BYTE)vk, 0, KEYEVENTF_KEYUP, 0);
}

// Opens the frame's first bar menu and runs `act` once its first item is selected; the
// menus seen, in order.
std::vector<HMENU> Drive(Frame& f, std::function<void()> act) {
  g_live = {};
  g_live.act = std::move(act);
  const RECT& file = f.Skinner()->MenuBar()->Buttons()[0]->Rect;
  POINT at = ScreenOf(f.Handle(), file.left + 3, file.top + 3);
  SetCursorPos(at.x, at.y);
  UINT_PTR timer = SetTimer(nullptr, 0, 50, DriveMenu);
  SendMessageA(f.Handle(), WM_NCLBUTTONDOWN, HTMENU, Lp(at));
  KillTimer(nullptr, timer);
  EndMenu();
  return g_live.seen;
}
}  // namespace

TEST(SkinMDI, TheLiveMenuHookSelectsTheFirstItemAndMovesByMouseAndByArrowsRightToLeft) {
  Frame f;
  ASSERT_TRUE(f.WaitSkinned());
  TSkinForm* s = f.Skinner();
  // The mouse moved onto "Window" opens its menu.
  const RECT window = s->MenuBar()->Buttons()[1]->Rect;
  std::vector<HMENU> seen = Drive(f, [&] {
    POINT p = ScreenOf(f.Handle(), (window.left + window.right) / 2, (window.top + window.bottom) / 2);
    SetCursorPos(p.x, p.y);
    mouse_event(MOUSEEVENTF_MOVE, 0, 0, 0, 0);
  });
  EXPECT_TRUE(g_live.firstSelected) << "the first item, selected by the hook's first VK_DOWN";
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], f.file->Handle());
  EXPECT_EQ(seen[1], f.window->Handle());

  // Left to right, the left arrow on File goes to the last button, Help, which has no menu.
  seen = Drive(f, [] { KeyPress(VK_LEFT); });
  EXPECT_EQ(seen.size(), 1u) << "Help only posts its command";
  // Alt closes the menu and ends tracking, so the system's menu-bar mode that the Alt key
  // then asks for (SC_KEYMENU without a key) is not entered over the skinned bar.
  seen = Drive(f, [] { KeyPress(VK_MENU); });
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_LE(g_live.ticks, 100) << "closed by Alt, not by the probe";
  EXPECT_FALSE(s->MenuTracking());
  UINT_PTR guard = SetTimer(nullptr, 0, 500, EndAnyMenu);  // should a menu loop start
  PumpFor(200);
  EXPECT_EQ(SendMessageA(f.Handle(), WM_SYSCOMMAND, SC_KEYMENU, 0), 1) << "swallowed";
  KillTimer(nullptr, guard);
  // Right to left, the same key means right: Window's menu opens.
  HWND h = f.Handle();
  ASSERT_TRUE(ReskinRightToLeft(f, true));
  RedrawWindow(h, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  ASSERT_TRUE(PumpUntil([&] { return !IsRectEmpty(&f.Skinner()->MenuBar()->Buttons()[0]->Rect); }, 3000));
  seen = Drive(f, [] { KeyPress(VK_LEFT); });
  EXPECT_TRUE(g_live.firstSelected);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1], f.window->Handle());
  ASSERT_TRUE(ReskinRightToLeft(f, false));
}

TEST(SkinMDI, TheMenuHookKeys) {
  const std::vector<bool> all{true, true, true}, middleHidden{true, false, true}, one{true};
  struct Case {
    const char* name;
    TMenuKeyState s;
    WPARAM key;
    const std::vector<bool>& visible;
    WPARAM wantKey;
    int wantCandidate;
    bool wantEnd;
  } cases[] = {
      {"right on a plain item: the next", {0, true, false, true, false}, VK_RIGHT, all, VK_RIGHT, 1, false},
      {"right on the last: wraps to the first", {2, true, false, true, false}, VK_RIGHT, all, VK_RIGHT, 0, false},
      {"right on an item with a sub-menu: the system's", {0, true, true, true, false}, VK_RIGHT, all, VK_RIGHT, -1, false},
      {"left with nothing selected: the previous", {1, false, false, false, false}, VK_LEFT, all, VK_LEFT, 0, false},
      {"left on the first: wraps to the last", {0, false, false, false, false}, VK_LEFT, all, VK_LEFT, 2, false},
      {"left in the tracked menu: the previous", {2, true, false, true, false}, VK_LEFT, all, VK_LEFT, 1, false},
      {"left in a deeper sub-menu: the system's", {2, true, false, false, false}, VK_LEFT, all, VK_LEFT, -1, false},
      {"hidden buttons are passed over", {0, true, false, true, false}, VK_RIGHT, middleHidden, VK_RIGHT, 2, false},
      {"right-to-left: right means left", {1, true, false, true, true}, VK_RIGHT, all, VK_LEFT, 0, false},
      {"right-to-left: left means right", {1, true, false, true, true}, VK_LEFT, all, VK_RIGHT, 2, false},
      {"return ends switching", {0, true, false, true, false}, VK_RETURN, all, VK_RETURN, -1, true},
      {"escape ends switching", {0, true, false, true, false}, VK_ESCAPE, all, VK_ESCAPE, -1, true},
      {"other keys: nothing", {0, true, false, true, false}, VK_DOWN, all, VK_DOWN, -1, false},
      {"a lone button: no candidate", {0, false, false, false, false}, VK_RIGHT, one, VK_RIGHT, -1, false},
  };
  for (const Case& c : cases) {
    TMenuKeyResult r = MenuKeyDecision(c.s, c.key, c.visible);
    EXPECT_EQ(r.key, c.wantKey) << c.name;
    EXPECT_EQ(r.candidate, c.wantCandidate) << c.name;
    EXPECT_EQ(r.endSwitching, c.wantEnd) << c.name;
  }
}

TEST(SkinMDI, ADisabledItemOfTheBarRunsNoClick) {
  Frame f;
  ASSERT_TRUE(f.WaitSkinned());
  TSkinForm* s = f.Skinner();
  int helpClicks = 0, fileClicks = 0;
  f.help->OnClick = TNotifyEvent([&](TObject*) { ++helpClicks; });
  f.file->OnClick = TNotifyEvent([&](TObject*) { ++fileClicks; });
  f.help->SetEnabled(false);
  f.file->SetEnabled(false);
  ASSERT_TRUE(PumpUntil([&] { return s->MenuBar() && !s->MenuBar()->Buttons()[2]->Enabled; }, 3000));
  for (int i : {2, 0}) {  // Help posts its command; File's menu stays shut
    RedrawWindow(f.Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    const RECT r = s->MenuBar()->Buttons()[(size_t)i]->Rect;
    UINT_PTR guard = SetTimer(nullptr, 0, 500, EndAnyMenu);
    SendMessageA(f.Handle(), WM_NCLBUTTONDOWN, HTMENU, Lp(ScreenOf(f.Handle(), r.left + 3, r.top + 3)));
    KillTimer(nullptr, guard);
    PumpFor(200);
  }
  EXPECT_EQ(helpClicks, 0);
  EXPECT_EQ(fileClicks, 0);
  f.help->SetEnabled(true);
  ASSERT_TRUE(PumpUntil([&] { return s->MenuBar()->Buttons()[2]->Enabled; }, 3000));
  RedrawWindow(f.Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  const RECT r = s->MenuBar()->Buttons()[2]->Rect;
  SendMessageA(f.Handle(), WM_NCLBUTTONDOWN, HTMENU, Lp(ScreenOf(f.Handle(), r.left + 3, r.top + 3)));
  EXPECT_TRUE(PumpUntil([&] { return helpClicks == 1; }, 2000)) << "enabled again, it clicks";
}

namespace {
// Watches for `second`, the menu the re-entered button opens; once its first item is
// selected, the right arrow is pressed there. Gives up after 5 s.
struct ReentryProbe {
  HMENU second = nullptr;
  bool seenSecond = false, pressed = false;
  int ticks = 0;
  int menusShown = 0;  // menu windows shown at once while the second is open
} g_reentry;

void CALLBACK PressRightInTheSecondMenu(HWND, UINT, UINT_PTR id, DWORD) {
  if (++g_reentry.ticks > 100) {
    KillTimer(nullptr, id);
    EndMenu();
    return;
  }
  auto wnd = (HWND)testing_support::FindOwnWindow("#32768");
  HMENU hm = wnd ? testing_support::MenuOfMenuWindow(wnd) : nullptr;
  if (!hm || hm != g_reentry.second) return;
  g_reentry.seenSecond = true;
  int shown = 0;
  for (HWND w : testing_support::ThreadWindows()) {
    char cls[16] = "";
    GetClassNameA(w, cls, sizeof cls);
    shown += std::string(cls) == "#32768" && IsWindowVisible(w);
  }
  g_reentry.menusShown = std::max(g_reentry.menusShown, shown);
  if (!g_reentry.pressed && (GetMenuState(hm, 0, MF_BYPOSITION) & MF_HILITE)) {
    g_reentry.pressed = true;
    KeyPress(VK_RIGHT);
  }
}
}  // namespace

TEST(SkinMDI, AButtonOpenedFromInsideAnOpenBarMenuOpensNextAndTheArrowsStillMoveOn) {
  Frame f;
  ASSERT_TRUE(f.WaitSkinned());
  TSkinForm* s = f.Skinner();
  bool asked = false, helpRan = false;
  // File's click runs inside File's menu loop and asks for Window's menu.
  f.file->OnClick = TNotifyEvent([&](TObject*) {
    if (asked) return;
    asked = true;
    s->OpenMenuButton(s->MenuBar()->Buttons()[1].get());
  });
  f.help->OnClick = TNotifyEvent([&](TObject*) { helpRan = true; });
  g_reentry = {};
  g_reentry.second = f.window->Handle();
  const RECT& file = s->MenuBar()->Buttons()[0]->Rect;
  POINT at = ScreenOf(f.Handle(), file.left + 3, file.top + 3);
  // The pointer away from the bar: a move seen over File would take the menus back there.
  POINT away = ScreenOf(f.Handle(), -20, -20);
  SetCursorPos(away.x, away.y);
  UINT_PTR timer = SetTimer(nullptr, 0, 50, PressRightInTheSecondMenu);
  SendMessageA(f.Handle(), WM_NCLBUTTONDOWN, HTMENU, Lp(at));
  KillTimer(nullptr, timer);
  EndMenu();
  EXPECT_TRUE(asked);
  EXPECT_TRUE(g_reentry.seenSecond) << "Window's menu opened";
  EXPECT_EQ(g_reentry.menusShown, 1) << "File's closed first: one menu is tracked at a time";
  // In Window's menu the right arrow moves on to Help, which has no menu: its click runs.
  EXPECT_TRUE(g_reentry.pressed);
  EXPECT_TRUE(PumpUntil([&] { return helpRan; }, 2000)) << "the bar's hook still saw the keys";
  EXPECT_FALSE(s->MenuTracking());
}

TEST(SkinMDI, UnskinningTakesBackOnlyTheMenuHandlersTheSkinSet) {
  TSkinData& d = Data();
  TSkinControlTypes saved = d.SkinControls();
  d.SetSkinControls((saved & ~SkinSet(skMainMenu)) | SkinSet(skMenuItem));
  {
    TOwned<TForm> form(new TForm(nullptr));
    form->SetBounds(80, 80, 300, 200);
    auto* menu = New<TMainMenu>(form.get());
    TMenuItem* file = Item(form.get(), menu->Items(), "&File");
    TMenuItem* open = Item(form.get(), file, "&Open");
    TMenuItem* drawn = Item(form.get(), file, "&Drawn");   // draws and measures itself
    TMenuItem* sized = Item(form.get(), file, "&Sized");   // measures itself only
    int own = 0;
    drawn->OnDrawItem = TMenuDrawItemEvent([&](TObject*, HDC, RECT, bool) { ++own; });
    drawn->OnMeasureItem = TMenuMeasureItemEvent([&](TObject*, HDC, int&, int&) { ++own; });
    sized->OnMeasureItem = TMenuMeasureItemEvent([&](TObject*, HDC, int&, int&) { ++own; });
    form->SetMenu(menu);
    form->Show();
    ASSERT_TRUE(WaitSkinned(form.get()));
    TSkinForm* s = SkinnerOf(form.get());
    EXPECT_EQ(open->OnDrawItem.Owner(), s);
    EXPECT_EQ(open->OnMeasureItem.Owner(), s);
    EXPECT_NE(drawn->OnDrawItem.Owner(), s) << "an item that draws itself is left alone";
    EXPECT_EQ(sized->OnDrawItem.Owner(), s);
    EXPECT_NE(sized->OnMeasureItem.Owner(), s) << "its own measuring stays";
    d.SetActive(false);
    ASSERT_TRUE(PumpUntil([&] { return !SkinnerOf(form.get()); }, 3000));
    EXPECT_FALSE(open->OnDrawItem);
    EXPECT_FALSE(open->OnMeasureItem);
    EXPECT_FALSE(sized->OnDrawItem);
    ASSERT_TRUE(drawn->OnDrawItem && drawn->OnMeasureItem && sized->OnMeasureItem) << "the program's own stay";
    HDC dc = GetDC(nullptr);
    int w = 0, h = 0;
    drawn->OnDrawItem(drawn, dc, RECT{}, false);
    drawn->OnMeasureItem(drawn, dc, w, h);
    sized->OnMeasureItem(sized, dc, w, h);
    ReleaseDC(nullptr, dc);
    EXPECT_EQ(own, 3);
  }
  d.SetSkinControls(saved);
  d.SetActive(true);
  PumpFor(300);
}

TEST(SkinMDI, NegativeTitleOffsetsPlaceTheCaptionAsWritten) {
  MenuForm f;
  ASSERT_TRUE(WaitSkinned(f.form));
  TSkinForm* s = SkinnerOf(f.form);
  std::vector<skinart::File> files = skinart::MakeSkin(skinart::Theme::Coded);
  std::vector<std::pair<std::string, std::string>> members;
  for (size_t i = 1; i < files.size(); ++i) members.emplace_back(files[i].name, files[i].bytes);
  testing_support::TempDir dir;
  // The text starts at TextShift from the left, centred in the title and moved down by
  // TextShiftVert halved toward zero: -7 moves it up by 3.
  RECT placed[2];
  const char* shiftVert[2] = {"0", "-7"};
  for (int i = 0; i < 2; ++i) {
    std::string ini = WithKey(WithKey(files[0].bytes, "Personality", "TextShift", "-20"), "Personality",
                              "TextShiftVert", shiftVert[i]);
    const std::string path = dir.File(std::string("offsets") + std::to_string(i) + ".skin");
    sys::WriteFileBytes(path, skintest::Pack(ini, members));
    Data().SetSkinFile(path);
    ASSERT_FALSE(Data().NoSkin());
    EXPECT_EQ(Data().Model().Title->LeftWidth, -20);
    s->PaintFrame();
    placed[i] = s->CaptionRect();
  }
  EXPECT_EQ(placed[0].left, -20);
  EXPECT_EQ(placed[1].left, -20);
  const int top = s->FrameWidths().top, th = placed[0].bottom - placed[0].top;
  EXPECT_EQ(placed[0].top, (top - th) / 2);
  EXPECT_EQ(placed[1].top, (top - th) / 2 - 3);
  EXPECT_TRUE(skintest::ApplySkinFile(s, "coded.skin"));
}

namespace {
// A window procedure of the test's in the window's chain: on the armed message it frees the
// victim form in place of passing the message on, as an application's handler may.
struct Underneath {
  WNDPROC next = nullptr;
  UINT armed = 0;
  TForm* victim = nullptr;
  bool freed = false;
} g_under;

LRESULT CALLBACK FreeOnArmed(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (g_under.victim && msg == g_under.armed) {
    TForm* f = g_under.victim;
    g_under.victim = nullptr;
    TComponent::Free(f);
    g_under.freed = true;
    return 0;
  }
  return CallWindowProcA(g_under.next, h, msg, wp, lp);
}

void ChainFreeOnArmed(HWND h) {
  g_under = {};
  g_under.next = (WNDPROC)SetWindowLongPtrA(h, GWLP_WNDPROC, (LONG_PTR)FreeOnArmed);
}

// An MDI frame not yet shown, so not yet skinned.
TForm* HiddenFrame(const char* caption) {
  auto* frame = new TForm(nullptr);
  frame->SetFormStyle(TFormStyle::fsMDIForm);
  frame->SetCaption(caption);
  frame->SetBounds(40, 40, 520, 380);
  frame->HandleNeeded();
  return frame;
}

void ShowSkinned(TForm* f) {
  f->Show();
  SetWindowPos(f->Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetForegroundWindow(f->Handle());
}
}  // namespace

// Each synchronous call of the skinner that runs the application's code, with a handler that
// frees the form: the skinner lets go of it at once and frees itself when its message returns.
TEST(SkinMDI, Mend_AFormFreedByAHandlerTheSkinnerRunsLeavesNothingWrittenIntoFreedMemory) {
  Data();
  skintest::TPageGuard guard;  // reads of what was freed are seen too
  long writes = skintest::WritesAfterFree(), touches = skintest::TouchesAfterFree();
  auto expectLetGo = [&](HWND h, const char* what) {
    EXPECT_TRUE(g_under.freed) << what << ": the handler ran";
    EXPECT_FALSE(IsWindow(h)) << what;
    EXPECT_EQ(SkinManager()->FindFormSkinner(h), nullptr) << what;
    PumpFor(100);
    EXPECT_EQ(skintest::WritesAfterFree(), writes) << what << ": nothing written into what was freed";
    EXPECT_EQ(skintest::TouchesAfterFree(), touches) << what << ": nothing freed read or written";
    writes = skintest::WritesAfterFree();
    touches = skintest::TouchesAfterFree();
  };

  {  // WM_SIZE, after it was passed on
    auto* form = new TForm(nullptr);
    form->SetCaption("Freed by its resize");
    form->SetBounds(80, 80, 320, 220);
    HWND h = form->Handle();
    ChainFreeOnArmed(h);
    ShowSkinned(form);
    ASSERT_TRUE(WaitSkinned(form));
    g_under.armed = WM_SIZE;
    g_under.victim = form;
    SendMessageA(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 200));
    expectLetGo(h, "WM_SIZE");
  }
  for (UINT msg : {(UINT)WM_MDICREATE, (UINT)WM_MDIDESTROY}) {  // the MDI client's messages
    TForm* frame = HiddenFrame("Freed by its client");
    HWND h = frame->Handle(), client = frame->ClientHandle();
    ASSERT_NE(client, nullptr);
    ChainFreeOnArmed(client);
    ShowSkinned(frame);
    ASSERT_TRUE(WaitSkinned(frame));
    g_under.armed = msg;
    g_under.victim = frame;
    MDICREATESTRUCTA create{};
    SendMessageA(client, msg, 0, msg == WM_MDICREATE ? (LPARAM)&create : 0);
    expectLetGo(h, msg == WM_MDICREATE ? "WM_MDICREATE" : "WM_MDIDESTROY");
  }
  {  // the bar's close button of a maximised child: the child's close frees the frame
    Frame f;
    ASSERT_TRUE(f.WaitSkinned());
    TForm* child = f.Child("Closes its frame");
    ASSERT_TRUE(WaitSkinned(child));
    HWND h = f.Handle(), c = child->Handle();
    SendMessageA(f.form->ClientHandle(), WM_MDIMAXIMIZE, (WPARAM)c, 0);
    ASSERT_TRUE(PumpUntil([&] { return ChildMaximised(child); }, 3000));
    TSkinForm* s = f.Skinner();
    TSkinSysButton* close = MdiButton(s, 9);
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return close->Visible && !IsRectEmpty(&close->Rect); }, 2000));
    const POINT at{(close->Rect.left + close->Rect.right) / 2, (close->Rect.top + close->Rect.bottom) / 2};
    ChainFreeOnArmed(c);
    g_under.armed = WM_SYSCOMMAND;
    g_under.victim = f.form.release();
    Click(h, at);
    expectLetGo(h, "the MDI close button");
  }
  {  // the skin-control event, while the skinner skins the form's controls
    auto* form = new TForm(nullptr);
    form->SetCaption("Freed by the skin-control event");
    form->SetBounds(80, 80, 320, 220);
    auto* button = new TButton(form);
    button->SetParent(form);
    button->SetBounds(10, 10, 80, 24);
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    edit->SetBounds(10, 50, 80, 24);
    HWND h = form->Handle();
    g_under = {};
    Data().OnSkinControl = TOnSkinControl([&](TComponent*, TSkinData*, TComponent* owner, TComponent*,
                                              const std::string&, TComponent*&) {
      if (owner != form || g_under.freed) return;
      TComponent::Free(form);
      g_under.freed = true;
    });
    ShowSkinned(form);
    PumpUntil([&] { return g_under.freed; }, 3000);
    Data().OnSkinControl = {};
    expectLetGo(h, "OnSkinControl");
  }
  {  // the form-skin event, asked before a window is skinned
    auto* form = new TForm(nullptr);
    form->SetCaption("Freed by the form-skin event");
    form->SetBounds(80, 80, 320, 220);
    HWND h = form->Handle();  // made, not shown: not skinned yet
    g_under = {};
    Data().OnFormSkin = TOnFormSkin([&](TObject*, const std::string&, bool& doSkin) {
      doSkin = true;
      if (g_under.freed) return;
      TComponent::Free(form);
      g_under.freed = true;
    });
    EXPECT_FALSE(SkinManager()->SkinWindow(h));
    Data().OnFormSkin = {};
    expectLetGo(h, "OnFormSkin");
  }
}
