// The head steps (head_steps.h) in AVX2 lanes.
#ifndef GAUSS_SOLVER_HEAD_STEPS_AVX2_H_
#define GAUSS_SOLVER_HEAD_STEPS_AVX2_H_

#include "solver/head_steps.h"

namespace gauss::solver {

#if defined(__x86_64__) || defined(__i386__)
// Precondition: the processor has AVX2 and FMA.
bool take_head_steps_avx2(const HeadGroup& group, const HeadPivots& pivots);
#endif

}  // namespace gauss::solver

#endif  // GAUSS_SOLVER_HEAD_STEPS_AVX2_H_
