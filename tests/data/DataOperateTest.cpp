// Every operation of the data module over freshly created databases, with values that hold
// quotes and Chinese text, posting failures, and two data modules used one after the other.
#include <gtest/gtest.h>

#include <memory>

#include "core/uDataOperate.h"
#include "platform/forms/Forms.h"
#include "core/uDatabase.h"
#include "core/uSettings.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/StringList.h"
#include "tests/data/DataFixtures.h"
#include "tests/data/FullDisk.h"

using datatest::RawExec;
using datatest::RawRows;
using Rows = std::vector<std::string>;

namespace {

// Holds a single quote, double quotes and Chinese text, so every write and read path meets SQL
// quoting and character conversion at once.
const std::string kQuoted = "O'Brien \"网站\" 中文";

// JsScript is left at its default; only the four login fields are set.
TSelfInfo User(const char* name, const char* pass, const char* save, const char* history) {
  TSelfInfo u;
  u.Username = name;
  u.UserPass = pass;
  u.IsSave = save;
  u.HistoryLoginName = history;
  return u;
}

// clock_ is declared before clockSeam_, and clockSeam_ before p_, so the fixed clock is in place
// before the program is built. The members are destroyed in the reverse order: the program first,
// then the seam.
class DataModule : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fixed at 2026-12-10 15:30:00, so every date the data module writes, such as PostDate and
    // ChatDate, is known in advance.
    clock_.now = dt::Encode({2026, 12, 10, 15, 30, 0});
    p_.Run();
    ASSERT_TRUE(SystemDb.Opened && PersonalDb.Opened);
  }
  TData& D() { return *p_.data; }
  // Reads the personal database through SQLite directly, not through the data module.
  Rows Personal(const std::string& sql) { return RawRows(p_.Personal(), sql); }

  testing_support::FixedClock clock_;
  seams::ScopedSeam<seams::IClock> clockSeam_{&clock_};
  datatest::StartedProgram p_;
};

}  // namespace

TEST_F(DataModule, ReadConfigFindsTheRowBySectionAndKeyAndClosesItsQuery) {
  // A section and key holding quotes and Chinese text, stored raw, show that the lookup quotes
  // what it is given.
  RawExec(p_.System(), "INSERT INTO config (SectionName, KeyName, KeyValue) VALUES ('O''s', '中文键', 'v''1')");
  std::string web = std::string("http://") + kServiceWebHost;
  struct Case {
    const char *section, *key;
    std::string value;
  } cases[] = {
      {"SeoUrl", "Domainurl", web + "/whois.asp?domain="},
      {"seourl", "DOMAINURL", web + "/whois.asp?domain="},
      {"Link", "LinkUserUrl", web + "/user_admin.asp"},
      {"O's", "中文键", "v'1"},
      {"SeoUrl", "Nothing", ""},
      {"SeoUrl' or '1'='1", "QueryUrl", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(D().ReadConfig(c.section, c.key), c.value) << c.section << "/" << c.key;
    // ReadConfig shares the Adodb query, and each lookup must leave that query closed for the next
    // one.
    EXPECT_FALSE(D().Adodb->Active());
  }
}

TEST_F(DataModule, HostListAndAddressOfTheChosenLine) {
  std::vector<THostLine> lines;
  D().ReadHostList(lines);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].HostName, kServiceWebHost);
  EXPECT_EQ(lines[2].HostDescription, "双线路");

  EXPECT_EQ(D().GetAddress(), kServiceWebHost);
  // GetAddress returns the host of the HostList row whose description matches the saved line; a
  // description that no row has gives an empty address.
  D().SaveLineConfig1({"Line", "双线路"});
  EXPECT_EQ(D().GetAddress(), kSecondLineHost);
  D().SaveLineConfig1({"Line", "没有的线路"});
  EXPECT_EQ(D().GetAddress(), "");

  // With no rows the caller's list stays as it was.
  RawExec(p_.System(), "DELETE FROM HostList");
  D().ReadHostList(lines);
  EXPECT_EQ(lines.size(), 3u);
}

