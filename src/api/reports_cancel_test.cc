// A report stopped from another thread ends soon, throwing Cancelled; what
// it wrote before is the report's own beginning.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "gauss/cancelled.h"
#include "gauss/reports.h"
#include "gauss/stop.h"
#include "support/counting_sink.h"
#include "support/solver_settings.h"
#include "support/stopper.h"

namespace gauss {

namespace {

// Hundreds of megabytes of listing: seconds of printing on one thread.
constexpr std::int64_t kN = 3000;

float entry(std::int64_t i, std::int64_t j) {
  return static_cast<float>((i * 7 + j * 13) % 17) / 17.0f + (i == j ? static_cast<float>(kN) : 0.0f);
}

System big_system() {
  std::vector<float> a(static_cast<std::size_t>(kN * kN));
  std::vector<float> b(static_cast<std::size_t>(kN));
  for (std::int64_t i = 0; i < kN; ++i) {
    for (std::int64_t j = 0; j < kN; ++j) a[static_cast<std::size_t>(i * kN + j)] = entry(i, j);
    b[static_cast<std::size_t>(i)] = static_cast<float>(i);
  }
  return System(kN, a, b);
}

// The listing's first equations by glibc's printf.
std::string listing_start(std::int64_t equations) {
  std::string text = "\n";
  char field[64];
  for (std::int64_t i = 0; i < equations; ++i) {
    for (std::int64_t j = 0; j < kN; ++j) {
      std::snprintf(field, sizeof field, " %+f*X%lld", static_cast<double>(entry(i, j)),
                    static_cast<long long>(j));
      text += field;
    }
    std::snprintf(field, sizeof field, " =%f\n", static_cast<double>(i));
    text += field;
  }
  return text;
}

// Asks for the stop itself at the listing's first write, from whichever
// thread hands that group over: the stop then surely comes while groups
// are left, however fast the machine prints.
class StopAtFirstWrite : public testing_support::CountingSink {
 public:
  void write(const char* data, std::size_t n) override {
    CountingSink::write(data, n);
    if (source.request_stop()) asked = std::chrono::steady_clock::now();
  }

  StopSource source;
  std::chrono::steady_clock::time_point asked;
};

TEST(ReportsCancel, AStopFromAnotherThreadEndsTheListingSoon) {
  const System system = big_system();
  // An equation's row is some 17 bytes a term: the bytes kept lie within
  // the first two. (The check, a line an equation, is over too soon to be
  // stopped midway.)
  const std::string start = listing_start(2);
  for (const int threads : testing_support::tested_thread_counts()) {
    Options options;
    options.threads = threads;
    StopAtFirstWrite out;
    options.stop = out.source.get_token();
    EXPECT_THROW(print_listing(out, system, options), Cancelled) << threads << " threads";
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - out.asked).count();
    EXPECT_LT(seconds, testing_support::stop_seconds()) << threads << " threads";
    // Far from the whole listing: a few groups at most went out after the stop.
    EXPECT_GT(out.bytes.load(), 0u);
    EXPECT_LT(out.bytes.load(), 40u << 20) << threads << " threads";
    EXPECT_EQ(out.text, start.substr(0, out.text.size())) << threads << " threads";
  }
}

TEST(ReportsCancel, AStopAskedForBeforeTheCallWritesNothing) {
  const System system = big_system();
  StopSource source;
  source.request_stop();
  for (const auto print : {print_listing, print_check, print_result}) {
    for (const int threads : {1, testing_support::many_threads()}) {
      Options options;
      options.threads = threads;
      options.stop = source.get_token();
      testing_support::CountingSink out;
      EXPECT_THROW(print(out, system, options), Cancelled) << threads << " threads";
      EXPECT_EQ(out.bytes.load(), 0u) << threads << " threads";
    }
  }
}

}  // namespace

}  // namespace gauss
