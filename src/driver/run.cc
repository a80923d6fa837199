#include "driver/run.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/thread_pool.h"
#include "report/format_number.h"
#include "report/reports.h"
#include "solver/back_substitution.h"
#include "solver/elimination.h"
#include "solver/row_exchange.h"
#include "store/split_reading.h"
#include "store/system.h"

namespace driver {

namespace {

// Scrolls a 25-line screen clear.
void cls(platform::Console& console) {
  for (int line = 0; line < 25; ++line) console.write("\n");
}

// The system file as the dialogue leaves it: counted and read into its
// store, still open.
struct Loaded {
  std::string name;  // typed; the second reading opens it again
  std::unique_ptr<platform::TextFile> file;
  store::System system;
};

// The file's bytes, for the progress of a pass over it (0 where unknown).
std::int64_t file_bytes(platform::TextFile& file) {
  return std::max<std::int64_t>(0, file.source().length());
}

void write_no_memory(platform::Console& console, std::int64_t equations) {
  console.write("\nNot enough memory to allocate for ");
  console.commit(report::format_d(console.room(report::kMaxFormatted), equations));
  console.write(" equations.\n");
}

// Prompts until a typed name opens, then counts its lines, makes the store
// and reads the system into it. Nothing, with *status the run's exit status,
// where standard input ends first or the store cannot be made.
std::optional<Loaded> load(platform::Console& console, platform::FileSystem& files,
                           platform::ThreadPool& pool, platform::Progress& progress,
                           int* status) {
  std::string name;
  for (;;) {
    console.write("\nInput filename: ");
    if (!console.read_word(&name)) {
      *status = kNoInput;
      return std::nullopt;
    }
    std::unique_ptr<platform::TextFile> file = platform::open_text(files, name);
    if (!file) continue;
    progress.begin("counting the equations", file_bytes(*file));
    const std::int64_t equations = store::count_equations(*file, pool, progress);
    // A file that cannot be read counts as one that does not open: so does
    // one that fails at its rewind or in its reading, or the numbers would
    // be lost without a sign.
    if (file->error()) continue;
    std::optional<store::System> system = store::allocate_system(equations);
    if (!system && equations <= store::kMaxEquations && pool.size() > 1) {
      // The workers' stacks back, the store may fit: the run goes on on one
      // thread, as a run on one thread would have.
      pool.stop_workers();
      system = store::allocate_system(equations);
    }
    if (!system) {
      write_no_memory(console, equations);
      *status = kNoMemory;
      return std::nullopt;
    }
    file->rewind();
    progress.begin("reading the system", file_bytes(*file));
    store::read_system(*file, *system, pool, progress);
    if (file->error()) continue;
    return Loaded{name, std::move(file), std::move(*system)};
  }
}

// The run up to its exit status, which it returns; output may still be
// buffered.
int run_phases(platform::Console& console, platform::FileSystem& files,
               platform::ThreadPool& pool, platform::Progress& progress) {
  cls(console);
  int status = kCompleted;
  std::optional<Loaded> loaded = load(console, files, pool, progress, &status);
  if (!loaded) return status;
  store::System& system = loaded->system;
  const std::int64_t n = system.n();

  solver::exchange_rows(system);
  loaded->file.reset();
  progress.begin("printing the system", n);
  report::print_listing(console, system, pool, progress);
  // Each listing reaches the screen before the long phase after it, as on
  // the unbuffered DOS console.
  console.flush();

  progress.begin("eliminating", n);
  if (!solver::eliminate(system, pool, solver::chosen_kernel(), &progress)) {
    console.write("\nSolution is not exist.\n");
    return kNoSolution;
  }
  progress.begin("printing the triangular system", n);
  report::print_listing(console, system, pool, progress);
  console.flush();
  solver::back_substitute(system);

  // The check reads the file again, without counting it again; if it no
  // longer opens, every read fails and the store keeps the solver's values.
  if (std::unique_ptr<platform::TextFile> again = platform::open_text(files, loaded->name)) {
    progress.begin("reading the system again", file_bytes(*again));
    store::read_system(*again, system, pool, progress);
  }

  progress.begin("printing the system", n);
  report::print_listing(console, system, pool, progress);
  progress.begin("printing the check", n);
  report::print_check(console, system, pool, progress);
  report::print_result(console, system, pool);
  return kCompleted;
}

// The one line on standard error, in one write so it cannot mix with
// another process's.
void write_output_failure(platform::Console& console, const platform::WriteFailure& failure) {
  static constexpr std::string_view kWhat = "gauss: cannot write standard output: ";
  const char* const reason_end =
      std::find(std::begin(failure.reason), std::end(failure.reason), '\0');
  std::array<char, kWhat.size() + sizeof failure.reason + 1> line;
  char* p = std::copy(kWhat.begin(), kWhat.end(), line.data());
  p = std::copy(failure.reason, reason_end, p);
  *p++ = '\n';
  console.write_error(std::string_view(line.data(), static_cast<std::size_t>(p - line.data())));
}

}  // namespace

int run(platform::Console& console, platform::FileSystem& files, platform::Progress& progress) {
  int status;
  try {
    try {
      platform::ThreadPool pool(platform::configured_threads());
      status = run_phases(console, files, pool, progress);
    } catch (const std::bad_alloc&) {
      // Whatever ran short, what was written before it still goes out.
      status = kNoMemory;
    }
    console.flush();
  } catch (const platform::OutputFailed& stop) {
    // A reader that has gone wants no more; anything else is worth a line.
    progress.clear();
    if (!stop.failure.reader_gone) write_output_failure(console, stop.failure);
    return kOutputFailed;
  }
  progress.clear();
  return status;
}

}  // namespace driver
