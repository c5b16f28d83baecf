// The list, page, status and rich-edit controls, built from a description.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <richedit.h>

#include "platform/forms/Buttons.h"
#include "platform/forms/ComCtrls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/GroupBox.h"
#include "platform/forms/ListControls.h"
#include "platform/forms/Memo.h"
#include "platform/forms/Properties.h"
#include "platform/forms/Tabs.h"
#include "tests/support/TestApplication.h"
#include "tests/support/TestSupport.h"

class TControlsFrm : public TForm {
  KARV_CLASS(TControlsFrm, TForm)
 public:
  using TForm::TForm;
  TPageControl* pcMain = nullptr;
  TTabSheet *tsOne = nullptr, *tsTwo = nullptr;
  TListBox* yList = nullptr;
  TComboBox* yCombo = nullptr;
  TGroupBox* grpHistory = nullptr;
  TRichEdit* yMemo = nullptr;
  TStatusBar* sbMain = nullptr;
  std::vector<int> drawn;
  std::string typed;
  void yListDrawItem(TObject*, int index, HDC, RECT, unsigned) { drawn.push_back(index); }
  void yComboKeyPress(TObject*, char& key) {
    if (key < '0' || key > '9') key = 0;  // digits only
    else typed += key;
  }
  TPublishedTable Published() override {
    return {KARV_FIELD(TControlsFrm, pcMain), KARV_FIELD(TControlsFrm, tsOne),   KARV_FIELD(TControlsFrm, tsTwo),
            KARV_FIELD(TControlsFrm, yList),  KARV_FIELD(TControlsFrm, yCombo),  KARV_FIELD(TControlsFrm, grpHistory),
            KARV_FIELD(TControlsFrm, yMemo),  KARV_FIELD(TControlsFrm, sbMain),  KARV_HANDLER(TControlsFrm, yListDrawItem),
            KARV_HANDLER(TControlsFrm, yComboKeyPress)};
  }
};

namespace {
struct App {
  App() { testing_support::TestApplication(); }
};
}  // namespace

