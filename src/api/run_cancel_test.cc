// A run, and a reading, stopped from another thread end soon, throwing
// Cancelled, in whichever phase the stop finds them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "gauss/cancelled.h"
#include "gauss/reports.h"
#include "gauss/run.h"
#include "gauss/system.h"
#include "support/counting_sink.h"
#include "support/memory_source.h"
#include "support/solver_settings.h"
#include "support/stopper.h"
#include "support/temp_file.h"

namespace gauss {

namespace {

constexpr std::int64_t kN = 2000;

// Some fifty megabytes: longer to read than the stop's delay at any thread
// count.
std::string system_file() {
  static const testing_support::TempFile file([] {
    std::string bytes;
    char field[32];
    for (std::int64_t i = 0; i < kN; ++i) {
      for (std::int64_t j = 0; j <= kN; ++j) {
        const double v = (i == j ? kN : 0) + static_cast<double>((i * 7 + j * 13) % 17) / 17.0;
        std::snprintf(field, sizeof field, "%.10f%c", v, j < kN ? ' ' : '\n');
        bytes += field;
      }
    }
    return bytes;
  }());
  return file.path();
}

TEST(RunCancel, AStopFromAnotherThreadEndsTheReadingSoon) {
  for (const int threads : testing_support::tested_thread_counts()) {
    Options options;
    options.threads = threads;
    testing_support::Stopper stopper;
    options.stop = stopper.token();
    EXPECT_THROW(read_file(system_file(), options), Cancelled) << threads << " threads";
    EXPECT_LT(stopper.seconds_since_asked(), testing_support::stop_seconds()) << threads << " threads";
  }
}

TEST(RunCancel, AStopFromAnotherThreadEndsTheRunSoonInEachPhase) {
  // The listing's length, so that a stop can come after it: in the
  // elimination or the check.
  const FileRead read = read_file(system_file());
  ASSERT_EQ(read.status, ReadStatus::kRead);
  testing_support::CountingSink listing;
  print_listing(listing, read.system);
  const struct {
    const char* phase;
    std::size_t after;  // the stop comes once the output holds this much
  } stops[] = {{"reading", 0}, {"listing", 1}, {"after the listing", listing.bytes.load()}};
  Start start;
  start.file = system_file();
  start.dialogue = false;
  for (const auto& stop : stops) {
    for (const int threads : testing_support::tested_thread_counts()) {
      Options options;
      options.threads = threads;
      testing_support::MemorySource in("");
      testing_support::CountingSink out;
      testing_support::CountingSink err;
      testing_support::Stopper stopper([&] { return out.bytes.load() >= stop.after; });
      options.stop = stopper.token();
      EXPECT_THROW(run(start, in, out, &err, options), Cancelled)
          << stop.phase << ", " << threads << " threads";
      EXPECT_LT(stopper.seconds_since_asked(), testing_support::stop_seconds())
          << stop.phase << ", " << threads << " threads";
      EXPECT_EQ(out.text, listing.text.substr(0, out.text.size())) << stop.phase;
      EXPECT_EQ(err.bytes.load(), 0u) << stop.phase;
    }
  }
}

}  // namespace

}  // namespace gauss
