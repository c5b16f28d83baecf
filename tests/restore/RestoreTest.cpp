// The restore tool end to end: the real Dunmere.exe in a program folder of its own, driven
// through its window and its message boxes from outside, and with Client.exe, which starts it
// from its settings window.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <memory>
#include <vector>

#include "client/uBackUp.h"
#include "core/PersonalDbCheck.h"
#include "core/uDatabase.h"
#include "core/uSettings.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/forms/FormReader.h"
#include "platform/rtl/Seams.h"
#include "platform/rtl/SysUtils.h"
#include "skin/SkinData.h"
#include "tests/client/ClientProcess.h"
#include "tests/client/LocalDbQuery.h"
#include "tests/support/TestApplication.h"

using namespace client_test;

namespace {

void Exec(const std::string& path, const std::string& sql, const std::string& word = "") {
  LocalDbQuery db(path, sql);
  if (!word.empty()) db.query.SetParam("W", word);
  db.query.ExecSQL();
}

// A personal database holding the quick phrase `phrase` besides the seeds, padded with
// `padMegabytes` of chat rows.
void MakePersonalDb(const std::string& path, const std::string& phrase, int padMegabytes = 0) {
  sys::ForceDirectories(sys::ExtractFilePath(path));
  CreateLocalDatabase(false, path, kDatabasePassword);
  Exec(path, "insert into ShortMessage (ShortWord) values (:W)", phrase);
  for (int i = 0; i < padMegabytes; ++i) Exec(path, "insert into ChatMsg (ChatMsg) values (zeroblob(1048576))");
}

std::vector<std::string> Phrases(const std::string& path) {
  LocalDbQuery db(path, "select ShortWord from ShortMessage order by Id");
  TDbQuery& q = db.query;
  q.Open();
  std::vector<std::string> words;
  for (; !q.Eof(); q.Next()) words.push_back(q.Fields(0).AsString());
  return words;
}

bool Holds(const std::vector<std::string>& words, const std::string& w) {
  return std::find(words.begin(), words.end(), w) != words.end();
}

std::string Bytes(const std::string& path) { return sys::FileExists(path) ? sys::ReadFileBytes(path) : "<none>"; }

// A program folder with Dunmere.exe (and Client.exe beside it, as installed).
struct ToolFolder {
  AppFolder app{true};
  ToolFolder() { EXPECT_TRUE(CopyFileA((BinFolder() + "Dunmere.exe").c_str(), app.File("Dunmere.exe").c_str(), FALSE)); }
  std::string Db(const std::string& name = "LocalConfig.mdb") const { return app.File("DataConfig\\" + name); }
  std::string Backup() const { return app.File("Bak\\LocalConfig.mdb"); }
};

// A running Dunmere and its window.
struct Tool {
  std::unique_ptr<Process> process;
  HWND window = nullptr;

  explicit Tool(const ToolFolder& f) : process(std::make_unique<Process>(f.app.File("Dunmere.exe"))) {
    window = WaitForWindow(process->Id(), "TDataBackFrm");
    WaitFor([&] { return window && IsWindowVisible(window); });
  }
  HWND Button(const std::string& text) const { return FindChildByText(window, "Button", text); }
  void Ok() const { PostClick(Button("确定")); }
  // Waits for a message box, answers it with `id` and gives its texts; saves what it looks
  // like under the name `shot` when one is given.
  std::string Answer(int id, const std::string& shot = "", int waitMs = 15000) const {
    std::string text;
    HWND box = WaitForMessageBox(process->Id(), text, waitMs);
    if (!box) return "<no box>";
    if (!shot.empty()) {
      testing_support::PumpFor(700);
      SaveWindowShot(box, Screenshots() + shot);
    }
    PostMessageA(box, WM_COMMAND, id, 0);
    WaitFor([&] { return !IsWindow(box); });
    return text;
  }
  bool Running() { return !process->Ended(300); }
  // OK, Yes to the question, and then until the bar has moved: the copy runs.
  bool ConfirmAndWaitForTheCopy() const {
    Ok();
    Answer(IDYES);
    HWND bar = FindChild(window, [](HWND h) { return ClassOf(h) == "msctls_progress32"; });
    return bar && WaitFor([&] { return SendMessageA(bar, PBM_GETPOS, 0, 0) > 0; }, 20000);
  }
};

// A program folder whose personal database holds one phrase, and Dunmere running there.
struct ToolWorld {
  ToolFolder f;
  std::string db;
  std::unique_ptr<Tool> tool;
  ToolWorld() {
    MakePersonalDb(f.Db(), "现在的短语");
    db = Bytes(f.Db());
  }
  Tool& Start() {
    tool = std::make_unique<Tool>(f);
    return *tool;
  }
};

const char* kNotSound = "备份文件已损坏或不是个人配置文件";

// The database files set aside in DataConfig (journals not counted), in lower case.
std::vector<std::string> KeptAside(const ToolFolder& f) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA(f.Db("*.old-*").c_str(), &fd);
  for (BOOL more = h != INVALID_HANDLE_VALUE; more; more = FindNextFileA(h, &fd)) {
    std::string name = sys::LowerCase(fd.cFileName);
    if (name.find("-journal") == std::string::npos) names.push_back(name);
  }
  if (h != INVALID_HANDLE_VALUE) FindClose(h);
  return names;
}

}  // namespace

