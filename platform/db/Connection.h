// A connection to one database file, named by a connection string in the form
// "Provider=...;Data Source=<path>;Jet OLEDB:Database Password=<password>;". The file is an
// SQLite database whose password is kept in the table MSysDbInfo; opening checks it, so a
// wrong password, a damaged header and a file of another kind all fail to open (damage
// further in takes CheckWhole).
// The connection owns its SQLite handle and closes it with itself; queries borrow it. One
// thread at a time.
#pragma once
#include <string>
#include <vector>

#include "platform/rtl/Component.h"

class TDbBackup;
class TStringList;
struct sqlite3;

// While it lives, the statements run through the connection share one transaction: one
// lock on the file and one look at whether it changed, and for what they write one journal
// and one flush, instead of one of each for every statement. It commits when it ends. When it
// cannot begin (the connection is closed, or a transaction is already open) the statements
// run as they would without it.
class TDbBatch {
 public:
  explicit TDbBatch(class TDbConnection& connection);
  // Commits what is still open; a commit that fails is rolled back.
  ~TDbBatch();
  TDbBatch(const TDbBatch&) = delete;
  TDbBatch& operator=(const TDbBatch&) = delete;

  // Whether the transaction began: otherwise every statement was its own.
  bool Began() const { return db_ != nullptr; }
  // Whether what was written since it began still waits for the commit: a failed write
  // (a full disk) may have rolled the whole transaction back.
  bool Holds() const;
  // Commits now. Raises EDatabaseError, after rolling back, when the file cannot take what
  // was written; then nothing of it is kept.
  void Commit();

 private:
  sqlite3* db_ = nullptr;  // set while the transaction began here may be open
};

class TDbConnection : public TComponent {
  KARV_CLASS(TDbConnection, TComponent)
 public:
  explicit TDbConnection(TComponent* owner);
  ~TDbConnection() override;

  const std::string& ConnectionString() const { return connectionString_; }
  // Closes the connection first when it is open.
  void SetConnectionString(const std::string& s);
  // Seconds to wait for a file that another connection holds locked.
  int ConnectionTimeout() const { return timeoutSeconds_; }
  void SetConnectionTimeout(int seconds) { timeoutSeconds_ = seconds; }

  // Opens the existing file; raises EDatabaseError when it is missing, damaged, not one of
  // ours, or the password does not match.
  void Open();
  void Close();
  bool Connected() const { return db_ != nullptr; }
  // Whether the open file can only be read (SQLite opens a file it may not write read-only).
  bool ReadOnly() const;
  // Takes over the other connection's open file and its connection string (closing this
  // one's first); the other is left closed, and copies taken through it end. This connection's timeout applies from now on.
  void Adopt(TDbConnection& other);
  void SetConnected(bool on) { on ? Open() : Close(); }
  // Closes the connection for good: another program is about to replace the file, and no
  // query may open it again meanwhile. Open raises from now on.
  void Retire();

  // Raises EDatabaseError when SQLite's quick check finds the open file damaged: a file whose
  // first pages are sound still opens, whatever lies behind them.
  void CheckWhole();
  // The names of the user tables, in name order (opens the connection when needed).
  void GetTableNames(TStringList& names);
  // The open handle; raises when the connection is closed.
  sqlite3* Handle() const;

  // Makes a new database file with its password; raises when the file exists or cannot be
  // made (for example because its folder is missing).
  static void CreateDatabase(const std::string& connectionString);
  // One value of the connection string by its key (without regard to case), or "". A value
  // may be put in double or single quotes.
  static std::string ConnectionStringValue(const std::string& connectionString, const std::string& key);
  // A value as it goes into a connection string: as it is, or quoted when it holds a ';'
  // (a folder may be named so) or begins with a quote.
  static std::string ConnectionStringText(const std::string& value);

 private:
  friend class TDbBackup;
  // Ends the online copies taken through this connection (see Backup.h).
  void EndBackups();

  std::string connectionString_;
  std::vector<TDbBackup*> backups_;
  int timeoutSeconds_ = 15;
  sqlite3* db_ = nullptr;
  bool retired_ = false;
};
