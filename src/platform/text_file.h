// A file opened for reading in DOS text mode: every carriage return is
// dropped wherever it stands, and a byte 0x1A ends the content for good.
// Reads go through large blocks; scanners use the block window directly.
#ifndef GAUSS_PLATFORM_TEXT_FILE_H_
#define GAUSS_PLATFORM_TEXT_FILE_H_

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/allocator.h"
#include "platform/byte_source.h"

namespace gauss::platform {

// The text-mode content of raw bytes p[0..n), made in place: carriage
// returns dropped, the rest cut at the first 0x1A. Returns the content's
// length; *ctrl_z tells whether a 0x1A cut it.
std::size_t text_mode_content(unsigned char* p, std::size_t n, bool* ctrl_z);

class TextFile {
 public:
  static constexpr std::size_t kDefaultBlock = std::size_t{1} << 20;

  // Precondition: block > 0.
  explicit TextFile(std::unique_ptr<ByteSource> source, std::size_t block = kDefaultBlock);

  // The unread part of the current block, for scanners that walk it with a
  // pointer: take characters by advancing next(); when it reaches limit(),
  // call fill() for the next block.
  const unsigned char* next() const { return next_; }
  const unsigned char* limit() const { return limit_; }
  void advance_to(const unsigned char* p) { next_ = p; }

  // Loads the next block once the current one is used up. False at the end
  // of the content, or on a read error.
  bool fill();

  // Raw bytes taken from the source since it was opened or rewound, a
  // block at a time: how far a pass over the file has come.
  std::uint64_t bytes_read() const { return bytes_read_; }

  // A read has failed: the content ended there.
  bool error() const { return error_; }
  // A 0x1A has ended the content.
  bool met_ctrl_z() const { return ctrl_z_; }

  // Back to the first byte, clearing the error indicator; where the source
  // cannot go back, the error indicator is set instead and nothing more is
  // read.
  void rewind();

  // For readers that split the file and read its parts at their offsets
  // (source().length() >= 0) instead of through this stream.
  ByteSource& source() { return *source_; }
  // Nothing has been read from the source since it was opened or rewound.
  bool fresh() const { return fresh_; }

 private:
  unsigned char* block() const { return reinterpret_cast<unsigned char*>(block_.data()); }

  std::unique_ptr<ByteSource> source_;
  // A mapping of its own, as a reader that splits the file makes as many
  // blocks as fit; its pages are untouched until a read fills them, so a
  // small file takes no more of a large block than it fills.
  MappedBlock block_;
  const unsigned char* next_ = nullptr;
  const unsigned char* limit_ = nullptr;
  bool ended_ = false;  // a 0x1A or the source's end was met: nothing more is read
  bool ctrl_z_ = false;
  bool error_ = false;
  bool fresh_ = true;
  std::uint64_t bytes_read_ = 0;
};

}  // namespace gauss::platform

#endif  // GAUSS_PLATFORM_TEXT_FILE_H_
