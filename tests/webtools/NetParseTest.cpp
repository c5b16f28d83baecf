// The page parser against the loopback site: tags, links and pictures of the SEO fixture
// page, the links checked one by one, the status classes of a fetch, the charset, the
// coloured report, the WHOIS reader with its month table and overlapping look-ups, and
// pages that try to break it.
#include <gtest/gtest.h>
#include <winsock2.h>
#include <windows.h>

#include <memory>
#include <string>
#include <thread>

#include "core/uHelpers.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Memo.h"
#include "platform/rtl/SysUtils.h"
#include "platform/web/AntiFreeze.h"
#include "platform/web/HttpClient.h"
#include "platform/web/WebBrowser.h"
#include "tests/support/TestApplication.h"
#include "tests/support/TestSupport.h"
#include "tools/webstub/WebStub.h"
#include "webtools/uNetParse.h"

namespace {

std::vector<std::string> Texts(const TStringList& list) {
  std::vector<std::string> v;
  for (const auto& item : list) v.push_back(item.text);
  return v;
}

class NetParseTest : public testing::Test {
 protected:
  void SetUp() override {
    testing_support::TestApplication();
    RegisterFormsClasses();
    SetErrorLogPath(dir.File("Client.log"));
    stub.Start();
  }
  void TearDown() override { SetErrorLogPath(""); }

  std::string Url(const std::string& path) const { return stub.BaseUrl() + path; }
  // A page-mode parser that has fetched and parsed `path`.
  std::unique_ptr<TNetParse> Parsed(const std::string& path, int* pageClass = nullptr, int readTimeout = 1000) {
    auto p = std::make_unique<TNetParse>(0);
    p->PageReadTimeout = readTimeout;
    p->SetUrl(Url(path));
    int c = p->GetPage();
    if (pageClass) *pageClass = c;
    p->LoadPageText();
    p->NormalizePage();
    p->Parse();
    return p;
  }
  std::string Log() const { return sys::ReadFileBytes(dir.File("Client.log")); }

  testing_support::TempDir dir;
  TWebStub stub;
};

TEST_F(NetParseTest, FixturePageGivesTagsLinksAndPictures) {
  auto p = Parsed("/seo/index.html");
  EXPECT_EQ(p->TitleTag, "<TITLE>ABC</TITLE>");
  EXPECT_EQ(p->HttpEquivTag, "<META HTTP-EQUIV=\"CONTENT-TYPE\" CONTENT=\"TEXT/HTML; CHARSET=GB2312\">");
  EXPECT_EQ(p->KeywordsTag, "<META NAME=\"KEYWORDS\" CONTENT=\"企业,网站\">");
  EXPECT_EQ(p->DescriptionTag, "<META NAME=\"DESCRIPTION\" CONTENT=\"示例企业\">");
  // Two relative links; seven absolute ones, quoted or not, each with its own letter case
  // and without what follows it in the tag.
  EXPECT_EQ(p->InternalCount, 2);
  EXPECT_EQ(p->ExternalCount, 7);
  std::vector<std::string> expected = {Url("/seo/Good.html"),     Url("/seo/moved"), Url("/seo/Missing.html"),
                                       Url("/seo/slow.html"),     "http://127.0.0.1:1/refused.html",
                                       Url("/seo/nohead.html"),   Url("/seo/CaseSensitive.html")};
  EXPECT_EQ(Texts(p->ExternalLinks), expected);
  // Two pictures on one line without a link, one without ALT on its own line.
  EXPECT_EQ(p->AltCount, 1);
  EXPECT_EQ(p->NoAltCount, 2);
}

TEST_F(NetParseTest, EachLinkIsCheckedAndOnlyTheBrokenOnesFail) {
  auto p = Parsed("/seo/index.html");
  struct Case {
    std::string url;
    bool good;
  } cases[] = {
      {Url("/seo/Good.html"), true},
      {Url("/seo/moved"), true},                  // a redirect to a good page
      {Url("/seo/Missing.html"), false},          // 404
      {Url("/seo/slow.html"), false},             // over the read time-out GetPage set
      {"http://127.0.0.1:1/refused.html", false},  // nothing listens
      {Url("/seo/CaseSensitive.html"), true},     // only in its own letter case
      {Url("/seo/CASESENSITIVE.HTML"), false},
  };
  for (const Case& c : cases) {
    p->SetUrl(c.url);
    EXPECT_EQ(p->CheckUrl(), c.good) << c.url;
  }
  // A failed check logs the last status and the address.
  EXPECT_NE(Log().find("404:" + Url("/seo/Missing.html")), std::string::npos);
}

// Mend: a link was checked with HEAD only, so a page whose server refuses HEAD (405 or 501)
// was listed as broken although it is there. Such a link is asked for again with GET, of
// which only the status is read.
TEST_F(NetParseTest, MendALinkWhoseServerRefusesHeadIsCheckedWithGet) {
  TNetParse p(0);
  p.PageReadTimeout = 1000;
  p.GetPage();  // the read time-out of the broken-link run
  // A server that refuses HEAD and sends the body of its GET long after the status.
  stub.SetHandler("/x/nohead-late-body", [](const TStubRequest& r) {
    TStubPage page;
    if (r.Method == "HEAD") {
      page.Status = 405;
      return page;
    }
    page.Body = std::string(1 << 20, 'x');
    page.BodyDelayMs = 3000;
    return page;
  });
  for (const char* path : {"/seo/nohead.html", "/x/nohead-late-body"}) {
    p.SetUrl(Url(path));
    EXPECT_TRUE(p.CheckUrl()) << path;
  }
  EXPECT_EQ(stub.RequestCount("/seo/nohead.html"), 2) << "HEAD, then GET";
}

// While it lives, no region of the address space is left free that a thread's stack could
// take: a worker thread cannot start, as in a program that has run out of address space.
class NoRoomForThreads {
 public:
  NoRoomForThreads() {
    for (size_t size = (size_t)1 << 30; size >= kSmallest; size /= 2)
      while (void* p = VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS)) taken_.push_back(p);
  }
  ~NoRoomForThreads() {
    for (void* p : taken_) VirtualFree(p, 0, MEM_RELEASE);
  }
  NoRoomForThreads(const NoRoomForThreads&) = delete;
  NoRoomForThreads& operator=(const NoRoomForThreads&) = delete;

