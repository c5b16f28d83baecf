// Client.exe on a full disk and in a read-only program folder, against the stand-in servers:
// what the user is told, and that the files afterwards are what they were. The file systems
// are the test's own (small-disks.sh mounts them and names them in the environment).
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "tests/client/ClientProcess.h"
#include "tests/client/LocalDbQuery.h"
#include "tools/serviceserver/ServiceServer.h"
#include "tools/webstub/WebStub.h"

using namespace client_test;

namespace {

std::string Place(const char* variable) {
  const char* v = getenv(variable);
  return v ? v : "";
}

// Takes every byte the file system has left, and gives it back when it goes.
class Filler {
 public:
  explicit Filler(const std::string& path) : path_(path) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    std::vector<char> zeros(1 << 20);
    for (DWORD chunk : {DWORD(1 << 20), DWORD(4096), DWORD(1)}) {
      DWORD written = 0;
      while (WriteFile(h, zeros.data(), chunk, &written, nullptr) && written == chunk) {
      }
      full_ = full_ || GetLastError() == ERROR_DISK_FULL;
    }
    CloseHandle(h);
  }
  ~Filler() { DeleteFileA(path_.c_str()); }
  bool Full() const { return full_; }

 private:
  std::string path_;
  bool full_ = false;
};

// A program folder pointed at the stand-ins at `address`, whose databases a first start made.
struct Program {
  stub::TServiceServer server;
  TWebStub web{"127.0.0.1", 0};
  std::string folder;

  Program(const std::string& at, const std::string& address) : folder(at) {
    EXPECT_EQ(server.Start(address, 8014), 8014) << address;
    server.SetFollowUpDelay(0);
    web.Start();
    sys::ForceDirectories(folder);
    CopyProgram(folder);
    PointAtStandIns(folder, address, web.Port());
    Process first(File("Client.exe"));
    HWND login = Login(first);
    EXPECT_NE(login, nullptr);
    PostClick(FindChildByText(login, "Button", "退出"));
    EXPECT_TRUE(first.Ended(20000));
    EXPECT_TRUE(sys::FileExists(File("DataConfig\\LocalConfig.mdb")));
  }
  std::string File(const std::string& name) const { return folder + "\\" + name; }

  static HWND Login(const Process& p) {
    HWND h = WaitForWindow(p.Id(), "TLoginFrm");
    WaitFor([&] { return h && IsWindowVisible(h); });
    return h;
  }
  // Logs in as the demo account from the login window; false when the window never showed.
  static bool LogIn(const Process& p, bool remember) {
    HWND login = Login(p);
    if (!login) return false;
    TypeLogin(login, "10001", "demo", remember);
    return true;
  }
  static HWND MainWindow(const Process& p) {
    HWND main = nullptr;
    WaitFor([&] { return (main = FindVisibleWindow(p.Id(), "TMainFrm")) != nullptr; }, 15000);
    return main;
  }
  // A customer's message, opened as the hot key does: its chat window.
  HWND ChatWithCustomer(const Process& p, HWND main) {
    server.CustomerArrives(10001, 555);
    server.CustomerMessage(10001, 555, "您好");
    HWND chat = nullptr;
    WaitFor([&] {
      PostMessageA(main, WM_HOTKEY, 0, 0);
      return (chat = FindVisibleWindow(p.Id(), "TChatFrm")) != nullptr;
    });
    return chat;
  }
};

// The next message box's text (its picture goes to the screenshots as `shot`); it is
// answered with `answer`.
std::string NextBox(const Process& p, const std::string& shot, int answer = IDOK) {
  std::string text;
  HWND box = WaitForMessageBox(p.Id(), text);
  if (!box) return "";
  SaveWindowShot(box, Screenshots() + shot);
  PostMessageA(box, WM_COMMAND, answer, 0);
  WaitFor([&] { return !IsWindow(box); });
  return text;
}

// Ends the program from its main window; the texts of the boxes it shows on the way out. A
// box that asks whether to go on without what could not be stored is answered "是".
std::vector<std::string> Quit(Process& p, HWND main) {
  std::vector<std::string> boxes;
  PostMessageA(main, WM_CLOSE, 0, 0);
  while (!p.Ended(500)) {
    std::string text;
    HWND box = WaitForMessageBox(p.Id(), text, 500);
    if (!box) continue;
    boxes.push_back(text);
    SaveWindowShot(box, Screenshots() + "quit-box-" + std::to_string(boxes.size()) + ".png");
    PostMessageA(box, WM_COMMAND, GetDlgItem(box, IDYES) ? IDYES : IDOK, 0);
    WaitFor([&] { return !IsWindow(box); });
  }
  return boxes;
}

