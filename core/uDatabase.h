// The two local databases: their descriptor records, their schema, making a file of either,
// and the check that completes an older file with the tables and columns it lacks.
// Contract: descriptors are plain values; the connections belong to the global data module.
// GUI thread only. What the start does with a file that is there but cannot serve is
// DamagedDatabase.h's; the start's steps are LocalDbOpen.h's.
#pragma once
#include <string>

class TDbConnection;
class TDbQuery;

// One local database: where it is, how it is named to the user, and whether it opened.
struct TDatabaseInfo {
  std::string Path;
  std::string Caption;
  std::string Password;
  std::string ConnectionString;
  bool Opened = false;
  bool IsSystem = false;
  // Why the last open did not succeed, in the user's words ("" when it did): the login
  // window tells the user that the local database is what stands in the way.
  std::string Failure;
  // The file is damaged and was left where it was: the user has been told what to do with
  // it, and opening it again would find the same. Any other failure may pass (a lock).
  bool Damaged = false;
  // It opened, but can only be read: nothing the program stores there is kept.
  bool ReadOnly = false;
  // The file in use is one the program made again in place of an empty or damaged one.
  bool Remade = false;
};

// Seed rows of the server lines besides the service's web server (deployment values).
inline constexpr const char* kLocalLineAddress = "192.168.0.100";
inline constexpr const char* kSecondLineHost = "line2.karvell.example";

// "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=<path>;Jet OLEDB:Database Password=<password>;"
// (a value holding ';' goes in double quotes)
std::string DatabaseConnectionString(const std::string& path, const std::string& password);

// Makes the file with the tables and seed rows of one schema. Fails silently: the open
// that follows reports it.
void CreateLocalDatabase(bool isSystem, const std::string& path, const std::string& password);
// The same; gives "" when the file was made whole, else why not, in the user's words (a file
// not made whole is removed).
std::string MakeLocalDatabase(bool isSystem, const std::string& path, const std::string& password);
// Adds the missing tables (with their seeds), the missing columns of JsScriptPath and the
// index of ChatMsg to an existing file; stops silently at the first failure. Nothing is
// added to a damaged file.
void CheckLocalDatabase(bool isSystem, const std::string& path, const std::string& password);
// The same over an open connection, as the start runs it: raises EDatabaseError when the
// whole-file check (only with `checkWhole`) finds the file damaged, before anything is
// added; a failure of a later step is swallowed and leaves the tables after it for the
// next start. Also adds the index of ChatMsg by partner and date where it is missing.
void CheckLocalDatabase(TDbConnection& open, bool isSystem, bool checkWhole = true);

// True when the open data set has a field of that name; names compare without regard to
// case, as the database's own do.
bool FieldExists(TDbQuery& dataSet, const std::string& name);
