#include "gauss/run.h"

#include <memory>
#include <new>

#include "driver/run.h"
#include "driver/settings.h"
#include "platform/allocator.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/float_mode.h"
#include "platform/progress.h"

namespace gauss {

namespace {

// The run on the host's files, stopping where options.stop asks; every
// byte goes out before it returns.
int run_on(const Start& start, ByteSource& in, ByteSink& out, ByteSink* err,
           platform::Progress& progress, const Options& options, ReadNotes* notes = nullptr,
           ReadFailure* failure = nullptr) {
  progress.stop_on(options.stop);
  platform::Console console(&in, &out, err);
  const std::unique_ptr<platform::FileSystem> files = platform::native_file_system();
  return driver::run(console, *files, progress, options, start, notes, failure);
}

// The caller's sink for the progress line, which Progress would own.
class Borrowed : public ByteSink {
 public:
  explicit Borrowed(ByteSink* sink) : sink_(sink) {}
  void write(const char* data, std::size_t n) override { sink_->write(data, n); }

 private:
  ByteSink* sink_;
};

// Where the caller wants a run's progress: as the line, or as values.
struct Shown {
  ByteSink* line = nullptr;
  ProgressListener* listener = nullptr;
};

int run_shown(const Start& start, ByteSource& in, ByteSink& out, ByteSink* err,
              const Options& options, Shown shown, ReadNotes* notes, ReadFailure* failure) {
  const platform::DefinedFloatMode mode;
  driver::settle(options);  // options no run can have stop it before its first byte
  try {
    platform::Progress progress;
    if (options.progress != ProgressMode::kNever) {
      if (shown.line != nullptr) {
        progress = platform::Progress(std::make_unique<Borrowed>(shown.line),
                                      platform::steady_seconds);
      } else if (shown.listener != nullptr) {
        progress = platform::Progress(*shown.listener, platform::steady_seconds);
      }
    }
    return run_on(start, in, out, err, progress, options, notes, failure);
  } catch (const std::bad_alloc&) {
    // The console itself did not fit: nothing has been written yet.
    return kNoMemory;
  }
}

}  // namespace

int run(ByteSource& in, ByteSink& out, ByteSink* err, const Options& options, ByteSink* progress) {
  return run(Start{}, in, out, err, options, progress);
}

int run(const Start& start, ByteSource& in, ByteSink& out, ByteSink* err, const Options& options,
        ByteSink* progress, ReadNotes* notes, ReadFailure* failure) {
  return run_shown(start, in, out, err, options, {.line = progress}, notes, failure);
}

int run(ByteSource& in, ByteSink& out, ByteSink* err, const Options& options,
        ProgressListener& progress) {
  return run(Start{}, in, out, err, options, progress);
}

int run(const Start& start, ByteSource& in, ByteSink& out, ByteSink* err, const Options& options,
        ProgressListener& progress, ReadNotes* notes, ReadFailure* failure) {
  return run_shown(start, in, out, err, options, {.listener = &progress}, notes, failure);
}

void prepare_process() {
  // Before any file opens, so none can become standard output.
  platform::claim_standard_streams();
  platform::tune_allocator_for_limits();
}

int run_standard(const Options& options, std::span<const std::string> notes) {
  return run_standard(Start{}, options, notes);
}

int run_standard(const Start& start, const Options& options, std::span<const std::string> notes) {
  const platform::DefinedFloatMode mode;
  driver::settle(options);
  try {
    const std::unique_ptr<platform::ByteSource> in = platform::standard_input();
    const std::unique_ptr<platform::ByteSink> out = platform::standard_output();
    const std::unique_ptr<platform::ByteSink> err = platform::standard_error();
    for (const std::string& line : notes) err->write(line.data(), line.size());
    const std::unique_ptr<platform::Progress> progress =
        platform::standard_error_progress(options.progress);
    return run_on(start, *in, *out, err.get(), *progress, options);
  } catch (const std::bad_alloc&) {
    return kNoMemory;
  }
}

}  // namespace gauss
