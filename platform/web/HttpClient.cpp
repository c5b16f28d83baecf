// The HTTP client: one WinINet session per request on a worker thread. The caller waits for
// the worker and also watches it: when WinINet's own time-outs fail to end a silent request,
// the wait closes its handles, so no request outlives its time-outs by more than a few seconds.
#include "platform/web/HttpClient.h"

#include <windows.h>
#include <wininet.h>

#include <atomic>
#include <thread>

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Thread.h"
#include "platform/web/AntiFreeze.h"
#include "platform/rtl/ThreadStack.h"

namespace {

// 64 MiB. RunOnce checks it before each chunk is appended, so the body never grows past it, and
// the request fails as a protocol error instead.
constexpr size_t kMaxBody = 64u << 20;   // a reply larger than this is refused, not held
// Taken when ConnectTimeout or ReadTimeout is zero or negative.
constexpr int kDefaultTimeout = 60000;
// Added to both time-outs to get the silence Send allows. With 30000 ms each, a job that has not
// touched lastActivity for more than 65000 ms is cancelled as a time-out.
constexpr DWORD kStallGrace = 5000;      // beyond both time-outs before the wait steps in
// Once a cancel is seen, Send waits this long more for the worker. After that it detaches the
// worker and throws.
constexpr DWORD kAbandonAfter = 1000;    // after cancelling, before leaving the worker to itself

// Milliseconds that wrap around. Every comparison below subtracts two readings as unsigned values,
// so a wrap between them still gives the right difference.
DWORD Ticks() { return GetTickCount(); }

// Only statuses that RunOnce follows through their Location header; 304 and other 3xx replies are
// handled as plain replies.
bool IsRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

// The value of the first header that SameText matches with `name`, in the order the headers
// arrived. A missing header and an empty one both give an empty string.
std::string THttpResponse::Header(std::string_view name) const {
  for (const auto& h : Headers)
    if (sys::SameText(h.Name, name)) return h.Value;
  return {};
}

// Everything one request needs, shared through a shared_ptr by Send's thread and the worker. A
// worker that Send leaves to itself keeps the Job alive until it ends.
struct THttpClient::Job {
  std::string method, url, userAgent, contentType;
  int connectTimeout = 0, readTimeout = 0, redirectMaximum = 0;
  bool handleRedirects = true, useCookies = false, readBody = true;

  // Moved forward by Touch as the request progresses; Send reads it from its own thread to find a
  // silent request.
  std::atomic<DWORD> lastActivity{Ticks()};
  // Manual-reset and unsignalled at first; the worker sets it once Run has returned.
  HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);

  std::mutex lock;  // guards the handles and abortKind
  HINTERNET inet = nullptr, conn = nullptr, req = nullptr;
  THttpErrorKind abortKind = THttpErrorKind::None;

  // Written by the worker before `done` is set.
  THttpResponse response;
  THttpErrorKind error = THttpErrorKind::None;
  std::string message;

  // Runs when the last holder lets go, either Send or a detached worker, so no handle outlives the
  // request.
  ~Job() {
    CloseAll();
    CloseHandle(done);
  }

  void Touch() { lastActivity = Ticks(); }

  // Child handles are closed before their parent: first the request, then the connection, then the
  // session. Cancel calls it under `lock`; the destructor calls it without, since no other holder
  // is left.
  void CloseAll() {
    for (HINTERNET* h : {&req, &conn, &inet})
      if (*h) {
        InternetCloseHandle(*h);
        *h = nullptr;
      }
  }

  // Ends the running WinINet call: closing its handles makes it return with an error.
  void Cancel(THttpErrorKind kind) {
    std::lock_guard<std::mutex> g(lock);
    // The first kind wins. An Abort that comes after a stall time-out still reports a time-out.
    if (abortKind == THttpErrorKind::None) abortKind = kind;
    CloseAll();
  }

  bool Cancelled() {
    std::lock_guard<std::mutex> g(lock);
    return abortKind != THttpErrorKind::None;
  }

