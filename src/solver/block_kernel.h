// The innermost layer of blocked elimination: a few equations below a
// panel of pivot equations take the panel's updates over a range of
// columns, each entry pivot after pivot, each step rounded to a single.
//
// Every kernel gives the same bits. The scalar one calls the expression
// form of every step; the vector ones work in double lanes (a product of
// two singles is exact in double, so one fused multiply-add gives
// round53(a - b*m), the same double the expression form's fast path
// computes), keep a block in registers across the panel, and hand any block
// in which some step is not decided by its double to the scalar one.
#ifndef GAUSS_SOLVER_BLOCK_KERNEL_H_
#define GAUSS_SOLVER_BLOCK_KERNEL_H_

#include <cstdint>
#include <span>
#include <string_view>

#include "arith/extended.h"

namespace gauss::solver {

// Pivot equations of a panel, widened to double once: pivot p's entry in
// column j is values[p * stride + j]. finite tells whether every entry the
// kernels may read is finite, default_nans whether every NaN among them is
// the x87's default NaN (the negative quiet one without payload, widened).
// Columns from `columns` (N) on are padding: +0.0 in the rows and the
// panel, and so they stay.
// The same pivot equations as singles, where the caller has them: pivot
// p's entry in column j at singles[p * singles_stride + j], each line of
// 16 aligned to 64 bytes (null: only the widened rows).
using arith::kDefaultNaN;
struct PanelRows {
  const double* values;
  std::int64_t stride;
  int count;
  bool finite;
  std::int64_t columns;
  bool default_nans;
  const float* singles = nullptr;
  std::int64_t singles_stride = 0;
};

// Up to kGroupRows equations below the panel, each with the multipliers of
// the panel's pivots: row r takes pivot p with multiplier multipliers[r][p]
// (a single, held as a double).
constexpr int kGroupRows = 4;
struct RowGroup {
  float* rows[kGroupRows];
  const double* multipliers[kGroupRows];
  int count;
};

// rows[r][j] = rows[r][j] - pivot_p[j] * m[r][p] for p = 0, 1, ... in turn,
// for every row of the group and j in [from, to), each step evaluated in
// extended precision and rounded to a single.
// Preconditions: 1 <= group.count <= kGroupRows; from and to are multiples
// of 16 (a cache line of singles), and columns up to `to` lie within the
// rows' padded length, padding entries +0.0 in the rows and the panel; the
// rows do not overlap each other nor the panel.
using BlockUpdate = void (*)(const RowGroup& group, const PanelRows& panel, std::int64_t from,
                             std::int64_t to);

// The scalar kernel: every step through the expression form. The reference
// for the others, and their route for blocks their doubles do not decide.
void update_block_scalar(const RowGroup& group, const PanelRows& panel, std::int64_t from,
                         std::int64_t to);

// The pivot-by-pivot steps of a head block in lanes (head_steps.h).
struct HeadGroup;
struct HeadPivots;
using HeadKernel = bool (*)(const HeadGroup& group, const HeadPivots& pivots);

// Of a kernel's updates of entries (one per entry and pivot), those made
// in single lanes (block_kernel_single.h), and all.
struct SingleLaneShare {
  std::int64_t single = 0;
  std::int64_t all = 0;
};
// A kernel's update that also adds what it did to share.
using CountedUpdate = void (*)(const RowGroup& group, const PanelRows& panel, std::int64_t from,
                               std::int64_t to, SingleLaneShare& share);

// A block kernel: its update, the head steps in its unit's lanes that go
// with it (null: the scalar route), and, for one with single lanes, its
// update that counts them.
struct BlockKernel {
  BlockUpdate update;
  HeadKernel head;
  CountedUpdate counted = nullptr;
  friend bool operator==(const BlockKernel&, const BlockKernel&) = default;
};

// A kernel with its name, as tests, benchmarks and the run's options name it.
struct NamedKernel {
  const char* name;
  BlockKernel kernel;
};

// The kernels this processor runs that the run's options offer, the
// scalar one first and the fastest last: the entries of the table in
// block_kernel.cc whose instructions the processor has. A kernel is added
// there, in an entry of its own.
std::span<const NamedKernel> available_kernels();

// Every kernel this processor runs, in the table's order: those offered
// and those kept for tests and benchmarks.
std::span<const NamedKernel> every_kernel();

// The kernel of that name, offered or not, where this processor runs it,
// else null.
const NamedKernel* find_kernel(std::string_view name);

}  // namespace gauss::solver

#endif  // GAUSS_SOLVER_BLOCK_KERNEL_H_
