#include "platform/float_mode.h"

#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/thread_pool.h"
#include "support/float_env.h"

namespace gauss {

namespace {

using testing_support::caller_modes;
using testing_support::CallerMode;
using testing_support::float_registers;
using testing_support::FloatRegisters;
using testing_support::in_defined_mode;
using testing_support::in_mode;

// What the defined mode computes, against the values the processor's
// manual and IEEE 754 give: a subnormal product kept (2^-140 * 2^-5), a
// subnormal operand not taken as zero, 1/3 and -1/3 rounded to nearest.
struct Arithmetic {
  std::uint32_t tiny_product, tiny_sum, third, minus_third;
};

// Every operand and result volatile: the compiler may otherwise move the
// arithmetic across the mode switches, which it takes for pure.
Arithmetic arithmetic() {
  volatile float tiny = 0x1p-140f, small = 0x1p-5f, one = 1.0f, three = 3.0f;
  volatile float product = tiny * small, sum = tiny + tiny, third = one / three,
                 minus_third = -one / three;
  return {std::bit_cast<std::uint32_t>(float{product}), std::bit_cast<std::uint32_t>(float{sum}),
          std::bit_cast<std::uint32_t>(float{third}),
          std::bit_cast<std::uint32_t>(float{minus_third})};
}

constexpr Arithmetic kDefined = {0x00000010u, 0x00000400u, 0x3EAAAAABu, 0xBEAAAAABu};

void expect_defined(const Arithmetic& got, const std::string& what) {
  EXPECT_EQ(got.tiny_product, kDefined.tiny_product) << what;
  EXPECT_EQ(got.tiny_sum, kDefined.tiny_sum) << what;
  EXPECT_EQ(got.third, kDefined.third) << what;
  EXPECT_EQ(got.minus_third, kDefined.minus_third) << what;
}

TEST(DefinedFloatMode, ComputesInTheDefinedModeAndGivesTheCallersBack) {
  const std::vector<CallerMode> modes = caller_modes();
  ASSERT_GE(modes.size(), 4u);
  for (const CallerMode& mode : modes) {
    FloatRegisters inside, after;
    const Arithmetic got = in_mode(mode, &after, [&] {
      const platform::DefinedFloatMode defined;
      inside = float_registers();
      return arithmetic();
    });
    EXPECT_TRUE(in_defined_mode(inside)) << mode.name << ": " << inside.describe();
    expect_defined(got, mode.name);
    EXPECT_EQ(after, mode.registers) << mode.name << ": " << after.describe() << ", not "
                                     << mode.registers.describe();
  }
}

TEST(DefinedFloatMode, TheCallersModeChangesWhatTheProcessorComputes) {
  // Without it, the same arithmetic differs in every mode: the table of
  // modes tests something.
  for (const CallerMode& mode : caller_modes()) {
    if (mode.name.find("unmasked") != std::string::npos ||
        mode.name.find("trap") != std::string::npos ||
        mode.name.find("NaN") != std::string::npos ||
        mode.name.find("precision") != std::string::npos) {
      continue;  // these change only what no arithmetic here shows (or it would trap)
    }
    FloatRegisters after;
    const Arithmetic got = in_mode(mode, &after, arithmetic);
    const bool differs = got.tiny_product != kDefined.tiny_product ||
                         got.tiny_sum != kDefined.tiny_sum || got.third != kDefined.third ||
                         got.minus_third != kDefined.minus_third;
    EXPECT_TRUE(differs) << mode.name;
  }
}

TEST(DefinedFloatMode, GivesTheCallersModeBackWhenAnExceptionPasses) {
  for (const CallerMode& mode : caller_modes()) {
    FloatRegisters after;
    bool thrown = false;
    in_mode(mode, &after, [&] {
      try {
        const platform::DefinedFloatMode defined;
        throw std::runtime_error("out");
      } catch (const std::runtime_error&) {
        thrown = true;
      }
    });
    EXPECT_TRUE(thrown);
    EXPECT_EQ(after, mode.registers) << mode.name << ": " << after.describe();
  }
}

TEST(DefinedFloatMode, NestsAndGivesEachLevelItsOwnBack) {
  for (const CallerMode& mode : caller_modes()) {
    FloatRegisters after, between;
    in_mode(mode, &after, [&] {
      const platform::DefinedFloatMode outer;
      {
        const platform::DefinedFloatMode inner;
      }
      between = float_registers();
    });
    EXPECT_TRUE(in_defined_mode(between)) << mode.name << ": " << between.describe();
    EXPECT_EQ(after, mode.registers) << mode.name;
  }
}

TEST(DefinedFloatMode, EveryWorkerStartsInIt) {
  // A pool made by a thread in the caller's mode, which a new thread may
  // inherit: each worker's parts compute in the defined mode all the same.
  for (const CallerMode& mode : caller_modes()) {
    for (const int threads : {3, 8}) {
      std::mutex m;
      std::vector<FloatRegisters> seen;
      std::vector<Arithmetic> computed;
      const std::thread::id caller = std::this_thread::get_id();
      FloatRegisters after;
      in_mode(mode, &after, [&] {
        platform::ThreadPool pool(threads);
        pool.run(64, [&](std::int64_t) {
          if (std::this_thread::get_id() == caller) {
            // Leaves the parts to the workers, who start as the job does.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return;
          }
          const FloatRegisters r = float_registers();
          const Arithmetic a = arithmetic();
          const std::lock_guard<std::mutex> lock(m);
          seen.push_back(r);
          computed.push_back(a);
        });
      });
      ASSERT_FALSE(seen.empty()) << mode.name << ": no part ran on a worker";
      for (std::size_t k = 0; k < seen.size(); ++k) {
        EXPECT_TRUE(in_defined_mode(seen[k])) << mode.name << ": " << seen[k].describe();
        expect_defined(computed[k], mode.name + ", on a worker");
      }
      EXPECT_EQ(after, mode.registers) << mode.name;
    }
  }
}

}  // namespace

}  // namespace gauss
