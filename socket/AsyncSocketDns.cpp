// Name and address look-ups of the asynchronous socket: answered through the hidden window,
// dotted addresses at once.
#include <cstring>

#include "platform/rtl/SysUtils.h"
#include "socket/AsyncSocket.h"
#include "socket/WinSockApi.h"

namespace {

// True when n bytes at p lie inside buf[0, size). n <= size is tested first, so buf + size - n
// never points before buf. For example, with size 1024 and n 4, p may be at most buf + 1020.
bool Inside(const char* buf, size_t size, const void* p, size_t n) {
  auto* c = static_cast<const char*>(p);
  return c >= buf && n <= size && c <= buf + size - n;
}

// The name's first byte must be inside the buffer, and a terminating zero must exist before the
// buffer's end, so reading the string never leaves buf.
bool NameInside(const char* buf, size_t size, const char* name) {
  return Inside(buf, size, name, 1) && std::memchr(name, 0, buf + size - name) != nullptr;
}

// What WinSock writes before it posts a successful reply: the record, and every pointer in it
// into the caller's buffer. Any program can post the reply number with a guessed request
// handle; until WinSock has answered, the buffer is still zero and nothing in it is followed.
bool ReplyIsWritten(const char* buf, size_t size, bool byName) {
  auto* he = reinterpret_cast<const hostent*>(buf);
  if (he->h_addrtype != AF_INET || !NameInside(buf, size, he->h_name)) return false;
  if (!byName) return true;
  if (he->h_length != 4) return false;
  // Each slot of the list, and each 4-byte address it points to, must lie inside the buffer. A
  // null slot ends the list.
  for (char* const* p = he->h_addr_list;; ++p) {
    if (!Inside(buf, size, p, sizeof *p)) return false;
    if (!*p) return true;
    if (!Inside(buf, size, *p, 4)) return false;
  }
}

}  // namespace

void TCustomAsyncSocket::StartDnsLookup(bool reverse, const std::string& text) {
  if (!window_) return ReportError(reverse ? "ReverseDnsLookup: Window not assigned" : "DnsLookup: Window not assigned");
  dnsEarlyReply_ = false;
  // The zeroed buffer is what lets ReplyIsWritten reject a reply that WinSock has not written yet.
  std::memset(dnsReply_, 0, sizeof dnsReply_);
  if (reverse) {
    // The address text is turned into a 4-byte address in network order for the reverse query.
    u_long addr = SocketResolveHost(text);
    dnsLookupHandle_ = wsapi::WSAAsyncGetHostByAddr(window_, WM_ASYNCGETHOSTBYADDR, reinterpret_cast<const char*>(&addr),
                                                    4, AF_INET, dnsReply_, sizeof dnsReply_);
  } else {
    dnsLookupHandle_ = wsapi::WSAAsyncGetHostByName(window_, WM_ASYNCGETHOSTBYNAME, text.c_str(), dnsReply_,
                                                    sizeof dnsReply_);
  }
  if (!dnsLookupHandle_)
    return ReportErrorFmt("%s: can't start DNS lookup, error #%d", text.c_str(), wsapi::WSAGetLastError());
  // A reply that arrived before the handle was stored was recorded by HandleDnsReply, and is
  // replayed now.
  if (dnsEarlyReply_) {
    dnsEarlyReply_ = false;
    HandleDnsReply(earlyMsg_, earlyWParam_, earlyLParam_);
  }
}

void TCustomAsyncSocket::DnsLookup(const std::string& hostName) {
  if (hostName.empty()) {
    ReportError("DNS lookup: invalid host name.");
    return FireDnsLookupDone(WSAEINVAL);
  }
  if (dnsLookupHandle_) CancelDnsLookup();
  dnsResult_.clear();
  dnsResultList_.Clear();
  // A dotted address is answered at once in its normalized form, without WinSock or the window.
  u_long a = wsapi::inet_addr(hostName.c_str());
  if (a != INADDR_NONE) {
    in_addr ia{};
    ia.s_addr = a;
    dnsResult_ = wsapi::inet_ntoa(ia);
    dnsResultList_.Add(dnsResult_);
    return FireDnsLookupDone(0);
  }
  StartDnsLookup(false, hostName);
}

bool TCustomAsyncSocket::AddrNeedsLookup() const {
  return addrAssigned_ && !addrResolved_ && !IsDottedAddress(addrStr_);
}

void TCustomAsyncSocket::ReverseDnsLookup(const std::string& hostAddr) {
  // Texts of 257 characters or more are rejected before any lookup starts.
  if (hostAddr.empty() || hostAddr.size() >= 257) {
    ReportError("ReverseDnsLookup: Invalid host name.");
    return FireDnsLookupDone(WSAEINVAL);
  }
  if (dnsLookupHandle_) CancelDnsLookup();
  dnsResult_.clear();
  dnsResultList_.Clear();
  StartDnsLookup(true, hostAddr);
}

void TCustomAsyncSocket::HandleDnsReply(UINT msg, WPARAM wParam, LPARAM lParam) {
  // No handle yet means the reply came during the starting call. It is stored for StartDnsLookup
  // to replay.
  if (!dnsLookupHandle_) {
    dnsEarlyReply_ = true;
    earlyMsg_ = msg;
    earlyWParam_ = wParam;
    earlyLParam_ = lParam;
    return;
  }
  // Replies for another request, or a cancelled one, are ignored.
  if (reinterpret_cast<HANDLE>(wParam) != dnsLookupHandle_) return;
  uint16_t err = WSAGETASYNCERROR(lParam);
  // A success whose record is not yet valid is ignored, and the handle stays set for WinSock's
  // real reply.
  if (err == 0 && !ReplyIsWritten(dnsReply_, sizeof dnsReply_, msg == WM_ASYNCGETHOSTBYNAME)) return;
  dnsLookupHandle_ = nullptr;
  if (err == 0) {
    auto* he = reinterpret_cast<hostent*>(dnsReply_);
    if (msg == WM_ASYNCGETHOSTBYNAME) {
      wsapi::AddRef();  // keeps WinSock loaded while the results are converted
      for (char** p = he->h_addr_list; p && *p; ++p) dnsResultList_.Add(wsapi::inet_ntoa(*reinterpret_cast<in_addr*>(*p)));
      wsapi::Release();
      // The first address becomes dnsResult_, and the full list stays in dnsResultList_.
      if (dnsResultList_.Count() > 0) dnsResult_ = dnsResultList_[0];
    } else if (he->h_name) {
      dnsResult_ = he->h_name;
      dnsResultList_.Add(dnsResult_);
    }
  }
  FireDnsLookupDone(err);
}

void TCustomAsyncSocket::CancelDnsLookup() {
  if (!dnsLookupHandle_) return;
  if (wsapi::WSACancelAsyncRequest(dnsLookupHandle_) != 0) {
    // The handle is cleared even when the cancel fails.
    dnsLookupHandle_ = nullptr;
    return SocketError("WSACancelAsyncRequest");
  }
  dnsLookupHandle_ = nullptr;
  // A cancelled lookup reports WSAEINTR, except during destruction.
  if (!destroying_) FireDnsLookupDone(WSAEINTR);
}
