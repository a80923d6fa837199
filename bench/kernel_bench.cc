// The block kernels on one tile as elimination meets it: 4 equations below
// a panel of 32 pivots, 256 columns, full-significand entries and
// multipliers; the same tile scaled by 2^-140, its entries subnormals, as
// a system scaled that far down gives (the multipliers stay as they are);
// and, for the kernels in single lanes, a tile whose every step lies
// inside their window (entries of [1.25, 1.75], the panel of [1, 2),
// multipliers of [2^-8, 2^-7)), where they take every block. Counts
// updates (entries times pivots) per second; each iteration restores the
// tile, so every one meets the same values.
//
// With --threads=T, also the ceilings on T threads: T copies of a kernel
// at once, each on a tile of its own, their updates per second summed over
// the wall-clock time: "ceiling" for the fastest kernel, the one
// elimination takes by default, and "kernel ceiling" for every kernel.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <random>
#include <vector>

#include "arith/extended.h"
#include "solver/block_kernel.h"
#include "solver/elimination.h"
#include "solver/update_kernel.h"

namespace {

constexpr std::int64_t kColumns = 256;
constexpr int kPivots = gauss::solver::Blocking{}.panel_pivots;

enum class Data { kDense, kSubnormal, kInsideTheWindow };

struct Tile {
  std::vector<float> rows_in;
  alignas(64) float rows[gauss::solver::kGroupRows][kColumns];
  alignas(64) double panel[kPivots][kColumns];
  alignas(64) float singles[kPivots][kColumns];
  double multipliers[gauss::solver::kGroupRows][kPivots];

  explicit Tile(Data data = Data::kDense) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    const float scale = data == Data::kSubnormal ? 0x1p-140f : 1.0f;
    const bool inside = data == Data::kInsideTheWindow;
    // Of [lo, 2 lo), of either sign.
    const auto within = [&](float lo, float v) { return std::copysign(lo * (1.5f + v / 2), v); };
    for (auto& row : rows) {
      for (float& v : row) v = inside ? within(1.25f, u(rng) / 2.5f) : u(rng) * scale;
    }
    for (int p = 0; p < kPivots; ++p) {
      for (std::int64_t j = 0; j < kColumns; ++j) {
        singles[p][j] = inside ? within(1.0f, u(rng)) : u(rng) * scale;
        panel[p][j] = singles[p][j];
      }
    }
    for (auto& m : multipliers) {
      for (double& v : m) {
        v = inside ? within(0x1p-8f, u(rng)) : gauss::arith::ext_div(u(rng), 3.0f + u(rng));
      }
    }
    rows_in.assign(&rows[0][0], &rows[0][0] + sizeof rows / sizeof(float));
  }

  void restore() { std::memcpy(rows, rows_in.data(), sizeof rows); }
};

void run_kernel(benchmark::State& state, gauss::solver::BlockKernel kernel, Data data) {
  auto tile = std::make_unique<Tile>(data);
  gauss::solver::RowGroup group{};
  group.count = gauss::solver::kGroupRows;
  for (int r = 0; r < group.count; ++r) {
    group.rows[r] = tile->rows[r];
    group.multipliers[r] = tile->multipliers[r];
  }
  const gauss::solver::PanelRows panel{&tile->panel[0][0], kColumns, kPivots,
                                       true,  kColumns,         true,
                                       &tile->singles[0][0],    kColumns};
  for (auto _ : state) {
    tile->restore();
    kernel.update(group, panel, 0, kColumns);
    benchmark::DoNotOptimize(tile->rows);
  }
  state.SetItemsProcessed(state.iterations() * gauss::solver::kGroupRows * kPivots * kColumns);
}

// The plain reference: the same updates one equation and one pivot at a
// time, through update_row.
void run_reference(benchmark::State& state) {
  auto tile = std::make_unique<Tile>();
  std::vector<float> pivots(static_cast<std::size_t>(kPivots * kColumns));
  for (int p = 0; p < kPivots; ++p) {
    for (std::int64_t j = 0; j < kColumns; ++j) {
      pivots[static_cast<std::size_t>(p * kColumns + j)] = static_cast<float>(tile->panel[p][j]);
    }
  }
  for (auto _ : state) {
    tile->restore();
    for (int r = 0; r < gauss::solver::kGroupRows; ++r) {
      for (int p = 0; p < kPivots; ++p) {
        gauss::solver::update_row(tile->rows[r], pivots.data() + p * kColumns,
                           static_cast<float>(tile->multipliers[r][p]), 0, kColumns);
      }
    }
    benchmark::DoNotOptimize(tile->rows);
  }
  state.SetItemsProcessed(state.iterations() * gauss::solver::kGroupRows * kPivots * kColumns);
}

}  // namespace

int main(int argc, char** argv) {
  int threads = 0;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--threads=", 10) == 0) {
      threads = std::atoi(argv[i] + 10);
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  benchmark::RegisterBenchmark("update_row (reference)", run_reference);
  const auto with_threads = [threads](benchmark::internal::Benchmark* b) {
    b->Threads(threads)->UseRealTime();
  };
  for (const gauss::solver::NamedKernel& k : gauss::solver::every_kernel()) {
    const std::string name = k.name;
    benchmark::RegisterBenchmark(("block kernel " + name).c_str(), run_kernel, k.kernel,
                                 Data::kDense);
    benchmark::RegisterBenchmark(("block kernel " + name + ", subnormals").c_str(), run_kernel,
                                 k.kernel, Data::kSubnormal);
    if (k.kernel.counted != nullptr) {
      benchmark::RegisterBenchmark(("block kernel " + name + ", inside the window").c_str(),
                                   run_kernel, k.kernel, Data::kInsideTheWindow);
    }
    if (threads == 0) continue;
    with_threads(benchmark::RegisterBenchmark(("kernel ceiling " + name).c_str(), run_kernel,
                                              k.kernel, Data::kDense));
    if (k.kernel.counted != nullptr) {
      // No comma in the name: the harness reads these as CSV.
      with_threads(benchmark::RegisterBenchmark(("kernel ceiling " + name + " inside the window").c_str(),
                                                run_kernel, k.kernel, Data::kInsideTheWindow));
    }
  }
  if (threads > 0) {
    const gauss::solver::NamedKernel& fastest = gauss::solver::available_kernels().back();
    with_threads(benchmark::RegisterBenchmark((std::string("ceiling ") + fastest.name).c_str(),
                                              run_kernel, fastest.kernel, Data::kDense));
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
