// A sink for long outputs: counts every byte, keeps the first ones, and
// lets another thread see the count as it grows.
#ifndef GAUSS_TESTS_SUPPORT_COUNTING_SINK_H_
#define GAUSS_TESTS_SUPPORT_COUNTING_SINK_H_

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <string>

#include "platform/byte_source.h"

namespace gauss::testing_support {

class CountingSink : public platform::ByteSink {
 public:
  static constexpr std::size_t kKept = std::size_t{1} << 16;

  void write(const char* data, std::size_t n) override {
    text.append(data, std::min(n, kKept - std::min(kKept, text.size())));
    bytes.fetch_add(n, std::memory_order_release);
  }

  std::string text;  // the first kKept bytes
  std::atomic<std::size_t> bytes{0};
};

}  // namespace gauss::testing_support

#endif  // GAUSS_TESTS_SUPPORT_COUNTING_SINK_H_
