// The AVX2 kernel. Only these functions are compiled for AVX2 and FMA (by
// target attributes, not by flags for the file, so no inline function of a
// header is ever emitted here for them and picked up by the rest of the
// program); available_kernels() lists them only where the processor has both.
#include "solver/block_kernel.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include "solver/block_kernel_lanes.h"

#define GAUSS_AVX2 __attribute__((target("avx2,fma")))

namespace solver {

namespace {

// A block is R rows by kVectors vectors of four doubles: 8 columns, up to
// 8 accumulators in the 16 registers.
constexpr int kVectors = 2;
constexpr std::int64_t kBlockColumns = 4 * kVectors;

// Runs the panel over one block in registers and stores it if every step
// was decided by its double (see block_kernel_lanes.h); leaves the block
// untouched and returns false otherwise. With kSmall, the test covers the
// results below 2^-126 too, at a few more operations a step: there a
// double decides unless it is an odd multiple of 2^-150 (a midpoint of the
// subnormals' grid), that is unless |d| * 2^150 (exact, below 2^24) is an
// odd integer, which adding 2^52 shows: the sum is exact for an integer,
// and its last bit is the integer's. With kSpecials, the block may hold
// default NaNs, and every lane that ends as a NaN is written as the
// default NaN (see block_kernel_lanes.h); without, a NaN in the rows sends
// the block back. Preconditions: panel.count >= 1 (a loop tested at its
// end keeps the block in registers with GCC, which otherwise mirrors them
// on the stack at every step); the panel and the multipliers are finite
// unless kSpecials.
template <int R, bool kSmall, bool kSpecials>
GAUSS_AVX2 inline bool update_in_registers(const RowGroup& group, const PanelRows& panel,
                                           std::int64_t j) {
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
  // kSmall: the pattern of a midpoint from 2^-126 on, and what marks one.
  const __m256i low29 = _mm256_set1_epi64x(0x1FFFFFFF);
  const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFF));
  const __m256i smallest_normal = _mm256_set1_epi64x(0x3810000000000000);  // 2^-126
  const __m256d to_grid = _mm256_set1_pd(0x1p150);
  const __m256d two52 = _mm256_set1_pd(0x1p52);
  const __m256i one = _mm256_set1_epi64x(1);
  __m256i undecided = _mm256_setzero_si256();
  const double* pivot = panel.values + j;
  int p = 0;
  do {
    __m256d b[kVectors];
    for (int c = 0; c < kVectors; ++c) b[c] = _mm256_load_pd(pivot + 4 * c);
    for (int r = 0; r < R; ++r) {
      const __m256d m = _mm256_broadcast_sd(group.multipliers[r] + p);
      for (int c = 0; c < kVectors; ++c) {
        const __m256d d = _mm256_fnmadd_pd(b[c], m, value[r * kVectors + c]);
        if constexpr (kSmall) {
          const __m256i u = _mm256_castpd_si256(d);
          const __m256d abs = _mm256_and_pd(d, magnitude);
          const __m256i small = _mm256_cmpgt_epi64(smallest_normal, _mm256_castpd_si256(abs));
          const __m256i normal_midpoint =
              _mm256_cmpeq_epi64(_mm256_and_si256(u, low29), midpoint);
          const __m256d y = _mm256_mul_pd(abs, to_grid);
          const __m256d t = _mm256_add_pd(y, two52);
          const __m256i integer =
              _mm256_castpd_si256(_mm256_cmp_pd(_mm256_sub_pd(t, two52), y, _CMP_EQ_OQ));
          const __m256i odd =
              _mm256_cmpeq_epi64(_mm256_and_si256(_mm256_castpd_si256(t), one), one);
          const __m256i small_midpoint = _mm256_and_si256(integer, odd);
          undecided = _mm256_or_si256(
              undecided, _mm256_blendv_epi8(normal_midpoint, small_midpoint, small));
        } else {
          const __m256i t =
              _mm256_sub_epi64(_mm256_and_si256(_mm256_castpd_si256(d), keep), midpoint);
          least = _mm256_min_epu32(least, t);
        }
        value[r * kVectors + c] = _mm256_cvtps_pd(_mm256_cvtpd_ps(d));
      }
    }
    pivot += panel.stride;
  } while (++p < panel.count);
  if constexpr (kSmall) {
    if (!_mm256_testz_si256(undecided, undecided) || _mm256_movemask_pd(nan) != 0) return false;
  } else {
    const __m256i floor = _mm256_set1_epi64x(static_cast<long long>(lanes::kFloor));
    const __m256i passed = _mm256_cmpeq_epi32(_mm256_max_epu32(least, floor), least);
    if (_mm256_movemask_epi8(passed) != -1 || _mm256_movemask_pd(nan) != 0) return false;
  }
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
  return true;
}

struct Avx2 {
  template <int R, bool kSpecials>
  GAUSS_AVX2 static void update_columns(const RowGroup& group, const PanelRows& panel,
                                        std::int64_t from, std::int64_t to) {
    for (std::int64_t j = from; j < to; j += kBlockColumns) {
      // A block the quick test gives up on tries the fuller one, which
      // blocks among the subnormals, and with default NaNs, pass, before
      // the scalar kernel. Padding times a multiplier that is not finite
      // would not stay zero: the scalar kernel takes a block that reaches it.
      if ((kSpecials && j + kBlockColumns > panel.columns) ||
          (!update_in_registers<R, false, kSpecials>(group, panel, j) &&
           !update_in_registers<R, true, true>(group, panel, j))) {
        update_block_scalar(group, panel, j, j + kBlockColumns);
      }
    }
  }
};

}  // namespace

void update_block_avx2(const RowGroup& group, const PanelRows& panel, std::int64_t from,
                       std::int64_t to) {
  lanes::by_group_size<Avx2>(group, panel, from, to);
}

}  // namespace solver

#endif