 private:
  // Smaller free pieces are left to the heaps.
  static constexpr size_t kSmallest = 256 << 10;
  std::vector<void*> taken_;
};

// A server of one HEAD request: it answers 405 once told to, and then stays until released,
// so that no thread of its own ends meanwhile.
class RefusingHeadServer {
 public:
  RefusingHeadServer() {
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int len = sizeof a;
    EXPECT_EQ(bind(listener_, (sockaddr*)&a, sizeof a), 0);
    EXPECT_EQ(listen(listener_, 1), 0);
    getsockname(listener_, (sockaddr*)&a, &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~RefusingHeadServer() {
    SetEvent(answer_);
    SetEvent(release_);
    closesocket(listener_);
    thread_.join();
    CloseHandle(answer_);
    CloseHandle(release_);
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/nohead.html"; }
  void Answer() { SetEvent(answer_); }

 private:
  void Serve() {
    SOCKET c = accept(listener_, nullptr, nullptr);
    if (c == INVALID_SOCKET) return;
    char buf[4096];
    std::string head;
    while (head.find("\r\n\r\n") == std::string::npos) {
      int n = recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      head.append(buf, n);
    }
    WaitForSingleObject(answer_, 10000);
    const char reply[] = "HTTP/1.1 405 Method Not Allowed\r\nAllow: GET\r\nContent-Length: 0\r\n\r\n";
    send(c, reply, sizeof reply - 1, 0);
    WaitForSingleObject(release_, 10000);
    closesocket(c);
  }
  SOCKET listener_;
  int port_ = 0;
  HANDLE answer_ = CreateEventA(nullptr, TRUE, FALSE, nullptr), release_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::thread thread_;
};

std::unique_ptr<NoRoomForThreads> g_noRoom;
RefusingHeadServer* g_server = nullptr;
DWORD WINAPI EndAtOnce(void*) { return 0; }
// Inside the HEAD's wait: the address space is taken, then the server refuses the HEAD. The
// thread that ended last has a small stack: the HEAD's worker, ending, frees only that one.
void CALLBACK TakeTheRoomThenAnswer(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  HANDLE small = CreateThread(nullptr, 64 << 10, EndAtOnce, nullptr, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (small) {
    WaitForSingleObject(small, 5000);
    CloseHandle(small);
  }
  g_noRoom = std::make_unique<NoRoomForThreads>();
  g_server->Answer();
}

// The GET asked for after a refused HEAD cannot start its worker: the check reports a broken
// link and throws nothing, so a broken-link run goes on to its next link.
TEST_F(NetParseTest, ACheckWhoseRequestCannotStartFailsWithoutThrowing) {
  // Wine keeps a byte of bookkeeping for each page reserved: taking 128 TB would take
  // gigabytes of memory. Only a 32-bit address space can be filled.
  if (sizeof(void*) > 4) GTEST_SKIP() << "needs a 32-bit address space";
  RefusingHeadServer server;
  g_server = &server;
  TNetParse p(0);
  p.SetUrl(server.Url());
  TAntiFreeze antiFreeze(nullptr);  // the HEAD's wait serves the timer
  SetTimer(nullptr, 0, 100, TakeTheRoomThenAnswer);
  bool ok = true;
  try {
    ok = p.CheckUrl();
  } catch (...) {
    g_noRoom.reset();
    g_server = nullptr;
    FAIL() << "CheckUrl threw";
  }
  g_noRoom.reset();
  g_server = nullptr;
  EXPECT_FALSE(ok);
  // The HEAD was refused and the GET never reached the server.
  EXPECT_NE(Log().find("405:" + server.Url()), std::string::npos) << Log();
}

TEST_F(NetParseTest, StatusClassesOfAFetch) {
  TStubPage created;
  created.Status = 201;
  created.Body = "<title>new</title>";
  stub.SetPage("/x/created", created);
  TStubPage forbidden;
  forbidden.Status = 403;
  stub.SetPage("/x/forbidden", forbidden);
  struct Case {
    std::string url;
    int pageClass;
  } cases[] = {
      {Url("/seo/Good.html"), 0},
      {Url("/x/created"), 1},
      {Url("/seo/chain?n=14"), 0},  // fifteen redirects: at the limit
      {Url("/seo/chain?n=15"), 2},  // sixteen: over it, ending on a 302
      {Url("/x/forbidden"), 3},
      {Url("/seo/Missing.html"), 4},
      {Url("/seo/slow.html"), 5},  // the read time-out
      {"http://127.0.0.1:1/", 5},
  };
  for (const Case& c : cases) {
    TNetParse p(0);
    p.PageReadTimeout = 1000;
    p.SetUrl(c.url);
    EXPECT_EQ(p.GetPage(), c.pageClass) << c.url;
    EXPECT_EQ(p.Http->ReadTimeout, 1000) << "GetPage's time-out stays for later requests";
  }
}

TEST_F(NetParseTest, Utf8PagesAreConvertedWhateverTheCaseOrPlaceOfTheirCharset) {
  struct Case {
    const char* what;
    std::string contentType, head;
  } cases[] = {
      {"mended: the reply's header alone converts too, it names the page's bytes", "text/html; charset=UTF-8", ""},
      {"mended: an upper-case declaration in the page converts too, pages write it either way", "text/html",
       "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; CHARSET=UTF-8\">"},
      {"charset=utf-8 anywhere, here far down the page", "text/html",
       std::string(20000, ' ') + "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"},
  };
  for (const Case& c : cases) {
    TStubPage page;
    page.Headers = {{"Content-Type", c.contentType}};
    page.Body = "<html><head>\r\n<title>\xE4\xBC\x81\xE4\xB8\x9A Abc</title>\r\n" + c.head + "</head></html>";
    stub.SetPage("/x/utf8", page);
    auto p = Parsed("/x/utf8");
    EXPECT_EQ(p->TitleTag, "<TITLE>企业 ABC</TITLE>") << c.what;
  }
  // A GBK page stays as it is.
  auto gbk = Parsed("/about.html");
  EXPECT_EQ(gbk->TitleTag, "<TITLE>关于我们</TITLE>");
}

// A parser that has taken `page` as the body of a fetch and parsed it.
std::unique_ptr<TNetParse> ParsedText(const std::string& page) {
  auto p = std::make_unique<TNetParse>(0);
  p->PageStream = page;
  p->LoadPageText();
  p->NormalizePage();
  p->Parse();
  return p;
}

struct TagCase {
  const char* what;
  std::string page, title, equiv, keywords, description;
};

void ExpectTags(const TagCase& c) {
  auto p = ParsedText(c.page);
  EXPECT_EQ(p->TitleTag, c.title) << c.what;
  EXPECT_EQ(p->HttpEquivTag, c.equiv) << c.what;
  EXPECT_EQ(p->KeywordsTag, c.keywords) << c.what;
  EXPECT_EQ(p->DescriptionTag, c.description) << c.what;
}

const std::string kTitle = "<TITLE>ABC</TITLE>", kEquiv = "<META HTTP-EQUIV=\"CONTENT-TYPE\" CONTENT=\"TEXT/HTML\">",
                  kKeywords = "<META NAME=\"KEYWORDS\" CONTENT=\"A,B\">",
                  kDescription = "<META NAME=\"DESCRIPTION\" CONTENT=\"C\">";
const std::string kEquivTag = "<meta http-equiv=\"Content-Type\" content=\"text/html\">",
                  kKeywordsTag = "<meta name=\"keywords\" content=\"a,b\">",
                  kDescriptionTag = "<meta name=\"description\" content=\"c\">";

// Each tag on a line of its own, or on a line where the greedy search to the line's last ">"
// gives the same text.
TEST(NetParseTags, EachTagIsFoundOnItsLine) {
  TagCase cases[] = {
      {"an indented title", "    <title>Abc</title>\r\n", kTitle, "", "", ""},
      {"a title on the line of <head>", "<html><head><title>Abc</title>\r\n", kTitle, "", "", ""},
      {"a title over two lines runs to its first line's last >", "<title>Abc\r\n</title>\r\n", "<TITLE>", "", "", ""},
      {"indented META tags", "\t" + kEquivTag + "\r\n  " + kKeywordsTag + "\r\n    " + kDescriptionTag + "\r\n", "",
       kEquiv, kKeywords, kDescription},
  };
  for (const TagCase& c : cases) ExpectTags(c);
}

// Mend: a tag was read from its "<" to the last ">" of its line, so a tag that shared its
// line with others (a head written on one line) took them all in, and a word in the text
// after a META tag was taken for that tag's. Each tag ends at its own ">"; one closing title
// counts only its markup and text (the 15 the verdict subtracts).
TEST(NetParseTags, MendEachTagIsFoundWhereverItStandsOnItsLine) {
  const std::string metas = kEquivTag + kKeywordsTag + kDescriptionTag;
  TagCase cases[] = {
      {"mended: a one-line title element Abc is 18 characters, as its verdict of 3 (18 - 15) says, not 20",
       "<title>Abc</title>\r\n", kTitle, "", "", ""},
      {"mended: a title after another tag, before </head>",
       "<head><meta name=\"x\" content=\"y\"><title>Abc</title></head>\r\n", kTitle, "", "", ""},
      {"mended: META tags one after another on a line", metas + "\r\n", "", kEquiv, kKeywords, kDescription},
      {"mended: a head on one line", "<html><head>" + metas + "<title>Abc</title></head><body></body></html>", kTitle,
       kEquiv, kKeywords, kDescription},
      {"mended: the word in the text after a META tag is not that tag's", "<meta name=\"author\"><p>keywords</p>\r\n",
       "", "", "", ""},
  };
  for (const TagCase& c : cases) ExpectTags(c);
}

// Mend: the tag searches stopped at any "<" or ">", also one inside a quoted value, so such
// a tag was cut short or not found at all and the report said it was missing. A tag is read
// as HTML writes it: its quoted values are its own, whatever they hold.
TEST(NetParseTags, MendQuotedValuesMayHoldAngleBrackets) {
  const std::string arrow = "<meta name=\"description\" content=\"a -> b\">",
                    less = "<meta name=\"keywords\" content='1 < 2 and 3 > 2'>",
                    equiv = "<meta http-equiv=\"refresh\" content=\"5; url=/a?x=<b>\">";
  const std::string arrowTag = "<META NAME=\"DESCRIPTION\" CONTENT=\"A -> B\">",
                    lessTag = "<META NAME=\"KEYWORDS\" CONTENT='1 < 2 AND 3 > 2'>",
                    equivTag = "<META HTTP-EQUIV=\"REFRESH\" CONTENT=\"5; URL=/A?X=<B>\">";
  TagCase cases[] = {
      {"mended: each on its own line", less + "\r\n" + arrow + "\r\n" + equiv + "\r\n", "", equivTag, lessTag,
       arrowTag},
      {"mended: all on one line with the title", "<head><title>1 < 2</title>" + equiv + less + arrow + "</head>",
       "<TITLE>1 < 2</TITLE>", equivTag, lessTag, arrowTag},
      {"mended: the value's word is the tag's, the word after it is not",
       "<meta name=\"author\" content=\"x > y\"> description\r\n" + arrow + "\r\n", "", "", "", arrowTag},
      {"mended: an unquoted value with a quote inside it opens nothing",
       "<meta name=keywords content=it's>\r\n", "", "", "<META NAME=KEYWORDS CONTENT=IT'S>", ""},
      {"a quote left open ends no tag on its line", "<meta name=\"description\" content=\"a -> b>\r\n", "", "", "",
       ""},
      {"a META tag left open hides the rest of its line",
       "<meta content='x " + kDescriptionTag + "\r\n" + kKeywordsTag + "\r\n", "", "", kKeywords, ""},
      {"<METADATA is another tag", "<metadata name=\"keywords\">\r\n", "", "", "", ""},
  };
  for (const TagCase& c : cases) ExpectTags(c);
}

TEST(NetParseTags, LinksCountedInternalOrExternal) {
  struct Case {
    const char* what;
    std::string page;
    int internal, external;
    std::vector<std::string> links;
  } cases[] = {
      {"mended: a double-quoted absolute address is external, kept in its own letter case as servers read paths",
       "<a href=\"http://www.example.cn/A.html\">x</a> \r\n", 0, 1, {"http://www.example.cn/A.html"}},
      {"mended: the same address unquoted is external too, it leads off the site all the same",
       "<a href=http://www.example.cn/A.html>x</a> \r\n", 0, 1, {"http://www.example.cn/A.html"}},
      {"a quoted relative address is internal", "<a href=\"/A.html\">x</a> \r\n", 1, 0, {}},
      {"mended: a quoted external address before another attribute is listed, not as an empty entry",
       "<a href=\"http://www.example.cn/A.html\" target=\"_blank\">x</a>\r\n", 0, 1, {"http://www.example.cn/A.html"}},
  };
  for (const Case& c : cases) {
    auto p = ParsedText(c.page);
    EXPECT_EQ(p->InternalCount, c.internal) << c.what;
    EXPECT_EQ(p->ExternalCount, c.external) << c.what;
    EXPECT_EQ(Texts(p->ExternalLinks), c.links) << c.what;
  }
}

// Mend: a picture was counted from an href to the line's last quote, so a picture without a
// link on its line was not counted at all and a line counted one picture at most. Each <img>
// tag is counted by its own ALT attribute; the rows with an href agree with the old rule.
TEST(NetParseTags, MendPicturesAreCountedByTheirOwnTagsWithAndWithoutAlt) {
  struct Case {
    const char* what;
    std::string page;
    int withAlt, withoutAlt;
  } cases[] = {
      {"mended: a picture without a link on its line", "<p><img src=\"a.gif\" alt=\"产品\"></p>\r\n", 1, 0},
      {"mended: two pictures on one line", "<img src=\"a.gif\"><img src=\"b.gif\" alt=\"图\">\r\n", 1, 1},
      {"an href, then an empty quoted ALT and a later quote", "<a href=\"/p.html\"><img src=\"a.gif\" alt=\"\" title=\"t\"></a>\r\n",
       0, 1},
      {"a non-empty quoted ALT", "<a href=\"/p.html\"><img src=\"a.gif\" alt=\"产品\"></a>\r\n", 1, 0},
      {"an href and ALT without ALT=", "<a href=\"/p.html\">ALT</a>\r\n", 0, 0},
  };
  for (const Case& c : cases) {
    auto p = ParsedText(c.page);
    EXPECT_EQ(p->AltCount, c.withAlt) << c.what;
    EXPECT_EQ(p->NoAltCount, c.withoutAlt) << c.what;
  }
}

TEST_F(NetParseTest, IndentedAndOneLineHeadsOfTheSiteGiveTheHomePagesTags) {
  auto home = Parsed("/seo/index.html");
  for (const char* path : {"/seo/indented.html", "/seo/onehead.html"}) {
    auto p = Parsed(path);
    EXPECT_EQ(p->TitleTag, home->TitleTag) << path;
    EXPECT_EQ(p->HttpEquivTag, home->HttpEquivTag) << path;
    EXPECT_EQ(p->KeywordsTag, home->KeywordsTag) << path;
    EXPECT_EQ(p->DescriptionTag, home->DescriptionTag) << path;
  }
}

TEST_F(NetParseTest, NormalisingUpperCasesAsciiOnlyAndBlanksNulBytes) {
  // Runs long enough for the eight-byte path, GBK characters whose second byte reads as a
  // lower-case letter at and across its boundaries, and NUL bytes in both paths.
  std::string text = std::string("abcdefgh\x81\x61xyz") + '\0' + "pqrstuvwxyz0123\xB0\x7A" + std::string(9, 'q') +
                     '\0' + "\xD6\xD0" + "end";
  std::string upper = std::string("ABCDEFGH\x81\x61XYZ") + ' ' + "PQRSTUVWXYZ0123\xB0\x7A" + std::string(9, 'Q') +
                      ' ' + "\xD6\xD0" + "END";
  for (size_t shift = 0; shift < 8; ++shift) {
    TNetParse p(0);
    p.PageStream = std::string(shift, 'm') + text;
    p.LoadPageText();
    EXPECT_EQ(p.NormalizePage(), std::string(shift, 'M') + upper) << shift;
    // Every letter comes back in its own case, from any starting byte.
    std::string original = std::string(shift, 'm') + text;
    original[original.find('\0')] = ' ';
    original[original.find('\0')] = ' ';
    for (size_t from = 0; from < original.size(); ++from)
      ASSERT_EQ(p.LowerCase.Restore(std::string_view(p.PageText()).substr(from), from), original.substr(from))
          << shift << " " << from;
  }
}

// The report's lines with the colour each line starts in.
std::vector<std::pair<std::string, TColor>> ReportOf(TNetParse& p) {
  TOwned<TForm> form(new TForm(nullptr));
  TRichEdit* rich = new TRichEdit(form.get());
  rich->SetParent(form.get());
  rich->SetBounds(0, 0, 600, 400);
  p.WriteReport(rich);
  std::vector<std::pair<std::string, TColor>> lines;
  int at = 0;
  for (const auto& item : rich->Lines()) {
    rich->SetSelStart(at);
    rich->SetSelLength(1);
    lines.emplace_back(item.text, rich->SelAttributes().Color);
    at += (int)sys::AnsiToWide(item.text).size() + 1;
  }
  if (!lines.empty() && lines.back().first.empty()) lines.pop_back();
  return lines;
}

// Mend: a NUL right after a GBK lead byte was taken for the character's second byte and kept,
// so the report's line ended there: the tag's rest and its line break were lost.
TEST_F(NetParseTest, MendANulAfterALeadByteIsBlankedAndTheReportLineIsWhole) {
  TNetParse p(0);
  p.PageStream = std::string("<title>\xD6") + '\0' + "abc</title>\r\n";
  p.LoadPageText();
  EXPECT_EQ(p.NormalizePage(), "<TITLE>\xD6 ABC</TITLE>\r\n");
  p.Parse();
  EXPECT_EQ(p.TitleTag, "<TITLE>\xD6 ABC</TITLE>");
  auto report = ReportOf(p);
  ASSERT_GE(report.size(), 2u);
  EXPECT_EQ(report[0].first.substr(report[0].first.size() - 11), "ABC</TITLE>");
  EXPECT_EQ(report[1].first.rfind("提示：网页标题字符数量为", 0), 0u) << report[1].first;
}

TEST_F(NetParseTest, ReportLinesAndColours) {
  auto p = Parsed("/seo/index.html");
  const TColor black = 0, red = 255;
  std::vector<std::pair<std::string, TColor>> expected = {
      {"<TITLE>ABC</TITLE>", black},
      {"提示：网页标题字符数量为3个,建议字符数量少于：80 个", red},
      {p->HttpEquivTag, black},
      {p->KeywordsTag, black},
      {"提示：网页关键词字符数量为" + sys::IntToStr((int)sys::AnsiToWide(p->KeywordsTag).size() - 35) +
           "建议字符数量少于：100 个",
       red},
      {p->DescriptionTag, black},
      {"提示：网页描述字符数量为" + sys::IntToStr((int)sys::AnsiToWide(p->DescriptionTag).size() - 35) +
           "建议字符数量少于：200 个",
       red},
      {"网站内部链接数量为:2网站外部链接数量为:7推荐使用网页坏链接检测工具检测链接的有效性!", red},
      {"在所检测的网页中发现含有注释标签alt的图片共有1张,其中没有注释的图片共有2张", black},
      {"建议使用相关的关键词对重要的图片进行注释.", black},
  };
  EXPECT_EQ(ReportOf(*p), expected);
  // Chinese characters count one each: 34 characters of markup and punctuation, 4 Chinese.
  EXPECT_EQ(sys::AnsiToWide(p->KeywordsTag).size(), 38u);

  // A page that cannot be fetched: the three "not found" verdicts and zero counts. The 404
  // reply has a page with a title; it is not the page asked for, and it is not read.
  auto none = Parsed("/seo/Missing.html");
  EXPECT_EQ(none->PageText(), "");
  auto lines = ReportOf(*none);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], std::make_pair(std::string("没有找到网页标题，建议添加字符数量少于 80的标题信息"), red));
  EXPECT_EQ(lines[1].first, "提示：没有找到网页关键词信息，建议添加字符数量少于 100 的关键词信息。");
  EXPECT_EQ(lines[2].first, "提示：没有找到网页描述信息，建议添加字符数量少于 200 的描述信息。");
  EXPECT_EQ(lines[3].first, "网站内部链接数量为:0网站外部链接数量为:0推荐使用网页坏链接检测工具检测链接的有效性!");
}

TEST_F(NetParseTest, MendMetaTagsWithAngleBracketsInTheirValuesAreReportedWhole) {
  TStubPage page;
  page.Body = "<html><head><title>a -> b</title><meta name=\"keywords\" content=\"1 < 2,a -> b\">"
              "<meta name=\"description\" content=\"1 < 2 ...\"></head><body></body></html>\r\n";
  stub.SetPage("/x/arrows.html", page);
  auto p = Parsed("/x/arrows.html");
  auto report = ReportOf(*p);
  ASSERT_EQ(report.size(), 9u);
  EXPECT_EQ(report[0].first, "<TITLE>A -> B</TITLE>");
  EXPECT_EQ(report[2].first, "<META NAME=\"KEYWORDS\" CONTENT=\"1 < 2,A -> B\">");
  EXPECT_EQ(report[3].first, "提示：网页关键词字符数量为" + sys::IntToStr(45 - 35) + "建议字符数量少于：100 个");
  EXPECT_EQ(report[4].first, "<META NAME=\"DESCRIPTION\" CONTENT=\"1 < 2 ...\">");
  EXPECT_EQ(report[5].first, "提示：网页描述字符数量为" + sys::IntToStr(45 - 35) + "建议字符数量少于：200 个");
}

// The user agent line of a request's head, without its line end.
std::string UserAgentLine(const TStubRequest& r) {
  size_t at = r.Head.find("\r\nUser-Agent:");
  if (at == std::string::npos) return {};
  at += 2;
  return r.Head.substr(at, r.Head.find("\r\n", at) - at);
}

// What the page parser sends, seen from the server: its user agent, its content type, and a
// first read time-out of 30000 ms (a HEAD that is never answered is given up after 30 s,
// neither after GetPage's 15 s nor after the client's 60 s default). The agent's trailing
// blank is the client's; this Wine's WinINet drops blanks at the end of every header value
// it sends, so on the wire here it is there or not.
TEST_F(NetParseTest, TheParsersRequestsOnTheWire) {
  const std::string agent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows 98) ";
  stub.SetDelay("/x/silent", 60000);
  TNetParse p(0);
  EXPECT_EQ(p.Http->UserAgent, agent);
  p.SetUrl(Url("/x/silent"));
  DWORD start = GetTickCount();
  EXPECT_FALSE(p.CheckUrl());
  DWORD took = GetTickCount() - start;
  EXPECT_GE(took, 29000u);
  EXPECT_LT(took, 40000u);
  // GET, after its own time-out took over, says the same.
  p.PageReadTimeout = 1000;
  p.SetUrl(Url("/seo/Good.html"));
  EXPECT_EQ(p.GetPage(), 0);
  std::vector<TStubRequest> requests = stub.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].Method, "HEAD");
  EXPECT_EQ(requests[1].Method, "GET");
  for (const TStubRequest& r : requests) {
    std::string line = UserAgentLine(r);
    EXPECT_TRUE(line == "User-Agent: " + agent || line + " " == "User-Agent: " + agent) << r.Head;
    EXPECT_NE(r.Head.find("\r\nContent-Type: application/x-www-form-urlencoded\r\n"), std::string::npos) << r.Head;
  }
}

