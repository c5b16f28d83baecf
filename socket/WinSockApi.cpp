// Lazy binding of the WinSock entry points, with the library lock and the live-socket count.
#include "socket/WinSockApi.h"

#include <atomic>
#include <mutex>

#include "platform/rtl/SysUtils.h"
#include "socket/AsyncSocket.h"

namespace wsapi {
namespace {

// Each enumerator indexes both kNames and Library::slots, so the order here must match kNames
// entry for entry, and kEntryCount sizes both arrays.
enum Entry {
  eWSAStartup, eWSACleanup, eWSASetLastError, eWSAGetLastError, eWSACancelAsyncRequest,
  eWSAAsyncGetHostByName, eWSAAsyncGetHostByAddr, eWSAAsyncSelect, egetservbyname,
  egetprotobyname, egethostbyname, esocket, eshutdown, esetsockopt, esendto, esend, entohs,
  elisten, eioctlsocket, einet_ntoa, einet_addr, ehtons, egetsockname, egetpeername,
  econnect, eclosesocket, ebind, eaccept, erecv, erecvfrom, eWSAIoctl, egetsockopt, eselect, kEntryCount
};

// These are the export names passed to GetProcAddress, in Entry order; Slot looks up every one in
// wsock32.dll except WSAIoctl, which it takes from ws2_32.dll.
const char* const kNames[kEntryCount] = {
    "WSAStartup", "WSACleanup", "WSASetLastError", "WSAGetLastError", "WSACancelAsyncRequest",
    "WSAAsyncGetHostByName", "WSAAsyncGetHostByAddr", "WSAAsyncSelect", "getservbyname",
    "getprotobyname", "gethostbyname", "socket", "shutdown", "setsockopt", "sendto", "send",
    "ntohs", "listen", "ioctlsocket", "inet_ntoa", "inet_addr", "htons", "getsockname",
    "getpeername", "connect", "closesocket", "bind", "accept", "recv", "recvfrom", "WSAIoctl", "getsockopt",
    "select"};

// The library object holds its own lock, so the lock lives exactly as long as the object
// whose destructor takes it, whichever entry point made the object first.
struct Library {
  // This mutex guards every field below; the one exception is the first, unlocked read of a slot
  // in Slot.
  std::mutex lock;
  HMODULE wsock = nullptr;
  HMODULE ws2 = nullptr;
  // These are the bound addresses. Slot reads them without the lock, so they are atomic, and null
  // means not yet bound. UnloadLocked nulls them so the next call binds again against a freshly
  // loaded library.
  std::atomic<FARPROC> slots[kEntryCount] = {};
  // AddRef and Release change this count. While it is above zero, UnloadLocked does nothing.
  int socketCount = 0;
  // These are passed to WSAStartup as MAKEWORD(verLow, verHigh), version 1.1 by default. SetReqVer
  // changes them only while wsock is null.
  uint8_t verLow = 1, verHigh = 1;
  // This is set only after WSAStartup succeeds, so WSACleanup runs only to balance a successful
  // start.
  bool started = false;

