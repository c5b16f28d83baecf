// The data-access layer over SQLite: password check, damaged files, bound parameters,
// editing through data sets, and files that stay whole for a plain copy.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <windows.h>

#include <functional>

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "tests/data/DataFixtures.h"

using datatest::RawRows;

namespace {

// Builds the connection string that the layer parses: the path goes after Data Source and the
// password after the database password key. Every database here is created with the default
// password, so passing another one only tests refusal.
std::string Cs(const std::string& path, const std::string& pw = "mbqe274#") {
  return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path + ";Jet OLEDB:Database Password=" + pw + ";";
}

// Returns the message of the EDatabaseError that Open throws, or an empty string when opening
// succeeds; on failure it also checks that the connection was left closed. Any other exception
// type escapes into the test.
std::string OpenError(const std::string& cs) {
  TDbConnection c(nullptr);
  c.SetConnectionString(cs);
  try {
    c.Open();
  } catch (const EDatabaseError& e) {
    EXPECT_FALSE(c.Connected());
    return e.Message();
  }
  return "";
}

// A database with one table t(Id, Name, Num) over an open connection and query.
struct Db {
  // Declared first so it is built before path uses it and destroyed last, after q and conn are
  // gone and nothing still holds the file.
  testing_support::TempDir dir;
  std::string path = dir.File("t.mdb");
  TDbConnection conn{nullptr};
  TDbQuery q{nullptr};
  Db() {
    TDbConnection::CreateDatabase(Cs(path));
    conn.SetConnectionString(Cs(path));
    q.SetConnection(&conn);
    // COLLATE NOCASE on Name is what the case-insensitive lookup test depends on.
    Run({"CREATE TABLE t (Id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, Name varchar(50) COLLATE NOCASE, Num int)"});
  }
  void Run(std::initializer_list<std::string> lines) {
    q.Close();
    q.SQL().Clear();
    for (auto& l : lines) q.SQL().Add(l);
    q.ExecSQL();
  }
  // Clears the parameters as well as the text, so a value bound by an earlier Select is not
  // carried into the next; at most one parameter is bound.
  void Select(const std::string& sql, const char* param = nullptr, const std::string& value = "") {
    q.Close();
    q.SQL().Clear();
    q.ClearParams();
    q.SQL().Add(sql);
    if (param) q.SetParam(param, value);
    q.Open();
  }
  void Insert(const std::string& name, int num) {
    // The where 1=0 opens an empty but editable result set with t's fields, which Append needs.
    // After Post the query stays on the new row, and the append test reads the new Id from it.
    Select("select * from t where 1=0");
    q.Append();
    q.FieldByName("Name").SetAsString(name);
    q.FieldByName("Num").SetAsInteger(num);
    q.Post();
  }
};

}  // namespace

TEST(DbConnection, ReadsPathAndPasswordOutOfTheConnectionString) {
  struct Case {
    const char* cs;
    const char* key;
    const char* value;
  } cases[] = {
      {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\a\\b.mdb;Jet OLEDB:Database Password=mbqe274#;", "Data Source",
       "C:\\a\\b.mdb"},
      {"Provider=X;Data Source=C:\\a\\b.mdb;Jet OLEDB:Database Password=mbqe274#;", "jet oledb:database password",
       "mbqe274#"},
      {"Provider=X; Data Source =C:\\中文\\b.mdb", "Data Source", "C:\\中文\\b.mdb"},
      {"Provider=X;Data Source=C:\\b.mdb;", "Jet OLEDB:Database Password", ""},
      {"Provider=X;Data Source=a=b.mdb", "Data Source", "a=b.mdb"},
      // Quoted values keep their ';' (mended: a path was cut there).
      {"Provider=X;Data Source=\"C:\\a;b\\c.mdb\";Jet OLEDB:Database Password=p;", "Data Source", "C:\\a;b\\c.mdb"},
      {"Provider=X;Data Source=\"C:\\a;b\\c.mdb\";Jet OLEDB:Database Password=p;", "Jet OLEDB:Database Password", "p"},
      {"Provider=X;Data Source= 'it''s;x' ;", "Data Source", "it's;x"},
  };
  // The cases show the rules: keys match without regard to case, spaces around a key are ignored,
  // only the first '=' splits (a=b.mdb), a missing key gives an empty string, and quoted values
  // keep ';' and read a doubled quote as one.
  for (const Case& c : cases) EXPECT_EQ(TDbConnection::ConnectionStringValue(c.cs, c.key), c.value) << c.cs;
}

