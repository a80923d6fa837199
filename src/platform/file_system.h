// Opening files by name, behind an interface that tests replace.
#ifndef GAUSS_PLATFORM_FILE_SYSTEM_H_
#define GAUSS_PLATFORM_FILE_SYSTEM_H_

#include <memory>
#include <string>
#include <utility>

#include "platform/byte_source.h"
#include "platform/text_file.h"

namespace gauss::platform {

// What the host's file systems open: a source that also keeps why its
// first read that failed did, since a failed read is not the end of a file
// and a run that meets one must say so.
class FileSource : public ByteSource {
 public:
  // The host's words for that failure ("Input/output error"), or empty
  // while every read has gone through. Safe while other threads read.
  virtual std::string read_failure() const = 0;
};

// Why a read of source failed, for a message: its own words where it keeps
// them (a FileSource), else general ones.
std::string read_failure(const ByteSource& source);

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // The named file for reading, or null where it does not open or is not a
  // file that can be read from its start again: a directory, a FIFO, a
  // socket, a terminal. The null device is an empty file.
  virtual std::unique_ptr<ByteSource> open(const std::string& name) = 0;
  // Why the last open() that gave null gave it, in the host's words for
  // the cause where it has them ("No such file or directory").
  const std::string& failure() const { return failure_; }

 protected:
  // What open() gives where it refuses a name, saying why.
  std::unique_ptr<ByteSource> refuse(std::string why) {
    failure_ = std::move(why);
    return nullptr;
  }

 private:
  std::string failure_ = "not a file that can be read";
};

// The host's own file system; main makes one for the whole process.
std::unique_ptr<FileSystem> native_file_system();

// Opens name in text mode; null where it does not open.
std::unique_ptr<TextFile> open_text(FileSystem& files, const std::string& name);

}  // namespace gauss::platform

#endif  // GAUSS_PLATFORM_FILE_SYSTEM_H_