TEST(Dunmere, IsAWindowsGuiProgramForTheMachineOfTheTests) {
  std::string exe = sys::ReadFileBytes(BinFolder() + "Dunmere.exe");
  ASSERT_GT(exe.size(), 0x200u);
  auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(exe.data());
  ASSERT_EQ(dos->e_magic, IMAGE_DOS_SIGNATURE);
  auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(exe.data() + dos->e_lfanew);
  ASSERT_EQ(nt->Signature, IMAGE_NT_SIGNATURE);
  // PE32 on i686 (the programs' own target), PE32+ on x86_64.
  EXPECT_EQ(nt->FileHeader.Machine, sizeof(void*) == 4 ? IMAGE_FILE_MACHINE_I386 : IMAGE_FILE_MACHINE_AMD64);
  EXPECT_EQ(nt->OptionalHeader.Magic, sizeof(void*) == 4 ? IMAGE_NT_OPTIONAL_HDR32_MAGIC : IMAGE_NT_OPTIONAL_HDR64_MAGIC);
  EXPECT_EQ(nt->OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

TEST(Dunmere, TheRestoreWindowCarriesTheBuiltInSkin) {
  testing_support::TestApplication();
  RegisterFormsClasses();
  RegisterSkinData();
  DataBackMode = 1;
  TOwned<TDataBackFrm> f(CreateForm<TDataBackFrm>(nullptr));
  EXPECT_EQ(f->Caption(), "还原个人配置信息");
  EXPECT_EQ(f->btnClose->Caption(), "取消");
  auto* skin = dynamic_cast<TSkinData*>(f->FindComponent("SkinData1"));
  ASSERT_NE(skin, nullptr);
  EXPECT_TRUE(skin->Active());
  EXPECT_EQ(skin->DisableTag(), 99);
  EXPECT_EQ(skin->SkinControls(), kAllSkinControls & ~(SkinSet(skMenuItem) | SkinSet(skReportForms)));
  EXPECT_EQ(skin->SkinFormtype(), TSkinFormType::sfMainform);
  EXPECT_FALSE(skin->NoSkin());  // the packed skin loaded
  f->Show();
  EXPECT_EQ(f->lblPostion->Caption(), "还原进度");
  EXPECT_EQ(f->lblWaitBackup->Caption(), "准备还原");
  f->Close();
  DataBackMode = 0;
}

// Mend: "备份文件不存在" came with the question mark, as if it asked something.
TEST(Dunmere, MendAMissingBackupIsToldWithTheErrorIcon) {
  testing_support::TestApplication();
  RegisterFormsClasses();
  RegisterSkinData();
  ASSERT_FALSE(sys::FileExists(BinFolder() + "Bak\\LocalConfig.mdb"));
  testing_support::ScriptedDialogs dialogs;
  seams::ScopedSeam<seams::IDialogs> seam(&dialogs);
  DataBackMode = 1;
  TOwned<TDataBackFrm> f(CreateForm<TDataBackFrm>(nullptr));
  f->Show();
  f->btnBackUpClick(nullptr);
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].text, "备份文件不存在");
  EXPECT_EQ(dialogs.calls[0].caption, "系统提示");
  EXPECT_EQ(dialogs.calls[0].flags, (unsigned)(MB_OK | MB_ICONERROR));
  f->Close();
  DataBackMode = 0;
}

