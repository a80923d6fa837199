// Reading a system file in whatever floating-point mode the caller left its
// thread in: every number the single nearest its decimal value, and the
// caller's mode as it was afterwards.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "gauss/system.h"
#include "support/bits.h"
#include "support/float_env.h"
#include "support/solver_settings.h"
#include "support/temp_file.h"

namespace gauss {

namespace {

using testing_support::bits;
using testing_support::caller_modes;
using testing_support::CallerMode;
using testing_support::FloatRegisters;
using testing_support::in_mode;

// Numbers whose nearest single each other rounding misses: 0.1 and -0.1
// lie below their nearest singles' magnitude, 0.7 and -0.7 above, and
// 16777217.25 between 2^24 and its next single, nearer the latter. Their
// singles as the compiler reads them; 0.1 is 0x3DCCCCCD, 0.7 0x3F333333.
const struct {
  const char* text;
  float value;
} kNumbers[] = {
    {"0.1", 0.1f}, {"0.7", 0.7f}, {"-0.1", -0.1f}, {"-0.7", -0.7f}, {"16777217.25", 16777217.25f},
    {"1e-39", 1e-39f},  // subnormal
};
static_assert(sizeof kNumbers / sizeof kNumbers[0] == 6);

// Which of the numbers equation i's j-th is.
std::size_t number_at(std::int64_t i, std::int64_t j) {
  return static_cast<std::size_t>((i * 7 + j) % 6);
}

// A file of n equations cycling through the numbers: at n = 400, some
// 900 KB, which the reading shares out over several threads.
std::string numbers_file(std::int64_t n) {
  std::string bytes;
  for (std::int64_t i = 0; i < n; ++i) {
    for (std::int64_t j = 0; j <= n; ++j) {
      if (j > 0) bytes += ' ';
      bytes += kNumbers[number_at(i, j)].text;
    }
    bytes += '\n';
  }
  return bytes;
}

TEST(SystemFloatMode, KnownSinglesOfTheNumbers) {
  // The compiler's reading, checked against the known patterns.
  EXPECT_EQ(bits(kNumbers[0].value), 0x3DCCCCCDu);
  EXPECT_EQ(bits(kNumbers[1].value), 0x3F333333u);
  EXPECT_EQ(bits(kNumbers[4].value), 0x4B800001u);
  EXPECT_EQ(bits(kNumbers[5].value), 0x000AE398u);
}

TEST(SystemFloatMode, EveryNumberTheNearestSingleInEveryCallersMode) {
  constexpr std::int64_t kN = 400;
  const testing_support::TempFile file(numbers_file(kN));
  for (const CallerMode& mode : caller_modes()) {
    for (const int threads : {1, 3, testing_support::many_threads()}) {
      gauss::Options options;
      options.threads = threads;
      const std::string what = mode.name + ", " + std::to_string(threads) + " threads";
      FloatRegisters after;
      const gauss::FileRead r =
          in_mode(mode, &after, [&] { return gauss::read_file(file.path(), options); });
      EXPECT_EQ(after, mode.registers) << what << ": " << after.describe();
      ASSERT_EQ(r.status, gauss::ReadStatus::kRead) << what;
      ASSERT_EQ(r.system.n(), kN) << what;
      int wrong = 0;
      for (std::int64_t i = 0; i < kN; ++i) {
        for (std::int64_t j = 0; j <= kN; ++j) {
          const float got = j < kN ? r.system.row(i)[static_cast<std::size_t>(j)] : r.system.b(i);
          const auto& want = kNumbers[number_at(i, j)];
          if (bits(got) != bits(want.value) && wrong++ < 5) {
            ADD_FAILURE() << what << ": " << want.text << " read as " << std::hex << bits(got)
                          << ", not " << bits(want.value) << " (equation " << std::dec << i
                          << ", number " << j << ")";
          }
        }
      }
      EXPECT_EQ(wrong, 0) << what;
    }
  }
}

TEST(SystemFloatMode, TheCallersModeComesBackWhenAReadingThrows) {
  gauss::Options bad;
  bad.threads = -1;
  for (const CallerMode& mode : caller_modes()) {
    FloatRegisters after;
    EXPECT_THROW(in_mode(mode, &after, [&] { return gauss::read_file("unread", bad); }),
                 std::invalid_argument);
    EXPECT_EQ(after, mode.registers) << mode.name;
  }
}

}  // namespace

}  // namespace gauss
