#include "core/uDataBack.h"

#include <windows.h>

#include "core/DataNotice.h"
#include "core/FileAside.h"
#include "platform/db/Backup.h"
#include "platform/db/Connection.h"
#include "platform/rtl/SysUtils.h"

std::unique_ptr<TLocalCopy> LocalCopy;

namespace {

constexpr const char* kSeparator = "<$:$>";
constexpr DWORD kBlockSize = 2048;
// Pages of a database copied per step, each step a call on the GUI thread between its other
// work.
constexpr int kPagesPerStep = 4;
// Steps in a row that a busy database may refuse before its copy is given up.
constexpr int kBusySteps = 1000;
constexpr DWORD kBusyPauseMs = 5;

struct FileHandle {
  HANDLE h = INVALID_HANDLE_VALUE;
  ~FileHandle() { Close(); }
  void Close() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    h = INVALID_HANDLE_VALUE;
  }
};

// A file that may not be replaced is refused as access denied, whether it is read-only or
// another program has it open: which of the two it is, the file itself says.
DWORD ReplaceError(const std::string& dst, DWORD error) {
  if (error != ERROR_ACCESS_DENIED) return error;
  DWORD attributes = GetFileAttributesA(dst.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY)) return error;
  HANDLE h = CreateFileA(dst.c_str(), DELETE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    CloseHandle(h);
    return error;
  }
  return GetLastError() == ERROR_SHARING_VIOLATION ? ERROR_SHARING_VIOLATION : error;
}

// Why a folder could not be made, as the system tells it for its first missing part (a
// failed ForceDirectories leaves no error of its own).
DWORD FolderError(const std::string& folder) {
  std::string part = folder;
  if (!part.empty() && part.back() == '\\') part.pop_back();
  for (;;) {
    std::string parent = sys::ExtractFilePath(part);
    if (!parent.empty()) parent.pop_back();
    if (parent.empty() || parent == part || sys::DirectoryExists(parent)) break;
    part = parent;
  }
  if (!CreateDirectoryA(part.c_str(), nullptr)) return GetLastError();
  RemoveDirectoryA(part.c_str());
  return ERROR_PATH_NOT_FOUND;
}

}  // namespace

// ---- TLocalCopy

TLocalCopy::TLocalCopy() : queue_(std::make_shared<TCopyQueue>()) {}

TLocalCopy::~TLocalCopy() {
  OnMessage.Clear();
  OnConfirm.Clear();
  OnFileSize.Clear();
  OnProgress.Clear();
  OnFinish.Clear();
  if (!FThread) return;
  FThread->Orphan();
  FThread->Terminate();
  // Inside one of our events the worker waits for this very call: waiting for it would
  // never end, so it stops at its next step and frees itself.
  if (FThread->InEvent() && FThread->FreeOnEnd()) {
    FThread.release();  // owned by the worker now
    return;
  }
  FThread->WaitForSynchronizeOnly();
}

bool TLocalCopy::AddJob(const std::string& src, const std::string& dst) {
  if (!sys::FileExists(src)) {
    DoMessage("提示: 个人信息数据库文件丢失(" + src + ")");
    return false;
  }
  std::string job = sys::LowerCase(src + kSeparator + dst);
  std::lock_guard<std::mutex> g(queue_->lock);
  if (queue_->list.IndexOf(job) < 0) queue_->list.Add(job);
  return true;
}

bool TLocalCopy::IsBusy() const {
  std::lock_guard<std::mutex> g(queue_->lock);
  return FThread && !queue_->workerDone;
}

void TLocalCopy::Start() {
  if (IsBusy()) {
    DoMessage("提示：当前操作正在进行，请稍后...");
    return;
  }
  // The old worker has finished its last job and is returning. Only its own calls are
  // served meanwhile: any other handler run here could free this copier.
  if (FThread) FThread->WaitForSynchronizeOnly();
  {
    std::lock_guard<std::mutex> g(queue_->lock);
    queue_->workerDone = false;
  }
  FThread = std::make_unique<TLocalBackThread>(this, queue_);
}

void TLocalCopy::DoMessage(const std::string& msg) {
  // A copy: the handler may free this copier.
  auto handler = OnMessage;
  if (handler) handler(this, msg);
}

