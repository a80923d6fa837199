// The three console reports on a system, their rows formatted on the
// pool's threads (row_printer.h).
#ifndef GAUSS_REPORT_REPORTS_H_
#define GAUSS_REPORT_REPORTS_H_

#include "platform/console.h"
#include "platform/progress.h"
#include "platform/thread_pool.h"
#include "store/system.h"

namespace gauss::report {

// The system listing: an empty line, then per equation
// " %+f*X%d" for each coefficient and " =%f\n" for the right-hand side.
// Reports the equations done to progress.
void print_listing(platform::Console& out, const store::System& system, platform::ThreadPool& pool,
                   platform::Progress& progress);

// The check: an empty line, then per equation its left side at x (summed
// in extended precision, rounded to a single after each term) and its
// right-hand side, as "%f\t%f\n". Reports the equations done to progress.
void print_check(platform::Console& out, const store::System& system, platform::ThreadPool& pool,
                 platform::Progress& progress);

// The solution: an empty line, "Result", then "X%d = %f\n" per unknown.
void print_result(platform::Console& out, const store::System& system, platform::ThreadPool& pool);

}  // namespace gauss::report

#endif  // GAUSS_REPORT_REPORTS_H_
