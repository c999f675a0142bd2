/*
 * Checks how an engine index from 0 to 4 leads to an environment variable and a default base URL,
 * and how a non-empty value in that variable replaces the default on the next call, with outer
 * blanks and a closing slash removed.
 */
#include "translation/engine_hosts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/common/scoped_env.h"

TEST(EngineHostsTest, PublicHostsWithEachClientsScheme) {
  struct Row {
    int index;
    const char* variable;
    const char16_t* url;
  };
  const Row rows[] = {
      {0, "LUMITRA_SOGOU_URL", u"http://fanyi.sogou.com"},
      {1, "LUMITRA_BAIDU_URL", u"https://fanyi-api.baidu.com"},
      {2, "LUMITRA_YOUDAO_URL", u"https://openapi.youdao.com"},
      {3, "LUMITRA_GOOGLE_URL", u"https://translate.google.com"},
      {4, "LUMITRA_BING_URL", u"https://www.bing.com"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.variable);
    ScopedEnv saved(r.variable);
    EXPECT_STREQ(EngineBaseUrlVariable(r.index), r.variable);
    EXPECT_EQ(DefaultEngineBaseUrl(r.index), r.url);
    unsetenv(r.variable);
    EXPECT_EQ(EngineBaseUrl(r.index), r.url);
    // An empty value counts as unset, so the default must come back just as after unsetenv.
    setenv(r.variable, "", 1);
    EXPECT_EQ(EngineBaseUrl(r.index), r.url);
  }
}

TEST(EngineHostsTest, EnvironmentOverridesAndIsReadEveryCall) {
  ScopedEnv saved("LUMITRA_BAIDU_URL");
  setenv("LUMITRA_BAIDU_URL", "http://127.0.0.1:4567", 1);
  EXPECT_EQ(EngineBaseUrl(1), u"http://127.0.0.1:4567");
  // A trailing slash would double the one the paths begin with.
  setenv("LUMITRA_BAIDU_URL", " http://127.0.0.1:80/ \n", 1);
  EXPECT_EQ(EngineBaseUrl(1), u"http://127.0.0.1:80");
}

TEST(EngineHostsTest, UnknownEngineHasNoAddress) {
  EXPECT_EQ(EngineBaseUrl(-1), u"");
  // Five is the first index past the rows 0 to 4; the answer is an empty text.
  EXPECT_EQ(EngineBaseUrl(5), u"");
  EXPECT_EQ(EngineBaseUrlVariable(7), nullptr);
}
