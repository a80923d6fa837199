// The head steps in AVX2 lanes (see head_steps.h): four rows a vector.
// Compiled for AVX2 and FMA by target attributes only, as the AVX2 kernel
// is, and called only where the processor has both.
#include "solver/head_steps.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <cmath>

#include "solver/block_kernel_lanes.h"

#define GAUSS_AVX2 __attribute__((target("avx2,fma")))

namespace solver {

namespace {

// d rounded to the nearest single, widened again.
GAUSS_AVX2 inline __m256d to_single(__m256d d) { return _mm256_cvtps_pd(_mm256_cvtpd_ps(d)); }

// |v|.
GAUSS_AVX2 inline __m256d magnitude(__m256d v) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), v); }

// All ones in the lanes where v is finite.
GAUSS_AVX2 inline __m256d finite(__m256d v) {
  return _mm256_cmp_pd(magnitude(v), _mm256_set1_pd(INFINITY), _CMP_LT_OQ);
}

// One step a - b*m on the lanes, its test folded into least.
GAUSS_AVX2 inline void step(__m256d& a, double b, __m256d m, __m256i& least) {
  const __m256d d = _mm256_fnmadd_pd(_mm256_set1_pd(b), m, a);
  const __m256i keep = _mm256_set1_epi64x(static_cast<long long>(lanes::kKeep));
  const __m256i midpoint = _mm256_set1_epi64x(static_cast<long long>(lanes::kMidpoint));
  least = _mm256_min_epu32(
      least, _mm256_sub_epi64(_mm256_and_si256(_mm256_castpd_si256(d), keep), midpoint));
  a = to_single(d);
}

}  // namespace

GAUSS_AVX2 bool take_head_steps_avx2(const HeadGroup& group, const HeadPivots& pivots) {
  static_assert(kGroupRows == 4 && kHeadSteps % 4 == 0);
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
  __m256i least = _mm256_set1_epi32(-1);
  const __m256d zero = _mm256_setzero_pd();
  // All ones while every multiplier is nonzero and finite, and then b too.
  __m256d fine = _mm256_cmp_pd(zero, zero, _CMP_EQ_OQ);
  __m256d multiplier[kHeadSteps];
  for (int p = 0; p < kHeadSteps; ++p) {
    const float* const pivot = pivots.rows + p * pivots.stride;
    const __m256d m = to_single(_mm256_div_pd(column[p], _mm256_set1_pd(pivot[p])));
    fine = _mm256_and_pd(fine, _mm256_and_pd(finite(m), _mm256_cmp_pd(m, zero, _CMP_NEQ_OQ)));
    multiplier[p] = m;
    for (int c = p; c < kHeadSteps; ++c) step(column[c], pivot[c], m, least);
    step(b, pivots.b[p], m, least);
  }
  // Each column of the block ends as the residue of its own step, finite
  // where its multiplier is: only b's results need looking at.
  fine = _mm256_and_pd(fine, finite(b));
  const __m256i floor = _mm256_set1_epi64x(static_cast<long long>(lanes::kFloor));
  const __m256i passed = _mm256_cmpeq_epi32(_mm256_max_epu32(least, floor), least);
  if (_mm256_movemask_epi8(passed) != -1 || _mm256_movemask_pd(fine) != 0xF) return false;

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
  return true;
}

}  // namespace solver

#endif