  // Stores a handle that a later Cancel must close; false (and the handle closed) when the
  // request was cancelled meanwhile.
  bool Keep(HINTERNET THttpClient::Job::*slot, HINTERNET h) {
    // Taken before the lock and the close, which could overwrite the error of the call that made
    // `h`.
    struct KeepLastError {  // the caller reads WinINet's error after this
      DWORD e = GetLastError();
      ~KeepLastError() { SetLastError(e); }
    } keepError;
    std::lock_guard<std::mutex> g(lock);
    if (abortKind != THttpErrorKind::None) {
      if (h) InternetCloseHandle(h);
      return false;
    }
    this->*slot = h;
    return h != nullptr;
  }

  // Between redirect hops the connection and the request are closed, but the session `inet` stays
  // open for the next hop.
  void CloseRequest() {
    std::lock_guard<std::mutex> g(lock);
    for (HINTERNET* h : {&req, &conn})
      if (*h) {
        InternetCloseHandle(*h);
        *h = nullptr;
      }
  }

  // After a cancel, the error the worker saw came from handles closed under it. The kind of the
  // cancel and its own message replace it.
  void Fail(THttpErrorKind kind, const std::string& text) {
    {
      std::lock_guard<std::mutex> g(lock);
      if (abortKind != THttpErrorKind::None) {
        kind = abortKind;
        error = kind;
        message = kind == THttpErrorKind::Aborted ? "Request aborted" : "Timed out waiting for " + url;
        return;
      }
    }
    error = kind;
    message = text;
  }

  // Turns the last WinINet error into a failure of the given phase.
  void FailWinInet(const std::string& where) {
    // Read first: any later call may overwrite it.
    DWORD e = GetLastError();
    switch (e) {
      case ERROR_INTERNET_TIMEOUT:
        return Fail(THttpErrorKind::Timeout, "Timed out waiting for " + where);
      case ERROR_INTERNET_NAME_NOT_RESOLVED:
        return Fail(THttpErrorKind::Connect, "Host not found: " + where);
      case ERROR_INTERNET_CANNOT_CONNECT:
        return Fail(THttpErrorKind::Connect, "Cannot connect to " + where);
      // Example: with readTimeout 30000 and the last activity 29950 ms ago, 29950 + 100 ≥ 30000,
      // so the closed connection counts as a time-out.
      case ERROR_INTERNET_CONNECTION_ABORTED:
      case ERROR_INTERNET_CONNECTION_RESET:
        // Wine reports an expired receive time-out as a closed connection.
        if (Ticks() - lastActivity + 100 >= (DWORD)readTimeout)
          return Fail(THttpErrorKind::Timeout, "Timed out waiting for " + where);
        return Fail(THttpErrorKind::Connect, "Connection closed by " + where);
      case ERROR_INTERNET_INVALID_URL:
      case ERROR_INTERNET_UNRECOGNIZED_SCHEME:
        return Fail(THttpErrorKind::BadUrl, "Invalid address: " + url);
      case ERROR_HTTP_INVALID_SERVER_RESPONSE:
      case ERROR_HTTP_HEADER_NOT_FOUND:
        return Fail(THttpErrorKind::Protocol, "Invalid reply from " + where);
      default:
        return Fail(THttpErrorKind::Connect, sys::Format("Network error %lu with %s", e, where.c_str()));
    }
  }

  void Run();
  bool RunOnce(const std::string& address, bool& redirected, std::string& next);
};