TEST_F(DataModule, GetAddressLogsAFailedOpenAndPassesTheError) {
  RawExec(p_.System(), "DROP TABLE HostList");
  // With the table gone, the error reaches the caller and exactly one log line names the method.
  EXPECT_ANY_THROW(D().GetAddress());
  Rows log = p_.folder.LogTexts();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("Tdata.GetAddress:string,出错"), std::string::npos);
}

// Mend: the first row was changed whatever its KeyName, so a line saved over a table whose
// first row is another setting was never read back (ReadLineConfig looks for "Line").
TEST_F(DataModule, MendSaveLineConfig1WritesTheRowOfItsKeyNameWhateverComesFirst) {
  // With SelfConfig empty, the save inserts the row.
  RawExec(p_.Personal(), "DELETE FROM SelfConfig");
  D().SaveLineConfig1({"Line", "本地线路"});
  EXPECT_EQ(Personal("select KeyName, KeyValue from SelfConfig"), Rows{"Line|本地线路"});

  RawExec(p_.Personal(),
          "DELETE FROM SelfConfig; INSERT INTO SelfConfig (KeyName, KeyValue) VALUES ('Other', 'x'), "
          "('Line', '网通线路')");
  D().SaveLineConfig1({"Line", "双线路"});
  // Ordered by Id: the Other row is untouched and the Line row is changed in place, with no new
  // row added.
  EXPECT_EQ(Personal("select KeyName, KeyValue from SelfConfig order by Id"), (Rows{"Other|x", "Line|双线路"}));
  std::string line;
  D().ReadLineConfig(line);
  EXPECT_EQ(line, "双线路");
}

TEST_F(DataModule, QuickReplyPhrasesAreAddedOnce) {
  D().SaveShorMessage(kQuoted);
  EXPECT_TRUE(D().SaveShorMessage(kQuoted));  // stored already
  D().SaveShorMessage("谢谢您的建议");
  D().SaveShorMessage("new phrase");
  D().SaveShorMessage("NEW PHRASE");  // text compares without regard to case
  TStringList list;
  list.Add("kept");
  D().ReadShortMessages(list);
  // The phrases are appended after "kept": the four seeded phrases, then kQuoted and "new phrase".
  // The repeated seed phrase and "NEW PHRASE" add nothing, so 1 + 4 + 2 = 7.
  ASSERT_EQ(list.Count(), 7);
  EXPECT_EQ(list[0], "kept");
  EXPECT_EQ(list[1], "我现在正忙，请稍候");
  EXPECT_EQ(list[5], kQuoted);
  EXPECT_EQ(list[6], "new phrase");
}

// Mend: a changed domain added a second row that ReadDomainHintDate (first row) never reads:
// the first row takes the change.
TEST_F(DataModule, MendSaveDomaniHintDateChangesTheFirstRowSoAChangedDomainTakesEffect) {
  // A fresh database has no row, so the globals keep their empty values.
  D().ReadDomainHintDate();
  EXPECT_EQ(DomainName, "");
  EXPECT_EQ(HintDateNumber, 0);
  D().SaveDomaniHintDate("a'b.com", 10);
  D().ReadDomainHintDate();
  EXPECT_EQ(DomainName, "a'b.com");
  EXPECT_EQ(HintDateNumber, 10);
  D().SaveDomaniHintDate("中文.cn", 45);
  D().ReadDomainHintDate();
  EXPECT_EQ(DomainName, "中文.cn");
  EXPECT_EQ(HintDateNumber, 45);
  // Two saves still leave one row.
  EXPECT_EQ(Personal("select count(*) from DomainCallDate"), Rows{"1"});
}

