// A form skinner that lives through every call into it. Each call that reaches a skinner from
// outside its window procedures (the manager's actions, the hover timer, the skin-all scan)
// runs a handler of the application's that frees the form; the page guard then sees every
// read or write of what was freed.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/forms/Forms.h"
#include "platform/forms/Menus.h"
#include "platform/forms/StdCtrls.h"
#include "skin/SkinData.h"
#include "skin/SkinForm.h"
#include "skin/SkinManager.h"
#include "skin/SkinSubclass.h"
#include "tests/skin/FreedMemoryGuard.h"
#include "tests/skin/SkinScreen.h"
#include "tests/support/TestSupport.h"

using testing_support::PumpFor;
using testing_support::PumpUntil;

namespace {
TSkinData& Data() { return skintest::CodedData(); }

// Window procedures of the test's in windows' chains, under the skin's: on the armed message
// the action runs in place of the window's own handling, once.
struct Underneath {
  std::map<HWND, WNDPROC> next;
  UINT armed = 0;
  HWND on = nullptr;  // the window whose message is armed (null: any chained one)
  std::function<void()> action;
  bool ran = false;
} g_under;

LRESULT CALLBACK RunOnArmed(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  WNDPROC next = g_under.next[h];
  if (g_under.action && msg == g_under.armed && (!g_under.on || g_under.on == h)) {
    auto action = std::move(g_under.action);
    g_under.action = nullptr;
    g_under.ran = true;
    action();
    return 0;
  }
  return CallWindowProcA(next, h, msg, wp, lp);
}

void Chain(HWND h) { g_under.next[h] = (WNDPROC)SetWindowLongPtrA(h, GWLP_WNDPROC, (LONG_PTR)RunOnArmed); }

void Arm(UINT msg, HWND on, std::function<void()> action) {
  g_under.armed = msg;
  g_under.on = on;
  g_under.action = std::move(action);
  g_under.ran = false;
}

TForm* MakeForm(const char* caption, int x = 80) {
  auto* form = new TForm(nullptr);
  form->SetCaption(caption);
  form->SetBounds(x, 80, 320, 220);
  form->HandleNeeded();
  return form;
}

void ShowSkinned(TForm* f) {
  f->Show();
  SetWindowPos(f->Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetForegroundWindow(f->Handle());
}

TSkinForm* SkinnerOf(HWND h) { return SkinManager()->FindFormSkinner(h); }
bool WaitSkinned(HWND h) {
  return PumpUntil([&] { return SkinnerOf(h) && SkinnerOf(h)->SkinState() == kFormRunning; }, 3000);
}

// What a test that frees a form checks afterwards: the handler ran, the window and its
// skinner are gone, and nothing freed was read or written.
struct Freed {
  long touches = skintest::TouchesAfterFree();
  ::testing::AssertionResult Clean(HWND h) const {
    PumpFor(100);
    if (!g_under.ran) return ::testing::AssertionFailure() << "the handler did not run";
    if (IsWindow(h)) return ::testing::AssertionFailure() << "the window lives";
    if (SkinnerOf(h)) return ::testing::AssertionFailure() << "the manager keeps its skinner";
    if (skintest::TouchesAfterFree() != touches)
      return ::testing::AssertionFailure() << skintest::TouchesAfterFree() - touches << " touches of freed memory ("
                                           << skintest::ReadsAfterFree() << " reads so far), the last at 0x"
                                           << std::hex << skintest::LastTouchAt();
    return ::testing::AssertionSuccess();
  }
};

// Skinning on again for what follows, once a test switched it off.
void SkinAllAgain() {
  Data().SetActive(true);
  SkinManager()->RunPendingAction();
}
}  // namespace

// The un-skin gives the window its procedure back and then its size: the frame change goes
// to the application's handlers alone.
TEST(SkinLife, Mend_RemovingTheSkinFromAFormThatItsFrameChangeFreesTouchesNothingFreed) {
  Data();
  skintest::TPageGuard guard;
  TForm* form = MakeForm("Freed by the skin's removal");
  HWND h = form->Handle();
  Chain(h);
  ShowSkinned(form);
  ASSERT_TRUE(WaitSkinned(h));
  Freed freed;
  Arm(WM_WINDOWPOSCHANGED, h, [form] { TComponent::Free(form); });
  Data().SetActive(false);
  SkinManager()->RunPendingAction();
  EXPECT_TRUE(freed.Clean(h));
  EXPECT_TRUE(skintest::TPageGuard::Covered());
  SkinAllAgain();
}

// The refresh of the skin's action and a skin replaced both fit the window to the skin again:
// the frame change runs the application's handlers.
TEST(SkinLife, Mend_ARefreshOrANewSkinWhoseFrameChangeFreesTheFormTouchesNothingFreed) {
  Data();
  skintest::TPageGuard guard;
  const std::pair<const char*, std::function<void()>> ways[] = {
      {"refresh", [] {
         Data().ApplySkin();
         SkinManager()->RunPendingAction();
       }},
      {"skin replaced", [] { Data().SetSkinFile(std::string(KARV_SKINS_DIR) + "/coded.skin"); }},
  };
  for (const auto& [what, run] : ways) {
    TForm* form = MakeForm(what);
    HWND h = form->Handle();
    Chain(h);
    ShowSkinned(form);
    ASSERT_TRUE(WaitSkinned(h)) << what;
    Freed freed;
    Arm(WM_WINDOWPOSCHANGED, h, [form] { TComponent::Free(form); });
    run();
    EXPECT_TRUE(freed.Clean(h)) << what;
  }
  EXPECT_TRUE(skintest::TPageGuard::Covered());
}

TEST(SkinLife, Mend_AMaximisedChildChangeWhoseHandlersFreeTheChildrenTouchesNothingFreed) {
  Data();
  skintest::TPageGuard guard;
  auto* frame = new TForm(nullptr);
  frame->SetFormStyle(TFormStyle::fsMDIForm);
  frame->SetCaption("MDI frame");
  frame->SetBounds(40, 40, 520, 380);
  ShowSkinned(frame);
  ASSERT_TRUE(WaitSkinned(frame->Handle()));
  auto child = [&](const char* caption) {
    auto* c = new TForm(frame);
    c->SetFormStyle(TFormStyle::fsMDIChild);
    c->SetCaption(caption);
    c->SetBounds(10, 10, 240, 170);
    c->Show();
    return c;
  };
  TForm* first = child("First");
  TForm* second = child("Second");
  HWND a = first->Handle(), b = second->Handle();
  ASSERT_TRUE(WaitSkinned(a) && WaitSkinned(b));
  Chain(a);
  Chain(b);
  ASSERT_FALSE(SkinManager()->MaximisedChild());

  {  // set: the child told first frees the other before it is told
    HWND told = nullptr;
    for (TSkinForm* s : SkinManager()->FormSkinners())
      if (s->FormKind() == 2) {
        told = s->Window();
        break;
      }
    ASSERT_TRUE(told == a || told == b);
    TForm*& victim = told == a ? second : first;
    HWND gone = victim->Handle();
    Freed freed;
    Arm(WM_STYLECHANGED, told, [victim] { TComponent::Free(victim); });
    SkinManager()->SetMaximisedChild(true);
    EXPECT_TRUE(freed.Clean(gone)) << "set";
    victim = nullptr;
  }
  {  // clear: the child left frees itself in its frame change
    TForm* left = first ? first : second;
    HWND h = left->Handle();
    SkinManager()->SetMaximisedChild(true);  // the frame cleared it when the other child went
    Freed freed;
    Arm(WM_WINDOWPOSCHANGED, h, [left] { TComponent::Free(left); });
    SkinManager()->SetMaximisedChild(false);
    EXPECT_TRUE(freed.Clean(h)) << "clear";
  }
  TComponent::Free(frame);
  EXPECT_TRUE(skintest::TPageGuard::Covered());
}

// The hover timer of a plain dialog tells its hot control that the mouse left; the control's
// handler frees the skin data that skins the dialog, which takes the dialog's skinner.
TEST(SkinLife, Mend_TheHoverTimerWhoseMouseLeaveFreesTheDialogsSkinTouchesNothingFreed) {
  Data();
  skintest::TPageGuard guard;
  auto* dialogData = new TSkinData(nullptr);
  dialogData->SetLoading(true);
  dialogData->SetSkinFormtype(TSkinFormType::sfDialog);
  dialogData->SetSkinFile(std::string(KARV_SKINS_DIR) + "/coded.skin");
  dialogData->SetActive(true);
  dialogData->Loaded();
  HWND h = CreateWindowExA(0, "#32770", "Hovered", WS_POPUP | WS_CAPTION | WS_SYSMENU, 100, 100, 300, 200,
                           nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(h, nullptr);
  HWND button = CreateWindowExA(0, "Button", "Hot", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 20, 20, 100, 30, h,
                                (HMENU)1, nullptr, nullptr);
  Chain(button);
  ShowWindow(h, SW_SHOW);
  SetForegroundWindow(h);
  ASSERT_TRUE(WaitSkinned(h));
  TSkinForm* s = SkinnerOf(h);
  ASSERT_EQ(s->SkinData(), dialogData);
  TSkinControl* hot = s->FindSkinObject(button);
  ASSERT_NE(hot, nullptr);
  Freed freed;
  Arm(CM_MOUSELEAVE, button, [dialogData] { TComponent::Free(dialogData); });
  SetCursorPos(2, 2);
  s->SetHotControl(hot);
  ASSERT_TRUE(PumpUntil([] { return g_under.ran; }, 3000)) << "the hover timer told the control";
  PumpFor(100);
  EXPECT_EQ(SkinnerOf(h), nullptr) << "the dialog's skinner went with its skin";
  EXPECT_EQ(skintest::TouchesAfterFree(), freed.touches) << "the last touch at 0x" << std::hex
                                                          << skintest::LastTouchAt();
  DestroyWindow(h);
}

// The skin-all scan skins the forms one by one; the form-skin event of one frees another
// that the scan has still to reach.
TEST(SkinLife, Mend_TheSkinAllScanOverFormsThatTheFormSkinEventFreesTouchesNothingFreed) {
  Data();
  skintest::TPageGuard guard;
  TForm* forms[3] = {MakeForm("Scanned 1", 60), MakeForm("Scanned 2", 120), MakeForm("Scanned 3", 180)};
  HWND handles[3];
  for (int i = 0; i < 3; ++i) {
    handles[i] = forms[i]->Handle();
    ShowSkinned(forms[i]);
  }
  for (HWND h : handles) ASSERT_TRUE(WaitSkinned(h));
  Data().SetActive(false);
  SkinManager()->RunPendingAction();
  for (HWND h : handles) ASSERT_EQ(SkinnerOf(h), nullptr);

  // The first question frees the two forms the scan asks about last (the list's first two,
  // as it walks from the end); the third is skinned.
  const long touches = skintest::TouchesAfterFree();
  bool ran = false;
  Data().OnFormSkin = TOnFormSkin([&](TObject*, const std::string&, bool& doSkin) {
    doSkin = true;
    if (ran) return;
    ran = true;
    TComponent::Free(forms[0]);
    TComponent::Free(forms[1]);
    forms[0] = forms[1] = nullptr;
  });
  SkinAllAgain();
  Data().OnFormSkin = {};
  PumpFor(100);
  EXPECT_TRUE(ran);
  EXPECT_FALSE(IsWindow(handles[0]) || IsWindow(handles[1]));
  EXPECT_NE(SkinnerOf(handles[2]), nullptr) << "the form left is skinned";
  EXPECT_EQ(skintest::TouchesAfterFree(), touches) << "the last touch at 0x" << std::hex << skintest::LastTouchAt();
  EXPECT_TRUE(skintest::TPageGuard::Covered());
  for (TForm* f : forms) TComponent::Free(f);
}

namespace {
TMenuItem* Item(TComponent* owner, TMenuItem* parent, const char* caption) {
  auto* i = New<TMenuItem>(owner);
  i->SetCaption(caption);
  parent->Add(i);
  return i;
}

// The menu the first menu window showed; the menu is closed as soon as it shows.
HMENU g_opened = nullptr;
void CALLBACK CloseFirstMenu(HWND, UINT, UINT_PTR id, DWORD) {
  auto menu = (HWND)testing_support::FindOwnWindow("#32768");
  if (!menu) return;
  g_opened = testing_support::MenuOfMenuWindow(menu);
  KillTimer(nullptr, id);
  EndMenu();
}

// Presses the bar button at `index` and gives back the menu that opened.
HMENU PressBarButton(HWND h, int index) {
  TSkinForm* s = SkinnerOf(h);
  const RECT r = s->MenuBar()->Buttons()[(size_t)index]->Rect;
  RECT wr{};
  GetWindowRect(h, &wr);
  g_opened = nullptr;
  UINT_PTR timer = SetTimer(nullptr, 0, 50, CloseFirstMenu);
  SendMessageA(h, WM_NCLBUTTONDOWN, HTMENU, MAKELPARAM(wr.left + r.left + 3, wr.top + r.top + 3));
  KillTimer(nullptr, timer);
  return g_opened;
}

std::vector<std::string> Captions(TSkinForm* s) {
  std::vector<std::string> all;
  if (s->MenuBar())
    for (auto& b : s->MenuBar()->Buttons()) all.push_back(b->Caption);
  return all;
}
}  // namespace

TEST(SkinLife, Mend_TheMenuBarFollowsTheFormsNewMainMenuAndLetsGoOfTheOldOneWhenItIsFreed) {
  Data();
  skintest::TPageGuard guard;
  TForm* form = MakeForm("Menus swapped");
  auto* first = New<TMainMenu>(form);
  Item(first, Item(first, first->Items(), "&File"), "&Open");
  form->SetMenu(first);
  HWND h = form->Handle();
  ShowSkinned(form);
  ASSERT_TRUE(WaitSkinned(h));
  TSkinForm* s = SkinnerOf(h);
  ASSERT_EQ(Captions(s), std::vector<std::string>{"&File"});

  auto* second = New<TMainMenu>(form);
  TMenuItem* view = Item(second, second->Items(), "&View");
  Item(second, view, "&Zoom");
  Item(second, Item(second, second->Items(), "&Help"), "&About");
  form->SetMenu(second);
  EXPECT_EQ(Captions(s), (std::vector<std::string>{"&View", "&Help"}));
  EXPECT_EQ(s->MenuBar()->MainMenu(), second);
  EXPECT_EQ(GetMenu(h), nullptr) << "only the skinned bar shows the menu";

  const long touches = skintest::TouchesAfterFree();
  TComponent::Free(first);
  PumpFor(100);
  EXPECT_EQ(PressBarButton(h, 0), view->Handle()) << "the new menu's first menu opens";
  EXPECT_EQ(skintest::TouchesAfterFree(), touches) << "the last touch at 0x" << std::hex << skintest::LastTouchAt();

  // No main menu: no bar, and the frame has no room for one.
  form->SetMenu(nullptr);
  PumpFor(100);
  EXPECT_EQ(s->MenuBar(), nullptr);
  EXPECT_EQ(s->MenuBarHeight(), 0);
  // A menu given again brings the bar back.
  form->SetMenu(second);
  PumpFor(100);
  EXPECT_EQ(Captions(s), (std::vector<std::string>{"&View", "&Help"}));
  EXPECT_EQ(s->MenuBarHeight(), GetSystemMetrics(SM_CYMENU));
  // Freed while it shows: the bar goes with it.
  TComponent::Free(second);
  PumpFor(100);
  EXPECT_EQ(s->MenuBar(), nullptr);
  TComponent::Free(form);
  EXPECT_EQ(skintest::TouchesAfterFree(), touches) << "the last touch at 0x" << std::hex << skintest::LastTouchAt();
}

// The press on an inactive form's bar activates it first; the activation's handler changes
// the menu, which makes the bar's buttons anew.
TEST(SkinLife, Mend_ABarButtonPressedOnAnInactiveFormIsLookedUpAgainAfterTheActivation) {
  Data();
  skintest::TPageGuard guard;
  TForm* form = MakeForm("Activated by its bar");
  auto* menu = New<TMainMenu>(form);
  TMenuItem* file = Item(menu, menu->Items(), "&File");
  Item(menu, file, "&Open");
  Item(menu, Item(menu, menu->Items(), "&Edit"), "&Copy");
  form->SetMenu(menu);
  HWND h = form->Handle();
  ShowSkinned(form);
  ASSERT_TRUE(WaitSkinned(h));
  TForm* other = MakeForm("Active meanwhile", 200);
  ShowSkinned(other);
  ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == other->Handle(); }, 2000));
  bool ran = false;
  form->OnActivate = TNotifyEvent([&](TObject*) {
    if (ran) return;
    ran = true;
    file->SetCaption("&Files");
  });
  const long touches = skintest::TouchesAfterFree();
  EXPECT_EQ(PressBarButton(h, 0), file->Handle());
  EXPECT_TRUE(ran);
  EXPECT_EQ(Captions(SkinnerOf(h))[0], "&Files");
  EXPECT_EQ(skintest::TouchesAfterFree(), touches) << "the last touch at 0x" << std::hex << skintest::LastTouchAt();
  form->OnActivate = {};
  TComponent::Free(other);
  TComponent::Free(form);
}