namespace {

// Applied to the session and again to each request handle. The connect retry count is one.
void SetTimeouts(HINTERNET h, DWORD connectMs, DWORD readMs) {
  DWORD one = 1;
  InternetSetOptionA(h, INTERNET_OPTION_CONNECT_TIMEOUT, &connectMs, sizeof connectMs);
  InternetSetOptionA(h, INTERNET_OPTION_CONNECT_RETRIES, &one, sizeof one);
  InternetSetOptionA(h, INTERNET_OPTION_SEND_TIMEOUT, &readMs, sizeof readMs);
  InternetSetOptionA(h, INTERNET_OPTION_RECEIVE_TIMEOUT, &readMs, sizeof readMs);
  InternetSetOptionA(h, INTERNET_OPTION_DATA_SEND_TIMEOUT, &readMs, sizeof readMs);
  InternetSetOptionA(h, INTERNET_OPTION_DATA_RECEIVE_TIMEOUT, &readMs, sizeof readMs);
}

struct CrackedUrl {
  bool secure = false;
  std::string host, pathAndQuery;
  INTERNET_PORT port = 0;
};

bool Crack(const std::string& url, CrackedUrl& out) {
  std::string host(url.size() + 1, '\0'), path(url.size() + 1, '\0'), extra(url.size() + 1, '\0');
  URL_COMPONENTSA uc{};
  uc.dwStructSize = sizeof uc;
  uc.lpszHostName = host.data();
  uc.dwHostNameLength = (DWORD)host.size();
  uc.lpszUrlPath = path.data();
  uc.dwUrlPathLength = (DWORD)path.size();
  uc.lpszExtraInfo = extra.data();
  uc.dwExtraInfoLength = (DWORD)extra.size();
  if (url.empty() || !InternetCrackUrlA(url.c_str(), (DWORD)url.size(), 0, &uc)) return false;
  if (uc.nScheme != INTERNET_SCHEME_HTTP && uc.nScheme != INTERNET_SCHEME_HTTPS) return false;
  host.resize(uc.dwHostNameLength);
  path.resize(uc.dwUrlPathLength);
  extra.resize(uc.dwExtraInfoLength);
  if (host.empty()) return false;
  out.secure = uc.nScheme == INTERNET_SCHEME_HTTPS;
  out.host = host;
  out.port = uc.nPort;
  out.pathAndQuery = (path.empty() ? "/" : path) + extra;
  return true;
}

// Resolves a Location against the address that sent it. First try: the sum of both lengths plus
// 64. On ERROR_INSUFFICIENT_BUFFER it retries with the size reported plus one. Any other failure
// gives `relative` unchanged.
std::string Combine(const std::string& base, const std::string& relative) {
  DWORD len = (DWORD)(base.size() + relative.size() + 64);
  std::string buf(len, '\0');
  if (!InternetCombineUrlA(base.c_str(), relative.c_str(), buf.data(), &len, ICU_NO_ENCODE)) {
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return relative;
    buf.assign(++len, '\0');
    if (!InternetCombineUrlA(base.c_str(), relative.c_str(), buf.data(), &len, ICU_NO_ENCODE)) return relative;
  }
  buf.resize(len);
  return buf;
}

// The same grow-and-retry pattern. Any failure gives an empty string, so a reply without a status
// text or headers leaves those fields empty.
std::string QueryText(HINTERNET req, DWORD info) {
  DWORD len = 1024;
  std::string buf(len, '\0');
  if (!HttpQueryInfoA(req, info, buf.data(), &len, nullptr)) {
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return {};
    buf.assign(len + 1, '\0');
    if (!HttpQueryInfoA(req, info, buf.data(), &len, nullptr)) return {};
  }
  buf.resize(len);
  return buf;
}

// "HTTP/1.1 200 OK\r\nName: value\r\n..." into name/value pairs; the status line is skipped.
std::vector<THttpHeader> ParseHeaders(const std::string& raw) {
  // Lines without a colon, or that begin with one, are skipped; this includes the blank line that
  // ends the block. Repeated names are all kept, in order.
  std::vector<THttpHeader> out;
  size_t pos = raw.find("\r\n");
  while (pos != std::string::npos && pos + 2 < raw.size()) {
    size_t start = pos + 2;
    pos = raw.find("\r\n", start);
    std::string line = raw.substr(start, pos == std::string::npos ? std::string::npos : pos - start);
    size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0) continue;
    out.push_back({sys::Trim(line.substr(0, colon)), sys::Trim(line.substr(colon + 1))});
  }
  return out;
}

}  // namespace

