#include <memory>
#include <new>

#include "driver/run.h"
#include "platform/allocator.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/progress.h"

int main() {
  // Before any file opens, so none can become standard output.
  platform::claim_standard_streams();
  platform::tune_allocator_for_limits();
  try {
    const std::unique_ptr<platform::ByteSource> in = platform::standard_input();
    const std::unique_ptr<platform::ByteSink> out = platform::standard_output();
    const std::unique_ptr<platform::ByteSink> err = platform::standard_error();
    platform::Console console(in.get(), out.get(), err.get());
    const std::unique_ptr<platform::FileSystem> files = platform::native_file_system();
    const std::unique_ptr<platform::Progress> progress = platform::standard_error_progress();
    return driver::run(console, *files, *progress);
  } catch (const std::bad_alloc&) {
    // The console itself did not fit: nothing has been written yet.
    return driver::kNoMemory;
  }
}
