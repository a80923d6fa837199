// The NEON kernel: the AVX2 kernel's steps in two-lane vectors.
#include "solver/block_kernel.h"

#if defined(__aarch64__)

#include <arm_neon.h>

#include "solver/block_kernel_lanes.h"

namespace solver {

namespace {

// A block is R rows by kVectors vectors of two doubles: 8 columns, up to
// 16 accumulators in the 32 registers.
constexpr int kVectors = 4;
constexpr std::int64_t kBlockColumns = 2 * kVectors;

// As the AVX2 kernel's: stores the block only if every step was decided.
template <int R>
inline bool update_in_registers(const RowGroup& group, const PanelRows& panel, std::int64_t j) {
  float64x2_t value[R][kVectors];
  uint64x2_t number = vdupq_n_u64(~std::uint64_t{0});
  for (int r = 0; r < R; ++r) {
    for (int c = 0; c < kVectors; ++c) {
      value[r][c] = vcvt_f64_f32(vld1_f32(group.rows[r] + j + 2 * c));
      number = vandq_u64(number, vceqq_f64(value[r][c], value[r][c]));
    }
  }
  const uint64x2_t keep = vdupq_n_u64(lanes::kKeep);
  const uint64x2_t midpoint = vdupq_n_u64(lanes::kMidpoint);
  uint32x4_t least = vdupq_n_u32(~std::uint32_t{0});
  const double* pivot = panel.values + j;
  int p = 0;
  do {
    float64x2_t b[kVectors];
    for (int c = 0; c < kVectors; ++c) b[c] = vld1q_f64(pivot + 2 * c);
    for (int r = 0; r < R; ++r) {
      const float64x2_t m = vdupq_n_f64(group.multipliers[r][p]);
      for (int c = 0; c < kVectors; ++c) {
        const float64x2_t d = vfmsq_f64(value[r][c], b[c], m);
        const uint64x2_t t = vsubq_u64(vandq_u64(vreinterpretq_u64_f64(d), keep), midpoint);
        least = vminq_u32(least, vreinterpretq_u32_u64(t));
        value[r][c] = vcvt_f64_f32(vcvt_f32_f64(d));
      }
    }
    pivot += panel.stride;
  } while (++p < panel.count);
  const uint32x4_t floor = vreinterpretq_u32_u64(vdupq_n_u64(lanes::kFloor));
  const uint32x4_t passed = vcgeq_u32(least, floor);
  if (vminvq_u32(passed) == 0 || vminvq_u32(vreinterpretq_u32_u64(number)) == 0) return false;
  for (int r = 0; r < R; ++r) {
    for (int c = 0; c < kVectors; ++c) {
      vst1_f32(group.rows[r] + j + 2 * c, vcvt_f32_f64(value[r][c]));
    }
  }
  return true;
}

struct Neon {
  template <int R>
  static void update_columns(const RowGroup& group, const PanelRows& panel, std::int64_t from,
                             std::int64_t to) {
    for (std::int64_t j = from; j < to; j += kBlockColumns) {
      if (!update_in_registers<R>(group, panel, j)) {
        update_block_scalar(group, panel, j, j + kBlockColumns);
      }
    }
  }
};

}  // namespace

void update_block_neon(const RowGroup& group, const PanelRows& panel, std::int64_t from,
                       std::int64_t to) {
  lanes::by_group_size<Neon>(group, panel, from, to);
}

}  // namespace solver

#endif
