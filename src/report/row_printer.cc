#include "report/row_printer.h"

#include <algorithm>
#include <new>
#include <string_view>
#include <vector>

#include "platform/allocator.h"
#include "platform/ordered_work.h"
#include "platform/room.h"

namespace gauss::report {

namespace {

// A group of rows takes at most this much room, and at least this much
// where there are rows enough: larger groups cost memory, smaller ones
// cost more hand-overs between threads than they save.
constexpr std::size_t kMaxGroupRoom = std::size_t{2} << 20;
constexpr std::size_t kMinGroupRoom = std::size_t{64} << 10;
// Groups between their formatting and their writing: two per thread, so
// that a slow group seldom holds the others up, within this much room.
constexpr std::size_t kMaxRoom = std::size_t{64} << 20;

std::int64_t ceil_div(std::int64_t a, std::int64_t b) { return (a + b - 1) / b; }

// The room of a report's groups, a mapping per slot, left untouched until
// written: memory follows the text, not the room.
struct Held {
  std::vector<platform::MappedBlock> slots;
  std::int64_t rows_per_group = 0;
};

// Room for the groups of `rows` rows on `threads` threads: enough groups to
// keep every thread busy, within the limits on room. Where memory is short,
// fewer groups, keeping half of what fit for what the run needs next (a
// worker's stack, a sink's own memory), then smaller groups down to a
// single row: the same text. Throws std::bad_alloc where not even one row
// fits.
Held hold(std::int64_t rows, std::size_t row_room, int threads) {
  const std::int64_t most = std::max<std::int64_t>(1, kMaxGroupRoom / row_room);
  const std::int64_t least =
      std::min(most, ceil_div(kMinGroupRoom, static_cast<std::int64_t>(row_room)));
  Held held;
  held.rows_per_group = std::clamp(ceil_div(rows, 4 * std::int64_t{threads}), least, most);
  for (;;) {
    const std::size_t group_room = static_cast<std::size_t>(held.rows_per_group) * row_room;
    const int wanted = static_cast<int>(std::min<std::int64_t>(
        {ceil_div(rows, held.rows_per_group), 2 * std::int64_t{threads},
         std::max<std::int64_t>(1, static_cast<std::int64_t>(kMaxRoom / group_room))}));
    held.slots =
        platform::make_while_room(wanted, [&] { return platform::MappedBlock(group_room); });
    if (!held.slots.empty()) return held;
    if (held.rows_per_group == 1) throw std::bad_alloc();
    held.rows_per_group = ceil_div(held.rows_per_group, 2);
  }
}

}  // namespace

void print_rows(platform::Console& out, platform::ThreadPool& pool, platform::Progress& progress,
                std::int64_t rows, std::size_t row_room, const RowFormat& format) {
  if (rows <= 0) return;
  // What is pending goes out here, on the run's thread, where a failure may
  // be thrown; the hand-overs below may run on any thread.
  out.flush();
  const Held held =
      platform::make_or_stop_workers(pool, [&] { return hold(rows, row_room, pool.size()); });
  const std::int64_t rows_per_group = held.rows_per_group;
  const int slots = static_cast<int>(held.slots.size());
  std::vector<std::size_t> lengths(static_cast<std::size_t>(slots));

  platform::run_in_order(
      pool, ceil_div(rows, rows_per_group), slots,
      [&](std::int64_t k, int slot) {
        char* const start = held.slots[static_cast<std::size_t>(slot)].data();
        const std::int64_t to = std::min(rows, (k + 1) * rows_per_group);
        char* p = start;
        for (std::int64_t i = k * rows_per_group; i < to; ++i) p = format(i, p);
        lengths[static_cast<std::size_t>(slot)] = static_cast<std::size_t>(p - start);
      },
      [&](std::int64_t k, int slot) {
        const std::string_view text(held.slots[static_cast<std::size_t>(slot)].data(),
                                    lengths[static_cast<std::size_t>(slot)]);
        // A failed write stops the work; the run's thread reports it below.
        if (!out.write_through(text)) return false;
        progress.advance(std::min(rows, (k + 1) * rows_per_group));
        return true;
      });
  out.check_output();
}

}  // namespace gauss::report