TEST(Dunmere, OnlyAWholePersonalDatabaseCountsAsABackup) {
  testing_support::TempDir dir;
  std::string good = dir.File("good.mdb"), system = dir.File("system.mdb");
  MakePersonalDb(good, "短语", 1);
  CreateLocalDatabase(true, system, kDatabasePassword);
  std::string whole = sys::ReadFileBytes(good);
  struct Case {
    const char* name;
    std::string bytes;
    bool sound;
  } cases[] = {
      {"whole", whole, true},
      {"empty", "", false},
      {"text", "not a database at all\r\n", false},
      {"system database", sys::ReadFileBytes(system), false},
      {"first half", whole.substr(0, whole.size() / 2), false},
      {"zeroed middle", whole.substr(0, 8192) + std::string(whole.size() - 16384, '\0') + whole.substr(whole.size() - 8192),
       false},
  };
  for (const Case& c : cases) {
    std::string path = dir.File("backup.mdb");
    sys::WriteFileBytes(path, c.bytes);
    EXPECT_EQ(IsPersonalDatabaseFile(path), c.sound) << c.name;
    EXPECT_EQ(sys::ReadFileBytes(path), c.bytes) << c.name << ": the check changed the file";
  }
  EXPECT_FALSE(IsPersonalDatabaseFile(dir.File("missing.mdb")));
}

TEST(Dunmere, AConfirmedRestoreReplacesTheDatabaseAndTheToolEnds) {
  for (bool withDataConfig : {false, true}) {
    SCOPED_TRACE(withDataConfig ? "over an existing database" : "no DataConfig folder");
    ToolFolder f;
    MakePersonalDb(f.Backup(), "备份里的短语");
    if (withDataConfig) {
      MakePersonalDb(f.Db(), "现在的短语");
      sys::WriteFileBytes(f.Db("LocalConfig.mdb-journal"), "left by a program that died");
    }
    Tool tool(f);
    ASSERT_NE(tool.window, nullptr);
    EXPECT_EQ(TextOf(tool.window), "还原个人配置信息");
    if (withDataConfig) {
      SetForegroundWindow(tool.window);
      testing_support::PumpFor(700);  // the skinned frame and the controls have painted
      SaveWindowShot(tool.window, Screenshots() + "dunmere.bmp");
    }
    std::string before = Bytes(f.Db());
    tool.Ok();
    std::string question = tool.Answer(IDYES, withDataConfig ? "dunmere-question.bmp" : "");
    EXPECT_NE(question.find("备份文件创建日期["), std::string::npos) << question;
    EXPECT_NE(question.find("执行还原操作将会覆盖个人配置文件。"), std::string::npos) << question;
    EXPECT_NE(question.find("确认要执行还原操作吗?"), std::string::npos) << question;
    if (withDataConfig) {
      // Mend: the database it replaced is kept beside it, and the user learns where.
      std::string told = tool.Answer(IDOK, "dunmere-kept.bmp");
      auto kept = KeptAside(f);
      ASSERT_EQ(kept.size(), 1u) << told;
      EXPECT_NE(told.find("还原完成。原来的个人配置文件没有删除，已改名保存为"), std::string::npos) << told;
      EXPECT_NE(sys::LowerCase(told).find(sys::LowerCase(f.Db(kept[0]))), std::string::npos) << told;
      EXPECT_EQ(Bytes(f.Db(kept[0])), before);
      EXPECT_EQ(Bytes(f.Db(kept[0] + "-journal")), "left by a program that died");
    }
    ASSERT_TRUE(tool.process->Ended(15000)) << "the tool ends by itself";
    EXPECT_EQ(tool.process->ExitCode(), 0u);
    EXPECT_EQ(Bytes(f.Db()), Bytes(f.Backup()));
    EXPECT_TRUE(Holds(Phrases(f.Db()), "备份里的短语"));
    EXPECT_FALSE(sys::FileExists(f.Db("LocalConfig.mdb-journal")));
  }
}

