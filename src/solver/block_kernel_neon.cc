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

// As the AVX2 kernel's: stores the block only if every step was decided;
// kSmall, the fuller test that covers the subnormals, and kSpecials, default
// NaNs in the block, as there.
template <int R, bool kSmall, bool kSpecials>
inline bool update_in_registers(const RowGroup& group, const PanelRows& panel, std::int64_t j) {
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
  const uint64x2_t low29 = vdupq_n_u64(0x1FFFFFFF);
  const uint64x2_t smallest_normal = vdupq_n_u64(0x3810000000000000);  // 2^-126
  const float64x2_t to_grid = vdupq_n_f64(0x1p150);
  const float64x2_t two52 = vdupq_n_f64(0x1p52);
  const uint64x2_t one = vdupq_n_u64(1);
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
        const uint64x2_t u = vreinterpretq_u64_f64(d);
        if constexpr (kSmall) {
          const float64x2_t abs = vabsq_f64(d);
          const uint64x2_t small = vcgtq_u64(smallest_normal, vreinterpretq_u64_f64(abs));
          const uint64x2_t normal_midpoint = vceqq_u64(vandq_u64(u, low29), midpoint);
          const float64x2_t y = vmulq_f64(abs, to_grid);
          const float64x2_t t = vaddq_f64(y, two52);
          const uint64x2_t integer = vceqq_f64(vsubq_f64(t, two52), y);
          const uint64x2_t odd = vceqq_u64(vandq_u64(vreinterpretq_u64_f64(t), one), one);
          const uint64x2_t small_midpoint = vandq_u64(integer, odd);
          undecided = vorrq_u64(undecided, vbslq_u64(small, small_midpoint, normal_midpoint));
        } else {
          const uint64x2_t t = vsubq_u64(vandq_u64(u, keep), midpoint);
          least = vminq_u32(least, vreinterpretq_u32_u64(t));
        }
        value[r][c] = vcvt_f64_f32(vcvt_f32_f64(d));
      }
    }
    pivot += panel.stride;
  } while (++p < panel.count);
  if (vminvq_u32(vreinterpretq_u32_u64(number)) == 0) return false;
  if constexpr (kSmall) {
    if (vmaxvq_u32(vreinterpretq_u32_u64(undecided)) != 0) return false;
  } else {
    const uint32x4_t floor = vreinterpretq_u32_u64(vdupq_n_u64(lanes::kFloor));
    if (vminvq_u32(vcgeq_u32(least, floor)) == 0) return false;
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
  return true;
}

struct Neon {
  template <int R, bool kSpecials>
  static void update_columns(const RowGroup& group, const PanelRows& panel, std::int64_t from,
                             std::int64_t to) {
    for (std::int64_t j = from; j < to; j += kBlockColumns) {
      // As in the AVX2 kernel: the quick test, the fuller one, then the
      // scalar kernel, which also takes padding where specials are about.
      if ((kSpecials && j + kBlockColumns > panel.columns) ||
          (!update_in_registers<R, false, kSpecials>(group, panel, j) &&
           !update_in_registers<R, true, true>(group, panel, j))) {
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
