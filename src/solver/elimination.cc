#include "solver/elimination.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "platform/room.h"
#include "solver/panel_update.h"

namespace gauss::solver {

namespace {

// Rows below a panel are split into parts of at least this many, and into
// several parts per thread, so that the last parts of a panel, and a thread
// the machine holds up, keep the others waiting little; each part reads
// the whole widened panel once, so parts too small cost that over again
// (measured: 16 per thread beat 4 by about a tenth at N = 3072 on 15
// threads; 8 per thread of at least 32 rows beat 16 of at least 16 by a
// few hundredths at N = 2048 and 4096, on 2 threads and on 15).
constexpr std::int64_t kMinPartRows = 32;
constexpr std::int64_t kPartsPerThread = 8;

struct AlignedDoubles {
  void operator()(double* p) const { ::operator delete[](p, std::align_val_t{64}); }
};

std::unique_ptr<double[], AlignedDoubles> aligned_doubles(std::int64_t count) {
  return std::unique_ptr<double[], AlignedDoubles>(static_cast<double*>(
      ::operator new[](static_cast<std::size_t>(count) * sizeof(double), std::align_val_t{64})));
}

std::int64_t ceil_div(std::int64_t a, std::int64_t b) { return (a + b - 1) / b; }

// How one panel's work is cut into parts: its factoring, then its own
// equations a tile of columns per part, then the equations below a range
// of rows per part.
struct PanelParts {
  std::int64_t first_part;  // the factoring's part; the tiles' follow it
  std::int64_t tiles;
  std::int64_t part_rows;
  std::int64_t row_parts;
  std::int64_t parts() const { return 1 + tiles + row_parts; }
};

// A wait for another part, given up once some part has failed: the
// waiting part then ends without finishing its work (the job's failure
// reaches the caller from the part that failed).
struct GivenUp {};

}  // namespace

bool eliminate(store::System& system, platform::ThreadPool& pool, BlockKernel kernel,
               platform::Progress* progress, Blocking blocking) {
  const std::int64_t n = system.n();
  if (n == 0) return true;
  const std::int64_t stride = system.stride();
  const std::int64_t end = ceil_div(n, store::System::kLineEntries) * store::System::kLineEntries;
  const int pivots = blocking.panel_pivots;
  const std::int64_t tile_columns = blocking.tile_columns;
  const std::int64_t panel_count = ceil_div(n, pivots);
  const std::int64_t tiles_most = ceil_div(end, tile_columns);
  const std::int64_t groups = ceil_div(n, kGroupRows);
  const HeadKernel head = head_steps_for(kernel);

  // All panels are one job, so that a panel's parts start while the last
  // parts of the one before still run: each part waits only for what it
  // reads. The widened panel (the head after its rows) and its tiles'
  // facts (the head's after theirs) are kept for two panels at a time.
  struct Scratch {
    std::unique_ptr<double[], AlignedDoubles> widened[2];
    std::unique_ptr<TileFacts[]> tile_facts[2];
    std::vector<double> multipliers;
    std::vector<RowFacts> facts;
    std::vector<TrailingRow> trailing;
    std::vector<Panel> panels;
    std::vector<PanelParts> cuts;
    // Tile t of panel number p is done once tile_done[t] reaches p + 1.
    std::unique_ptr<std::atomic<std::int64_t>[]> tile_done;
    // The panels whose steps the equations of group g (kGroupRows of
    // them from g * kGroupRows) have taken.
    std::unique_ptr<std::atomic<std::int64_t>[]> group_done;
    // Parts of panel p not finished yet.
    std::unique_ptr<std::atomic<std::int64_t>[]> parts_left;
  };
  // Made before any step, so that where memory is short the pool can give
  // its workers' stacks back first.
  Scratch scratch = platform::make_or_stop_workers(pool, [&] {
    Scratch s;
    for (int h = 0; h < 2; ++h) {
      s.widened[h] = aligned_doubles(pivots * stride + pivots * pivots);
      s.tile_facts[h] =
          std::make_unique<TileFacts[]>(static_cast<std::size_t>(tiles_most + pivots / kHeadBlock));
    }
    s.multipliers.resize(static_cast<std::size_t>(n * pivots));
    s.facts.resize(static_cast<std::size_t>(n));
    s.trailing.resize(static_cast<std::size_t>(n));
    s.panels.resize(static_cast<std::size_t>(panel_count));
    s.cuts.resize(static_cast<std::size_t>(panel_count));
    s.tile_done = std::make_unique<std::atomic<std::int64_t>[]>(static_cast<std::size_t>(tiles_most));
    s.group_done = std::make_unique<std::atomic<std::int64_t>[]>(static_cast<std::size_t>(groups));
    s.parts_left = std::make_unique<std::atomic<std::int64_t>[]>(static_cast<std::size_t>(panel_count));
    return s;
  });

  std::int64_t parts = 0;
  for (std::int64_t p = 0; p < panel_count; ++p) {
    const std::int64_t k0 = p * pivots;
    const std::int64_t last = std::min<std::int64_t>(k0 + pivots, n);
    const std::int64_t split = k0 + pivots;
    const std::int64_t rows = n - last;
    const std::int64_t most = std::max<std::int64_t>(
        1, std::min(ceil_div(rows, kMinPartRows), pool.size() * kPartsPerThread));
    PanelParts& cut = scratch.cuts[static_cast<std::size_t>(p)];
    cut.first_part = parts;
    cut.tiles = split < end ? ceil_div(end - split, tile_columns) : 0;
    // Whole groups of rows per part, so only the last part has a short group.
    cut.part_rows = ceil_div(ceil_div(rows, most), kGroupRows) * kGroupRows;
    cut.row_parts = rows > 0 ? ceil_div(rows, cut.part_rows) : 0;
    scratch.parts_left[p].store(cut.parts(), std::memory_order_relaxed);
    parts += cut.parts();
  }

  // The first panel not completed (its first zero pivot), panel_count where
  // none was found; the panels factored so far.
  std::atomic<std::int64_t> stopped{panel_count};
  std::atomic<std::int64_t> factored{0};
  std::atomic<bool> failed{false};
  std::mutex reporting;
  std::int64_t reported = 0;

  const auto wait = [&](auto done) {
    while (!done()) {
      if (failed.load(std::memory_order_relaxed)) throw GivenUp{};
      std::this_thread::yield();
    }
  };
  const auto rows_through = [&](std::int64_t from, std::int64_t to, std::int64_t p) {
    for (std::int64_t g = from / kGroupRows; g < ceil_div(to, kGroupRows); ++g) {
      wait([&] { return scratch.group_done[g].load(std::memory_order_acquire) >= p; });
    }
  };
  // Panel p's pivots have been applied everywhere: reported in order, once
  // the pivots before have been.
  const auto complete = [&](std::int64_t p) {
    if (scratch.parts_left[p].fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    if (progress == nullptr || p >= stopped.load(std::memory_order_acquire)) return;
    const std::lock_guard<std::mutex> lock(reporting);
    const std::int64_t last = std::min<std::int64_t>((p + 1) * pivots, n);
    if (last > reported) {
      reported = last;
      progress->advance(last);
    }
  };

  const auto factor = [&](std::int64_t p) {
    wait([&] { return factored.load(std::memory_order_acquire) >= p; });
    if (p > stopped.load(std::memory_order_acquire)) {
      factored.store(p + 1, std::memory_order_release);
      return;
    }
    const std::int64_t k0 = p * pivots;
    const std::int64_t last = std::min<std::int64_t>(k0 + pivots, n);
    rows_through(k0, last, p);
    // The widened panel two panels back is read no more.
    if (p >= 2) wait([&] { return scratch.parts_left[p - 2].load(std::memory_order_acquire) == 0; });
    const int h = static_cast<int>(p % 2);
    double* const widened = scratch.widened[h].get();
    TileFacts* const tile_facts = scratch.tile_facts[h].get();
    Panel& panel = scratch.panels[static_cast<std::size_t>(p)];
    panel = Panel{.first = k0,
                  .size = pivots,
                  .count = 0,
                  .split = k0 + pivots,
                  .end = end,
                  .multipliers = scratch.multipliers.data(),
                  .widened = widened,
                  .stride = stride,
                  .facts = scratch.facts.data(),
                  .split_finite = false,
                  .b_finite = false,
                  .head_default_nans = false,
                  .head = widened + pivots * stride,
                  .head_tiles = tile_facts + tiles_most};
    factor_panel(system, panel);
    if (panel.count < last - k0) stopped.store(p, std::memory_order_release);
    factored.store(p + 1, std::memory_order_release);
  };

  // Part k of panel p: its factoring, a tile of its own equations, or a
  // range of the equations below.
  const auto take = [&](std::int64_t p, std::int64_t k) {
    const PanelParts& cut = scratch.cuts[static_cast<std::size_t>(p)];
    if (k == 0) return factor(p);
    wait([&] { return factored.load(std::memory_order_acquire) > p; });
    if (p > stopped.load(std::memory_order_acquire)) return;
    const Panel& panel = scratch.panels[static_cast<std::size_t>(p)];
    if (panel.count == 0) return;
    const std::int64_t mark = p + 1;
    TileFacts* const tile_facts = scratch.tile_facts[p % 2].get();
    if (k <= cut.tiles) {
      const std::int64_t t = k - 1;
      const std::int64_t from = panel.split + t * tile_columns;
      tile_facts[t] =
          update_panel_columns(system, panel, kernel, from, std::min(from + tile_columns, end));
      scratch.tile_done[t].store(mark, std::memory_order_release);
      return;
    }
    const std::int64_t first = panel.first + pivots + (k - 1 - cut.tiles) * cut.part_rows;
    const std::int64_t stop = std::min(first + cut.part_rows, n);
    rows_through(first, stop, p);
    const std::function<void(std::int64_t)> ready = [&](std::int64_t t) {
      wait([&] { return scratch.tile_done[t].load(std::memory_order_acquire) >= mark; });
    };
    form_multipliers(system, panel, kernel, head, first, stop);
    update_trailing(system, panel, kernel, first, stop, tile_columns, tile_facts,
                    scratch.trailing.data() + first, ready);
    for (std::int64_t g = first / kGroupRows; g < ceil_div(stop, kGroupRows); ++g) {
      scratch.group_done[g].store(mark, std::memory_order_release);
    }
  };

  pool.run(parts, [&](std::int64_t part) {
    const auto after = std::upper_bound(
        scratch.cuts.begin(), scratch.cuts.end(), part,
        [](std::int64_t k, const PanelParts& c) { return k < c.first_part; });
    const std::int64_t p = (after - scratch.cuts.begin()) - 1;
    try {
      take(p, part - scratch.cuts[static_cast<std::size_t>(p)].first_part);
    } catch (const GivenUp&) {
      return;
    } catch (...) {
      failed.store(true, std::memory_order_relaxed);
      throw;
    }
    complete(p);
  });
  return stopped.load(std::memory_order_relaxed) == panel_count;
}

}  // namespace gauss::solver
