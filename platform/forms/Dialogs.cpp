// The colour dialog over ChooseColor, owned by the active window and modal to the program.
#include "platform/forms/Dialogs.h"

#include <commdlg.h>

#include "platform/forms/FormReader.h"
#include "platform/forms/Properties.h"
#include "platform/rtl/LateBound.h"
#include "platform/rtl/TaskWindows.h"

// The sixteen custom colours start white. They live in the object, and lpCustColors points at
// them, so colours the user adds stay for later calls to Execute.
TColorDialog::TColorDialog(TComponent* owner) : TComponent(owner) {
  RegisterDialogs();
  for (auto& c : custom_) c = RGB(255, 255, 255);
}

bool TColorDialog::Execute() {
  CHOOSECOLORA cc{};
  cc.lStructSize = sizeof cc;
  TTaskModal modal;
  cc.hwndOwner = modal.Active();
  cc.rgbResult = ColorToRGB(color_);
  cc.lpCustColors = custom_;
  cc.Flags = CC_RGBINIT | CC_ANYCOLOR;
  // The function is looked up once, on first use. When that lookup gives nothing, Execute returns
  // false as on Cancel and leaves color_ as it was.
  static const auto choose = LateBound<decltype(&ChooseColorA)>("comdlg32.dll", "ChooseColorA");
  if (!choose || !choose(&cc)) return false;
  color_ = (TColor)cc.rgbResult;
  return true;
}

// Runs once per process; each constructor calls it.
void RegisterDialogs() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterProperties(TColorDialog::StaticClass(), {
      OrdProperty("Color", &TColorDialog::Color, &TColorDialog::SetColor),
  });
  RegisterComponentClass<TColorDialog>();
}