TEST(DbConnection, OpensOnlyItsOwnFilesWithTheRightPassword) {
  testing_support::TempDir dir;
  std::string good = dir.File("good.mdb");
  TDbConnection::CreateDatabase(Cs(good));
  EXPECT_EQ(OpenError(Cs(good)), "");
  // Password comparison is case-sensitive, and an empty password is refused as well.
  EXPECT_EQ(OpenError(Cs(good, "MBQE274#")), "Not a valid password.");
  EXPECT_EQ(OpenError(Cs(good, "")), "Not a valid password.");

  datatest::WriteBytes(dir.File("zero.mdb"), "");
  std::string noise;
  // Deterministic bytes in 0..250. For example i=1 gives 7919 % 251 = 138. The product stays
  // within int because 4999*7919 is about 39.6 million.
  for (int i = 0; i < 5000; ++i) noise += (char)(i * 7919 % 251);
  datatest::WriteBytes(dir.File("noise.mdb"), noise);
  datatest::WriteBytes(dir.File("foreign.mdb"), "");
  // A valid SQLite file that CreateDatabase did not make is refused with the same message as
  // zero-length and random files.
  datatest::RawExec(dir.File("foreign.mdb"), "CREATE TABLE x (a)");
  for (const char* name : {"zero.mdb", "noise.mdb", "foreign.mdb"}) {
    EXPECT_NE(OpenError(Cs(dir.File(name))).find("Unrecognized database format"), std::string::npos) << name;
  }
  // Opening must not have changed the damaged files.
  EXPECT_EQ(datatest::ReadBytes(dir.File("noise.mdb")), noise);
  EXPECT_EQ(datatest::ReadBytes(dir.File("zero.mdb")), "");

  EXPECT_NE(OpenError(Cs(dir.File("missing.mdb"))), "");
  // A failed open must not leave an empty file behind.
  EXPECT_FALSE(sys::FileExists(dir.File("missing.mdb")));
  EXPECT_NE(OpenError("Provider=Microsoft.Jet.OLEDB.4.0;"), "");
}

TEST(DbConnection, TakingOverAConnectionMovesItsOpenFile) {
  Db db;
  db.Insert("甲", 1);
  TDbConnection keeper(nullptr);
  keeper.SetConnectionString(Cs(db.dir.File("other.mdb")));
  // Adopt moves both the open file and the connection string, replacing keeper's own string, and
  // leaves the source closed.
  keeper.Adopt(db.conn);
  EXPECT_FALSE(db.conn.Connected());
  ASSERT_TRUE(keeper.Connected());
  EXPECT_EQ(keeper.ConnectionString(), Cs(db.path));
  TDbQuery q(nullptr);
  q.SetConnection(&keeper);
  q.SQL().Add("select Name from t");
  q.Open();
  EXPECT_EQ(q.FieldByName("Name").AsString(), "甲");
  q.Close();
  keeper.Adopt(keeper);  // itself: stays as it is
  EXPECT_TRUE(keeper.Connected());
}

TEST(DbConnection, CreateRefusesAnExistingFileAndAMissingFolder) {
  testing_support::TempDir dir;
  std::string path = dir.File("a.mdb");
  datatest::WriteBytes(path, "keep");
  EXPECT_THROW(TDbConnection::CreateDatabase(Cs(path)), EDatabaseError);
  EXPECT_EQ(datatest::ReadBytes(path), "keep");
  // The missing folder chain is not made, as the check on "no" below confirms.
  EXPECT_THROW(TDbConnection::CreateDatabase(Cs(dir.File("no\\such\\a.mdb"))), EDatabaseError);
  EXPECT_FALSE(sys::DirectoryExists(dir.File("no")));
}

