#include "gauss/reports.h"

#include "api/internal.h"
#include "driver/settings.h"
#include "platform/console.h"
#include "platform/float_mode.h"
#include "platform/progress.h"
#include "platform/thread_pool.h"
#include "report/reports.h"

namespace gauss {

namespace {

// Runs a report into out through a console of its own, on the threads of
// options, and sees it written.
template <typename Report>
void print(ByteSink& out, const System& system, const Options& options, const Report& report) {
  const platform::DefinedFloatMode mode;
  const driver::Settings settings = driver::settle(options);
  platform::ThreadPool pool(settings.threads);
  platform::Progress unshown;
  unshown.stop_on(options.stop);
  unshown.begin("printing", system.n());
  platform::Console console(nullptr, &out);
  try {
    report(console, Internal::store(system), pool, unshown);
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
  print(out, system, options,
        [](platform::Console& console, const store::System& s, platform::ThreadPool& pool,
           platform::Progress&) { report::print_result(console, s, pool); });
}

}  // namespace gauss
