// The start's database steps: opening, or making, the two local databases, and connecting
// the data modules to them. What a file that cannot serve as it is gets is asked of
// DamagedDatabase.h.
// Contract: works on the descriptors SystemDb and PersonalDb and the global data modules;
// GUI thread only.
#pragma once
#include <string>

#include "core/uDatabase.h"

class TDbConnection;

// Completes the descriptor's connection string, makes the file (and its folder) when it is
// missing or empty, or adds what an existing whole file lacks, then tries to open it (an
// existing personal database is read page by page only when it changed since a run last
// ended normally with it, see CleanClose.h); sets
// Opened (with Failure, Damaged, ReadOnly and Remade) and returns Opened. When it opens,
// `keep` (if given) takes over the tested connection. A file that cannot be opened is told
// to the user with its cause, unless `quiet`.
bool OpenOrCreateDatabase(TDatabaseInfo& db);
bool OpenOrCreateDatabase(TDatabaseInfo& db, TDbConnection* keep, bool quiet = false);

// The start routine's database steps, for the program in `programFolder`: fills SystemDb
// and PersonalDb, opens or creates both files (a failure is written to the error log), and
// through the global data module connects them and reads the query addresses, the
// quick-reply phrases and the domain reminder. Start-up goes on whatever fails here.
void StartLocalDatabases(const std::string& programFolder);

// For the login: a database that did not open at start for a reason that may have passed
// (another program held it) is opened again, quietly, and the data modules connected to it.
// A damaged one is not: the user has been told what to do with it. True when it is open.
bool ReopenLocalDatabase(TDatabaseInfo& db);
