// Client.exe on a damaged machine: local databases that are junk, cut in half or empty. What
// the user sees (the boxes, the login window's status, the settings window) and the files
// afterwards: nothing the user had is lost, a damaged file is only ever set aside.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/uDatabase.h"
#include "core/uSettings.h"
#include "platform/rtl/SysUtils.h"
#include "tests/client/ClientProcess.h"
#include "tests/client/StandIns.h"

using namespace client_test;

namespace {

std::string Junk() {
  std::string noise;
  for (int i = 0; i < 8192; ++i) noise += (char)((i * 131 + 17) % 256);
  return noise;
}

// A whole personal database cut to its first half, as a copy that stopped half-way leaves it.
std::string HalfCut(const AppFolder& app) {
  std::string whole = app.File("whole.mdb");
  CreateLocalDatabase(false, whole, kDatabasePassword);
  std::string bytes = sys::ReadFileBytes(whole);
  DeleteFileA(whole.c_str());
  return bytes.substr(0, bytes.size() / 2);
}

std::vector<std::string> SetAside(const AppFolder& app) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA f;
  HANDLE h = FindFirstFileA(app.File("DataConfig\\*.damaged-*").c_str(), &f);
  if (h == INVALID_HANDLE_VALUE) return names;
  do names.push_back(f.cFileName);
  while (FindNextFileA(h, &f));
  FindClose(h);
  return names;
}

bool IsDatabaseOfOurs(const std::string& path) {
  std::string head = sys::FileExists(path) ? sys::ReadFileBytes(path).substr(0, 16) : "";
  return head == std::string("SQLite format 3\0", 16);
}

HWND LoginWindow(const Process& p) {
  HWND h = WaitForWindow(p.Id(), "TLoginFrm");
  WaitFor([&] { return h && IsWindowVisible(h); });
  return h;
}

// Waits until the program takes sent messages again (the click that showed a box has ended).
bool Idle(HWND w) {
  DWORD_PTR ignored = 0;
  return SendMessageTimeoutA(w, WM_NULL, 0, 0, SMTO_NORMAL, 15000, &ignored) != 0;
}

void Answer(HWND box, int button) {
  PostMessageA(box, WM_COMMAND, button, 0);
  WaitFor([&] { return !IsWindow(box); });
}

}  // namespace

// A damaged personal database (junk, or cut in half) without a backup: the start names the
// file and asks; "否" keeps it as it is, and the login window says the local database is the
// problem, not the server; "系统设置" still opens. "是" sets it aside whole and starts afresh.
TEST(DamagedMachine, ADamagedPersonalDatabaseIsNamedAndKept) {
  struct Case {
    const char* what;
    bool halfCut;
    int answer;
  } cases[] = {{"junk, kept", false, IDNO}, {"cut in half, kept", true, IDNO}, {"junk, set aside", false, IDYES}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AppFolder app;
    sys::ForceDirectories(app.File("DataConfig"));
    std::string path = app.File("DataConfig\\LocalConfig.mdb");
    std::string bad = c.halfCut ? HalfCut(app) : Junk();
    sys::WriteFileBytes(path, bad);
    Process p(app.Exe());
    std::string text;
    HWND box = WaitForMessageBox(p.Id(), text);
    ASSERT_NE(box, nullptr);
    EXPECT_NE(text.find("个人信息数据库文件已损坏，无法打开："), std::string::npos) << text;
    EXPECT_NE(text.find(path), std::string::npos) << text;
    EXPECT_NE(text.find("没有可用来还原的完好备份。"), std::string::npos) << text;
    EXPECT_EQ(text.find("请检查数据库设置"), std::string::npos) << text;
    SaveWindowShot(box, Screenshots() + "damaged-personal-db.png");
    Answer(box, c.answer);
    HWND login = LoginWindow(p);
    ASSERT_NE(login, nullptr);
    if (c.answer == IDNO) {
      ASSERT_TRUE(Idle(login));
      EXPECT_NE(ChildTexts(login).find("本地数据库不能使用，不是服务器的问题"), std::string::npos) << ChildTexts(login);
      TypeLogin(login, "10001", "demo");
      box = WaitForMessageBox(p.Id(), text);
      ASSERT_NE(box, nullptr);
      EXPECT_NE(text.find("无法登录：本地个人信息数据库系统不能使用，不是服务器的问题。"), std::string::npos) << text;
      EXPECT_NE(text.find(path), std::string::npos) << text;
      SaveWindowShot(box, Screenshots() + "damaged-personal-db-login.png");
      Answer(box, IDOK);
      ASSERT_TRUE(Idle(login));
      EXPECT_EQ(ChildTexts(login).find("无法连接服务器"), std::string::npos) << ChildTexts(login);
      // Where the restore lives opens all the same.
      PostClick(FindChildByText(login, "Button", "系统设置"));
      HWND settings = nullptr;
      ASSERT_TRUE(WaitFor([&] { return (settings = FindVisibleWindow(p.Id(), "TfrmServerHost")) != nullptr; }));
      PostMessageA(settings, WM_CLOSE, 0, 0);
      ASSERT_TRUE(WaitFor([&] { return FindVisibleWindow(p.Id(), "TfrmServerHost") == nullptr; }));
    }
    PostClick(FindChildByText(login, "Button", "退出"));
    ASSERT_TRUE(p.Ended(20000));
    if (c.answer == IDNO) {
      EXPECT_EQ(sys::ReadFileBytes(path), bad);
      EXPECT_TRUE(SetAside(app).empty());
    } else {
      auto aside = SetAside(app);
      ASSERT_EQ(aside.size(), 1u);
      EXPECT_EQ(sys::ReadFileBytes(app.File("DataConfig\\" + aside[0])), bad);
      EXPECT_TRUE(IsDatabaseOfOurs(path));
    }
  }
}

