#include "report/row_printer.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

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

// One group's text, in room left uninitialised: the pages a group never
// writes are never touched, so memory follows the text, not the room.
struct Group {
  std::unique_ptr<char[]> text;
  std::size_t length = 0;
};

}  // namespace

void print_rows(platform::Console& out, platform::ThreadPool& pool, platform::Progress& progress,
                std::int64_t rows, std::size_t row_room, const RowFormat& format) {
  if (rows <= 0) return;
  // What is pending goes out here, on the run's thread, where a failure may
  // be thrown; the hand-overs below may run on any thread.
  out.flush();
  const int threads = pool.size();
  // Enough groups to keep every thread busy, within the limits on room.
  const std::int64_t most = std::max<std::int64_t>(1, kMaxGroupRoom / row_room);
  const std::int64_t least =
      std::min(most, ceil_div(kMinGroupRoom, static_cast<std::int64_t>(row_room)));
  const std::int64_t rows_per_group = std::clamp(ceil_div(rows, 4 * threads), least, most);
  const std::int64_t groups = ceil_div(rows, rows_per_group);
  const std::size_t group_room = static_cast<std::size_t>(rows_per_group) * row_room;
  const int wanted = static_cast<int>(std::min<std::int64_t>(
      {groups, 2 * std::int64_t{threads}, std::max<std::int64_t>(1, kMaxRoom / group_room)}));
  // Where memory is short, fewer groups are held at once: the same text.
  auto group = [&] { return Group{std::unique_ptr<char[]>(new char[group_room]), 0}; };
  std::vector<Group> held = platform::make_while_room(wanted, group);
  if (held.empty()) held.push_back(platform::make_or_stop_workers(pool, group));

  platform::run_in_order(
      pool, groups, static_cast<int>(held.size()),
      [&](std::int64_t k, int slot) {
        Group& g = held[static_cast<std::size_t>(slot)];
        const std::int64_t to = std::min(rows, (k + 1) * rows_per_group);
        char* p = g.text.get();
        for (std::int64_t i = k * rows_per_group; i < to; ++i) p = format(i, p);
        g.length = static_cast<std::size_t>(p - g.text.get());
      },
      [&](std::int64_t k, int slot) {
        const Group& g = held[static_cast<std::size_t>(slot)];
        // A failed write stops the work; the run's thread reports it below.
        if (!out.write_through(std::string_view(g.text.get(), g.length))) return false;
        progress.advance(std::min(rows, (k + 1) * rows_per_group));
        return true;
      });
  out.check_output();
}

}  // namespace gauss::report
