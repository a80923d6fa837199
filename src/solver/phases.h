// Forward elimination and back substitution on the store.
#ifndef GAUSS_SOLVER_PHASES_H_
#define GAUSS_SOLVER_PHASES_H_

namespace solver {

// Reduces a and b to upper-triangular form without pivoting. The column
// loop starts at the pivot's column, so the entries under the diagonal end
// as zero or as a residue of rounding. Returns false at the first zero pivot
// (every pivot is tested, the last included), leaving what the completed
// steps made.
bool eliminate();

// Fills x from the triangular system, last unknown first.
// Precondition: x is all zero (each row's sum starts at its diagonal column
// and relies on it).
void back_substitute();

}  // namespace solver

#endif  // GAUSS_SOLVER_PHASES_H_