// Mend: the restore renamed the backup over a damaged database, and whatever the damaged
// file held that the backup lacked was gone. Now it is set aside, whole, with its journal.
TEST(Dunmere, MendARestoreOverADamagedDatabaseSetsItAside) {
  ToolFolder f;
  MakePersonalDb(f.Backup(), "备份里的短语");
  sys::ForceDirectories(f.app.File("DataConfig"));
  std::string damaged = Bytes(f.Backup());
  damaged = damaged.substr(0, damaged.size() / 2);
  sys::WriteFileBytes(f.Db(), damaged);
  sys::WriteFileBytes(f.Db("LocalConfig.mdb-journal"), "the damaged file's journal");
  Tool tool(f);
  ASSERT_NE(tool.window, nullptr);
  tool.Ok();
  tool.Answer(IDYES);
  std::string told = tool.Answer(IDOK);
  ASSERT_TRUE(tool.process->Ended(15000));
  auto kept = KeptAside(f);
  ASSERT_EQ(kept.size(), 1u) << told;
  EXPECT_EQ(kept[0].rfind("localconfig.old-", 0), 0u) << kept[0];
  EXPECT_NE(sys::LowerCase(told).find(sys::LowerCase(f.Db(kept[0]))), std::string::npos) << told;
  EXPECT_TRUE(Bytes(f.Db(kept[0])) == damaged);
  EXPECT_EQ(Bytes(f.Db(kept[0] + "-journal")), "the damaged file's journal");
  EXPECT_TRUE(Holds(Phrases(f.Db()), "备份里的短语"));
  EXPECT_FALSE(sys::FileExists(f.Db("LocalConfig.mdb-journal")));
}

TEST(Dunmere, WithoutABackupOrAfterNoNothingChangesAndTheToolStaysOpen) {
  ToolWorld w;
  const ToolFolder& f = w.f;
  const std::string& db = w.db;
  Tool& tool = w.Start();
  ASSERT_NE(tool.window, nullptr);
  tool.Ok();
  std::string text = tool.Answer(IDOK);
  EXPECT_NE(text.find("备份文件不存在"), std::string::npos) << text;
  EXPECT_NE(text.find("系统提示"), std::string::npos) << text;
  EXPECT_TRUE(tool.Running());

  MakePersonalDb(f.Backup(), "备份里的短语");
  std::string backup = Bytes(f.Backup());
  tool.Ok();
  text = tool.Answer(IDNO);
  EXPECT_NE(text.find("确认要执行还原操作吗?"), std::string::npos) << text;
  EXPECT_TRUE(tool.Running());
  EXPECT_EQ(Bytes(f.Db()), db);
  EXPECT_EQ(Bytes(f.Backup()), backup);

  PostClick(tool.Button("取消"));
  EXPECT_TRUE(tool.process->Ended(10000)) << "取消 ends the tool";
  EXPECT_EQ(Bytes(f.Db()), db);
}

TEST(Dunmere, TheSkinnedCaptionsCloseButtonEndsTheTool) {
  // The window has a system menu, so its skinned caption keeps a close button: 28 x 22 at
  // 32 pixels from the right edge, 4 down. A click on it ends the tool.
  ToolWorld w;
  Tool& tool = w.Start();
  ASSERT_NE(tool.window, nullptr);
  EXPECT_TRUE(GetWindowLongA(tool.window, GWL_STYLE) & WS_CAPTION);
  ASSERT_TRUE(WaitFor([&] { return SendMessageA(tool.window, 0x3504, 0, 0) == 1; })) << "skinned";
  // The press and release go to the window as the system hands them over, with the hit
  // code the window gives the point. The pointer rests there too (the suite holds the
  // desktop's pointer): the skin's hover timer reads it and would release a button the
  // pointer has left.
  // The skin follows the pointer over an active window only, and a suite running beside
  // this one may activate a window of its own in between: the click is tried again then.
  bool ended = false;
  for (int attempt = 0; attempt < 3 && !ended; ++attempt) {
    SetForegroundWindow(tool.window);
    testing_support::PumpFor(300);
    RECT r{};
    ASSERT_TRUE(GetWindowRect(tool.window, &r));
    SetCursorPos(r.right - 32 + 14, r.top + 15);
    LPARAM at = MAKELPARAM(r.right - 32 + 14, r.top + 15);
    WPARAM hit = (WPARAM)SendMessageA(tool.window, WM_NCHITTEST, 0, at);
    EXPECT_EQ(hit, (WPARAM)HTCAPTION);
    PostMessageA(tool.window, WM_NCMOUSEMOVE, hit, at);
    PostMessageA(tool.window, WM_NCLBUTTONDOWN, hit, at);
    PostMessageA(tool.window, WM_NCLBUTTONUP, hit, at);
    ended = tool.process->Ended(attempt < 2 ? 3000 : 10000);
  }
  EXPECT_TRUE(ended) << "the close button ends the tool";
  EXPECT_EQ(Bytes(w.f.Db()), w.db);
}

