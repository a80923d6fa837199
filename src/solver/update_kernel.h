// The elimination update of one equation by one pivot equation: the inner
// loop of the reference elimination, and of the columns in which blocked
// elimination forms its multipliers.
#ifndef GAUSS_SOLVER_UPDATE_KERNEL_H_
#define GAUSS_SOLVER_UPDATE_KERNEL_H_

#include <cstdint>

namespace gauss::solver {

// row[j] = row[j] - pivot_row[j]*m for j from `from` to n-1, each entry
// evaluated in extended precision and rounded to a single.
// Precondition: row and pivot_row hold n entries and do not overlap.
void update_row(float* row, const float* pivot_row, float m, std::int64_t from, std::int64_t n);

}  // namespace gauss::solver

#endif  // GAUSS_SOLVER_UPDATE_KERNEL_H_
