// The window tests' world; see WebToolsWorld.h.
#include "tests/webtools/WebToolsWorld.h"

#include <windows.h>

#include "core/LocalDbOpen.h"
#include "core/uDatabase.h"
#include "core/uHelpers.h"
#include "core/uSettings.h"
#include "platform/forms/Forms.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "tests/client/ClientProcess.h"
#include "tests/support/TestApplication.h"
#include "webtools/SeoInfo.h"

// Order matters here: the dialog and shell seams are in place before anything can show a box or
// call the shell, settings and the database live in the test's own folder, and the stub starts
// last, once everything that may call it exists.
void WebToolsWorld::SetUp() {
  testing_support::TestApplication();
  RegisterWebTools();
  dialogSeam_ = std::make_unique<seams::ScopedSeam<seams::IDialogs>>(&dialogs_);
  shellSeam_ = std::make_unique<seams::ScopedSeam<seams::IShell>>(&shell_);
  SetErrorLogPath(dir_.File("Client.log"));
  InitializeSettingsUnit(dir_.File("Client.ini"));
  // The WHOIS look-up reads its host from these settings, so it goes to the loopback stub rather
  // than a real server.
  IniFile->WriteString("Logininfo", "WhoisHost", Host());
  PersonalDb = TDatabaseInfo{};
  PersonalDb.Path = dir_.File("DataConfig\\LocalConfig.mdb");
  PersonalDb.Password = kDatabasePassword;
  // An ASSERT in SetUp ends SetUp at once, so with no database the Data form and the stub are
  // never made.
  ASSERT_TRUE(OpenOrCreateDatabase(PersonalDb));
  data_.reset(CreateForm<TData>(nullptr));
  Data = data_.get();
  LoginData.Username = "10001";
  stub_.Start();
}

// Undoes SetUp roughly in reverse: the stub stops first, while the Data form and settings it might
// touch still exist, and the seams go last.
void WebToolsWorld::TearDown() {
  stub_.Stop();
  data_.reset();
  Data = nullptr;
  PersonalDb = TDatabaseInfo{};
  FinalizeSettingsUnit();
  SetErrorLogPath("");
  shellSeam_.reset();
  dialogSeam_.reset();
}

// Joins the recorded message-box texts with '|' so one comparison checks both their order and
// their count; boxes "A" then "B" give "A|B", and no boxes give "".
std::string WebToolsWorld::Boxes() const {
  std::string s;
  for (const auto& c : dialogs_.calls) s += (s.empty() ? "" : "|") + c.text;
  return s;
}

// Builds the stub's WHOIS expiry text for today plus the given days as two-digit day, lower-case
// month name and four-digit year, e.g. day 5 of month 3 gives "05-mar-" followed by the year.
std::string WebToolsWorld::WhoisDay(int days) {
  static const char* const kMonths[12] = {"jan", "feb", "mar", "apr", "may", "jun",
                                          "jul", "aug", "sep", "oct", "nov", "dec"};
  // dt::Decode gives a month from 1 to 12, hence the month - 1 index.
  dt::Parts p = dt::Decode(dt::Date() + days);
  return sys::Format("%02d-%s-%04d", p.day, kMonths[p.month - 1], p.year);
}

// The same day as the form's date edit shows it, so a test compares it directly with the parsed
// WHOIS date.
std::string WebToolsWorld::IsoDay(int days) { return dt::DateToStr(dt::Date() + days); }

void WebToolsWorld::Screenshot(void* window, const std::string& name) {
  std::string dir = client_test::BinFolder() + "..\\screenshots\\";
  sys::ForceDirectories(dir);
  // A null window shoots the whole desktop.
  HWND h = window ? (HWND)window : GetDesktopWindow();
  // Painted in full before the screen is read.
  if (window) {
    SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
  }
  // Lets the queued paint messages run so the saved picture shows the finished window.
  testing_support::PumpFor(400);
  client_test::SaveWindowShot(h, dir + name);
}
