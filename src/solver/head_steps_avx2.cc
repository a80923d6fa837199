// The head steps in AVX2 lanes (see head_steps.h): four rows a vector.
// Compiled for AVX2 and FMA by target attributes only, as the AVX2 kernel
// is, and called only where the processor has both.
#include "solver/head_steps_avx2.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include "solver/block_kernel_lanes.h"

#define GAUSS_AVX2 __attribute__((target("avx2,fma")))

namespace gauss::solver {

namespace {

// d rounded to the nearest single, widened again.
GAUSS_AVX2 inline __m256d to_single(__m256d d) { return _mm256_cvtps_pd(_mm256_cvtpd_ps(d)); }

// All ones in the lanes that hold a NaN other than the default one.
GAUSS_AVX2 inline __m256d other_nan(__m256d v) {
  const __m256i default_nan = _mm256_set1_epi64x(static_cast<long long>(lanes::kWideDefaultNaN));
  return _mm256_andnot_pd(
      _mm256_castsi256_pd(_mm256_cmpeq_epi64(_mm256_castpd_si256(v), default_nan)),
      _mm256_cmp_pd(v, v, _CMP_UNORD_Q));
}

// What one test folds over the steps: for the pattern test the running
// minimum of block_kernel_lanes.h, for the residue test the running
// maximum of |r|.
template <lanes::Test kTest>
struct Fold;

template <>
struct Fold<lanes::Test::kPattern> {
  __m256i least;
  GAUSS_AVX2 Fold() : least(_mm256_set1_epi32(-1)) {}
  GAUSS_AVX2 void add(__m256d d, __m256d) {
    const __m256i keep = _mm256_set1_epi64x(static_cast<long long>(lanes::kKeep));
    const __m256i midpoint = _mm256_set1_epi64x(static_cast<long long>(lanes::kMidpoint));
    least = _mm256_min_epu32(
        least, _mm256_sub_epi64(_mm256_and_si256(_mm256_castpd_si256(d), keep), midpoint));
  }
  GAUSS_AVX2 bool passed() const {
    const __m256i floor = _mm256_set1_epi64x(static_cast<long long>(lanes::kFloor));
    return _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_max_epu32(least, floor), least)) == -1;
  }
};

template <>
struct Fold<lanes::Test::kResidue> {
  __m256d largest;
  GAUSS_AVX2 Fold() : largest(_mm256_setzero_pd()) {}
  GAUSS_AVX2 void add(__m256d d, __m256d single) {
    const __m256d residue = _mm256_andnot_pd(_mm256_set1_pd(-0.0), _mm256_sub_pd(d, single));
    // The second operand where either is a NaN: a NaN residue is passed
    // over.
    largest = _mm256_max_pd(residue, largest);
  }
  GAUSS_AVX2 bool passed() const {
    return _mm256_movemask_pd(_mm256_cmp_pd(largest, _mm256_set1_pd(lanes::kResidueBound),
                                            _CMP_LT_OQ)) == 0xF;
  }
};

// One step a - b*m on the lanes, its test folded in.
template <lanes::Test kTest>
GAUSS_AVX2 inline void step(__m256d& a, double b, __m256d m, Fold<kTest>& fold) {
  const __m256d d = _mm256_fnmadd_pd(_mm256_set1_pd(b), m, a);
  a = to_single(d);
  fold.add(d, a);
}

enum class Verdict { kTaken, kUndecided, kRefused };

// Every step by test kTest; the block is stored if taken.
template <lanes::Test kTest>
GAUSS_AVX2 inline Verdict take_with(const HeadGroup& group, const HeadPivots& pivots) {
  // The block's columns, a lane per row; lanes past the group's rows
  // repeat its first row, and are never stored.
  __m256d column[kHeadSteps];
  for (int q = 0; q < kHeadSteps / 4; ++q) {
    __m128 x[4];
    for (int r = 0; r < 4; ++r) x[r] = _mm_loadu_ps(group.rows[r < group.count ? r : 0] + 4 * q);
    _MM_TRANSPOSE4_PS(x[0], x[1], x[2], x[3]);
    for (int c = 0; c < 4; ++c) column[4 * q + c] = _mm256_cvtps_pd(x[c]);
  }
  alignas(32) double lane[4];
  for (int r = 0; r < 4; ++r) lane[r] = *group.b[r < group.count ? r : 0];
  __m256d b = _mm256_load_pd(lane);
  // The lanes that hold a NaN other than the default one, or meet a zero
  // multiplier.
  __m256d refused = other_nan(b);
  for (const __m256d& v : column) refused = _mm256_or_pd(refused, other_nan(v));
  Fold<kTest> fold;
  const __m256d zero = _mm256_setzero_pd();
  __m256d multiplier[kHeadSteps];
  for (int p = 0; p < kHeadSteps; ++p) {
    const float* const pivot = pivots.rows + p * pivots.stride;
    const __m256d m = to_single(_mm256_div_pd(column[p], _mm256_set1_pd(pivot[p])));
    refused = _mm256_or_pd(refused, _mm256_cmp_pd(m, zero, _CMP_EQ_OQ));
    multiplier[p] = m;
    for (int c = p; c < kHeadSteps; ++c) step(column[c], pivot[c], m, fold);
    step(b, pivots.b[p], m, fold);
  }
  if (_mm256_movemask_pd(refused) != 0) return Verdict::kRefused;
  if (!fold.passed()) return Verdict::kUndecided;

  // Every NaN here is the default one already: an invalid operation makes
  // it, and a NaN operand passes through as it is.
  for (int q = 0; q < kHeadSteps / 4; ++q) {
    __m128 x[4];
    for (int c = 0; c < 4; ++c) x[c] = _mm256_cvtpd_ps(column[4 * q + c]);
    _MM_TRANSPOSE4_PS(x[0], x[1], x[2], x[3]);
    for (int r = 0; r < group.count; ++r) _mm_storeu_ps(group.rows[r] + 4 * q, x[r]);
  }
  _mm256_store_pd(lane, b);
  for (int r = 0; r < group.count; ++r) *group.b[r] = static_cast<float>(lane[r]);
  for (int p = 0; p < kHeadSteps; ++p) {
    _mm256_store_pd(lane, multiplier[p]);
    for (int r = 0; r < group.count; ++r) group.multipliers[r][p] = lane[r];
  }
  return Verdict::kTaken;
}

}  // namespace

GAUSS_AVX2 bool take_head_steps_avx2(const HeadGroup& group, const HeadPivots& pivots) {
  static_assert(kGroupRows == 4 && kHeadSteps % 4 == 0);
  if (!pivots.default_nans) return false;
  switch (take_with<lanes::Test::kPattern>(group, pivots)) {
    case Verdict::kTaken: return true;
    case Verdict::kRefused: return false;
    case Verdict::kUndecided: break;
  }
  return take_with<lanes::Test::kResidue>(group, pivots) == Verdict::kTaken;
}

}  // namespace gauss::solver

#endif
