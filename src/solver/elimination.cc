#include "solver/elimination.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "platform/room.h"
#include "solver/panel_update.h"

namespace solver {

namespace {

// Rows below a panel are split into parts of at least this many, and into
// many parts per thread, so that the last parts of a panel, and a thread
// the machine holds up, keep the others waiting little (measured: 16 per
// thread beat 4 by about a tenth at N = 3072 on 15 threads).
constexpr std::int64_t kMinPartRows = 16;
constexpr std::int64_t kPartsPerThread = 16;

struct AlignedDoubles {
  void operator()(double* p) const { ::operator delete[](p, std::align_val_t{64}); }
};

std::unique_ptr<double[], AlignedDoubles> aligned_doubles(std::int64_t count) {
  return std::unique_ptr<double[], AlignedDoubles>(static_cast<double*>(
      ::operator new[](static_cast<std::size_t>(count) * sizeof(double), std::align_val_t{64})));
}

std::int64_t ceil_div(std::int64_t a, std::int64_t b) { return (a + b - 1) / b; }

}  // namespace

bool eliminate(store::System& system, platform::ThreadPool& pool, BlockKernel kernel,
               platform::Progress* progress, Blocking blocking) {
  const std::int64_t n = system.n();
  if (n == 0) return true;
  const std::int64_t stride = system.stride();
  const std::int64_t end = ceil_div(n, store::System::kLineEntries) * store::System::kLineEntries;
  const int pivots = blocking.panel_pivots;
  const std::int64_t tile_columns = blocking.tile_columns;
  // Made before any step, so that where memory is short the pool can give
  // its workers' stacks back first.
  // The widened panel holds the head after its rows, and the tiles' facts
  // those of the head's tiles after theirs.
  const std::int64_t tiles_most = ceil_div(end, tile_columns);
  struct Scratch {
    std::unique_ptr<double[], AlignedDoubles> widened;
    std::vector<double> multipliers;
    std::unique_ptr<TileFacts[]> tile_facts;
    std::vector<RowFacts> facts;
    // Tile t of panel number p is done once tile_done[t] reaches p + 1.
    std::unique_ptr<std::atomic<std::int64_t>[]> tile_done;
  };
  Scratch scratch = platform::make_or_stop_workers(pool, [&] {
    return Scratch{
        aligned_doubles(pivots * stride + pivots * pivots),
        std::vector<double>(static_cast<std::size_t>(n * pivots)),
        std::make_unique<TileFacts[]>(static_cast<std::size_t>(tiles_most + pivots / kHeadBlock)),
        std::vector<RowFacts>(static_cast<std::size_t>(n)),
        std::make_unique<std::atomic<std::int64_t>[]>(static_cast<std::size_t>(tiles_most))};
  });
  const auto& widened = scratch.widened;
  const auto& tile_facts = scratch.tile_facts;
  std::vector<double>& multipliers = scratch.multipliers;
  std::vector<RowFacts>& facts = scratch.facts;

  for (std::int64_t k0 = 0; k0 < n; k0 += pivots) {
    const std::int64_t last = std::min<std::int64_t>(k0 + pivots, n);
    Panel panel{k0,     pivots,       0,     k0 + pivots,       end,
                multipliers.data(), widened.get(), stride, facts.data(), false,
                false,  widened.get() + pivots * stride, tile_facts.get() + tiles_most};
    factor_panel(system, panel);
    if (panel.count > 0 && panel.split < end) {
      // One job per panel: first the panel's own equations, a tile of
      // columns per part, then the equations below, a range of rows per
      // part. Parts are taken in order, so a part below finds every tile
      // taken; it forms its multipliers, which need no tile, and waits for
      // each tile only before it first reads it.
      const std::int64_t tiles = ceil_div(end - panel.split, tile_columns);
      const std::int64_t rows = n - last;
      const std::int64_t parts = std::max<std::int64_t>(
          1, std::min(ceil_div(rows, kMinPartRows), pool.size() * kPartsPerThread));
      // Whole groups of rows per part, so only the last part has a short group.
      const std::int64_t part_rows = ceil_div(ceil_div(rows, parts), kGroupRows) * kGroupRows;
      const std::int64_t row_parts = rows > 0 ? ceil_div(rows, part_rows) : 0;
      const std::int64_t mark = k0 / pivots + 1;
      std::atomic<std::int64_t>* const tile_done = scratch.tile_done.get();
      const std::function<void(std::int64_t)> ready = [&](std::int64_t t) {
        while (tile_done[t].load(std::memory_order_acquire) < mark) std::this_thread::yield();
      };
      pool.run(tiles + row_parts, [&](std::int64_t part) {
        if (part < tiles) {
          const std::int64_t from = panel.split + part * tile_columns;
          tile_facts[static_cast<std::size_t>(part)] =
              update_panel_columns(system, panel, kernel, from, std::min(from + tile_columns, end));
          tile_done[part].store(mark, std::memory_order_release);
          return;
        }
        const std::int64_t first = last + (part - tiles) * part_rows;
        const std::int64_t stop = std::min(first + part_rows, n);
        form_multipliers(system, panel, kernel, first, stop);
        update_trailing(system, panel, kernel, first, stop, tile_columns, tile_facts.get(), ready);
      });
    }
    if (panel.count < last - k0) return false;
    if (progress != nullptr) progress->advance(last);
  }
  return true;
}

}  // namespace solver
