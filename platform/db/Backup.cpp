/*
 * Copies a connection's database into a file of its own with SQLite's online backup, a few pages
 * per Step. The constructor opens the file, starts the backup and then adds itself to the
 * connection's backups_ list, so a closing connection can end it through SourceClosing. Step
 * refreshes the page counts that Size and Copied read. Release is the one teardown path, and it
 * can run again because it nulls each handle it frees.
 */
#include "platform/db/Backup.h"

#include <sqlite3.h>

#include <algorithm>

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/rtl/SysUtils.h"

namespace {

EDatabaseError Failure(const std::string& what, int rc) {
  // Only the low byte is kept, so an extended code such as SQLITE_IOERR_READ is reported as
  // SQLITE_IOERR.
  return EDatabaseError(what + ": " + sqlite3_errstr(rc), rc & 0xff);
}

int PageSize(sqlite3* db) {
  sqlite3_stmt* st = nullptr;
  int size = 0;
  if (sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    size = sqlite3_column_int(st, 0);
  sqlite3_finalize(st);
  return size;
}

}  // namespace

TDbBackup::TDbBackup(TDbConnection& source, const std::string& path) : source_(&source) {
  sqlite3* from = source.Handle();
  int rc = sqlite3_open_v2(sys::AnsiToUtf8(path).c_str(), &dest_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    Release();
    throw Failure("Could not open the copy '" + path + "'", rc);
  }
  // The copy is a scratch file until it is whole: nothing in it needs rolling back.
  sqlite3_exec(dest_, "PRAGMA journal_mode=OFF", nullptr, nullptr, nullptr);
  // A failed init records its error on the destination handle, hence the errmsg and errcode of
  // dest_.
  backup_ = sqlite3_backup_init(dest_, "main", from, "main");
  if (!backup_) {
    std::string why = sys::Utf8ToAnsi(sqlite3_errmsg(dest_));
    int code = sqlite3_errcode(dest_) & 0xff;
    Release();
    throw EDatabaseError("Could not begin the copy: " + why, code);
  }
  pageSize_ = PageSize(from);
  // The backup registers last, so a constructor that throws leaves no pointer behind in the list.
  source.backups_.push_back(this);
}

TDbBackup::~TDbBackup() { Release(); }

void TDbBackup::Release() {
  if (backup_) sqlite3_backup_finish(backup_);
  backup_ = nullptr;
  if (dest_) sqlite3_close_v2(dest_);
  dest_ = nullptr;
  if (source_) {
    auto& list = source_->backups_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    source_ = nullptr;
  }
}

void TDbBackup::SourceClosing() { Release(); }

bool TDbBackup::Step(int pages) {
  if (done_) return true;
  if (!backup_) throw EDatabaseError("The database was closed during its copy");
  int rc = sqlite3_backup_step(backup_, pages);
  pageCount_ = sqlite3_backup_pagecount(backup_);
  remaining_ = sqlite3_backup_remaining(backup_);
  // A busy or locked source is only a pause: nothing is released, and the next Step tries again.
  if (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) return false;
  if (rc != SQLITE_DONE) {
    Release();
    throw Failure("The copy failed", rc);
  }
  // The finish and close run here rather than in Release, so their failures can be raised.
  rc = sqlite3_backup_finish(backup_);
  backup_ = nullptr;
  int closed = sqlite3_close(dest_);
  dest_ = nullptr;
  Release();
  if (rc != SQLITE_OK) throw Failure("The copy failed", rc);
  if (closed != SQLITE_OK) throw Failure("The copy could not be closed", closed);
  done_ = true;
  return true;
}
