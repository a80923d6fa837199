// The NEON block kernel (block_kernel.h), in double lanes.
#ifndef GAUSS_SOLVER_BLOCK_KERNEL_NEON_H_
#define GAUSS_SOLVER_BLOCK_KERNEL_NEON_H_

#include "solver/block_kernel.h"

namespace gauss::solver {

#if defined(__aarch64__)
void update_block_neon(const RowGroup& group, const PanelRows& panel, std::int64_t from,
                       std::int64_t to);
#endif

}  // namespace gauss::solver

#endif  // GAUSS_SOLVER_BLOCK_KERNEL_NEON_H_
