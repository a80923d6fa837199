// The NEON kernel: the AVX2 kernel's steps in two-lane vectors.
#include "solver/block_kernel_neon.h"

#if defined(__aarch64__)

#include <arm_neon.h>

#include "solver/block_kernel_lanes.h"

namespace gauss::solver {

namespace {

// A block is R rows by kVectors vectors of two doubles: 8 columns, up to
// 16 accumulators in the 32 registers.
constexpr int kVectors = 4;

// As the AVX2 kernel's: runs the panel over the block at column j in
// registers and stores it only if every step was decided, as kTest tells;
// kSpecials, default NaNs in the block, as there.
template <int R, lanes::Test kTest, bool kSpecials>
inline lanes::Outcome update_in_registers(const RowGroup& group, const PanelRows& panel,
                                          std::int64_t j) {
  using lanes::Test;
  float64x2_t value[R][kVectors];
  uint64x2_t number = vdupq_n_u64(~std::uint64_t{0});
  const uint64x2_t default_nan = vdupq_n_u64(lanes::kWideDefaultNaN);
  for (int r = 0; r < R; ++r) {
    for (int c = 0; c < kVectors; ++c) {
      const float64x2_t v = vcvt_f64_f32(vld1_f32(group.rows[r] + j + 2 * c));
      value[r][c] = v;
      uint64x2_t ordered = vceqq_f64(v, v);
      if constexpr (kSpecials) {
        ordered = vorrq_u64(ordered, vceqq_u64(vreinterpretq_u64_f64(v), default_nan));
      }
      number = vandq_u64(number, ordered);
    }
  }
  const uint64x2_t keep = vdupq_n_u64(lanes::kKeep);
  const uint64x2_t midpoint = vdupq_n_u64(lanes::kMidpoint);
  uint32x4_t least = vdupq_n_u32(~std::uint32_t{0});
  float64x2_t largest = vdupq_n_f64(0.0);
  const uint64x2_t exponent = vdupq_n_u64(lanes::kExponent);
  const float64x2_t smallest_normal = vdupq_n_f64(lanes::kSmallestNormal);
  const float64x2_t two24 = vdupq_n_f64(0x1p24);
  uint64x2_t undecided = vdupq_n_u64(0);
  const double* pivot = panel.values + j;
  int p = 0;
  do {
    float64x2_t b[kVectors];
    for (int c = 0; c < kVectors; ++c) b[c] = vld1q_f64(pivot + 2 * c);
    for (int r = 0; r < R; ++r) {
      const float64x2_t m = vdupq_n_f64(group.multipliers[r][p]);
      for (int c = 0; c < kVectors; ++c) {
        const float64x2_t d = vfmsq_f64(value[r][c], b[c], m);
        const float64x2_t single = vcvt_f64_f32(vcvt_f32_f64(d));
        if constexpr (kTest != Test::kResidue) {
          const uint64x2_t t = vsubq_u64(vandq_u64(vreinterpretq_u64_f64(d), keep), midpoint);
          least = vminq_u32(least, vreinterpretq_u32_u64(t));
        }
        if constexpr (kTest != Test::kPattern) {
          const float64x2_t residue = vabdq_f64(d, single);
          // The number where one is a quiet NaN: a NaN residue is passed
          // over.
          largest = vmaxnmq_f64(largest, residue);
          if constexpr (kTest == Test::kFull) {
            const float64x2_t gap =
                vmaxq_f64(vreinterpretq_f64_u64(vandq_u64(vreinterpretq_u64_f64(d), exponent)),
                          smallest_normal);
            undecided = vorrq_u64(undecided, vcgeq_f64(vmulq_f64(residue, two24), gap));
          }
        }
        value[r][c] = single;
      }
    }
    pivot += panel.stride;
  } while (++p < panel.count);
  bool passed[3] = {};
  if constexpr (kTest != Test::kResidue) {
    const uint32x4_t floor = vreinterpretq_u32_u64(vdupq_n_u64(lanes::kFloor));
    passed[0] = vminvq_u32(vcgeq_u32(least, floor)) != 0;
  }
  if constexpr (kTest != Test::kPattern) {
    const uint64x2_t below = vcltq_f64(largest, vdupq_n_f64(lanes::kResidueBound));
    passed[1] = vminvq_u32(vreinterpretq_u32_u64(below)) != 0;
  }
  if constexpr (kTest == Test::kFull) {
    passed[2] = vmaxvq_u32(vreinterpretq_u32_u64(undecided)) == 0;
  }
  const lanes::Outcome outcome = lanes::outcome<kTest>(passed);
  if (!outcome.stored || vminvq_u32(vreinterpretq_u32_u64(number)) == 0) {
    return {false, outcome.next};
  }
  for (int r = 0; r < R; ++r) {
    for (int c = 0; c < kVectors; ++c) {
      float64x2_t v = value[r][c];
      if constexpr (kSpecials) {
        v = vbslq_f64(vceqq_f64(v, v), v, vreinterpretq_f64_u64(default_nan));
      }
      vst1_f32(group.rows[r] + j + 2 * c, vcvt_f32_f64(v));
    }
  }
  return outcome;
}

// The blocks as lanes::update_blocks takes them.
struct Neon {
  static constexpr std::int64_t kBlockColumns = 2 * kVectors;

  template <int R, lanes::Test kTest, bool kSpecials>
  static lanes::Outcome update_block(const RowGroup& group, const PanelRows& panel,
                                     std::int64_t j) {
    return update_in_registers<R, kTest, kSpecials>(group, panel, j);
  }
};

}  // namespace

void update_block_neon(const RowGroup& group, const PanelRows& panel, std::int64_t from,
                       std::int64_t to) {
  lanes::by_group_size<Neon>(group, panel, from, to);
}

}  // namespace gauss::solver

#endif
