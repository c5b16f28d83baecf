#include <gtest/gtest.h>

#include <functional>

#include "platform/forms/ActnList.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/FormReader.h"
#include "platform/forms/Memo.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Properties.h"
#include "platform/forms/StdCtrls.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Seams.h"
#include "tests/support/TestSupport.h"

using testing_support::PumpUntil;
using testing_support::PumpFor;

class TTestFrm : public TForm {
  KARV_CLASS(TTestFrm, TForm)
 public:
  using TForm::TForm;
  TPanel* pnlTop = nullptr;
  TButton* btnOk = nullptr;
  TLabel* lblHint = nullptr;
  TEdit* yName = nullptr;
  TTimer* Timer1 = nullptr;
  TTimer* Timer2 = nullptr;
  int created = 0, clicks = 0, labelClicks = 0, changes = 0, ticks = 0, ticks2 = 0;
  void FormCreate(TObject*) { ++created; }
  void btnOkClick(TObject*) { ++clicks; }
  void lblHintClick(TObject*) { ++labelClicks; }
  void yNameChange(TObject*) { ++changes; }
  void Timer1Timer(TObject*) { ++ticks; }
  void Timer2Timer(TObject*) { ++ticks2; }
  TPublishedTable Published() override {
    return {KARV_FIELD(TTestFrm, pnlTop), KARV_FIELD(TTestFrm, btnOk),       KARV_FIELD(TTestFrm, lblHint),
            KARV_FIELD(TTestFrm, yName),  KARV_FIELD(TTestFrm, Timer1),      KARV_FIELD(TTestFrm, Timer2),
            KARV_HANDLER(TTestFrm, FormCreate),
            KARV_HANDLER(TTestFrm, btnOkClick), KARV_HANDLER(TTestFrm, lblHintClick),
            KARV_HANDLER(TTestFrm, yNameChange), KARV_HANDLER(TTestFrm, Timer1Timer), KARV_HANDLER(TTestFrm, Timer2Timer)};
  }
};

class FormsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static TApplication app;
    Application = &app;
    app.Initialize();
  }
};

TEST_F(FormsTest, DescriptionBuildsControlsAndWiresFieldsAndHandlers) {
  TOwned<TTestFrm> f(CreateForm<TTestFrm>(nullptr));
  EXPECT_EQ(f->created, 1);
  ASSERT_NE(f->btnOk, nullptr);
  EXPECT_EQ(f->Name(), "TestFrm");
  EXPECT_EQ(f->Caption(), "测试窗口");
  EXPECT_EQ(f->btnOk->Parent(), f->pnlTop);
  EXPECT_EQ(f->yName->Parent(), f.get());
  EXPECT_EQ(f->Timer1->Owner(), f.get());
  EXPECT_EQ(f->lblHint->Caption(), "提示\r二");
  EXPECT_EQ(f->yName->Text(), "it's");
  EXPECT_TRUE(f->lblHint->Font().Style() & fsBold);
  EXPECT_FALSE(f->btnOk->ParentFont() && f->lblHint->ParentFont());
  f->Show();
  EXPECT_TRUE(IsWindowVisible(f->Handle()));
  EXPECT_EQ(f->pnlTop->Width(), f->ClientWidth());  // aligned to the top
  EXPECT_EQ(f->pnlTop->Height(), 60);
}