TEST_F(DataModule, ChatMessagesOfTheLastThirtyDaysComeBackInStoredOrder) {
  TDateTime now = clock_.now;
  struct Msg {
    double daysAgo;
    const char *text, *friendNumber;
  } stored[] = {
      {0, "today", "1001"},         {31, "too old", "1001"},     {30.4, "thirty days ago", "1001"},
      {2, kQuoted.c_str(), "1001"}, {1, "other friend", "1002"}, {400, "last year", "1001"},
  };
  // With now at 2026-12-10 15:30, the bound is 2026-11-10. 30.4 days back falls on 2026-11-10 and
  // is kept; 31 days back falls on 2026-11-09 and is dropped. Friend 1002 and the row from a year
  // ago are left out as well.
  for (const Msg& m : stored) D().SaveChatMsg({now - m.daysAgo, m.text, m.friendNumber});
  // ChatDate holds the date text, as PostDate and the read's bound are written.
  EXPECT_EQ(Personal("select ChatDate from ChatMsg order by Id limit 2"), (Rows{"2026-12-10", "2026-11-09"}));

  // Seven stale entries show that the read replaces the list instead of appending to it.
  std::vector<TChatRecord> msgs{{}, {}, {}, {}, {}, {}, {}};
  D().ReadChatMsg("1001", msgs);
  ASSERT_EQ(msgs.size(), 3u);
  EXPECT_EQ(msgs[0].ChatMsg, "today");
  EXPECT_EQ(msgs[1].ChatMsg, "thirty days ago");
  EXPECT_EQ(msgs[2].ChatMsg, kQuoted);

  // An unknown friend empties the list.
  D().ReadChatMsg("9999", msgs);
  EXPECT_TRUE(msgs.empty());
}

TEST_F(DataModule, ChatRowsStoredWithATimeOfDayAreStillRead) {
  // Rows an earlier version stored as "yyyy-mm-dd 00:00:00": the bound is 2026-11-10.
  RawExec(p_.Personal(), "INSERT INTO ChatMsg (ChatDate, ChatMsg, FriendNumber) VALUES "
                         "('2026-11-10 00:00:00', 'thirty days ago, old form', '1001'), "
                         "('2026-11-09 00:00:00', 'thirty-one days ago, old form', '1001'), "
                         "('2026-12-09 00:00:00', 'yesterday, old form', '1001')");
  D().SaveChatMsg({clock_.now, "today", "1001"});
  std::vector<TChatRecord> msgs;
  // The two old-form rows dated 2026-11-10 and 2026-12-09 are on or after the bound and the
  // 2026-11-09 row is not. Rows come back in Id order, so the old rows come before today's.
  D().ReadChatMsg("1001", msgs);
  ASSERT_EQ(msgs.size(), 3u);
  EXPECT_EQ(msgs[0].ChatMsg, "thirty days ago, old form");
  EXPECT_EQ(msgs[1].ChatMsg, "yesterday, old form");
  EXPECT_EQ(msgs[2].ChatMsg, "today");
}

TEST_F(DataModule, AChatRowThatCannotBeStoredSaysWhy) {
  std::string why;
  {
    // No bytes left. Closing and reopening the personal connection while the disk is full makes
    // the disk count its file.
    datatest::FullDisk disk(0);
    // The disk counts the files of connections opened while it is full.
    D().AdoConnSecond->Close();
    D().AdoConnSecond->Open();
    EXPECT_FALSE(D().SaveChatMsg({clock_.now, std::string(3000, 'x'), "1001"}, &why));
  }
  EXPECT_EQ(why, "磁盘空间已满");
  // Once the FullDisk is gone the disk has room again, and the table holds only the new row: the
  // refused row left nothing.
  EXPECT_TRUE(D().SaveChatMsg({clock_.now, "room again", "1001"}, &why));
  EXPECT_EQ(Personal("select ChatMsg from ChatMsg"), Rows{"room again"});
}

