// What the fuzz targets share: a check that stops at once with a report,
// so libFuzzer keeps the input that broke it.
#ifndef GAUSS_TESTS_FUZZ_FUZZ_CHECK_H_
#define GAUSS_TESTS_FUZZ_FUZZ_CHECK_H_

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

#define FUZZ_CHECK(condition)                                                        \
  do {                                                                               \
    if (!(condition)) {                                                              \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                  \
    }                                                                                \
  } while (0)

namespace fuzz {

// The first byte picks the largest read a source serves, so blocks end
// anywhere: 1 to 128 bytes, or whole blocks at once.
inline std::size_t chunk_of(unsigned char first) {
  return first < 128 ? std::size_t{first} + 1 : std::size_t{1} << 20;
}

// The content that DOS text mode leaves of bytes: carriage returns dropped,
// nothing from the first 0x1A on. Written plainly, as a second opinion.
inline std::string text_mode(const std::string& bytes) {
  std::string content;
  for (const char c : bytes) {
    if (c == '\x1a') break;
    if (c != '\r') content.push_back(c);
  }
  return content;
}

}  // namespace fuzz

#endif  // GAUSS_TESTS_FUZZ_FUZZ_CHECK_H_