std::vector<std::string> Stored(const std::string& db, const std::string& partner) {
  LocalDbQuery q(db, "select ChatMsg from ChatMsg where FriendNumber=:Partner order by Id");
  q.query.SetParam("Partner", partner);
  q.query.Open();
  std::vector<std::string> rows;
  for (; !q.query.Eof(); q.query.Next()) rows.push_back(q.query.FieldByName("ChatMsg").AsString());
  return rows;
}

// An ini file that fills its last page: any value more makes it take another.
void PadIni(const std::string& path) {
  std::string text = sys::ReadFileBytes(path);
  text += "[Pad]\r\n";
  for (int i = 0; text.size() < 4000; ++i) text += "Key" + std::to_string(i) + "=" + std::string(40, 'v') + "\r\n";
  text += "Last=" + std::string(4094 - text.size() - 7, 'z') + "\r\n";
  sys::WriteFileBytes(path, text);
}

// What a file that may only be read, and whose journal waits to be rolled back, is told by.
const std::string kCause = "文件或文件夹只读，无法写入";

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// What a chat window's conversation (its first rich edit) shows.
std::string Conversation(HWND chat) {
  HWND edit = FindChild(chat, [](HWND h) { return sys::SameText(ClassOf(h).substr(0, 8), "RichEdit"); });
  if (!edit) return "";
  std::string t(1 << 16, '\0');
  DWORD_PTR got = 0;
  SendMessageTimeoutA(edit, WM_GETTEXT, t.size(), (LPARAM)t.data(), SMTO_NORMAL, 5000, &got);
  return t.substr(0, std::min<size_t>(got, t.size()));
}

// The journal of a change to the database that was never finished, as a program that ended
// in the middle of writing leaves it; the database itself is as it was before the change.
// Written without waiting for the disk, its header is whole from the start: it is hot.
std::string PendingJournal(const std::string& db) {
  sqlite3* h = nullptr;
  std::string journal;
  if (sqlite3_open_v2(sys::AnsiToUtf8(db).c_str(), &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
      sqlite3_exec(h, "PRAGMA synchronous=OFF; BEGIN IMMEDIATE; UPDATE SelfConfig SET KeyValue='changed'", nullptr, nullptr,
                   nullptr) == SQLITE_OK)
    journal = sys::ReadFileBytes(db + "-journal");
  sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(h);
  return journal;
}

}  // namespace

TEST(DamagedDisk, TheFileSystemsAreThere) {
  ASSERT_FALSE(Place("KARV_SMALL_DISK").empty()) << "run through tests/client/small-disks.sh";
  ASSERT_FALSE(Place("KARV_READONLY_VIEW").empty());
}

// A full disk when a login makes Client.ini grow: the file stays whole, and the user is told.
TEST(DamagedDisk, AFullDiskWhenTheIniGrowsLeavesItWholeAndSaysSo) {
  Program app(Place("KARV_SMALL_DISK") + "\\ini", "127.0.0.81");
  std::string ini = app.File("Client.ini");
  PadIni(ini);
  const std::string before = sys::ReadFileBytes(ini);
  ASSERT_EQ(before.size(), 4094u);
  Filler filler(Place("KARV_SMALL_DISK") + "\\filler");
  ASSERT_TRUE(filler.Full());
  Process p(app.File("Client.exe"));
  ASSERT_TRUE(Program::LogIn(p, true));
  std::string told = NextBox(p, "full-disk-ini.png");
  EXPECT_TRUE(Has(told, "登录设置（记住密码）未能保存到" + ini + "：磁盘空间已满。原来的设置保持不变。")) << told;
  HWND main = Program::MainWindow(p);
  ASSERT_NE(main, nullptr);  // the login itself stands
  Quit(p, main);
  EXPECT_EQ(sys::ReadFileBytes(ini), before);
}

