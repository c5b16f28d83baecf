// Opening and creating the two local databases at start: a first start, an older file that
// lacks tables and columns, and files that cannot be opened.
#include <gtest/gtest.h>
#include <algorithm>
#include <windows.h>
#include <sqlite3.h>

#include "core/CleanClose.h"
#include "core/DamagedDatabase.h"
#include "core/FileAside.h"
#include "core/LocalDbOpen.h"
#include "core/uDataOperate.h"
#include "core/uDatabase.h"
#include "core/uSettings.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/forms/Forms.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "tests/data/DataFixtures.h"
#include "tests/data/FullDisk.h"

using datatest::RawExec;
using datatest::RawRows;
using Rows = std::vector<std::string>;

namespace {

using Start = datatest::StartedProgram;

// A database file of ours with only the tables a test makes by hand.
void MakeBareFile(const std::string& path, const std::string& password = "mbqe274#") {
  sys::ForceDirectories(sys::ExtractFilePath(path));
  TDbConnection::CreateDatabase(DatabaseConnectionString(path, password));
}

const Rows kPersonalTables = {"ChatMsg",    "DomainCallDate", "JsScriptPath", "NetBackRecord",
                              "SelfConfig", "SelfInfo",       "ShortMessage"};
const Rows kPhrases = {"我现在正忙，请稍候", "请留下您的联系方式，email或者电话", "谢谢您的建议",
                       "感谢您的咨询，请问还有什么需要帮忙的吗？"};

Rows UserTables(const std::string& path) {
  return RawRows(path,
                 "select name from sqlite_master where type='table' and name not like 'sqlite%' and name not like "
                 "'MSys%' order by name collate nocase");
}

}  // namespace

