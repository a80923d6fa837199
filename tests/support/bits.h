// The bit pattern of a single, for comparing results exactly, and the
// single of a bit pattern; the patterns of a vector of singles.
#ifndef GAUSS_TESTS_SUPPORT_BITS_H_
#define GAUSS_TESTS_SUPPORT_BITS_H_

#include <bit>
#include <cstdint>
#include <vector>

namespace gauss::testing_support {

inline std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }
inline float single(std::uint32_t u) { return std::bit_cast<float>(u); }
inline std::vector<std::uint32_t> bits_of(const std::vector<float>& v) {
  std::vector<std::uint32_t> b;
  for (const float f : v) b.push_back(bits(f));
  return b;
}

}  // namespace gauss::testing_support

#endif  // GAUSS_TESTS_SUPPORT_BITS_H_
