#include "driver/loading.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "store/split_reading.h"
#include "store/system_file.h"

namespace gauss::driver {

// A negative length becomes 0, so the progress report is not given a negative total.
std::int64_t file_bytes(platform::TextFile& file) {
  return std::max<std::int64_t>(0, file.source().length());
}

Loading load_file(platform::FileSystem& files, const std::string& name, platform::ThreadPool& pool,
                  platform::Progress& progress) {
  std::unique_ptr<platform::TextFile> file = platform::open_text(files, name);
  // No file was opened, so the reason comes from the file system; later failures use the fixed
  // text in load_opened.
  if (!file) return {Loading::Status::kUnreadable, 0, nullptr, {}, files.failure()};
  return load_opened(std::move(file), pool, progress);
}

Loading load_opened(std::unique_ptr<platform::TextFile> file, platform::ThreadPool& pool,
                    platform::Progress& progress) {
  const auto unreadable = [&file] {
    return Loading{Loading::Status::kUnreadable, 0, nullptr, {},
                   platform::read_failure(file->source())};
  };
  progress.begin("counting the equations", file_bytes(*file));
  const std::optional<std::int64_t> counted = store::count_equations(*file, pool, progress);
  if (!counted) return unreadable();
  const std::int64_t equations = *counted;
  std::optional<store::System> system = store::allocate_system(equations);
  if (!system && equations <= store::kMaxEquations && pool.size() > 1) {
    // The workers' stacks back, the store may fit: the run goes on on one
    // thread, as a run on one thread would have.
    pool.stop_workers();
    system = store::allocate_system(equations);
  }
  if (!system) {
    return {Loading::Status::kNoStore, equations, nullptr, {}, {},
            {.stop = {},
             .line_count = {},
             .too_many_equations = equations > store::kMaxEquations}};
  }
  // A rewind that fails fails the reading too.
  file->rewind();
  progress.begin("reading the system", file_bytes(*file));
  bool stuck = false;
  bool lined = false;
  if (!store::read_system(*file, *system, pool, progress, store::kReadChunk, &stuck, &lined)) {
    return unreadable();
  }
  gauss::ReadNotes notes;
  // A reading that stuck is never lined: one pass finds both notes, one
  // byte at a time, which only such a file pays for.
  if (!lined && equations > 0) {
    notes = store::find_notes(file->source(), equations * (equations + 1), equations + 1, stuck);
    file->rewind();
  }
  return {Loading::Status::kLoaded, equations, std::move(file), std::move(*system), {},
          std::move(notes)};
}

}  // namespace gauss::driver