// One hop of the request. It returns true on success, or on a redirect (with `redirected` set and
// `next` absolute). It returns false after Fail.
bool THttpClient::Job::RunOnce(const std::string& address, bool& redirected, std::string& next) {
  redirected = false;
  CrackedUrl u;
  if (!Crack(address, u)) {
    Fail(THttpErrorKind::BadUrl, "Invalid address: " + address);
    return false;
  }
  // Names the server in messages, for example "h:443".
  std::string where = sys::Format("%s:%u", u.host.c_str(), (unsigned)u.port);
  // Each handle goes through Keep, so an Abort that lands between two steps closes the new handle
  // instead of being lost.
  if (!Keep(&Job::conn, InternetConnectA(inet, u.host.c_str(), u.port, nullptr, nullptr,
                                         INTERNET_SERVICE_HTTP, 0, 0))) {
    FailWinInet(where);
    return false;
  }
  // Automatic redirects are off so that Run counts and follows them itself. The cache is neither
  // read nor written.
  DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE |
                INTERNET_FLAG_NO_AUTO_REDIRECT | INTERNET_FLAG_NO_UI | INTERNET_FLAG_KEEP_CONNECTION;
  if (u.secure) flags |= INTERNET_FLAG_SECURE;
  if (!useCookies) flags |= INTERNET_FLAG_NO_COOKIES;
  const char* accept[] = {"*/*", nullptr};
  if (!Keep(&Job::req, HttpOpenRequestA(conn, method.c_str(), u.pathAndQuery.c_str(), "HTTP/1.1", nullptr,
                                        accept, flags, 0))) {
    FailWinInet(where);
    return false;
  }
  SetTimeouts(req, connectTimeout, readTimeout);
  std::string extraHeaders;
  if (!contentType.empty()) extraHeaders = "Content-Type: " + contentType + "\r\n";
  // Touched before and after the send, so the stall limit counts from the start of the send.
  Touch();
  if (!HttpSendRequestA(req, extraHeaders.empty() ? nullptr : extraHeaders.c_str(), (DWORD)extraHeaders.size(),
                        nullptr, 0)) {
    FailWinInet(where);
    return false;
  }
  Touch();

  DWORD status = 0, len = sizeof status;
  if (!HttpQueryInfoA(req, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &len, nullptr)) {
    FailWinInet(where);
    return false;
  }
  // Reset, so nothing from the previous hop's reply survives.
  response = THttpResponse{};
  response.StatusCode = (int)status;
  response.StatusText = QueryText(req, HTTP_QUERY_STATUS_TEXT);
  response.Headers = ParseHeaders(QueryText(req, HTTP_QUERY_RAW_HEADERS_CRLF));
  // The address of this hop: after redirects, the one that answered.
  response.Url = address;

  std::string location = response.Header("Location");
  // With HandleRedirects off, or without a Location header, a 3xx reply goes on: its body is read
  // and it then fails as a status error.
  if (handleRedirects && IsRedirect(response.StatusCode) && !location.empty()) {
    redirected = true;
    next = Combine(address, location);
    return true;
  }

  // HEAD replies carry no body, and GetStatus asks for none.
  if (method != "HEAD" && readBody) {
    char buf[65536];
    for (;;) {
      DWORD got = 0;
      if (!InternetReadFile(req, buf, sizeof buf, &got)) {
        FailWinInet(where);
        return false;
      }
      if (got == 0) break;
      Touch();
      if (response.Body.size() + got > kMaxBody) {
        Fail(THttpErrorKind::Protocol, "Reply body too large from " + where);
        return false;
      }
      response.Body.append(buf, got);
    }
  }
  // The status is checked after the body is read, so a failed reply still carries its body and
  // headers into Send's response_.
  if (response.StatusCode < 200 || response.StatusCode >= 300) {
    Fail(THttpErrorKind::Status, sys::Format("HTTP/1.1 %d %s", response.StatusCode, response.StatusText.c_str()));
    return false;
  }
  return true;
}

// One session serves every hop. With redirectMaximum 2, the first and second redirects are
// followed (redirects 0 and 1), and a third fails; with 0, the first redirect fails.
void THttpClient::Job::Run() {
  if (!Keep(&Job::inet, InternetOpenA(userAgent.c_str(), INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0))) {
    FailWinInet("the network");
    return;
  }
  SetTimeouts(inet, connectTimeout, readTimeout);
  std::string address = url;
  for (int redirects = 0;; ++redirects) {
    bool redirected = false;
    std::string next;
    if (!RunOnce(address, redirected, next) || !redirected) return;
    CloseRequest();
    if (redirects >= redirectMaximum) {
      Fail(THttpErrorKind::Redirects,
           sys::Format("More than %d redirects, last HTTP/1.1 %d", redirectMaximum, response.StatusCode));
      return;
    }
    address = next;
  }
}

// Cancels a request still running on another thread, so its Send returns.
THttpClient::~THttpClient() { Abort(); }

// Callable from any thread; jobLock_ orders it against Send setting and clearing job_. It reaches
// only the request running now.
void THttpClient::Abort() {
  std::lock_guard<std::mutex> g(jobLock_);
  if (job_) job_->Cancel(THttpErrorKind::Aborted);
}