// A window without a skinned frame keeps its own scroll bars: a double click on one scrolls,
// as it does unskinned, and leaves the window's size alone.
TEST(SkinLife, Mend_ADoubleClickOnTheWindowsOwnScrollBarScrollsAndDoesNotMaximise) {
  Data();
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "SkinLifeScrolled";
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  RegisterClassA(&wc);
  HWND h = CreateWindowExA(0, "SkinLifeScrolled", "Scrolled",
                           WS_POPUP | WS_BORDER | WS_VSCROLL | WS_SYSMENU | WS_MAXIMIZEBOX, 120, 120, 300, 200,
                           nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(h, nullptr);
  SetScrollRange(h, SB_VERT, 0, 100, FALSE);
  Chain(h);
  ShowWindow(h, SW_SHOW);
  SetForegroundWindow(h);
  ASSERT_TRUE(WaitSkinned(h));
  TSkinForm* s = SkinnerOf(h);
  ASSERT_EQ(s->BorderKind(), kBorderNone);
  SCROLLBARINFO bar{sizeof bar};
  ASSERT_TRUE(GetScrollBarInfo(h, OBJID_VSCROLL, &bar));
  // On the down arrow.
  const POINT at{(bar.rcScrollBar.left + bar.rcScrollBar.right) / 2, bar.rcScrollBar.bottom - 3};
  ASSERT_EQ(SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y)), HTVSCROLL);
  int scrolled = 0;
  Arm(WM_VSCROLL, h, [&] { ++scrolled; });
  // The scroll bar's own press loop ends at the button's release.
  POINT client = at;
  ScreenToClient(h, &client);
  PostMessageA(h, WM_LBUTTONUP, 0, MAKELPARAM(client.x, client.y));
  SendMessageA(h, WM_NCLBUTTONDBLCLK, HTVSCROLL, MAKELPARAM(at.x, at.y));
  PumpFor(200);
  EXPECT_EQ(scrolled, 1) << "the scroll bar took the press";
  EXPECT_FALSE(IsZoomed(h));
  EXPECT_EQ(s->WindowState(), kWindowNormal);
  // On the frame the rule stands: a double click there maximises.
  SendMessageA(h, WM_NCLBUTTONDBLCLK, HTBORDER, MAKELPARAM(bar.rcScrollBar.left - 2, 121));
  EXPECT_TRUE(PumpUntil([&] { return IsZoomed(h) != FALSE; }, 2000));
  DestroyWindow(h);
}