TEST_F(NetParseTest, HostilePagesGiveAReport) {
  struct Case {
    const char* path;
    int external;
  } cases[] = {
      {"/hostile/big.html", 0},
      {"/hostile/links.html", 100000},
      {"/hostile/nested.html", 0},
      {"/hostile/binary.html", 1},
  };
  for (const Case& c : cases) {
    int pageClass = -1;
    // Megabytes from a loaded machine's loopback can pause longer than the usual second.
    auto p = Parsed(c.path, &pageClass, 20000);
    EXPECT_EQ(pageClass, 0) << c.path;
    EXPECT_EQ(p->ExternalCount, c.external) << c.path;
    EXPECT_EQ(ReportOf(*p).size() >= 6, true) << c.path;
  }
}

// ---------------------------------------------------------------- WHOIS

class WhoisTest : public NetParseTest {
 protected:
  void SetUp() override {
    NetParseTest::SetUp();
    parser = std::make_unique<TNetParse>(1);
  }
  std::string Whois(const std::string& domain) { return Url("/cgi-bin/whois?domain=" + domain); }
  std::unique_ptr<TNetParse> parser;
};

TEST_F(WhoisTest, ExpiryLineGivesTheDate) {
  struct Case {
    const char* what;
    std::string value, date;
  } cases[] = {
      {"a day, a month and a year", "05-mar-2027", "2027-03-05"},
      {"mended: month names in any letter case, the table's one capital gave February 0", "5-feb-2027", "2027-02-05"},
      {"the table's own February", "5-Feb-2027", "2027-02-05"},
      {"mended: month names in any letter case", "15-DEC-2030", "2030-12-15"},
      {"mended: an unknown month gives no date rather than month 0, which is no date", "5-xyz-2027", ""},
      // Always "yyyy-mm-dd", from the numbers: the reminder shows it and reads it back.
      {"mended: written from the numbers, a sign dropped", "+3-mar-2026", "2026-03-03"},
      {"mended: written from the numbers, leading zeros dropped", "003-mar-02026", "2026-03-03"},
      {"mended: written from the numbers, the year in four digits", "3-mar-3", "0003-03-03"},
      {"too few parts", "5-mar", ""},
      {"mended: a day its month does not have is no date", "31-Feb-2027", ""},
      {"mended: no 29 February outside a leap year", "29-feb-2027", ""},
      {"29 February of a leap year", "29-Feb-2028", "2028-02-29"},
      {"mended: a thirty-first of a thirty-day month is no date", "31-apr-2027", ""},
      {"no expiry line at all", "", ""},
  };
  for (const Case& c : cases) {
    stub.SetWhoisExpiry(c.value);
    ASSERT_TRUE(parser->Lookup(Whois("example.cn"))) << c.what;
    EXPECT_TRUE(parser->Finished);
    EXPECT_EQ(parser->ExpireDate, c.date) << c.what;
  }
  // The page's value went through the parser's own split.
  stub.SetWhoisExpiry("05-mar-2027");
  ASSERT_TRUE(parser->Lookup(Whois("example.cn")));
  std::vector<std::string> parts;
  for (const auto& item : parser->DateParts) parts.push_back(item.text);
  EXPECT_EQ(parts, (std::vector<std::string>{"05", "mar", "2027"}));
  EXPECT_EQ(parser->MonthToNumber(), "3");
}

