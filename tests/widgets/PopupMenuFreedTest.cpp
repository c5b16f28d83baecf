// A pop-up menu freed by one of its own handlers, in a program whose freed memory is poisoned
// (FreedMemoryGuard): whatever the menu reads of itself afterwards is poison and falls over.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/forms/Menus.h"
#include "tests/skin/FreedMemoryGuard.h"
#include "tests/widgets/WidgetsSupport.h"

using namespace widgets_testing;

// Mend: the menu went on to build and show itself from its items after OnPopup, though the
// handler may have freed the menu and every item.
TEST(PopupMenu, MendAMenuFreedByItsOnPopupIsLeftAlone) {
  EnsureApplication();
  TPopupMenu* menu = New<TPopupMenu>(nullptr);
  auto* item = New<TMenuItem>(menu);
  item->SetCaption("an item");
  menu->Items()->Add(item);
  bool freed = false;
  menu->OnPopup = TNotifyEvent([&](TObject* sender) {
    freed = true;
    TComponent::Free(static_cast<TPopupMenu*>(sender));
  });
  const long writes = skintest::WritesAfterFree();
  CloseMenuSoon(150);  // should a menu show after all
  menu->Popup(100, 100);
  EXPECT_TRUE(freed);
  EXPECT_EQ(skintest::WritesAfterFree(), writes) << "nothing written into the freed menu";
}
