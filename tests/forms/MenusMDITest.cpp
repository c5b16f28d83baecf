// A form's main menu read from its description, kept in step with its items and actions;
// MDI frames with their system MDI client and children; Alt and a key reaching the form as
// CM_DIALOGCHAR before the system's menu-bar mode.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/forms/ActnList.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Menus.h"
#include "platform/forms/StdCtrls.h"
#include "platform/forms/WindowSubclass.h"
#include "tests/support/TestApplication.h"
#include "tests/support/TestSupport.h"

using testing_support::PumpFor;
using testing_support::PumpUntil;

namespace {
// Constructing one sets up the shared test application before a test makes any form; it holds
// nothing itself.
struct App {
  App() { testing_support::TestApplication(); }
};

// Reads an item's text by position. Texts longer than 99 characters are cut to fit the buffer.
std::string MenuText(HMENU menu, int pos) {
  char text[100] = "";
  GetMenuStringA(menu, (UINT)pos, text, sizeof text, MF_BYPOSITION);
  return text;
}

// Counts the messages of one number that reach a form's WindowProc, then hands them on.
struct Counter {
  // Puts a wrapper in front of the form's current WindowProc. Messages of the watched number are
  // counted and their WParam kept in last. When answer is nonzero, such a message gets it as its
  // result and never reaches the saved procedure. All other messages are handed on unchanged.
  Counter(TCustomForm* f, UINT msg) : form(f), msg(msg), saved(f->WindowProc) {
    f->WindowProc = TWndMethod([this](TMessage& m) {
      if (m.Msg == this->msg) {
        ++count;
        last = m.WParam;
        if (answer) {
          m.Result = answer;
          return;
        }
      }
      saved(m);
    });
  }
  // Puts back the procedure taken at construction. A Counter must therefore end before its form.
  // Two on one form must end newest first, which declaration order in one scope gives.
  ~Counter() { form->WindowProc = saved; }
  TCustomForm* form;
  UINT msg;
  TWndMethod saved;
  int count = 0;
  WPARAM last = 0;
  LRESULT answer = 0;
};

// Open's own caption gives way to its action's caption. The separator is an item of its own, so
// File holds three items, and Exit sits at position 2.
const char kMenuForm[] =
    "object MenuFrm: TForm\n"
    "  Left = 40\n  Top = 40\n  Width = 320\n  Height = 200\n  Caption = 'Menus'\n"
    "  Menu = mnuMain\n"
    "  object mnuMain: TMainMenu\n"
    "    object miFile: TMenuItem\n      Caption = '&File'\n"
    "      object miOpen: TMenuItem\n        Caption = '&Open'\n        ShortCut = 'Ctrl+O'\n"
    "        Action = actOpen\n      end\n"
    "      object miSep: TMenuItem\n        Caption = '-'\n      end\n"
    "      object miExit: TMenuItem\n        Caption = 'E&xit'\n        Default = True\n      end\n"
    "    end\n"
    "    object miHelp: TMenuItem\n      Caption = '&Help'\n    end\n"
    "  end\n"
    "  object alMain: TActionList\n"
    "    object actOpen: TAction\n      Caption = 'Open file'\n    end\n"
    "  end\n"
    "end\n";
}  // namespace

