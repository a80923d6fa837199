#include "platform/text_file.h"

#include <cstring>

namespace gauss::platform {

namespace {
constexpr unsigned char kCtrlZ = 0x1A;
constexpr unsigned char kCr = 0x0D;
}  // namespace

std::size_t text_mode_content(unsigned char* p, std::size_t n, bool* ctrl_z) {
  *ctrl_z = false;
  if (auto* z = static_cast<unsigned char*>(std::memchr(p, kCtrlZ, n))) {
    n = static_cast<std::size_t>(z - p);
    *ctrl_z = true;
  }
  if (auto* cr = static_cast<unsigned char*>(std::memchr(p, kCr, n))) {
    unsigned char* out = cr;
    for (const unsigned char* in = cr; in != p + n; ++in) {
      if (*in != kCr) *out++ = *in;
    }
    n = static_cast<std::size_t>(out - p);
  }
  return n;
}

TextFile::TextFile(std::unique_ptr<ByteSource> source, std::size_t bytes)
    : source_(std::move(source)), block_(bytes) {
  next_ = limit_ = block();
}

bool TextFile::fill() {
  if (next_ != limit_) return true;
  unsigned char* const base = block();
  std::size_t n = 0;
  // A block of nothing but carriage returns filters to nothing: read on.
  while (n == 0) {
    if (ended_ || error_) {
      next_ = limit_ = base;
      return false;
    }
    fresh_ = false;
    const long got = source_->read(base, block_.size());
    if (got <= 0) {
      if (got < 0) error_ = true;
      ended_ = true;
      continue;
    }
    bytes_read_ += static_cast<std::uint64_t>(got);
    n = text_mode_content(base, static_cast<std::size_t>(got), &ctrl_z_);
    ended_ = ctrl_z_;
  }
  next_ = base;
  limit_ = base + n;
  return true;
}

void TextFile::rewind() {
  next_ = limit_ = block();
  ended_ = ctrl_z_ = error_ = false;
  fresh_ = true;
  bytes_read_ = 0;
  // Reading on from wherever the source stands would miss the start: it is
  // a read error, and no reader may take the file from its offsets either.
  if (!source_->rewind()) {
    error_ = true;
    fresh_ = false;
  }
}

}  // namespace gauss::platform
