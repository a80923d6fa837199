#include "gauss/iostreams.h"

#include <algorithm>
#include <istream>
#include <ostream>

namespace gauss {

long IstreamSource::read(unsigned char* buf, std::size_t n) {
  in_.read(reinterpret_cast<char*>(buf), static_cast<std::streamsize>(n));
  const std::streamsize got = in_.gcount();
  // A read that stops short at the end sets eofbit with failbit; failbit
  // without it, or badbit, is a stream that failed.
  if (got == 0 && n > 0 && (in_.bad() || !in_.eof())) return -1;
  return static_cast<long>(got);
}

void OstreamSink::write(const char* data, std::size_t n) {
  if (failed_) return;
  out_.write(data, static_cast<std::streamsize>(n));
  out_.flush();
  if (!out_) {
    failed_ = true;
    static constexpr char kReason[] = "the output stream failed";
    std::copy(kReason, kReason + sizeof kReason, failure_.reason);
  }
}

}  // namespace gauss
