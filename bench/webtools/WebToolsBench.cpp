// bench_webtools: the SEO check's analysis of a 1 MB page (normalise, title and META tags,
// links, pictures with their ALT texts, through the wrapper) beside a plain PCRE2 scan of
// the same bytes with the same patterns (JIT-compiled, bare pcre2_match loops, no copies),
// measured in the same run. Targets: the analysis in 30 ms or less, and within 3x of the
// plain scan.
#include "bench/support/BenchTimer.h"

#include <pcre2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "webtools/uNetParse.h"

namespace {

// A GBK page of about `bytes`: a head with its tags, then paragraphs of Chinese text with
// internal and external links and pictures with and without ALT texts.
std::string Page(size_t bytes) {
  std::string s =
      "<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">\r\n"
      "<title>示例企业网站首页</title>\r\n<meta name=\"keywords\" content=\"企业,网站,推广\">\r\n"
      "<meta name=\"description\" content=\"示例企业的网站首页\">\r\n</head>\r\n<body>\r\n";
  for (int i = 0; s.size() < bytes; ++i) {
    std::string n = std::to_string(i);
    s += "<div class=\"item\"><p>示例企业成立于2010年，主要产品有产品一和产品二。Products and services " + n + ".</p>\r\n";
    s += "<a href=\"/news/" + n + ".html\" title=\"新闻\">新闻" + n + "</a> <a href=\"http://www.example.cn/p/" + n +
         "\" target=\"_blank\">外部</a>\r\n";
    s += "<img src=\"/img/" + n + ".gif\" alt=\"产品" + n + "\"> <img src=\"/img/x" + n + ".gif\"></div>\r\n";
  }
  return s + "</body>\r\n</html>\r\n";
}

}  // namespace

int main() {
  std::string page = Page(1 << 20);

  // Baseline: the analysis' own patterns, bare, over the same bytes: every link and every
  // picture on the page as it is (the tags are read by a scanner, not by patterns).
  struct Scan {
    const char* pattern;
    uint32_t options;
    const std::string* subject;
    bool all;
  } scans[] = {
      {netparse::kLinkPattern, PCRE2_MULTILINE, &page, true},
      {netparse::kImagePattern, PCRE2_MULTILINE, &page, true},
  };
  // Each run compiles its patterns, as the parser does for each check.
  bool jit = true;
  long matches = 0;
  auto scanRun = [&] {
    matches = 0;
    pcre2_match_data* md = pcre2_match_data_create(100, nullptr);
    for (const Scan& sc : scans) {
      int error = 0;
      PCRE2_SIZE errorOffset = 0;
      pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(sc.pattern), PCRE2_ZERO_TERMINATED, sc.options,
                                       &error, &errorOffset, nullptr);
      jit = jit && pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) == 0;
      const std::string& subject = *sc.subject;
      PCRE2_SIZE at = 0;
      while (pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), at, 0, md, nullptr) > 0) {
        ++matches;
        at = pcre2_get_ovector_pointer(md)[1];
        if (!sc.all) break;
      }
      pcre2_code_free(code);
    }
    pcre2_match_data_free(md);
  };

  // The analysis, on a new parser each run as the SEO window makes one per check. The page
  // reaches the parser as the HTTP client's body does, moved in; the copies are made before
  // the clock runs.
  long links = 0, pictures = 0;
  auto analysisBatch = [&] {
    constexpr int kBatch = 20;
    std::vector<std::string> copies(kBatch, page);
    auto start = std::chrono::steady_clock::now();
    for (std::string& copy : copies) {
      TNetParse p(0);
      p.PageStream = std::move(copy);
      p.LoadPageText();
      p.NormalizePage();
      p.Parse();
      links = p.InternalCount + p.ExternalCount;
      pictures = p.AltCount + p.NoAltCount;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kBatch;
  };
  // Rounds taken in turn, the best of each kept: other work on the machine only adds time.
  double scan = 1e9, analysis = 1e9;
  for (int round = 0; round < 7; ++round) {
    scan = std::min(scan, SecondsPerRun(scanRun, 0.2));
    for (int b = 0; b < 3; ++b) analysis = std::min(analysis, analysisBatch());
  }

  std::printf("page %.2f MB, %ld matches bare, %ld links, %ld pictures, JIT %s\n", page.size() / 1048576.0, matches,
              links, pictures, jit ? "on" : "off");
  std::printf("plain scan %8.2f ms   analysis %8.2f ms   analysis/scan %5.2fx   (targets: <= 30 ms, <= 3x)\n",
              scan * 1e3, analysis * 1e3, analysis / scan);
  return 0;
}
