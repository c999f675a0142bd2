#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <curl/curl.h>

#include "tests/common/test_env.h"

int main(int argc, char** argv) {
  // Once, before any thread starts, as the program's main does.
  curl_global_init(CURL_GLOBAL_ALL);
  // A test that forgets its fake service must never reach a real host.
  PointEnginesAtClosedPort();
  UseTemporaryDataFolder();
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  curl_global_cleanup();
  return result;
}