// The rows of several conversations go in one transaction: all of them are kept, or, when
// the file refuses them, none, and the cause comes back in the user's words.
TEST_F(DataModule, ChatLinesOfSeveralConversationsAreKeptTogetherOrSayWhyNot) {
  // Conversation 1001 has three lines, one of them empty; 1002 has one. In the room case each line
  // becomes a row dated by the clock's day, and the empty line is stored as an empty ChatMsg.
  const std::vector<TChatLines> two = {{"1001", {"甲  2026-12-10 15:30:00", "    一行", ""}}, {"1002", {"    二行"}}};
  struct Case {
    const char* what;
    std::vector<TChatLines> conversations;
    bool fullDisk, opened;
    size_t kept;
    const char* why;
    Rows rows;
  } cases[] = {
      {"room", two, false, true, 4, "",
       {"2026-12-10|1001|甲  2026-12-10 15:30:00", "2026-12-10|1001|    一行", "2026-12-10|1001|", "2026-12-10|1002|    二行"}},
      {"nothing to store", {}, false, true, 0, "", {}},
      {"a conversation without lines", {{"1001", {}}}, false, true, 0, "", {}},
      {"a full disk", two, true, true, 0, "磁盘空间已满", {}},
      {"no personal database", two, false, false, 0, "个人信息数据库不能使用", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawExec(p_.Personal(), "delete from ChatMsg");
    D().AdoConnSecond->Close();
    std::string why;
    size_t kept = 0;
    // Marking the personal database closed stands for one that cannot be used. It is set back to
    // true after the call, so the next case and the fixture see it open.
    PersonalDb.Opened = c.opened;
    {
      std::unique_ptr<datatest::FullDisk> disk;
      // The disk must exist before Open, so the connection's file is counted as one opened while
      // the disk is full.
      if (c.fullDisk) disk = std::make_unique<datatest::FullDisk>(0);
      // The disk counts the files of connections opened while it is full.
      D().AdoConnSecond->Open();
      kept = D().SaveChatLines(c.conversations, clock_.now, why);
    }
    PersonalDb.Opened = true;
    D().AdoConnSecond->Close();
    EXPECT_EQ(kept, c.kept);
    EXPECT_EQ(why, c.why);
    EXPECT_EQ(Personal("select ChatDate, FriendNumber, ChatMsg from ChatMsg order by Id"), c.rows);
  }
}

TEST_F(DataModule, RememberedUsers) {
  std::string names = "stale";
  D().ReadLoginNames(names);
  EXPECT_EQ(names, "");

  // Raw SQL puts 'script' in JsScript between the two inserts, so only the first row has it.
  TSelfInfo first = User("1001", "p'w", "1", "1001,"), second = User("中文", "p'w", "1", "1001,");
  D().EditUserInfo(first, false);
  RawExec(p_.Personal(), "UPDATE SelfInfo SET JsScript='script'");
  D().EditUserInfo(second, false);
  // The names are joined in Id order, each followed by a comma, and they replace the "stale" text
  // the caller passed in.
  D().ReadLoginNames(names);
  EXPECT_EQ(names, "1001,中文,");

  // A known user is updated in place; JsScript is not written.
  TSelfInfo again = User("1001", "new", "0", "1001,中文,");
  again.JsScript = "ignored";
  D().EditUserInfo(again, false);
  EXPECT_EQ(Personal("select Username, Userpass, IsSave, HistoryLoginName, JsScript from SelfInfo order by Id"),
            (Rows{"1001|new|0|1001,中文,|script", "中文|p'w|1|1001,|"}));

  TSelfInfo loaded;
  // Loading gives the second row (Id 2), not the first row that was just changed, and JsScript
  // comes back empty.
  D().EditUserInfo(loaded, true);
  EXPECT_EQ(loaded.Username, "中文");
  EXPECT_EQ(loaded.UserPass, "p'w");
  EXPECT_EQ(loaded.IsSave, "1");
  EXPECT_EQ(loaded.HistoryLoginName, "1001,");
  EXPECT_EQ(loaded.JsScript, "");
}

TEST_F(DataModule, SavedAddressesAddChangeAndDelete) {
  // The fields in order are enterprise, address, name, user and a base64 password; the eighth
  // field is the row Id and the last is the port. SaveNetBackUrl takes (mode, kind): mode 0 adds,
  // 1 changes, 2 deletes. It returns 0 when done, 1 when the row already exists and 2 on failure.
  CurrentNetBackUrl = {"1001", "http://a'b.com/admin", "后台", "admin", base64::Encode("密码'1"), "", "", 0, "21"};
  EXPECT_EQ(D().SaveNetBackUrl(0, 0), 0);
  EXPECT_EQ(D().SaveNetBackUrl(0, 0), 1);
  EXPECT_EQ(D().SaveNetBackUrl(0, 2), 0);  // the same address as an FTP account is another row
  EXPECT_EQ(Personal("select count(*) from NetBackRecord"), Rows{"2"});

  std::vector<TNetBackUrl> urls;
  // Kind "0" picks only the first row. The password comes back decoded and PostDate is the fixed
  // clock's day.
  D().ReadNetBackUrls("1001", "0", urls);
  ASSERT_EQ(urls.size(), 1u);
  EXPECT_EQ(urls[0].EnterpriseId, "1001");
  EXPECT_EQ(urls[0].NetSiteAddress, "http://a'b.com/admin");
  EXPECT_EQ(urls[0].NetSiteName, "后台");
  EXPECT_EQ(urls[0].UserPass, "密码'1");
  EXPECT_EQ(urls[0].PostDate, "2026-12-10");
  EXPECT_EQ(urls[0].NetUrlType, "0");
  EXPECT_EQ(urls[0].Id, 1);
  EXPECT_EQ(urls[0].Port, "21");

  // A change writes the fields of its kind only.
  struct Change {
    int type, id;
    const char* expected;  // NetSiteName|NetSiteAddress|UserName|UserPass|PostDate|Port
  } changes[] = {
      {0, 1, "n|a|u|cHc=|2026-12-11|21"},
      {2, 2, "n|a|u|cHc=|2026-12-11|2121"},
  };
  // Moved one day on, so a change shows up as PostDate 2026-12-11.
  clock_.now += 1;
  for (const Change& c : changes) {
    // Kind 0 keeps port 21 although 2121 is given, while kind 2 writes 2121.
    CurrentNetBackUrl = {"1001", "a", "n", "u", "cHc=", "", "", c.id, "2121"};
    EXPECT_EQ(D().SaveNetBackUrl(1, c.type), 0);
    EXPECT_EQ(Personal("select NetSiteName, NetSiteAddress, UserName, UserPass, PostDate, Port from NetBackRecord "
                       "where Id=" +
                       std::to_string(c.id)),
              Rows{c.expected});
  }
  CurrentNetBackUrl = {"1001", "common", "常用", "", "", "", "", 0, ""};
  EXPECT_EQ(D().SaveNetBackUrl(0, 1), 0);
  CurrentNetBackUrl = {"1001", "c2", "常用2", "x", "x", "", "", 3, "x"};
  EXPECT_EQ(D().SaveNetBackUrl(1, 1), 0);
  // The kind-1 change writes the name and address only; the user, password and port stay as the
  // add left them, empty.
  EXPECT_EQ(Personal("select NetSiteName, NetSiteAddress, UserName, UserPass, Port from NetBackRecord where Id=3"),
            Rows{"常用2|c2|||"});

  // Another enterprise's row, a row of another kind or a lost row cannot be changed.
  CurrentNetBackUrl = {"2002", "a", "n", "u", "p", "", "", 1, ""};
  // Row 1 belongs to enterprise 1001 and is of kind 0, so both attempts return 2 and each writes a
  // log line.
  EXPECT_EQ(D().SaveNetBackUrl(1, 0), 2);
  CurrentNetBackUrl.EnterpriseId = "1001";
  EXPECT_EQ(D().SaveNetBackUrl(1, 2), 2);
  Rows log = p_.folder.LogTexts();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_NE(log[1].find("函数名:function TData.SaveNetBackUrl信息:更改Ftp记录出现异常"), std::string::npos);

  // Other modes and kinds do nothing.
  EXPECT_EQ(D().SaveNetBackUrl(3, 0), 0);
  EXPECT_EQ(D().SaveNetBackUrl(0, 3), 0);
  // Mode 3 and kind 3 return 0 and add nothing: the count stays at 3.
  EXPECT_EQ(Personal("select count(*) from NetBackRecord"), Rows{"3"});

  CurrentNetBackUrl = {"2002", "", "", "", "", "", "", 1, ""};
  // Returns 0 even though no row of enterprise 2002 has Id 1.
  EXPECT_EQ(D().SaveNetBackUrl(2, 0), 0);
  EXPECT_EQ(Personal("select count(*) from NetBackRecord"), Rows{"3"});  // not that enterprise's row
  CurrentNetBackUrl.EnterpriseId = "1001";
  EXPECT_EQ(D().SaveNetBackUrl(2, 0), 0);
  EXPECT_EQ(Personal("select Id from NetBackRecord order by Id"), (Rows{"2", "3"}));
  D().ReadNetBackUrls("1001", "0", urls);
  EXPECT_TRUE(urls.empty());
}

// Each trigger aborts every insert and update on its table, so each save below fails when posting
// its row.
TEST_F(DataModule, PostingFailuresAreLoggedAndTheOperationReturns) {
  // A trigger stands for a disk that refuses the write.
  for (const char* table : {"SelfConfig", "ShortMessage", "DomainCallDate", "ChatMsg", "SelfInfo", "NetBackRecord"})
    RawExec(p_.Personal(), std::string("CREATE TRIGGER no_insert_") + table + " BEFORE INSERT ON " + table +
                               " BEGIN SELECT RAISE(ABORT, 'disk full'); END; CREATE TRIGGER no_update_" + table +
                               " BEFORE UPDATE ON " + table + " BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
  TSelfInfo info;
  info.Username = "1001";
  CurrentNetBackUrl = {"1001", "a", "n", "", "", "", "", 0, ""};
  EXPECT_FALSE(D().SaveLineConfig1({"Line", "双线路"}));
  EXPECT_FALSE(D().SaveShorMessage("new"));
  EXPECT_FALSE(D().SaveDomaniHintDate("a.com", 3));
  D().SaveChatMsg({clock_.now, "hi", "1001"});
  D().EditUserInfo(info, false);
  EXPECT_EQ(D().SaveNetBackUrl(0, 0), 2);
  // One line per operation, in call order: the engine's message followed by the operation's own
  // text. SaveChatMsg and EditUserInfo log their failures even though their results are not
  // checked here.
  EXPECT_EQ(p_.folder.LogTexts(), (Rows{"disk fullTdata.SaveLineConfig1,出错", "disk fullTdata.SaveShorMessage,出错",
                                        "disk fullTdata.SaveDomaniHintDate,出错", "disk fullTData.SaveChatMsg出错",
                                        "disk fullTData.EditUserInfo出错",
                                        "disk full函数名:function TData.SaveNetBackUrl信息:添加记录出现异常"}));
  // The query is usable again by the next operation.
  std::string line;
  // The line is still the seeded value because the failed save wrote nothing, and the read works,
  // so the shared query was left usable.
  D().ReadLineConfig(line);
  EXPECT_EQ(line, "网通线路");
}

TEST_F(DataModule, TwoDataModulesOneAfterTheOther) {
  // The program's second data module connects itself from the descriptors.
  TOwned<TData> second(CreateForm<TData>(nullptr));
  Data = second.get();
  EXPECT_TRUE(second->ADOConnection->Connected());
  EXPECT_TRUE(second->AdoConnSecond->Connected());
  second->SaveShorMessage("from the second");
  second->SaveLineConfig1({"Line", "本地线路"});

  // The first one, which the connection object keeps, sees the same files.
  TStringList list;
  D().ReadShortMessages(list);
  EXPECT_EQ(list[list.Count() - 1], "from the second");
  // The second module saved 本地线路, and the first module's address follows that row.
  EXPECT_EQ(D().GetAddress(), kLocalLineAddress);
  D().SaveShorMessage("from the first");
  list.Clear();
  second->ReadShortMessages(list);
  EXPECT_EQ(list[list.Count() - 1], "from the first");

  second.reset();
  // Destroying the module that Data points at sets Data back to null.
  EXPECT_EQ(Data, nullptr);
}