// An empty personal database (what a crash leaves) counts as missing: made again, no box.
TEST(DamagedMachine, AnEmptyPersonalDatabaseIsMadeAgain) {
  AppFolder app;
  sys::ForceDirectories(app.File("DataConfig"));
  std::string path = app.File("DataConfig\\LocalConfig.mdb");
  sys::WriteFileBytes(path, "");
  Process p(app.Exe());
  HWND login = LoginWindow(p);
  ASSERT_NE(login, nullptr);
  ASSERT_TRUE(Idle(login));
  EXPECT_EQ(FindVisibleWindow(p.Id(), "#32770"), nullptr);
  EXPECT_NE(ChildTexts(login).find("正在准备登录服务器...."), std::string::npos) << ChildTexts(login);
  PostClick(FindChildByText(login, "Button", "退出"));
  ASSERT_TRUE(p.Ended(20000));
  EXPECT_TRUE(IsDatabaseOfOurs(path));
  EXPECT_TRUE(SetAside(app).empty());
}

// A junk system database is set aside under another name and made again; the user is told.
TEST(DamagedMachine, AJunkSystemDatabaseIsSetAsideAndMadeAgain) {
  AppFolder app;
  sys::ForceDirectories(app.File("DataConfig"));
  std::string path = app.File("DataConfig\\LocalDb.mdb");
  sys::WriteFileBytes(path, Junk());
  Process p(app.Exe());
  std::string text;
  HWND box = WaitForMessageBox(p.Id(), text);
  ASSERT_NE(box, nullptr);
  EXPECT_NE(text.find("系统数据库文件已损坏，无法打开："), std::string::npos) << text;
  EXPECT_NE(text.find("保存，并重新建立。"), std::string::npos) << text;
  auto aside = SetAside(app);
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_NE(text.find(app.File("DataConfig\\" + aside[0])), std::string::npos) << text;
  SaveWindowShot(box, Screenshots() + "junk-system-db.png");
  Answer(box, IDOK);
  HWND login = LoginWindow(p);
  ASSERT_NE(login, nullptr);
  ASSERT_TRUE(Idle(login));
  EXPECT_NE(ChildTexts(login).find("正在准备登录服务器...."), std::string::npos) << ChildTexts(login);
  PostClick(FindChildByText(login, "Button", "退出"));
  ASSERT_TRUE(p.Ended(20000));
  EXPECT_EQ(sys::ReadFileBytes(app.File("DataConfig\\" + aside[0])), Junk());
  EXPECT_TRUE(IsDatabaseOfOurs(path));
}

// Mend: a personal database that another program held open at start was blamed on "database
// settings", and it stayed unusable until the program was restarted. The box names the file
// and the cause and offers nothing to set aside; a "登陆" once the other program has let go
// opens it and logs in.
TEST(DamagedMachine, MendAPersonalDatabaseHeldByAnotherProgramIsNamedAndOpenedAtTheNextLogin) {
  AppFolder app;
  StandIns standIns;
  ASSERT_TRUE(standIns.Start(app, "127.0.0.154"));
  std::string path = app.File("DataConfig\\LocalConfig.mdb");
  CreateLocalDatabase(false, path, kDatabasePassword);
  // Opened by another program that shares it with nobody.
  HANDLE held = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Process p(app.Exe());
  std::string text;
  HWND box = WaitForMessageBox(p.Id(), text);
  ASSERT_NE(box, nullptr);
  EXPECT_NE(text.find(path + "\r\n文件被其他程序占用"), std::string::npos) << text;
  EXPECT_NE(text.find("点“登陆”即可再试"), std::string::npos) << text;
  EXPECT_EQ(text.find("损坏"), std::string::npos) << text;
  EXPECT_EQ(text.find("改名"), std::string::npos) << text;
  SaveWindowShot(box, Screenshots() + "personal-db-held.png");
  Answer(box, IDOK);
  HWND login = LoginWindow(p);
  ASSERT_NE(login, nullptr);
  ASSERT_TRUE(Idle(login));
  // Still held: the login says what stands in the way.
  TypeLogin(login, "10001", "demo");
  box = WaitForMessageBox(p.Id(), text);
  ASSERT_NE(box, nullptr);
  EXPECT_NE(text.find("无法登录：本地个人信息数据库系统不能使用"), std::string::npos) << text;
  EXPECT_NE(text.find("文件被其他程序占用"), std::string::npos) << text;
  Answer(box, IDOK);
  ASSERT_TRUE(Idle(login));
  CloseHandle(held);
  TypeLogin(login, "10001", "demo");
  HWND main = nullptr;
  EXPECT_TRUE(WaitFor([&] { return (main = FindVisibleWindow(p.Id(), "TMainFrm")) != nullptr; }, 20000));
  EXPECT_TRUE(standIns.server.IsOnline(10001));
  if (main) PostMessageA(main, WM_CLOSE, 0, 0);
  EXPECT_TRUE(p.Ended(20000));
  EXPECT_TRUE(SetAside(app).empty());
}
