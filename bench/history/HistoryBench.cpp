// bench_history: a personal database of years of use, 1,000,000 ChatMsg rows (1000 a day
// over 1000 days, with 50 partners), in the same run as small ones:
// - start-up: the real Client.exe, from the process's creation to the first paint of the
//   login window, each start ended as a user ends it (the program closes normally), medians
//   of kRuns starts with the big database and with an empty one, turn by turn. Target: at
//   most 1.10 x the empty one's.
// - the history pane: what the chat window's LoadHistory does for one partner (the data
//   module's read of the last 30 days, 620 lines, then the lines into a shown plain-text rich
//   edit of the pane's size and style) on a fresh connection, over the big table and over a
//   table of that partner's same rows alone. Target: the reading in the big table at most
//   50 ms; the whole LoadHistory is printed beside it, since filling the pane, which depends
//   on the month's lines and not on the table, takes longer than the reading here.
// - storing a closed conversation: 4000 lines in one transaction through the data module,
//   as the chat window's SaveHistory stores them, into the big table against an empty one,
//   medians of kStores turn by turn. Target: no slower (at most 1.10 for the run's noise).
// The big file is made with one transaction and one prepared statement, and kept in the
// build's bin folder for the day it was made (its dates count back from that day).
#include <windows.h>
#include <richedit.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/StartPaint.h"
#include "core/CleanClose.h"
#include "core/uDataOperate.h"
#include "core/uDatabase.h"
#include "core/uSettings.h"
#include "platform/db/Connection.h"
#include "platform/forms/Forms.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "tests/client/ClientProcess.h"

using namespace client_test;
using bench_start::Median;
using bench_start::StartToPaint;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 31;
constexpr int kDays = 1000, kPerDay = 1000, kPartners = 50;
constexpr int kFirstPartner = 10002;
constexpr int kConversationLines = 4000;
constexpr int kStores = 11;

double Slowest(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

std::string PersonalFile(const AppFolder& app) { return app.File("DataConfig\\LocalConfig.mdb"); }

double MegaBytes(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA a{};
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &a)) return 0;
  return (((unsigned long long)a.nFileSizeHigh << 32) | a.nFileSizeLow) / 1048576.0;
}