THttpResponse THttpClient::Get(const std::string& url) { return Send("GET", url); }

THttpResponse THttpClient::Head(const std::string& url) { return Send("HEAD", url); }

THttpResponse THttpClient::GetStatus(const std::string& url) { return Send("GET", url, false); }

// Copies the settings into the Job, so later changes to the client do not touch a running request.
// The calling thread checks on the worker every 50 ms and never blocks longer than that.
THttpResponse THttpClient::Send(const char* method, const std::string& url, bool readBody) {
  auto job = std::make_shared<Job>();
  job->method = method;
  job->readBody = readBody;
  job->url = url;
  job->userAgent = UserAgent;
  job->contentType = ContentType;
  job->connectTimeout = ConnectTimeout > 0 ? ConnectTimeout : kDefaultTimeout;
  job->readTimeout = ReadTimeout > 0 ? ReadTimeout : kDefaultTimeout;
  job->handleRedirects = HandleRedirects;
  // A negative maximum becomes 0: the first redirect then fails.
  job->redirectMaximum = RedirectMaximum < 0 ? 0 : RedirectMaximum;
  job->useCookies = UseCookies;
  {
    std::lock_guard<std::mutex> g(jobLock_);
    job_ = job;
  }
  std::thread worker([job] {
    job->Run();
    sys::ReleaseUnusedStack();
    SetEvent(job->done);
  });

  const DWORD stallLimit = (DWORD)job->connectTimeout + (DWORD)job->readTimeout + kStallGrace;
  // A TotalTimeout of zero or less means no overall limit.
  const DWORD started = Ticks(), totalLimit = TotalTimeout > 0 ? (DWORD)TotalTimeout : 0;
  DWORD cancelledAt = 0;
  bool finished = false, quit = false;
  int quitCode = 0;
  for (;;) {
    // Messages are pumped only on the main thread while some TAntiFreeze is active. WM_QUIT is
    // held back until the wait ends.
    bool pump = TThread::IsMainThread() && TAntiFreeze::AnyActive();
    DWORD r = pump ? MsgWaitForMultipleObjects(1, &job->done, FALSE, 50, QS_ALLINPUT)
                   : WaitForSingleObject(job->done, 50);
    if (r == WAIT_OBJECT_0) {
      finished = true;
      break;
    }
    if (pump) {
      MSG m;
      while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
          quit = true;  // handed back to the real message loop afterwards
          quitCode = (int)m.wParam;
          continue;
        }
        TranslateMessage(&m);
        DispatchMessageA(&m);
      }
    }
    if (!cancelledAt && Ticks() - job->lastActivity > stallLimit) job->Cancel(THttpErrorKind::Timeout);
    // A reply that keeps trickling in never trips the time-outs of each step; this ends it.
    if (!cancelledAt && totalLimit && Ticks() - started > totalLimit) job->Cancel(THttpErrorKind::Timeout);
    // Records the first cancel seen, also an Abort from another thread.
    if (!cancelledAt && job->Cancelled()) cancelledAt = Ticks();
    if (cancelledAt && Ticks() - cancelledAt > kAbandonAfter)
      break;  // a call blocked inside WinINet ignores closed handles: leave the worker to end on its own
  }
  if (quit) PostQuitMessage(quitCode);
  {
    std::lock_guard<std::mutex> g(jobLock_);
    // Cleared only while job_ still names this Send's job.
    if (job_ == job) job_.reset();
  }
  // The worker has not signalled `done`. It is detached and keeps the Job through its own
  // shared_ptr. response_ holds only the address, and abortKind chooses between an abort and a
  // time-out.
  if (!finished) {
    worker.detach();
    response_ = THttpResponse{};
    response_.Url = url;
    THttpErrorKind kind;
    {
      std::lock_guard<std::mutex> g(job->lock);
      kind = job->abortKind;
    }
    if (kind == THttpErrorKind::Aborted) throw EHttpError(kind, 0, "Request aborted");
    throw EHttpError(THttpErrorKind::Timeout, 0, "Timed out waiting for " + url);
  }
  // `done` is set, so the join waits only for the worker's lambda to return.
  worker.join();
  response_ = std::move(job->response);
  // The status and body stay readable through response_ after the throw.
  if (job->error != THttpErrorKind::None) throw EHttpError(job->error, response_.StatusCode, job->message);
  return response_;
}
