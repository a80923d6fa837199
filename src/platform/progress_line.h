// The progress line of a run as text on a terminal: "\r", the phase and its
// percentage, rewritten in place and wiped with blanks at the end.
#ifndef GAUSS_PLATFORM_PROGRESS_LINE_H_
#define GAUSS_PLATFORM_PROGRESS_LINE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "gauss/progress.h"
#include "platform/byte_source.h"

namespace gauss::platform {

class ProgressLine : public gauss::ProgressListener {
 public:
  explicit ProgressLine(std::unique_ptr<ByteSink> line) : line_(std::move(line)) {}

  // Room for the line of phase, made before its show: show may come on a
  // worker, which must not allocate (its memory may be short, or it may
  // start an allocator arena of its own).
  void make_room(std::string_view phase);

  // "\r", the phase, then " NN%" where total is not 0, with blanks over
  // what is left of a longer line before it; one write.
  void show(std::string_view phase, std::int64_t done, std::int64_t total) override;
  // A line of blanks between two "\r" where a line shows; one write.
  void clear() override;

 private:
  std::unique_ptr<ByteSink> line_;
  std::size_t width_ = 0;  // characters of the line on screen
  std::string text_;       // the line being written
};

}  // namespace gauss::platform

#endif  // GAUSS_PLATFORM_PROGRESS_LINE_H_
