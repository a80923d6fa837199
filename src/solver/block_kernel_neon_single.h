// The NEON block kernel in single lanes (block_kernel_single.h), four to a
// vector, the NEON kernel in double lanes for the rest.
#ifndef GAUSS_SOLVER_BLOCK_KERNEL_NEON_SINGLE_H_
#define GAUSS_SOLVER_BLOCK_KERNEL_NEON_SINGLE_H_

#include "solver/block_kernel.h"

namespace gauss::solver {

#if defined(__aarch64__)
void update_block_neon_single(const RowGroup& group, const PanelRows& panel, std::int64_t from,
                              std::int64_t to);
void update_block_neon_single_counted(const RowGroup& group, const PanelRows& panel,
                                      std::int64_t from, std::int64_t to, SingleLaneShare& share);
#endif

}  // namespace gauss::solver

#endif  // GAUSS_SOLVER_BLOCK_KERNEL_NEON_SINGLE_H_
