// The peer of solve_bench: LAPACKE_sgesv with OpenBLAS (LU factoring with
// partial pivoting, and the solve) on the same generated matrix, timed in
// the process; for a banded or block-diagonal family, LAPACKE_sgbsv on the
// band, as a user of a banded system would call it.
//
// Usage: lapack_peer N THREADS [REPEATS [FAMILY]]
// Prints the fastest of REPEATS runs (default 1) in seconds and a checksum.
#include <lapacke.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "dense_system.h"

extern "C" void openblas_set_num_threads(int threads);

namespace {

double solve(bench::Family family, std::int64_t n, double* sum) {
  std::vector<float> a(static_cast<std::size_t>(n * n)), b(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i) {
    for (std::int64_t j = 0; j < n; ++j) {
      a[static_cast<std::size_t>(i * n + j)] = bench::entry(family, i, j, n);
    }
    b[static_cast<std::size_t>(i)] = bench::entry(family, i, n, n);
  }
  std::vector<lapack_int> pivots(static_cast<std::size_t>(n));
  const auto t0 = std::chrono::steady_clock::now();
  const lapack_int info = LAPACKE_sgesv(LAPACK_ROW_MAJOR, static_cast<lapack_int>(n), 1, a.data(),
                                        static_cast<lapack_int>(n), pivots.data(), b.data(), 1);
  const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (info != 0) std::exit(3);
  *sum = 0;
  for (float v : b) *sum += v;
  return t;
}

// The band of the family's matrix in LAPACK's band storage (column major,
// kl extra rows for the fill of pivoting), solved by sgbsv.
double solve_band(bench::Family family, std::int64_t n, double* sum) {
  const std::int64_t w = bench::half_band(family, n);
  const std::int64_t ldab = 3 * w + 1;
  std::vector<float> ab(static_cast<std::size_t>(ldab * n)), b(static_cast<std::size_t>(n));
  for (std::int64_t j = 0; j < n; ++j) {
    for (std::int64_t i = std::max<std::int64_t>(0, j - w); i <= std::min(n - 1, j + w); ++i) {
      ab[static_cast<std::size_t>(j * ldab + 2 * w + i - j)] = bench::entry(family, i, j, n);
    }
  }
  for (std::int64_t i = 0; i < n; ++i) b[static_cast<std::size_t>(i)] = bench::entry(i, n, n);
  std::vector<lapack_int> pivots(static_cast<std::size_t>(n));
  const auto t0 = std::chrono::steady_clock::now();
  const auto kl = static_cast<lapack_int>(w);
  const lapack_int info =
      LAPACKE_sgbsv(LAPACK_COL_MAJOR, static_cast<lapack_int>(n), kl, kl, 1, ab.data(),
                    static_cast<lapack_int>(ldab), pivots.data(), b.data(),
                    static_cast<lapack_int>(n));
  const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (info != 0) std::exit(3);
  *sum = 0;
  for (float v : b) *sum += v;
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s N THREADS [REPEATS [FAMILY]]\n", argv[0]);
    return 2;
  }
  const std::optional<bench::Family> family = bench::family_named(argc > 4 ? argv[4] : "dense");
  if (!family) {
    std::fprintf(stderr, "%s: no family %s\n", argv[0], argv[4]);
    return 2;
  }
  const std::int64_t n = std::atoll(argv[1]);
  openblas_set_num_threads(std::max(1, std::atoi(argv[2])));
  const int repeats = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1;
  double best = 1e300, sum = 0;
  for (int r = 0; r < repeats; ++r) {
    best = std::min(best, bench::half_band(*family, n) < n - 1 ? solve_band(*family, n, &sum)
                                                               : solve(*family, n, &sum));
  }
  std::printf("%.6f %.9g\n", best, sum);
  return 0;
}
