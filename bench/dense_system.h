// The benchmarks' systems: dense and well conditioned (strictly diagonally
// dominant, so no pivot is ever small and LAPACK's partial pivoting
// exchanges nothing), every entry a full-significand single, the same in
// every benchmark program.
#ifndef GAUSS_BENCH_DENSE_SYSTEM_H_
#define GAUSS_BENCH_DENSE_SYSTEM_H_

#include <cstdint>

namespace bench {

// Off the diagonal: k / 10^6 for k in (-10^6, 10^6), as a short decimal
// of a system file would give; on it: N plus such a value.
inline std::int64_t entry_millionths(std::int64_t i, std::int64_t j, std::int64_t n) {
  std::uint64_t z = 8 + static_cast<std::uint64_t>(i * (n + 1) + j) * 0x9E3779B97F4A7C15u;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  z ^= z >> 31;
  const auto k = static_cast<std::int64_t>(z % 1999999) - 999999;
  // In 64 bits: N * 10^6 passes 2^31 from N = 2148 on.
  return i == j ? n * 1000000 + k : k;
}

// Column n is the right-hand side.
inline float entry(std::int64_t i, std::int64_t j, std::int64_t n) {
  return static_cast<float>(static_cast<double>(entry_millionths(i, j, n)) / 1e6);
}

}  // namespace bench

#endif  // GAUSS_BENCH_DENSE_SYSTEM_H_