bool TCopyQueue::TakeFirst(std::string& job) {
  std::lock_guard<std::mutex> g(lock);
  if (list.Count() == 0) {
    workerDone = true;
    return false;
  }
  job = list[0];
  return true;
}

void TCopyQueue::RemoveFirst() {
  std::lock_guard<std::mutex> g(lock);
  if (list.Count() > 0) list.Delete(0);
}

// ---- TLocalBackThread

TLocalBackThread::TLocalBackThread(TLocalCopy* owner, std::shared_ptr<TCopyQueue> queue)
    : FOwner(owner), queue_(std::move(queue)), sourceDatabase_(owner->SourceDatabase), checkCopy_(owner->CheckCopy),
      keepReplacedAs_(owner->KeepReplacedAs) {
  Start();
}

TLocalBackThread::~TLocalBackThread() {
  Terminate();
  WaitFor();
}

void TLocalBackThread::Execute() {
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_IDLE);
  std::string job;
  while (!Terminated() && queue_->TakeFirst(job)) {
    FResult = false;
    FAside.clear();
    FWhy.clear();
    try {
      if (ParseJob(job) && FContinue) FResult = CopyOne(FSrc, FDst);
    } catch (const std::exception& e) {
      FResult = false;
      FWhy = StoreFailureReason(e);
    } catch (...) {
      FResult = false;
    }
    queue_->RemoveFirst();
    Sync(&TLocalBackThread::DoFinish);
  }
}

void TLocalBackThread::Sync(void (TLocalBackThread::*step)()) {
  if (!Terminated()) Synchronize([this, step] { (this->*step)(); });
}

void TLocalBackThread::Report(const std::string& msg) {
  FMsg = msg;
  Sync(&TLocalBackThread::DoMessage);
}

bool TLocalBackThread::ParseJob(const std::string& job) {
  size_t at = job.find(kSeparator);
  if (at == std::string::npos) return false;
  FSrc = job.substr(0, at);
  FDst = job.substr(at + 5);
  Sync(&TLocalBackThread::DoConfirm);
  if (!sys::FileExists(FSrc)) {
    Report("错误: 个个信息数据库文件丢失(" + FSrc + ")");
    return false;
  }
  std::string folder = sys::ExtractFilePath(FDst);
  if (!folder.empty() && !sys::DirectoryExists(folder) && !sys::ForceDirectories(folder)) {
    Failed(FolderError(folder));
    Report("提示:无法创建目标文件夹(" + folder + ")");
    return false;
  }
  return true;
}

