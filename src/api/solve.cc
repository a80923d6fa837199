/*
 * Solves a system in three phases, each of which can also be called alone on the store inside a
 * System: exchange rows, eliminate, then substitute back. They have to run in that order, and back
 * substitution only after elimination reports kSolved. Each elimination makes its own thread pool
 * from the settled options, so solves running at once share none.
 */
#include "gauss/solve.h"

#include "api/internal.h"
#include "driver/settings.h"
#include "platform/thread_pool.h"
#include "solver/back_substitution.h"
#include "solver/block_kernel.h"
#include "solver/elimination.h"
#include "solver/row_exchange.h"

namespace gauss {

namespace {

// Where elimination stops, the equations above the step have their nonzero
// pivots and the step's own pivot is the first diagonal entry that is zero
// (-0 included).
std::int64_t first_zero_pivot(const store::System& s) {
  for (std::int64_t k = 0; k < s.n(); ++k) {
    if (s.a(k)[k] == 0.0f) return k;
  }
  return -1;
}

}  // namespace

void exchange_rows(System& system) { solver::exchange_rows(Internal::store(system)); }

Elimination eliminate(System& system, const Options& options) {
  const driver::Settings settings = driver::settle(options);
  platform::ThreadPool pool(settings.threads);
  store::System& s = Internal::store(system);
  if (solver::eliminate(s, pool, settings.kernel)) return {Outcome::kSolved, -1};
  return {Outcome::kZeroPivot, first_zero_pivot(s)};
}

void back_substitute(System& system) { solver::back_substitute(Internal::store(system)); }

Solution solve(System work, const Options& options) {
  // The copy brings the caller's unknowns along; they are cleared so that no earlier solution
  // enters the phases.
  work.set_x(std::vector<float>(static_cast<std::size_t>(work.n()), 0.0f));
  exchange_rows(work);
  const Elimination e = eliminate(work, options);
  // Back substitution would divide by the zero pivot, so the solution stays empty and only the
  // step is returned.
  if (e.outcome != Outcome::kSolved) return {e.outcome, e.zero_pivot_step, {}};
  back_substitute(work);
  const std::span<const float> x = work.x();
  return {Outcome::kSolved, -1, std::vector<float>(x.begin(), x.end())};
}

std::vector<std::string> kernels() {
  std::vector<std::string> names;
  for (const solver::NamedKernel& k : solver::available_kernels()) names.emplace_back(k.name);
  return names;
}

}  // namespace gauss