// While it lives, `before` runs ahead of every opening of a main database file, as if
// another program acted just then.
class BeforeDatabaseOpen {
 public:
  // Copies the current default file system and swaps in its own xOpen. That has to be a
  // captureless lambda to become a plain function pointer, which is why its state sits in statics;
  // only one instance may live at a time.
  explicit BeforeDatabaseOpen(std::function<void()> before) : previous_(sqlite3_vfs_find(nullptr)) {
    real_ = previous_;
    before_ = std::move(before);
    vfs_ = *previous_;
    // This copy is registered as the default, so every later sqlite3 open in the process passes
    // through it until the destructor runs.
    vfs_.zName = "karv-before-open";
    vfs_.pNext = nullptr;
    vfs_.xOpen = [](sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
      // SQLITE_OPEN_MAIN_DB limits the hook to the database file itself, not journals or temp
      // files.
      if ((flags & SQLITE_OPEN_MAIN_DB) && before_) before_();
      return real_->xOpen(real_, name, f, flags, outFlags);
    };
    sqlite3_vfs_register(&vfs_, 1);
  }
  ~BeforeDatabaseOpen() {
    sqlite3_vfs_unregister(&vfs_);
    // Restores the previous file system as the default.
    sqlite3_vfs_register(previous_, 1);
    before_ = nullptr;
  }

 private:
  sqlite3_vfs* previous_;
  static inline sqlite3_vfs* real_ = nullptr;
  static inline std::function<void()> before_;
  static inline sqlite3_vfs vfs_{};
};

// Mend: the creation looked for the file and then opened it with create, so a file another
// start made in between was taken for its own and removed when it would not become a
// database. The other start makes its file before the creation begins, or at the last moment
// before the creation opens the database; whoever makes the file first keeps it as made.
TEST(DbConnection, MendCreationClaimsItsFileSoAFileMadeMeanwhileIsNeverRemoved) {
  testing_support::TempDir dir;
  std::string path = dir.File("race.mdb");
  const std::string theirs = "another start's file";
  auto makeTheirs = [&] {
    // CREATE_NEW fails if the file already exists, so makeTheirs returns false when the creation
    // made the file first.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    WriteFile(h, theirs.data(), (DWORD)theirs.size(), &written, nullptr);
    CloseHandle(h);
    return true;
  };
  for (bool first : {true, false}) {
    SCOPED_TRACE(first ? "made before the creation" : "made just before the database opens");
    sys::RemoveFile(path);
    // In the first pass the file exists before CreateDatabase starts. In the second pass it is
    // made by the hook.
    bool made = first && makeTheirs(), tried = false;
    bool created = true;
    {
      BeforeDatabaseOpen other([&] {
        // tried limits the hook to the first main-database open, so later opens during creation do
        // not make the file again.
        if (tried) return;
        tried = true;
        made = makeTheirs();
      });
      try {
        TDbConnection::CreateDatabase(Cs(path));
      } catch (const EDatabaseError&) {
        created = false;
      }
    }
    // If the other file got there first, creation must fail and leave its bytes untouched.
    // Otherwise the hook must have run and the result must open as a proper database.
    if (made) {
      EXPECT_FALSE(created);
      ASSERT_TRUE(sys::FileExists(path)) << "the other start's file was removed";
      EXPECT_EQ(datatest::ReadBytes(path), theirs);
    } else {
      EXPECT_TRUE(tried) << "the creation opened no database";
      EXPECT_TRUE(created);
      EXPECT_EQ(OpenError(Cs(path)), "");
    }
  }
}

