/*
 * Checks DecideHttpRedirect with one table that covers the whole decision. Each row gives the hop
 * just made, the response status, the Location text and how many redirects were already followed,
 * then states the verdict and, for kFollow, the exact next hop. The loop at the end feeds the rows
 * through the function and names the failing row by its description.
 */
#include "services/http_access.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using V = HttpRedirectVerdict;

// The defaults describe a GET without a body that still carries credentials, so a row spells out
// only what differs. An expected hop ending in "false, false" therefore means that the credentials
// were dropped on the way.
HttpHop Hop(std::string url, std::string method = "GET", bool body = false, bool creds = true) {
  return HttpHop{std::move(url), std::move(method), body, creds};
}

TEST(HttpRedirectTest, DecidesEachHopFromStatusOriginAndBody) {
  // The count passed in excludes the redirect being decided, so kCap - 1 still follows and kCap
  // gives kTooMany.
  constexpr int32_t kCap = rg_WangLaoFangWenLei::kMaxHttpRedirects;
  struct Case {
    const char* what;
    HttpHop hop;
    int32_t status;
    std::string location;
    int32_t followed;
    V verdict;
    HttpHop next;  // for kFollow
  } cases[] = {
      {"not a redirect", Hop("http://h/a"), 200, "http://h/b", 0, V::kStand, {}},
      {"not modified", Hop("http://h/a"), 304, "http://h/b", 0, V::kStand, {}},
      {"no location", Hop("http://h/a"), 302, "", 0, V::kStand, {}},
      {"another scheme", Hop("http://h/a"), 302, "ftp://h/b", 0, V::kStand, {}},
      {"same origin", Hop("http://h/a"), 302, "http://h/b", 0, V::kFollow, Hop("http://h/b")},
      {"default port spelt out", Hop("http://h/a"), 301, "http://H:80/b", 0, V::kFollow,
       Hop("http://H:80/b")},
      {"another host", Hop("http://h/a"), 302, "http://x/b", 0, V::kFollow,
       Hop("http://x/b", "GET", false, false)},
      {"another port", Hop("http://h:8080/a"), 302, "http://h:8081/b", 0, V::kFollow,
       Hop("http://h:8081/b", "GET", false, false)},
      {"https to http", Hop("https://h/a"), 302, "http://h/a", 0, V::kFollow,
       Hop("http://h/a", "GET", false, false)},
      {"dropped stays dropped", Hop("http://x/b", "GET", false, false), 302, "http://x/c", 0,
       V::kFollow, Hop("http://x/c", "GET", false, false)},
      {"302 after a POST", Hop("http://h/a", "POST", true), 302, "http://h/b", 0, V::kFollow,
       Hop("http://h/b")},
      {"301 after a POST", Hop("http://h/a", "POST", true), 301, "http://h/b", 0, V::kFollow,
       Hop("http://h/b")},
      {"303 after a PUT", Hop("http://h/a", "PUT", true), 303, "http://h/b", 0, V::kFollow,
       Hop("http://h/b")},
      {"303 after a bodiless DELETE", Hop("http://h/a", "DELETE"), 303, "http://h/b", 0, V::kFollow,
       Hop("http://h/b")},
      {"303 after a HEAD", Hop("http://h/a", "HEAD"), 303, "http://h/b", 0, V::kFollow,
       Hop("http://h/b", "HEAD")},
      {"307 keeps the POST", Hop("http://h/a", "POST", true), 307, "http://h/b", 0, V::kFollow,
       Hop("http://h/b", "POST", true)},
      {"308 keeps the POST", Hop("http://h/a", "POST", true), 308, "http://h/b", 0, V::kFollow,
       Hop("http://h/b", "POST", true)},
      {"307 would carry the body elsewhere",
       Hop("http://h/a", "POST", true),
       307,
       "http://h:81/b",
       0,
       V::kStand,
       {}},
      {"308 would carry the body over http",
       Hop("https://h/a", "POST", true),
       308,
       "http://h/a",
       0,
       V::kStand,
       {}},
      {"307 of a GET elsewhere", Hop("http://h/a"), 307, "http://x/b", 0, V::kFollow,
       Hop("http://x/b", "GET", false, false)},
      {"last one allowed", Hop("http://h/a"), 302, "http://h/b", kCap - 1, V::kFollow,
       Hop("http://h/b")},
      {"over the cap", Hop("http://h/a"), 302, "http://h/b", kCap, V::kTooMany, {}},
      {"a refused body comes before the cap",
       Hop("http://h/a", "POST", true),
       307,
       "http://x/",
       kCap,
       V::kStand,
       {}},
  };
  for (const auto& c : cases) {
    const HttpRedirectDecision d = DecideHttpRedirect(c.hop, c.status, c.location, c.followed);
    EXPECT_EQ(d.verdict, c.verdict) << c.what;
    // Rows with another verdict leave their expected hop empty, so comparing it there would say
    // nothing.
    if (c.verdict == V::kFollow) {
      EXPECT_EQ(d.next, c.next) << c.what;
    }
  }
}

}  // namespace