// The mouse moves from one skinned button of a dialog onto another: the first hears that it
// left, and its handler destroys the dialog, whose controls' skin objects go with it.
TEST(SkinLife, Mend_AMouseLeaveThatDestroysTheDialogUnderTheNextButtonsMoveTouchesNothingFreed) {
  Data();
  skintest::TPageGuard guard;
  HWND h = CreateWindowExA(0, "#32770", "Left", WS_POPUP | WS_CAPTION | WS_SYSMENU, 100, 100, 300, 200, nullptr,
                           nullptr, nullptr, nullptr);
  ASSERT_NE(h, nullptr);
  auto button = [&](int x, int id) {
    return CreateWindowExA(0, "Button", "B", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, x, 20, 80, 26, h, (HMENU)(INT_PTR)id,
                           nullptr, nullptr);
  };
  HWND first = button(10, 1), second = button(120, 2);
  Chain(first);
  ShowWindow(h, SW_SHOW);
  SetForegroundWindow(h);
  ASSERT_TRUE(WaitSkinned(h));
  TSkinForm* s = SkinnerOf(h);
  ASSERT_NE(s->FindSkinObject(second), nullptr);
  SendMessageA(first, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  ASSERT_EQ(s->HotControl(), s->FindSkinObject(first));
  const long touches = skintest::TouchesAfterFree();
  Arm(CM_MOUSELEAVE, first, [h] { DestroyWindow(h); });
  SendMessageA(second, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  PumpFor(100);
  EXPECT_TRUE(g_under.ran);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(skintest::TouchesAfterFree(), touches) << "the last touch at 0x" << std::hex << skintest::LastTouchAt();
}

// A main menu that the form gave up owns its handle still: the window's end leaves it alone.
TEST(SkinLife, Mend_AMainMenuTheFormGaveUpKeepsItsHandleWhenTheWindowGoes) {
  Data();
  TOwned<TMainMenu> kept(New<TMainMenu>(nullptr));
  Item(kept.get(), Item(kept.get(), kept->Items(), "&File"), "&Open");
  TForm* form = MakeForm("Gives up its menu");
  form->SetMenu(kept.get());
  HWND h = form->Handle();
  ShowSkinned(form);
  ASSERT_TRUE(WaitSkinned(h));
  auto* other = New<TMainMenu>(form);
  Item(other, Item(other, other->Items(), "&View"), "&Zoom");
  form->SetMenu(other);
  const HMENU handle = kept->Handle();
  TComponent::Free(form);
  EXPECT_TRUE(IsMenu(handle)) << "destroyed once, by its own menu";
}

// A plain window: the menu the program sets shows in the skinned bar at once, and a window
// that had none gets a bar.
TEST(SkinLife, Mend_SetMenuOnAPlainSkinnedWindowShowsTheNewMenuInTheBar) {
  Data();
  auto make = [](const char* caption) {
    HMENU bar = CreateMenu(), sub = CreatePopupMenu();
    AppendMenuA(sub, MF_STRING, 101, "&Open");
    AppendMenuA(bar, MF_POPUP, (UINT_PTR)sub, caption);
    return bar;
  };
  HWND h = CreateWindowExA(0, "#32770", "No menu yet", WS_OVERLAPPEDWINDOW, 100, 100, 300, 200, nullptr, nullptr,
                           nullptr, nullptr);
  ASSERT_NE(h, nullptr);
  ShowWindow(h, SW_SHOW);
  SetForegroundWindow(h);
  ASSERT_TRUE(WaitSkinned(h));
  TSkinForm* s = SkinnerOf(h);
  ASSERT_EQ(s->MenuBar(), nullptr);
  RECT before{};
  GetClientRect(h, &before);
  HMENU first = make("&File"), second = make("&Tools");
  SetMenu(h, first);
  EXPECT_EQ(Captions(s), std::vector<std::string>{"&File"});
  EXPECT_EQ(s->MenuBarHeight(), GetSystemMetrics(SM_CYMENU));
  RECT after{};
  GetClientRect(h, &after);
  EXPECT_EQ(after.bottom, before.bottom - GetSystemMetrics(SM_CYMENU)) << "the bar takes its room from the client";
  EXPECT_EQ(GetMenu(h), nullptr) << "only the skinned bar shows the menu";
  SetMenu(h, second);
  EXPECT_EQ(Captions(s), std::vector<std::string>{"&Tools"});
  EXPECT_EQ(s->WindowMenuHandle(), second);
  EXPECT_TRUE(IsMenu(first)) << "the menu the program took back is its own";
  DestroyWindow(h);
  EXPECT_FALSE(IsMenu(second)) << "the menu on the window went with it";
  DestroyMenu(first);
}
