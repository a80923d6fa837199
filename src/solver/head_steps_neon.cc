// The head steps in NEON lanes (see head_steps.h): two rows a vector, the
// group's rows two at a time, written only once every pair has passed; a
// NaN is written as the x87's default NaN, as the NEON kernel writes it.
#include "solver/head_steps_neon.h"

#if defined(__aarch64__)

#include <arm_neon.h>

#include "solver/block_kernel_lanes.h"

namespace gauss::solver {

namespace {

inline float64x2_t to_single(float64x2_t d) { return vcvt_f64_f32(vcvt_f32_f64(d)); }

// All ones in the lanes that hold a NaN other than the default one.
inline uint64x2_t other_nan(float64x2_t v) {
  const uint64x2_t number = vceqq_f64(v, v);
  const uint64x2_t default_nan =
      vceqq_u64(vreinterpretq_u64_f64(v), vdupq_n_u64(lanes::kWideDefaultNaN));
  return vreinterpretq_u64_u32(vmvnq_u32(vreinterpretq_u32_u64(vorrq_u64(number, default_nan))));
}

// v with every NaN lane made the x87's default NaN: NEON's own default is
// another.
inline float64x2_t with_default_nan(float64x2_t v) {
  return vbslq_f64(vceqq_f64(v, v), v,
                   vreinterpretq_f64_u64(vdupq_n_u64(lanes::kWideDefaultNaN)));
}

// What one test folds over the steps, as in the AVX2 form.
template <lanes::Test kTest>
struct Fold;

template <>
struct Fold<lanes::Test::kPattern> {
  uint32x4_t least = vdupq_n_u32(~std::uint32_t{0});
  void add(float64x2_t d, float64x2_t) {
    const uint64x2_t t = vsubq_u64(vandq_u64(vreinterpretq_u64_f64(d), vdupq_n_u64(lanes::kKeep)),
                                   vdupq_n_u64(lanes::kMidpoint));
    least = vminq_u32(least, vreinterpretq_u32_u64(t));
  }
  bool passed() const {
    return vminvq_u32(vcgeq_u32(least, vreinterpretq_u32_u64(vdupq_n_u64(lanes::kFloor)))) != 0;
  }
};

template <>
struct Fold<lanes::Test::kResidue> {
  float64x2_t largest = vdupq_n_f64(0.0);
  // The number where one is a quiet NaN: a NaN residue is passed over.
  void add(float64x2_t d, float64x2_t single) {
    largest = vmaxnmq_f64(largest, vabdq_f64(d, single));
  }
  bool passed() const {
    const uint64x2_t below = vcltq_f64(largest, vdupq_n_f64(lanes::kResidueBound));
    return vminvq_u32(vreinterpretq_u32_u64(below)) != 0;
  }
};

// One step a - b*m on the lanes, its test folded in.
template <lanes::Test kTest>
inline void step(float64x2_t& a, double b, float64x2_t m, Fold<kTest>& fold) {
  const float64x2_t d = vfmsq_f64(a, vdupq_n_f64(b), m);
  a = to_single(d);
  fold.add(d, a);
}

enum class Verdict { kTaken, kUndecided, kRefused };

// What one pair of rows gives, kept until every pair has passed.
struct Pair {
  float rows[2][kHeadSteps];
  float b[2];
  double multipliers[2][kHeadSteps];
};

// Rows r0 and r1 of the group (r1 may repeat r0) through every step by
// test kTest, into out where taken.
template <lanes::Test kTest>
Verdict take_pair(const HeadGroup& group, const HeadPivots& pivots, int r0, int r1, Pair& out) {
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
  // The lanes that hold a NaN other than the default one, or meet a zero
  // multiplier.
  uint64x2_t refused = other_nan(b);
  for (const float64x2_t& v : column) refused = vorrq_u64(refused, other_nan(v));
  Fold<kTest> fold;
  for (int p = 0; p < kHeadSteps; ++p) {
    const float* const pivot = pivots.rows + p * pivots.stride;
    const float64x2_t m = to_single(vdivq_f64(column[p], vdupq_n_f64(pivot[p])));
    refused = vorrq_u64(refused, vceqzq_f64(m));
    const float64x2_t written = with_default_nan(m);
    vst1q_lane_f64(&out.multipliers[0][p], written, 0);
    vst1q_lane_f64(&out.multipliers[1][p], written, 1);
    for (int c = p; c < kHeadSteps; ++c) step(column[c], pivot[c], m, fold);
    step(b, pivots.b[p], m, fold);
  }
  if (vmaxvq_u32(vreinterpretq_u32_u64(refused)) != 0) return Verdict::kRefused;
  if (!fold.passed()) return Verdict::kUndecided;
  for (int c = 0; c < kHeadSteps; ++c) {
    const float32x2_t v = vcvt_f32_f64(with_default_nan(column[c]));
    out.rows[0][c] = vget_lane_f32(v, 0);
    out.rows[1][c] = vget_lane_f32(v, 1);
  }
  const float32x2_t v = vcvt_f32_f64(with_default_nan(b));
  out.b[0] = vget_lane_f32(v, 0);
  out.b[1] = vget_lane_f32(v, 1);
  return Verdict::kTaken;
}

}  // namespace

bool take_head_steps_neon(const HeadGroup& group, const HeadPivots& pivots) {
  if (!pivots.default_nans) return false;
  Pair pairs[kGroupRows / 2];
  for (int r = 0; r < group.count; r += 2) {
    const int r1 = r + 1 < group.count ? r + 1 : r;
    Pair& pair = pairs[r / 2];
    switch (take_pair<lanes::Test::kPattern>(group, pivots, r, r1, pair)) {
      case Verdict::kTaken: continue;
      case Verdict::kRefused: return false;
      case Verdict::kUndecided: break;
    }
    if (take_pair<lanes::Test::kResidue>(group, pivots, r, r1, pair) != Verdict::kTaken) {
      return false;
    }
  }
  for (int r = 0; r < group.count; ++r) {
    const Pair& pair = pairs[r / 2];
    for (int c = 0; c < kHeadSteps; ++c) group.rows[r][c] = pair.rows[r % 2][c];
    *group.b[r] = pair.b[r % 2];
    for (int p = 0; p < kHeadSteps; ++p) group.multipliers[r][p] = pair.multipliers[r % 2][p];
  }
  return true;
}

}  // namespace gauss::solver

#endif
