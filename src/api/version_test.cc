/*
 * Checks that the version is three numbers split by dots, adding a final dot so the last number
 * ends like the others.
 */
#include "gauss/version.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Version, ThreeNumbers) {
  const std::string v = gauss::version();
  int numbers = 0;
  std::size_t digits = 0;
  bool well_formed = true;
  for (const char c : v + ".") {
    if (c >= '0' && c <= '9') {
      ++digits;
    } else {
      // A dot with no digits before it, as in "1..2", is refused.
      well_formed = well_formed && c == '.' && digits > 0;
      ++numbers;
      digits = 0;
    }
  }
  EXPECT_TRUE(well_formed && numbers == 3) << v;
}

}  // namespace
