/*
 * Works column by column through ext_sub_mul and writes nothing when from is at least n.
 */
#include "solver/update_kernel.h"

#include "arith/extended.h"

namespace gauss::solver {

void update_row(float* row, const float* pivot_row, float m, std::int64_t from, std::int64_t n) {
  for (std::int64_t j = from; j < n; ++j) row[j] = arith::ext_sub_mul(row[j], pivot_row[j], m);
}

}  // namespace gauss::solver