  // The caller must hold lock. WSACleanup is fetched here with GetProcAddress instead of through
  // Slot, because Slot takes the same non-recursive mutex and could load the library again.
  void UnloadLocked() {
    if (!wsock || socketCount > 0) return;
    if (started) {
      auto cleanup = reinterpret_cast<int(WSAAPI*)()>(GetProcAddress(wsock, "WSACleanup"));
      if (cleanup) cleanup();
    }
    started = false;
    if (ws2) FreeLibrary(ws2);
    FreeLibrary(wsock);
    ws2 = wsock = nullptr;
    // The cached addresses point into the modules just freed, so they are cleared here.
    for (auto& s : slots) s.store(nullptr);
  }
  // This runs at static destruction. It unloads only when no counted socket remains, so a live
  // socket keeps the library loaded.
  ~Library() {
    std::lock_guard<std::mutex> g(lock);
    if (socketCount < 1) UnloadLocked();
  }
};

// A function-local static: it exists before any static socket that uses it and so outlives it.
Library& Lib() {
  // A function-local static is initialised once, even if several threads make the first call
  // together.
  static Library lib;
  return lib;
}

std::mutex& LibLock() { return Lib().lock; }

std::string SysErr() { return sys::IntToStr((long long)GetLastError()); }

// The caller must hold the lock, and the call returns at once if the library is already loaded. On
// each failure the handle is freed before the throw, so wsock stays null and the next call tries
// again.
void LoadWsockLocked(Library& lib) {
  if (lib.wsock) return;
  HMODULE h = LoadLibraryA("wsock32.dll");
  if (!h) throw ESocketException("Unable to load wsock32.dll Error #" + SysErr());
  auto startup = reinterpret_cast<int(WSAAPI*)(WORD, WSADATA*)>(GetProcAddress(h, "WSAStartup"));
  if (!startup) {
    // The error code is taken before FreeLibrary runs, since that call can overwrite GetLastError.
    std::string err = SysErr();
    FreeLibrary(h);
    throw ESocketException("Procedure WSAStartup not found in wsock32.dll Error #" + err);
  }
  WSADATA data;
  int rc = startup(MAKEWORD(lib.verLow, lib.verHigh), &data);
  if (rc != 0) {
    FreeLibrary(h);
    throw ESocketException(sys::Format("%s: WSAStartup error #%d", "wsock32.dll", rc));
  }
  lib.wsock = h;
  lib.started = true;
}

// This is double-checked binding. The unlocked load serves calls once bound, and the second check
// under the lock covers another thread binding the same entry in the meantime. On a failed load or
// a missing name it throws ESocketException and the slot stays null.
FARPROC Slot(Entry e) {
  Library& lib = Lib();
  if (FARPROC p = lib.slots[e].load()) return p;
  std::lock_guard<std::mutex> g(LibLock());
  if (FARPROC p = lib.slots[e].load()) return p;
  LoadWsockLocked(lib);
  HMODULE from = lib.wsock;
  const char* dll = "wsock32.dll";
  // Even for WSAIoctl, wsock32 is loaded and started first. ws2_32 is loaded on the first WSAIoctl
  // binding and stays loaded until UnloadLocked frees it.
  if (e == eWSAIoctl) {
    dll = "ws2_32.dll";
    if (!lib.ws2) {
      lib.ws2 = LoadLibraryA(dll);
      if (!lib.ws2) throw ESocketException("Unable to load ws2_32.dll Error #" + SysErr());
    }
    from = lib.ws2;
  }
  FARPROC p = GetProcAddress(from, kNames[e]);
  if (!p)
    throw ESocketException(std::string("Procedure ") + kNames[e] + " not found in " + dll + " Error #" + SysErr());
  lib.slots[e].store(p);
  return p;
}

template <class F>
F Fn(Entry e) {
  // The FARPROC goes through void* to become the caller's exact function-pointer type.
  return reinterpret_cast<F>(reinterpret_cast<void*>(Slot(e)));
}

}  // namespace

// These read the version without taking the lock.
uint8_t ReqVerLow() { return Lib().verLow; }
uint8_t ReqVerHigh() { return Lib().verHigh; }

// This returns false once WinSock is loaded, leaving the version unchanged. A change made earlier
// takes effect at the next LoadWsockLocked.
bool SetReqVer(uint8_t low, uint8_t high) {
  std::lock_guard<std::mutex> g(LibLock());
  if (Lib().wsock) return false;
  Lib().verLow = low;
  Lib().verHigh = high;
  return true;
}

bool Loaded() {
  std::lock_guard<std::mutex> g(LibLock());
  return Lib().wsock != nullptr;
}

// Counting a socket does not load WinSock; loading waits for the first call through an entry
// point.
void AddRef() {
  std::lock_guard<std::mutex> g(LibLock());
  ++Lib().socketCount;
}

void Release() {
  std::lock_guard<std::mutex> g(LibLock());
  Library& lib = Lib();
  // The count is clamped to zero, so an unmatched Release cannot drive it negative. For example, a
  // count of 0 goes to -1, is reset to 0, and UnloadLocked then does nothing if nothing is loaded.
  if (--lib.socketCount < 1) {
    lib.socketCount = 0;
    lib.UnloadLocked();
  }
}

// This expands to a Ret(WSAAPI*)(args) pointer fetched through Fn, which each wrapper below then
// calls. Any wrapper may throw ESocketException on the call that first binds its entry.
#define WS_CALL(entry, Ret, ...) Fn<Ret(WSAAPI*)(__VA_ARGS__)>(entry)

void WSASetLastError(int code) { WS_CALL(eWSASetLastError, void, int)(code); }
int WSAGetLastError() { return WS_CALL(eWSAGetLastError, int)(); }
int WSACancelAsyncRequest(HANDLE request) { return WS_CALL(eWSACancelAsyncRequest, int, HANDLE)(request); }
HANDLE WSAAsyncGetHostByName(HWND wnd, unsigned msg, const char* name, char* buf, int len) {
  return WS_CALL(eWSAAsyncGetHostByName, HANDLE, HWND, unsigned, const char*, char*, int)(wnd, msg, name, buf, len);
}
HANDLE WSAAsyncGetHostByAddr(HWND wnd, unsigned msg, const char* addr, int len, int type, char* buf, int bufLen) {
  return WS_CALL(eWSAAsyncGetHostByAddr, HANDLE, HWND, unsigned, const char*, int, int, char*, int)(
      wnd, msg, addr, len, type, buf, bufLen);
}
int WSAAsyncSelect(SOCKET s, HWND wnd, unsigned msg, long events) {
  return WS_CALL(eWSAAsyncSelect, int, SOCKET, HWND, unsigned, long)(s, wnd, msg, events);
}
servent* getservbyname(const char* name, const char* proto) {
  return WS_CALL(egetservbyname, servent*, const char*, const char*)(name, proto);
}
protoent* getprotobyname(const char* name) { return WS_CALL(egetprotobyname, protoent*, const char*)(name); }
hostent* gethostbyname(const char* name) { return WS_CALL(egethostbyname, hostent*, const char*)(name); }
SOCKET socket(int af, int type, int protocol) { return WS_CALL(esocket, SOCKET, int, int, int)(af, type, protocol); }
int shutdown(SOCKET s, int how) { return WS_CALL(eshutdown, int, SOCKET, int)(s, how); }
int setsockopt(SOCKET s, int level, int name, const char* value, int len) {
  return WS_CALL(esetsockopt, int, SOCKET, int, int, const char*, int)(s, level, name, value, len);
}
int sendto(SOCKET s, const char* buf, int len, int flags, const sockaddr* to, int toLen) {
  return WS_CALL(esendto, int, SOCKET, const char*, int, int, const sockaddr*, int)(s, buf, len, flags, to, toLen);
}
int send(SOCKET s, const char* buf, int len, int flags) {
  return WS_CALL(esend, int, SOCKET, const char*, int, int)(s, buf, len, flags);
}
int getsockopt(SOCKET s, int level, int name, char* value, int* len) {
  return WS_CALL(egetsockopt, int, SOCKET, int, int, char*, int*)(s, level, name, value, len);
}
int select(int n, fd_set* read, fd_set* write, fd_set* except, const timeval* timeout) {
  return WS_CALL(eselect, int, int, fd_set*, fd_set*, fd_set*, const timeval*)(n, read, write, except, timeout);
}
// The byte-order conversions also come from the DLL rather than from inline code, so they too bind
// the library on first use.
u_short ntohs(u_short v) { return WS_CALL(entohs, u_short, u_short)(v); }
int listen(SOCKET s, int backlog) { return WS_CALL(elisten, int, SOCKET, int)(s, backlog); }
int ioctlsocket(SOCKET s, long cmd, u_long* arg) { return WS_CALL(eioctlsocket, int, SOCKET, long, u_long*)(s, cmd, arg); }
char* inet_ntoa(in_addr a) { return WS_CALL(einet_ntoa, char*, in_addr)(a); }
unsigned long inet_addr(const char* text) { return WS_CALL(einet_addr, unsigned long, const char*)(text); }
u_short htons(u_short v) { return WS_CALL(ehtons, u_short, u_short)(v); }
int getsockname(SOCKET s, sockaddr* name, int* len) { return WS_CALL(egetsockname, int, SOCKET, sockaddr*, int*)(s, name, len); }
int getpeername(SOCKET s, sockaddr* name, int* len) { return WS_CALL(egetpeername, int, SOCKET, sockaddr*, int*)(s, name, len); }
int connect(SOCKET s, const sockaddr* name, int len) { return WS_CALL(econnect, int, SOCKET, const sockaddr*, int)(s, name, len); }
int closesocket(SOCKET s) { return WS_CALL(eclosesocket, int, SOCKET)(s); }
int bind(SOCKET s, const sockaddr* name, int len) { return WS_CALL(ebind, int, SOCKET, const sockaddr*, int)(s, name, len); }
SOCKET accept(SOCKET s, sockaddr* addr, int* len) { return WS_CALL(eaccept, SOCKET, SOCKET, sockaddr*, int*)(s, addr, len); }
int recv(SOCKET s, char* buf, int len, int flags) { return WS_CALL(erecv, int, SOCKET, char*, int, int)(s, buf, len, flags); }
int recvfrom(SOCKET s, char* buf, int len, int flags, sockaddr* from, int* fromLen) {
  return WS_CALL(erecvfrom, int, SOCKET, char*, int, int, sockaddr*, int*)(s, buf, len, flags, from, fromLen);
}
int WSAIoctl(SOCKET s, DWORD code, void* in, DWORD inLen, void* out, DWORD outLen, DWORD* returned,
             WSAOVERLAPPED* overlapped, LPWSAOVERLAPPED_COMPLETION_ROUTINE completion) {
  // The first call here also loads ws2_32.dll, and a failure to load it throws before anything is
  // called.
  return WS_CALL(eWSAIoctl, int, SOCKET, DWORD, void*, DWORD, void*, DWORD, DWORD*, WSAOVERLAPPED*,
                 LPWSAOVERLAPPED_COMPLETION_ROUTINE)(s, code, in, inLen, out, outLen, returned, overlapped, completion);
}

}  // namespace wsapi
