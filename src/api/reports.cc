/*
 * Prints a system to the caller's sink as a listing, a check or a result. The three public
 * functions differ only in the report they pass to one template, which sets up the call's threads
 * and progress, runs the report through a console over the sink and turns a failed output into
 * WriteError.
 */
#include "gauss/reports.h"

#include "api/call.h"
#include "api/internal.h"
#include "platform/console.h"
#include "platform/progress.h"
#include "platform/thread_pool.h"
#include "report/reports.h"

namespace gauss {

namespace {

// Runs a report into out through a console of its own, on the threads of
// options, and sees it written.
template <typename Report>
void print(ByteSink& out, const System& system, const Options& options, const Report& report) {
  Call call(options);
  call.unshown.begin("printing", system.n());
  platform::Console console(nullptr, &out);
  try {
    report(console, Internal::store(system), call.pool, call.unshown);
    // Flushed inside the try, so that a failure which only shows at this last write becomes a
    // WriteError too.
    console.flush();
  } catch (const platform::OutputFailed& stop) {
    throw WriteError(stop.failure);
  }
}

}  // namespace

void print_listing(ByteSink& out, const System& system, const Options& options) {
  print(out, system, options, report::print_listing);
}

void print_check(ByteSink& out, const System& system, const Options& options) {
  print(out, system, options, report::print_check);
}

void print_result(ByteSink& out, const System& system, const Options& options) {
  // This report takes no progress, so the lambda drops that argument to fit the template's call.
  print(out, system, options,
        [](platform::Console& console, const store::System& s, platform::ThreadPool& pool,
           platform::Progress&) { report::print_result(console, s, pool); });
}

}  // namespace gauss
