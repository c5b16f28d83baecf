// The error every database operation raises; its message is text in code page 936.
// A plain value; safe on any thread.
#pragma once
#include "platform/rtl/Exception.h"

class EDatabaseError : public Exception {
 public:
  explicit EDatabaseError(const std::string& message, int code = 0) : Exception(message), code_(code) {}
  // SQLite's primary result code of the failure, or 0 when SQLite did not report it.
  int Code() const { return code_; }

  // What kind of failure it was, for telling the user (SQLite's codes are stable numbers).
  bool DiskFull() const { return code_ == 13; }                                  // SQLITE_FULL
  bool CannotWrite() const { return code_ == 8 || code_ == 14 || code_ == 3; }   // READONLY, CANTOPEN, PERM
  bool InUse() const { return code_ == 5 || code_ == 6; }                        // BUSY, LOCKED
  // The file is there but is not a whole database of ours: another kind of file, another
  // password, or damage inside.
  bool Damaged() const { return code_ == 11 || code_ == 26 || code_ == 23; }    // CORRUPT, NOTADB, AUTH

 private:
  int code_;
};
