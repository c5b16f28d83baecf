// "系统还原" end to end: Client backs up its personal database from its settings window,
// changes it, then ends and starts Dunmere, which puts the backup back; the next Client
// start has the backed-up data again and logs in.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <memory>

#include "platform/rtl/SysUtils.h"
#include "tests/client/ClientProcess.h"
#include "tests/client/StandIns.h"

using namespace client_test;

namespace {

HWND PhraseList(HWND settings) {
  return FindChild(settings, [](HWND h) { return ClassOf(h) == "ListBox"; });
}

int PhraseCount(HWND settings) { return (int)SendMessageA(PhraseList(settings), LB_GETCOUNT, 0, 0); }

// Adds a quick phrase on the settings window's first page.
void AddPhrase(HWND settings, const std::string& phrase) {
  HWND edit = FindChild(settings, [](HWND h) {
    return sys::SameText(ClassOf(h), "Edit") && IsWindowVisible(h) && !(GetWindowLongA(h, GWL_STYLE) & ES_READONLY);
  });
  ASSERT_NE(edit, nullptr);
  int before = PhraseCount(settings);
  SendMessageA(edit, WM_SETTEXT, 0, (LPARAM)phrase.c_str());
  PostClick(FindChildByText(settings, "Button", "添加"));
  EXPECT_TRUE(WaitFor([&] { return PhraseCount(settings) == before + 1; })) << phrase;
}

bool ListHolds(HWND list, const std::string& text) {
  return SendMessageA(list, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)text.c_str()) != LB_ERR;
}

struct DunmereWindow {
  DWORD pid = 0;
  HWND window = nullptr;
};

BOOL CALLBACK FindDunmere(HWND h, LPARAM lp) {
  auto* found = reinterpret_cast<DunmereWindow*>(lp);
  if (!IsWindowVisible(h) || ClassOf(h) != "TDataBackFrm" || TextOf(h) != "还原个人配置信息") return TRUE;
  found->window = h;
  GetWindowThreadProcessId(h, &found->pid);
  return FALSE;
}

// The file's last-written time, or 0 when it is not there.
uint64_t WrittenAt(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA info{};
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &info)) return 0;
  return (uint64_t)info.ftLastWriteTime.dwHighDateTime << 32 | info.ftLastWriteTime.dwLowDateTime;
}

// "系统备份" from the settings window: 确定, and either the question it asks before replacing
// the backup `file` (its text in `asked`, answered with `answer`) or none; then until a new
// backup is in place (unless the answer was no). False when it did not come.
bool BackUp(const Process& client, HWND settings, const std::string& file, std::string& asked, int answer = IDYES) {
  asked.clear();
  ClickEntry(settings, kBackup);
  HWND backup = VisibleWindowOf(client.Id(), "TDataBackFrm");
  if (!backup) return false;
  uint64_t before = WrittenAt(file);
  testing_support::PumpFor(50);  // a new backup gets a later time
  PostClick(FindChildByText(backup, "Button", "确定"));
  HWND box = WaitForMessageBox(client.Id(), asked, 3000);
  if (box) {
    PostMessageA(box, WM_COMMAND, answer, 0);
    WaitFor([&] { return !IsWindow(box); });
  }
  bool made = true;
  if (answer == IDYES) {
    HWND bar = FindChild(backup, [](HWND h) { return ClassOf(h) == "msctls_progress32"; });
    made = WaitFor([&] { return WrittenAt(file) != before; }, 20000) &&
           WaitFor([&] { return SendMessageA(bar, PBM_GETPOS, 0, 0) == 0; });
  } else {
    testing_support::PumpFor(1000);
  }
  PostClick(FindChildByText(backup, "Button", "取消"));
  return WaitFor([&] { return !IsWindowVisible(backup); }) && made;
}

}  // namespace

