// Setting a file aside: what the program does with a database file it cannot use, or is about
// to replace, instead of deleting it. The file keeps a dated name beside its old one, and its
// rollback journal (the part of the file's last change that was not finished) goes with it:
// a journal left behind would be played into whatever file takes the old name next.
// Contract: free routines over file names; they keep no state. Any thread.
#pragma once
#include <string>

// True when a file is there and holds no byte.
bool IsEmptyFile(const std::string& path);
// The journal SQLite keeps beside a database file.
std::string JournalOf(const std::string& path);
// A free name beside the file for keeping it: "LocalConfig.mdb" becomes
// "LocalConfig.damaged-yyyymmdd-hhnnss.mdb" (with "-2", "-3", ... when that is taken, by the
// file or by its journal). `kind` replaces "damaged" ("old" for a file a restore replaces).
std::string SetAsideName(const std::string& path, const std::string& kind = "damaged");
// Renames the file and its journal, if any, to `aside` and `aside`'s journal: both or
// neither. False, with GetLastError, when they could not be moved; then both are where they
// were.
bool SetAsideFile(const std::string& path, const std::string& aside);
// A journal left beside no file (its database was removed or renamed without it) is set
// aside under a dated name, so a new file made under the old name does not take it for its
// own. True when there is none left beside `path` (GetLastError says why otherwise).
bool SetAsideOrphanJournal(const std::string& path);
// The file's last-written time, local, in the system's short date and time formats; "" when
// it cannot be read.
std::string FileWriteTimeText(const std::string& path);
