// Opening files by name, behind an interface that tests replace.
#ifndef GAUSS_PLATFORM_FILE_SYSTEM_H_
#define GAUSS_PLATFORM_FILE_SYSTEM_H_

#include <memory>
#include <string>
#include <utility>

#include "gauss/system.h"
#include "platform/byte_source.h"
#include "platform/text_file.h"

namespace gauss::platform {

// Why a file did not open or a read of it failed: an errno value and words.
using Failure = gauss::ReadFailure;

// What the host's file systems open: a source that also keeps why its
// first read that failed did, since a failed read is not the end of a file
// and a run that meets one must say so.
class FileSource : public ByteSource {
 public:
  // That failure ({EIO, "Input/output error"}), or one with no words while
  // every read has gone through. Safe while other threads read.
  virtual Failure read_failure() const = 0;
};

// Why a read of source failed: its own failure where it keeps one (a
// FileSource), else general words with no errno.
Failure read_failure(const ByteSource& source);

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // The named file for reading, or null where it does not open or is not a
  // file that can be read from its start again: a directory, a FIFO, a
  // socket, a terminal. The null device is an empty file.
  virtual std::unique_ptr<ByteSource> open(const std::string& name) = 0;
  // Why the last open() that gave null gave it ({ENOENT, "No such file or
  // directory"}).
  const Failure& failure() const { return failure_; }

 protected:
  // What open() gives where it refuses a name, saying why.
  std::unique_ptr<ByteSource> refuse(Failure why) {
    failure_ = std::move(why);
    return nullptr;
  }

 private:
  Failure failure_ = {0, "not a file that can be read"};
};

// The host's own file system; main makes one for the whole process.
std::unique_ptr<FileSystem> native_file_system();

// Opens name in text mode; null where it does not open.
std::unique_ptr<TextFile> open_text(FileSystem& files, const std::string& name);

}  // namespace gauss::platform

#endif  // GAUSS_PLATFORM_FILE_SYSTEM_H_