// Mend: an empty personal database was made again without a word even beside a whole
// backup, and the next "系统备份" replaced the only good copy with the new, empty one. Now one
// box says so and how to restore, the user still logs in, and while the database is the one
// made again "系统备份" asks before it replaces the whole backup, naming its date; once the
// user has said yes, backups overwrite without asking again. An ordinary backup never asks.
TEST(ClientRestore, MendAnEmptyDatabaseBesideAWholeBackupIsToldAndTheBackupAsksBeforeReplacingIt) {
  AppFolder app{true};
  StandIns standIns;
  ASSERT_TRUE(standIns.Start(app, "127.0.0.155"));
  std::string backupFile = app.File("Bak\\LocalConfig.mdb"), personal = app.File("DataConfig\\LocalConfig.mdb");
  std::string asked;
  {
    Process client(app.Exe());
    HWND login = nullptr;
    HWND settings = OpenSettings(client, login);
    ASSERT_NE(settings, nullptr);
    AddPhrase(settings, "备份里的短语");
    ASSERT_TRUE(BackUp(client, settings, backupFile, asked));
    EXPECT_EQ(asked, "") << "an ordinary backup asks nothing";
    ASSERT_TRUE(sys::FileExists(backupFile));
    PostClick(FindChildByText(settings, "Button", "取消"));
    ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(settings); }));
    PostClick(FindChildByText(login, "Button", "退出"));
    ASSERT_TRUE(client.Ended(20000));
  }
  const std::string whole = sys::ReadFileBytes(backupFile);
  sys::WriteFileBytes(personal, "");  // what a crash leaves

  Process client(app.Exe());
  std::string told;
  HWND box = WaitForMessageBox(client.Id(), told);
  ASSERT_NE(box, nullptr);
  EXPECT_NE(told.find("个人信息数据库文件是空的"), std::string::npos) << told;
  EXPECT_NE(told.find(personal), std::string::npos) << told;
  EXPECT_NE(told.find("已重新建立"), std::string::npos) << told;
  EXPECT_NE(told.find(backupFile), std::string::npos) << told;
  EXPECT_NE(told.find("完好，可以用它还原：请在登录窗口点“系统设置”，选“系统还原”。"), std::string::npos) << told;
  SaveWindowShot(box, Screenshots() + "empty-personal-db-with-backup.png");
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  WaitFor([&] { return !IsWindow(box); });

  HWND login = nullptr;
  HWND settings = OpenSettings(client, login);
  ASSERT_NE(settings, nullptr);
  ASSERT_TRUE(BackUp(client, settings, backupFile, asked, IDNO));
  EXPECT_NE(asked.find("当前的个人信息数据库是程序重新建立的"), std::string::npos) << asked;
  EXPECT_NE(asked.find("备份文件创建日期["), std::string::npos) << asked;
  EXPECT_NE(asked.find("确认要用当前的个人信息数据库覆盖这个备份吗?"), std::string::npos) << asked;
  EXPECT_TRUE(sys::ReadFileBytes(backupFile) == whole) << "the backup was replaced after a no";
  ASSERT_TRUE(BackUp(client, settings, backupFile, asked, IDYES));
  EXPECT_NE(asked.find("备份文件创建日期["), std::string::npos) << asked;
  EXPECT_FALSE(sys::ReadFileBytes(backupFile) == whole) << "a yes replaces it";
  ASSERT_TRUE(BackUp(client, settings, backupFile, asked));
  EXPECT_EQ(asked, "") << "confirmed once, the backup is an ordinary one again";
  PostClick(FindChildByText(settings, "Button", "取消"));
  ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(settings); }));

  TypeLogin(login, "10001", "demo");
  HWND main = VisibleWindowOf(client.Id(), "TMainFrm");
  ASSERT_NE(main, nullptr) << "the user logs in with the database made again";
  EXPECT_TRUE(standIns.server.IsOnline(10001));
  PostMessageA(main, WM_CLOSE, 0, 0);
  EXPECT_TRUE(client.Ended(20000));
}