// A full disk at the close with a chat open: the conversation that could not be kept is named.
// Mend: an exit on a full disk with a chat open named the conversation and lost it. The
// program now stays, with the window and its lines, while the user keeps it ("否", the
// default); only "是" gives the conversation up and ends the program.
TEST(DamagedDisk, MendAFullDiskAtTheExitWithAChatOpenKeepsTheProgramUnlessTheUserGivesItUp) {
  Program app(Place("KARV_SMALL_DISK") + "\\chat", "127.0.0.82");
  Process p(app.File("Client.exe"));
  ASSERT_TRUE(Program::LogIn(p, false));
  HWND main = Program::MainWindow(p);
  ASSERT_NE(main, nullptr);
  HWND chat = app.ChatWithCustomer(p, main);
  ASSERT_NE(chat, nullptr);
  std::vector<std::string> boxes;
  {
    Filler filler(Place("KARV_SMALL_DISK") + "\\filler");
    ASSERT_TRUE(filler.Full());
    PostMessageA(main, WM_CLOSE, 0, 0);
    const std::string kept = NextBox(p, "full-disk-exit-kept.png", IDNO);
    EXPECT_TRUE(Has(kept, "窗口保持打开")) << kept;
    EXPECT_FALSE(p.Ended(1000)) << "the program went with the conversation";
    EXPECT_TRUE(IsWindow(main) && IsWindow(chat));
    boxes = Quit(p, main);
  }
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(Has(boxes[0], "555") && Has(boxes[0], "的这次聊天记录未能保存（全部") && Has(boxes[0], "）：磁盘空间已满"))
      << boxes[0];
  EXPECT_TRUE(Stored(app.File("DataConfig\\LocalConfig.mdb"), "555").empty());
}

// Mend: a conversation the user closes on a full disk was thrown away with its window (the
// six lines of a chat on a full 12 MB file system were gone once "关闭" was pressed). The
// window now says why and stays open with its lines; once there is space again, the next
// close stores them, once.
TEST(DamagedDisk, AConversationClosedOnAFullDiskKeepsItsWindowAndItsLines) {
  Program app(Place("KARV_SMALL_DISK") + "\\kept", "127.0.0.84");
  Process p(app.File("Client.exe"));
  ASSERT_TRUE(Program::LogIn(p, false));
  HWND main = Program::MainWindow(p);
  ASSERT_NE(main, nullptr);
  HWND chat = app.ChatWithCustomer(p, main);
  ASSERT_NE(chat, nullptr);
  app.server.CustomerMessage(10001, 555, "第二句话");
  app.server.CustomerMessage(10001, 555, "第三句话");
  ASSERT_TRUE(WaitFor([&] { return Has(Conversation(chat), "第三句话"); })) << Conversation(chat);
  const std::string shown = Conversation(chat);
  {
    Filler filler(Place("KARV_SMALL_DISK") + "\\filler");
    ASSERT_TRUE(filler.Full());
    PostClick(FindChildByText(chat, "Button", "关闭"));
    // Answered as the box's default, "否": the window stays.
    std::string told = NextBox(p, "full-disk-chat-kept.png", IDNO);
    EXPECT_TRUE(Has(told, "与555的这次聊天记录未能保存（全部6行）：磁盘空间已满")) << told;
    EXPECT_TRUE(Has(told, "窗口保持打开")) << told;
    testing_support::PumpFor(300);
    ASSERT_TRUE(IsWindow(chat) && IsWindowVisible(chat)) << "the window went with its lines";
    EXPECT_EQ(Conversation(chat), shown);
    EXPECT_TRUE(Stored(app.File("DataConfig\\LocalConfig.mdb"), "555").empty());
  }
  // Space again: "关闭" stores the six lines and the window goes, without a word.
  PostClick(FindChildByText(chat, "Button", "关闭"));
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(chat); }));
  std::vector<std::string> rows = Stored(app.File("DataConfig\\LocalConfig.mdb"), "555");
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[1], "    您好");
  EXPECT_EQ(rows[5], "    第三句话");
  EXPECT_TRUE(Quit(p, main).empty());
  EXPECT_EQ(Stored(app.File("DataConfig\\LocalConfig.mdb"), "555").size(), 6u);
}