TEST_F(FormsTest, RealClickMessagesRunHandlers) {
  TOwned<TTestFrm> f(CreateForm<TTestFrm>(nullptr));
  f->Show();
  SendMessageA(f->btnOk->Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(f->clicks, 1);
  // The label has no window: its parent's mouse messages at its place reach it.
  HWND panel = f->pnlTop->Handle();
  LPARAM at = MAKELPARAM(f->lblHint->Left() + 2, f->lblHint->Top() + 2);
  SendMessageA(panel, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageA(panel, WM_LBUTTONUP, 0, at);
  EXPECT_EQ(f->labelClicks, 1);
  SetWindowTextA(f->yName->Handle(), "abc");
  EXPECT_GE(f->changes, 1);
  EXPECT_EQ(f->yName->Text(), "abc");
}

TEST_F(FormsTest, PropertiesByName) {
  TOwned<TTestFrm> f(CreateForm<TTestFrm>(nullptr));
  EXPECT_EQ(GetStrProp(f->btnOk, "Caption"), "确定");
  EXPECT_EQ(GetOrdProp(f->btnOk, "ModalResult"), 1);
  EXPECT_EQ(GetEnumProp(f->pnlTop, "Align"), "altop");
  EXPECT_EQ(GetEnumProp(f->pnlTop, "BevelOuter"), "bvlowered");
  EXPECT_EQ(GetSetProp(GetObjectProp(f->lblHint, "Font"), "Style"), std::vector<std::string>{"fsbold"});
  SetStrProp(f->btnOk, "caption", "好");
  EXPECT_EQ(f->btnOk->Caption(), "好");
  SetEnumProp(f->pnlTop, "Align", "ALCLIENT");
  EXPECT_EQ(f->pnlTop->Align(), TAlign::alClient);
  SetOrdProp(f->yName, "Tag", 107);
  EXPECT_EQ(f->yName->Tag(), 107);
  EXPECT_TRUE(f->btnOk->InheritsFrom("TWinControl"));
  EXPECT_FALSE(f->lblHint->InheritsFrom("TWinControl"));
  EXPECT_EQ(f->ClassName(), "TTestFrm");
  EXPECT_THROW(GetStrProp(f->btnOk, "NoSuchProperty"), Exception);
  EXPECT_THROW(SetEnumProp(f->pnlTop, "Align", "alMiddle"), Exception);
  SetPropValue(f.get(), "BorderIcons", std::vector<std::string>{"biHelp", "BISYSTEMMENU"});
  EXPECT_EQ(f->BorderIcons(), unsigned(biSystemMenu | biHelp));
  EXPECT_EQ(GetSetProp(f.get(), "BorderIcons"), (std::vector<std::string>{"bisystemmenu", "bihelp"}));
}

// Enter and Esc reach the form's default and cancel buttons, except Enter in a memo; a form
// with KeyPreview sees its controls' keys first and may swallow them.
TEST_F(FormsTest, DialogKeysAndKeyPreview) {
  TOwned<TForm> f(new TForm(nullptr));
  auto* edit = new TEdit(f.get());
  auto* memo = new TMemo(f.get());
  auto* ok = new TButton(f.get());
  auto* cancel = new TButton(f.get());
  int oks = 0, cancels = 0, previewed = 0, editKeys = 0;
  for (TControl* c : std::initializer_list<TControl*>{edit, memo, ok, cancel}) c->SetParent(f.get());
  memo->SetTop(30);
  ok->SetTop(120);
  cancel->SetTop(150);
  ok->SetDefault(true);
  cancel->SetCancel(true);
  ok->OnClick = TNotifyEvent([&](TObject*) { ++oks; });
  cancel->OnClick = TNotifyEvent([&](TObject*) { ++cancels; });
  edit->OnKeyDown = TKeyEvent([&](TObject*, WORD&, TShiftState) { ++editKeys; });
  f->OnKeyDown = TKeyEvent([&](TObject*, WORD& key, TShiftState) {
    ++previewed;
    if (key == VK_F2) key = 0;
  });
  f->Show();
  auto press = [](TWinControl* c, WORD key) {
    c->SetFocus();
    SendMessageA(c->Handle(), WM_KEYDOWN, key, 0);
  };
  press(edit, VK_RETURN);
  EXPECT_EQ(oks, 1);
  press(memo, VK_RETURN);
  EXPECT_EQ(oks, 1);
  press(edit, VK_ESCAPE);
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(previewed, 0);
  press(edit, VK_F2);
  EXPECT_EQ(previewed, 0);
  EXPECT_EQ(editKeys, 3);
  f->SetKeyPreview(true);
  press(edit, VK_F2);
  EXPECT_EQ(previewed, 1);
  EXPECT_EQ(editKeys, 3);
}

// A key is posted as the keyboard brings it and the class library's loop takes it: an
// action's shortcut runs the action before the focused control, or the form previewing the
// keys, sees anything of it; a disabled action leaves the key where it goes.
TEST_F(FormsTest, AnActionsShortCutRunsItBeforeTheFocusedControlGetsTheKey) {
  TOwned<TForm> f(new TForm(nullptr));
  auto* list = new TActionList(f.get());
  auto* action = new TAction(f.get());
  action->SetActionList(list);
  action->SetShortCut(16397);  // Ctrl+Enter as a description writes it
  auto* memo = new TMemo(f.get());
  memo->SetParent(f.get());
  int runs = 0, memoKeys = 0, previewed = 0;
  action->OnExecute = TNotifyEvent([&](TObject*) { ++runs; });
  memo->OnKeyDown = TKeyEvent([&](TObject*, WORD& key, TShiftState) { memoKeys += key == VK_RETURN; });
  f->SetKeyPreview(true);
  f->OnKeyDown = TKeyEvent([&](TObject*, WORD& key, TShiftState) { previewed += key == VK_RETURN; });
  f->Show();
  memo->SetFocus();
  auto press = [&](bool ctrl) {
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_CONTROL] = ctrl ? 0x80 : 0;
    SetKeyboardState(keys);
    PostMessageA(memo->Handle(), WM_KEYDOWN, VK_RETURN, 1);
    PostMessageA(memo->Handle(), WM_KEYUP, VK_RETURN, 0xC0000001);
    for (DWORD start = GetTickCount(); GetTickCount() - start < 200;) {
      Application->ProcessMessages();
      Sleep(10);
    }
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
  };
  press(true);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(memoKeys, 0);
  EXPECT_EQ(previewed, 0);
  EXPECT_EQ(memo->Text(), "") << "the shortcut's key made a character";
  press(false);  // plain Enter is no shortcut
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(memoKeys, 1);
  action->SetEnabled(false);
  press(true);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(memoKeys, 2);
  EXPECT_EQ(previewed, 2);
}

TEST_F(FormsTest, ModalLoopEndsWithTheButtonsModalResult) {
  TOwned<TTestFrm> f(CreateForm<TTestFrm>(nullptr));
  f->Timer1->OnTimer = TNotifyEvent([&](TObject*) {
    f->Timer1->SetEnabled(false);
    SendMessageA(f->btnOk->Handle(), BM_CLICK, 0, 0);
  });
  f->Timer1->SetEnabled(true);
  EXPECT_EQ(f->ShowModal(), mrOk);
  EXPECT_FALSE(IsWindowVisible(f->Handle()));
  EXPECT_EQ(f->clicks, 1);
}

namespace {
// What a real box or dialog found of the program's window while it was up; then it closes it.
struct TBoxSeen {
  HWND form = nullptr;
  HWND box = nullptr, owner = nullptr;
  bool formEnabled = true;
};
TBoxSeen g_seen;
void CALLBACK CloseTheBox(HWND, UINT, UINT_PTR id, DWORD) {
  auto box = static_cast<HWND>(testing_support::FindOwnWindow("#32770"));
  if (!box) return;  // not up yet
  KillTimer(nullptr, id);
  g_seen.box = box;
  g_seen.owner = GetWindow(box, GW_OWNER);
  g_seen.formEnabled = IsWindowEnabled(g_seen.form) != FALSE;
  PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
}
}  // namespace

// Mend: a box was modal only to its owner, the hidden application window, and the system's
// dialogs only to the active window; the program's other windows stayed usable under them.
// The real box (owned by the application still) and the colour dialog hold every window of
// the program while they are up, and the active window is active again afterwards.
TEST_F(FormsTest, MendARealBoxOrDialogHoldsTheProgramsWindowsAndGivesTheActivationBack) {
  TOwned<TTestFrm> f(CreateForm<TTestFrm>(nullptr));
  f->Show();
  SetForegroundWindow(f->Handle());
  PumpFor(50);
  HWND active = GetActiveWindow();
  ASSERT_EQ(active, f->Handle());
  TColorDialog colours(nullptr);
  const struct {
    const char* what;
    std::function<void()> raise;
    HWND owner;
  } cases[] = {
      {"box", [] { seams::Dialogs().Ask(Application->Handle(), "坏链接检测完成", "系统提示", MB_OK | MB_ICONINFORMATION); },
       Application->Handle()},
      {"colour dialog", [&] { colours.Execute(); }, active},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_seen = TBoxSeen{f->Handle()};
    UINT_PTR timer = SetTimer(nullptr, 0, 50, CloseTheBox);
    c.raise();
    KillTimer(nullptr, timer);
    ASSERT_NE(g_seen.box, nullptr);
    EXPECT_EQ(g_seen.owner, c.owner);
    EXPECT_FALSE(g_seen.formEnabled);
    EXPECT_TRUE(IsWindowEnabled(f->Handle()));
    EXPECT_EQ(GetActiveWindow(), active);
  }
}

TEST_F(FormsTest, TimerTicksUnderTheMessageLoop) {
  TOwned<TTestFrm> f(CreateForm<TTestFrm>(nullptr));
  f->Timer1->SetEnabled(true);
  EXPECT_TRUE(PumpUntil([&] { return f->ticks >= 2; }, 3000));
  f->Timer1->SetEnabled(false);
  int seen = f->ticks;
  testing_support::PumpFor(200);
  EXPECT_EQ(f->ticks, seen);
}

// The description names the handler before the interval and leaves Enabled at its default.
TEST_F(FormsTest, ATimerEnabledByItsDescriptionRunsOnceLoaded) {
  TOwned<TTestFrm> f(CreateForm<TTestFrm>(nullptr));
  EXPECT_TRUE(PumpUntil([&] { return f->ticks2 >= 2; }, 3000));
  EXPECT_EQ(f->ticks, 0);  // its neighbour is disabled in the description
}

// The caption comes before the bold style: the size is the bold text's.
TEST_F(FormsTest, AnAutoSizedLabelFromADescriptionHasItsTextsSizeInItsFinalFont) {
  TOwned<TTestFrm> f(CreateForm<TTestFrm>(nullptr));
  LOGFONTA lf{};
  lf.lfHeight = f->lblHint->Font().Height();
  lf.lfWeight = FW_BOLD;
  lf.lfCharSet = (BYTE)f->lblHint->Font().Charset();
  lstrcpynA(lf.lfFaceName, f->lblHint->Font().Name().c_str(), LF_FACESIZE);
  HFONT bold = CreateFontIndirectA(&lf);
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bold);
  RECT r{0, 0, 0, 0};
  const std::string text = f->lblHint->Caption();
  DrawTextA(dc, text.c_str(), (int)text.size(), &r, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  DeleteObject(bold);
  EXPECT_EQ(f->lblHint->Width(), r.right);
  EXPECT_EQ(f->lblHint->Height(), r.bottom);
  EXPECT_NE(r.right, 65);  // not the label's size before measuring
}

// Dark pixels of a window's client area within a rectangle.
static int DarkPixels(HWND h, RECT r) {
  HDC dc = GetDC(h);
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      COLORREF c = GetPixel(dc, x, y);
      if (c != CLR_INVALID && GetRValue(c) + GetGValue(c) + GetBValue(c) < 200) ++n;
    }
  ReleaseDC(h, dc);
  return n;
}

