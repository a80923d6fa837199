#include "report/row_printer.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/ordered_work.h"
#include "platform/room.h"

namespace report {

namespace {

// A group of rows takes at most this much room, and at least this much
// where there are rows enough: larger groups cost memory, smaller ones
// cost more hand-overs between threads than they save.
constexpr std::size_t kMaxGroupRoom = std::size_t{2} << 20;
constexpr std::size_t kMinGroupRoom = std::size_t{64} << 10;
// Groups between their formatting and their writing: two per thread, so
// that a slow group seldom holds the others up, within this much room.
constexpr std::size_t kMaxRoom = std::size_t{64} << 20;
// Groups written into a file at once. The kernel copies into one file for
// one writer at a time, and those waiting spin on its lock: on 15 threads
// each writing its own group, the system time was five times that of one
// writer. Two keep it busy, the next write ready as one ends.
constexpr int kWriters = 2;

std::int64_t ceil_div(std::int64_t a, std::int64_t b) { return (a + b - 1) / b; }

// One group's text, in room left uninitialised: the pages a group never
// writes are never touched, so memory follows the text, not the room.
// Where the output takes writes at offsets, also where the group goes and
// how much of it went through.
struct Group {
  std::unique_ptr<char[]> text;
  std::size_t length = 0;
  std::uint64_t offset = 0;
  std::size_t written = 0;
};

// How the rows are split into groups, the same whichever way they go out.
struct Plan {
  std::int64_t rows;
  std::int64_t rows_per_group;
  std::int64_t groups;
  std::int64_t rows_before(std::int64_t group) const {
    return std::min(rows, group * rows_per_group);
  }
};

void format_group(const Plan& plan, const RowFormat& format, std::int64_t k, Group& g) {
  char* p = g.text.get();
  for (std::int64_t i = plan.rows_before(k); i < plan.rows_before(k + 1); ++i) p = format(i, p);
  g.length = static_cast<std::size_t>(p - g.text.get());
}

// The offsets of groups laid end to end in order, each known once every
// group before it has its length, while the groups are formatted in any
// order. Group k's slot is k % slots, as in the ordered work.
class Offsets {
 public:
  Offsets(std::uint64_t start, int slots)
      : end_(start),
        lengths_(static_cast<std::size_t>(slots), kUnknown),
        offsets_(static_cast<std::size_t>(slots)) {}

  // Group k, of length bytes, waits for its offset: the offset, or nothing
  // where the work was given up. Every group before k has started.
  std::optional<std::uint64_t> place(std::int64_t k, int slot, std::size_t length) {
    std::unique_lock<std::mutex> lock(mutex_);
    lengths_[static_cast<std::size_t>(slot)] = length;
    bool advanced = false;
    for (;;) {
      const std::size_t s =
          static_cast<std::size_t>(known_ % static_cast<std::int64_t>(lengths_.size()));
      if (lengths_[s] == kUnknown) break;
      offsets_[s] = end_;
      end_ += lengths_[s];
      lengths_[s] = kUnknown;
      ++known_;
      advanced = true;
    }
    if (advanced) placed_.notify_all();
    placed_.wait(lock, [&] { return known_ > k || abandoned_; });
    if (known_ <= k) return std::nullopt;
    return offsets_[static_cast<std::size_t>(slot)];
  }

  // A group will never have its length: no one waits for it.
  void abandon() {
    std::lock_guard<std::mutex> lock(mutex_);
    abandoned_ = true;
    placed_.notify_all();
  }

 private:
  static constexpr std::size_t kUnknown = ~std::size_t{0};

  std::mutex mutex_;
  std::condition_variable placed_;
  std::int64_t known_ = 0;              // groups whose offsets are known
  std::uint64_t end_;                   // where the group after them goes
  std::vector<std::size_t> lengths_;    // by slot, of groups not yet placed
  std::vector<std::uint64_t> offsets_;  // by slot, of groups placed
  bool abandoned_ = false;
};

// Turns for a few threads at a time.
class Turns {
 public:
  explicit Turns(int turns) : free_(turns) {}
  void take() {
    std::unique_lock<std::mutex> lock(mutex_);
    given_back_.wait(lock, [&] { return free_ > 0; });
    --free_;
  }
  void give_back() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++free_;
    }
    given_back_.notify_one();
  }

 private:
  std::mutex mutex_;
  std::condition_variable given_back_;
  int free_;
};

