// Byte sources and sinks in memory, for driving the platform layer in tests.
#ifndef GAUSS_TESTS_SUPPORT_MEMORY_SOURCE_H_
#define GAUSS_TESTS_SUPPORT_MEMORY_SOURCE_H_

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/byte_source.h"
#include "platform/text_file.h"

namespace gauss::testing_support {

// Serves a string, at most chunk bytes per read, so tests can put block
// boundaries anywhere. Like a file on disk, it also reads at offsets.
class MemorySource : public platform::ByteSource {
 public:
  explicit MemorySource(std::string bytes, std::size_t chunk = 1 << 20)
      : bytes_(std::move(bytes)), chunk_(chunk) {}
  long read(unsigned char* buf, std::size_t n) override {
    const long k = read_at(pos_, buf, n);
    pos_ += static_cast<std::size_t>(k);
    return k;
  }
  bool rewind() override {
    pos_ = 0;
    return true;
  }
  std::int64_t length() const override { return static_cast<std::int64_t>(bytes_.size()); }
  long read_at(std::uint64_t offset, unsigned char* buf, std::size_t n) override {
    if (offset >= bytes_.size()) return 0;
    const std::size_t k = std::min({n, chunk_, bytes_.size() - static_cast<std::size_t>(offset)});
    std::memcpy(buf, bytes_.data() + offset, k);
    return static_cast<long>(k);
  }

 private:
  std::string bytes_;
  std::size_t chunk_;
  std::size_t pos_ = 0;
};

// Serves its bytes, then fails on the read after them.
class BreakingSource : public MemorySource {
 public:
  using MemorySource::MemorySource;
  long read(unsigned char* buf, std::size_t n) override {
    const long got = MemorySource::read(buf, n);
    return got == 0 ? -1 : got;
  }
};

inline std::unique_ptr<platform::TextFile> text_file(std::string bytes,
                                                     std::size_t chunk = 1 << 20) {
  return std::make_unique<platform::TextFile>(
      std::make_unique<MemorySource>(std::move(bytes), chunk));
}

// What is left of a text file's content, taken to its end.
inline std::string rest_of(platform::TextFile& in) {
  std::string rest;
  while (in.fill()) {
    rest.append(reinterpret_cast<const char*>(in.next()),
                static_cast<std::size_t>(in.limit() - in.next()));
    in.advance_to(in.limit());
  }
  return rest;
}

// The next character of a text file's content, left in place; -1 at its end.
inline int next_char(platform::TextFile& in) { return in.fill() ? *in.next() : -1; }

// The next character, taken; -1 at the end.
inline int take_char(platform::TextFile& in) {
  const int c = next_char(in);
  if (c >= 0) in.advance_to(in.next() + 1);
  return c;
}

class StringSink : public platform::ByteSink {
 public:
  void write(const char* data, std::size_t n) override { text.append(data, n); }
  std::string text;
};

// Takes the first room bytes written, then fails as a full device would,
// or as a pipe whose reader has gone.
class FailingSink : public platform::ByteSink {
 public:
  explicit FailingSink(std::size_t room, bool reader_gone = false) : room_(room) {
    failure_.reader_gone = reader_gone;
    std::strcpy(failure_.reason, reader_gone ? "Broken pipe" : "No space left on device");
  }
  void write(const char* data, std::size_t n) override {
    if (failed_) {
      ++late_writes;
      return;
    }
    const std::size_t k = std::min(n, room_ - text.size());
    text.append(data, k);
    failed_ = k < n;
  }
  const platform::WriteFailure* failure() const override { return failed_ ? &failure_ : nullptr; }

  std::string text;
  int late_writes = 0;  // tried after the failure

 private:
  std::size_t room_;
  bool failed_ = false;
  platform::WriteFailure failure_;
};

// Keeps each write apart, in a list its owner holds (which may outlive it).
class WritesSink : public platform::ByteSink {
 public:
  explicit WritesSink(std::vector<std::string>* writes) : writes_(writes) {}
  void write(const char* data, std::size_t n) override { writes_->emplace_back(data, n); }

 private:
  std::vector<std::string>* writes_;
};

}  // namespace gauss::testing_support

#endif  // GAUSS_TESTS_SUPPORT_MEMORY_SOURCE_H_
