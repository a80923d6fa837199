#include "gauss/solve.h"

#include <algorithm>
#include <new>
#include <optional>
#include <stdexcept>
#include <utility>

#include "api/call.h"
#include "api/internal.h"
#include "platform/float_mode.h"
#include "platform/progress.h"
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

void exchange_rows(System& system) {
  const platform::DefinedFloatMode mode;
  solver::exchange_rows(Internal::store(system));
}

Elimination eliminate(System& system, const Options& options) {
  Call call(options);
  store::System& s = Internal::store(system);
  // The elimination's points between panels to stop at.
  call.unshown.begin("eliminating", s.n());
  if (solver::eliminate(s, call.pool, call.settings.kernel, &call.unshown)) {
    return {Outcome::kSolved, -1};
  }
  return {Outcome::kZeroPivot, first_zero_pivot(s)};
}

void back_substitute(System& system) {
  const platform::DefinedFloatMode mode;
  solver::back_substitute(Internal::store(system));
}

Solution solve(System work, const Options& options) {
  const platform::DefinedFloatMode mode;
  work.set_x(std::vector<float>(static_cast<std::size_t>(work.n()), 0.0f));
  exchange_rows(work);
  const Elimination e = eliminate(work, options);
  if (e.outcome != Outcome::kSolved) return {e.outcome, e.zero_pivot_step, {}};
  back_substitute(work);
  const std::span<const float> x = work.x();
  return {Outcome::kSolved, -1, std::vector<float>(x.begin(), x.end())};
}

namespace {

// The store for a's n equations and g right-hand sides from column first of
// b (of k): equation i holds a's row i, then columns first+1 .. first+g-1
// of its right-hand sides, with column first as its b; below the n
// equations, g-1 equations y = 0 in the unknowns those columns stand for.
// Elimination treats the extra columns of the first n equations as it
// treats b: the same step r - p·M, rounded to a single, with the same
// multipliers in the same order. The equations below have only zeros under
// the first n pivots, so they never take part in an exchange, never change
// the first n, and their own pivots (1, or NaN where an infinity met a zero
// multiplier) are never zero.
store::System widened(std::int64_t n, std::span<const float> a, std::int64_t k,
                      std::span<const float> b, std::int64_t first, std::int64_t g) {
  std::optional<store::System> s = store::allocate_system(n + g - 1);
  if (!s) throw std::bad_alloc();
  for (std::int64_t i = 0; i < n; ++i) {
    const float* const rhs = b.data() + i * k + first;
    float* const row = s->a(i);
    std::copy_n(a.data() + i * n, n, row);
    std::copy_n(rhs + 1, g - 1, row + n);
    s->b()[i] = k > 0 ? rhs[0] : 0.0f;
  }
  for (std::int64_t c = 1; c < g; ++c) s->a(n + c - 1)[n + c - 1] = 1.0f;
  return std::move(*s);
}

// Back substitution in the first n equations for their right-hand sides'
// column c of the widened store, into x (n zeros).
void substitute(const store::System& s, std::int64_t n, std::int64_t c, std::span<float> x) {
  solver::back_substitute(
      s, n, [&](std::int64_t i) { return c == 0 ? s.b()[i] : s.a(i)[n + c - 1]; }, x.data());
}

}  // namespace

Solution solve_columns(std::int64_t n, std::span<const float> a, std::int64_t k,
                       std::span<const float> b, const Options& options,
                       std::int64_t most_equations) {
  if (n < 0 || n > kMaxEquations || k < 0) {
    throw std::invalid_argument("solve_columns: n must be from 0 to " +
                                std::to_string(kMaxEquations) + " and k at least 0");
  }
  const auto size = static_cast<std::size_t>(n);
  const bool b_fits =
      n > 0 ? b.size() % size == 0 && b.size() / size == static_cast<std::uint64_t>(k) : b.empty();
  if (a.size() != size * size || !b_fits) {
    throw std::invalid_argument("solve_columns: a must hold n*n entries and b n*k");
  }
  Call call(options);
  call.unshown.begin("eliminating", n);  // the elimination's points to stop at, as in eliminate
  Solution result{Outcome::kSolved, -1, std::vector<float>(b.size())};
  const std::int64_t group = most_equations - n + 1;
  // With no columns, a is still eliminated for its outcome.
  for (std::int64_t first = 0; first < std::max<std::int64_t>(k, 1); first += group) {
    const std::int64_t g = std::max<std::int64_t>(std::min(group, k - first), 1);
    store::System s = widened(n, a, k, b, first, g);
    solver::exchange_rows(s);
    if (!solver::eliminate(s, call.pool, call.settings.kernel, &call.unshown)) {
      return {Outcome::kZeroPivot, first_zero_pivot(s), {}};
    }
    if (k == 0) break;
    call.pool.run(g, [&](std::int64_t c) {
      std::vector<float> x(size, 0.0f);
      substitute(s, n, c, x);
      for (std::int64_t i = 0; i < n; ++i) {
        result.x[static_cast<std::size_t>(i * k + first + c)] = x[static_cast<std::size_t>(i)];
      }
    });
  }
  return result;
}

Solution solve_columns(std::int64_t n, std::span<const float> a, std::int64_t k,
                       std::span<const float> b, const Options& options) {
  return solve_columns(n, a, k, b, options, kMaxEquations);
}

std::vector<std::string> kernels() {
  std::vector<std::string> names;
  for (const solver::NamedKernel& k : solver::available_kernels()) names.emplace_back(k.name);
  return names;
}

}  // namespace gauss
