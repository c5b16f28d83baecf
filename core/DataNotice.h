// Telling the user that something of theirs could not be kept (a conversation, settings),
// and why, in words a user knows.
// Contract: free routines of the GUI thread; they keep no state.
#pragma once
#include <windows.h>

#include <exception>
#include <string>

// Every such notice passes here: it goes to the error log and, at once, to the information
// box. Inside a message that another thread or program has sent and is waiting for (the
// session's end is one) nothing may keep the sender waiting on the user, so there the notice
// goes to the error log only. At the program's end the box still shows.
void NoticeNotKept(const std::string& text);

// Why a database operation failed: "磁盘空间已满", "文件或文件夹只读，无法写入",
// "文件被其他程序占用", or the error's own text.
std::string StoreFailureReason(const std::exception& e);
// The same for a failed Win32 file call's error code.
std::string FileFailureReason(DWORD error);
