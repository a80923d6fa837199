// Opening files by name, behind an interface that tests can replace.
#ifndef GAUSS_PLATFORM_FILE_SYSTEM_H_
#define GAUSS_PLATFORM_FILE_SYSTEM_H_

#include <memory>
#include <string>

#include "platform/byte_source.h"
#include "platform/text_file.h"

namespace platform {

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // The named file for reading, or null where it does not open or is not a
  // file that can be read (a directory, say).
  virtual std::unique_ptr<ByteSource> open(const std::string& name) = 0;
};

// The process-wide file system: the real one unless a test installed another.
FileSystem& file_system();
// Installs fs (not owned) in place of the real file system; null restores it.
void set_file_system(FileSystem* fs);

// Opens name in text mode through file_system(); null where it does not open.
std::unique_ptr<TextFile> open_text(const std::string& name);

// A byte source over an open descriptor, which it owns and closes.
std::unique_ptr<ByteSource> fd_source(int fd);

}  // namespace platform

#endif  // GAUSS_PLATFORM_FILE_SYSTEM_H_
