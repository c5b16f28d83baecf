/*
 * Runs the system's open or save dialog from TOpenDialog's string fields and writes the chosen
 * path back into FileName. TSaveDialog differs only in passing save to Run. The four fields are
 * also registered as string properties of the class, once per process.
 */
#include "platform/forms/FileDialogs.h"

#include <windows.h>
#include <commdlg.h>

#include "platform/forms/FormReader.h"
#include "platform/forms/Properties.h"
#include "platform/rtl/LateBound.h"
#include "platform/rtl/TaskWindows.h"

TOpenDialog::TOpenDialog(TComponent* owner) : TComponent(owner) { RegisterFileDialogs(); }

bool TOpenDialog::Execute() { return Run(false); }

bool TOpenDialog::Run(bool save) {
  // The system wants the filter's parts separated by NULs and ended by two.
  std::string filter = Filter;
  for (char& c : filter)
    if (c == '|') c = '\0';
  filter.append(2, '\0');
  char name[MAX_PATH] = {};
  // A longer name is cut to MAX_PATH-1 characters, so the buffer stays NUL-ended.
  FileName.copy(name, sizeof name - 1);
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  TTaskModal modal;
  ofn.hwndOwner = modal.Active();
  ofn.lpstrFilter = Filter.empty() ? nullptr : filter.c_str();
  ofn.lpstrFile = name;
  ofn.nMaxFile = sizeof name;
  ofn.lpstrTitle = Title.empty() ? nullptr : Title.c_str();
  ofn.lpstrDefExt = DefaultExt.empty() ? nullptr : DefaultExt.c_str();
  // Save asks before overwriting and open accepts only existing files. Neither dialog may change
  // the process's current directory.
  ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
  static const auto open = LateBound<decltype(&GetOpenFileNameA)>("comdlg32.dll", "GetOpenFileNameA");
  static const auto saveAs = LateBound<decltype(&GetSaveFileNameA)>("comdlg32.dll", "GetSaveFileNameA");
  const auto run = save ? saveAs : open;
  // A function that cannot be found reads as Cancel, and FileName then stays as it was.
  if (!run || !run(&ofn)) return false;
  FileName = name;
  return true;
}

void RegisterFileDialogs() {
  static bool done = false;
  if (done) return;
  done = true;
  // Builds the getter and setter of one string field through a pointer to the member.
  auto text = [](const char* name, std::string TOpenDialog::*field) {
    return MakeProp<TOpenDialog>(name, TPropType::String, [field](const TOpenDialog* d) { return d->*field; },
                                 [field](TOpenDialog* d, const TPropValue& v) { d->*field = std::get<std::string>(v); });
  };
  RegisterProperties(TOpenDialog::StaticClass(), {text("Title", &TOpenDialog::Title), text("FileName", &TOpenDialog::FileName),
                                                  text("Filter", &TOpenDialog::Filter),
                                                  text("DefaultExt", &TOpenDialog::DefaultExt)});
  RegisterComponentClass<TOpenDialog>();
  RegisterComponentClass<TSaveDialog>();
}
