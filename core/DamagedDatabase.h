// What the start does with a local database file that is there but cannot serve as it is:
// an empty file, a damaged one (or not one of ours), or one the program may not open now
// (another program holds it, it may not be written). This unit alone decides what each
// gets and what the user is told; the start (LocalDbOpen.h) only asks, and nothing here
// calls back up. Nothing is ever deleted that could hold the user's data: such a file is
// set aside under another name, with its journal.
// Contract: free routines of the GUI thread; the boxes go through the dialog seam.
#pragma once
#include <exception>
#include <string>

struct TDatabaseInfo;

// Makes a missing file (and its folder). A journal left there without its file is set
// aside first: a new file must not take it for its own. "" when the file was made, else why
// not, in the user's words.
std::string MakeMissingDatabase(TDatabaseInfo& db);
// An empty file (what a crash or a full disk leaves of a file being made) holds nothing: it
// is made again. When it is the personal database and the backup Bak\LocalConfig.mdb is
// whole, the user is told that it can be restored. "" when a new file stands in its place,
// else why not.
std::string ReplaceEmptyDatabase(TDatabaseInfo& db);
// A damaged file. The system database holds only what the program writes when it makes it:
// it is set aside and made again, and the user is told which happened. The personal
// database holds the user's own data: the message names it and says what the user can do:
// restore the backup through "系统设置" / "系统还原" when a whole backup exists, else the user
// is asked whether to set it aside and start with a new one. True when a new file stands in
// its place (to be opened); false leaves the damaged file where it was, or tells why no new
// one could be made, with db.Failure saying why.
bool ReplaceDamagedDatabase(TDatabaseInfo& db);
// A file that is there but could not be opened for a reason that says nothing of what it
// holds: it is left as it is, never offered to be set aside. Sets db.Failure to the cause and,
// unless `quiet`, tells the user the file and the cause.
void ReportUnopenedDatabase(TDatabaseInfo& db, const std::exception& e, bool quiet);
// Why a file could not be opened, in the user's words.
std::string OpenFailureReason(const std::exception& e);
// What the user is told at login of a personal database that opened read-only.
std::string ReadOnlyDatabaseText(const TDatabaseInfo& db);

// While the personal database is one the program made again (until a restore or a backup
// the user confirmed), a backup it would replace may be the only copy of the user's data.
bool IsRemadeDatabase(const std::string& path);
void ForgetRemadeDatabase(const std::string& path);
