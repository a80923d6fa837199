// The run inside the page's worker: the whole run, as on the command line,
// with the typed input handed in, the system file on the worker's own file
// system (the script mounts the user's file before the call), standard
// output handed to the script as it is written, the progress as values.
// Then what the reading of the file noticed, for the page's notes: the
// output never says that a number could not be read and the rest became
// zeros.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "gauss/progress.h"
#include "gauss/run.h"
#include "gauss/system.h"

// Defined by the worker's script: bytes stay bytes on the way.
EM_JS(void, gauss_output, (const char* data, std::size_t n), {
  gaussOutput(HEAPU8.slice(data, data + n));
});
// The run's progress as values: its phase and the percentage its line shows
// (-1: no amount).
EM_JS(void, gauss_progress, (const char* phase, std::size_t n, int percent), {
  gaussProgress(HEAPU8.slice(phase, phase + n), percent);
});
EM_JS(void, gauss_progress_cleared, (), { gaussProgressCleared(); });
// What the reading noticed (gauss::ReadNotes), each where it did: where it
// stopped, the text there and the entries read before; the first line of
// other than N+1 numbers; more equations than a run takes, and that most.
EM_JS(void, gauss_stop, (double line, double column, const char* found, std::size_t n,
                         double entries), {
  gaussStop(line, column, HEAPU8.slice(found, found + n), entries);
});
EM_JS(void, gauss_line_count, (double line, double found, double expected), {
  gaussLineCount(line, found, expected);
});
EM_JS(void, gauss_too_many, (double most), { gaussTooMany(most); });

namespace {

// What the user typed, read once; it cannot go back, like a pipe.
class TypedSource : public gauss::ByteSource {
 public:
  explicit TypedSource(std::string typed) : typed_(std::move(typed)) {}
  long read(unsigned char* buf, std::size_t n) override {
    const std::size_t k = std::min(n, typed_.size() - pos_);
    std::memcpy(buf, typed_.data() + pos_, k);
    pos_ += k;
    return static_cast<long>(k);
  }
  bool rewind() override { return false; }

 private:
  std::string typed_;
  std::size_t pos_ = 0;
};

// Hands each write to the script, which never refuses one.
class ScriptSink : public gauss::ByteSink {
 public:
  void write(const char* data, std::size_t n) override {
    if (n > 0) gauss_output(data, n);
  }
};

// Hands the run's progress to the script: nothing of it is allocated in the
// module's memory.
class ScriptProgress : public gauss::ProgressListener {
 public:
  void show(std::string_view phase, std::int64_t done, std::int64_t total) override {
    gauss_progress(phase.data(), phase.size(), gauss::progress_percent(done, total));
  }
  void clear() override { gauss_progress_cleared(); }
};

void tell(const gauss::ReadNotes& notes) {
  if (const auto& stop = notes.stop) {
    gauss_stop(static_cast<double>(stop->line), static_cast<double>(stop->column),
               stop->found.data(), stop->found.size(), static_cast<double>(stop->entries));
  }
  if (const auto& count = notes.line_count) {
    gauss_line_count(static_cast<double>(count->line), static_cast<double>(count->found),
                     static_cast<double>(count->expected));
  }
  if (notes.too_many_equations) gauss_too_many(static_cast<double>(gauss::kMaxEquations));
}

}  // namespace

// One whole run with typed[0..n) as standard input, in the current folder
// of the worker's file system; tells the script what the reading noticed,
// and returns the run's exit status.
extern "C" EMSCRIPTEN_KEEPALIVE int gauss_run(const char* typed, std::size_t n) {
  TypedSource in(std::string(typed, n));
  ScriptSink out;
  ScriptProgress progress;
  // One thread: the page is not isolated across origins, which threads in
  // a browser need. The bytes are the same on any number.
  gauss::Options options;
  options.threads = 1;
  gauss::ReadNotes notes;
  const int status = gauss::run(gauss::Start{}, in, out, nullptr, options, progress, &notes);
  tell(notes);
  return status;
}
