#include "core/LocalDbOpen.h"

#include <functional>

#include "core/CleanClose.h"
#include "core/DamagedDatabase.h"
#include "core/FileAside.h"
#include "core/uDataOperate.h"
#include "core/uHelpers.h"
#include "core/uSettings.h"
#include "core/uSocketSvrClient.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Seconds the test connection waits for a file that another program holds locked: a locked
// file must not stall the start for longer.
constexpr int kOpenTimeout = 5;

// Every step past the opening is guarded: a database that is missing, damaged or half made
// must not keep the program from starting.
void StartStep(const char* what, const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception& e) {
    WriteErrorLog(std::string(e.what()) + "StartRoutine," + what + "出错");
  }
}

// Connected to the file named, whether taken over or opened here.
void Connect(TDbConnection& c, const std::string& cs) {
  if (c.ConnectionString() != cs) c.SetConnectionString(cs);
  c.Open();
}

void ReadSystemData() {
  StartStep("ReadConfig", [&] {
    Connect(*Data->ADOConnection, SystemDb.ConnectionString);
    TDbBatch batch(*Data->ADOConnection);
    SeoQueryUrl = Data->ReadConfig("SeoUrl", "QueryUrl");
    DomainQueryUrl = Data->ReadConfig("SeoUrl", "Domainurl");
  });
}

void ReadPersonalData() {
  StartStep("ReadShortMessages", [&] {
    Connect(*Data->AdoConnSecond, PersonalDb.ConnectionString);
    TDbBatch batch(*Data->AdoConnSecond);
    if (ShortWords) {
      ShortWords->Clear();
      Data->ReadShortMessages(*ShortWords);
    }
    Data->ReadDomainHintDate();
  });
}

}  // namespace

bool OpenOrCreateDatabase(TDatabaseInfo& db) { return OpenOrCreateDatabase(db, nullptr); }

bool OpenOrCreateDatabase(TDatabaseInfo& db, TDbConnection* keep, bool quiet) {
  db.ConnectionString = DatabaseConnectionString(db.Path, db.Password);
  db.Failure.clear();
  db.Damaged = db.ReadOnly = false;
  TDbConnection test(nullptr);
  test.SetConnectionString(db.ConnectionString);
  test.SetConnectionTimeout(kOpenTimeout);
  std::string notMade;
  if (IsEmptyFile(db.Path)) {
    notMade = ReplaceEmptyDatabase(db);
  } else if (!sys::FileExists(db.Path)) {
    notMade = MakeMissingDatabase(db);
  } else {
    // The opening and the check work over one connection: a file that cannot be opened is
    // not checked, and its failure is the result (opening again would only wait for the same
    // lock once more).
    try {
      test.Open();
      // Reading every page of the personal database takes longer with every week of
      // history; a file left as a run that ended normally found it cannot have been damaged
      // since. The system database is a few pages.
      CheckLocalDatabase(test, db.IsSystem, db.IsSystem || !UnchangedSinceCleanClose(db.Path));
    } catch (const EDatabaseError& e) {
      test.Close();
      if (!e.Damaged()) {
        ReportUnopenedDatabase(db, e, quiet);
        return db.Opened = false;
      }
      if (!ReplaceDamagedDatabase(db)) return db.Opened = false;
    } catch (const std::exception& e) {
      test.Close();
      ReportUnopenedDatabase(db, e, quiet);
      return db.Opened = false;
    }
  }
  try {
    test.Open();
  } catch (const std::exception& e) {
    // A file that could not be made says why; the opening's own error says less.
    if (notMade.empty()) {
      ReportUnopenedDatabase(db, e, quiet);
    } else {
      ReportUnopenedDatabase(db, EDatabaseError(notMade), quiet);
    }
    return db.Opened = false;
  }
  db.Opened = true;
  db.ReadOnly = test.ReadOnly();
  db.Remade = db.Remade || (!db.IsSystem && IsRemadeDatabase(db.Path));
  if (db.ReadOnly) WriteErrorLog(db.Path + " 只能读，不能写入");
  if (keep) keep->Adopt(test);
  return true;
}

void StartLocalDatabases(const std::string& programFolder) {
  std::string folder = sys::IncludeTrailingBackslash(programFolder);
  SystemDb.Caption = "系统数据库系统";
  SystemDb.Path = folder + "DataConfig\\LocalDb.mdb";
  SystemDb.Password = kDatabasePassword;
  PersonalDb.Caption = "个人信息数据库系统";
  PersonalDb.Path = folder + "DataConfig\\LocalConfig.mdb";
  PersonalDb.Password = kDatabasePassword;

  // The data module's connections take over the tested ones: each file is opened once.
  SystemDb.IsSystem = true;
  if (!OpenOrCreateDatabase(SystemDb, Data ? Data->ADOConnection : nullptr)) WriteErrorLog("本地系统数据库读取出错");
  SystemDb.IsSystem = false;
  if (!OpenOrCreateDatabase(PersonalDb, Data ? Data->AdoConnSecond : nullptr)) WriteErrorLog("本地个人数据库读取出错");

  if (!Data) return;
  if (SystemDb.Opened) ReadSystemData();
  if (PersonalDb.Opened) ReadPersonalData();
}

bool ReopenLocalDatabase(TDatabaseInfo& db) {
  if (db.Opened) return true;
  if (db.Damaged || db.Path.empty()) return false;
  bool system = &db == &SystemDb;
  auto connection = [system](TData* d) { return d ? (system ? d->ADOConnection : d->AdoConnSecond) : nullptr; };
  db.IsSystem = system;
  bool opened = OpenOrCreateDatabase(db, connection(Data), true);
  db.IsSystem = false;
  if (!opened) return false;
  // The connection's data module (the first one) resolves the server's address.
  TData* first = ServiceClient ? ServiceClient->DataModule : nullptr;
  if (first && first != Data) StartStep("Reopen", [&] { Connect(*connection(first), db.ConnectionString); });
  if (Data) system ? ReadSystemData() : ReadPersonalData();
  return true;
}