TEST(ClientRestore, SystemRestoreEndsClientAndDunmereBringsBackTheBackedUpData) {
  AppFolder app{true};
  ASSERT_TRUE(CopyFileA((BinFolder() + "Dunmere.exe").c_str(), app.File("Dunmere.exe").c_str(), FALSE));
  StandIns standIns;
  ASSERT_TRUE(standIns.Start(app, "127.0.0.31"));

  // First run: a phrase, the backup, a second phrase, then "系统还原".
  {
    Process client(app.Exe());
    HWND login = nullptr;
    HWND settings = OpenSettings(client, login);
    ASSERT_NE(settings, nullptr);
    AddPhrase(settings, "备份前保存的短语");

    ClickEntry(settings, kBackup);
    HWND backup = VisibleWindowOf(client.Id(), "TDataBackFrm");
    ASSERT_NE(backup, nullptr);
    PostClick(FindChildByText(backup, "Button", "确定"));
    ASSERT_TRUE(WaitFor([&] { return sys::FileExists(app.File("Bak\\LocalConfig.mdb")); }));
    HWND bar = FindChild(backup, [](HWND h) { return ClassOf(h) == "msctls_progress32"; });
    // The bar goes back to 0 when the backup is complete.
    testing_support::PumpFor(500);
    EXPECT_TRUE(WaitFor([&] { return SendMessageA(bar, PBM_GETPOS, 0, 0) == 0; }));
    PostClick(FindChildByText(backup, "Button", "取消"));
    ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(backup); }));

    AddPhrase(settings, "备份后才加的短语");
    ClickEntry(settings, kRestore);
    ASSERT_TRUE(client.Ended(20000)) << "Client ends for the restore";
  }

  DunmereWindow tool;
  WaitFor([&] {
    EnumWindows(FindDunmere, reinterpret_cast<LPARAM>(&tool));
    return tool.window != nullptr;
  }, 20000);
  ASSERT_NE(tool.window, nullptr) << "Client started Dunmere";
  HANDLE toolProcess = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, tool.pid);
  ASSERT_NE(toolProcess, nullptr);
  PostClick(FindChildByText(tool.window, "Button", "确定"));
  std::string question;
  HWND box = WaitForMessageBox(tool.pid, question);
  ASSERT_NE(box, nullptr);
  EXPECT_NE(question.find("确认要执行还原操作吗?"), std::string::npos) << question;
  PostMessageA(box, WM_COMMAND, IDYES, 0);
  WaitFor([&] { return !IsWindow(box); });
  // The database it replaced is kept, and the tool says where.
  std::string kept;
  box = WaitForMessageBox(tool.pid, kept);
  ASSERT_NE(box, nullptr);
  EXPECT_NE(kept.find("原来的个人配置文件没有删除，已改名保存为"), std::string::npos) << kept;
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  bool ended = WaitFor([&] { return WaitForSingleObject(toolProcess, 0) == WAIT_OBJECT_0; }, 20000);
  if (!ended) TerminateProcess(toolProcess, 1);
  CloseHandle(toolProcess);
  ASSERT_TRUE(ended) << "Dunmere ends after the restore";

  // Next run: the phrase from before the backup is there, the later one is gone, and the
  // user logs in.
  Process client(app.Exe());
  HWND login = nullptr;
  HWND settings = OpenSettings(client, login);
  ASSERT_NE(settings, nullptr);
  EXPECT_TRUE(ListHolds(PhraseList(settings), "备份前保存的短语"));
  EXPECT_FALSE(ListHolds(PhraseList(settings), "备份后才加的短语"));
  PostClick(FindChildByText(settings, "Button", "取消"));
  ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(settings); }));
  TypeLogin(login, "10001", "demo");
  HWND main = VisibleWindowOf(client.Id(), "TMainFrm");
  ASSERT_NE(main, nullptr) << "logged in with the restored data";
  EXPECT_TRUE(standIns.server.IsOnline(10001));
  PostMessageA(main, WM_CLOSE, 0, 0);
  EXPECT_TRUE(client.Ended(20000));
}
