#include "services/web_fetch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/app_values.h"
#include "platform/os/ansi_codepage.h"
#include "services/http_access.h"
#include "tests/common/scoped_env.h"

#include "tests/common/fake_http_server.h"

namespace {

CWString U(const std::string& utf8) { return CWString::FromUtf8(utf8); }

// No proxy variable of the machine running the tests may interfere.
class WithoutProxyEnvironment {
  ScopedEnv a_{"http_proxy", nullptr}, b_{"https_proxy", nullptr}, c_{"HTTPS_PROXY", nullptr},
      d_{"all_proxy", nullptr}, e_{"ALL_PROXY", nullptr}, f_{"no_proxy", nullptr},
      g_{"NO_PROXY", nullptr}, h_{"HTTP_PROXY", nullptr};
};

TEST(WebFetchTest, NormalisesUrls) {
  const std::pair<const char*, const char*> cases[] = {
      {"//example.com/a", "https://example.com/a"},
      {"example.com/a", "http://example.com/a"},
      {"HTTP://EXAMPLE.COM/a", "HTTP://EXAMPLE.COM/a"},
      {"http://x/a#b#c", "http://x/a#"},
      {"//x/a#frag", "https://x/a#"},
      {"", "http://"},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(rg_CorvaneWangYeFangWenLei::NormaliseUrl(U(in)), U(out)) << in;
  }
}

// Caller lines come first, trimmed and without blank ones, followed by Content-Type, User-Agent
// and Referer. A caller's line suppresses the generated one of the same name, whatever its case.
// An empty user agent means the default one, an empty referer means the request's own URL and "-1"
// means no referer, while an empty content type adds no line.
TEST(WebFetchTest, ComposesHeaderLines) {
  const CWString url = u"http://h/p";
  struct Case {
    const char* headers;
    const char* referer;
    const char* contentType;
    const char* userAgent;
    std::vector<std::string> lines;
  } cases[] = {
      {"", "", "", "", {"User-Agent: " + g_DefaultUserAgent.ToUtf8(), "Referer: http://h/p"}},
      {"user-agent: mine\r\n\r\n  X-A: 1  ", "-1", "", "other", {"user-agent: mine", "X-A: 1"}},
      {"REFERER: r", "x", "", "ua", {"REFERER: r", "User-Agent: ua"}},
      {"", "-1", "application/json", "ua", {"Content-Type: application/json", "User-Agent: ua"}},
      {"content-type: text/a", "-1", "text/b", "ua", {"content-type: text/a", "User-Agent: ua"}},
      // Line breaks inside the values never start a header of their own.
      {"",
       "http://r/\r\nX-Evil: 1",
       "text/plain\nX-Evil: 2",
       "UA\rX-Evil: 3",
       {"Content-Type: text/plainX-Evil: 2", "User-Agent: UAX-Evil: 3",
        "Referer: http://r/X-Evil: 1"}},
  };
  for (const auto& c : cases) {
    const rg_WenBenShuZuLei lines = rg_CorvaneWangYeFangWenLei::ComposeHeaderLines(
        url, U(c.headers), U(c.referer), U(c.contentType), U(c.userAgent));
    // An assertion rather than an expectation, because the loop below indexes `lines` by the
    // expected count.
    ASSERT_EQ(lines.GetCount(), static_cast<int>(c.lines.size())) << c.headers;
    for (size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_EQ(lines[static_cast<int>(i)].ToUtf8(), c.lines[i]) << c.headers;
    }
  }
}

// A proxy text is split at commas into address, user and password, each trimmed. Empty parts
// vanish instead of holding their place, so in `p:1,,u` the `u` becomes the user. Only the exact
// spelling "IE" refers to the environment; lower-case "ie" is taken as a host name.
TEST(WebFetchTest, ResolvesProxyTexts) {
  WithoutProxyEnvironment clean;
  struct Case {
    const char* proxy;
    const char* address;
    const char* user;
    const char* password;
  } cases[] = {
      {"", "", "", ""},
      {"10.0.0.1:8080", "http://10.0.0.1:8080", "", ""},
      {" socks5://p:1 , u , pw ", "socks5://p:1", "u", "pw"},
      {"p:1,,u", "http://p:1", "u", ""},
      {"ie", "http://ie", "", ""},
      {"IE", "", "", ""},
  };
  for (const auto& c : cases) {
    // Filled with a marker so that an output left untouched shows up: the call has to clear all
    // three even when there is no proxy.
    CWString address = u"stale", user = u"stale", password = u"stale";
    rg_CorvaneWangYeFangWenLei::ResolveProxy(U(c.proxy), u"http://h/", address, user, password);
    EXPECT_EQ(address, U(c.address)) << c.proxy;
    EXPECT_EQ(user, U(c.user)) << c.proxy;
    EXPECT_EQ(password, U(c.password)) << c.proxy;
  }

  // "IE" is the environment's proxy for the URL's scheme, unless no_proxy
  // lists the host.
  ScopedEnv http("http_proxy", "127.0.0.1:3128");
  ScopedEnv https("HTTPS_PROXY", "http://secure:3129");
  CWString address, user, password;
  rg_CorvaneWangYeFangWenLei::ResolveProxy(u"IE", u"http://h/", address, user, password);
  EXPECT_EQ(address, u"http://127.0.0.1:3128");
  rg_CorvaneWangYeFangWenLei::ResolveProxy(u"IE", u"https://h/", address, user, password);
  EXPECT_EQ(address, u"http://secure:3129");
  ScopedEnv noProxy("no_proxy", "other, .h.example");
  EXPECT_EQ(EnvironmentProxyFor(u"http://www.h.example/"), u"");
  EXPECT_EQ(EnvironmentProxyFor(u"http://h.example/"), u"");
  EXPECT_EQ(EnvironmentProxyFor(u"http://xh.example/"), u"127.0.0.1:3128");
  ScopedEnv all("no_proxy", "*");
  EXPECT_EQ(EnvironmentProxyFor(u"http://h/"), u"");
}

// An origin is scheme, host and port: hosts compare without regard to case and a missing port
// counts as 80 for http or 443 for https. Text that is not a URL has no origin, so it does not
// even match itself.
TEST(WebFetchTest, ComparesOrigins) {
  EXPECT_TRUE(SameHttpOrigin(u"http://A.example/x", u"http://a.example:80/y?z"));
  EXPECT_TRUE(SameHttpOrigin(u"https://a/x", u"https://a:443/"));
  EXPECT_FALSE(SameHttpOrigin(u"http://a/x", u"https://a/x"));
  EXPECT_FALSE(SameHttpOrigin(u"http://a:81/", u"http://a/"));
  EXPECT_FALSE(SameHttpOrigin(u"http://a/", u"http://b/"));
  EXPECT_FALSE(SameHttpOrigin(u"not a url", u"not a url"));
}

TEST(WebFetchTest, HasTheStandardOperations) {
  rg_CorvaneWangYeFangWenLei fetch;
  EXPECT_EQ(fetch.GetClassInfo().Name(),
            "rg_CorvaneMingLingJi_ChangYongLei::rg_CorvaneWangYeFangWenLei");
  EXPECT_TRUE(fetch.IsKindOf(rg_WangLaoFangWenLei::ClassInfo()));
  EXPECT_TRUE(fetch.IsKindOf(CBaseObject::ClassInfo()));
  EXPECT_EQ(fetch.reservedBytes.GrowthStep(), 64u);
  EXPECT_TRUE(fetch.IsEqual(fetch));
  fetch.lastUrl = u"http://x/";
  // `Clone` hands over a new object, which the unique pointer deletes at the end of the test.
  std::unique_ptr<CBaseObject> clone(fetch.Clone());
  ASSERT_TRUE(clone);
  auto* copy = static_cast<rg_CorvaneWangYeFangWenLei*>(clone.get());
  EXPECT_EQ(copy->lastUrl, u"http://x/");
  // Equal only to itself: the transfer object compares by identity.
  EXPECT_FALSE(copy->IsEqual(fetch));
  EXPECT_EQ(g_DefaultUserAgent.Left(11), u"Mozilla/5.0");
}

// One FetchText call with the arguments a test cares about.
struct Call {
  // The default initialisers let a test name only the fields it cares about and leave the others
  // empty.
  std::string url = {};
  // Absent means GET, and `Fetch` then passes a null pointer. A present but empty string is a POST
  // with an empty body.
  std::optional<std::string> post = {};
  std::string cookie = {};
  std::string proxy = {};
  std::string referer = {};
  std::string contentType = {};
  std::string userAgent = {};
  std::string headers = {};
  int retries = 0;
};

struct Reply {
  CWString text;
  CWString charset;
  CByteBuffer raw;
};

Reply Fetch(rg_CorvaneWangYeFangWenLei& fetch, const Call& c) {
  Reply r;
  // Kept in a local because `FetchText` receives its address, so the text has to exist until the
  // call returns.
  const CWString post = c.post ? U(*c.post) : CWString();
  r.text =
      fetch.FetchText(U(c.url), c.post ? &post : nullptr, U(c.cookie), U(c.proxy), U(c.referer),
                      U(c.contentType), U(c.userAgent), U(c.headers), r.charset, &r.raw, c.retries);
  return r;
}

std::string Page(const std::string& head, const std::string& body) {
  return "<html><head>" + head + "</head><body>" + body + "</body></html>";
}

std::string Refresh(const std::string& to) {
  return "<meta http-equiv=\"refresh\" content=\"0; url=" + to + "\">";
}

class WebFetchServerTest : public ::testing::Test {
 protected:
  // Declared before the server, so the proxy variables are cleared before the server is built and
  // stay cleared until it has been destroyed.
  WithoutProxyEnvironment cleanEnvironment;
  FakeHttpServer server;
};

TEST_F(WebFetchServerTest, RepeatsOnlyWhileTheReplyIsEmpty) {
  // Atomic because route handlers run on the server's threads.
  std::atomic<int> third{0};
  server.Get("/empty", [](const auto&, auto& res) { res.set_content("", "text/plain"); });
  server.Get("/third", [&](const auto&, auto& res) {
    res.set_content(++third < 3 ? "" : "ok", "text/plain");
  });
  server.Get("/missing", [](const auto&, auto& res) {
    res.status = 404;
    res.set_content("<html>not here</html>", "text/html");
  });
  server.Get("/broken", [](const auto&, auto& res) {
    res.status = 500;
    res.set_content("error page", "text/plain");
  });
  ASSERT_TRUE(server.Start());

  // `retries` counts the extra attempts, so 2 allows three requests and -1 allows none at all.
  // `/third` stops at its third request although six were allowed. A 404 or 500 with a body is a
  // reply like any other, so it is returned at once and not repeated.
  struct Case {
    const char* path;
    int retries;
    size_t requests;
    const char* text;
  } cases[] = {
      {"/empty", 2, 3, ""},
      {"/empty", 0, 1, ""},
      {"/empty", -1, 0, ""},
      {"/third", 5, 3, "ok"},
      {"/missing", 3, 1, "<html>not here</html>"},
      {"/broken", 3, 1, "error page"},
  };
  for (const auto& c : cases) {
    server.ClearRequests();
    rg_CorvaneWangYeFangWenLei fetch;
    const Reply r = Fetch(fetch, {.url = server.Url(c.path), .retries = c.retries});
    EXPECT_EQ(server.RequestCount(c.path), c.requests) << c.path << " retries " << c.retries;
    EXPECT_EQ(r.text, U(c.text)) << c.path;
  }

  // Nothing listens on port 9: every attempt fails and the reply is empty.
  rg_CorvaneWangYeFangWenLei fetch;
  EXPECT_EQ(Fetch(fetch, {.url = "http://127.0.0.1:9/", .retries = 1}).text, u"");
}

TEST_F(WebFetchServerTest, SendsGetsAndPostsWithTheirHeaders) {
  server.Any("/echo", [](const httplib::Request& req, auto& res) {
    res.set_content(req.method + ":" + req.body, "text/plain");
  });
  ASSERT_TRUE(server.Start());
  const std::string url = server.Url("/echo");
  // One object serves all the requests below on purpose: method, body, headers and the recorded
  // post text of one call must not leak into the next.
  rg_CorvaneWangYeFangWenLei fetch;

  EXPECT_EQ(Fetch(fetch, {.url = url}).text, u"GET:");
  auto get = server.LastRequest();
  EXPECT_FALSE(get.HasHeader("Content-Type"));
  EXPECT_FALSE(get.HasHeader("Content-Length"));
  EXPECT_EQ(get.HeaderCount("User-Agent"), 1u);
  EXPECT_EQ(get.Header("User-Agent"), g_DefaultUserAgent.ToUtf8());
  EXPECT_EQ(get.Header("Referer"), url);
  EXPECT_EQ(fetch.lastUrl, U(url));
  EXPECT_EQ(fetch.lastPostText, u"");

  // An empty POST text is still a POST.
  EXPECT_EQ(Fetch(fetch, {.url = url, .post = "", .referer = "-1"}).text, u"POST:");
  auto empty = server.LastRequest();
  EXPECT_EQ(empty.method, "POST");
  // The explicit zero length tells the server that the POST has an empty body.
  EXPECT_EQ(empty.Header("Content-Length"), "0");
  EXPECT_FALSE(empty.HasHeader("Referer"));

  // A large form: sent at once, without waiting for "100 Continue".
  const std::string form = "q=" + std::string(3000, 'x') + "&salt=1&sign=abc";
  EXPECT_EQ(Fetch(fetch, {.url = url,
                          .post = form,
                          .contentType = "application/x-www-form-urlencoded",
                          .headers = "X-Client: test"})
                .text,
            U("POST:" + form));
  auto post = server.LastRequest();
  EXPECT_FALSE(post.HasHeader("Expect"));
  // The caller's type has to replace any default form type, not stand beside it.
  EXPECT_EQ(post.HeaderCount("Content-Type"), 1u);
  EXPECT_EQ(post.Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(post.Header("X-Client"), "test");
  EXPECT_EQ(post.Param("salt"), "1");
  EXPECT_EQ(fetch.lastPostText, U(form));

  // The same handle goes back to GET after a POST.
  EXPECT_EQ(Fetch(fetch, {.url = url}).text, u"GET:");
  EXPECT_EQ(server.LastRequest().method, "GET");
  EXPECT_FALSE(server.LastRequest().HasHeader("Content-Length"));
  EXPECT_EQ(fetch.lastPostText, u"");
}

TEST_F(WebFetchServerTest, FollowsPageRedirectsUpToTheDepthLimit) {
  // Each page `/rN` points to `/rN+1` without end, so only the depth limit can stop the chain.
  server.Get(R"(/r(\d+))", [](const httplib::Request& req, auto& res) {
    const int n = std::stoi(req.matches[1]);
    res.set_content(Page(Refresh("/r" + std::to_string(n + 1)), "page " + std::to_string(n)),
                    "text/html");
  });
  server.Get("/script", [](const auto&, auto& res) {
    res.set_content(Page("", "<script>location.href = '/plain'</script>"), "text/html");
  });
  server.Get("/plain", [](const auto&, auto& res) { res.set_content("the end", "text/plain"); });
  server.Get("/to-empty", [](const auto&, auto& res) {
    res.set_content(Page(Refresh("/empty"), "first"), "text/html");
  });
  server.Get("/empty", [](const auto&, auto& res) { res.set_content("", "text/html"); });
  ASSERT_TRUE(server.Start());

  rg_CorvaneWangYeFangWenLei fetch;
  // The three retries add no requests, because each page in the chain has content.
  const Reply chain = Fetch(fetch, {.url = server.Url("/r0"), .retries = 3});
  // Depth 0 to 5: six requests; the last page is returned although it
  // announces a further redirect.
  EXPECT_EQ(server.RequestCount(), 6u);
  EXPECT_EQ(server.RequestCount("/r6"), 0u);
  EXPECT_TRUE(chain.text.Contains(u"page 5")) << chain.text;
  EXPECT_EQ(fetch.lastUrl, server.UrlText("/r5"));

  server.ClearRequests();
  EXPECT_EQ(Fetch(fetch, {.url = server.Url("/script")}).text, u"the end");
  EXPECT_EQ(server.RequestCount("/plain"), 1u);

  // A follow-up that fails makes the call fail; it gets one retry.
  server.ClearRequests();
  // The retry count of the first request does not pass to the follow-up: `/empty` is asked twice,
  // not five times. The first page is not asked again either, because its own reply was not empty.
  EXPECT_EQ(Fetch(fetch, {.url = server.Url("/to-empty"), .retries = 4}).text, u"");
  EXPECT_EQ(server.RequestCount("/to-empty"), 1u);
  EXPECT_EQ(server.RequestCount("/empty"), 2u);
}

TEST_F(WebFetchServerTest, FollowsPageRedirectsOnlyFromHtmlToHttp) {
  // Carries a complete refresh tag inside a JSON body, so only the content type keeps it from
  // being followed.
  const std::string json = "{\"html\":\"<html><head>" + Refresh("/next") + "</head></html>\"}";
  server.Get("/json", [&](const auto&, auto& res) { res.set_content(json, "application/json"); });
  server.Get("/plain", [&](const auto&, auto& res) {
    res.set_content(Page(Refresh("/next"), ""), "text/plain");
  });
  server.Get("/ftp", [](const auto&, auto& res) {
    res.set_content(Page(Refresh("ftp://127.0.0.1/file"), "ftp"), "text/html");
  });
  server.Get("/js", [](const auto&, auto& res) {
    res.set_content(Page(Refresh("javascript:alert(1)"), "js"), "text/html");
  });
  server.Get("/untyped",
             [](const auto&, auto& res) { res.set_content(Page(Refresh("/next"), ""), ""); });
  server.Get("/next", [](const auto&, auto& res) { res.set_content("next", "text/plain"); });
  ASSERT_TRUE(server.Start());

  rg_CorvaneWangYeFangWenLei fetch;
  EXPECT_EQ(Fetch(fetch, {.url = server.Url("/json")}).text, U(json));
  EXPECT_TRUE(Fetch(fetch, {.url = server.Url("/plain")}).text.Contains(u"refresh"));
  EXPECT_TRUE(Fetch(fetch, {.url = server.Url("/ftp")}).text.Contains(u"ftp"));
  EXPECT_TRUE(Fetch(fetch, {.url = server.Url("/js")}).text.Contains(u"js"));
  // Checked before the `/untyped` request, which is the one expected to reach `/next`.
  EXPECT_EQ(server.RequestCount("/next"), 0u);
  // Without a content type a body that starts with markup is HTML.
  EXPECT_EQ(Fetch(fetch, {.url = server.Url("/untyped")}).text, u"next");
}

// After a refresh within the origin the POST body is sent again to the new address. Towards
// another origin the POST is not followed at all, and the caller gets the page that announced the
// refresh.
TEST_F(WebFetchServerTest, RepeatsPostBodiesOnlyToTheSameOrigin) {
  // A second server on its own port, and therefore another origin. Its request log shows whether
  // anything was sent there.
  FakeHttpServer other;
  other.Any(".*", [](const auto&, auto& res) { res.set_content("elsewhere", "text/plain"); });
  ASSERT_TRUE(other.Start());
  const std::string elsewhere = other.Url("/steal");
  server.Post("/same", [](const auto&, auto& res) {
    res.set_content(Page(Refresh("/target"), "same"), "text/html");
  });
  server.Post("/cross", [&](const auto&, auto& res) {
    res.set_content(Page(Refresh(elsewhere), "cross"), "text/html");
  });
  server.Post("/target", [](const httplib::Request& req, auto& res) {
    res.set_content("target got " + req.body, "text/plain");
  });
  server.Get("/get-cross", [&](const auto&, auto& res) {
    res.set_content(Page(Refresh(elsewhere), ""), "text/html");
  });
  ASSERT_TRUE(server.Start());

  rg_CorvaneWangYeFangWenLei fetch;
  EXPECT_EQ(Fetch(fetch, {.url = server.Url("/same"), .post = "key=k&sign=s"}).text,
            u"target got key=k&sign=s");
  EXPECT_EQ(server.RequestCount("/target"), 1u);

  const Reply cross = Fetch(fetch, {.url = server.Url("/cross"), .post = "key=k&sign=s"});
  EXPECT_TRUE(cross.text.Contains(u"cross")) << cross.text;
  EXPECT_EQ(other.RequestCount(), 0u);

  // A GET follows a page redirect to another origin.
  EXPECT_EQ(Fetch(fetch, {.url = server.Url("/get-cross")}).text, u"elsewhere");
  EXPECT_EQ(other.RequestCount(), 1u);
}

TEST_F(WebFetchServerTest, FollowsHttpRedirectsSafely) {
  FakeHttpServer other;
  other.Any(".*", [](const auto&, auto& res) { res.set_content("elsewhere", "text/plain"); });
  ASSERT_TRUE(other.Start());
  server.Get("/moved", [](const auto&, auto& res) {
    // Sent with the 302 and not with the final page, so finding it in `receivedCookies` shows that
    // cookies are gathered from the hops as well.
    res.set_header("Set-Cookie", "hop=1");
    res.set_redirect("/final", 302);
  });
  server.Any("/final", [](const httplib::Request& req, auto& res) {
    res.set_content("final " + req.method + ":" + req.body, "text/plain");
  });
  server.Post("/post302", [](const auto&, auto& res) { res.set_redirect("/final", 302); });
  server.Post("/post307", [](const auto&, auto& res) { res.set_redirect("/final", 307); });
  server.Post("/cross307", [&](const auto&, auto& res) {
    res.set_redirect(other.Url("/steal"), 307);
    // Gives the 307 a body of its own, so the test can recognise that the redirect reply itself is
    // returned when it is not followed.
    res.set_content("moved away", "text/plain");
  });
  server.Get("/ftp", [](const auto&, auto& res) {
    res.status = 302;
    res.set_header("Location", "ftp://127.0.0.1/file");
    res.set_content("not followed", "text/plain");
  });
  server.Get("/loop", [](const auto&, auto& res) { res.set_redirect("/loop", 302); });
  server.Get("/to-localhost", [&](const auto&, auto& res) {
    // Both the host name and the port differ from those of `server`, which makes this hop
    // cross-origin.
    res.set_redirect("http://localhost:" + std::to_string(other.Port()) + "/x", 302);
  });
  ASSERT_TRUE(server.Start());

  rg_CorvaneWangYeFangWenLei fetch;
  EXPECT_EQ(Fetch(fetch, {.url = server.Url("/moved")}).text, u"final GET:");
  EXPECT_EQ(fetch.receivedCookies, u"hop=1");
  // A 302 turns a POST into a GET without its body; a 307 repeats it.
  EXPECT_EQ(Fetch(fetch, {.url = server.Url("/post302"), .post = "k=v"}).text, u"final GET:");
  EXPECT_EQ(Fetch(fetch, {.url = server.Url("/post307"), .post = "k=v"}).text, u"final POST:k=v");
  // ...but never to another origin.
  EXPECT_EQ(Fetch(fetch, {.url = server.Url("/cross307"), .post = "k=v"}).text, u"moved away");
  EXPECT_EQ(other.RequestCount(), 0u);
  // Only http and https are followed.
  EXPECT_EQ(Fetch(fetch, {.url = server.Url("/ftp")}).text, u"not followed");
  // An endless chain stops at the cap and counts as a failed transfer.
  server.ClearRequests();
  EXPECT_EQ(Fetch(fetch, {.url = server.Url("/loop")}).text, u"");
  // The first request is not a redirect yet, so the cap of `kMaxHttpRedirects` hops allows one
  // request more than its value.
  EXPECT_EQ(server.RequestCount("/loop"),
            static_cast<size_t>(rg_WangLaoFangWenLei::kMaxHttpRedirects + 1));
  // The caller's cookie stays with its host.
  EXPECT_EQ(Fetch(fetch, {.url = server.Url("/to-localhost"), .cookie = "session=1"}).text,
            u"elsewhere");
  ASSERT_EQ(other.RequestCount(), 1u);
  EXPECT_FALSE(other.LastRequest().HasHeader("Cookie"));
  // So do credentials among the caller's header lines; a same-origin hop
  // keeps them.
  const std::string credentials = "Authorization: Bearer k1\r\nCookie: c=1\r\nX-Other: 1";
  Fetch(fetch, {.url = server.Url("/to-localhost"), .headers = credentials});
  ASSERT_EQ(other.RequestCount(), 2u);
  EXPECT_FALSE(other.LastRequest().HasHeader("Authorization"));
  EXPECT_FALSE(other.LastRequest().HasHeader("Cookie"));
  EXPECT_EQ(other.LastRequest().Header("X-Other"), "1");
  EXPECT_EQ(Fetch(fetch, {.url = server.Url("/moved"), .headers = credentials}).text,
            u"final GET:");
  EXPECT_EQ(server.LastRequest().Header("Authorization"), "Bearer k1");
}

TEST_F(WebFetchServerTest, DecodesRepliesByTheirCharset) {
  const std::string utf8 = Page("<meta charset=\"utf-8\">", "中文 é ✓");
  const CWString gbkText =
      U(Page("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">", "简体中文"));
  // Encodes the text in the ANSI code page. The later assertion that these bytes differ from UTF-8
  // makes sure that the case needs real conversion.
  const std::string gbk = TextToAnsiBytes(gbkText);
  const CWString utf16Text = U("<html><body>你好 UTF-16</body></html>");
  // Served with a type that says nothing about text, so the leading byte-order mark is what
  // identifies the encoding.
  const std::string utf16 = "\xFF\xFE" + utf16Text.ToUtf16LE();
  server.Get("/utf8", [&](const auto&, auto& res) { res.set_content(utf8, "text/html"); });
  server.Get("/gbk", [&](const auto&, auto& res) { res.set_content(gbk, "text/html"); });
  server.Get("/utf16",
             [&](const auto&, auto& res) { res.set_content(utf16, "application/octet-stream"); });
  ASSERT_TRUE(server.Start());
  ASSERT_NE(gbk, gbkText.ToUtf8());

  rg_CorvaneWangYeFangWenLei fetch;
  const Reply a = Fetch(fetch, {.url = server.Url("/utf8")});
  EXPECT_EQ(a.text, U(utf8));
  EXPECT_TRUE(a.charset.EqualsNoCase(u"UTF-8")) << a.charset;
  EXPECT_EQ(a.raw.ToString(), utf8);

  const Reply b = Fetch(fetch, {.url = server.Url("/gbk")});
  EXPECT_EQ(b.text, gbkText);
  EXPECT_TRUE(b.charset.EqualsNoCase(u"GBK")) << b.charset;
  // The raw bytes are the body before conversion, so they equal what the server was given and not
  // the UTF-8 form of the text.
  EXPECT_EQ(b.raw.ToString(), gbk);

  // UTF-16 comes back byte for byte, its byte-order mark included.
  const Reply c = Fetch(fetch, {.url = server.Url("/utf16")});
  EXPECT_EQ(c.text, CWString(u"\uFEFF") + utf16Text);
  EXPECT_TRUE(c.charset.EqualsNoCase(u"UTF-16")) << c.charset;
  EXPECT_EQ(c.raw.ToString(), utf16);
}

TEST_F(WebFetchServerTest, DecodesCompressedBodies) {
  std::string big;
  // Repetitive text of this length is worth compressing, and its numbered paragraphs would reveal
  // a lost or swapped piece.
  for (int i = 0; i < 2000; ++i) big += "<p>压缩的正文 " + std::to_string(i) + "</p>";
  server.Get("/big", [&](const auto&, auto& res) { res.set_content(big, "text/html"); });
  ASSERT_TRUE(server.Start());

  rg_CorvaneWangYeFangWenLei fetch;
  const Reply r = Fetch(fetch, {.url = server.Url("/big")});
  EXPECT_EQ(r.text, U(big));
  // Here "raw" means unconverted but already decompressed.
  EXPECT_EQ(r.raw.ToString(), big);
  const std::string offered = server.LastRequest().Header("Accept-Encoding");
  EXPECT_NE(offered.find("gzip"), std::string::npos) << offered;

  // The reply really was compressed on the wire.
  rg_WangLaoFangWenLei access;
  rg_WangYeFangWenXiangYingLei response;
  ASSERT_TRUE(access.Execute(response, server.UrlText("/big"), u"GET", nullptr, {}, u"", u"", u"",
                             u"", u"", 60000));
  bool compressed = false;
  // Looks through all the header lines, since the order in which the server sends them is not
  // fixed.
  for (const auto& line : response.headerLines) {
    compressed = compressed || line.StartsWith(u"Content-Encoding:", true);
  }
  EXPECT_TRUE(compressed);
  EXPECT_EQ(response.body.ToString(), big);
  EXPECT_EQ(response.statusCode, 200);
}

TEST_F(WebFetchServerTest, SendsAndReceivesCookiesWithoutHeaderInjection) {
  server.Get("/cookie", [](const httplib::Request& req, auto& res) {
    // Two separate Set-Cookie lines. The class joins them in order of arrival with "; ",
    // attributes such as the path included.
    res.set_header("Set-Cookie", "x=1; Path=/");
    res.set_header("Set-Cookie", "y=2");
    res.set_content("cookie " + req.get_header_value("Cookie"), "text/plain");
  });
  ASSERT_TRUE(server.Start());

  rg_CorvaneWangYeFangWenLei fetch;
  EXPECT_EQ(Fetch(fetch, {.url = server.Url("/cookie"), .cookie = "a=1; b=2"}).text,
            u"cookie a=1; b=2");
  EXPECT_EQ(fetch.receivedCookies, u"x=1; Path=/; y=2");

  // Each value contains a line break that would start a new header line if it were sent as it
  // stands. CR and LF are removed from the values, so the rest of the text stays part of the same
  // header. The header block is split at CRLF only: `X-Two` and the text after its lone LF
  // therefore form one line, sent as `2X-Evil: 5`.
  const Reply r = Fetch(fetch, {.url = server.Url("/cookie"),
                                .cookie = "a=1\r\nX-Evil: 1",
                                .referer = "http://r/\r\nX-Evil: 2",
                                .contentType = "text/plain\nX-Evil: 3",
                                .userAgent = "UA\rX-Evil: 4",
                                .headers = "X-One: 1\r\nX-Two: 2\nX-Evil: 5"});
  EXPECT_EQ(r.text, u"cookie a=1X-Evil: 1");
  const auto req = server.LastRequest();
  EXPECT_FALSE(req.HasHeader("X-Evil"));
  EXPECT_EQ(req.Header("X-One"), "1");
  EXPECT_EQ(req.Header("X-Two"), "2X-Evil: 5");
  EXPECT_EQ(req.Header("User-Agent"), "UAX-Evil: 4");
  EXPECT_EQ(req.Header("Referer"), "http://r/X-Evil: 2");
}

TEST_F(WebFetchServerTest, GoesThroughAPlainHttpProxyWithCredentials) {
  FakeHttpServer proxy;
  proxy.Any(".*", [](const httplib::Request& req, auto& res) {
    // Requests without the expected credentials get a 407 with a body, so a missing header is
    // visible in the returned text.
    if (req.get_header_value("Proxy-Authorization") != "Basic dXNlcjpzZWNyZXQ=") {
      res.status = 407;
      res.set_header("Proxy-Authenticate", "Basic realm=\"test\"");
      res.set_content("proxy auth required", "text/plain");
      return;
    }
    // `target` is the request line's address as received. A plain HTTP proxy is given the whole
    // URL there, not just the path.
    res.set_content("proxied " + req.target, "text/plain");
  });
  ASSERT_TRUE(proxy.Start());
  server.Get("/direct", [](const auto&, auto& res) { res.set_content("direct", "text/plain"); });
  ASSERT_TRUE(server.Start());
  const std::string proxyAddress = "127.0.0.1:" + std::to_string(proxy.Port());

  rg_CorvaneWangYeFangWenLei fetch;
  // The target's name is never resolved here: the proxy gets the whole URL.
  EXPECT_EQ(
      Fetch(fetch, {.url = "http://fetch.invalid/page?q=1", .proxy = proxyAddress + ",user,secret"})
          .text,
      u"proxied http://fetch.invalid/page?q=1");
  // The 407 has a body and so counts as a reply: its text is returned and no error is raised.
  EXPECT_EQ(Fetch(fetch, {.url = "http://fetch.invalid/page", .proxy = proxyAddress}).text,
            u"proxy auth required");

  // An empty proxy is no proxy, whatever the environment says; "IE" is the
  // environment's proxy.
  const std::string withCredentials = "http://user:secret@" + proxyAddress;
  ScopedEnv env("http_proxy", withCredentials.c_str());
  EXPECT_EQ(Fetch(fetch, {.url = server.Url("/direct")}).text, u"direct");
  EXPECT_EQ(Fetch(fetch, {.url = server.Url("/direct"), .proxy = "IE"}).text,
            U("proxied " + server.Url("/direct")));
  ScopedEnv noProxy("no_proxy", "127.0.0.1");
  EXPECT_EQ(Fetch(fetch, {.url = server.Url("/direct"), .proxy = "IE"}).text, u"direct");
  // Of the three `/direct` fetches, the one with an empty proxy and the one exempted by `no_proxy`
  // arrived here; the proxy answered the other itself.
  EXPECT_EQ(server.RequestCount("/direct"), 2u);
}

TEST_F(WebFetchServerTest, FailedTransfersCountAsEmptyAndAreRetried) {
  // Turns a requested time-out of 60000 ms into 300 ms, as the last check confirms, so the 5000 ms
  // stalls below run into it and the test stays short.
  ScopedEnv timeout("LUMITRA_HTTP_TIMEOUT_MS", "300");
  std::atomic<int> flaky{0};
  server.Get("/stall", [&](const auto&, auto& res) {
    server.WaitWhileRunning(5000);
    res.set_content("too late", "text/plain");
  });
  server.Get("/stall-mid-body", [&](const auto&, auto& res) {
    res.set_chunked_content_provider("text/html", [&](size_t, httplib::DataSink& sink) {
      // Sends the first 20 bytes and then goes quiet, so the time-out strikes after the reply has
      // begun and not before its headers.
      sink.write("<html>the first half", 20);
      server.WaitWhileRunning(5000);
      sink.done();
      return true;
    });
  });
  server.Get("/truncated", [](const auto&, auto& res) {
    res.set_content_provider(1000, "text/html", [](size_t, size_t, httplib::DataSink& sink) {
      sink.write("<html>only a part", 17);
      return false;  // the connection closes, 983 bytes short
    });
  });
  server.Get("/flaky", [&](const auto&, auto& res) {
    if (++flaky == 1) {
      // Announces 100 bytes but sends 3. Although "cut" is not empty, an incomplete body must not
      // pass as a reply, so the second request is made and returns "whole".
      res.set_content_provider(100, "text/plain", [](size_t, size_t, httplib::DataSink& sink) {
        sink.write("cut", 3);
        return false;
      });
    } else {
      res.set_content("whole", "text/plain");
    }
  });
  ASSERT_TRUE(server.Start());

  struct Case {
    const char* path;
    int retries;
    size_t requests;
    const char* text;
  } cases[] = {
      {"/stall", 1, 2, ""},
      {"/stall-mid-body", 1, 2, ""},
      {"/truncated", 2, 3, ""},
      {"/flaky", 2, 2, "whole"},
  };
  for (const auto& c : cases) {
    rg_CorvaneWangYeFangWenLei fetch;
    const Reply r = Fetch(fetch, {.url = server.Url(c.path), .retries = c.retries});
    EXPECT_EQ(r.text, U(c.text)) << c.path;
    // The raw bytes must be empty as well after a failure; otherwise a caller could take a
    // fragment for the complete body.
    EXPECT_EQ(r.raw.ToString(), c.text) << c.path;
    EXPECT_EQ(server.RequestCount(c.path), c.requests) << c.path;
  }

  // The access layer reports the failure and keeps what arrived.
  rg_WangLaoFangWenLei access;
  rg_WangYeFangWenXiangYingLei response;
  // Execute returns false but leaves the 17 bytes received in `response`. Presenting such a
  // transfer as an empty reply is the work of the fetching class above it.
  EXPECT_FALSE(access.Execute(response, server.UrlText("/truncated"), u"GET", nullptr, {}, u"", u"",
                              u"", u"", u"", 60000));
  EXPECT_FALSE(response.Completed());
  EXPECT_EQ(response.body.ToString(), "<html>only a part");
  EXPECT_EQ(rg_WangLaoFangWenLei::EffectiveTimeoutMs(60000), 300);
}

// A redirect, by HTTP or by the page, away to another origin and one that
// stays on the same origin.
struct RedirectCase {
  // Becomes part of the generated test's name, so it may hold only characters that GoogleTest
  // accepts there, which excludes spaces.
  const char* name;
  // Serves `away` (to `other`) and `stay` (to `landing`) on `server`.
  void (*routes)(FakeHttpServer& server, FakeHttpServer& other);
  Call call;
  const char* away;
  const char* stay;
  const char* landing;
  const char16_t* landedText;
  // Request headers that must be missing after the hop to the other origin. The next field names
  // one that must still arrive there, so that dropping everything would not pass.
  std::vector<const char*> droppedElsewhere;
  std::pair<const char*, const char*> keptElsewhere;
  std::vector<std::pair<const char*, const char*>> keptAtHome;
};

const RedirectCase kRedirectCases[] = {
    // The same host on another port is another origin.
    {.name = "KeepsCredentialsWithTheirOriginOnHttpRedirects",
     .routes =
         [](FakeHttpServer& server, FakeHttpServer& other) {
           // The address is computed once and stored in the handler by value, because the handler
           // runs long after `routes` has returned and its parameters are gone.
           server.Get("/to-other-port", [url = other.Url("/x")](const auto&, auto& res) {
             res.set_redirect(url, 302);
           });
           server.Get("/moved-here",
                      [](const auto&, auto& res) { res.set_redirect("/here", 302); });
           server.Get("/here",
                      [](const auto&, auto& res) { res.set_content("here", "text/plain"); });
         },
     .call = {.cookie = "session=1", .headers = "Authorization: Bearer t\r\nX-Keep: 1"},
     .away = "/to-other-port",
     .stay = "/moved-here",
     .landing = "/here",
     .landedText = u"here",
     .droppedElsewhere = {"Cookie", "Authorization"},
     .keptElsewhere = {"X-Keep", "1"},
     .keptAtHome = {{"Cookie", "session=1"}, {"Authorization", "Bearer t"}}},
    {.name = "FollowsPageRedirectsElsewhereWithoutTheCallersCredentials",
     .routes =
         [](FakeHttpServer& server, FakeHttpServer& other) {
           // For a refresh in a page, the caller's own header lines are left out towards another
           // origin, harmless-looking ones such as `X-Token` included. An HTTP redirect, as in the
           // entry above, withholds only the credential lines. The user agent is a separate
           // argument and is kept in this case.
           server.Get("/away", [elsewhere = other.Url("/landing")](const auto&, auto& res) {
             res.set_content(Page(Refresh(elsewhere), ""), "text/html");
           });
           server.Get("/stay", [](const auto&, auto& res) {
             res.set_content(Page(Refresh("/landing"), ""), "text/html");
           });
           server.Get("/landing",
                      [](const auto&, auto& res) { res.set_content("landed", "text/plain"); });
         },
     .call = {.cookie = "session=1", .userAgent = "ua", .headers = "X-Token: t"},
     .away = "/away",
     .stay = "/stay",
     .landing = "/landing",
     .landedText = u"landed",
     .droppedElsewhere = {"Cookie", "X-Token"},
     .keptElsewhere = {"User-Agent", "ua"},
     .keptAtHome = {{"Cookie", "session=1"}, {"X-Token", "t"}}},
};

class WebFetchRedirectTest : public WebFetchServerTest,
                             public ::testing::WithParamInterface<RedirectCase> {};

TEST_P(WebFetchRedirectTest, SendsTheCallersCredentialsOnlyToTheirOrigin) {
  const RedirectCase& c = GetParam();
  FakeHttpServer other;
  other.Any(".*", [](const auto&, auto& res) { res.set_content("elsewhere", "text/plain"); });
  ASSERT_TRUE(other.Start());
  // `other` has to be running by now, because the routes build their redirect targets from its
  // address. `server` starts only after they are registered.
  c.routes(server, other);
  ASSERT_TRUE(server.Start());

  rg_CorvaneWangYeFangWenLei fetch;
  // Copies the shared call, as the table entry is const and each direction needs its own URL.
  Call away = c.call;
  away.url = server.Url(c.away);
  EXPECT_EQ(Fetch(fetch, away).text, u"elsewhere");
  ASSERT_EQ(other.RequestCount(), 1u);
  const auto there = other.LastRequest();
  for (const char* header : c.droppedElsewhere) EXPECT_FALSE(there.HasHeader(header)) << header;
  EXPECT_EQ(there.Header(c.keptElsewhere.first), c.keptElsewhere.second);

  Call stay = c.call;
  stay.url = server.Url(c.stay);
  EXPECT_EQ(Fetch(fetch, stay).text, c.landedText);
  // The last request is the one made after the redirect, which the path check confirms before its
  // headers are examined.
  const auto here = server.LastRequest();
  EXPECT_EQ(here.path, c.landing);
  for (const auto& [header, value] : c.keptAtHome) EXPECT_EQ(here.Header(header), value) << header;
}

INSTANTIATE_TEST_SUITE_P(Redirects, WebFetchRedirectTest, ::testing::ValuesIn(kRedirectCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A gzip stream of n zero bytes, made of back-references of 258 bytes each
// (fixed Huffman codes): what a hostile peer sends in a few hundred KB.
std::string GzipBombOfZeros(size_t n) {
  // The length is given explicitly because the header contains zero bytes, at which a plain string
  // literal would end.
  std::string out("\x1f\x8b\x08\0\0\0\0\0\0\x03", 10);
  uint32_t bits = 0;
  int used = 0;
  // Collects bits in `bits` and writes a byte out whenever eight are complete, so fewer than eight
  // remain between calls.
  auto put = [&](uint32_t value, int count) {  // LSB first
    bits |= value << used;
    used += count;
    for (; used >= 8; used -= 8, bits >>= 8) out += static_cast<char>(bits & 0xFF);
  };
  auto code = [&](uint32_t c, int count) {  // Huffman codes go MSB first
    for (int i = count - 1; i >= 0; --i) put((c >> i) & 1u, 1);
  };
  put(1, 1);  // the last block
  put(1, 2);  // fixed Huffman codes
  size_t left = n;
  // A back-reference needs an earlier byte to copy, so the first zero is written as a literal. For
  // n = 600 this gives one literal, two copies of 258 and 83 more literals: 1 + 516 + 83.
  if (left > 0) {
    code(0x30, 8);  // the literal 0
    --left;
  }
  for (; left >= 258; left -= 258) {
    // Length 258 is the sixth of the fixed codes that start at 0xC0, hence 0xC5, and takes no
    // extra bits. With the five-bit distance code, 13 bits stand for 258 bytes.
    code(0xC5, 8);  // length 258
    code(0, 5);     // distance 1
  }
  for (; left > 0; --left) code(0x30, 8);
  code(0, 7);  // end of block
  // Fills the last partial byte with zero bits, because the checksum has to start on a byte
  // boundary.
  if (used > 0) out += static_cast<char>(bits & 0xFF);
  // The CRC-32 of zeros: each zero byte feeds the register's low byte through
  // the table.
  uint32_t table[256];
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    // `0u - (c & 1u)` is all ones when the low bit is set and zero otherwise, so the polynomial is
    // applied without a branch.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    table[i] = c;
  }
  uint32_t crc = 0xFFFFFFFFu;
  // The data byte would be XORed into the index, but it is zero for this input and so does not
  // appear.
  for (size_t i = 0; i < n; ++i) crc = (crc >> 8) ^ table[crc & 0xFF];
  crc = ~crc;
  // The trailer holds the checksum and then the uncompressed size, each in four bytes with the
  // lowest first. The cast keeps the size modulo 2^32, as the format defines it.
  for (uint32_t v : {crc, static_cast<uint32_t>(n)}) {
    for (int k = 0; k < 4; ++k) out += static_cast<char>((v >> (8 * k)) & 0xFF);
  }
  return out;
}

TEST_F(WebFetchServerTest, RefusesRepliesLargerThanTheCap) {
  // Long enough that a reply which is not refused ends otherwise.
  ScopedEnv timeout("LUMITRA_HTTP_TIMEOUT_MS", "20000");
  constexpr size_t kCap = rg_WangLaoFangWenLei::kMaxReplyBodyBytes;
  const std::string bomb = GzipBombOfZeros(kCap + 1);
  ASSERT_LT(bomb.size(), kCap / 64);
  std::atomic<size_t> declaredSent{0};
  server.Get("/bomb", [&](const auto&, auto& res) {
    // Not a type that the server compresses again.
    res.set_header("Content-Encoding", "gzip");
    res.set_content(bomb, "application/octet-stream");
  });
  server.Get("/small-bomb", [](const auto&, auto& res) {
    res.set_header("Content-Encoding", "gzip");
    res.set_content(GzipBombOfZeros(100000), "application/octet-stream");
  });
  server.Get("/declared", [&](const auto&, auto& res) {
    res.set_content_provider(2 * kCap, "application/octet-stream",
                             [&](size_t, size_t, httplib::DataSink& sink) {
                               const std::string chunk(1 << 16, 'x');
                               if (!sink.write(chunk.data(), chunk.size())) return false;
                               declaredSent += chunk.size();
                               return true;
                             });
  });
  server.Get("/endless", [](const auto&, auto& res) {
    res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
      const std::string chunk(1 << 20, 'y');
      return sink.write(chunk.data(), chunk.size());
    });
  });
  server.Get("/fits", [](const auto&, auto& res) {
    res.set_content(std::string(1 << 20, 'z'), "text/plain");
  });
  ASSERT_TRUE(server.Start());

  for (const char* path : {"/bomb", "/declared", "/endless"}) {
    rg_WangLaoFangWenLei access;
    rg_WangYeFangWenXiangYingLei response;
    EXPECT_FALSE(access.Execute(response, server.UrlText(path), u"GET", nullptr, {}, u"", u"", u"",
                                u"", u"", 60000))
        << path;
    EXPECT_TRUE(response.body.IsEmpty()) << path;
    EXPECT_EQ(response.errorText, u"reply body too large") << path;
    // The size said is the declared one, or what came before the refusal.
    const HttpFailure failure = DescribeHttpFailure(response);
    EXPECT_EQ(failure.kind, HttpFailureKind::kTooLarge) << path;
    if (std::string(path) == "/declared") {
      EXPECT_EQ(failure.replyBytes, static_cast<int64_t>(2 * kCap));
    } else {
      EXPECT_GT(failure.replyBytes, static_cast<int64_t>(kCap)) << path;
    }
  }
  // A declared length over the cap is refused before the body is read.
  EXPECT_LT(declaredSent.load(), kCap / 2);

  // The callers' retries apply as to any failed transfer.
  server.ClearRequests();
  rg_CorvaneWangYeFangWenLei fetch;
  EXPECT_EQ(Fetch(fetch, {.url = server.Url("/bomb"), .retries = 1}).text, u"");
  EXPECT_EQ(server.RequestCount("/bomb"), 2u);
  EXPECT_EQ(Fetch(fetch, {.url = server.Url("/fits")}).text.Length(), 1 << 20);
  // The stream itself is sound: a small one decodes whole.
  EXPECT_EQ(Fetch(fetch, {.url = server.Url("/small-bomb")}).raw.ToString(),
            std::string(100000, '\0'));
}

TEST_F(WebFetchServerTest, AReplyOverTheObjectsLimitIsRepeatedAndNeverDecoded) {
  server.Get("/ten", [](const auto&, auto& res) { res.set_content("0123456789", "text/plain"); });
  server.Get("/eleven", [](const auto&, auto& res) {
    res.set_content("<html><meta http-equiv=\"refresh\" content=\"0; url=/ten\">", "text/html");
  });
  ASSERT_TRUE(server.Start());
  rg_CorvaneWangYeFangWenLei fetch;
  fetch.maxReplyBytes = 10;
  const Reply ten = Fetch(fetch, {.url = server.Url("/ten"), .retries = 2});
  EXPECT_EQ(ten.text, u"0123456789");
  EXPECT_EQ(fetch.lastFailure.kind, HttpFailureKind::kNone);
  EXPECT_EQ(fetch.lastFailure.status, 200);

  // Not read, so its page redirect is not followed either.
  const Reply more = Fetch(fetch, {.url = server.Url("/eleven"), .retries = 2});
  EXPECT_EQ(more.text, u"");
  EXPECT_TRUE(more.raw.IsEmpty());
  EXPECT_EQ(server.RequestCount("/eleven"), 3u);
  EXPECT_EQ(server.RequestCount("/ten"), 1u);
  EXPECT_EQ(fetch.lastFailure.kind, HttpFailureKind::kTooLarge);
  EXPECT_EQ(fetch.lastFailure.replyBytes, 55);
}

TEST_F(WebFetchServerTest, AStopRequestEndsTheTransferInProgress) {
  // A stop that waited for the service would take until the time-out.
  ScopedEnv timeout("LUMITRA_HTTP_TIMEOUT_MS", "20000");
  server.Get("/stall", [&](const auto&, auto& res) {
    // Raised from inside the handler, so the stop arrives while the client is already waiting for
    // this reply and not before the request is sent.
    g_EngineStopRequested = 1;
    // The pause is much shorter than the 20-second time-out. A transfer that ignored the stop
    // would therefore complete with "too late" and fail the check that Execute returns false.
    server.WaitWhileRunning(3000);
    res.set_content("too late", "text/plain");
  });
  server.Get("/stall-mid-body", [&](const auto&, auto& res) {
    res.set_chunked_content_provider("text/plain", [&](size_t, httplib::DataSink& sink) {
      sink.write("the first half", 14);
      g_EngineStopRequested = 1;
      server.WaitWhileRunning(3000);
      sink.write(" and the rest", 13);
      sink.done();
      return true;
    });
  });
  ASSERT_TRUE(server.Start());

  for (const char* path : {"/stall", "/stall-mid-body"}) {
    g_EngineStopRequested = 0;
    rg_WangLaoFangWenLei access;
    rg_WangYeFangWenXiangYingLei response;
    EXPECT_FALSE(access.Execute(response, server.UrlText(path), u"GET", nullptr, {}, u"", u"", u"",
                                u"", u"", 60000))
        << path;
    EXPECT_TRUE(response.Stopped()) << path;
    // Holds for `/stall-mid-body` too, although its first 14 bytes were sent before the stop.
    EXPECT_TRUE(response.body.IsEmpty()) << path;

    // Not repeated, whatever retries the caller asked for.
    g_EngineStopRequested = 0;
    // The flag was set by the transfer above and has just been cleared, so this second request
    // really starts and its handler raises the stop again. The count is cleared with it, since it
    // would include the first request.
    server.ClearRequests();
    rg_CorvaneWangYeFangWenLei fetch;
    EXPECT_EQ(Fetch(fetch, {.url = server.Url(path), .retries = 3}).text, u"") << path;
    EXPECT_EQ(server.RequestCount(path), 1u) << path;
  }
  // The flag is global to the process, so it must not stay set for whatever runs after this test.
  g_EngineStopRequested = 0;
}

}  // namespace
