// A solve stopped from another thread ends soon, throwing Cancelled, with
// no thread left in its work.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "gauss/cancelled.h"
#include "gauss/solve.h"
#include "gauss/stop.h"
#include "support/solver_settings.h"
#include "support/stopper.h"

namespace gauss {

namespace {

// Far more work than the stop's delay at any thread count: seconds on one
// thread.
constexpr std::int64_t kN = 3000;

// Entries off the diagonal are at most 16/17, so those of a row add up to less than n, while its
// diagonal entry is at least n. This strict dominance keeps the pivots from zero: no zero pivot
// can end a solve before the stop does.
std::vector<float> coefficients(std::int64_t n) {
  std::vector<float> a(static_cast<std::size_t>(n * n));
  for (std::int64_t i = 0; i < n; ++i) {
    for (std::int64_t j = 0; j < n; ++j) {
      a[static_cast<std::size_t>(i * n + j)] =
          static_cast<float>((i * 7 + j * 13) % 17) / 17.0f + (i == j ? static_cast<float>(n) : 0.0f);
    }
  }
  return a;
}

struct Call {
  const char* name;
  std::function<void(const Options&)> run;
};

// The functions returned hold a and b by reference, so both vectors must outlive them. b needs 2 *
// kN entries, because solve_columns takes two right-hand sides; the other two calls use its first
// kN.
std::vector<Call> calls(const std::vector<float>& a, const std::vector<float>& b) {
  return {
      {"solve", [&](const Options& o) { solve(System(kN, a, std::span(b).first(kN)), o); }},
      {"solve_columns", [&](const Options& o) { solve_columns(kN, a, 2, std::span(b).first(2 * kN), o); }},
      {"eliminate",
       [&](const Options& o) {
         // eliminate works in place, so each run builds its own system instead of taking one that
         // an earlier stop left partly eliminated.
         System s(kN, a, std::span(b).first(kN));
         eliminate(s, o);
       }},
  };
}

TEST(SolveCancel, AStopFromAnotherThreadEndsTheWorkSoon) {
  const std::vector<float> a = coefficients(kN);
  const std::vector<float> b(static_cast<std::size_t>(2 * kN), 1.0f);
  for (const Call& call : calls(a, b)) {
    for (const int threads : testing_support::tested_thread_counts()) {
      Options options;
      options.threads = threads;
      // A request can't be taken back, so each run needs a new Stopper.
      testing_support::Stopper stopper;
      options.stop = stopper.token();
      EXPECT_THROW(call.run(options), Cancelled) << call.name << ", " << threads << " threads";
      // Timed from the request and not from the start of the call, so the bound doesn't depend on
      // how long the solve had already run.
      EXPECT_LT(stopper.seconds_since_asked(), testing_support::stop_seconds())
          << call.name << ", " << threads << " threads";
    }
  }
}

TEST(Stop, TokensShareTheirSourcesRequestAndADefaultOneNeverStops) {
  const StopToken never;
  EXPECT_FALSE(never.stop_possible());
  EXPECT_FALSE(never.stop_requested());
  StopSource source;
  const StopToken token = source.get_token();
  const StopToken copy = token;
  EXPECT_TRUE(token.stop_possible());
  EXPECT_FALSE(copy.stop_requested());
  EXPECT_TRUE(source.request_stop()) << "the first request makes it";
  EXPECT_FALSE(source.request_stop()) << "a second one finds it made";
  EXPECT_TRUE(source.stop_requested());
  EXPECT_TRUE(token.stop_requested());
  EXPECT_TRUE(copy.stop_requested());
  EXPECT_TRUE(source.get_token().stop_requested()) << "a token taken after the request";
  EXPECT_FALSE(StopSource().get_token().stop_requested()) << "another source's";
}

TEST(SolveCancel, AStopAskedForBeforeTheCallStopsItAtOnce) {
  const std::vector<float> a = coefficients(kN);
  const std::vector<float> b(static_cast<std::size_t>(2 * kN), 1.0f);
  StopSource source;
  // One source serves all the calls below, since its request stays made.
  source.request_stop();
  for (const Call& call : calls(a, b)) {
    for (const int threads : {1, testing_support::many_threads()}) {
      Options options;
      options.threads = threads;
      options.stop = source.get_token();
      EXPECT_THROW(call.run(options), Cancelled) << call.name << ", " << threads << " threads";
    }
  }
}

TEST(SolveCancel, AfterAStopTheNextCallSolvesAsEver) {
  // Small enough to finish: its bits are those of a solve with no stop at all.
  constexpr std::int64_t n = 300;
  const std::vector<float> a = coefficients(n);
  const std::vector<float> b(static_cast<std::size_t>(n), 1.0f);
  // The bits to match come from default options, which also makes the loop check that the thread
  // count doesn't change the result.
  const std::vector<float> x = solve(System(n, a, b)).x;
  const std::vector<float> big = coefficients(kN);
  const std::vector<float> big_b(static_cast<std::size_t>(kN), 1.0f);
  for (const int threads : testing_support::tested_thread_counts()) {
    Options options;
    options.threads = threads;
    {
      // The block ends this Stopper before the small solve, which gets a token from another
      // source.
      testing_support::Stopper stopper;
      options.stop = stopper.token();
      EXPECT_THROW(solve(System(kN, big, big_b), options), Cancelled) << threads << " threads";
    }
    StopSource unused;  // a token that can stop, never asked to
    // Unlike a default token, this one reports that a stop is possible, so the solve runs with a
    // live token and must still give the same x.
    options.stop = unused.get_token();
    EXPECT_EQ(solve(System(n, a, b), options).x, x) << threads << " threads";
  }
}

}  // namespace

}  // namespace gauss