// A read-only program folder: the login's settings, the conversation and the chat's font
// cannot be kept; each is named with the cause, and no file changes. The user gives the
// conversation up, so the window closes.
TEST(DamagedDisk, AReadOnlyProgramFolderChangesNoFileAndSaysWhatWasNotKept) {
  Program app(Place("KARV_WRITABLE_FOLDER") + "\\app", "127.0.0.83");
  std::string ro = Place("KARV_READONLY_VIEW") + "\\app";
  const std::string ini = sys::ReadFileBytes(app.File("Client.ini"));
  const std::string personal = sys::ReadFileBytes(app.File("DataConfig\\LocalConfig.mdb"));
  Process p(ro + "\\Client.exe");
  ASSERT_TRUE(Program::LogIn(p, true));
  // Mend: a personal database that can only be read is told at login (only the error log
  // said it); the login goes on.
  std::string readOnly = NextBox(p, "read-only-db.png");
  EXPECT_TRUE(Has(readOnly, "本地个人信息数据库系统的文件只能读，不能写入：\r\n" + ro + "\\DataConfig\\LocalConfig.mdb"))
      << readOnly;
  std::string told = NextBox(p, "read-only-ini.png");
  EXPECT_TRUE(Has(told, "登录设置（记住密码）未能保存到" + ro + "\\Client.ini：文件或文件夹只读，无法写入")) << told;
  HWND main = Program::MainWindow(p);
  ASSERT_NE(main, nullptr);
  HWND chat = app.ChatWithCustomer(p, main);
  ASSERT_NE(chat, nullptr);
  PostMessageA(chat, WM_CLOSE, 0, 0);
  std::string conversation = NextBox(p, "read-only-chat.png", IDYES), font = NextBox(p, "read-only-font.png");
  EXPECT_TRUE(Has(conversation, "555") && Has(conversation, "的这次聊天记录未能保存（全部") &&
              Has(conversation, "）：文件或文件夹只读，无法写入"))
      << conversation;
  EXPECT_TRUE(Has(font, "聊天字体设置未能保存到" + ro + "\\Client.ini：文件或文件夹只读，无法写入")) << font;
  EXPECT_TRUE(Quit(p, main).empty());
  EXPECT_EQ(sys::ReadFileBytes(app.File("Client.ini")), ini);
  EXPECT_EQ(sys::ReadFileBytes(app.File("DataConfig\\LocalConfig.mdb")), personal);
}

// Mend: a read-only personal database whose last change waits in its journal was called
// damaged and offered to be set aside; it only cannot be written now. The box names the file
// and the cause, and nothing is offered; the login says the same.
TEST(DamagedDisk, MendAReadOnlyDatabaseWithAPendingJournalIsNotCalledDamaged) {
  Program app(Place("KARV_WRITABLE_FOLDER") + "\\journal", "127.0.0.156");
  std::string ro = Place("KARV_READONLY_VIEW") + "\\journal";
  std::string db = app.File("DataConfig\\LocalConfig.mdb");
  std::string journal = PendingJournal(db);
  ASSERT_GT(journal.size(), 512u);
  sys::WriteFileBytes(db + "-journal", journal);
  const std::string before = sys::ReadFileBytes(db);
  Process p(ro + "\\Client.exe");
  std::string text = NextBox(p, "read-only-pending-journal.png");
  EXPECT_TRUE(Has(text, "连接本地数据库出错,请检查数据库设置!\r\n\r\n" + ro + "\\DataConfig\\LocalConfig.mdb\r\n" + kCause))
      << text;
  EXPECT_FALSE(Has(text, "损坏")) << text;
  EXPECT_FALSE(Has(text, "改名")) << text;
  HWND login = Program::Login(p);
  ASSERT_NE(login, nullptr);
  TypeLogin(login, "10001", "demo");
  std::string refused = NextBox(p, "read-only-pending-journal-login.png");
  EXPECT_TRUE(Has(refused, "无法登录：本地个人信息数据库系统不能使用") && Has(refused, kCause)) << refused;
  PostClick(FindChildByText(login, "Button", "退出"));
  EXPECT_TRUE(p.Ended(20000));
  EXPECT_EQ(sys::ReadFileBytes(db), before);
  EXPECT_EQ(sys::ReadFileBytes(db + "-journal"), journal);
}

// Mend: a failed "系统备份" said only that it failed: it says why, as the settings' message does.
TEST(DamagedDisk, MendABackupThatCannotBeWrittenSaysWhy) {
  Program app(Place("KARV_WRITABLE_FOLDER") + "\\backup", "127.0.0.157");
  std::string ro = Place("KARV_READONLY_VIEW") + "\\backup";
  Process p(ro + "\\Client.exe");
  HWND login = nullptr;
  HWND settings = OpenSettings(p, login);
  ASSERT_NE(settings, nullptr);
  ClickEntry(settings, kBackup);
  HWND backup = VisibleWindowOf(p.Id(), "TDataBackFrm");
  ASSERT_NE(backup, nullptr);
  PostClick(FindChildByText(backup, "Button", "确定"));
  std::string told = NextBox(p, "read-only-backup.png");
  EXPECT_TRUE(Has(told, "备份失败，原有的备份没有改变。\r\n原因：文件或文件夹只读，无法写入")) << told;
  PostClick(FindChildByText(backup, "Button", "取消"));
  ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(backup); }));
  PostMessageA(settings, WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(settings); }));
  PostClick(FindChildByText(login, "Button", "退出"));
  EXPECT_TRUE(p.Ended(20000));
  EXPECT_FALSE(sys::DirectoryExists(app.File("Bak")));
}