TEST(Controls, ListsPagesStatusAndRichEdit) {
  App app;
  TOwned<TControlsFrm> f(CreateForm<TControlsFrm>(nullptr));
  f->Show();
  // Items given before the window existed reach it; owner drawing goes to the handler.
  EXPECT_EQ(SendMessageA(f->yList->Handle(), LB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessageA(f->yList->Handle(), LB_GETITEMHEIGHT, 0, 0), 40);
  testing_support::PumpFor(100);
  EXPECT_FALSE(f->drawn.empty());
  f->yList->Items().Add("王五");
  f->yList->SetItemIndex(2);
  EXPECT_EQ(f->yList->ItemIndex(), 2);
  f->yList->Items().Delete(0);
  EXPECT_EQ(f->yList->Items()[0], "李四");
  EXPECT_EQ(SendMessageA(f->yList->Handle(), LB_GETCOUNT, 0, 0), 2);

  // Pages: the first is active; switching shows the other.
  EXPECT_EQ(f->pcMain->PageCount(), 2);
  EXPECT_EQ(f->pcMain->ActivePage(), f->tsOne);
  EXPECT_TRUE(IsWindowVisible(f->tsOne->Handle()));
  f->pcMain->SetActivePageIndex(1);
  EXPECT_TRUE(IsWindowVisible(f->tsTwo->Handle()));
  EXPECT_FALSE(IsWindowVisible(f->tsOne->Handle()));
  EXPECT_EQ(GetEnumProp(f->pcMain, "Style"), "tsbuttons");

  // Editable combo box: keys typed in its edit reach its OnKeyPress.
  ASSERT_NE(f->yCombo->EditHandle(), nullptr);
  for (char c : std::string("1a2"))
    SendMessageA(f->yCombo->EditHandle(), WM_CHAR, (unsigned char)c, 0);
  EXPECT_EQ(f->typed, "12");
  EXPECT_EQ(f->yCombo->Text(), "12");
  f->yCombo->SetItemIndex(1);
  EXPECT_EQ(f->yCombo->Text(), "10002");

  f->sbMain->SetPanelText(0, "正在准备登录服务器....");
  char buf[64] = {};
  SendMessageA(f->sbMain->Handle(), SB_GETTEXTA, 0, (LPARAM)buf);
  EXPECT_STREQ(buf, "正在准备登录服务器....");

  TTextAttributes red;
  red.Color = clRed;
  red.Size = 12;
  f->yMemo->AppendText("你好", red);
  f->yMemo->AppendText("\r\nabc", TTextAttributes{});
  EXPECT_EQ(f->yMemo->TextLength(), 6) << f->yMemo->Caption();
  EXPECT_EQ(f->yMemo->Lines().Count(), 2);
  EXPECT_EQ(f->yMemo->Lines()[0], "你好");
  SendMessageA(f->yMemo->Handle(), EM_SETSEL, 0, 1);
  EXPECT_EQ(f->yMemo->SelAttributes().Color, clRed);
  EXPECT_EQ(f->yMemo->SelAttributes().Size, 12);
}

TEST(Controls, SpeedButtonsOfAGroupAndATabSet) {
  App app;
  TOwned<TForm> form(new TForm(nullptr));
  form->SetBounds(40, 40, 300, 200);
  auto click = [](TControl* c, int x, int y) {
    c->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    c->Perform(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  };
  TSpeedButton* b[2];
  int clicks = 0;
  for (int i = 0; i < 2; ++i) {
    b[i] = New<TSpeedButton>(form.get());
    b[i]->SetParent(form.get());
    b[i]->SetBounds(10 + 30 * i, 10, 25, 25);
    b[i]->SetGroupIndex(1);
    b[i]->OnClick = TNotifyEvent([&](TObject*) { ++clicks; });
  }
  click(b[0], 5, 5);
  EXPECT_TRUE(b[0]->Down());
  click(b[1], 5, 5);
  EXPECT_TRUE(b[1]->Down());
  EXPECT_FALSE(b[0]->Down()) << "one button of a group is down";
  click(b[1], 5, 5);
  EXPECT_TRUE(b[1]->Down()) << "without AllowAllUp the down button stays down";
  b[1]->SetAllowAllUp(true);
  click(b[1], 5, 5);
  EXPECT_FALSE(b[1]->Down());
  click(b[0], 40, 5);
  EXPECT_FALSE(b[0]->Down()) << "a release outside the button is no click";
  EXPECT_EQ(clicks, 4);
  EXPECT_EQ(GetEnumProp(b[0], "Layout"), "blglyphleft");

  auto* tabs = New<TTabSet>(form.get());
  tabs->SetParent(form.get());
  tabs->SetBounds(10, 60, 260, 22);
  tabs->SetTabs({"One", "Two", "Three"});
  tabs->Handle();
  EXPECT_EQ(tabs->Components(0), tabs->Scroller()) << "the scroller is the first owned component";
  int changes = 0;
  tabs->OnChange = TNotifyEvent([&](TObject*) { ++changes; });
  int x = 0;
  while (x < 260 && tabs->TabAt(POINT{x, 10}) != 2) ++x;
  ASSERT_LT(x, 260);
  click(tabs, x + 2, 10);
  EXPECT_EQ(tabs->TabIndex(), 2);
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(tabs->Scroller()->Visible());
  tabs->SetTabs({"First tab", "Second tab", "Third tab", "Fourth tab", "Fifth tab", "Sixth tab"});
  EXPECT_TRUE(tabs->Scroller()->Visible()) << "more tabs than room";
  SendMessageA(tabs->Scroller()->Handle(), UDM_SETPOS32, 0, 2);
  SendMessageA(tabs->Handle(), WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 2), (LPARAM)tabs->Scroller()->Handle());
  EXPECT_EQ(tabs->FirstIndex(), 2);
  EXPECT_EQ(tabs->TabAt(POINT{8, 10}), 2) << "the first shown tab";
}

// Mend: without its window a combo box held a selection and a text that its window would not
// have: SetItemIndex(-1) kept the text, and Clear and Delete kept an index that named no item,
// or another one, which the window then selected when it was made. Each step leaves the same
// index and text with a window, without one, and once the window is made afterwards.
TEST(Controls, MendAComboBoxWithoutAWindowKeepsTheStateItsWindowWould) {
  App app;
  TOwned<TForm> form(new TForm(nullptr));
  using TStep = void (*)(TComboBox*);
  const struct {
    const char* what;
    TStep step;
  } steps[] = {
      {"unselect", [](TComboBox* c) { c->SetItemIndex(-1); }},
      {"clear", [](TComboBox* c) { c->Items().Clear(); }},
      {"delete the selected", [](TComboBox* c) { c->Items().Delete(1); }},
      {"delete one before it", [](TComboBox* c) { c->Items().Delete(0); }},
      {"delete one after it", [](TComboBox* c) { c->Items().Delete(2); }},
      {"select past the end", [](TComboBox* c) { c->SetItemIndex(7); }},
      {"insert one before it", [](TComboBox* c) { c->Items().Insert(0, "10000"); }},
      {"insert one after it", [](TComboBox* c) { c->Items().Add("10010"); }},
      {"type an item's text", [](TComboBox* c) { c->SetText("10009"); }},
      {"type another text", [](TComboBox* c) { c->SetText("10002"); }},
      {"clear, then type", [](TComboBox* c) {
         c->Items().Clear();
         c->SetText("10002");
       }},
      {"unselect, then select", [](TComboBox* c) {
         c->SetItemIndex(-1);
         c->SetItemIndex(2);
       }},
  };
  for (TComboBoxStyle style : {TComboBoxStyle::csDropDown, TComboBoxStyle::csDropDownList}) {
    for (const auto& s : steps) {
      SCOPED_TRACE(std::string(s.what) + (style == TComboBoxStyle::csDropDown ? " (editable)" : " (list)"));
      auto made = [&](bool window) {
        auto* c = New<TComboBox>(form.get());
        c->SetStyle(style);
        c->Hide();
        c->SetParent(form.get());
        if (window) c->Handle();
        for (const char* item : {"10001", "10005", "10009"}) c->Items().Add(item);
        c->SetItemIndex(1);
        s.step(c);
        return c;
      };
      TComboBox* real = made(true);
      TComboBox* held = made(false);
      ASSERT_FALSE(held->HandleAllocated());
      EXPECT_EQ(held->ItemIndex(), real->ItemIndex());
      EXPECT_EQ(held->Text(), real->Text());
      held->Handle();
      EXPECT_EQ(held->ItemIndex(), real->ItemIndex()) << "once made";
      EXPECT_EQ(held->Text(), real->Text()) << "once made";
    }
  }
}

// A combo box's window is made when it is shown or asked for: a hidden one (the login's server
// list) costs nothing at start. Its items, selection and text are held until then, and its
// window takes its place among its siblings' as if it had been made in turn.
TEST(Controls, AHiddenComboBoxGetsItsWindowWhenShownWithWhatItWasGiven) {
  App app;
  TOwned<TForm> form(new TForm(nullptr));
  form->SetBounds(40, 40, 300, 200);
  auto put = [&](auto* c, int top, int width) {
    c->SetParent(form.get());
    c->SetBounds(10, top, width, 21);
    return c;
  };
  auto* before = put(New<TButton>(form.get()), 10, 80);
  auto* combo = put(New<TComboBox>(form.get()), 40, 150);
  combo->SetStyle(TComboBoxStyle::csDropDownList);
  combo->Hide();
  combo->Items().Add("www.karvell.example");
  combo->Items().Add("192.168.0.1");
  combo->SetItemIndex(1);
  auto* after = put(New<TButton>(form.get()), 70, 80);
  auto* shown = put(New<TComboBox>(form.get()), 100, 150);
  shown->SetCaption("10001");
  form->Show();
  testing_support::PumpFor(50);

  EXPECT_TRUE(shown->HandleAllocated()) << "a shown one is made with its form's showing";
  EXPECT_EQ(shown->Text(), "10001");
  EXPECT_FALSE(combo->HandleAllocated());
  EXPECT_EQ(combo->Text(), "192.168.0.1") << "held without a window";
  EXPECT_EQ(combo->ItemIndex(), 1);
  EXPECT_EQ(combo->Items().IndexOf("www.karvell.example"), 0);

  combo->Show();
  ASSERT_TRUE(combo->HandleAllocated());
  HWND h = combo->HandleIfAllocated();
  EXPECT_EQ(SendMessageA(h, CB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessageA(h, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(combo->Text(), "192.168.0.1");
  EXPECT_TRUE(IsWindowVisible(h));
  // The system put it below every sibling; it lies between the buttons, as in its list.
  EXPECT_EQ(GetWindow(before->Handle(), GW_HWNDNEXT), h);
  EXPECT_EQ(GetWindow(h, GW_HWNDNEXT), after->Handle());

  // Asked for while hidden, the window is made too.
  auto* asked = New<TComboBox>(form.get());
  asked->Hide();
  asked->SetParent(form.get());
  asked->Items().Add("a");
  EXPECT_FALSE(asked->HandleAllocated());
  EXPECT_EQ(SendMessageA(asked->Handle(), CB_GETCOUNT, 0, 0), 1);
  EXPECT_FALSE(IsWindowVisible(asked->HandleIfAllocated()));
}
