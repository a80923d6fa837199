#include "platform/text_file.h"

#include <cstring>

namespace platform {

namespace {
constexpr std::size_t kBlockSize = std::size_t{1} << 20;
constexpr unsigned char kCtrlZ = 0x1A;
constexpr unsigned char kCr = 0x0D;
}  // namespace

TextFile::TextFile(std::unique_ptr<ByteSource> source)
    : source_(std::move(source)), block_(kBlockSize) {
  next_ = limit_ = block_.data();
}

bool TextFile::fill() {
  if (next_ != limit_) return true;
  unsigned char* const base = block_.data();
  std::size_t n = 0;
  // A block of nothing but carriage returns filters to nothing: read on.
  while (n == 0) {
    if (ended_ || error_) {
      eof_ = true;
      next_ = limit_ = base;
      return false;
    }
    const long got = source_->read(base, block_.size());
    if (got <= 0) {
      if (got < 0) error_ = true;
      ended_ = true;
      continue;
    }
    n = static_cast<std::size_t>(got);
    if (auto* z = static_cast<unsigned char*>(std::memchr(base, kCtrlZ, n))) {
      n = static_cast<std::size_t>(z - base);
      ended_ = true;
    }
    if (auto* cr = static_cast<unsigned char*>(std::memchr(base, kCr, n))) {
      unsigned char* out = cr;
      for (const unsigned char* in = cr; in != base + n; ++in) {
        if (*in != kCr) *out++ = *in;
      }
      n = static_cast<std::size_t>(out - base);
    }
  }
  next_ = base;
  limit_ = base + n;
  return true;
}

void TextFile::rewind() {
  next_ = limit_ = block_.data();
  ended_ = eof_ = error_ = false;
  if (!source_->rewind()) ended_ = true;
}

}  // namespace platform
