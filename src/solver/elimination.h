// Forward elimination: the system reduced to upper-triangular form.
#ifndef GAUSS_SOLVER_ELIMINATION_H_
#define GAUSS_SOLVER_ELIMINATION_H_

#include <cstdint>

#include "platform/progress.h"
#include "platform/thread_pool.h"
#include "solver/block_kernel.h"
#include "store/system.h"

namespace gauss::solver {

// How elimination cuts its work: the pivots of a panel, applied at once to
// the equations below it, and the columns of a tile, the part of a panel's
// widened pivot equations (panel_pivots x tile_columns doubles; 64 KiB by
// default) that stays in a core's second-level cache while the equations
// below pass. Both are positive multiples of 16, so every block of columns
// a kernel takes starts a cache line of singles. The bits never depend on
// them.
struct Blocking {
  int panel_pivots = 32;
  std::int64_t tile_columns = 256;
};

// Reduces a and b to upper-triangular form without pivoting. The column
// loop starts at the pivot's column, so the entries under the diagonal end
// as zero or as a residue of rounding. Returns false at the first zero pivot
// (every pivot is tested, the last included), leaving what the completed
// steps made: every equation below it has taken every pivot before it.
//
// The bits are those of eliminate_reference, whatever the kernel and the
// number of threads: each entry takes its updates in pivot order, each
// rounded to a single. Three floors: the schedule (schedule.h) spreads the
// panels' parts over the pool, each starting where the work before has
// finished what it reads, so the threads do not wait for the end of each
// panel; the filter (zero_step_filter.h) passes over the steps that leave
// entries as they are; the middle layer (panel_update.h) applies a panel
// to its rows and tiles through the kernel. Where progress is given, it is
// told the pivots done once per panel, rising: N at the end, or the pivots
// before the zero pivot. A failure of a kernel reaches the caller once
// every thread has left the work. Precondition: blocking as its comment
// says.
bool eliminate(store::System& system, platform::ThreadPool& pool,
               BlockKernel kernel, platform::Progress* progress = nullptr,
               Blocking blocking = {});

}  // namespace gauss::solver

#endif  // GAUSS_SOLVER_ELIMINATION_H_
