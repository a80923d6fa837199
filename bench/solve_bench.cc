// Elimination of one generated system, timed in the process: the blocked
// elimination (the kernel chosen at run time, or the one named) or the
// plain reference loop. lapack_peer times LAPACK on the same matrix.
//
// Usage: solve_bench blocked|KERNEL|reference|share N THREADS [REPEATS
//        [FAMILY [PANEL_PIVOTS TILE_COLUMNS]]]
// KERNEL is a block kernel's name (scalar, avx2, ...) this processor runs.
// FAMILY is dense (the default), tridiagonal, pentadiagonal,
// block-diagonal, subnormal, infinite, nan, positive-nan, dominant,
// integer, dyadic or wild; the blocking is elimination's default unless
// given. Prints the fastest of REPEATS runs (default 1) in seconds, and a
// checksum of the results so no work can be skipped. With share, the
// widest kernel in single lanes, counting: prints the share of the block
// kernel's updates it made in single lanes instead of a checksum.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dense_system.h"
#include "platform/thread_pool.h"
#include "solver/block_kernel.h"
#include "solver/elimination.h"
#include "solver/reference_elimination.h"
#include "store/system.h"

namespace {

void fill(gauss::store::System& s, bench::Family family) {
  const std::int64_t n = s.n();
  for (std::int64_t i = 0; i < n; ++i) {
    for (std::int64_t j = 0; j < n; ++j) s.a(i)[j] = bench::entry(family, i, j, n);
    s.b()[i] = bench::entry(family, i, n, n);
  }
}

double checksum(const gauss::store::System& s) {
  double sum = 0;
  for (std::int64_t i = 0; i < s.n(); ++i) sum += s.a(i)[s.n() - 1] + s.b()[i];
  return sum;
}

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The counted update of the kernel under measure, its counts summed over
// every call.
gauss::solver::CountedUpdate counted = nullptr;
std::atomic<std::int64_t> single_updates{0}, all_updates{0};
void counting_update(const gauss::solver::RowGroup& group, const gauss::solver::PanelRows& panel,
                     std::int64_t from, std::int64_t to) {
  gauss::solver::SingleLaneShare share;
  counted(group, panel, from, to, share);
  single_updates.fetch_add(share.single, std::memory_order_relaxed);
  all_updates.fetch_add(share.all, std::memory_order_relaxed);
}

double run_gauss(const char* what, gauss::solver::BlockKernel kernel, bench::Family family,
                 std::int64_t n, int threads, gauss::solver::Blocking blocking, double* sum) {
  std::optional<gauss::store::System> s = gauss::store::allocate_system(n);
  if (!s) std::exit(2);
  fill(*s, family);
  gauss::platform::ThreadPool pool(threads);
  const auto t0 = Clock::now();
  bool ok;
  if (std::strcmp(what, "reference") == 0) {
    ok = gauss::solver::eliminate_reference(*s);
  } else {
    ok = gauss::solver::eliminate(*s, pool, kernel, nullptr, blocking);
  }
  const double t = seconds_since(t0);
  if (!ok) std::exit(3);
  *sum = checksum(*s);
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s blocked|KERNEL|reference N THREADS [REPEATS [FAMILY]]\n",
                 argv[0]);
    return 2;
  }
  const std::optional<bench::Family> family =
      bench::family_named(argc > 5 ? argv[5] : "dense");
  if (!family) {
    std::fprintf(stderr, "%s: no family %s\n", argv[0], argv[5]);
    return 2;
  }
  const char* what = argv[1];
  gauss::solver::BlockKernel kernel = gauss::solver::available_kernels().back().kernel;
  const bool share = std::strcmp(what, "share") == 0;
  if (share) {
    for (const gauss::solver::NamedKernel& k : gauss::solver::every_kernel()) {
      if (k.kernel.counted != nullptr) kernel = k.kernel;
    }
    if (kernel.counted == nullptr) {
      std::fprintf(stderr, "%s: no kernel in single lanes on this processor\n", argv[0]);
      return 2;
    }
    counted = kernel.counted;
    kernel.update = counting_update;
  } else if (std::strcmp(what, "blocked") != 0 && std::strcmp(what, "reference") != 0) {
    const gauss::solver::NamedKernel* named = gauss::solver::find_kernel(what);
    if (named == nullptr) {
      std::fprintf(stderr, "%s: no kernel %s on this processor\n", argv[0], what);
      return 2;
    }
    kernel = named->kernel;
  }
  const std::int64_t n = std::atoll(argv[2]);
  const int threads = std::max(1, std::atoi(argv[3]));
  const int repeats = argc > 4 ? std::max(1, std::atoi(argv[4])) : 1;
  gauss::solver::Blocking blocking;
  if (argc > 7) blocking = {std::atoi(argv[6]), std::atoll(argv[7])};
  double best = 1e300, sum = 0;
  for (int r = 0; r < repeats; ++r) {
    best = std::min(best, run_gauss(what, kernel, *family, n, threads, blocking, &sum));
  }
  if (share) {
    std::printf("%.6f %.4f\n", best,
                static_cast<double>(single_updates.load()) / static_cast<double>(all_updates.load()));
    return 0;
  }
  std::printf("%.6f %.9g\n", best, sum);
  return 0;
}
