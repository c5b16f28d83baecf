// The session's end as the class library takes it, in a program of its own (the application
// it ends is the only one): nothing vetoes it, a cancelled end changes nothing, and a
// certain one tears every form down at once, newest first, each once (one that fails keeps
// no other from it), with no box waiting for an answer meanwhile.
#include <gtest/gtest.h>
#include <windows.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/forms/Forms.h"
#include "platform/rtl/Seams.h"

namespace {

// Counts the boxes that would have been shown.
struct CountedDialogs : seams::IDialogs {
  int asked = 0;
  int Show(void*, const std::string&, const std::string&, unsigned) override {
    ++asked;
    return IDYES;
  }
};

}  // namespace

TEST(SessionEnd, ACertainEndTearsEveryFormDownOnceNewestFirstAndNoBoxWaits) {
  TApplication app;
  Application = &app;
  app.Initialize();
  CountedDialogs dialogs;
  seams::ScopedSeam<seams::IDialogs> counted(&dialogs);
  std::vector<std::string> ended;
  std::vector<int> answers;
  auto make = [&](const std::string& name, TComponent* owner) {
    auto* f = new TForm(owner);
    f->SetName(name);
    f->OnDestroy = TNotifyEvent([&, name](TObject*) {
      ended.push_back(name);
      answers.push_back(seams::Dialogs().Ask(nullptr, "保存失败", "系统提示", MB_YESNO));
    });
    return f;
  };
  TForm* first = make("first", &app);
  // One whose teardown fails keeps no other from its own.
  TForm* failing = new TForm(&app);
  failing->OnDestroy = TNotifyEvent([&](TObject*) {
    ended.push_back("failing");
    throw std::runtime_error("disk full");
  });
  TForm* second = make("second", &app);
  TOwned<TForm> held(make("held", nullptr));  // a dialog a window holds
  second->Show();

  EXPECT_EQ(SendMessageA(second->Handle(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
  EXPECT_EQ(SendMessageA(app.Handle(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
  // Cancelled: nothing ends.
  SendMessageA(second->Handle(), WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
  SendMessageA(app.Handle(), WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
  EXPECT_TRUE(ended.empty());
  EXPECT_FALSE(app.Terminated());
  EXPECT_FALSE(app.SessionEnding());

  // Certain: whichever window hears it first, before it answers.
  SendMessageA(second->Handle(), WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  EXPECT_EQ(ended, (std::vector<std::string>{"held", "second", "failing", "first"}));
  EXPECT_TRUE(app.Terminated());
  EXPECT_TRUE(app.SessionEnding());
  EXPECT_EQ(dialogs.asked, 0) << "a box was shown while the session ended";
  EXPECT_EQ(answers, (std::vector<int>{IDNO, IDNO, IDNO})) << "the answer closing the box gives";
  // The other windows hear it too, and the forms are freed later: nothing ends twice.
  SendMessageA(app.Handle(), WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  SendMessageA(first->Handle(), WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  held.reset();
  TComponent::Free(second);
  EXPECT_EQ(ended.size(), 4u);
  // Boxes after the teardown are the program's own business again.
  seams::Dialogs().Ask(nullptr, "", "", MB_OK);
  EXPECT_EQ(dialogs.asked, 1);
  Application = nullptr;
}