// A personal database as the program makes it, with `days` days of `perDay` lines each up to
// today, every partner in turn; only the first partner's lines when `onePartner`. False when
// it could not be made.
bool MakeHistory(const std::string& path, int days, int perDay, bool onePartner) {
  sys::ForceDirectories(sys::ExtractFilePath(path));
  CreateLocalDatabase(false, path, kDatabasePassword);
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(sys::AnsiToUtf8(path).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return false;
  sqlite3_stmt* st = nullptr;
  bool ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(db, "INSERT INTO ChatMsg (ChatDate, ChatMsg, FriendNumber) VALUES (?, ?, ?)", -1, &st,
                               nullptr) == SQLITE_OK;
  TDateTime today = dt::Date();
  for (int d = 0; ok && d < days; ++d) {
    std::string date = dt::DateToStr(today - (days - 1 - d));
    for (int k = 0; ok && k < perDay; ++k) {
      int partner = kFirstPartner + k % kPartners;
      if (onePartner && partner != kFirstPartner) continue;
      char text[96];
      std::snprintf(text, sizeof text, "    line %d of day %d, as people chat: short and to the point", k, d);
      std::string number = std::to_string(partner);
      sqlite3_bind_text(st, 1, date.c_str(), (int)date.size(), SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, text, -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 3, number.c_str(), (int)number.size(), SQLITE_TRANSIENT);
      ok = sqlite3_step(st) == SQLITE_DONE && sqlite3_reset(st) == SQLITE_OK;
    }
  }
  sqlite3_finalize(st);
  ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

// The big file of today, made when the build folder has none yet (older days' are removed).
std::string BigHistory() {
  std::string name = "bench_history-" + dt::DateToStr(dt::Date()) + ".mdb";
  std::string path = BinFolder() + name;
  if (sys::FileExists(path)) return path;
  WIN32_FIND_DATAA f;
  HANDLE h = FindFirstFileA((BinFolder() + "bench_history-*.mdb").c_str(), &f);
  if (h != INVALID_HANDLE_VALUE) {
    do DeleteFileA((BinFolder() + f.cFileName).c_str());
    while (FindNextFileA(h, &f));
    FindClose(h);
  }
  std::string making = path + ".making";
  DeleteFileA(making.c_str());
  auto start = Clock::now();
  if (!MakeHistory(making, kDays, kPerDay, false) || !MoveFileA(making.c_str(), path.c_str())) return {};
  std::printf("made the 1,000,000-row personal database in %.1f s\n", Since(start));
  return path;
}

// One start to the login window's first paint, then a normal end (the application window
// is closed, as at the session's end); seconds to the paint, or negative.
double StartAndEnd(const AppFolder& app, bool& endedNormally) {
  std::unique_ptr<Process> p;
  HWND login = nullptr;
  double s = StartToPaint(p, app.Exe(), "TLoginFrm", login);
  HWND window = WaitForWindow(p->Id(), "TApplication", 5000);
  if (window) PostMessageA(window, WM_CLOSE, 0, 0);
  endedNormally = window && p->Ended(30000);
  if (!endedNormally) {
    TerminateProcess(p->pi.hProcess, 0);
    p->Ended(10000);
  }
  return s;
}

// The data module over one personal database, as the start leaves it.
TOwned<TData> DataOn(const std::string& path) {
  PersonalDb = TDatabaseInfo{};
  PersonalDb.Path = path;
  PersonalDb.Password = kDatabasePassword;
  PersonalDb.ConnectionString = DatabaseConnectionString(path, kDatabasePassword);
  PersonalDb.Opened = true;
  return TOwned<TData>(CreateForm<TData>(nullptr));
}

// What LoadHistory does for the first partner, the first time a connection does it (it
// reads the file, not what the connection keeps), over `runs` fresh connections: seconds of
// each whole LoadHistory and of its reading alone, and the lines read.
struct LoadTimes {
  std::vector<double> whole, reading;
  size_t lines = 0;
};
LoadTimes LoadHistorySeconds(const std::string& path, HWND pane, int runs) {
  LoadTimes t;
  for (int i = 0; i < runs; ++i) {
    auto data = DataOn(path);
    auto start = Clock::now();
    SendMessageA(pane, WM_SETTEXT, 0, (LPARAM) "");
    SendMessageA(pane, EM_SETTEXTMODE, TM_PLAINTEXT, 0);
    auto read = Clock::now();
    std::vector<TChatRecord> msgs;
    data->ReadChatMsg(std::to_string(kFirstPartner), msgs);
    t.reading.push_back(Since(read));
    std::string text;
    for (const auto& r : msgs) text += r.ChatMsg + "\r\n";
    SendMessageA(pane, WM_SETTEXT, 0, (LPARAM)text.c_str());
    UpdateWindow(pane);
    t.whole.push_back(Since(start));
    t.lines = msgs.size();
  }
  return t;
}

// Storing one closed conversation as the chat window does; seconds, or negative.
double StoreConversationSeconds(const std::string& path) {
  auto data = DataOn(path);
  TChatRecord r;
  r.ChatDate = dt::Date();
  r.FriendNumber = std::to_string(kFirstPartner);
  auto start = Clock::now();
  TDbBatch batch(*data->AdoConnSecond);
  for (int i = 0; i < kConversationLines; ++i) {
    r.ChatMsg = "    stored line " + std::to_string(i) + " of a closed conversation";
    if (!data->SaveChatMsg(r)) return -1;
  }
  batch.Commit();
  return Since(start);
}

}  // namespace

int main() {
  std::string big = BigHistory();
  if (big.empty()) {
    std::fprintf(stderr, "bench_history: the big personal database could not be made\n");
    return 1;
  }
  AppFolder empty{true}, full{true};
  sys::ForceDirectories(full.File("DataConfig"));
  if (!CopyFileA(big.c_str(), PersonalFile(full).c_str(), FALSE)) {
    std::fprintf(stderr, "bench_history: the big personal database could not be copied\n");
    return 1;
  }

  // One start of each first: Client makes the empty database then, and reads the copied
  // one page by page (nothing has noted it yet); their normal ends note both. Turn by turn,
  // so a drift of the machine's speed falls on both alike.
  std::vector<double> emptyTimes, fullTimes;
  int abnormal = 0, unnoted = 0;
  for (int run = -1; run < kRuns; ++run) {
    bool ended1 = false, ended2 = false;
    if (run >= 0 && !UnchangedSinceCleanClose(PersonalFile(full))) ++unnoted;
    // Each goes first in turn: a start right after another's end shares the machine with
    // what that end leaves to do.
    double e = 0, f = 0;
    if (run % 2) f = StartAndEnd(full, ended2);
    e = StartAndEnd(empty, ended1);
    if (run % 2 == 0) f = StartAndEnd(full, ended2);
    if (e < 0 || f < 0) {
      std::fprintf(stderr, "bench_history: the login window never painted (empty %.3f, full %.3f)\n", e, f);
      return 1;
    }
    abnormal += !ended1 + !ended2;
    if (run < 0) {
      std::printf("first start with the copied big database (read page by page): %.0f ms\n", f * 1000);
      if (!UnchangedSinceCleanClose(PersonalFile(full)))
        std::printf("  its normal end left no note: every start reads it page by page\n");
      continue;
    }
    emptyTimes.push_back(e);
    fullTimes.push_back(f);
  }
  double emptyS = Median(emptyTimes), fullS = Median(fullTimes);
  bool met = true;
  std::printf("start-up to the login window's first paint (median of %d): empty personal database %.0f ms, "
              "1,000,000 ChatMsg rows (%.0f MB) %.0f ms, ratio %.2f (target <= 1.10)\n",
              kRuns, emptyS * 1000, MegaBytes(PersonalFile(full)), fullS * 1000, fullS / emptyS);
  if (abnormal) std::printf("  %d starts did not end normally and were ended\n", abnormal);
  if (unnoted) std::printf("  %d starts found the big database changed since the last end\n", unnoted);
  if (std::getenv("BENCH_VERBOSE")) {
    for (size_t i = 0; i < fullTimes.size(); ++i) std::printf("  start %zu: empty %.0f ms, big %.0f ms\n", i, emptyTimes[i] * 1000, fullTimes[i] * 1000);
  }
  met = met && fullS / emptyS <= 1.10;

  // The history pane.
  LoadLibraryA("riched20.dll");
  // Shown, the size of the chat window's history pane, without word wrap and with both
  // scroll bars, as it is.
  HWND top = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 40, 40, 440, 330, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
  HWND pane = CreateWindowExA(WS_EX_CLIENTEDGE, RICHEDIT_CLASSA, "",
                              WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_HSCROLL |
                                  ES_AUTOVSCROLL | ES_AUTOHSCROLL,
                              0, 0, 420, 310, top, nullptr, GetModuleHandleA(nullptr), nullptr);
  testing_support::TempDir dir;
  std::string alone = dir.File("alone.mdb");
  if (!MakeHistory(alone, kDays, kPerDay, true)) return 1;
  // Only the rows of the last 30 days are the pane's: the partner's rows alone, of those days.
  sqlite3* raw = nullptr;
  sqlite3_open_v2(sys::AnsiToUtf8(alone).c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  std::string since = dt::DateToStr(dt::Now() - 30);
  sqlite3_exec(raw, ("DELETE FROM ChatMsg WHERE ChatDate < '" + since + "'").c_str(), nullptr, nullptr, nullptr);
  sqlite3_close(raw);
  LoadTimes full1m = LoadHistorySeconds(PersonalFile(full), pane, 9);
  LoadTimes few = LoadHistorySeconds(alone, pane, 9);
  DestroyWindow(top);
  std::printf("the history pane of one partner (%zu lines) on a fresh connection, median of 9:\n"
              "  in 1,000,000 rows: reading %.1f ms (slowest %.1f), the whole LoadHistory %.1f ms\n"
              "  that partner's rows alone: reading %.1f ms (slowest %.1f), the whole LoadHistory %.1f ms\n"
              "  reading in 1,000,000 rows %.1f ms (target <= 50); LoadHistory against the rows alone %.2f\n",
              full1m.lines, Median(full1m.reading) * 1000, Slowest(full1m.reading) * 1000, Median(full1m.whole) * 1000,
              Median(few.reading) * 1000, Slowest(few.reading) * 1000, Median(few.whole) * 1000,
              Median(full1m.reading) * 1000, Median(full1m.whole) / Median(few.whole));
  if (full1m.lines != few.lines) {
    std::printf("  not the same lines: %zu against %zu\n", full1m.lines, few.lines);
    met = false;
  }
  met = met && Median(full1m.reading) <= 0.050;

  // Storing closed conversations, turn by turn.
  std::vector<double> fullStore, emptyStore;
  for (int i = 0; i < kStores; ++i) {
    // Each goes first in turn: a flush waits for whatever else the disk is doing.
    if (i % 2) fullStore.push_back(StoreConversationSeconds(PersonalFile(full)));
    emptyStore.push_back(StoreConversationSeconds(PersonalFile(empty)));
    if (i % 2 == 0) fullStore.push_back(StoreConversationSeconds(PersonalFile(full)));
    if (emptyStore.back() < 0 || fullStore.back() < 0) {
      std::fprintf(stderr, "bench_history: a conversation was not stored\n");
      return 1;
    }
  }
  double storeFull = Median(fullStore), storeEmpty = Median(emptyStore);
  std::printf("storing a closed conversation of %d lines (median of %d): into an empty table %.0f ms, into "
              "1,000,000 rows %.0f ms, ratio %.2f (target <= 1.10)\n",
              kConversationLines, kStores, storeEmpty * 1000, storeFull * 1000, storeFull / storeEmpty);
  met = met && storeFull / storeEmpty <= 1.10;
  std::printf("%s\n", met ? "every target met" : "a target NOT met");
  return 0;
}
