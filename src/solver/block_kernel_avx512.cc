// The AVX-512 kernel: the AVX2 kernel's steps in vectors of eight doubles.
//
// Why the bits are the AVX2 kernel's, that is the scalar kernel's: each lane
// takes the very operations an AVX2 lane takes, in the same order (the
// fused multiply-add, rounded to double as the current rounding mode says,
// with no rounding given in the instruction; the conversion to single and
// back; the lane test of block_kernel_lanes.h, and the fuller one for the
// subnormals), so each lane's doubles are those of an AVX2 lane. What
// differs is only how lanes are grouped and how the verdicts are gathered,
// and neither can change a stored bit: a block is stored only where every
// step of every lane passed, otherwise it is left untouched for the fuller
// test and then the scalar kernel, so the size of a block never enters.
// The quick test's running minimum is kept in several registers and folded
// at the end (a minimum is a minimum in any order); the fuller test's
// choice between its two verdicts, and the NaN test, are masks instead of
// vectors, each lane's the same predicate.
//
// Like the AVX2 file, only these functions are compiled for the
// instructions (by target attributes, not flags for the file);
// available_kernels() lists them only where the processor has them and the
// OS saves their registers.
#include "solver/block_kernel.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include "solver/block_kernel_lanes.h"

#define GAUSS_AVX512 __attribute__((target("avx512f,avx512dq")))

