// The row exchange pass before elimination, which has no pivoting of its
// own.
#ifndef GAUSS_SOLVER_ROW_EXCHANGE_H_
#define GAUSS_SOLVER_ROW_EXCHANGE_H_

#include "store/system.h"

namespace gauss::solver {

// For each i in turn whose a[i][i] is zero, exchanges equation i with the
// first equation j (searched from 0, j != i) that has both a[j][i] and
// a[i][j] nonzero; at most one exchange per i. Entries are moved, never
// recomputed; x is not touched.
void exchange_rows(store::System& system);

}  // namespace gauss::solver

#endif  // GAUSS_SOLVER_ROW_EXCHANGE_H_
