// An online copy of a database that a connection holds open, into a file of its own, taken
// a few pages at a time through that connection (SQLite's online backup): what the
// connection writes between two steps goes into the copy as well, and a write through any
// other connection makes the next step start over, so a finished copy is one state of the
// database however the program used it meanwhile.
// Contract: owns the copy's handle; the connection stays its owner's. Created, stepped and
// freed on the thread that uses the connection. A connection that closes first ends the
// copy: every later step raises, and the file holds no finished copy.
#pragma once
#include <cstdint>
#include <string>

class TDbConnection;
struct sqlite3;
struct sqlite3_backup;

class TDbBackup {
 public:
  // Opens `path` (missing or empty) for the copy; raises EDatabaseError when that fails or
  // the connection is closed.
  TDbBackup(TDbConnection& source, const std::string& path);
  ~TDbBackup();
  TDbBackup(const TDbBackup&) = delete;
  TDbBackup& operator=(const TDbBackup&) = delete;

  // Copies up to `pages` more pages; true once the copy is whole and its file closed. A
  // source that is busy for the moment copies nothing and gives false. Raises on failure.
  bool Step(int pages);
  // Bytes of the database and bytes copied so far, as of the last step.
  int64_t Size() const { return (int64_t)pageCount_ * pageSize_; }
  int64_t Copied() const { return (int64_t)(pageCount_ - remaining_) * pageSize_; }

 private:
  friend class TDbConnection;
  // The connection is closing: the copy ends unfinished.
  void SourceClosing();
  void Release();

  TDbConnection* source_;
  sqlite3* dest_ = nullptr;
  sqlite3_backup* backup_ = nullptr;
  bool done_ = false;
  int pageSize_ = 0;
  int pageCount_ = 0;
  int remaining_ = 0;
};
