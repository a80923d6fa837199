// The AVX2 kernel. Only these functions are compiled for AVX2 and FMA (by
// target attributes, not by flags for the file, so no inline function of a
// header is ever emitted here for them and picked up by the rest of the
// program); available_kernels() lists them only where the processor has both.
#include "solver/block_kernel_avx2.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include "solver/block_kernel_lanes.h"

#define GAUSS_AVX2 __attribute__((target("avx2,fma")))

namespace gauss::solver {

namespace {

// A block is R rows by kVectors vectors of four doubles: 8 columns, up to
// 8 accumulators in the 16 registers.
constexpr int kVectors = 2;

// Runs the panel over the block at column j in registers and stores it
// if every step was decided by its double, as kTest tells (see
// block_kernel_lanes.h); leaves the block untouched otherwise. With
// kSpecials, the block may hold default NaNs, and every lane that ends as
// a NaN is written as the default NaN (see block_kernel_lanes.h);
// without, a NaN in the rows sends the block back. Preconditions:
// panel.count >= 1 (a loop tested at its end keeps the block in
// registers with GCC, which otherwise mirrors them on the stack at every
// step); the panel and the multipliers are finite unless kSpecials.
template <int R, lanes::Test kTest, bool kSpecials>
GAUSS_AVX2 inline lanes::Outcome update_in_registers(const RowGroup& group, const PanelRows& panel,
                                                     std::int64_t j) {
  using lanes::Test;
  __m256d value[R * kVectors];
  __m256d nan = _mm256_setzero_pd();
  const __m256i default_nan = _mm256_set1_epi64x(static_cast<long long>(lanes::kWideDefaultNaN));
  for (int r = 0; r < R; ++r) {
    for (int c = 0; c < kVectors; ++c) {
      const __m256d v = _mm256_cvtps_pd(_mm_load_ps(group.rows[r] + j + 4 * c));
      value[r * kVectors + c] = v;
      __m256d unordered = _mm256_cmp_pd(v, v, _CMP_UNORD_Q);
      if constexpr (kSpecials) {
        unordered = _mm256_andnot_pd(
            _mm256_castsi256_pd(_mm256_cmpeq_epi64(_mm256_castpd_si256(v), default_nan)),
            unordered);
      }
      nan = _mm256_or_pd(nan, unordered);
    }
  }
  const __m256i keep = _mm256_set1_epi64x(static_cast<long long>(lanes::kKeep));
  const __m256i midpoint = _mm256_set1_epi64x(static_cast<long long>(lanes::kMidpoint));
  __m256i least = _mm256_set1_epi32(-1);
  const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFF));
  __m256d largest = _mm256_setzero_pd();
  const __m256d exponent =
      _mm256_castsi256_pd(_mm256_set1_epi64x(static_cast<long long>(lanes::kExponent)));
  const __m256d smallest_normal = _mm256_set1_pd(lanes::kSmallestNormal);
  const __m256d two24 = _mm256_set1_pd(0x1p24);
  __m256d undecided = _mm256_setzero_pd();
  const double* pivot = panel.values + j;
  int p = 0;
  do {
    __m256d b[kVectors];
    for (int c = 0; c < kVectors; ++c) b[c] = _mm256_load_pd(pivot + 4 * c);
    for (int r = 0; r < R; ++r) {
      const __m256d m = _mm256_broadcast_sd(group.multipliers[r] + p);
      for (int c = 0; c < kVectors; ++c) {
        const __m256d d = _mm256_fnmadd_pd(b[c], m, value[r * kVectors + c]);
        const __m256d single = _mm256_cvtps_pd(_mm256_cvtpd_ps(d));
        if constexpr (kTest != Test::kResidue) {
          const __m256i t =
              _mm256_sub_epi64(_mm256_and_si256(_mm256_castpd_si256(d), keep), midpoint);
          least = _mm256_min_epu32(least, t);
        }
        if constexpr (kTest != Test::kPattern) {
          const __m256d residue = _mm256_and_pd(_mm256_sub_pd(d, single), magnitude);
          // The second operand where either is a NaN: a NaN residue is
          // passed over.
          largest = _mm256_max_pd(residue, largest);
          if constexpr (kTest == Test::kFull) {
            const __m256d gap = _mm256_max_pd(_mm256_and_pd(d, exponent), smallest_normal);
            undecided = _mm256_or_pd(undecided,
                                     _mm256_cmp_pd(_mm256_mul_pd(residue, two24), gap, _CMP_GE_OQ));
          }
        }
        value[r * kVectors + c] = single;
      }
    }
    pivot += panel.stride;
  } while (++p < panel.count);
  bool passed[3] = {};
  if constexpr (kTest != Test::kResidue) {
    const __m256i floor = _mm256_set1_epi64x(static_cast<long long>(lanes::kFloor));
    const __m256i lane = _mm256_cmpeq_epi32(_mm256_max_epu32(least, floor), least);
    passed[0] = _mm256_movemask_epi8(lane) == -1;
  }
  if constexpr (kTest != Test::kPattern) {
    passed[1] = _mm256_movemask_pd(_mm256_cmp_pd(largest, _mm256_set1_pd(lanes::kResidueBound),
                                                 _CMP_LT_OQ)) == 0xF;
  }
  if constexpr (kTest == Test::kFull) passed[2] = _mm256_movemask_pd(undecided) == 0;
  const lanes::Outcome outcome = lanes::outcome<kTest>(passed);
  if (!outcome.stored || _mm256_movemask_pd(nan) != 0) return {false, outcome.next};
  for (int r = 0; r < R; ++r) {
    for (int c = 0; c < kVectors; ++c) {
      __m256d v = value[r * kVectors + c];
      if constexpr (kSpecials) {
        v = _mm256_blendv_pd(v, _mm256_castsi256_pd(default_nan),
                             _mm256_cmp_pd(v, v, _CMP_UNORD_Q));
      }
      _mm_store_ps(group.rows[r] + j + 4 * c, _mm256_cvtpd_ps(v));
    }
  }
  return outcome;
}

// The blocks as lanes::update_blocks takes them.
struct Avx2 {
  static constexpr std::int64_t kBlockColumns = 4 * kVectors;

  template <int R, lanes::Test kTest, bool kSpecials>
  GAUSS_AVX2 static lanes::Outcome update_block(const RowGroup& group, const PanelRows& panel,
                                                std::int64_t j) {
    return update_in_registers<R, kTest, kSpecials>(group, panel, j);
  }
};

}  // namespace

void update_block_avx2(const RowGroup& group, const PanelRows& panel, std::int64_t from,
                       std::int64_t to) {
  lanes::by_group_size<Avx2>(group, panel, from, to);
}

}  // namespace gauss::solver

#endif
