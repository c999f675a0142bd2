#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/common/test_env.h"

int main(int argc, char** argv) {
  // A test that forgets its fake service must never reach a real host.
  PointEnginesAtClosedPort();
  UseTemporaryDataFolder();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
