/*
 * Expands line feeds to CR LF while copying text into a fixed piece, which goes to the target when
 * it is full and at the end of each write.
 */
#include "platform/crlf_sink.h"

#include <algorithm>
#include <cstring>

namespace gauss::platform {

CrlfSink::CrlfSink(std::unique_ptr<ByteSink> target)
    : target_(std::move(target)), piece_(kPiece) {}

void CrlfSink::write(const char* data, std::size_t n) {
  const char* const end = data + n;
  while (data < end) {
    const void* lf = std::memchr(data, '\n', static_cast<std::size_t>(end - data));
    const char* const line_end = lf ? static_cast<const char*>(lf) : end;
    append(data, static_cast<std::size_t>(line_end - data));
    // No line feed was left, so the tail just copied gets no line end.
    if (line_end == end) break;
    append("\r\n", 2);
    data = line_end + 1;
  }
  drain();
}

void CrlfSink::append(const char* data, std::size_t n) {
  while (n > 0) {
    // A CR may fill one piece and its LF start the next.
    if (used_ == piece_.size()) drain();
    const std::size_t k = std::min(n, piece_.size() - used_);
    std::memcpy(piece_.data() + used_, data, k);
    used_ += k;
    data += k;
    n -= k;
  }
}

void CrlfSink::drain() {
  if (used_ > 0) target_->write(piece_.data(), used_);
  used_ = 0;
}

}  // namespace gauss::platform