namespace solver {

namespace {

constexpr std::int64_t kLanes = 8;

// GCC 12's plain forms of these start from an undefined vector, which its
// -Wuninitialized reports; with every lane selected, the masked forms are
// the same instructions.
GAUSS_AVX512 inline __m512d widen(__m256 v) { return _mm512_maskz_cvtps_pd(0xFF, v); }
GAUSS_AVX512 inline __m256 narrow(__m512d v) { return _mm512_maskz_cvtpd_ps(0xFF, v); }
GAUSS_AVX512 inline __m512i min_u32(__m512i a, __m512i b) {
  return _mm512_maskz_min_epu32(0xFFFF, a, b);
}

// Runs the panel over a block of R rows by V vectors (8 V columns) in
// registers, as the AVX2 kernel's update_in_registers does, and stores it
// only if every step was decided; kSmall and kSpecials as there. Here the
// quick test keeps a running minimum per column of vectors, so the folds of
// one step do not wait on each other. Preconditions as there.
template <int R, int V, bool kSmall, bool kSpecials>
GAUSS_AVX512 inline bool update_in_registers(const RowGroup& group, const PanelRows& panel,
                                             std::int64_t j) {
  __m512d value[R * V];
  __mmask8 nan = 0;
  const __m512i default_nan = _mm512_set1_epi64(static_cast<long long>(lanes::kWideDefaultNaN));
  for (int r = 0; r < R; ++r) {
    for (int c = 0; c < V; ++c) {
      const __m512d v = widen(_mm256_load_ps(group.rows[r] + j + kLanes * c));
      value[r * V + c] = v;
      const __mmask8 unordered = _mm512_cmp_pd_mask(v, v, _CMP_UNORD_Q);
      if constexpr (kSpecials) {
        nan |= _mm512_mask_cmpneq_epi64_mask(unordered, _mm512_castpd_si512(v), default_nan);
      } else {
        nan |= unordered;
      }
    }
  }
  const __m512i keep = _mm512_set1_epi64(static_cast<long long>(lanes::kKeep));
  const __m512i midpoint = _mm512_set1_epi64(static_cast<long long>(lanes::kMidpoint));
  __m512i least[V];
  for (int c = 0; c < V; ++c) least[c] = _mm512_set1_epi32(-1);
  // kSmall: as in the AVX2 kernel.
  const __m512i low29 = _mm512_set1_epi64(0x1FFFFFFF);
  const __m512i magnitude = _mm512_set1_epi64(0x7FFFFFFFFFFFFFFF);
  const __m512i smallest_normal = _mm512_set1_epi64(0x3810000000000000);  // 2^-126
  const __m512d to_grid = _mm512_set1_pd(0x1p150);
  const __m512d two52 = _mm512_set1_pd(0x1p52);
  const __m512i one = _mm512_set1_epi64(1);
  __mmask8 undecided = 0;
  const double* pivot = panel.values + j;
  int p = 0;
  do {
    __m512d b[V];
    for (int c = 0; c < V; ++c) b[c] = _mm512_load_pd(pivot + kLanes * c);
    for (int r = 0; r < R; ++r) {
      const __m512d m = _mm512_set1_pd(group.multipliers[r][p]);
      for (int c = 0; c < V; ++c) {
        const __m512d d = _mm512_fnmadd_pd(b[c], m, value[r * V + c]);
        const __m512i u = _mm512_castpd_si512(d);
        if constexpr (kSmall) {
          const __m512i abs = _mm512_and_si512(u, magnitude);
          const __mmask8 small = _mm512_cmplt_epu64_mask(abs, smallest_normal);
          // From 2^-126 on, the midpoint pattern; below, an odd integer
          // |d| * 2^150.
          const __mmask8 normal_midpoint =
              _mm512_mask_cmpeq_epi64_mask(static_cast<__mmask8>(~small),
                                           _mm512_and_si512(u, low29), midpoint);
          const __m512d y = _mm512_mul_pd(_mm512_castsi512_pd(abs), to_grid);
          const __m512d t = _mm512_add_pd(y, two52);
          const __mmask8 integer =
              _mm512_mask_cmp_pd_mask(small, _mm512_sub_pd(t, two52), y, _CMP_EQ_OQ);
          const __mmask8 small_midpoint =
              _mm512_mask_test_epi64_mask(integer, _mm512_castpd_si512(t), one);
          undecided |= normal_midpoint | small_midpoint;
        } else {
          const __m512i t = _mm512_sub_epi64(_mm512_and_si512(u, keep), midpoint);
          least[c] = min_u32(least[c], t);
        }
        value[r * V + c] = widen(narrow(d));
      }
    }
    pivot += panel.stride;
  } while (++p < panel.count);
  if (nan != 0) return false;
  if constexpr (kSmall) {
    if (undecided != 0) return false;
  } else {
    for (int c = 1; c < V; ++c) least[0] = min_u32(least[0], least[c]);
    const __m512i floor = _mm512_set1_epi64(static_cast<long long>(lanes::kFloor));
    if (_mm512_cmplt_epu32_mask(least[0], floor) != 0) return false;
  }
  for (int r = 0; r < R; ++r) {
    for (int c = 0; c < V; ++c) {
      __m512d v = value[r * V + c];
      if constexpr (kSpecials) {
        v = _mm512_mask_mov_pd(v, _mm512_cmp_pd_mask(v, v, _CMP_UNORD_Q),
                               _mm512_castsi512_pd(default_nan));
      }
      _mm256_store_ps(group.rows[r] + j + kLanes * c, narrow(v));
    }
  }
  return true;
}

// One block of V vectors at column j: the quick test, the fuller one, then
// the scalar kernel, as in the AVX2 kernel.
template <int R, int V, bool kSpecials>
GAUSS_AVX512 inline void update_block(const RowGroup& group, const PanelRows& panel,
                                      std::int64_t j) {
  constexpr std::int64_t kColumns = kLanes * V;
  if ((kSpecials && j + kColumns > panel.columns) ||
      (!update_in_registers<R, V, false, kSpecials>(group, panel, j) &&
       !update_in_registers<R, V, true, true>(group, panel, j))) {
    update_block_scalar(group, panel, j, j + kColumns);
  }
}

// Blocks of 32 columns, up to 16 accumulators in the 32 registers, and one
// of 16 where the range ends on an odd cache line.
constexpr int kVectors = 4;

struct Avx512 {
  template <int R, bool kSpecials>
  GAUSS_AVX512 static void update_columns(const RowGroup& group, const PanelRows& panel,
                                          std::int64_t from, std::int64_t to) {
    std::int64_t j = from;
    for (; j + kLanes * kVectors <= to; j += kLanes * kVectors) {
      update_block<R, kVectors, kSpecials>(group, panel, j);
    }
    for (; j < to; j += 2 * kLanes) update_block<R, 2, kSpecials>(group, panel, j);
  }
};

}  // namespace

void update_block_avx512(const RowGroup& group, const PanelRows& panel, std::int64_t from,
                         std::int64_t to) {
  lanes::by_group_size<Avx512>(group, panel, from, to);
}

}  // namespace solver

#endif