TEST_F(WhoisTest, LookupsInARowEachGetTheirOwnDate) {
  stub.SetWhoisExpiry("05-mar-2027");
  ASSERT_TRUE(parser->Lookup(Whois("a.cn")));
  EXPECT_EQ(parser->ExpireDate, "2027-03-05");
  stub.SetWhoisExpiry("");
  ASSERT_TRUE(parser->Lookup(Whois("b.cn")));
  EXPECT_EQ(parser->ExpireDate, "");
}

// Mend: the wait has no time limit of its own; the pane's time-outs end every load, so a
// page that never comes ends the look-up, without a date, when the pane gives up on it.
TEST_F(WhoisTest, MendAWaitEndsWhenThePaneGivesUp) {
  stub.SetDelay("/cgi-bin/whois", 5000);
  struct Case {
    const char* what;
    int timeout, loadTimeout;
  } cases[] = {{"the time-out of a read", 300, 120000}, {"the time-out of the whole load", 3000, 300}};
  for (const Case& c : cases) {
    parser->Browser->SetTimeout(c.timeout);
    parser->Browser->SetLoadTimeout(c.loadTimeout);
    DWORD start = GetTickCount();
    EXPECT_TRUE(parser->Lookup(Whois("a.cn"))) << c.what;
    EXPECT_LT(GetTickCount() - start, 2700u) << c.what;
    EXPECT_TRUE(parser->Browser->LoadFailed()) << c.what;
    EXPECT_EQ(parser->ExpireDate, "") << c.what;
  }
}

