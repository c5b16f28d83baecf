// The browser pane's core: loading a page from the loopback server, ReadyState, the
// document-complete event on the GUI thread, body text, and loads that fail or time out.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/rtl/SysUtils.h"
#include "platform/web/BrowserCore.h"
#include "tests/support/TestSupport.h"
#include "tools/webstub/WebStub.h"

namespace {

using testing_support::PumpFor;
using testing_support::PumpUntil;

// Each test gets its own stub server, owner and core. The core's completion handler records what
// each load reports, and the tests check those records afterwards.
class BrowserCoreTest : public testing::Test {
 protected:
  void SetUp() override {
    // The stub starts before any test builds a URL, because Url reads the base address from the
    // running stub.
    stub.Start();
    // For each completion the handler stores the URL, the calling thread and the ReadyState seen
    // inside the event. The sender must be the owner given to the core's constructor, not the core
    // itself.
    core.OnDocumentComplete = TDocumentCompleteEvent(
        [this](TObject* sender, const std::string& url) {
          EXPECT_EQ(&owner, sender);
          completedUrls.push_back(url);
          completeThreads.push_back(GetCurrentThreadId());
          stateInEvent = core.ReadyState();
        },
        this);
  }
  std::string Url(const std::string& path) const { return stub.BaseUrl() + path; }
  // Completion is delivered through the GUI thread's messages, so this pumps until ReadyState is
  // Complete or ms pass. Failed and timed-out loads reach Complete too.
  bool WaitComplete(int ms = 5000) {
    return PumpUntil([&] { return core.ReadyState() == TReadyState::Complete; }, ms);
  }

