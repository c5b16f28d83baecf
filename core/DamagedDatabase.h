// What the start does with a local database file that is there but cannot serve: an empty
// file, or one that is damaged or not one of ours. Nothing is ever deleted that could hold
// the user's data: such a file is set aside under another name.
// Contract: free routines of the GUI thread; the questions go through the dialog seam.
#pragma once
#include <string>

struct TDatabaseInfo;

// True when a file is there and holds no byte.
bool IsEmptyFile(const std::string& path);
// Removes an empty database file (it holds nothing) and sets aside a journal left beside
// it, so that a new file made in its place does not take the journal for its own.
void SetAsideEmptyFile(const std::string& path);
// A free name beside the file for keeping it: "LocalConfig.mdb" becomes
// "LocalConfig.damaged-yyyymmdd-hhnnss.mdb" (with "-2", "-3", ... when that is taken).
std::string SetAsideName(const std::string& path);
// Renames the file (and its journal, if any) to `aside`; false, with GetLastError, when the
// file could not be moved.
bool SetAsideFile(const std::string& path, const std::string& aside);

// A damaged file of `db`. The system database holds only what the program writes when it
// makes it: it is set aside and made again, and the user is told so. The personal database
// holds the user's own data: the message names it and says what the user can do: restore
// the backup through "系统设置" / "系统还原" when a whole backup exists, else the user is
// asked whether to set it aside and start with a new one. True when a new file stands in its
// place (to be opened); false leaves the damaged file where it was, with db.Failure saying why.
bool ReplaceDamagedDatabase(TDatabaseInfo& db);