// A look-up that the program's end cuts short is dropped with its page: its reply, when it
// comes, completes nothing and sets no date.
TEST_F(WhoisTest, ALookupCutShortLeavesNoLateResult) {
  stub.SetWhoisExpiry("05-mar-2027");
  stub.SetDelay("/cgi-bin/whois", 300);
  bool finished = true;
  testing_support::WhileProgramEnds([&] { finished = parser->Lookup(Whois("a.cn")); });
  EXPECT_FALSE(finished);
  testing_support::PumpFor(1500);  // the reply, had it been asked for, has long come by now
  EXPECT_FALSE(parser->Finished);
  EXPECT_EQ(parser->ExpireDate, "");
  EXPECT_NE(parser->Browser->ReadyState(), TReadyState::Complete);
  // The next look-up gets its own page.
  stub.SetDelay("/cgi-bin/whois", 0);
  ASSERT_TRUE(parser->Lookup(Whois("b.cn")));
  EXPECT_EQ(parser->ExpireDate, "2027-03-05");
}

// A reply slower than a minute that stays within the pane's time-outs is read as a date: the
// wait lasts as long as the pane may take. Times are those of the program divided by 15 (the
// pane's 30 s for a connect or a read are 2000 ms here, its 120 s for a load 8000 ms): the
// reply takes 61 s in four steps of under 20 s each, two redirects, the headers, the body.
TEST_F(WhoisTest, AReplySlowerThanAMinuteWithinThePanesTimeOutsIsReadAsADate) {
  parser->Browser->SetTimeout(30000 / 15);
  parser->Browser->SetLoadTimeout(120000 / 15);
  const int step = 61000 / 15 / 4 + 1;
  TStubPage hop;
  hop.Status = 302;
  hop.DelayMs = step;
  hop.Headers = {{"Location", "/x/whois-2"}};
  stub.SetPage("/x/whois-1", hop);
  hop.Headers = {{"Location", "/x/whois-3?domain=slow.cn"}};
  stub.SetPage("/x/whois-2", hop);
  TStubPage reply;
  reply.DelayMs = step;
  reply.BodyDelayMs = step;
  reply.Body = "<html><body><pre>\r\nDomain Name: SLOW.CN\r\nExpiration Date: 05-mar-2027\r\n</pre></body></html>";
  stub.SetPage("/x/whois-3", reply);
  DWORD start = GetTickCount();
  ASSERT_TRUE(parser->Lookup(Url("/x/whois-1")));
  EXPECT_GE(GetTickCount() - start, 61000u / 15);
  EXPECT_FALSE(parser->Browser->LoadFailed()) << parser->Browser->ErrorText();
  EXPECT_EQ(parser->ExpireDate, "2027-03-05");
}

