// Solving a system as the program does: the row exchange pass, elimination
// without pivoting (stopping at a zero pivot), back substitution; every
// step in x87-style extended precision, rounded to a single where stored.
// The bits are the same for every option.
#ifndef GAUSS_SOLVE_H_
#define GAUSS_SOLVE_H_

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "gauss/options.h"
#include "gauss/system.h"

namespace gauss {

enum class Outcome {
  kSolved,
  kZeroPivot,  // the program's "Solution is not exist."
};

struct Elimination {
  Outcome outcome;
  // The step k whose pivot a[k][k] came out zero (counted from 0); -1
  // where solved.
  std::int64_t zero_pivot_step;
};

struct Solution {
  Outcome outcome;
  std::int64_t zero_pivot_step;  // as in Elimination
  std::vector<float> x;          // the unknowns where solved, else empty
};

// The three phases in turn, the whole solve on system as given: a caller
// that keeps its system passes a copy (as an lvalue does), one that is done
// with it moves it in, and no copy of the matrix is made. Throws std::invalid_argument for options no solve can
// have, std::bad_alloc where memory runs out. Two solves may run at once
// on different threads, each with its own options.
Solution solve(System system, const Options& options = {});

// Solves a·X = B for k right-hand sides at once: a holds the n·n
// coefficients row after row, b the n·k right-hand sides row after row
// (equation i's k values side by side, as a C-ordered n x k array has
// them), and x comes back laid out as b. Column c of x is, bit for bit,
// solve's x for the system of a and column c of b: the row exchanges, the
// pivots and so the outcome depend on a alone, and one elimination of a
// serves every column (as many at once as fit beside a's n equations
// within kMaxEquations; with n = kMaxEquations, one at a time). Throws
// std::invalid_argument where n is below 0 or above kMaxEquations, k is
// below 0, a or b is not of its size, or for options no solve can have;
// std::bad_alloc where memory runs out.
Solution solve_columns(std::int64_t n, std::span<const float> a, std::int64_t k,
                       std::span<const float> b, const Options& options = {});

// The phases one by one, in place, for callers that list the system
// between them as the program does.
//
// For each i in turn whose a[i][i] is zero, exchanges equation i with the
// first equation j (j != i) whose a[j][i] and a[i][j] are both nonzero.
void exchange_rows(System& system);
// Reduces the system to upper-triangular form (the residues of rounding
// under the diagonal kept), up to the first zero pivot.
Elimination eliminate(System& system, const Options& options = {});
// Fills x from the triangular system, last unknown first.
// Precondition: eliminate solved it, and x is all zero.
void back_substitute(System& system);

// The kernel names options.kernel takes on this processor: "scalar"
// first, the fastest last ("auto" picks it).
std::vector<std::string> kernels();

}  // namespace gauss

#endif  // GAUSS_SOLVE_H_
