// The AVX-512 kernel: the AVX2 kernel's steps in vectors of eight doubles.
//
// Why the bits are the AVX2 kernel's, that is the scalar kernel's: each lane
// takes the very operations an AVX2 lane takes, in the same order (the
// fused multiply-add, rounded to double as the current rounding mode says,
// with no rounding given in the instruction; the conversion to single and
// back; the pattern, residue and full tests of block_kernel_lanes.h), so
// each lane's doubles are those of an AVX2 lane. What differs is only how
// lanes are grouped and how the verdicts are gathered, and neither can
// change a stored bit: a block is stored only where every step of every
// lane passed the pass's test, otherwise it is left untouched for the full
// test and then the scalar kernel, so the size of a block never enters.
// The running minimum and maximum are kept in several registers and folded
// at the end (a minimum or a maximum of values none of which is a NaN is
// the same in any order); the full test's verdict and the NaN test are
// masks instead of vectors, each lane's the same predicate.
//
// Like the AVX2 file, only these functions are compiled for the
// instructions (by target attributes, not flags for the file);
// available_kernels() lists them only where the processor has them and the
// OS saves their registers.
#include "solver/block_kernel_avx512.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include "solver/block_kernel_lanes.h"

#define GAUSS_AVX512 __attribute__((target("avx512f,avx512dq")))

namespace gauss::solver {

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
// b where either is a NaN, as the instruction gives its second operand.
GAUSS_AVX512 inline __m512d max_pd(__m512d a, __m512d b) { return _mm512_maskz_max_pd(0xFF, a, b); }

// Runs the panel over a block of R rows by V vectors (8 V columns) in
// registers, as the AVX2 kernel's update_in_registers does, and stores it
// only if every step was decided as kTest tells; kSpecials as there. Here
// the pattern and residue tests keep a running minimum or maximum per
// column of vectors, so the folds of one step do not wait on each other.
// Preconditions as there.
template <int R, int V, lanes::Test kTest, bool kSpecials>
GAUSS_AVX512 inline lanes::Outcome update_in_registers(const RowGroup& group,
                                                       const PanelRows& panel, std::int64_t j) {
  using lanes::Test;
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
  __m512d largest[V];
  for (int c = 0; c < V; ++c) {
    least[c] = _mm512_set1_epi32(-1);
    largest[c] = _mm512_setzero_pd();
  }
  const __m512d magnitude = _mm512_castsi512_pd(_mm512_set1_epi64(0x7FFFFFFFFFFFFFFF));
  const __m512d exponent =
      _mm512_castsi512_pd(_mm512_set1_epi64(static_cast<long long>(lanes::kExponent)));
  const __m512d smallest_normal = _mm512_set1_pd(lanes::kSmallestNormal);
  const __m512d two24 = _mm512_set1_pd(0x1p24);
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
        const __m512d single = widen(narrow(d));
        if constexpr (kTest != Test::kResidue) {
          const __m512i t = _mm512_sub_epi64(_mm512_and_si512(_mm512_castpd_si512(d), keep), midpoint);
          least[c] = min_u32(least[c], t);
        }
        if constexpr (kTest != Test::kPattern) {
          const __m512d residue = _mm512_and_pd(_mm512_sub_pd(d, single), magnitude);
          // The second operand where either is a NaN: a NaN residue is
          // passed over.
          largest[c] = max_pd(residue, largest[c]);
          if constexpr (kTest == Test::kFull) {
            const __m512d gap = max_pd(_mm512_and_pd(d, exponent), smallest_normal);
            undecided |= _mm512_cmp_pd_mask(_mm512_mul_pd(residue, two24), gap, _CMP_GE_OQ);
          }
        }
        value[r * V + c] = single;
      }
    }
    pivot += panel.stride;
  } while (++p < panel.count);
  bool passed[3] = {};
  if constexpr (kTest != Test::kResidue) {
    for (int c = 1; c < V; ++c) least[0] = min_u32(least[0], least[c]);
    const __m512i floor = _mm512_set1_epi64(static_cast<long long>(lanes::kFloor));
    passed[0] = _mm512_cmplt_epu32_mask(least[0], floor) == 0;
  }
  if constexpr (kTest != Test::kPattern) {
    for (int c = 1; c < V; ++c) largest[0] = max_pd(largest[c], largest[0]);
    passed[1] = _mm512_cmp_pd_mask(largest[0], _mm512_set1_pd(lanes::kResidueBound),
                                   _CMP_LT_OQ) == 0xFF;
  }
  if constexpr (kTest == Test::kFull) passed[2] = undecided == 0;
  const lanes::Outcome outcome = lanes::outcome<kTest>(passed);
  if (!outcome.stored || nan != 0) return {false, outcome.next};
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
  return outcome;
}

// Blocks of V vectors as lanes::update_blocks takes them; a block its
// tests give up on is taken again as two of half its width, down to one
// vector, since one lane that is not decided sends back all of a block.
template <int V>
struct BlocksOf {
  static constexpr std::int64_t kBlockColumns = kLanes * V;

  template <int R, lanes::Test kTest, bool kSpecials>
  GAUSS_AVX512 static lanes::Outcome update_block(const RowGroup& group, const PanelRows& panel,
                                                  std::int64_t j) {
    return update_in_registers<R, V, kTest, kSpecials>(group, panel, j);
  }
};
template <int V>
struct Blocks : BlocksOf<V> {
  using Halves = Blocks<V / 2>;
};
template <>
struct Blocks<1> : BlocksOf<1> {};

// Blocks of 32 columns, up to 16 accumulators in the 32 registers; one of
// 16 where the range ends on an odd cache line.
using Avx512 = Blocks<4>;

}  // namespace

void update_block_avx512(const RowGroup& group, const PanelRows& panel, std::int64_t from,
                         std::int64_t to) {
  lanes::by_group_size<Avx512>(group, panel, from, to);
}

}  // namespace gauss::solver

#endif
