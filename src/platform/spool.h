// A stream kept whole so that it can be read as a file: standard input as
// the system file (gauss -), which a run reads twice. The first bytes stay
// in memory, the rest go to a temporary file the host removes once closed.
#ifndef GAUSS_PLATFORM_SPOOL_H_
#define GAUSS_PLATFORM_SPOOL_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/byte_source.h"
#include "platform/file_system.h"

namespace gauss::platform {

// A file of the host's that only this process sees, removed when closed.
class TemporaryFile {
 public:
  virtual ~TemporaryFile() = default;
  // Appends n bytes; false, with the host's cause in *why, where it cannot.
  virtual bool append(const unsigned char* data, std::size_t n, Failure* why) = 0;
  // As ByteSource::read_at; safe while other threads read.
  virtual long read_at(std::uint64_t offset, unsigned char* buf, std::size_t n) = 0;
  // Why the first read that failed did, or one with no words.
  virtual Failure read_failure() const = 0;
};

// A new temporary file (in TMPDIR or the host's place for them); null, with
// why, where none can be made.
std::unique_ptr<TemporaryFile> make_temporary_file(Failure* why);

class Spool {
 public:
  // Bytes kept in memory before the rest goes to a temporary file.
  static constexpr std::size_t kMemory = std::size_t{64} << 20;

  // Takes in to its end: up to memory bytes into memory (fewer where memory
  // runs short), the rest into a temporary file. Null, with why, where a
  // read of in fails or the temporary file cannot be made or written.
  static std::shared_ptr<Spool> take(ByteSource& in, Failure* why,
                                     std::size_t memory = kMemory);

  std::int64_t length() const { return static_cast<std::int64_t>(head_.size()) + tail_length_; }

  // As ByteSource::read_at, and FileSource::read_failure; safe while other
  // threads read.
  long read_at(std::uint64_t offset, unsigned char* buf, std::size_t n);
  Failure read_failure() const;

  // A source over the spool from its first byte, as over a file that was
  // opened: several may read at once, each from its own place.
  static std::unique_ptr<FileSource> open(std::shared_ptr<Spool> spool);

 private:
  Spool() = default;

  std::vector<unsigned char> head_;
  std::unique_ptr<TemporaryFile> tail_;  // null where everything fitted
  std::int64_t tail_length_ = 0;
};

// The file system with standard input as the file named "-": in, spooled
// at its first opening, served again at every later one. Other names are
// files's.
std::unique_ptr<FileSystem> with_input_as_dash(FileSystem& files, ByteSource& in);

}  // namespace gauss::platform

#endif  // GAUSS_PLATFORM_SPOOL_H_