TEST(Dunmere, AnEmptyOrDamagedBackupIsRefusedAndTheDatabaseStaysWhole) {
  ToolWorld w;
  const ToolFolder& f = w.f;
  Tool& tool = w.Start();
  ASSERT_NE(tool.window, nullptr);
  for (std::string bad : {std::string(), std::string("SQLite format 3") + std::string(5000, 'x')}) {
    sys::ForceDirectories(f.app.File("Bak"));
    sys::WriteFileBytes(f.Backup(), bad);
    tool.Ok();
    std::string text = tool.Answer(IDOK);
    EXPECT_NE(text.find(kNotSound), std::string::npos) << text;
    EXPECT_TRUE(tool.Running());
    EXPECT_EQ(Bytes(f.Db()), w.db);
    EXPECT_TRUE(IsWindowEnabled(tool.Button("确定")));
  }
}

TEST(Dunmere, WaitsForTheDatabaseToBeFreedAndGivesUpAfterAWhile) {
  ToolWorld w;
  const ToolFolder& f = w.f;
  const std::string& db = w.db;
  MakePersonalDb(f.Backup(), "备份里的短语");
  // Held as the database engine holds it, by a program that is still ending.
  auto hold = [&] {
    return CreateFileA(f.Db().c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
  };
  Tool& tool = w.Start();
  ASSERT_NE(tool.window, nullptr);

  HANDLE held = hold();
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  tool.Ok();
  tool.Answer(IDYES);
  testing_support::PumpFor(1500);
  EXPECT_TRUE(tool.Running());
  EXPECT_EQ(Bytes(f.Db()), db);
  EXPECT_FALSE(IsWindowEnabled(tool.Button("确定"))) << "no second restore while one waits";
  std::string text = tool.Answer(IDOK);  // about ten seconds on
  EXPECT_NE(text.find("个人配置文件正在被使用"), std::string::npos) << text;
  EXPECT_TRUE(IsWindowEnabled(tool.Button("确定")));
  EXPECT_EQ(Bytes(f.Db()), db);

  tool.Ok();
  tool.Answer(IDYES);
  testing_support::PumpFor(1000);
  CloseHandle(held);
  EXPECT_NE(tool.Answer(IDOK).find("已改名保存为"), std::string::npos);
  ASSERT_TRUE(tool.process->Ended(15000));
  EXPECT_TRUE(Holds(Phrases(f.Db()), "备份里的短语"));
  EXPECT_TRUE(Holds(Phrases(f.Db(KeptAside(f).at(0))), "现在的短语"));
}

// The old database's journal, set aside for the copy, is back beside it: a hot journal lost
// would leave the database unrolled at its next opening.
TEST(Dunmere, ClosingTheWindowDuringTheCopyLeavesTheOldDatabaseWhole) {
  ToolWorld w;
  const ToolFolder& f = w.f;
  const std::string& db = w.db;
  MakePersonalDb(f.Backup(), "备份里的短语", 48);
  std::string journal = f.Db("LocalConfig.mdb-journal");
  sys::WriteFileBytes(journal, "the old database's journal");
  Tool& tool = w.Start();
  ASSERT_NE(tool.window, nullptr);
  ASSERT_TRUE(tool.ConfirmAndWaitForTheCopy());
  EXPECT_FALSE(IsWindowEnabled(tool.Button("确定"))) << "OK waits for the copy";
  PostClick(tool.Button("取消"));
  ASSERT_TRUE(tool.process->Ended(15000));
  EXPECT_EQ(Bytes(f.Db()), db) << "the copy was cut short, so the database must be the old one";
  EXPECT_EQ(Bytes(journal), "the old database's journal");
  // No temporary copy or set-aside file is left beside it.
  std::vector<std::string> names;
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA(f.Db("*").c_str(), &fd);
  for (BOOL more = h != INVALID_HANDLE_VALUE; more; more = FindNextFileA(h, &fd))
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(sys::LowerCase(fd.cFileName));
  if (h != INVALID_HANDLE_VALUE) FindClose(h);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"localconfig.mdb", "localconfig.mdb-journal"}));
}

