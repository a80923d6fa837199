// The head steps (head_steps.h) in NEON lanes.
#ifndef GAUSS_SOLVER_HEAD_STEPS_NEON_H_
#define GAUSS_SOLVER_HEAD_STEPS_NEON_H_

#include "solver/head_steps.h"

namespace gauss::solver {

#if defined(__aarch64__)
bool take_head_steps_neon(const HeadGroup& group, const HeadPivots& pivots);
#endif

}  // namespace gauss::solver

#endif  // GAUSS_SOLVER_HEAD_STEPS_NEON_H_
