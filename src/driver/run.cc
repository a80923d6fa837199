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

#include "driver/loading.h"
#include "driver/quoted.h"
#include "driver/settings.h"
#include "platform/spool.h"
#include "platform/thread_pool.h"
#include "report/format_number.h"
#include "report/reports.h"
#include "solver/back_substitution.h"
#include "solver/elimination.h"
#include "solver/row_exchange.h"
#include "store/split_reading.h"
#include "store/system.h"
#include "store/system_file.h"

namespace gauss::driver {

namespace {

// Scrolls a 25-line screen clear.
void cls(platform::Console& console) {
  for (int line = 0; line < 25; ++line) console.write("\n");
}

// How the dialogue ends: with the system file counted and read into its
// store, still open (status kCompleted), or with the run's exit status.
struct Loaded {
  int status;
  std::string name;  // typed; the second reading opens it again
  std::unique_ptr<platform::TextFile> file;
  store::System system;
  gauss::ReadNotes notes = {};
  platform::Failure failure = {};  // where kCannotOpen: why
};

void write_no_memory(platform::Console& console, std::int64_t equations) {
  console.write("\nNot enough memory to allocate for ");
  console.commit(report::format_d(console.room(report::kMaxFormatted), equations));
  console.write(" equations.\n");
}

// A line on standard error about how the file was read, where standard
// output, which stays as it is, would not tell.
void write_note(platform::Console& console, platform::Progress& progress, const std::string& line) {
  progress.clear();
  console.write_error("gauss: " + line + "\n");
}

// Where a loading ended with the store made or without it.
Loaded finish_loading(platform::Console& console, platform::Progress& progress, std::string name,
                      Loading&& loading) {
  const gauss::ReadNotes& notes = loading.notes;
  if (notes.too_many_equations) {
    write_note(console, progress,
               quoted(name) + " has " + std::to_string(loading.equations) +
                   " equations; a system holds at most " + std::to_string(store::kMaxEquations));
  }
  if (notes.stop) {
    write_note(console, progress,
               quoted(name) + " line " + std::to_string(notes.stop->line) + ", column " +
                   std::to_string(notes.stop->column) + ": reading stopped at " +
                   quoted_ascii(notes.stop->found) +
                   ", not a number; the rest of the system is zeros");
  }
  if (notes.line_count) {
    write_note(console, progress,
               quoted(name) + " line " + std::to_string(notes.line_count->line) + " holds " +
                   std::to_string(notes.line_count->found) +
                   (notes.line_count->found == 1 ? " number; " : " numbers; ") +
                   std::to_string(notes.line_count->expected - 1) +
                   (notes.line_count->expected == 2 ? " equation takes " : " equations take ") +
                   std::to_string(notes.line_count->expected) + " a line");
  }
  if (loading.status == Loading::Status::kNoStore) {
    write_no_memory(console, loading.equations);
    return {kNoMemory, {}, nullptr, {}, std::move(loading.notes)};
  }
  return {kCompleted, std::move(name), std::move(loading.file), std::move(loading.system),
          std::move(loading.notes)};
}

void write_cannot_open(platform::Console& console, const std::string& name,
                       const platform::Failure& why) {
  console.write_error("gauss: cannot open " + quoted(name) + ": " + why.words + "\n");
}

// Prompts until a typed name opens, then counts its lines, makes the store
// and reads the system into it; kNoInput where standard input ends first,
// kNoMemory where the store cannot be made.
Loaded load_typed(platform::Console& console, platform::FileSystem& files,
                  platform::ThreadPool& pool, platform::Progress& progress, bool dialogue) {
  std::string name;
  for (;;) {
    if (dialogue) console.write("\nInput filename: ");
    if (!console.read_word(&name)) return {kNoInput, {}, nullptr, {}};
    Loading loading = load_file(files, name, pool, progress);
    if (loading.status != Loading::Status::kUnreadable) {
      return finish_loading(console, progress, std::move(name), std::move(loading));
    }
    // The prompt comes again, as the program's does, which says no more.
    write_cannot_open(console, name, loading.failure);
  }
}

// The named file loaded as if its name had been typed at the first prompt;
// where it cannot be read, kCannotOpen with the line that says why, and no
// prompt (nor anything else on standard output, where it does not open).
Loaded load_named(platform::Console& console, platform::FileSystem& files,
                  platform::ThreadPool& pool, platform::Progress& progress,
                  const std::string& name, bool dialogue) {
  std::unique_ptr<platform::TextFile> file = platform::open_text(files, name);
  if (!file) {
    write_cannot_open(console, name, files.failure());
    return {kCannotOpen, {}, nullptr, {}, {}, files.failure()};
  }
  if (dialogue) {
    cls(console);
    console.write("\nInput filename: ");
  }
  Loading loading = load_opened(std::move(file), pool, progress);
  if (loading.status == Loading::Status::kUnreadable) {
    write_cannot_open(console, name, loading.failure);
    return {kCannotOpen, {}, nullptr, {}, {}, std::move(loading.failure)};
  }
  return finish_loading(console, progress, name, std::move(loading));
}

// The run up to its exit status, which it returns; output may still be
// buffered.
int run_phases(platform::Console& console, platform::FileSystem& files,
               platform::ThreadPool& pool, solver::BlockKernel kernel,
               platform::Progress& progress, const gauss::Start& start,
               gauss::ReadNotes* notes, gauss::ReadFailure* failure) {
  Loaded loaded = [&] {
    if (start.file) return load_named(console, files, pool, progress, *start.file, start.dialogue);
    if (start.dialogue) cls(console);
    return load_typed(console, files, pool, progress, start.dialogue);
  }();
  if (notes) *notes = loaded.notes;
  if (failure && loaded.status == kCannotOpen) *failure = std::move(loaded.failure);
  if (loaded.status != kCompleted) return loaded.status;
  store::System& system = loaded.system;
  const std::int64_t n = system.n();

  solver::exchange_rows(system);
  loaded.file.reset();
  progress.begin("printing the system", n);
  report::print_listing(console, system, pool, progress);
  // Each listing reaches the screen before the long phase after it, as on
  // the unbuffered DOS console.
  console.flush();

  progress.begin("eliminating", n);
  if (!solver::eliminate(system, pool, kernel, &progress)) {
    console.write("\nSolution is not exist.\n");
    return kNoSolution;
  }
  progress.begin("printing the triangular system", n);
  report::print_listing(console, system, pool, progress);
  console.flush();
  solver::back_substitute(system);

  // The check reads the file again, without counting it again; if it no
  // longer opens, every read fails and the store keeps the solver's values.
  if (std::unique_ptr<platform::TextFile> again = platform::open_text(files, loaded.name)) {
    progress.begin("reading the system again", file_bytes(*again));
    // A read that fails there is no end of the file: the store would hold
    // a mix of the file's values and the solver's.
    if (!store::read_system(*again, system, pool, progress)) {
      progress.clear();
      platform::Failure why = platform::read_failure(again->source());
      console.write_error("gauss: cannot read " + quoted(loaded.name) + " again: " + why.words +
                          "\n");
      if (failure) *failure = std::move(why);
      return kReadFailed;
    }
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

int run(platform::Console& console, platform::FileSystem& files, platform::Progress& progress,
        const gauss::Options& options, const gauss::Start& start, gauss::ReadNotes* notes,
        gauss::ReadFailure* failure) {
  const Settings settings = settle(options);
  int status;
  try {
    try {
      // The file "-" is the input, kept whole as it is read twice.
      std::unique_ptr<platform::FileSystem> with_input;
      if (start.file == "-" && console.input() != nullptr) {
        with_input = platform::with_input_as_dash(files, *console.input());
      }
      platform::ThreadPool pool(settings.threads);
      status = run_phases(console, with_input ? *with_input : files, pool, settings.kernel,
                          progress, start, notes, failure);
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

}  // namespace gauss::driver
