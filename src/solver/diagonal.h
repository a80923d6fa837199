// The row exchange pass before elimination.
#ifndef GAUSS_SOLVER_DIAGONAL_H_
#define GAUSS_SOLVER_DIAGONAL_H_

namespace solver {

// For each i in turn whose a[i][i] is zero, exchanges equation i with the
// first equation j (searched from 0, j != i) that has both a[j][i] and
// a[i][j] nonzero; at most one exchange per i. Entries are moved, never
// recomputed.
void diagonal();

}  // namespace solver

#endif  // GAUSS_SOLVER_DIAGONAL_H_
