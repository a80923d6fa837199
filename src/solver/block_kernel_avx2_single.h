// The AVX2 block kernel in single lanes (block_kernel_single.h), eight to
// a vector, the AVX2 kernel in double lanes for the rest.
#ifndef GAUSS_SOLVER_BLOCK_KERNEL_AVX2_SINGLE_H_
#define GAUSS_SOLVER_BLOCK_KERNEL_AVX2_SINGLE_H_

#include "solver/block_kernel.h"

namespace gauss::solver {

#if defined(__x86_64__) || defined(__i386__)
// Preconditions: as update_block_avx2's.
void update_block_avx2_single(const RowGroup& group, const PanelRows& panel, std::int64_t from,
                              std::int64_t to);
void update_block_avx2_single_counted(const RowGroup& group, const PanelRows& panel,
                                      std::int64_t from, std::int64_t to, SingleLaneShare& share);
#endif

}  // namespace gauss::solver

#endif  // GAUSS_SOLVER_BLOCK_KERNEL_AVX2_SINGLE_H_