// The session ends during the copy, as the system ends it: every top-level window is asked
// and told, and the process is ended right after. The database is a whole one (the old one
// with its journal, or the restored one had the copy just finished, the old one then set
// aside with its journal), never a torn file or one that lost its journal.
TEST(Dunmere, MendTheSessionsEndDuringTheCopyLeavesAWholeDatabaseWithItsJournal) {
  ToolWorld w;
  const ToolFolder& f = w.f;
  MakePersonalDb(f.Backup(), "备份里的短语", 48);
  const std::string restored = Bytes(f.Backup());
  std::string journal = f.Db("LocalConfig.mdb-journal");
  sys::WriteFileBytes(journal, "the old database's journal");
  Tool& tool = w.Start();
  ASSERT_NE(tool.window, nullptr);
  ASSERT_TRUE(tool.ConfirmAndWaitForTheCopy());
  std::string report = RunTool("SessionEnder.exe", std::to_string(tool.process->Id()) + " end", 60000);
  EXPECT_EQ(report.rfind("exit 0\n", 0), 0u) << report;
  ASSERT_TRUE(tool.process->Ended(15000));
  // Told of the end, the tool may quit before the ender's TerminateProcess reaches it; either
  // way it ended at the session's end, not from a fault.
  EXPECT_TRUE(tool.process->ExitCode() == 0xE5u || tool.process->ExitCode() == 0u) << tool.process->ExitCode();
  const std::string now = Bytes(f.Db());
  ASSERT_TRUE(now == w.db || now == restored) << "a torn database of " << now.size() << " bytes";
  if (now == w.db) {
    EXPECT_EQ(Bytes(journal), "the old database's journal");
  } else {
    auto kept = KeptAside(f);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(Bytes(f.Db(kept[0] + "-journal")), "the old database's journal");
    EXPECT_FALSE(sys::FileExists(journal));
  }
}

TEST(Dunmere, ACopyThatFailsSaysSoAndTheToolStaysOpen) {
  ToolFolder f;
  MakePersonalDb(f.Backup(), "备份里的短语");
  // A file where the database's folder belongs: the copy cannot make its target.
  sys::WriteFileBytes(f.app.File("DataConfig"), "in the way");
  Tool tool(f);
  ASSERT_NE(tool.window, nullptr);
  tool.Ok();
  tool.Answer(IDYES);
  std::string text = tool.Answer(IDOK);
  EXPECT_NE(text.find("还原失败，个人配置文件没有改变。"), std::string::npos) << text;
  EXPECT_TRUE(tool.Running());
  EXPECT_TRUE(IsWindowEnabled(tool.Button("确定")));
  EXPECT_EQ(sys::ReadFileBytes(f.app.File("DataConfig")), "in the way");
}

// Mend: a database the user may not write was taken for one still in use: the tool waited
// ten seconds and then asked to end a Client that was not running, at every try. What the
// opening's error says of the file:
TEST(Dunmere, MendOnlyASharingOrLockViolationMeansTheDatabaseIsInUse) {
  struct Case {
    DWORD error;
    TDatabaseFile state;
  } cases[] = {
      {ERROR_SHARING_VIOLATION, TDatabaseFile::InUse}, {ERROR_LOCK_VIOLATION, TDatabaseFile::InUse},
      {ERROR_ACCESS_DENIED, TDatabaseFile::Denied},     {ERROR_FILE_NOT_FOUND, TDatabaseFile::Free},
      {ERROR_PATH_NOT_FOUND, TDatabaseFile::Free},
  };
  for (const Case& c : cases) EXPECT_EQ(DatabaseFileStateOf(c.error), c.state) << c.error;
}

