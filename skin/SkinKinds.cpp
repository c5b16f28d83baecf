/*
 * Maps a skin object class name to the function that makes that object, by a linear scan of one
 * fixed table. CreateSkinObject uses that lookup to turn a name and an owner into a new object, or
 * into null.
 */
#include "skin/SkinKinds.h"

#include <string_view>

#include "skin/SkinBoxes.h"
#include "skin/SkinButtons.h"
#include "skin/SkinChecks.h"
#include "skin/SkinCommonCtrls.h"
#include "skin/SkinEdits.h"
#include "skin/SkinScrollbars.h"
#include "skin/SkinSubclass.h"
#include "skin/SkinTabs.h"

namespace {
// One table row: the class name, compared exactly and case-sensitively, and its factory. A null
// factory makes the name known but makes nothing.
struct TSkinClassEntry {
  std::string_view name;
  TSkinObjectFactory make;
};

// One line per skin object class: {"TSkinButton", MakeSkinObject<TSkinButton>},
const TSkinClassEntry kSkinClasses[] = {
    {"TSkinControl", nullptr},  // the base draws nothing of its own
    {"TSkinButton", MakeSkinObject<TSkinButton>},
    {"TSkinBitButton", MakeSkinObject<TSkinBitButton>},
    {"TSkinSpeedButton", MakeSkinObject<TSkinSpeedButton>},
    {"TSkinCheckBox", MakeSkinObject<TSkinCheckBox>},
    {"TSkinRadioButton", MakeSkinObject<TSkinRadioButton>},
    {"TSkinObjImage", MakeSkinObject<TSkinObjImage>},
    {"TSkinComBox", MakeSkinObject<TSkinComBox>},
    {"TSkinEdit", MakeSkinObject<TSkinEdit>},
    {"TSkinScrollbar", MakeSkinObject<TSkinScrollbar>},
    {"TSkinListView", MakeSkinObject<TSkinListView>},
    {"TSkinScrollbarH", MakeSkinObject<TSkinScrollbarH>},
    {"TSkinScControl", MakeSkinObject<TSkinScControl>},
    {"TSkinBox", MakeSkinObject<TSkinBox>},
    {"TSkinBoxH", MakeSkinObject<TSkinBoxH>},
    {"TSkinSizer", MakeSkinObject<TSkinSizer>},
    {"TSkinGroupBox", MakeSkinObject<TSkinGroupBox>},
    {"TSkinStatusBar", MakeSkinObject<TSkinStatusBar>},
    {"TSkinTab", MakeSkinObject<TSkinTab>},
    {"TSkinTab31", MakeSkinObject<TSkinTab31>},
    {"TSkinProgress", MakeSkinObject<TSkinProgress>},
    {"TSkinTrackBar", MakeSkinObject<TSkinTrackBar>},
    {"TSkinUpDown", MakeSkinObject<TSkinUpDown>},
    {"TSkinHeader", MakeSkinObject<TSkinHeader>},
};

}  // namespace

// The first row whose name equals className wins. A name with no row, and the factory-less
// TSkinControl row, both give null.
TSkinObjectFactory FindSkinObjectClass(std::string_view className) {
  for (const auto& e : kSkinClasses)
    if (e.name == className) return e.make;
  return nullptr;
}

TSkinControl* CreateSkinObject(std::string_view className, TComponent* owner) {
  TSkinObjectFactory make = FindSkinObjectClass(className);
  // A null factory gives null without calling anything, so callers must check the result.
  // Otherwise the object comes from new T(owner) in MakeSkinObject.
  return make ? make(owner) : nullptr;
}
