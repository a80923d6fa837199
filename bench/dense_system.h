// The benchmarks' systems: well conditioned (strictly diagonally dominant,
// so no pivot is ever small and LAPACK's partial pivoting exchanges
// nothing), every entry a full-significand single, the same in every
// benchmark program; dense, or with zeros outside a band or blocks, as
// discretised equations give.
#ifndef GAUSS_BENCH_DENSE_SYSTEM_H_
#define GAUSS_BENCH_DENSE_SYSTEM_H_

#include <cstdint>
#include <cstring>
#include <optional>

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

// Where a system's nonzero entries lie.
enum class Family {
  kDense,
  kTridiagonal,
  kPentadiagonal,
  kBlockDiagonal,
  kSubnormal,
  kInfinite,
  kNaN,
  kPositiveNaN
};

// Blocks of the block-diagonal family, equations by equations.
constexpr std::int64_t kDiagonalBlock = 64;

inline std::optional<Family> family_named(const char* name) {
  const struct {
    const char* name;
    Family family;
  } names[] = {{"dense", Family::kDense},
               {"tridiagonal", Family::kTridiagonal},
               {"pentadiagonal", Family::kPentadiagonal},
               {"block-diagonal", Family::kBlockDiagonal},
               {"subnormal", Family::kSubnormal},
               {"infinite", Family::kInfinite},
               {"nan", Family::kNaN},
               {"positive-nan", Family::kPositiveNaN}};
  for (const auto& n : names) {
    if (std::strcmp(n.name, name) == 0) return n.family;
  }
  return std::nullopt;
}

// Equations below and above the diagonal a row of the family reaches, as
// a banded solver is told (the whole width for a dense one).
inline std::int64_t half_band(Family f, std::int64_t n) {
  switch (f) {
    case Family::kTridiagonal: return 1;
    case Family::kPentadiagonal: return 2;
    case Family::kBlockDiagonal: return kDiagonalBlock - 1;
    case Family::kDense:
    case Family::kSubnormal:
    case Family::kInfinite:
    case Family::kNaN:
    case Family::kPositiveNaN: break;
  }
  return n - 1;
}

// Entry (i, j) of the family's system, column n the right-hand side. The
// subnormal family is the dense one scaled by 2^-140: at N = 1000 every
// entry, the diagonal's near 2^-130 too, is a subnormal. The infinite one
// has an infinity of the dense entry's sign in every entry of a (its first
// step makes every entry below a NaN); the NaN ones, -NAN (the x87's
// default NaN) or +NAN everywhere.
inline float entry(Family f, std::int64_t i, std::int64_t j, std::int64_t n) {
  if (f == Family::kSubnormal) return entry(i, j, n) * 0x1p-140f;
  if (f == Family::kInfinite) {
    const float inf = __builtin_inff();
    return j == n ? entry(i, j, n) : entry(i, j, n) < 0 ? -inf : inf;
  }
  if (f == Family::kNaN) return -__builtin_nanf("");
  if (f == Family::kPositiveNaN) return __builtin_nanf("");
  const std::int64_t distance = i > j ? i - j : j - i;
  const bool held = j == n || (f == Family::kBlockDiagonal
                                   ? i / kDiagonalBlock == j / kDiagonalBlock
                                   : distance <= half_band(f, n));
  return held ? entry(i, j, n) : 0.0f;
}

}  // namespace bench

#endif  // GAUSS_BENCH_DENSE_SYSTEM_H_