bool TLocalBackThread::CopyOne(const std::string& src, const std::string& dst) {
  // The copy goes to a file beside the destination and replaces it only once it is whole,
  // so a failed or stopped copy leaves the old destination as it was.
  std::string folder = sys::ExtractFilePath(dst);
  char tmpName[MAX_PATH];
  if (!GetTempFileNameA(folder.empty() ? "." : folder.c_str(), "cpy", 0, tmpName)) return Failed(GetLastError());
  // Removed on every way out, an exception from an event handler included, unless it has
  // become the destination.
  struct TempFile {
    std::string path;
    ~TempFile() {
      if (!path.empty()) DeleteFileA(path.c_str());
    }
  } tmp{tmpName};
  bool whole = sourceDatabase_ ? CopyDatabase(tmp.path) : CopyFileBlocks(src, tmp.path);
  if (!whole || Terminated()) return false;
  if (checkCopy_ && !checkCopy_(tmp.path)) {
    FWhy = "复制出的文件不是完好的数据库，原文件可能已损坏";
    return false;
  }
  if (!keepReplacedAs_.empty() && GetFileAttributesA(dst.c_str()) != INVALID_FILE_ATTRIBUTES) {
    if (!SetAsideFile(dst, keepReplacedAs_)) return Failed(GetLastError());
    if (!MoveFileExA(tmp.path.c_str(), dst.c_str(), MOVEFILE_WRITE_THROUGH)) {
      DWORD error = GetLastError();
      SetAsideFile(keepReplacedAs_, dst);
      return Failed(error);
    }
    FAside = keepReplacedAs_;
  } else if (!MoveFileExA(tmp.path.c_str(), dst.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return Failed(ReplaceError(dst, GetLastError()));
  }
  tmp.path.clear();
  return true;
}

bool TLocalBackThread::Failed(unsigned long error) {
  FWhy = FileFailureReason(error);
  return false;
}


bool TLocalBackThread::CopyFileBlocks(const std::string& src, const std::string& copy) {
  FileHandle in;
  in.h = CreateFileA(src.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
  if (in.h == INVALID_HANDLE_VALUE) return Failed(GetLastError());
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(in.h, &size)) return Failed(GetLastError());
  FSize = size.QuadPart;
  Sync(&TLocalBackThread::DoFileSize);
  FileHandle out;
  out.h = CreateFileA(copy.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out.h == INVALID_HANDLE_VALUE) return Failed(GetLastError());
  char buffer[kBlockSize];
  int64_t remaining = FSize;
  while (remaining > 0 && !Terminated()) {
    DWORD want = remaining < kBlockSize ? (DWORD)remaining : kBlockSize, got = 0, written = 0;
    // A read that yields nothing before the end (the file shrank) would never finish.
    if (!ReadFile(in.h, buffer, want, &got, nullptr) || got == 0) return Failed(GetLastError());
    if (!WriteFile(out.h, buffer, got, &written, nullptr) || written != got)
      return Failed(written != got && GetLastError() == ERROR_SUCCESS ? ERROR_DISK_FULL : GetLastError());
    remaining -= got;
    FPosition += got;
    Sync(&TLocalBackThread::DoProgress);
  }
  if (remaining != 0 || FSize == 0) return false;
  return FlushFileBuffers(out.h) || Failed(GetLastError());
}

bool TLocalBackThread::CopyDatabase(const std::string& copy) {
  // Made, stepped and freed on the GUI thread only, where the program uses its connection.
  std::unique_ptr<TDbBackup> backup;
  struct Release {
    std::unique_ptr<TDbBackup>& backup;
    ~Release() {
      TThread::Synchronize([this] { backup.reset(); });
      // Not freed there (no GUI thread to run it): it stays, rather than be freed here.
      (void)backup.release();
    }
  } release{backup};
  bool failed = false, done = false;
  int64_t base = FPosition;
  Synchronize([&] {
    try {
      TDbConnection* source = sourceDatabase_();
      if (!source || !source->Connected() || Terminated()) {
        failed = true;
        return;
      }
      backup = std::make_unique<TDbBackup>(*source, copy);
      done = backup->Step(0);  // learns the size
      FSize = backup->Size();
    } catch (const std::exception& e) {
      failed = true;
      FWhy = StoreFailureReason(e);
    }
  });
  if (failed || !backup) return false;
  Sync(&TLocalBackThread::DoFileSize);
  for (int idle = 0; !done && !Terminated();) {
    int64_t before = FPosition;
    Synchronize([&] {
      try {
        done = backup->Step(kPagesPerStep);
        FPosition = base + backup->Copied();
      } catch (const std::exception& e) {
        failed = true;
        FWhy = StoreFailureReason(e);
      }
    });
    if (failed) return false;
    if (FPosition != before || done) {
      idle = 0;
      Sync(&TLocalBackThread::DoProgress);
    } else if (++idle >= kBusySteps) {
      FWhy = "文件被其他程序占用";
      return false;
    } else {
      Sleep(kBusyPauseMs);
    }
  }
  return done && FSize > 0;
}

template <class Ev, class... A>
void TLocalBackThread::Fire(Ev TLocalCopy::*event, A&&... args) {
  if (!FOwner) return;
  // A copy of the handler: it may free the copier, and with it the event.
  Ev handler = FOwner->*event;
  if (!handler) return;
  ++inEvent_;
  try {
    handler(FOwner, std::forward<A>(args)...);
  } catch (...) {
    --inEvent_;
    throw;
  }
  --inEvent_;
}

void TLocalBackThread::DoFileSize() { Fire(&TLocalCopy::OnFileSize, FSize); }

void TLocalBackThread::DoProgress() { Fire(&TLocalCopy::OnProgress, FPosition); }

void TLocalBackThread::DoMessage() { Fire(&TLocalCopy::OnMessage, FMsg); }

void TLocalBackThread::DoConfirm() {
  FContinue = true;
  Fire(&TLocalCopy::OnConfirm, FSrc, FDst, FContinue);
}

void TLocalBackThread::DoFinish() {
  if (FOwner) {
    FOwner->Replaced = FResult ? FAside : "";
    FOwner->FailureReason = FResult ? "" : FWhy;
  }
  Fire(&TLocalCopy::OnFinish, FResult);
}
