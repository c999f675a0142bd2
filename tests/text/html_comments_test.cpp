/*
 * Tests the helpers that strip HTML comments, decide whether a reply is HTML, recognise http and
 * https URLs and find the page a reply redirects to. The last builds on the ideas of the others:
 * its tables expect commented-out tags to be ignored, replies that are not HTML to be skipped and
 * targets with other schemes to be refused. Inputs are UTF-8 literals, converted just before each
 * call.
 */
#include "text/html_comments.h"

#include <gtest/gtest.h>

namespace {

CWString U(const char* utf8) { return CWString::FromUtf8(utf8); }

// A comment runs from "<!--" to the next "-->", so nesting is not tracked: "<!--a<!--b-->" is one
// comment. In "<!-->x-->" the first ">" belongs to the opening mark and the comment's content is
// ">x". A comment that is never closed stays in the text.
TEST(RemoveHtmlCommentsTest, Cases) {
  struct Case {
    const char* html;
    const char* expected;
  } cases[] = {
      {"a<!-- x -->b<!-- x -->c", "abc"},
      {"a<!---->b", "a<!---->b"},  // an empty comment stays
      {"a<!-- x -->b<!-- y", "ab<!-- y"},
      {"<!-->x-->y", "y"},
      {"<!--a<!--b-->c", "c"},
      {"<p>中文<!-- 注释 --></p>", "<p>中文</p>"},
      {"no comments", "no comments"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(RemoveHtmlComments(U(c.html)), U(c.expected)) << c.html;
}

// A content type, when given, decides alone: the body is ignored, case and outer blanks do not
// matter, and parameters after ";" are cut, but "text/htmlx" is no match. Without one, the first
// character after blanks or a BOM must be "<". Markup further inside, as in the JSON row, does not
// count.
TEST(IsHtmlReplyTest, ByContentTypeOrByTheBodysFirstCharacter) {
  struct Case {
    const char* contentType;
    const char* body;
    bool expected;
  } cases[] = {
      {"text/html", "anything", true},
      {"TEXT/HTML; charset=utf-8", "", true},
      {" application/xhtml+xml ", "<x/>", true},
      {"application/json", "<html></html>", false},
      {"text/plain", "<html></html>", false},
      {"text/htmlx", "<html></html>", false},
      {"", "<html></html>", true},
      {"", " \r\n\t<!DOCTYPE html>", true},
      {"", "\xEF\xBB\xBF<html>", true},  // a BOM that survived decoding
      {"", "{\"a\":\"<meta>\"}", false},
      {"", "plain <b>text</b>", false},
      {"", "", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsHtmlReply(U(c.contentType), U(c.body)), c.expected)
        << c.contentType << " " << c.body;
}

// The scheme is compared without regard to case and needs both slashes, so "https:/a" fails.
TEST(IsHttpUrlTest, OnlyHttpAndHttps) {
  struct Case {
    const char* url;
    bool expected;
  } cases[] = {
      {"http://a/b", true},   {"HTTPS://a", true},     {"https:/a", false},  {"ftp://a/b", false},
      {"file:///etc", false}, {"javascript:x", false}, {"/relative", false}, {"", false}};
  for (const Case& c : cases) EXPECT_EQ(IsHttpUrl(U(c.url)), c.expected) << c.url;
}

// The folder part matters: "next.html" resolves to /dir/next.html, while "/next.html" resolves to
// the root of the host.
constexpr const char* kPage = "http://example.com/dir/page.html";

// A meta refresh that names a URL comes first; if it has only a delay, the scripts are tried.
// There, only the first script counts, and the redirect must be its first statement: code before
// it or an "if" around it gives no result, since the jump may depend on a condition. The form
// "window.location.replace" is accepted, whereas "window.location.href" is not.
TEST(FindPageRedirectTest, MetaRefreshAndFirstScript) {
  struct Case {
    const char* html;
    const char* expected;
  } cases[] = {
      {"<html><head><meta http-equiv='Refresh' content='0; url=/next.html'></head></html>",
       "http://example.com/next.html"},
      {"<head><meta http-equiv=\"refresh\" content=\"0;URL='/b'\"></head>", "http://example.com/b"},
      {"<head><meta http-equiv=\"refresh\" content='0;URL=\"/q\"'></head>", "http://example.com/q"},
      {"<head><meta http-equiv=refresh content=\"3; url=next.html\"></head>",
       "http://example.com/dir/next.html"},
      {"<head><META HTTP-EQUIV=\"REFRESH\" CONTENT=\"0; URL=https://other.org/x?y=1\"></head>",
       "https://other.org/x?y=1"},
      // No URL in the refresh: the script steps decide.
      {"<head><meta http-equiv='refresh' content='5'></head><script>location.href = '/a'</script>",
       "http://example.com/a"},
      {"<head><meta http-equiv='refresh' content='5'></head>", ""},
      // A refresh in a noscript element counts only on a page without a head.
      {"<head><noscript><meta http-equiv='refresh' content='0;url=/ns'></noscript></head>", ""},
      {"<body><noscript><meta http-equiv='refresh' content='0;url=/ns'></noscript></body>",
       "http://example.com/ns"},
      // A commented-out refresh is no refresh.
      {"<head><!--<meta http-equiv='refresh' content='0;url=/c'>--></head>", ""},
      {"<meta name='refresh' content='0;url=/n'>", ""},
      {"<script>location.href = '/a'</script>", "http://example.com/a"},
      {"<script>self.location='/s'</script>", "http://example.com/s"},
      {"<script>top.location=\"/t\"</script>", "http://example.com/t"},
      {"<script>window.location.href = '/a'</script>", ""},
      {"<script>var a=1;location.href='/a'</script>", ""},
      {"<script>if (x) location.href = '/a'</script>", ""},
      {"<script>IF(x) location.href = '/a'</script>", ""},
      {"<script>var x;</script><script>location.href = '/a'</script>", ""},
      {"<script>window.location.replace('/b')</script>", "http://example.com/b"},
      {"<script>window.location.replace(\"//cdn.example.org/r\")</script>",
       "https://cdn.example.org/r"},
      {"<script>location.href = '//'</script>", ""},
      {"<html><body>No redirect here.</body></html>", ""},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindPageRedirect(U(c.html), U(kPage), u"text/html"), U(c.expected)) << c.html;
}

// Only HTML replies are looked at, and only http and https targets given.
TEST(FindPageRedirectTest, OnlyHtmlRepliesAndOnlyHttpTargets) {
  // An empty html field in the table below stands for this page, so those rows differ only in
  // content type and show its effect alone.
  const CWString refresh = U("<head><meta http-equiv='refresh' content='0;url=/next'></head>");
  // The target is checked after it has been found, for metas and scripts alike, so javascript,
  // file, ftp and data targets all end as an empty text. An accepted URL keeps its spelling, as
  // the upper-case HTTPS row shows.
  struct Case {
    const char* contentType;
    const char* html;
    const char* expected;
  } cases[] = {
      {"text/html; charset=gbk", "", "http://example.com/next"},
      {"", "", "http://example.com/next"},  // no content type: the body starts with markup
      {"application/json", "", ""},
      {"text/plain", "", ""},
      {"", "{\"trans\":\"<script>location.href='/a'</script>\"}", ""},
      {"", "{\"errorCode\":\"0\",\"translation\":[\"x\"]}", ""},
      {"text/html", "<script>location.href='javascript:alert(1)'</script>", ""},
      {"text/html", "<head><meta http-equiv='refresh' content='0;url=file:///etc/passwd'></head>",
       ""},
      {"text/html", "<head><meta http-equiv='refresh' content='0;url=ftp://h/f'></head>", ""},
      {"text/html", "<head><meta http-equiv='refresh' content='0;url=data:text/html,x'></head>",
       ""},
      {"text/html", "<script>location.href='HTTPS://secure.example.com/'</script>",
       "HTTPS://secure.example.com/"},
  };
  for (const Case& c : cases) {
    // Tests the first byte, so an empty literal selects the shared page.
    CWString html = *c.html ? U(c.html) : refresh;
    EXPECT_EQ(FindPageRedirect(html, U(kPage), U(c.contentType)), U(c.expected))
        << c.contentType << " " << html;
  }
}

}  // namespace