// Writes groups from..groups-1 after what out holds, each by whichever
// thread hands it over, in order.
void write_in_order(platform::Console& out, platform::ThreadPool& pool,
                    platform::Progress& progress, const Plan& plan, std::vector<Group>& held,
                    std::int64_t from, const RowFormat& format) {
  platform::run_in_order(
      pool, plan.groups - from, static_cast<int>(held.size()),
      [&](std::int64_t k, int slot) {
        format_group(plan, format, from + k, held[static_cast<std::size_t>(slot)]);
      },
      [&](std::int64_t k, int slot) {
        const Group& g = held[static_cast<std::size_t>(slot)];
        // A failed write stops the work; the run's thread reports it below.
        if (!out.write_through(std::string_view(g.text.get(), g.length))) return false;
        progress.advance(plan.rows_before(from + k + 1));
        return true;
      });
}

// Writes the groups into file at their offsets from start, each on the
// thread that formatted it, as soon as the lengths of those before it are
// known and a turn to write is free; the file's next byte is then after them. Returns the group
// that out goes on with in order: plan.groups where all went through, else the one after the first
// group that did not, with the file cut back after what went of that group and the rest of it
// written after that through out, which then fails where one writer in order would have
// (plan.groups where it does).
std::int64_t write_at_offsets(platform::Console& out, platform::PositionedSink& file,
                              std::uint64_t start, platform::ThreadPool& pool,
                              platform::Progress& progress, const Plan& plan,
                              std::vector<Group>& held, const RowFormat& format) {
  Offsets offsets(start, static_cast<int>(held.size()));
  Turns writers(kWriters);
  // The first group known to be short: those after it need not be written.
  std::atomic<std::int64_t> first_short{plan.groups};
  std::uint64_t end = start;  // of the groups handed over
  std::int64_t stopped = plan.groups;
  try {
    platform::run_in_order(
        pool, plan.groups, static_cast<int>(held.size()),
        [&](std::int64_t k, int slot) {
          Group& g = held[static_cast<std::size_t>(slot)];
          try {
            format_group(plan, format, k, g);
          } catch (...) {
            offsets.abandon();
            throw;
          }
          const std::optional<std::uint64_t> at = offsets.place(k, slot, g.length);
          if (!at) return;
          g.offset = *at;
          g.written = 0;
          if (k < first_short.load()) {
            writers.take();
            g.written = file.write_at(g.offset, g.text.get(), g.length);
            writers.give_back();
          }
          std::int64_t seen = first_short.load();
          while (g.written < g.length && k < seen && !first_short.compare_exchange_weak(seen, k)) {
          }
        },
        [&](std::int64_t k, int slot) {
          const Group& g = held[static_cast<std::size_t>(slot)];
          if (g.written < g.length) {
            stopped = k;
            end += g.written;
            return false;
          }
          end += g.length;
          progress.advance(plan.rows_before(k + 1));
          return true;
        });
  } catch (...) {
    // What was handed over stays, as in order; the file goes on after it.
    file.settle(end);
    throw;
  }
  file.settle(end);
  if (stopped == plan.groups) return plan.groups;
  const Group& g = held[static_cast<std::size_t>(stopped % static_cast<std::int64_t>(held.size()))];
  if (!out.write_through(std::string_view(g.text.get() + g.written, g.length - g.written))) {
    return plan.groups;
  }
  progress.advance(plan.rows_before(stopped + 1));
  return stopped + 1;
}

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
  const Plan plan{rows, rows_per_group, ceil_div(rows, rows_per_group)};
  const std::size_t group_room = static_cast<std::size_t>(rows_per_group) * row_room;
  const int wanted = static_cast<int>(std::min<std::int64_t>(
      {plan.groups, 2 * std::int64_t{threads}, std::max<std::int64_t>(1, kMaxRoom / group_room)}));
  // Where memory is short, fewer groups are held at once: the same text.
  auto group = [&] { return Group{std::unique_ptr<char[]>(new char[group_room])}; };
  std::vector<Group> held = platform::make_while_room(wanted, group);
  if (held.empty()) held.push_back(platform::make_or_stop_workers(pool, group));

  std::int64_t from = 0;
  platform::PositionedSink* const file = out.positioned();
  if (const std::int64_t start = file != nullptr ? file->place() : -1; start >= 0) {
    from = write_at_offsets(out, *file, static_cast<std::uint64_t>(start), pool, progress, plan,
                            held, format);
  }
  if (from < plan.groups) write_in_order(out, pool, progress, plan, held, from, format);
  out.check_output();
}

}  // namespace report
