// The progress of a library run, on runs longer than its delay: the line
// in each mode, a progress sink that throws, and the values a listener
// gets in each mode.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "gauss/run.h"
#include "support/memory_source.h"
#include "support/progress_record.h"
#include "support/solver_settings.h"
#include "support/temp_file.h"

namespace gauss {

namespace {

// Takes every write; the second (the first rows of the first listing)
// waits longer than the progress line's delay, so that the rest of the run
// is one the line shows for.
class SlowSink : public ByteSink {
 public:
  void write(const char* data, std::size_t n) override {
    if (++calls == 2) std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    text.append(data, n);
  }
  std::string text;
  int calls = 0;
};

struct Thrown {
  int write;
};

// A progress sink that takes every write, or throws instead at the at-th
// (counted from 1), or at the one that wipes the line (at = -1).
class ProgressSink : public ByteSink {
 public:
  explicit ProgressSink(int at = 0) : at_(at) {}
  void write(const char* data, std::size_t n) override {
    ++calls;
    const bool wipes = n > 1 && data[n - 1] == '\r';
    if (calls == at_ || (at_ == -1 && wipes)) throw Thrown{calls};
    text.append(data, n);
  }
  std::string text;
  int calls = 0;

 private:
  int at_;
};

// A run of a small system file, named, without the dialogue.
struct Outcome {
  int status = -1;
  int thrown = 0;  // the write of the progress sink that threw, 0 for none
  int throws = 0;  // how many exceptions reached the caller
  std::string out;
  std::string progress;
  std::vector<testing_support::ProgressCall> calls;  // to a listener, where one was given
};

std::string system_bytes() {
  std::string bytes;
  for (int i = 0; i < 60; ++i) {
    for (int j = 0; j <= 60; ++j) {
      bytes += i == j ? '4' : j == 60 ? '8' : '0';
      bytes += j < 60 ? ' ' : '\n';
    }
  }
  return bytes;
}

// With as_values, the run's progress goes to a listener in place of the
// sink.
Outcome progress_run(const std::string& file, ProgressMode mode, int threads, int throw_at,
                     bool as_values = false) {
  Start start;
  start.file = file;
  start.dialogue = false;
  Options options;
  options.threads = threads;
  options.progress = mode;
  testing_support::MemorySource in("");
  SlowSink out;
  ProgressSink progress(throw_at);
  testing_support::ProgressRecord record;
  Outcome o;
  try {
    o.status = as_values ? run(start, in, out, nullptr, options, record)
                         : run(start, in, out, nullptr, options, &progress);
  } catch (const Thrown& t) {
    o.thrown = t.write;
    ++o.throws;
  }
  o.out = out.text;
  o.progress = progress.text;
  o.calls = std::move(record.calls);
  return o;
}

// The runs at once, each on a thread of its own, since each takes longer
// than the delay.
std::vector<Outcome> all_at_once(const std::vector<std::function<Outcome()>>& runs) {
  std::vector<Outcome> outcomes(runs.size());
  std::vector<std::thread> threads;
  for (std::size_t k = 0; k < runs.size(); ++k) {
    threads.emplace_back([&, k] { outcomes[k] = runs[k](); });
  }
  for (std::thread& t : threads) t.join();
  return outcomes;
}

TEST(RunProgress, EachModeOnARunLongerThanTheDelay) {
  const testing_support::TempFile temp(system_bytes());
  const std::string file = temp.path();
  const ProgressMode modes[] = {ProgressMode::kNever, ProgressMode::kAuto, ProgressMode::kAlways};
  const int thread_counts[] = {1, testing_support::many_threads()};
  std::vector<std::function<Outcome()>> runs;
  for (const ProgressMode mode : modes) {
    for (const int threads : thread_counts) {
      runs.emplace_back([=] { return progress_run(file, mode, threads, 0); });
    }
  }
  const std::vector<Outcome> outcomes = all_at_once(runs);
  const std::string& output = outcomes[0].out;
  ASSERT_EQ(output.substr(0, 28), "\n +4.000000*X0 +0.000000*X1 ");
  for (std::size_t k = 0; k < outcomes.size(); ++k) {
    const Outcome& o = outcomes[k];
    const ProgressMode mode = modes[k / 2];
    const std::string what =
        "mode " + std::to_string(static_cast<int>(mode)) + ", " +
        std::to_string(thread_counts[k % 2]) + " threads";
    EXPECT_EQ(o.status, kCompleted) << what;
    EXPECT_EQ(o.out, output) << what;
    if (mode == ProgressMode::kNever) {
      EXPECT_EQ(o.progress, "") << what;
      continue;
    }
    // The line shows from the first listing on, and is wiped at the end.
    EXPECT_EQ(o.progress.substr(0, 21), "\rprinting the system ") << what;
    EXPECT_NE(o.progress.find("\rprinting the check"), std::string::npos) << what;
    const std::size_t wipe = o.progress.rfind('\r', o.progress.size() - 2);
    ASSERT_NE(wipe, std::string::npos) << what;
    EXPECT_EQ(o.progress.substr(wipe),
              '\r' + std::string(o.progress.size() - wipe - 2, ' ') + '\r')
        << what;
  }
}

// The values: none where the mode says never; else the phases from the
// first listing on (shown once the run is a second old), each with its
// total, done rising within it, and a clear at the end.
TEST(RunProgress, EachModeGivesAListenerItsValues) {
  const testing_support::TempFile temp(system_bytes());
  const std::string file = temp.path();
  const std::int64_t bytes = 60 * 61 * 2;
  const ProgressMode modes[] = {ProgressMode::kNever, ProgressMode::kAuto, ProgressMode::kAlways};
  const int thread_counts[] = {1, testing_support::many_threads()};
  std::vector<std::function<Outcome()>> runs;
  for (const ProgressMode mode : modes) {
    for (const int threads : thread_counts) {
      runs.emplace_back([=] { return progress_run(file, mode, threads, 0, true); });
    }
  }
  const std::vector<Outcome> outcomes = all_at_once(runs);
  // The phases after the first listing's wait, in order, with their totals.
  const std::vector<std::pair<std::string, std::int64_t>> later = {
      {"printing the system", 60},          {"eliminating", 60},
      {"printing the triangular system", 60}, {"reading the system again", bytes},
      {"printing the system", 60},          {"printing the check", 60}};
  for (std::size_t k = 0; k < outcomes.size(); ++k) {
    const Outcome& l = outcomes[k];
    const ProgressMode mode = modes[k / 2];
    const std::string what = "mode " + std::to_string(static_cast<int>(mode)) + ", " +
                             std::to_string(thread_counts[k % 2]) + " threads";
    EXPECT_EQ(l.status, kCompleted) << what;
    EXPECT_EQ(l.out, outcomes[0].out) << what;
    if (mode == ProgressMode::kNever) {
      EXPECT_TRUE(l.calls.empty()) << what;
      continue;
    }
    ASSERT_FALSE(l.calls.empty()) << what;
    EXPECT_TRUE(l.calls.back().cleared) << what;
    const std::vector<testing_support::ShownPhase> phases = testing_support::shown_phases(l.calls);
    // Each phase begins with a show: all of them, in order, from the first
    // listing on.
    ASSERT_EQ(phases.size(), later.size()) << what;
    for (std::size_t p = 0; p < phases.size(); ++p) {
      EXPECT_EQ(phases[p].phase, later[p].first) << what;
      EXPECT_EQ(phases[p].total, later[p].second) << what;
      EXPECT_TRUE(phases[p].in_order) << what << ": " << phases[p];
    }
  }
}

// A progress sink that throws, whether in a hand-over of rows (on any of
// the pool's threads), at the start of a phase or as the line is wiped:
// the exception reaches the caller once, and the output holds what went
// before it.
TEST(RunProgress, WhatTheProgressSinkThrowsReachesTheCaller) {
  const testing_support::TempFile temp(system_bytes());
  const std::string file = temp.path();
  const int thread_counts[] = {1, 3, testing_support::many_threads()};
  const int throw_at[] = {1, 2, -1};
  std::vector<std::function<Outcome()>> runs = {
      [&] { return progress_run(file, ProgressMode::kAlways, 1, 0); }};
  for (const int at : throw_at) {
    for (const int threads : thread_counts) {
      runs.emplace_back([=] { return progress_run(file, ProgressMode::kAlways, threads, at); });
    }
  }
  const std::vector<Outcome> outcomes = all_at_once(runs);
  const std::string& output = outcomes[0].out;
  ASSERT_EQ(outcomes[0].status, kCompleted);
  for (std::size_t k = 1; k < outcomes.size(); ++k) {
    const Outcome& o = outcomes[k];
    const int at = throw_at[(k - 1) / 3];
    const std::string what = "thrown at " + std::to_string(at) + ", " +
                             std::to_string(thread_counts[(k - 1) % 3]) + " threads";
    EXPECT_EQ(o.throws, 1) << what;
    if (at > 0) {
      EXPECT_EQ(o.thrown, at) << what;
    }
    EXPECT_EQ(o.out, output.substr(0, o.out.size())) << what;
    // Thrown in the first listing's hand-over: the rows before it are out.
    EXPECT_GE(o.out.size(), std::size_t{2}) << what;
    if (at == -1) {
      EXPECT_EQ(o.out, output) << what;
    }
  }
}

}  // namespace

}  // namespace gauss