TEST(MainMenu, ReadFromTheDescriptionKeptInStepAndFreedWithTheForm) {
  App app;
  // Both registrations come before LoadDescription, which makes the objects the description names.
  RegisterActions();
  RegisterMenus();
  TOwned<TForm> f(new TForm(nullptr));
  f->LoadDescription(kMenuForm);
  auto* menu = dynamic_cast<TMainMenu*>(f->FindComponent("mnuMain"));
  auto* open = dynamic_cast<TMenuItem*>(f->FindComponent("miOpen"));
  auto* action = dynamic_cast<TAction*>(f->FindComponent("actOpen"));
  ASSERT_TRUE(menu && open && action);
  ASSERT_EQ(f->Menu(), menu);
  f->Show();
  HWND h = f->Handle();
  HMENU bar = GetMenu(h);
  ASSERT_EQ(bar, menu->Handle()) << "the window shows the main menu";
  ASSERT_EQ(GetMenuItemCount(bar), 2);
  EXPECT_EQ(MenuText(bar, 0), "&File");
  HMENU file = GetSubMenu(bar, 0);
  // Compares the bar's first sub-menu with miFile's handle, or with null if miFile is not found.
  ASSERT_EQ(file, f->FindComponent("miFile") ? static_cast<TMenuItem*>(f->FindComponent("miFile"))->Handle() : nullptr);
  ASSERT_EQ(GetMenuItemCount(file), 3);
  EXPECT_EQ(MenuText(file, 0), "Open file\tCtrl+O") << "the action's caption";
  // With positions asked for, the default item is Exit: Open is 0, the separator 1, Exit 2.
  EXPECT_EQ(GetMenuDefaultItem(file, TRUE, 0), 2u) << "Exit is the default item";
  // The same number is sent below as WM_COMMAND's wParam to run the item.
  EXPECT_GE(open->Command(), 1u);
  EXPECT_LE(open->Command(), 4095u);

  // Changes rebuild the handles in place and tell the window. The counter gives the form its
  // procedure back before the form is freed below.
  {
    // Only two changes are counted here: the action's new caption (count 1) and the added item
    // (count 2).
    Counter changed(f.get(), CM_MENUCHANGED);
    action->SetCaption("Open a file");
    EXPECT_EQ(changed.count, 1);
    EXPECT_EQ(open->Caption(), "Open a file");
    EXPECT_EQ(GetSubMenu(GetMenu(h), 0), file) << "the same sub-menu, filled again";
    EXPECT_EQ(MenuText(file, 0), "Open a file\tCtrl+O");
    // The new item is owned by the form, so it goes when the form is freed.
    auto* added = New<TMenuItem>(f.get());
    added->SetCaption("&Tools");
    menu->Items()->Add(added);
    EXPECT_EQ(changed.count, 2);
    EXPECT_EQ(GetMenuItemCount(GetMenu(h)), 3);
    // A hidden item leaves the bar, taking it from 3 items back to 2.
    added->SetVisible(false);
    EXPECT_EQ(GetMenuItemCount(GetMenu(h)), 2);
    open->SetEnabled(false);
    EXPECT_TRUE(GetMenuState(file, 0, MF_BYPOSITION) & MF_GRAYED);
    open->SetEnabled(true);
  }

  // A menu command runs its item; an item with an action runs the action.
  int ran = 0;
  // Set after the Counter's scope has ended, so WM_COMMAND reaches the form's own procedure.
  action->OnExecute = TNotifyEvent([&](TObject*) { ++ran; });
  SendMessageA(h, WM_COMMAND, open->Command(), 0);
  EXPECT_EQ(ran, 1);
  // A disabled item does nothing, however its click comes: by command or called.
  auto* exitItem = dynamic_cast<TMenuItem*>(f->FindComponent("miExit"));
  ASSERT_NE(exitItem, nullptr);
  int exits = 0;
  exitItem->OnClick = TNotifyEvent([&](TObject*) { ++exits; });
  // The action and Exit are both disabled. Neither the two commands nor the two direct Click calls
  // may run a handler.
  action->SetEnabled(false);
  exitItem->SetEnabled(false);
  SendMessageA(h, WM_COMMAND, open->Command(), 0);
  SendMessageA(h, WM_COMMAND, exitItem->Command(), 0);
  open->Click();
  exitItem->Click();
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(exits, 0);
  action->SetEnabled(true);
  exitItem->SetEnabled(true);
  exitItem->Click();
  EXPECT_EQ(exits, 1);

  // Freeing the form must destroy both menu handles, which IsMenu then rejects.
  f.reset();
  EXPECT_FALSE(IsMenu(bar)) << "the bar went with its menu";
  EXPECT_FALSE(IsMenu(file)) << "and the sub-menu with its item";
}