// A hidden form's label measures itself when it is shown or its size is read; what it
// shows is the whole measured text, not the text cut at its size from before measuring.
TEST_F(FormsTest, AHiddenFormsAutoSizedLabelShowsItsWholeTextWhenTheFormIsShown) {
  TOwned<TTestFrm> f(CreateForm<TTestFrm>(nullptr));
  f->lblHint->SetCaption("一行比六十五个像素长的提示");  // the description's size is 65 wide
  f->Show();
  PumpFor(300);
  RECT r = f->lblHint->BoundsRect();
  ASSERT_GT(r.right - r.left, 120);
  EXPECT_GT(DarkPixels(f->pnlTop->Handle(), RECT{r.left + 70, r.top, r.right, r.bottom}), 20);

  // On a panel shown later, in a form already shown.
  f->pnlTop->Hide();
  f->lblHint->SetCaption("另一行比六十五个像素长的提示");
  f->pnlTop->Show();
  PumpFor(300);
  r = f->lblHint->BoundsRect();
  EXPECT_GT(DarkPixels(f->pnlTop->Handle(), RECT{r.left + 70, r.top, r.right, r.bottom}), 20);
}

// A size set while the measure waits is the size kept, as when the label measured at once.
TEST_F(FormsTest, AWidthSetOnAHiddenFormsAutoSizedLabelIsKeptWhenTheFormIsShown) {
  TOwned<TTestFrm> f(CreateForm<TTestFrm>(nullptr));
  f->lblHint->SetBounds(100, 10, 150, 20);
  f->Show();
  PumpFor(100);
  EXPECT_EQ(f->lblHint->Width(), 150);
  f->lblHint->SetCaption("新");  // a new text measures again
  EXPECT_LT(f->lblHint->Width(), 40);
}

