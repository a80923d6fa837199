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

// A well-mixed 64-bit value for entry (i, j), the same in every program.
inline std::uint64_t mixed(std::int64_t i, std::int64_t j, std::int64_t n) {
  std::uint64_t z = 8 + static_cast<std::uint64_t>(i * (n + 1) + j) * 0x9E3779B97F4A7C15u;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

// Off the diagonal: k / 10^6 for k in (-10^6, 10^6), as a short decimal
// of a system file would give; on it: N plus such a value.
inline std::int64_t entry_millionths(std::int64_t i, std::int64_t j, std::int64_t n) {
  const std::uint64_t z = mixed(i, j, n);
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
  kPositiveNaN,
  kDominant,
  kInteger,
  kDyadic,
  kWild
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
               {"positive-nan", Family::kPositiveNaN},
               {"dominant", Family::kDominant},
               {"integer", Family::kInteger},
               {"dyadic", Family::kDyadic},
               {"wild", Family::kWild}};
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
    case Family::kPositiveNaN:
    case Family::kDominant:
    case Family::kInteger:
    case Family::kDyadic:
    case Family::kWild: break;
  }
  return n - 1;
}

// A single of magnitude [1, 2) 2^e with a full significand from z, of
// either sign.
inline float full_significand(std::uint64_t z, int e) {
  const auto u = static_cast<std::uint32_t>(z);
  float v = 1.0f + static_cast<float>(u & 0x7FFFFF) * 0x1p-23f;
  for (; e > 0; --e) v *= 2.0f;
  for (; e < 0; ++e) v *= 0.5f;
  return (u >> 31) != 0 ? -v : v;
}

// The families whose steps sit across the single lanes' window: dominant
// (full significands of 2^-12 to 2^12 and a diagonal of 10^4 N, as the
// tests' systems), integer (-4 to 4 and a diagonal of 4 N to 4 N + 6), dyadic
// (k / 64 for k in [-64, 64] and a diagonal of a power of 2 near N), wild
// (full significands of 2^-40 to 2^20 and a diagonal of 2^22 N).
inline float generated_entry(Family f, std::int64_t i, std::int64_t j, std::int64_t n) {
  const std::uint64_t z = mixed(i, j, n);
  const int spread = static_cast<int>((z >> 32) % 61);
  float off = 0.0f;
  switch (f) {
    case Family::kDominant: off = full_significand(z, spread % 24 - 12); break;
    case Family::kInteger: off = static_cast<float>(static_cast<int>(z % 9) - 4); break;
    case Family::kDyadic: off = static_cast<float>(static_cast<int>(z % 129) - 64) / 64.0f; break;
    default: off = full_significand(z, spread - 40); break;
  }
  if (i != j || j == n) return off;
  switch (f) {
    case Family::kDominant: return 1e4f * static_cast<float>(n) + off;
    case Family::kInteger: return 4.0f * static_cast<float>(n) + static_cast<float>(i % 7);
    case Family::kDyadic: {
      float p = 1.0f;
      while (p < static_cast<float>(n)) p *= 2.0f;
      return p;
    }
    default: return 0x1p22f * static_cast<float>(n);
  }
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
  if (f == Family::kDominant || f == Family::kInteger || f == Family::kDyadic ||
      f == Family::kWild) {
    return generated_entry(f, i, j, n);
  }
  const std::int64_t distance = i > j ? i - j : j - i;
  const bool held = j == n || (f == Family::kBlockDiagonal
                                   ? i / kDiagonalBlock == j / kDiagonalBlock
                                   : distance <= half_band(f, n));
  return held ? entry(i, j, n) : 0.0f;
}

}  // namespace bench

#endif  // GAUSS_BENCH_DENSE_SYSTEM_H_