// Another connection's write must wait for the whole batch, not for one statement; what the
// batch wrote is kept when it ends, and a batch on a closed connection or inside another
// changes nothing. A commit asked for ends it at once.
TEST(DbConnection, ABatchKeepsOneLockUntilItEnds) {
  Db db;
  db.Insert("甲", 1);
  TDbConnection other(nullptr);
  // A zero timeout makes a write blocked by the lock fail at once instead of waiting, which
  // write() reports as false.
  other.SetConnectionTimeout(0);
  other.SetConnectionString(Cs(db.path));
  TDbQuery w(nullptr);
  w.SetConnection(&other);
  auto write = [&](const std::string& sql) {
    w.Close();
    w.SQL().Clear();
    w.SQL().Add(sql);
    try {
      w.ExecSQL();
      return true;
    } catch (const EDatabaseError&) {
      return false;
    }
  };
  {
    TDbBatch batch(db.conn);
    // A second batch on a connection already in one does not begin its own transaction.
    TDbBatch inner(db.conn);
    EXPECT_TRUE(batch.Began());
    EXPECT_FALSE(inner.Began());
    db.Select("select Name from t");
    EXPECT_EQ(db.q.FieldByName("Name").AsString(), "甲");
    db.q.Close();
    // The batch holds its lock even between statements, so the other connection's insert is
    // refused.
    EXPECT_FALSE(write("insert into t (Name, Num) values ('乙', 2)"));
    db.Insert("丙", 3);
  }
  // Leaving the scope ended the transaction, and it was kept: 丙 counts later.
  EXPECT_TRUE(sqlite3_get_autocommit(db.conn.Handle()));
  {
    TDbBatch batch(db.conn);
    db.Insert("丁", 4);
    EXPECT_TRUE(batch.Holds());
    batch.Commit();
    EXPECT_FALSE(batch.Holds());
    // After Commit the lock is gone while the batch object still lives, so the other connection
    // can delete 丁.
    EXPECT_TRUE(write("delete from t where Name = '丁'"));
  }
  EXPECT_TRUE(write("insert into t (Name, Num) values ('乙', 2)"));
  db.Select("select count(*) as n from t");
  // Three rows: 甲, 丙, and the 乙 written afterwards; 丁 was deleted.
  EXPECT_EQ(db.q.FieldByName("n").AsInteger(), 3);
  db.q.Close();
  TDbConnection closed(nullptr);
  TDbBatch nothing(closed);
  // A batch on a closed connection does not open it.
  EXPECT_FALSE(closed.Connected());
}

TEST(DbConnection, ListsUserTablesOnly) {
  Db db;
  db.Run({"CREATE TABLE Zeta (Id INTEGER PRIMARY KEY AUTOINCREMENT, a)"});
  db.Insert("x", 1);  // makes sqlite_sequence
  TStringList names;
  // sqlite_sequence, made by the AUTOINCREMENT insert, is left out. The expected order t before
  // Zeta is not byte order, where 'Z' comes before 't'.
  db.conn.GetTableNames(names);
  ASSERT_EQ(names.Count(), 2);
  EXPECT_EQ(names[0], "t");
  EXPECT_EQ(names[1], "Zeta");
}

TEST(DbQuery, ValuesTravelAsParametersAndTextIsStoredAsUtf8) {
  Db db;
  const std::string values[] = {"O'Brien", "a'); DROP TABLE t; --", "中文网站", "\"quoted\"", ""};
  for (const std::string& v : values) db.Insert(v, 7);
  for (const std::string& v : values) {
    // The parameter is bound as "name" against :Name, so names match without regard to case, as
    // FieldByName("NAME") below does too.
    db.Select("select * from t where Name=:Name", "name", v);
    ASSERT_EQ(db.q.RecordCount(), 1) << v;
    EXPECT_EQ(db.q.FieldByName("NAME").AsString(), v);
    EXPECT_EQ(db.q.FieldByName("num").AsInteger(), 7);
  }
  // "中文网站" in UTF-8, as other SQLite programs read it.
  EXPECT_EQ(RawRows(db.path, "select hex(Name) from t where Id=3"),
            std::vector<std::string>{"E4B8ADE69687E7BD91E7AB99"});
}

TEST(DbQuery, TextComparesWithoutRegardToCase) {
  Db db;
  db.Insert("WWW.Example.COM", 1);
  // Equality here ignores case only because of the column's NOCASE collation, which in SQLite
  // folds ASCII letters only.
  db.Select("select * from t where Name=:n", "n", "www.example.com");
  EXPECT_EQ(db.q.RecordCount(), 1);
}

TEST(DbQuery, AppendAndEditStoreRowsAndKeepTheCursorOnThem) {
  Db db;
  db.Insert("first", 1);
  db.Insert("second", 2);
  EXPECT_EQ(db.q.FieldByName("Id").AsInteger(), 2);  // the posted row, with its new number
  EXPECT_EQ(db.q.FieldByName("Name").AsString(), "second");

  db.Select("select Num, Name from t order by Id");
  // Moves to the second row, Id 2, so the update lands there as the raw read shows.
  db.q.Next();
  db.q.Edit();
  db.q.FieldByName("Num").SetAsInteger(20);
  db.q.Post();
  EXPECT_EQ(db.q.FieldByName("Num").AsInteger(), 20);
  EXPECT_EQ(RawRows(db.path, "select Id, Name, Num from t order by Id"),
            (std::vector<std::string>{"1|first|1", "2|second|20"}));

  db.q.First();
  db.q.Edit();
  db.q.FieldByName("Name").SetAsString("changed");
  // Cancel throws away the pending change and the field shows the stored value again.
  db.q.Cancel();
  EXPECT_EQ(db.q.FieldByName("Name").AsString(), "first");
}