// Z-order position of a top-level window: 0 for the top.
static int ZPlace(HWND h) {
  int n = 0;
  for (HWND above = GetWindow(h, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV)) ++n;
  return n;
}

TEST_F(FormsTest, BringToFrontLiftsAFormAboveAnotherAndLeavesTopMostWindowsAboveIt) {
  TOwned<TTestFrm> a(CreateForm<TTestFrm>(nullptr)), b(CreateForm<TTestFrm>(nullptr));
  a->Show();
  b->Show();
  ASSERT_LT(ZPlace(b->Handle()), ZPlace(a->Handle()));
  a->BringToFront();
  EXPECT_LT(ZPlace(a->Handle()), ZPlace(b->Handle()));
  // A top-most window stays above; the form is still lifted above the other form.
  HWND topMost = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(topMost, nullptr);
  b->BringToFront();
  EXPECT_LT(ZPlace(b->Handle()), ZPlace(a->Handle()));
  EXPECT_LT(ZPlace(topMost), ZPlace(b->Handle()));
  a->BringToFront();
  EXPECT_LT(ZPlace(a->Handle()), ZPlace(b->Handle()));
  DestroyWindow(topMost);
}

// A centred form is made where its first showing puts it, so the showing need not move it;
// one whose size changed in between is still centred by the showing.
TEST_F(FormsTest, ACentredFormIsMadeWhereItsShowingPutsIt) {
  RECT work{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  auto centred = [&](int w, int h) {
    return POINT{work.left + ((work.right - work.left) - w) / 2, work.top + ((work.bottom - work.top) - h) / 2};
  };
  auto placeOf = [](HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    return POINT{r.left, r.top};
  };
  struct Case {
    TPosition position;
    bool resized;
  } cases[] = {{TPosition::poScreenCenter, false}, {TPosition::poDesktopCenter, true}, {TPosition::poMainFormCenter, false}};
  for (const Case& c : cases) {
    TOwned<TForm> f(new TForm(nullptr));
    f->SetBounds(5, 7, 300, 200);
    f->SetPosition(c.position);
    HWND h = f->Handle();
    POINT made = placeOf(h), want = centred(300, 200);
    EXPECT_EQ(made.x, want.x);
    EXPECT_EQ(made.y, want.y);
    if (c.resized) {
      f->SetBounds(f->Left(), f->Top(), 400, 260);
      want = centred(400, 260);
    }
    f->Show();
    POINT shown = placeOf(h);
    EXPECT_EQ(shown.x, want.x) << (int)c.position;
    EXPECT_EQ(shown.y, want.y) << (int)c.position;
  }
  TOwned<TForm> designed(new TForm(nullptr));
  designed->SetBounds(5, 7, 300, 200);
  designed->Show();
  EXPECT_EQ(placeOf(designed->Handle()).x, 5) << "a designed position is kept";
}

TEST_F(FormsTest, BadDescriptionsAreRejectedWithTheirReason) {
  struct Case {
    const char* text;
    const char* expect;
  } cases[] = {
      {"object TestFrm: TTestFrm\n  object x: TNoSuchClass\n  end\nend", "class TNoSuchClass not found"},
      {"object TestFrm: TTestFrm\n  OnCreate = Missing\nend", "handler Missing not found"},
      {"object TestFrm: TTestFrm\n  Bogus = 1\nend", "property Bogus does not exist"},
      {"object TestFrm: TTestFrm\n  Caption = 'open\nend", "line 2: unterminated string"},
      {"object TestFrm: TTestFrm\n  object btnOk: TEdit\n  end\nend", "field btnOk does not fit"},
      {"object TestFrm: TTestFrm\nend", "field pnlTop has no component"},
      {"object TestFrm: TTestFrm\n  Left = 1x\nend", "invalid number"},
      {"object TestFrm: TTestFrm\n  OnCreate = btnOkClick\n  Visible = Maybe\nend", "True or False expected"},
      {"object TestFrm: TTestFrm\n  Caption = 'x'\n", "'end' expected"},
      {"object Other: TOtherFrm\nend", "not of TTestFrm"},
      {"object TestFrm: TTestFrm\n  Tag = {0A ff\n 0G}\nend", "line 3: invalid binary data"},
      {"object TestFrm: TTestFrm\n  Tag = {0Af}\nend", "unterminated binary data"},
  };
  for (const auto& c : cases) {
    auto* f = new TTestFrm(nullptr);
    TOwned<TTestFrm> hold(f);
    try {
      f->LoadDescription(c.text);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const Exception& e) {
      EXPECT_NE(e.Message().find(c.expect), std::string::npos) << e.Message();
      EXPECT_NE(e.Message().find("Error reading TTestFrm"), std::string::npos);
    }
  }
}

TEST_F(FormsTest, OwnerFreesComponentsAndHandlersCanBeTakenBack) {
  struct Listener {
    int n = 0;
    void OnTick(TObject*) { ++n; }
  } listener;
  TOwned<TTestFrm> f(CreateForm<TTestFrm>(nullptr));
  f->Show();
  HWND button = f->btnOk->Handle();
  f->Timer1->OnTimer = TNotifyEvent(&listener, &Listener::OnTick);
  f->Timer1->Fire();
  f->Timer1->OnTimer.ClearIfOwner(&listener);
  f->Timer1->Fire();
  EXPECT_EQ(listener.n, 1);
  f.reset();
  EXPECT_FALSE(IsWindow(button));
}

namespace {
// A form that counts how often it is freed, always made in the same place, so a form made
// after another was freed has the old one's address.
class TSlotForm : public TForm {
 public:
  using TForm::TForm;
  ~TSlotForm() override { ++frees; }
  static void* operator new(size_t size);
  static void operator delete(void*) {}
  static int frees;
};
int TSlotForm::frees = 0;
alignas(std::max_align_t) unsigned char g_formSlot[sizeof(TSlotForm)];
void* TSlotForm::operator new(size_t size) {
  EXPECT_LE(size, sizeof g_formSlot);
  return g_formSlot;
}

// The application's release message, as any program on the desktop can post it.
constexpr UINT kReleaseMessage = WM_APP + 0x1F0;
}  // namespace

// Mend: the release message freed whatever live form it named.
TEST_F(FormsTest, MendAReleaseMessageFreesOnlyAReleasedForm) {
  TSlotForm::frees = 0;
  auto* form = New<TSlotForm>(nullptr);
  PostMessageA(Application->Handle(), kReleaseMessage, 0, reinterpret_cast<LPARAM>(form));
  PumpFor(100);
  EXPECT_EQ(TSlotForm::frees, 0) << "a form nobody released was freed";
  form->Release();
  EXPECT_TRUE(PumpUntil([] { return TSlotForm::frees == 1; }));
  if (TSlotForm::frees == 0) TComponent::Free(form);
}

// Mend: a form released and then freed another way stayed in the application's list of
// released forms, so its release message freed a new form made at its address.
TEST_F(FormsTest, MendALateReleaseMessageSparesANewFormAtTheFreedOnesAddress) {
  TSlotForm::frees = 0;
  auto* released = New<TSlotForm>(nullptr);
  released->Release();
  TComponent::Free(released);  // before its release message
  auto* next = New<TSlotForm>(nullptr);
  ASSERT_EQ(static_cast<void*>(next), static_cast<void*>(released));
  PumpFor(100);
  EXPECT_EQ(TSlotForm::frees, 1) << "the late release message freed the new form";
  if (TSlotForm::frees == 1) TComponent::Free(next);
}
