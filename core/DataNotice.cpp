#include "core/DataNotice.h"

#include "core/uHelpers.h"
#include "platform/db/DbError.h"

namespace {
constexpr const char* kDiskFull = "磁盘空间已满";
constexpr const char* kReadOnly = "文件或文件夹只读，无法写入";
constexpr const char* kInUse = "文件被其他程序占用";
}  // namespace

void NoticeNotKept(const std::string& text) {
  WriteErrorLog(text);
  if (InSendMessage()) return;
  // At the program's end (a chat window stores its conversation as it is freed) the request
  // to quit waits in the queue, and a box would take it and close before it is seen: it is
  // held back while the box shows, and put back.
  MSG quit;
  bool quitting = PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
  ShowMsg("", text);
  if (quitting) PostQuitMessage((int)quit.wParam);
}

std::string StoreFailureReason(const std::exception& e) {
  if (auto* db = dynamic_cast<const EDatabaseError*>(&e)) {
    if (db->DiskFull()) return kDiskFull;
    if (db->CannotWrite()) return kReadOnly;
    if (db->InUse()) return kInUse;
  }
  return e.what();
}

std::string FileFailureReason(DWORD error) {
  switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return kDiskFull;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      return kReadOnly;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return kInUse;
    default:
      return "错误代码" + std::to_string(error);
  }
}