TEST(MDI, FrameClientChildrenCascadeTileAndDestroy) {
  App app;
  TOwned<TForm> frame(new TForm(nullptr));
  frame->LoadDescription(
      "object FrameFrm: TForm\n  Left = 30\n  Top = 30\n  Width = 500\n  Height = 360\n"
      "  FormStyle = fsMDIForm\n  Menu = mnuFrame\n  WindowMenu = miWindow\n"
      "  object mnuFrame: TMainMenu\n"
      "    object miWindow: TMenuItem\n      Caption = '&Window'\n"
      "      object miCascade: TMenuItem\n        Caption = '&Cascade'\n      end\n"
      "    end\n"
      "  end\n"
      "end\n");
  ASSERT_EQ(frame->FormStyle(), TFormStyle::fsMDIForm);
  auto* menu = dynamic_cast<TMainMenu*>(frame->FindComponent("mnuFrame"));
  auto* window = dynamic_cast<TMenuItem*>(frame->FindComponent("miWindow"));
  ASSERT_TRUE(menu && window);
  EXPECT_EQ(frame->WindowMenu(), window);
  frame->Show();
  HWND client = frame->ClientHandle();
  ASSERT_NE(client, nullptr);
  char cls[32] = "";
  GetClassNameA(client, cls, sizeof cls);
  EXPECT_STRCASEEQ(cls, "MDIClient");
  EXPECT_EQ(GetParent(client), frame->Handle());
  EXPECT_EQ(GetMenu(frame->Handle()), menu->Handle());

  int creates = 0, destroys = 0;
  TWindowSubclass watch;
  // Watches the MDI client's own messages and passes each on through CallPrevious. The Restore at
  // the end takes the watch off before the frame is freed.
  watch.Install(client, TWindowSubclass::THandler([&](HWND, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
    if (msg == WM_MDICREATE) ++creates;
    if (msg == WM_MDIDESTROY) ++destroys;
    return watch.CallPrevious(msg, wp, lp);
  }));
  // Each child is owned by the frame. Its style is set before Show, so its window is made as an
  // MDI child.
  auto child = [&](const char* caption) {
    auto* c = new TForm(frame.get());
    c->SetFormStyle(TFormStyle::fsMDIChild);
    c->SetCaption(caption);
    c->SetBounds(10, 10, 200, 150);
    c->Show();
    return c;
  };
  TForm* one = child("One");
  TForm* two = child("Two");
  EXPECT_EQ(creates, 2) << "children are made through WM_MDICREATE";
  EXPECT_EQ(GetParent(one->Handle()), client);
  EXPECT_TRUE(GetWindowLongPtrA(one->Handle(), GWL_EXSTYLE) & WS_EX_MDICHILD);
  EXPECT_EQ(frame->MDIChildCount(), 2);
  EXPECT_EQ(frame->ActiveMDIChild(), two);
  // The window menu holds Cascade plus the entries the system adds for the children, so it has at
  // least 3 items.
  EXPECT_GE(GetMenuItemCount(window->Handle()), 3) << "the system lists the children in the window menu";

  // The default procedures are the MDI ones: maximising is the frame's business.
  SendMessageA(client, WM_MDIMAXIMIZE, (WPARAM)two->Handle(), 0);
  EXPECT_TRUE(IsZoomed(two->Handle()));
  SendMessageA(client, WM_MDIRESTORE, (WPARAM)two->Handle(), 0);
  EXPECT_FALSE(IsZoomed(two->Handle()));

  RECT cr{};
  GetClientRect(client, &cr);
  frame->Tile();
  RECT a{}, b{};
  GetWindowRect(one->Handle(), &a);
  GetWindowRect(two->Handle(), &b);
  RECT overlap{};
  // IntersectRect returns FALSE when the two rectangles share no area.
  EXPECT_FALSE(IntersectRect(&overlap, &a, &b)) << "tiled side by side";
  EXPECT_GT(a.right - a.left, 0);
  frame->Cascade();
  GetWindowRect(one->Handle(), &a);
  GetWindowRect(two->Handle(), &b);
  // Cascading offsets each child from the last, so both its left and top edges differ.
  EXPECT_NE(a.left, b.left) << "cascaded";
  EXPECT_NE(a.top, b.top);

  // Closing a child minimises it, as the library does; freeing it leaves through the client.
  SendMessageA(one->Handle(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsIconic(one->Handle()));
  // The handle is kept before Free, so IsWindow can check it after the form is gone.
  HWND gone = two->Handle();
  TComponent::Free(two);
  EXPECT_EQ(destroys, 1);
  EXPECT_FALSE(IsWindow(gone));
  EXPECT_EQ(frame->MDIChildCount(), 1);
  watch.Restore();
}

TEST(DialogChar, AltAndAKeyReachTheFormFirst) {
  App app;
  TOwned<TForm> f(new TForm(nullptr));
  f->SetBounds(40, 40, 300, 200);
  auto* edit = new TEdit(f.get());
  edit->SetParent(f.get());
  f->Show();
  // dialogChar is installed first. sysCommand then wraps it and hands CM_DIALOGCHAR on to it;
  // their scope ends them newest first.
  Counter dialogChar(f.get(), CM_DIALOGCHAR);
  Counter sysCommand(f.get(), WM_SYSCOMMAND);
  // Answers WM_SYSCOMMAND itself, so the form never enters the system's menu-bar mode.
  sysCommand.answer = 1;  // no menu-bar mode in the test
  // Alt+F in the edit: its form hears CM_DIALOGCHAR.
  SendMessageA(edit->Handle(), WM_SYSCHAR, 'f', 1 << 29);
  EXPECT_EQ(dialogChar.count, 1);
  EXPECT_EQ(dialogChar.last, (WPARAM)'f');
  // Unanswered, the system's menu mode follows.
  SendMessageA(f->Handle(), WM_SYSCHAR, 'f', 1 << 29);
  EXPECT_EQ(dialogChar.count, 2);
  // With CM_DIALOGCHAR left unanswered (result 0), the default handling goes on to WM_SYSCOMMAND,
  // counted here once.
  EXPECT_EQ(sysCommand.count, 1) << "SC_KEYMENU";
  // Answered, the key goes no further.
  dialogChar.answer = 1;
  SendMessageA(f->Handle(), WM_SYSCHAR, 'g', 1 << 29);
  EXPECT_EQ(dialogChar.count, 3);
  EXPECT_EQ(sysCommand.count, 1);
}
