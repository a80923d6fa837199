// Byte sources and sinks in memory, for driving the platform layer in tests.
#ifndef GAUSS_TESTS_SUPPORT_MEMORY_SOURCE_H_
#define GAUSS_TESTS_SUPPORT_MEMORY_SOURCE_H_

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "platform/byte_source.h"
#include "platform/text_file.h"

namespace testing_support {

// Serves a string, at most chunk bytes per read, so tests can put block
// boundaries anywhere.
class MemorySource : public platform::ByteSource {
 public:
  explicit MemorySource(std::string bytes, std::size_t chunk = 1 << 20)
      : bytes_(std::move(bytes)), chunk_(chunk) {}
  long read(unsigned char* buf, std::size_t n) override {
    const std::size_t k = std::min({n, chunk_, bytes_.size() - pos_});
    std::memcpy(buf, bytes_.data() + pos_, k);
    pos_ += k;
    return static_cast<long>(k);
  }
  bool rewind() override {
    pos_ = 0;
    return true;
  }

 private:
  std::string bytes_;
  std::size_t chunk_;
  std::size_t pos_ = 0;
};

inline std::unique_ptr<platform::TextFile> text_file(std::string bytes,
                                                     std::size_t chunk = 1 << 20) {
  return std::make_unique<platform::TextFile>(
      std::make_unique<MemorySource>(std::move(bytes), chunk));
}

class StringSink : public platform::ByteSink {
 public:
  void write(const char* data, std::size_t n) override { text.append(data, n); }
  std::string text;
};

}  // namespace testing_support

#endif  // GAUSS_TESTS_SUPPORT_MEMORY_SOURCE_H_