TEST(DbQuery, PastTheLastRowFieldsAreEmpty) {
  Db db;
  db.Select("select * from t where 1=0");
  EXPECT_TRUE(db.q.Eof());
  // Past the last row, fields read as empty and zero instead of throwing; only Edit is refused.
  EXPECT_EQ(db.q.FieldByName("Name").AsString(), "");
  EXPECT_EQ(db.q.FieldByName("Num").AsInteger(), 0);
  EXPECT_THROW(db.q.Edit(), EDatabaseError);
}

TEST(DbQuery, MisuseIsRefusedWithAnError) {
  Db db;
  db.Insert("a", 1);
  db.Select("select * from t");
  EXPECT_THROW(db.q.FieldByName("Nope"), EDatabaseError);
  EXPECT_THROW(db.q.FieldByName("Name").SetAsString("x"), EDatabaseError);  // not editing

  // A join over two tables yields a read-only set.
  db.Select("select a.Name, b.Num from t a, t b");  // two tables: rows can be read only
  EXPECT_FALSE(db.q.CanModify());
  EXPECT_THROW(db.q.Append(), EDatabaseError);

  db.Select("select Name || 'x' as Shown, Num from t");
  db.q.Edit();
  // A computed column cannot be set even while editing.
  EXPECT_THROW(db.q.FieldByName("Shown").SetAsString("y"), EDatabaseError);
  db.q.Cancel();

  db.q.Close();
  db.q.SQL().Clear();
  db.q.SQL().Add("select * from t where Name=:Missing");
  // A parameter with no bound value makes Open throw.
  EXPECT_THROW(db.q.Open(), EDatabaseError);

  db.q.SQL().Clear();
  db.q.SQL().Add("delete from t where Id=2; drop table t");
  // Text with two statements is refused as a whole. The count of 1 shows that drop table never
  // ran; Id 2 matched no row anyway.
  EXPECT_THROW(db.q.ExecSQL(), EDatabaseError);
  EXPECT_EQ(RawRows(db.path, "select count(*) from t"), std::vector<std::string>{"1"});

  TDbQuery lone(nullptr);
  lone.SQL().Add("select 1");
  // A query with no connection cannot open.
  EXPECT_THROW(lone.Open(), EDatabaseError);
}

TEST(DbQuery, ExecuteReportsChangedRows) {
  Db db;
  db.Insert("a", 1);
  db.Insert("b", 1);
  db.q.Close();
  db.q.SQL().Clear();
  db.q.SQL().Add("update t set Num=:n");
  // The int64_t cast picks the integer overload of SetParam.
  db.q.SetParam("n", (int64_t)5);
  // ExecSQL returns the number of changed rows, here both rows.
  EXPECT_EQ(db.q.ExecSQL(), 2);
}

TEST(DbConnection, AnIdleDatabaseCopiesWhole) {
  Db db;
  db.Insert("kept", 1);
  db.Select("select * from t");
  // No transaction stays open and the journal is the rollback kind.
  EXPECT_TRUE(sqlite3_get_autocommit(db.conn.Handle()));
  EXPECT_EQ(RawRows(db.path, "PRAGMA journal_mode"), std::vector<std::string>{"delete"});
  // With no journal file left over and no open transaction, a plain byte copy holds the whole
  // database, as the two reads of the copy confirm.
  EXPECT_FALSE(sys::FileExists(db.path + "-journal"));
  std::string copy = db.dir.File("copy.mdb");
  datatest::WriteBytes(copy, datatest::ReadBytes(db.path));
  EXPECT_EQ(RawRows(copy, "select Name from t"), std::vector<std::string>{"kept"});
  EXPECT_EQ(OpenError(Cs(copy)), "");
}
