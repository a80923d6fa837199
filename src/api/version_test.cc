#include "gauss/version.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

TEST(Version, ThreeNumbers) {
  EXPECT_TRUE(std::regex_match(gauss::version(), std::regex("[0-9]+\\.[0-9]+\\.[0-9]+")))
      << gauss::version();
}

}  // namespace
