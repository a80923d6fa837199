// The AVX2 block kernel (block_kernel.h), in double lanes.
#ifndef GAUSS_SOLVER_BLOCK_KERNEL_AVX2_H_
#define GAUSS_SOLVER_BLOCK_KERNEL_AVX2_H_

#include "solver/block_kernel.h"

namespace gauss::solver {

#if defined(__x86_64__) || defined(__i386__)
// Precondition: the processor has AVX2 and FMA.
void update_block_avx2(const RowGroup& group, const PanelRows& panel, std::int64_t from,
                       std::int64_t to);
#endif

}  // namespace gauss::solver

#endif  // GAUSS_SOLVER_BLOCK_KERNEL_AVX2_H_
