#include "solver/schedule.h"

#include <algorithm>
#include <thread>

namespace gauss::solver {

namespace {

// The equations below a panel are cut into parts of at least this many,
// and into several parts per thread, so that the last parts of a panel,
// and a thread the machine holds up, keep the others waiting little. Each
// part reads the whole widened panel once, so parts too small pay for
// that again and again. `bench/solve_bench blocked N THREADS` shows the
// balance.
constexpr std::int64_t kMinPartRows = 32;
constexpr std::int64_t kPartsPerThread = 8;

std::int64_t ceil_div(std::int64_t a, std::int64_t b) { return (a + b - 1) / b; }

// A wait for another part, given up once some part has failed: the
// waiting part then ends without finishing its work (the job's failure
// reaches the caller from the part that failed).
struct GivenUp {};

}  // namespace

Schedule::Schedule(const ScheduleShape& shape, int threads)
    : shape_(shape),
      panel_count_(ceil_div(shape.n, shape.panel_pivots)),
      cuts_(static_cast<std::size_t>(panel_count_)),
      applied_(static_cast<std::size_t>(panel_count_)),
      stopped_(panel_count_),
      completed_(static_cast<std::size_t>(panel_count_)) {
  const std::int64_t n = shape.n;
  const std::int64_t tiles_most = ceil_div(shape.columns, shape.tile_columns);
  tile_done_ = std::make_unique<std::atomic<std::int64_t>[]>(static_cast<std::size_t>(tiles_most));
  group_done_ = std::make_unique<std::atomic<std::int64_t>[]>(
      static_cast<std::size_t>(ceil_div(n, shape.group_rows)));
  parts_left_ =
      std::make_unique<std::atomic<std::int64_t>[]>(static_cast<std::size_t>(panel_count_));
  for (std::int64_t p = 0; p < panel_count_; ++p) {
    const std::int64_t split = (p + 1) * shape.panel_pivots;
    const std::int64_t rows = n - std::min(split, n);
    const std::int64_t most =
        std::max<std::int64_t>(1, std::min(ceil_div(rows, kMinPartRows), threads * kPartsPerThread));
    Cut& cut = cuts_[static_cast<std::size_t>(p)];
    cut.first_part = parts_;
    cut.tiles = split < shape.columns ? ceil_div(shape.columns - split, shape.tile_columns) : 0;
    // Whole groups of rows per part, so only the last part has a short group.
    cut.part_rows = ceil_div(ceil_div(rows, most), shape.group_rows) * shape.group_rows;
    cut.row_parts = rows > 0 ? ceil_div(rows, cut.part_rows) : 0;
    parts_left_[p].store(cut.parts(), std::memory_order_relaxed);
    parts_ += cut.parts();
  }
}

Schedule::Part Schedule::part(std::int64_t k) const {
  const auto after =
      std::upper_bound(cuts_.begin(), cuts_.end(), k,
                       [](std::int64_t part, const Cut& c) { return part < c.first_part; });
  const std::int64_t p = (after - cuts_.begin()) - 1;
  const Cut& cut = cuts_[static_cast<std::size_t>(p)];
  const std::int64_t i = k - cut.first_part;
  if (i == 0) return {Kind::kFactor, p, 0, 0, 0};
  if (i <= cut.tiles) return {Kind::kTile, p, i - 1, 0, 0};
  const std::int64_t first = (p + 1) * shape_.panel_pivots + (i - 1 - cut.tiles) * cut.part_rows;
  return {Kind::kRows, p, 0, first, std::min(first + cut.part_rows, shape_.n)};
}

template <typename Done>
void Schedule::wait(Done done) const {
  while (!done()) {
    if (failed_.load(std::memory_order_relaxed)) throw GivenUp{};
    std::this_thread::yield();
  }
}

void Schedule::rows_through(std::int64_t first, std::int64_t last, std::int64_t p) const {
  for (std::int64_t g = first / shape_.group_rows; g < ceil_div(last, shape_.group_rows); ++g) {
    wait([&] { return group_done_[g].load(std::memory_order_acquire) >= p; });
  }
}

void Schedule::factor(std::int64_t p, PanelWork& work) {
  wait([&] { return factored_.load(std::memory_order_acquire) >= p; });
  if (p <= stopped_.load(std::memory_order_acquire)) {
    const std::int64_t k0 = p * shape_.panel_pivots;
    const std::int64_t last = std::min(k0 + shape_.panel_pivots, shape_.n);
    rows_through(k0, last, p);
    // What the work keeps for panel p - 2 is read no more.
    if (p >= 2) wait([&] { return parts_left_[p - 2].load(std::memory_order_acquire) == 0; });
    const int applied = work.factor(p);
    applied_[static_cast<std::size_t>(p)] = applied;
    if (applied < last - k0) stopped_.store(p, std::memory_order_release);
  }
  factored_.store(p + 1, std::memory_order_release);
}

void Schedule::take(const Part& part, PanelWork& work) {
  const std::int64_t p = part.panel;
  if (part.kind == Kind::kFactor) return factor(p, work);
  wait([&] { return factored_.load(std::memory_order_acquire) > p; });
  if (p > stopped_.load(std::memory_order_acquire)) return;
  if (applied_[static_cast<std::size_t>(p)] == 0) return;
  const std::int64_t mark = p + 1;
  if (part.kind == Kind::kTile) {
    work.tile(p, part.tile);
    tile_done_[part.tile].store(mark, std::memory_order_release);
    return;
  }
  rows_through(part.first, part.last, p);
  const std::function<void(std::int64_t)> ready = [&](std::int64_t t) {
    wait([&] { return tile_done_[t].load(std::memory_order_acquire) >= mark; });
  };
  work.rows(p, part.first, part.last, ready);
  for (std::int64_t g = part.first / shape_.group_rows;
       g < ceil_div(part.last, shape_.group_rows); ++g) {
    group_done_[g].store(mark, std::memory_order_release);
  }
}

void Schedule::complete(std::int64_t p, const std::function<void(std::int64_t)>& report) {
  if (parts_left_[p].fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  const std::lock_guard<std::mutex> lock(reporting_);
  completed_[static_cast<std::size_t>(p)] = 1;
  // Panels end out of order only by a hair (a part of panel p + 1 may
  // finish before the last one of panel p is counted): each is reported
  // once every panel before it has been.
  const std::int64_t stopped = stopped_.load(std::memory_order_acquire);
  while (reported_ < panel_count_ && reported_ <= stopped &&
         completed_[static_cast<std::size_t>(reported_)] != 0) {
    const std::int64_t done =
        reported_ * shape_.panel_pivots + applied_[static_cast<std::size_t>(reported_)];
    ++reported_;
    if (report) report(done);
  }
}

bool Schedule::run(platform::ThreadPool& pool, PanelWork& work,
                   const std::function<void(std::int64_t)>& report) {
  pool.run(parts_, [&](std::int64_t k) {
    // Every part of the job starts here, in the order of the parts.
    const Part part = this->part(k);
    try {
      take(part, work);
      // A report may throw too (a run the caller stops): the parts waiting
      // then give up as for a part that failed.
      complete(part.panel, report);
    } catch (const GivenUp&) {
      return;
    } catch (...) {
      failed_.store(true, std::memory_order_relaxed);
      throw;
    }
  });
  return stopped_.load(std::memory_order_relaxed) == panel_count_;
}

}  // namespace gauss::solver