// A look-up started while another one waits (a timer inside the first one's wait).
TNetParse* g_parser = nullptr;
std::string g_second;
bool g_secondDone = false, g_secondFinished = false;
std::string g_secondDate;
void CALLBACK SecondLookup(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  g_secondFinished = g_parser->Lookup(g_second);
  g_secondDate = g_parser->ExpireDate;
  g_secondDone = true;
}

TEST_F(WhoisTest, OverlappingLookupsCannotReturnEachOthersDates) {
  stub.SetWhoisExpiry("05-mar-2027");
  stub.SetDelay("/cgi-bin/whois?domain=slow.cn", 1500);
  g_parser = parser.get();
  g_second = Whois("other.cn");
  g_secondDone = false;
  SetTimer(nullptr, 0, 100, SecondLookup);
  bool first = parser->Lookup(Whois("slow.cn"));
  EXPECT_TRUE(g_secondDone);
  EXPECT_TRUE(g_secondFinished);
  EXPECT_EQ(g_secondDate, "2027-03-05");
  EXPECT_FALSE(first) << "the first look-up was overtaken by one for another domain";

  // Overtaken by a look-up of the same address, the first takes its result.
  g_second = Whois("slow.cn");
  g_secondDone = false;
  SetTimer(nullptr, 0, 100, SecondLookup);
  EXPECT_TRUE(parser->Lookup(Whois("slow.cn")));
  EXPECT_TRUE(g_secondDone);
  EXPECT_EQ(parser->ExpireDate, "2027-03-05");
  g_parser = nullptr;
}

}  // namespace