  TWebStub stub;
  TObject owner;
  // Declared after stub and owner, so it is destroyed before both of them.
  TBrowserCore core{&owner};
  std::vector<std::string> completedUrls;
  std::vector<DWORD> completeThreads;
  // Stays Uninitialized unless the handler ran.
  TReadyState stateInEvent = TReadyState::Uninitialized;
};

TEST_F(BrowserCoreTest, LoadsAPageAndCompletesOnTheGuiThread) {
  EXPECT_EQ(TReadyState::Uninitialized, core.ReadyState());
  core.Navigate(Url("/about.html"));
  // Navigate returns at once in Loading, before any event.
  EXPECT_EQ(TReadyState::Loading, core.ReadyState());
  EXPECT_TRUE(core.Busy());
  EXPECT_TRUE(completedUrls.empty()) << "the event never fires inside Navigate";

  ASSERT_TRUE(WaitComplete());
  ASSERT_EQ(1u, completedUrls.size());
  EXPECT_EQ(Url("/about.html"), completedUrls[0]);
  EXPECT_EQ(GetCurrentThreadId(), completeThreads[0]);
  EXPECT_EQ(TReadyState::Complete, stateInEvent);
  EXPECT_FALSE(core.LoadFailed());
  EXPECT_EQ(200, core.StatusCode());
  EXPECT_EQ("关于我们", core.Title());
  EXPECT_EQ("示例企业成立于2010年。", core.BodyText());
  // A find result of 0 means the User-Agent header begins with this text.
  EXPECT_EQ(0u, stub.Requests()[0].Header("User-Agent").find("Mozilla/4.0 (compatible; MSIE 6.0"));

  // Pumping on after completion would catch a second, late event for the same load.
  PumpFor(100);
  EXPECT_EQ(1u, completedUrls.size()) << "one event per load";
}

TEST_F(BrowserCoreTest, WhoisPageTextHoldsTheExpiryLine) {
  stub.SetWhoisExpiry("05-mar-2027");
  core.Navigate(Url("/cgi-bin/whois?domain=karv.com"));
  ASSERT_TRUE(WaitComplete());
  // Framing the text with CRLF lets each search match a whole line, the first and last included.
  std::string text = "\r\n" + core.BodyText() + "\r\n";
  EXPECT_NE(std::string::npos, text.find("\r\nExpiration Date: 05-mar-2027\r\n")) << text;
  EXPECT_NE(std::string::npos, text.find("\r\nDomain Name: KARV.COM\r\n")) << text;

  // An empty expiry makes the stub leave the expiry line out.
  stub.SetWhoisExpiry("");
  core.Navigate(Url("/cgi-bin/whois?domain=karv.com"));
  ASSERT_TRUE(WaitComplete());
  EXPECT_EQ(std::string::npos, core.BodyText().find("Expiration Date"));
  EXPECT_EQ(2u, completedUrls.size());
}

TEST_F(BrowserCoreTest, UtfEightPageBecomesAnsiText) {
  TStubPage p;
  p.Headers = {{"Content-Type", "text/html; charset=utf-8"}};
  p.Body = sys::AnsiToUtf8("<html><body><p>域名到期</p></body></html>");
  stub.SetPage("/utf8.html", p);
  core.Navigate(Url("/utf8.html"));
  ASSERT_TRUE(WaitComplete());
  EXPECT_EQ("域名到期", core.BodyText());
}

TEST_F(BrowserCoreTest, FailedLoadsStillComplete) {
  int closedPort;
  {
    TWebStub closed;
    // The port is read before this stub is destroyed at the end of the scope, so the navigation
    // below aims at a port it no longer holds.
    closedPort = closed.Port();
  }
  core.Navigate(sys::Format("http://127.0.0.1:%d/", closedPort));
  ASSERT_TRUE(WaitComplete());
  EXPECT_TRUE(core.LoadFailed());
  EXPECT_EQ(0, core.StatusCode());
  // The body text must begin with the error page's text.
  EXPECT_EQ(0u, core.BodyText().find("无法显示网页"));
  EXPECT_FALSE(core.ErrorText().empty());

  core.Navigate(Url("/nosuchpage.html"));
  ASSERT_TRUE(WaitComplete());
  EXPECT_TRUE(core.LoadFailed());
  EXPECT_EQ(404, core.StatusCode());
  EXPECT_EQ("Not Found", core.BodyText());

  // An empty address still completes, as a failure: this is the third event.
  core.Navigate("");
  ASSERT_TRUE(WaitComplete());
  EXPECT_TRUE(core.LoadFailed());
  EXPECT_EQ(3u, completedUrls.size());
}

TEST_F(BrowserCoreTest, SlowPageTimesOut) {
  // The page is delayed 8000 ms against a 1000 ms time-out, so the 5000 ms wait can end only
  // through the time-out.
  stub.SetDelay("/slow.html", 8000);
  core.Timeout = 1000;
  core.Navigate(Url("/slow.html"));
  ASSERT_TRUE(WaitComplete(5000)) << "the load must end on its time-out";
  EXPECT_TRUE(core.LoadFailed());
  EXPECT_EQ(1u, completedUrls.size());
}

TEST_F(BrowserCoreTest, NavigatingAgainAbandonsTheRunningLoad) {
  stub.SetDelay("/slow.html", 1500);
  core.Navigate(Url("/slow.html"));
  // The second Navigate replaces the first before it finishes. Pumping 2000 ms outlasts the 1500
  // ms delay, so a late event from the first load would show.
  core.Navigate(Url("/products.html"));
  ASSERT_TRUE(WaitComplete());
  PumpFor(2000);
  ASSERT_EQ(1u, completedUrls.size());
  EXPECT_EQ(Url("/products.html"), completedUrls[0]);
  EXPECT_EQ(TReadyState::Complete, core.ReadyState());
  EXPECT_EQ("产品介绍", core.Title());
}

TEST_F(BrowserCoreTest, FreedWhileLoadingFiresNothing) {
  stub.SetDelay("/slow.html", 1000);
  bool fired = false;
  {
    // This core has no owner and is destroyed while its load runs. Pumping 1500 ms outlasts the
    // 1000 ms delay.
    TBrowserCore other(nullptr);
    other.OnDocumentComplete = TDocumentCompleteEvent([&](TObject*, const std::string&) { fired = true; });
    other.Navigate(Url("/slow.html"));
  }
  PumpFor(1500);
  EXPECT_FALSE(fired);
}

// Mend: the page-loaded message, which any program can post to the hidden window with a
// guessed load number, completed the page while its worker was still writing it.
TEST_F(BrowserCoreTest, MendAPostedPageLoadedMessageCompletesNothingBeforeTheWorkerHasFinished) {
  stub.SetDelay("/about.html", 500);
  core.Navigate(Url("/about.html"));
  auto window = (HWND)testing_support::FindOwnMessageWindow("TBrowserCoreWindow");
  ASSERT_NE(window, nullptr);
  // Posts the page-loaded message with each wparam from 0 to 3 while the 500 ms delay keeps the
  // worker busy. None of them may complete the load.
  for (WPARAM id = 0; id <= 3; ++id) PostMessageA(window, WM_APP + 0x201, id, 0);
  PumpFor(200);
  EXPECT_TRUE(completedUrls.empty());
  EXPECT_EQ(TReadyState::Loading, core.ReadyState());
  ASSERT_TRUE(WaitComplete());
  // After the real completion, no posted copy may add a second event.
  PumpFor(100);
  ASSERT_EQ(1u, completedUrls.size());
  EXPECT_EQ("示例企业成立于2010年。", core.BodyText());
}

TEST_F(BrowserCoreTest, LogInCookieReachesLaterPages) {
  // The log-in check page sets a cookie; the site's later pages see it, as the main
  // window's hidden browser relies on.
  std::string user = sys::Format("u%lu", GetTickCount());
  core.Navigate(Url("/checkloginexe.asp?name=" + user + "&password=0123"));
  ASSERT_TRUE(WaitComplete());
  core.Navigate(Url("/user_admin.asp"));
  ASSERT_TRUE(WaitComplete());
  // Both requests are recorded in order, and the second must carry the cookie the first one set.
  auto reqs = stub.Requests();
  ASSERT_EQ(2u, reqs.size());
  EXPECT_NE(std::string::npos, reqs[1].Header("Cookie").find("KarvUser=" + user));
}

}  // namespace
