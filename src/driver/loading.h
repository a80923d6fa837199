// A system file opened by name, counted and read into its store: the
// loading the dialogue repeats for each typed name, and the library's
// reading of a file.
#ifndef GAUSS_DRIVER_LOADING_H_
#define GAUSS_DRIVER_LOADING_H_

#include <cstdint>
#include <memory>
#include <string>

#include "gauss/system.h"
#include "platform/file_system.h"
#include "platform/progress.h"
#include "platform/text_file.h"
#include "platform/thread_pool.h"
#include "store/system.h"

namespace gauss::driver {

struct Loading {
  enum class Status {
    kLoaded,
    // Does not open, or fails at its rewind or in its reading: as good as
    // a name that does not open, or the numbers would be lost unseen.
    kUnreadable,
    kNoStore,  // the store for its equations cannot be made
  };
  Status status;
  std::int64_t equations;  // as counted; 0 where kUnreadable
  std::unique_ptr<platform::TextFile> file;  // where kLoaded: still open
  store::System system;                      // where kLoaded
  platform::Failure failure;  // where kUnreadable: why
  // Where kLoaded or kNoStore: what the reading noticed.
  gauss::ReadNotes notes = {};
};

// The file's bytes, for the progress of a pass over it (0 where unknown).
std::int64_t file_bytes(platform::TextFile& file);

// Opens name, counts its equations, makes the store and reads the system
// into it, reporting each pass to progress.
Loading load_file(platform::FileSystem& files, const std::string& name, platform::ThreadPool& pool,
                  platform::Progress& progress);

// The same from a file opened already.
Loading load_opened(std::unique_ptr<platform::TextFile> file, platform::ThreadPool& pool,
                    platform::Progress& progress);

}  // namespace gauss::driver

#endif  // GAUSS_DRIVER_LOADING_H_
