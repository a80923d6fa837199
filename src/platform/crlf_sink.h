// Output in DOS text mode: every line feed goes out as a carriage return and
// a line feed, as the old console wrote it. For hosts whose own line end is
// CR LF (Windows); elsewhere line feeds go out alone.
#ifndef GAUSS_PLATFORM_CRLF_SINK_H_
#define GAUSS_PLATFORM_CRLF_SINK_H_

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/byte_source.h"

namespace gauss::platform {

class CrlfSink : public ByteSink {
 public:
  explicit CrlfSink(std::unique_ptr<ByteSink> target);

  // Everything written has reached the target when write returns, in
  // pieces of at most kPiece bytes.
  void write(const char* data, std::size_t n) override;
  // The target's first failure.
  const WriteFailure* failure() const override { return target_->failure(); }

  static constexpr std::size_t kPiece = std::size_t{1} << 16;

 private:
  void append(const char* data, std::size_t n);
  void drain();

  std::unique_ptr<ByteSink> target_;
  std::vector<char> piece_;
  std::size_t used_ = 0;
};

}  // namespace gauss::platform

#endif  // GAUSS_PLATFORM_CRLF_SINK_H_
