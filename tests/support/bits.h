// The bit pattern of a single, for comparing results exactly.
#ifndef GAUSS_TESTS_SUPPORT_BITS_H_
#define GAUSS_TESTS_SUPPORT_BITS_H_

#include <bit>
#include <cstdint>

namespace testing_support {

inline std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

}  // namespace testing_support

#endif  // GAUSS_TESTS_SUPPORT_BITS_H_
