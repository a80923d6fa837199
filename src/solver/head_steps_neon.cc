// The head steps in NEON lanes (see head_steps.h): two rows a vector, the
// group's rows two at a time, written only once every pair has passed.
#include "solver/head_steps.h"

#if defined(__aarch64__)

#include <arm_neon.h>

#include <cmath>

#include "solver/block_kernel_lanes.h"

namespace solver {

namespace {

inline float64x2_t to_single(float64x2_t d) { return vcvt_f64_f32(vcvt_f32_f64(d)); }

// All ones in the lanes where v is finite.
inline uint64x2_t finite(float64x2_t v) { return vcltq_f64(vabsq_f64(v), vdupq_n_f64(INFINITY)); }

// One step a - b*m on the lanes, its test folded into least.
inline void step(float64x2_t& a, double b, float64x2_t m, uint32x4_t& least) {
  const float64x2_t d = vfmsq_f64(a, vdupq_n_f64(b), m);
  const uint64x2_t t = vsubq_u64(vandq_u64(vreinterpretq_u64_f64(d), vdupq_n_u64(lanes::kKeep)),
                                 vdupq_n_u64(lanes::kMidpoint));
  least = vminq_u32(least, vreinterpretq_u32_u64(t));
  a = to_single(d);
}

// What one pair of rows gives, kept until every pair has passed.
struct Pair {
  float rows[2][kHeadSteps];
  float b[2];
  double multipliers[2][kHeadSteps];
};

// Rows r0 and r1 of the group (r1 may repeat r0) through every step; false
// where a test fails.
bool take_pair(const HeadGroup& group, const HeadPivots& pivots, int r0, int r1, Pair& out) {
  float64x2_t column[kHeadSteps];
  for (int q = 0; q < kHeadSteps / 4; ++q) {
    const float32x4_t x = vld1q_f32(group.rows[r0] + 4 * q);
    const float32x4_t y = vld1q_f32(group.rows[r1] + 4 * q);
    const float32x4_t low = vzip1q_f32(x, y), high = vzip2q_f32(x, y);
    column[4 * q] = vcvt_f64_f32(vget_low_f32(low));
    column[4 * q + 1] = vcvt_high_f64_f32(low);
    column[4 * q + 2] = vcvt_f64_f32(vget_low_f32(high));
    column[4 * q + 3] = vcvt_high_f64_f32(high);
  }
  const double b_lanes[2] = {*group.b[r0], *group.b[r1]};
  float64x2_t b = vld1q_f64(b_lanes);
  uint32x4_t least = vdupq_n_u32(~std::uint32_t{0});
  // All ones while every multiplier is nonzero and finite, and then b too.
  uint64x2_t fine = vdupq_n_u64(~std::uint64_t{0});
  for (int p = 0; p < kHeadSteps; ++p) {
    const float* const pivot = pivots.rows + p * pivots.stride;
    const float64x2_t m = to_single(vdivq_f64(column[p], vdupq_n_f64(pivot[p])));
    const uint64x2_t zero = vceqzq_f64(m);
    fine = vandq_u64(fine, vbicq_u64(finite(m), zero));
    vst1q_lane_f64(&out.multipliers[0][p], m, 0);
    vst1q_lane_f64(&out.multipliers[1][p], m, 1);
    for (int c = p; c < kHeadSteps; ++c) step(column[c], pivot[c], m, least);
    step(b, pivots.b[p], m, least);
  }
  // Each column ends as the residue of its own step (see the AVX2 form).
  fine = vandq_u64(fine, finite(b));
  const uint32x4_t floor = vreinterpretq_u32_u64(vdupq_n_u64(lanes::kFloor));
  const bool passed = vminvq_u32(vcgeq_u32(least, floor)) != 0;
  if (!passed || vminvq_u32(vreinterpretq_u32_u64(fine)) == 0) return false;
  for (int c = 0; c < kHeadSteps; ++c) {
    const float32x2_t v = vcvt_f32_f64(column[c]);
    out.rows[0][c] = vget_lane_f32(v, 0);
    out.rows[1][c] = vget_lane_f32(v, 1);
  }
  const float32x2_t v = vcvt_f32_f64(b);
  out.b[0] = vget_lane_f32(v, 0);
  out.b[1] = vget_lane_f32(v, 1);
  return true;
}

}  // namespace

bool take_head_steps_neon(const HeadGroup& group, const HeadPivots& pivots) {
  Pair pairs[kGroupRows / 2];
  for (int r = 0; r < group.count; r += 2) {
    if (!take_pair(group, pivots, r, r + 1 < group.count ? r + 1 : r, pairs[r / 2])) return false;
  }
  for (int r = 0; r < group.count; ++r) {
    const Pair& pair = pairs[r / 2];
    for (int c = 0; c < kHeadSteps; ++c) group.rows[r][c] = pair.rows[r % 2][c];
    *group.b[r] = pair.b[r % 2];
    for (int p = 0; p < kHeadSteps; ++p) group.multipliers[r][p] = pair.multipliers[r % 2][p];
  }
  return true;
}

}  // namespace solver

#endif
