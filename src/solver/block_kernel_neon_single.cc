// The NEON kernel in single lanes.
#include "solver/block_kernel_neon_single.h"

#if defined(__aarch64__)

#include <arm_neon.h>

#include "solver/block_kernel_neon.h"
#include "solver/block_kernel_single.h"

namespace gauss::solver {

namespace {

// Updates a group's rows 16 columns at a time with one fused multiply-add in single precision per
// entry and pivot, while exponent fields alone prove the results exact. Both entries hand
// NeonSingle to single_lanes::update, which walks the blocks through single_block and, from the
// first one given up, sends the remaining columns to the double-lane kernel. That handover works
// because a block is stored only after its whole test passes, so a refused one still holds its
// input.
constexpr int kLanes = 4;
// A block is R rows by four vectors, a line of 16 singles; one running
// maximum per row.
constexpr int kVectors = 4;

// Whether every lane of every running maximum is within the limit.
template <int N>
inline bool within(const uint32x4_t (&most)[N]) {
  // One failing lane spoils the block, so a single unsigned maximum over the rows decides. Steps
  // below the window fail too: s = 110 gives -1 << 23, which wraps to 0xFF800000, above the limit
  // 55 << 23 = 0x1B800000.
  uint32x4_t all = most[0];
  for (int i = 1; i < N; ++i) all = vmaxq_u32(all, most[i]);
  return vmaxvq_u32(all) <= single_lanes::kLimit;
}

// As the AVX-512 kernel's single_block, in four vectors of four.
template <int R>
inline bool single_block(const RowGroup& group, const PanelRows& panel,
                         const single_lanes::Multipliers<R>& multipliers, std::int64_t j) {
  const uint32x4_t field = vdupq_n_u32(single_lanes::kField);
  float32x4_t value[R][kVectors];
  uint32x4_t special = vdupq_n_u32(0);
  for (int r = 0; r < R; ++r) {
    for (int c = 0; c < kVectors; ++c) {
      value[r][c] = vld1q_f32(group.rows[r] + j + kLanes * c);
      // An exponent field of all ones: an infinity or a NaN.
      const uint32x4_t e = vandq_u32(vreinterpretq_u32_f32(value[r][c]), field);
      special = vorrq_u32(special, vceqq_u32(e, field));
    }
  }
  if (vmaxvq_u32(special) != 0) return false;
  uint32x4_t most[R];
  for (int r = 0; r < R; ++r) most[r] = vdupq_n_u32(0);
  const float* pivot = panel.singles + j;
  for (int p = 0; p < panel.count; ++p) {
    float32x4_t b[kVectors];
    uint32x4_t eb[kVectors];
    for (int c = 0; c < kVectors; ++c) {
      b[c] = vld1q_f32(pivot + kLanes * c);
      eb[c] = vandq_u32(vreinterpretq_u32_f32(b[c]), field);
    }
    for (int r = 0; r < R; ++r) {
      const float32x4_t m = vdupq_n_f32(multipliers.m[r][p]);
      const uint32x4_t term = vdupq_n_u32(multipliers.term[r][p]);
      for (int c = 0; c < kVectors; ++c) {
        // The exponent is that of the entry before this step, so it must be read before the
        // multiply-add overwrites value.
        const uint32x4_t ea = vandq_u32(vreinterpretq_u32_f32(value[r][c]), field);
        most[r] = vmaxq_u32(most[r], vsubq_u32(vaddq_u32(eb[c], term), ea));
        value[r][c] = vfmsq_f32(value[r][c], b[c], m);
      }
    }
    pivot += panel.singles_stride;
    // A block already outside the window after four pivots is dropped here, sparing the remaining
    // steps. With four pivots or fewer the test after the loop follows at once.
    if (p == 3 && panel.count > 4 && !within(most)) return false;
  }
  if (!within(most)) return false;
  for (int r = 0; r < R; ++r) {
    for (int c = 0; c < kVectors; ++c) vst1q_f32(group.rows[r] + j + kLanes * c, value[r][c]);
  }
  return true;
}

struct NeonSingle {
  template <int R>
  static std::int64_t block(const RowGroup& group, const PanelRows& panel,
                            const single_lanes::Multipliers<R>& multipliers, std::int64_t j,
                            std::int64_t) {
    // The range is a multiple of 16 columns, so a full block fits and the last argument goes
    // unused; 0 ends the caller's single-lane loop.
    return single_block<R>(group, panel, multipliers, j) ? kLanes * kVectors : 0;
  }
  static void doubles(const RowGroup& group, const PanelRows& panel, std::int64_t from,
                      std::int64_t to) {
    update_block_neon(group, panel, from, to);
  }
};

}  // namespace

void update_block_neon_single(const RowGroup& group, const PanelRows& panel, std::int64_t from,
                              std::int64_t to) {
  single_lanes::update<NeonSingle>(group, panel, from, to, single_lanes::NoShare{});
}

void update_block_neon_single_counted(const RowGroup& group, const PanelRows& panel,
                                      std::int64_t from, std::int64_t to, SingleLaneShare& share) {
  // Counting holds a reference, so the counts add to what share already has.
  single_lanes::update<NeonSingle>(group, panel, from, to, single_lanes::Counting{share});
}

}  // namespace gauss::solver

#endif
