// The bit pattern of a single, for comparing results exactly, and the
// single of a bit pattern.
#ifndef GAUSS_TESTS_SUPPORT_BITS_H_
#define GAUSS_TESTS_SUPPORT_BITS_H_

#include <bit>
#include <cstdint>

namespace gauss::testing_support {

inline std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }
inline float single(std::uint32_t u) { return std::bit_cast<float>(u); }

}  // namespace gauss::testing_support

#endif  // GAUSS_TESTS_SUPPORT_BITS_H_
