// The reports as text to the caller's sink.
#include "gauss/reports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gauss/solve.h"
#include "support/memory_source.h"
#include "support/solver_settings.h"

namespace gauss {

namespace {

// 2*X0 + X1 = 3 and X0 - X1 = 0 give X0 = X1 = 1. The check's left sides are then 2 + 1 = 3 and 1
// - 1 = 0, equal to the right sides, so every expected text is exact.
const gauss::System kSystem(2, std::vector<float>{2, 1, 1, -1}, std::vector<float>{3, 0});
const std::string kListing =
    "\n"
    " +2.000000*X0 +1.000000*X1 =3.000000\n"
    " +1.000000*X0 -1.000000*X1 =0.000000\n";

TEST(Reports, TheProgramsTextForEachReport) {
  gauss::System solved = kSystem;
  solved.set_x(gauss::solve(kSystem).x);
  const struct {
    const char* name;
    void (*print)(gauss::ByteSink&, const gauss::System&, const gauss::Options&);
    std::string text;
  } cases[] = {
      {"listing", gauss::print_listing, kListing},
      {"check", gauss::print_check, "\n3.000000\t3.000000\n0.000000\t0.000000\n"},
      {"result", gauss::print_result, "\nResult\nX0 = 1.000000\nX1 = 1.000000\n"},
  };
  for (const auto& c : cases) {
    for (const gauss::Options& options : testing_support::options_sweep()) {
      testing_support::StringSink out;
      // A sink that already holds text shows that a report only adds to it.
      out.text = "before";
      c.print(out, solved, options);
      EXPECT_EQ(out.text, "before" + c.text) << c.name << ", " << testing_support::label(options);
    }
  }
}

TEST(Reports, ASinkThatFailsIsAWriteErrorAfterWhatWentThrough) {
  for (const int threads : testing_support::tested_thread_counts()) {
    // Room for nothing, for the leading newline alone, and for all but the final newline: a
    // failure at the first byte, just after it, and at the last one.
    for (const std::size_t room : {std::size_t{0}, std::size_t{1}, kListing.size() - 1}) {
      gauss::Options options;
      options.threads = threads;
      testing_support::FailingSink out(room);
      try {
        gauss::print_listing(out, kSystem, options);
        // Without this, a report that returned normally despite the full sink would skip the catch
        // and its checks unnoticed.
        ADD_FAILURE() << "no WriteError, room " << room;
      } catch (const gauss::WriteError& e) {
        EXPECT_STREQ(e.failure().reason, "No space left on device");
        EXPECT_STREQ(e.what(), "cannot write: No space left on device");
      }
      // Exactly the first room bytes get through, in order, however many threads formatted the
      // rows.
      EXPECT_EQ(out.text, kListing.substr(0, room)) << threads << " threads, room " << room;
      EXPECT_EQ(out.late_writes, 0) << threads << " threads, room " << room;
    }
  }
}

}  // namespace

}  // namespace gauss