// The same end to end, where the platform refuses the file: Wine lets root write a read-only
// file, but a folder where the file belongs is refused to everybody.
TEST(Dunmere, MendADatabaseThatMayNotBeWrittenIsSaidSoAtOnce) {
  int ran = 0;
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make, undo;
  } cases[] = {
      {"read-only", [](const std::string& db) { SetFileAttributesA(db.c_str(), FILE_ATTRIBUTE_READONLY); },
       [](const std::string& db) { SetFileAttributesA(db.c_str(), FILE_ATTRIBUTE_NORMAL); }},
      {"a folder in its place",
       [](const std::string& db) {
         DeleteFileA(db.c_str());
         CreateDirectoryA(db.c_str(), nullptr);
       },
       [](const std::string&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ToolWorld w;
    const ToolFolder& f = w.f;
    MakePersonalDb(f.Backup(), "备份里的短语");
    c.make(f.Db());
    HANDLE probe = CreateFileA(f.Db().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
      CloseHandle(probe);
      std::cout << "[ NOTE     ] " << c.name << ": this platform lets the user write it; not run\n";
      c.undo(f.Db());
      continue;
    }
    ++ran;
    std::string before = Bytes(f.Db());
    Tool& tool = w.Start();
    ASSERT_NE(tool.window, nullptr);
    tool.Ok();
    tool.Answer(IDYES);
    DWORD asked = GetTickCount();
    std::string text = tool.Answer(IDOK);
    EXPECT_LT(GetTickCount() - asked, 5000u) << "it waited for the file to be freed";
    EXPECT_NE(text.find("个人配置文件是只读的或没有写入权限"), std::string::npos) << text;
    EXPECT_TRUE(tool.Running());
    EXPECT_TRUE(IsWindowEnabled(tool.Button("确定")));
    c.undo(f.Db());
    EXPECT_TRUE(Bytes(f.Db()) == before) << "the database changed";
    PostClick(tool.Button("取消"));
    EXPECT_TRUE(tool.process->Ended(10000));
  }
  EXPECT_GT(ran, 0) << "no way of refusing the file ran on this platform";
}

// Mend: the old database's rollback journal was deleted after the copy without a look at the
// result; one that stayed was played into the restored database at its next opening. It goes
// with the old database now, and one that cannot follow it stops the restore at once.
TEST(Dunmere, MendAJournalThatCannotBeMovedStopsTheRestoreBeforeAnythingChanges) {
  ToolWorld w;
  const ToolFolder& f = w.f;
  MakePersonalDb(f.Backup(), "备份里的短语");
  std::string journal = f.Db("LocalConfig.mdb-journal");
  sys::WriteFileBytes(journal, "left by a program that died");
  // Another program holds it open and lets nobody delete or rename it.
  HANDLE held = CreateFileA(journal.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Tool& tool = w.Start();
  ASSERT_NE(tool.window, nullptr);
  tool.Ok();
  tool.Answer(IDYES);
  std::string text = tool.Answer(IDOK);
  CloseHandle(held);
  EXPECT_NE(text.find("个人配置文件的日志文件被其他程序占用"), std::string::npos) << text;
  EXPECT_TRUE(tool.Running());
  EXPECT_TRUE(Bytes(f.Db()) == w.db) << "the database changed";
  EXPECT_EQ(Bytes(journal), "left by a program that died");

  // Let go of, it goes with the old database.
  tool.Ok();
  tool.Answer(IDYES);
  tool.Answer(IDOK);  // where the old database went
  ASSERT_TRUE(tool.process->Ended(15000));
  EXPECT_TRUE(Holds(Phrases(f.Db()), "备份里的短语"));
  EXPECT_FALSE(sys::FileExists(journal));
  auto kept = KeptAside(f);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(Bytes(f.Db(kept[0] + "-journal")), "left by a program that died");
}

// A copy that cannot take the database's place at its end (another program opened the
// database meanwhile) leaves the old database and its journal where they were, and says why.
TEST(Dunmere, ACopyThatCannotTakeThePlaceLeavesTheOldDatabaseAndItsJournal) {
  ToolWorld w;
  const ToolFolder& f = w.f;
  MakePersonalDb(f.Backup(), "备份里的短语", 8);
  std::string journal = f.Db("LocalConfig.mdb-journal");
  sys::WriteFileBytes(journal, "the old database's journal");
  Tool& tool = w.Start();
  ASSERT_NE(tool.window, nullptr);
  ASSERT_TRUE(tool.ConfirmAndWaitForTheCopy());
  // Once the copy runs, another program opens the database and lets nobody replace it.
  HANDLE held = CreateFileA(f.Db().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // The copy runs at idle priority: on a loaded machine its 8 MB take a while.
  std::string text = tool.Answer(IDOK, "", 180000);
  CloseHandle(held);
  EXPECT_NE(text.find("还原失败，个人配置文件没有改变。"), std::string::npos) << text;
  EXPECT_NE(text.find("原因：文件被其他程序占用"), std::string::npos) << text;
  EXPECT_TRUE(Bytes(f.Db()) == w.db) << "the database changed";
  EXPECT_EQ(Bytes(journal), "the old database's journal");
  EXPECT_TRUE(KeptAside(f).empty());
}