TEST(LocalDatabases, FirstStartCreatesBothFilesWithTablesAndSeeds) {
  Start s;
  ASSERT_FALSE(sys::DirectoryExists(s.folder.File("DataConfig")));
  s.Run();
  EXPECT_TRUE(SystemDb.Opened);
  EXPECT_TRUE(PersonalDb.Opened);
  EXPECT_EQ(SystemDb.ConnectionString,
            "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + s.System() + ";Jet OLEDB:Database Password=mbqe274#;");
  EXPECT_EQ(SystemDb.Caption, "系统数据库系统");
  EXPECT_EQ(PersonalDb.Caption, "个人信息数据库系统");
  EXPECT_TRUE(s.folder.dialogs.calls.empty());
  EXPECT_TRUE(s.folder.LogTexts().empty());

  std::string web = std::string("http://") + kServiceWebHost;
  EXPECT_EQ(UserTables(s.System()), (Rows{"config", "HostList"}));
  EXPECT_EQ(
      RawRows(s.System(), "select Id, SectionName, KeyName, KeyValue from config order by Id"),
      (Rows{"1|SeoUrl|QueryUrl|" + web + "/chaxun.asp?domain=", "2|SeoUrl|Domainurl|" + web + "/whois.asp?domain=",
            "3|SeoUrl|EditUserInfoUrl|" + web + "/user_admin.asp", "4|Link|LinkUserUrl|" + web + "/user_admin.asp"}));
  EXPECT_EQ(RawRows(s.System(), "select HostName, HostDescription from HostList order by Id"),
            (Rows{std::string(kServiceWebHost) + "|网通线路", std::string(kLocalLineAddress) + "|本地线路",
                  std::string(kSecondLineHost) + "|双线路"}));

  EXPECT_EQ(UserTables(s.Personal()), kPersonalTables);
  EXPECT_EQ(RawRows(s.Personal(), "select KeyName, KeyValue, KeyValue1 from SelfConfig"), (Rows{"Line|网通线路|"}));
  EXPECT_EQ(RawRows(s.Personal(), "select ShortWord from ShortMessage order by Id"), kPhrases);
  EXPECT_EQ(RawRows(s.Personal(), "select name from pragma_table_info('NetBackRecord')"),
            (Rows{"Id", "EnterpriseId", "NetSiteName", "NetSiteAddress", "UserName", "UserPass", "PostDate",
                  "NetUrlType", "Port"}));

  // What the start routine reads from them.
  EXPECT_EQ(SeoQueryUrl, web + "/chaxun.asp?domain=");
  EXPECT_EQ(DomainQueryUrl, web + "/whois.asp?domain=");
  ASSERT_EQ(ShortWords->Count(), 4);
  EXPECT_EQ((*ShortWords)[3], kPhrases[3]);
  EXPECT_EQ(DomainName, "");
  EXPECT_EQ(HintDateNumber, 0);

  // A second start finds everything in place and adds nothing.
  s.Run();
  EXPECT_EQ(RawRows(s.System(), "select count(*) from config"), Rows{"4"});
  EXPECT_EQ(RawRows(s.Personal(), "select count(*) from ShortMessage"), Rows{"4"});
  EXPECT_EQ(ShortWords->Count(), 4);
}

TEST(LocalDatabases, AnOlderFileGetsItsMissingTablesAndColumns) {
  Start s;
  MakeBareFile(s.System());
  RawExec(s.System(),
          "CREATE TABLE HostList (Id INTEGER PRIMARY KEY AUTOINCREMENT, HostName varchar(50), HostDescription "
          "varchar(50));"
          "INSERT INTO HostList (HostName, HostDescription) VALUES ('127.0.0.1', '网通线路')");
  MakeBareFile(s.Personal());
  RawExec(s.Personal(),
          "CREATE TABLE JsScriptPath (Id INTEGER PRIMARY KEY AUTOINCREMENT, JsScriptFile varchar(50));"
          "INSERT INTO JsScriptPath (JsScriptFile) VALUES ('a.js'), ('b.js');"
          // Names that differ only in case count as present: no phrases are added here.
          "CREATE TABLE SHORTMESSAGE (Id INTEGER PRIMARY KEY AUTOINCREMENT, ShortWord varchar(50));"
          "INSERT INTO SHORTMESSAGE (ShortWord) VALUES ('mine');"
          "CREATE TABLE selfinfo (Id INTEGER PRIMARY KEY AUTOINCREMENT, Username, Userpass, IsSave, "
          "HistoryLoginName, JsScript)");
  s.Run();
  ASSERT_TRUE(SystemDb.Opened);
  ASSERT_TRUE(PersonalDb.Opened);

  std::string web = std::string("http://") + kServiceWebHost;
  EXPECT_EQ(RawRows(s.System(), "select KeyValue from config order by Id limit 1"),
            Rows{web + ":8018/chaxun.asp?domain="});
  EXPECT_EQ(RawRows(s.System(), "select count(*) from config"), Rows{"4"});
  EXPECT_EQ(RawRows(s.System(), "select HostName from HostList"), Rows{"127.0.0.1"});

  EXPECT_EQ(UserTables(s.Personal()), (Rows{"ChatMsg", "DomainCallDate", "JsScriptPath", "NetBackRecord", "SelfConfig",
                                            "selfinfo", "SHORTMESSAGE"}));
  EXPECT_EQ(RawRows(s.Personal(), "select Id, JsScriptFile, EnterpriseNumber is null from JsScriptPath order by Id"),
            (Rows{"1|a.js|1", "2|b.js|1"}));
  EXPECT_EQ(RawRows(s.Personal(), "select ShortWord from ShortMessage"), Rows{"mine"});
  // SelfConfig came new and empty: the server line reads as empty.
  EXPECT_EQ(RawRows(s.Personal(), "select count(*) from SelfConfig"), Rows{"0"});
  std::string line = "unchanged";
  s.data->ReadLineConfig(line);
  EXPECT_EQ(line, "unchanged");
  EXPECT_EQ(s.data->GetAddress(), "");
}

namespace {

// A whole file of ours of some 13 pages; its bytes.
std::string FilledFile(const std::string& p) {
  MakeBareFile(p);
  RawExec(p, "CREATE TABLE Filler (Id INTEGER PRIMARY KEY, Text varchar(250));"
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
             "INSERT INTO Filler (Text) SELECT printf('%0200d', i) FROM n");
  return datatest::ReadBytes(p);
}

// Files that are there but are not a whole database of ours.
struct Damage {
  const char* what;
  void (*make)(const std::string& path);
};
const Damage kDamaged[] = {
    {"random bytes",
     [](const std::string& p) {
       std::string noise;
       for (int i = 0; i < 4096; ++i) noise += (char)((i * 131 + 17) % 256);
       datatest::WriteBytes(p, noise);
     }},
    {"wrong password", [](const std::string& p) { MakeBareFile(p, "other"); }},
    // Its first pages (password, table list) are sound; a later page is not.
    {"a damaged page past the first ones",
     [](const std::string& p) {
       std::string bytes = FilledFile(p);
       ASSERT_GT(bytes.size(), 8u * 4096);
       for (size_t i = bytes.size() - 4096; i < bytes.size(); ++i) bytes[i] = (char)(i * 7 + 3);
       datatest::WriteBytes(p, bytes);
     }},
    // What a copy cut short leaves: the first half of a whole file.
    {"half a file",
     [](const std::string& p) {
       std::string bytes = FilledFile(p);
       datatest::WriteBytes(p, bytes.substr(0, bytes.size() / 2));
     }},
};

// The files of the DataConfig folder other than the two databases: what was set aside.
Rows SetAside(const Start& s) {
  Rows names;
  WIN32_FIND_DATAA f;
  HANDLE h = FindFirstFileA(s.folder.File("DataConfig\\*.damaged-*").c_str(), &f);
  if (h == INVALID_HANDLE_VALUE) return names;
  do names.push_back(f.cFileName);
  while (FindNextFileA(h, &f));
  FindClose(h);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// Mend: an empty file, what a crash or a full disk leaves of one being made, was not made
// again as a missing one is: the start said the database could not be opened, every time.
TEST(LocalDatabases, MendAnEmptyFileCountsAsMissingAndIsMadeAgain) {
  Start s;
  sys::ForceDirectories(s.folder.File("DataConfig"));
  datatest::WriteBytes(s.System(), "");
  datatest::WriteBytes(s.Personal(), "");
  s.Run();
  EXPECT_TRUE(SystemDb.Opened);
  EXPECT_TRUE(PersonalDb.Opened);
  EXPECT_TRUE(s.folder.dialogs.calls.empty());
  EXPECT_TRUE(s.folder.LogTexts().empty());
  EXPECT_EQ(RawRows(s.System(), "select count(*) from HostList"), Rows{"3"});
  EXPECT_EQ(RawRows(s.Personal(), "select KeyValue from SelfConfig"), Rows{"网通线路"});
  EXPECT_EQ(ShortWords->Count(), 4);
}

// Mend: a damaged system database kept the program from its query addresses and its server
// lines for good, with a message about "database settings" the user cannot change. It holds
// only what the program writes when it makes it: it is set aside whole and made again.
TEST(LocalDatabases, MendADamagedSystemDatabaseIsSetAsideAndMadeAgain) {
  for (const Damage& d : kDamaged) {
    SCOPED_TRACE(d.what);
    testing_support::FixedClock clock;
    clock.now = dt::Encode({2026, 12, 12, 9, 5, 7});
    seams::ScopedSeam<seams::IClock> clockSeam(&clock);
    Start s;
    sys::ForceDirectories(s.folder.File("DataConfig"));
    d.make(s.System());
    std::string before = datatest::ReadBytes(s.System());
    s.Run();
    EXPECT_TRUE(SystemDb.Opened);
    EXPECT_TRUE(PersonalDb.Opened);
    EXPECT_EQ(RawRows(s.System(), "select count(*) from config"), Rows{"4"});
    EXPECT_EQ(RawRows(s.System(), "select count(*) from HostList"), Rows{"3"});
    EXPECT_EQ(SeoQueryUrl, std::string("http://") + kServiceWebHost + "/chaxun.asp?domain=");
    ASSERT_EQ(SetAside(s), Rows{"LocalDb.damaged-20261212-090507.mdb"});
    EXPECT_EQ(datatest::ReadBytes(s.folder.File("DataConfig\\LocalDb.damaged-20261212-090507.mdb")), before);
    ASSERT_EQ(s.folder.dialogs.calls.size(), 1u);
    const auto& told = s.folder.dialogs.calls[0];
    EXPECT_EQ(told.caption, "系统提示");
    EXPECT_EQ(told.text, "系统数据库文件已损坏，无法打开：\r\n" + s.System() +
                             "\r\n\r\n它只保存程序自己写入的设置，已改名为\r\n" +
                             s.folder.File("DataConfig\\LocalDb.damaged-20261212-090507.mdb") + "\r\n保存，并重新建立。");
  }
}

// Mend: a damaged personal database was reported as a problem of "database settings", and the
// login then blamed the server. The message names the file and what the user can do; without
// a whole backup the user may set it aside (kept whole) and start with a new one.
TEST(LocalDatabases, MendADamagedPersonalDatabaseIsKeptAndSetAsideOnlyWhenTheUserSaysSo) {
  for (const Damage& d : kDamaged) {
    for (int answer : {IDNO, IDYES}) {
      SCOPED_TRACE(std::string(d.what) + (answer == IDYES ? ", set aside" : ", kept"));
      Start s;
      sys::ForceDirectories(s.folder.File("DataConfig"));
      d.make(s.Personal());
      std::string before = datatest::ReadBytes(s.Personal());
      s.folder.dialogs.answers = {answer};
      s.Run();
      EXPECT_TRUE(SystemDb.Opened);
      ASSERT_EQ(s.folder.dialogs.calls.size(), 1u);
      const auto& asked = s.folder.dialogs.calls[0];
      EXPECT_EQ(asked.flags, (unsigned)(MB_YESNO | MB_ICONWARNING));
      EXPECT_EQ(asked.text.find("个人信息数据库文件已损坏，无法打开：\r\n" + s.Personal() + "\r\n\r\n没有可用来还原的完好备份。"), 0u)
          << asked.text;
      if (answer == IDNO) {
        EXPECT_FALSE(PersonalDb.Opened);
        EXPECT_NE(PersonalDb.Failure, "");
        EXPECT_EQ(datatest::ReadBytes(s.Personal()), before);
        EXPECT_TRUE(SetAside(s).empty());
        EXPECT_EQ(s.folder.LogTexts(), Rows{"本地个人数据库读取出错"});
      } else {
        EXPECT_TRUE(PersonalDb.Opened);
        EXPECT_EQ(RawRows(s.Personal(), "select KeyValue from SelfConfig"), Rows{"网通线路"});
        Rows aside = SetAside(s);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_NE(asked.text.find(s.folder.File("DataConfig\\" + aside[0])), std::string::npos);
        EXPECT_EQ(datatest::ReadBytes(s.folder.File("DataConfig\\" + aside[0])), before);
      }
    }
  }
}

// With a whole backup the way back is the restore tool: the message says so, and the file
// stays as it is for it.
TEST(LocalDatabases, MendADamagedPersonalDatabaseWithAWholeBackupPointsToTheRestore) {
  Start s;
  s.Run();
  s.data.reset();
  sys::ForceDirectories(s.folder.File("Bak"));
  ASSERT_TRUE(CopyFileA(s.Personal().c_str(), s.folder.File("Bak\\LocalConfig.mdb").c_str(), FALSE));
  kDamaged[0].make(s.Personal());
  std::string before = datatest::ReadBytes(s.Personal());
  s.folder.dialogs.calls.clear();
  s.Run();
  EXPECT_FALSE(PersonalDb.Opened);
  EXPECT_EQ(datatest::ReadBytes(s.Personal()), before);
  EXPECT_TRUE(SetAside(s).empty());
  ASSERT_EQ(s.folder.dialogs.calls.size(), 1u);
  EXPECT_EQ(s.folder.dialogs.calls[0].flags, (unsigned)(MB_OK | MB_ICONWARNING));
  EXPECT_NE(s.folder.dialogs.calls[0].text.find("完好，可以用它还原：请在登录窗口点“系统设置”，选“系统还原”。"),
            std::string::npos);
  EXPECT_NE(PersonalDb.Failure.find("系统还原"), std::string::npos);
}

// The whole-file check runs before anything is added: a damaged file that lacks tables gets
// none (the Part's check adds missing tables to an existing file; a damaged one is left).
TEST(LocalDatabases, CheckLocalDatabaseAddsTheMissingTablesToAWholeFileAndNothingToADamagedOne) {
  testing_support::TempDir dir;
  std::string whole = dir.File("whole.mdb"), damaged = dir.File("damaged.mdb");
  MakeBareFile(whole);
  CheckLocalDatabase(false, whole, kDatabasePassword);
  EXPECT_EQ(UserTables(whole), kPersonalTables);
  EXPECT_EQ(RawRows(whole, "select count(*) from ShortMessage"), Rows{"4"});
  EXPECT_EQ(RawRows(whole, "select count(*) from SelfConfig"), Rows{"0"});

  kDamaged[2].make(damaged);
  std::string before = datatest::ReadBytes(damaged);
  CheckLocalDatabase(false, damaged, kDatabasePassword);
  CheckLocalDatabase(true, damaged, kDatabasePassword);
  EXPECT_EQ(datatest::ReadBytes(damaged), before);
}

namespace {

// Writes noise over the last page of a file, keeping its size and its header: damage that
// only a reading of every page finds.
void DamageLastPage(const std::string& path) {
  std::string bytes = datatest::ReadBytes(path);
  ASSERT_GT(bytes.size(), 4u * 4096);
  for (size_t i = bytes.size() - 4096; i < bytes.size(); ++i) bytes[i] = (char)(i * 7 + 3);
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD put = 0;
  SetFilePointer(h, (LONG)(bytes.size() - 4096), nullptr, FILE_BEGIN);
  WriteFile(h, bytes.data() + bytes.size() - 4096, 4096, &put, nullptr);
  CloseHandle(h);
}

FILETIME LastWrite(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA a{};
  GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &a);
  return a.ftLastWriteTime;
}

// A personal database with a little history, as a run that ended normally leaves it.
void StartedAndEndedNormally(Start& s) {
  s.Run();
  ASSERT_TRUE(PersonalDb.Opened);
  for (int i = 0; i < 300; ++i) {
    TChatRecord r;
    r.ChatDate = dt::Now();
    r.ChatMsg = "line " + std::to_string(i) + std::string(180, 'x');
    r.FriendNumber = std::to_string(10002 + i % 3);
    ASSERT_TRUE(s.data->SaveChatMsg(r));
  }
  s.data.reset();
  NoteCleanClose(s.Personal());
  ASSERT_TRUE(UnchangedSinceCleanClose(s.Personal()));
  // The next start is another run's: nothing is open yet.
  SystemDb = PersonalDb = TDatabaseInfo{};
}

}  // namespace

// The start reads the personal database page by page only when it changed since a run ended
// normally with it: damage written into it afterwards is still found, set aside and told.
TEST(LocalDatabases, ADamagedPersonalDatabaseIsFoundWhenItChangedSinceANormalEnd) {
  Start s;
  StartedAndEndedNormally(s);
  // The file system's clock may tick coarsely: the damage comes a tick later.
  Sleep(50);
  DamageLastPage(s.Personal());
  std::string before = datatest::ReadBytes(s.Personal());
  s.folder.dialogs.calls.clear();
  s.folder.dialogs.answers = {IDYES};
  s.Run();
  ASSERT_EQ(s.folder.dialogs.calls.size(), 1u);
  EXPECT_EQ(s.folder.dialogs.calls[0].text.find("个人信息数据库文件已损坏，无法打开：\r\n" + s.Personal()), 0u);
  EXPECT_TRUE(PersonalDb.Opened);
  Rows aside = SetAside(s);
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(datatest::ReadBytes(s.folder.File("DataConfig\\" + aside[0])), before);
  EXPECT_EQ(RawRows(s.Personal(), "select count(*) from ChatMsg"), Rows{"0"});
}

// A file exactly as a normal end left it is not read page by page: damage that changed
// neither its size, its last write nor its header goes unseen at the start. (Only another
// program that restores the time of its writes can leave such damage.) The start itself
// leaves the file as it found it, so the note stays good for the next start.
TEST(LocalDatabases, APersonalDatabaseUnchangedSinceANormalEndIsNotReadWhole) {
  Start s;
  StartedAndEndedNormally(s);
  FILETIME written = LastWrite(s.Personal());
  DamageLastPage(s.Personal());
  HANDLE h = CreateFileA(s.Personal().c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &written));
  CloseHandle(h);
  ASSERT_TRUE(UnchangedSinceCleanClose(s.Personal()));
  s.folder.dialogs.calls.clear();
  s.Run();
  EXPECT_TRUE(PersonalDb.Opened);
  EXPECT_TRUE(s.folder.dialogs.calls.empty());
  s.data.reset();
  EXPECT_TRUE(UnchangedSinceCleanClose(s.Personal()));
}

// A file from before the chat history had its index gets it at the start and keeps its
// rows; the history of a partner is then read through it.
TEST(LocalDatabases, AnOlderPersonalDatabaseGetsTheChatMsgIndexAndKeepsItsRows) {
  Start s;
  MakeBareFile(s.Personal());
  RawExec(s.Personal(),
          "CREATE TABLE ChatMsg (Id INTEGER PRIMARY KEY AUTOINCREMENT, ChatDate varchar(50), ChatMsg varchar(250), "
          "FriendNumber varchar(10));"
          "INSERT INTO ChatMsg (ChatDate, ChatMsg, FriendNumber) VALUES ('2001-01-01', 'old', '10002'), "
          "('9999-12-31', 'one', '10002'), ('9999-12-31', 'two', '10003'), ('9999-12-31', 'three', '10002')");
  s.Run();
  ASSERT_TRUE(PersonalDb.Opened);
  EXPECT_EQ(RawRows(s.Personal(), "select name from sqlite_master where type='index' and tbl_name='ChatMsg' and sql "
                                  "is not null"),
            Rows{"ChatMsgFriendDate"});
  EXPECT_EQ(RawRows(s.Personal(), "select Id, ChatDate, ChatMsg, FriendNumber from ChatMsg order by Id"),
            (Rows{"1|2001-01-01|old|10002", "2|9999-12-31|one|10002", "3|9999-12-31|two|10003",
                  "4|9999-12-31|three|10002"}));
  std::vector<TChatRecord> msgs;
  s.data->ReadChatMsg("10002", msgs);
  Rows texts;
  for (const auto& m : msgs) texts.push_back(m.ChatMsg);
  EXPECT_EQ(texts, (Rows{"one", "three"}));
  // A first start makes it with the table.
  Start fresh;
  fresh.Run();
  EXPECT_EQ(RawRows(fresh.Personal(), "select sql from sqlite_master where name='ChatMsgFriendDate'"),
            Rows{"CREATE INDEX ChatMsgFriendDate ON ChatMsg (FriendNumber, ChatDate)"});
}

// Mend: the table listing used to wait 15 s for a locked file before the 5 s test
// connection waited again, so a locked file stalled the start for about 20 s.
TEST(LocalDatabases, MendALockedFileIsGivenUpWithinTheTestConnectionsTime) {
  datatest::ProgramFolder folder;
  std::string path = folder.File("DataConfig\\LocalConfig.mdb");
  MakeBareFile(path);
  // Another program is writing to the file and holds it locked.
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open_v2(sys::AnsiToUtf8(path).c_str(), &holder, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  TDatabaseInfo db;
  db.Path = path;
  db.Password = kDatabasePassword;
  DWORD start = GetTickCount();
  bool opened = OpenOrCreateDatabase(db);
  DWORD took = GetTickCount() - start;
  sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  EXPECT_FALSE(opened);
  EXPECT_FALSE(db.Opened);
  EXPECT_FALSE(db.Damaged);
  ASSERT_EQ(folder.dialogs.calls.size(), 1u);
  // Mend: the message names the file and the cause (it said only "check the settings").
  EXPECT_EQ(folder.dialogs.calls[0].text.find("连接本地数据库出错,请检查数据库设置!\r\n\r\n" + path + "\r\n文件被其他程序占用"), 0u)
      << folder.dialogs.calls[0].text;
  EXPECT_GE(took, 4000u);  // it did wait for the lock
  EXPECT_LT(took, 9000u) << "waited " << took << " ms";
  // Once the lock is gone, the same file opens and gets its tables.
  EXPECT_TRUE(OpenOrCreateDatabase(db));
  EXPECT_EQ(UserTables(path), kPersonalTables);
}

// Mend: a personal database that another program held at start stayed unusable until the
// program was restarted. The login opens it again once it is free, quietly, and the data
// module reads from it; a damaged one is not tried again.
TEST(LocalDatabases, MendAFileHeldAtStartIsOpenedAgainOnceFree) {
  Start s;
  s.Run();
  s.data.reset();
  s.folder.dialogs.calls.clear();
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open_v2(sys::AnsiToUtf8(s.Personal()).c_str(), &holder, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  ShortWords->Clear();
  PersonalDb = TDatabaseInfo{};  // as a new run finds it
  s.Run();
  EXPECT_FALSE(PersonalDb.Opened);
  EXPECT_EQ(s.folder.dialogs.calls.size(), 1u);
  EXPECT_NE(PersonalDb.Failure.find("文件被其他程序占用"), std::string::npos) << PersonalDb.Failure;
  EXPECT_EQ(ShortWords->Count(), 0);
  sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  EXPECT_TRUE(ReopenLocalDatabase(PersonalDb));
  EXPECT_TRUE(PersonalDb.Opened);
  EXPECT_EQ(s.folder.dialogs.calls.size(), 1u) << "the second opening is quiet";
  EXPECT_EQ(ShortWords->Count(), 4);
  std::string line;
  s.data->ReadLineConfig(line);
  EXPECT_EQ(line, "网通线路");

  PersonalDb.Opened = false;
  PersonalDb.Damaged = true;
  EXPECT_FALSE(ReopenLocalDatabase(PersonalDb));
}

// Mend: an empty personal database was made again without a word even beside a whole backup,
// and the next backup replaced the only good copy. Now one box says so and where the restore
// is; the new database is marked as made again (for the backup window), and the user logs in.
TEST(LocalDatabases, MendAnEmptyPersonalDatabaseBesideAWholeBackupSaysItCanBeRestored) {
  for (bool withBackup : {true, false}) {
    SCOPED_TRACE(withBackup ? "whole backup" : "no backup");
    Start s;
    s.Run();
    s.data.reset();
    std::string backup = s.folder.File("Bak\\LocalConfig.mdb");
    if (withBackup) {
      sys::ForceDirectories(s.folder.File("Bak"));
      ASSERT_TRUE(CopyFileA(s.Personal().c_str(), backup.c_str(), FALSE));
    }
    datatest::WriteBytes(s.Personal(), "");
    s.folder.dialogs.calls.clear();
    s.Run();
    EXPECT_TRUE(PersonalDb.Opened);
    EXPECT_TRUE(PersonalDb.Remade);
    EXPECT_TRUE(IsRemadeDatabase(s.Personal()));
    EXPECT_EQ(RawRows(s.Personal(), "select KeyValue from SelfConfig"), Rows{"网通线路"});
    if (!withBackup) {
      EXPECT_TRUE(s.folder.dialogs.calls.empty());
      continue;
    }
    ASSERT_EQ(s.folder.dialogs.calls.size(), 1u);
    const auto& told = s.folder.dialogs.calls[0];
    EXPECT_EQ(told.flags, (unsigned)(MB_OK | MB_ICONWARNING));
    EXPECT_EQ(told.text.find("个人信息数据库文件是空的"), 0u) << told.text;
    for (const std::string& part : {s.Personal(), std::string("已重新建立"), backup,
                                    std::string("完好，可以用它还原：请在登录窗口点“系统设置”，选“系统还原”。")})
      EXPECT_NE(told.text.find(part), std::string::npos) << part << "\n" << told.text;
    ForgetRemadeDatabase(s.Personal());
    EXPECT_FALSE(IsRemadeDatabase(s.Personal()));
  }
}

// Mend: a database made anew beside the journal of the file that was there before (removed
// or renamed without it) lost that journal to the new file's first opening. It is set aside.
TEST(LocalDatabases, MendAJournalWithoutItsFileIsSetAsideBeforeANewFileIsMade) {
  testing_support::FixedClock clock;
  clock.now = dt::Encode({2026, 12, 13, 7, 0, 1});
  seams::ScopedSeam<seams::IClock> clockSeam(&clock);
  Start s;
  sys::ForceDirectories(s.folder.File("DataConfig"));
  datatest::WriteBytes(s.Personal() + "-journal", "the journal of a file set aside");
  s.Run();
  EXPECT_TRUE(PersonalDb.Opened);
  EXPECT_FALSE(sys::FileExists(s.Personal() + "-journal"));
  EXPECT_EQ(datatest::ReadBytes(s.folder.File("DataConfig\\LocalConfig.damaged-20261213-070001.mdb-journal")),
            "the journal of a file set aside");
  EXPECT_FALSE(PersonalDb.Remade) << "a missing file is made, not made again";
}

// Mend: the system database's box said it was made again even when that failed.
TEST(LocalDatabases, MendADamagedSystemDatabaseThatCannotBeMadeAgainSaysSo) {
  Start s;
  sys::ForceDirectories(s.folder.File("DataConfig"));
  kDamaged[0].make(s.System());
  std::string before = datatest::ReadBytes(s.System());
  {
    datatest::FullDisk disk(0);
    s.Run();
  }
  EXPECT_FALSE(SystemDb.Opened);
  ASSERT_GE(s.folder.dialogs.calls.size(), 1u);
  const std::string& told = s.folder.dialogs.calls[0].text;
  EXPECT_EQ(told.find("系统数据库文件已损坏，无法打开："), 0u) << told;
  EXPECT_NE(told.find("但新的数据库没能建立（磁盘空间已满）"), std::string::npos) << told;
  EXPECT_EQ(told.find("并重新建立"), std::string::npos) << told;
  Rows aside = SetAside(s);
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(datatest::ReadBytes(s.folder.File("DataConfig\\" + aside[0])), before);
  EXPECT_FALSE(sys::FileExists(s.System()));
}

// What a file that could not be opened is told to the user by, for SQLite's results that say
// nothing of damage; none of them is offered to be set aside.
TEST(LocalDatabases, MendAFileThatOnlyCannotBeOpenedNowIsNamedByItsCause) {
  struct Case {
    int code;
    const char* said;
  } cases[] = {
      {5, "文件被其他程序占用"},  {6, "文件被其他程序占用"}, {8, "文件或文件夹只读，无法写入"},
      {14, "文件或它的日志文件无法打开（只读、没有权限或被占用）"}, {3, "没有访问这个文件的权限"},
      {13, "磁盘空间已满"},
  };
  for (const Case& c : cases) {
    EDatabaseError e("engine text", c.code);
    EXPECT_FALSE(e.Damaged()) << c.code;
    EXPECT_EQ(OpenFailureReason(e), c.said) << c.code;
  }
  EXPECT_EQ(OpenFailureReason(EDatabaseError("engine text", 1)), "engine text");
}

// When a file is set aside, its journal goes with it, or neither moves.
TEST(LocalDatabases, MendASetAsideFileTakesItsJournalOrStays) {
  struct Case {
    const char* what;
    bool journal, holdJournal, holdFile, moved;
  } cases[] = {
      {"no journal", false, false, false, true},
      {"with its journal", true, false, false, true},
      {"journal held", true, true, false, false},
      {"file held", true, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TempDir dir;
    std::string file = dir.File("a.mdb"), aside = dir.File("a.old.mdb");
    datatest::WriteBytes(file, "file");
    if (c.journal) datatest::WriteBytes(file + "-journal", "journal");
    auto hold = [](const std::string& path) {
      return CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    };
    HANDLE held = c.holdJournal ? hold(file + "-journal") : c.holdFile ? hold(file) : INVALID_HANDLE_VALUE;
    bool moved = SetAsideFile(file, aside);
    DWORD error = GetLastError();
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    EXPECT_EQ(moved, c.moved);
    std::string there = c.moved ? aside : file, gone = c.moved ? file : aside;
    EXPECT_EQ(datatest::ReadBytes(there), "file");
    EXPECT_FALSE(sys::FileExists(gone));
    EXPECT_EQ(sys::FileExists(there + "-journal"), c.journal);
    EXPECT_FALSE(sys::FileExists(gone + "-journal"));
    if (!c.moved) {
      EXPECT_EQ(error, (DWORD)ERROR_SHARING_VIOLATION);
    }
  }
}

TEST(LocalDatabases, AFileThatCannotBeMadeIsReportedByTheOpenStep) {
  Start s;
  datatest::WriteBytes(s.folder.File("DataConfig"), "a file where the folder should be");
  s.Run();
  EXPECT_FALSE(SystemDb.Opened);
  EXPECT_FALSE(PersonalDb.Opened);
  EXPECT_EQ(s.folder.dialogs.calls.size(), 2u);
  EXPECT_EQ(s.folder.LogTexts(), (Rows{"本地系统数据库读取出错", "本地个人数据库读取出错"}));
}

// Mend: the path went into the connection string as it is, so a program folder named
// "Karv;Client" cut it at the ';': both databases went into one file "Karv" beside it.
TEST(LocalDatabases, MendAProgramFolderWithASemicolonKeepsItsDatabasesInIt) {
  datatest::ProgramFolder folder;
  std::string program = folder.File("Karv;Client");
  ASSERT_TRUE(sys::ForceDirectories(program));
  SystemDb = PersonalDb = TDatabaseInfo{};
  ShortWords = std::make_unique<TStringList>();
  TOwned<TData> data(CreateForm<TData>(nullptr));
  Data = data.get();
  StartLocalDatabases(program);
  EXPECT_TRUE(SystemDb.Opened);
  EXPECT_TRUE(PersonalDb.Opened);
  EXPECT_TRUE(folder.dialogs.calls.empty());
  EXPECT_FALSE(sys::FileExists(folder.File("Karv")));
  EXPECT_EQ(UserTables(program + "\\DataConfig\\LocalDb.mdb"), (Rows{"config", "HostList"}));
  EXPECT_EQ(UserTables(program + "\\DataConfig\\LocalConfig.mdb"), kPersonalTables);
  EXPECT_EQ(ShortWords->Count(), 4);
  std::string line;
  data->ReadLineConfig(line);
  EXPECT_EQ(line, "网通线路");
  data.reset();
  ShortWords.reset();
}

// Mend: a disk that filled up while a first start made its databases left a file with some
// tables and no seed rows; it opened, and the next start only added the missing tables, so
// the server line stayed empty for good. Wherever the disk fills, there is now either a whole
// file or none, and a file that is not whole is reported by the open step.
TEST(LocalDatabases, MendADiskFillingUpDuringCreationLeavesAWholeFileOrNone) {
  int fills = 0;
  for (int64_t room = 0;; room += 3072) {
    SCOPED_TRACE("bytes left: " + std::to_string(room));
    Start s;
    bool filled;
    {
      datatest::FullDisk disk(room);
      s.Run();
      filled = disk.Filled();
    }
    for (const std::string& path : {s.System(), s.Personal()})
      EXPECT_FALSE(sys::FileExists(path + "-journal")) << path;
    bool systemWhole = sys::FileExists(s.System()) && UserTables(s.System()) == Rows({"config", "HostList"}) &&
                       RawRows(s.System(), "select count(*) from config") == Rows{"4"} &&
                       RawRows(s.System(), "select count(*) from HostList") == Rows{"3"};
    bool personalWhole = sys::FileExists(s.Personal()) && UserTables(s.Personal()) == kPersonalTables &&
                         RawRows(s.Personal(), "select count(*) from SelfConfig") == Rows{"1"} &&
                         RawRows(s.Personal(), "select count(*) from ShortMessage") == Rows{"4"};
    EXPECT_TRUE(systemWhole || !sys::FileExists(s.System()));
    EXPECT_TRUE(personalWhole || !sys::FileExists(s.Personal()));
    EXPECT_EQ(SystemDb.Opened, systemWhole);
    EXPECT_EQ(PersonalDb.Opened, personalWhole);
    if (!filled) {
      EXPECT_TRUE(systemWhole && personalWhole);
      break;
    }
    ++fills;
    // The next start, with room again, makes what is missing whole.
    s.Run();
    EXPECT_EQ(UserTables(s.Personal()), kPersonalTables);
    EXPECT_EQ(RawRows(s.Personal(), "select KeyValue from SelfConfig"), Rows{"网通线路"});
    EXPECT_EQ(RawRows(s.System(), "select count(*) from HostList"), Rows{"3"});
    if (HasFailure()) break;
  }
  EXPECT_GT(fills, 4);
}

// Mend: a creation that fails because the file is there after all (another start made it
// since its absence was seen) leaves that file alone; only a file this creation made and
// could not finish is removed.
TEST(LocalDatabases, MendACreationThatFindsTheFileMadeMeanwhileLeavesItAlone) {
  Start s;
  s.Run();
  ASSERT_TRUE(PersonalDb.Opened);
  s.data.reset();  // nothing holds the file open
  RawExec(s.Personal(), "INSERT INTO ShortMessage (ShortWord) VALUES ('mine')");
  CreateLocalDatabase(false, s.Personal(), kDatabasePassword);
  ASSERT_TRUE(sys::FileExists(s.Personal()));
  EXPECT_EQ(RawRows(s.Personal(), "select count(*) from ShortMessage"), Rows{"5"});
}

// Mend: the check pass made a missing table and then its seed rows one by one; a disk that
// filled up between them left the table with part of its rows or none, and as the table was
// then present no later start added them. A table comes now with all its rows or not at all.
TEST(LocalDatabases, MendADiskFillingUpDuringTheCheckLeavesNoTableWithoutItsRows) {
  int fills = 0;
  for (int64_t room = 0;; room += 1024) {
    SCOPED_TRACE("bytes left: " + std::to_string(room));
    Start s;
    MakeBareFile(s.System());
    MakeBareFile(s.Personal());
    bool filled;
    {
      datatest::FullDisk disk(room);
      s.Run();
      filled = disk.Filled();
    }
    Rows tables = UserTables(s.System());
    for (const auto& [table, rows] : {std::pair{"config", "4"}, std::pair{"HostList", "3"}}) {
      if (std::find(tables.begin(), tables.end(), table) != tables.end()) {
        EXPECT_EQ(RawRows(s.System(), std::string("select count(*) from ") + table), Rows{rows}) << table;
      }
    }
    tables = UserTables(s.Personal());
    if (std::find(tables.begin(), tables.end(), "ShortMessage") != tables.end()) {
      EXPECT_EQ(RawRows(s.Personal(), "select count(*) from ShortMessage"), Rows{"4"});
    }
    if (!filled) break;
    ++fills;
    s.Run();
    EXPECT_EQ(RawRows(s.System(), "select count(*) from config"), Rows{"4"});
    EXPECT_EQ(RawRows(s.System(), "select count(*) from HostList"), Rows{"3"});
    EXPECT_EQ(RawRows(s.Personal(), "select count(*) from ShortMessage"), Rows{"4"});
    if (HasFailure()) break;
  }
  EXPECT_GT(fills, 4);
}

// Mend: names were compared exactly, but the database's own compare without regard to case:
// a column spelled in another case was "missing", its ALTER failed at every start, and the
// tables after it were never checked.
TEST(LocalDatabases, MendFieldExistsComparesNamesWithoutRegardToCase) {
  testing_support::TempDir dir;
  std::string path = dir.File("f.mdb");
  MakeBareFile(path);
  RawExec(path, "CREATE TABLE t (Id INTEGER PRIMARY KEY, JsScriptFile)");
  TDbConnection c(nullptr);
  c.SetConnectionString(DatabaseConnectionString(path, "mbqe274#"));
  TDbQuery q(nullptr);
  q.SetConnection(&c);
  q.SQL().Add("select * from t where 1=0");
  q.Open();
  EXPECT_TRUE(FieldExists(q, "JsScriptFile"));
  EXPECT_TRUE(FieldExists(q, "jsscriptfile"));
  EXPECT_TRUE(FieldExists(q, "ID"));
  EXPECT_FALSE(FieldExists(q, "EnterpriseNumber"));

  // At start: the column in another case is present, and the tables after it are checked.
  Start s;
  MakeBareFile(s.Personal());
  RawExec(s.Personal(), "CREATE TABLE JsScriptPath (id INTEGER PRIMARY KEY AUTOINCREMENT, jsscriptfile varchar(50), "
                        "ENTERPRISENUMBER varchar(10))");
  s.Run();
  ASSERT_TRUE(PersonalDb.Opened);
  EXPECT_EQ(UserTables(s.Personal()), kPersonalTables);
  EXPECT_EQ(RawRows(s.Personal(), "select count(*) from ShortMessage"), Rows{"4"});
  EXPECT_TRUE(s.folder.LogTexts().empty());
}
