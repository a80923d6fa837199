// Forward elimination as one plain loop: the reference the blocked
// elimination is tested and measured against.
#ifndef GAUSS_SOLVER_REFERENCE_ELIMINATION_H_
#define GAUSS_SOLVER_REFERENCE_ELIMINATION_H_

#include "store/system.h"

namespace gauss::solver {

// What eliminate does, pivot by pivot and equation by equation, one thread.
bool eliminate_reference(store::System& system);

}  // namespace gauss::solver

#endif  // GAUSS_SOLVER_REFERENCE_ELIMINATION_H_
