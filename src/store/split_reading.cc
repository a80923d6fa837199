#include "store/split_reading.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <utility>
#include <vector>

#include "platform/allocator.h"
#include "platform/ordered_work.h"
#include "platform/room.h"
#include "store/number_scan.h"
#include "store/system_file.h"

namespace gauss::store {

namespace {

// Chunks between their start and their hand-over: two per thread, so that
// a slow chunk seldom holds the others up, within kMaxMemory for buffers
// of bytes_per_slot each.
int slots_for(const platform::ThreadPool& pool, std::size_t bytes_per_slot) {
  const auto by_memory =
      static_cast<int>(std::min<std::size_t>(std::max<std::size_t>(1, kMaxMemory / bytes_per_slot),
                                             2 * platform::ThreadPool::kMaxThreads));
  return std::min(2 * pool.size(), by_memory);
}

// Blocks in which a thread reads its chunk: small enough to stay in its
// core's cache between the read and the scan; no larger than a chunk.
std::size_t block_for(std::size_t chunk) { return std::min(chunk, std::size_t{256} << 10); }

// Whether a file is read split into chunks of this size: on several
// threads, from its start, where it reads at offsets and holds more than
// one chunk.
bool splits(platform::TextFile& in, const platform::ThreadPool& pool, std::size_t chunk) {
  return pool.size() > 1 && in.fresh() &&
         in.source().length() > static_cast<std::int64_t>(chunk);
}

// ---- Counting -----------------------------------------------------------

// The lines of one chunk of content, as if no line were open before it.
struct alignas(64) ChunkLines {
  std::int64_t lines = 0;  // line feeds after a character other than a line feed
  bool empty = true;       // no content at all (nothing, or only carriage returns)
  bool first_lf = false;   // the content begins with a line feed
  bool last_lf = false;    // the content ends with a line feed
  bool ends = false;       // the content ends here: a 0x1A, the file's end, an error
  bool error = false;
};

// Reads n bytes at offset, going on after short reads: the count read,
// fewer than n only at the file's end, -1 on error.
long read_fully(platform::ByteSource& file, std::uint64_t offset, unsigned char* buf,
                std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    const long got = file.read_at(offset + done, buf + done, n - done);
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<long>(done);
}

ChunkLines count_chunk(platform::ByteSource& file, std::uint64_t offset, unsigned char* buf,
                       std::size_t chunk) {
  ChunkLines r;
  const long got = read_fully(file, offset, buf, chunk);
  if (got < 0) {
    r.ends = r.error = true;
    return r;
  }
  bool ctrl_z = false;
  const std::size_t n = platform::text_mode_content(buf, static_cast<std::size_t>(got), &ctrl_z);
  r.ends = ctrl_z || static_cast<std::size_t>(got) < chunk;
  if (n == 0) return r;
  bool nelf = false;
  r.lines = count_line_ends(buf, n, &nelf);
  r.empty = false;
  r.first_lf = buf[0] == '\n';
  r.last_lf = buf[n - 1] == '\n';
  return r;
}

// ---- Reading ------------------------------------------------------------

// The raw bytes that chunk [begin, end) of the file scans: from the first
// separator at or after begin (from begin itself for the first chunk) to
// the first separator at or after end. A number never holds a separator, so
// no number is cut, and each chunk starts where the one before it stops. A
// chunk whose own bytes hold no separator scans nothing: the one before it
// reaches over them.
class ChunkWindow : public platform::ByteSource {
 public:
  explicit ChunkWindow(platform::ByteSource& file) : file_(file) {}

  // Takes effect at the next rewind().
  void aim(std::uint64_t begin, std::uint64_t end, bool first) {
    begin_ = begin;
    end_ = end;
    first_ = first;
  }
  // A read met the file's end.
  bool reached_end() const { return reached_end_; }

  long read(unsigned char* buf, std::size_t n) override {
    for (;;) {
      switch (state_) {
        case State::kFindStart: {
          const long found = find_start();
          if (found <= 0) return found;
          break;
        }
        case State::kBody: {
          if (pos_ >= end_) {
            state_ = State::kTail;
            break;
          }
          const long got = file_.read_at(
              pos_, buf, static_cast<std::size_t>(std::min<std::uint64_t>(n, end_ - pos_)));
          if (got <= 0) return stop(got);
          pos_ += static_cast<std::uint64_t>(got);
          return got;
        }
        case State::kTail: {
          // Most often the separator is the next byte or close to it.
          const long got = file_.read_at(pos_, buf, std::min(n, kTailPiece));
          if (got <= 0) return stop(got);
          const long upto = separator_in(buf, got);
          if (upto < got) state_ = State::kDone;
          pos_ += static_cast<std::uint64_t>(upto);
          return upto;
        }
        case State::kDone:
          return 0;
      }
    }
  }

  bool rewind() override {
    pos_ = begin_;
    state_ = first_ ? State::kBody : State::kFindStart;
    reached_end_ = false;
    return true;
  }

 private:
  enum class State { kFindStart, kBody, kTail, kDone };
  static constexpr std::size_t kTailPiece = 256;

  // The index of the first separator in p[0..n), n if none.
  static long separator_in(const unsigned char* p, long n) {
    long k = 0;
    while (k < n && !is_white_space(p[k])) ++k;
    return k;
  }

  // Moves to the first separator in [begin, end): 1 where found (state
  // kBody), 0 where the chunk scans nothing, -1 on a read error.
  long find_start() {
    unsigned char probe[kTailPiece];
    while (pos_ < end_) {
      const long got = file_.read_at(
          pos_, probe,
          static_cast<std::size_t>(std::min<std::uint64_t>(sizeof probe, end_ - pos_)));
      if (got <= 0) return stop(got);
      const long at = separator_in(probe, got);
      pos_ += static_cast<std::uint64_t>(at);
      if (at < got) {
        state_ = State::kBody;
        return 1;
      }
    }
    state_ = State::kDone;
    return 0;
  }

  long stop(long got) {
    state_ = State::kDone;
    reached_end_ = got == 0;
    return got;
  }

  platform::ByteSource& file_;
  std::uint64_t begin_ = 0;
  std::uint64_t end_ = 0;
  bool first_ = true;
  std::uint64_t pos_ = 0;
  State state_ = State::kDone;
  bool reached_end_ = false;
};

// The bits a chunk keeps for a read that took characters but stored
// nothing: a signalling NaN, which no read ever stores.
constexpr std::uint32_t kNoNumber = 0x7F800001u;

// What the reads of one chunk did, in order. Each on cache lines of its
// own, as threads fill neighbouring ones at once.
struct alignas(64) ChunkReads {
  // Room for max_chunk_reads(), untouched until written, so that memory
  // follows the reads made, not the room.
  platform::MappedBlock room;
  std::uint32_t* reads() const { return reinterpret_cast<std::uint32_t*>(room.data()); }
  std::size_t count = 0;    // reads made: the single stored, or kNoNumber
  bool ends = false;        // no read after this chunk stores: it stuck, or the content ended
  bool stuck = false;       // its last read met a character that cannot begin a number
  bool overflowed = false;  // more reads than a chunk keeps: the rest is read serially
  bool error = false;       // a read of the file failed, which ended the content
  // The line feeds in the white space before reads: before the first (in
  // the whole chunk where it has none), after the last, and the reads past
  // the first that have one: how many, the first of them, and whether each
  // is a row's length of reads after the one before.
  bool lead_lf = false;
  bool tail_lf = false;
  std::size_t lf_reads = 0;
  std::size_t first_lf_read = 0;
  bool lf_spaced = true;
  // Once handed over: the reads still to store, and the entry of the first.
  std::int64_t to_store = 0;
  std::int64_t entry = 0;
};

// A slot's means of scanning its chunks, kept from chunk to chunk.
struct Scanner {
  Scanner(platform::ByteSource& file, std::size_t chunk) {
    auto owned = std::make_unique<ChunkWindow>(file);
    window = owned.get();
    text = std::make_unique<platform::TextFile>(std::move(owned), block_for(chunk));
  }
  ChunkWindow* window;
  std::unique_ptr<platform::TextFile> text;
};

// What a slot of the reading holds, made before the reading starts: its
// scanner, and the room for the reads of the two places its chunks take.
// The room is mapped on its own, as are the scanner's block and the
// count's buffers: slots are made until one does not fit, and the one
// that does not fit as a mapping would otherwise be served from the heap
// and, once freed, left there as a hole below the blocks made after it.
struct SlotRoom {
  SlotRoom(platform::ByteSource& file, std::size_t chunk)
      : scanner(std::make_unique<Scanner>(file, chunk)),
        reads{platform::MappedBlock(max_chunk_reads(chunk) * sizeof(std::uint32_t)),
              platform::MappedBlock(max_chunk_reads(chunk) * sizeof(std::uint32_t))} {}
  std::unique_ptr<Scanner> scanner;
  platform::MappedBlock reads[2];
};

void scan_chunk(Scanner& s, std::uint64_t index, std::size_t chunk, std::int64_t per_row,
                ChunkReads& r) {
  s.window->aim(index * chunk, (index + 1) * chunk, index == 0);
  s.text->rewind();
  const std::size_t cap = max_chunk_reads(chunk);
  std::uint32_t* const reads = r.reads();
  std::size_t count = 0;
  r.ends = r.overflowed = r.error = r.stuck = false;
  r.lead_lf = r.tail_lf = false;
  r.lf_reads = r.first_lf_read = 0;
  r.lf_spaced = true;
  r.to_store = 0;
  for (;; ++count) {
    if (count == cap) {
      r.overflowed = true;
      break;
    }
    float v;
    const auto [read, line_feed] = scan_number_lined(*s.text, &v);
    if (count == 0) {
      r.lead_lf = line_feed;
    } else if (line_feed && read != Scan::kStuck && read != Scan::kEnd) {
      if (r.lf_reads++ == 0) {
        r.first_lf_read = count;
      } else {
        r.lf_spaced &= static_cast<std::int64_t>(count - r.first_lf_read) ==
                       static_cast<std::int64_t>(r.lf_reads - 1) * per_row;
      }
    }
    if (read == Scan::kNumber) {
      reads[count] = std::bit_cast<std::uint32_t>(v);
    } else if (read == Scan::kNoNumber) {
      reads[count] = kNoNumber;
    } else {
      r.error = s.text->error();
      r.stuck = read == Scan::kStuck;
      r.tail_lf = line_feed;
      r.ends = read == Scan::kStuck || s.text->met_ctrl_z() || r.error || s.window->reached_end();
      break;
    }
  }
  r.count = count;
}

// Stores reads[0..count) into the system's entries from entry on (in
// reading order), leaving the entries of kNoNumber reads as they are.
// Precondition: entry + count <= N*(N+1).
void store_reads(System& system, std::int64_t entry, const std::uint32_t* reads,
                 std::int64_t count) {
  const std::int64_t n = system.n();
  std::int64_t i = entry / (n + 1);
  std::int64_t j = entry % (n + 1);
  while (count > 0) {
    float* const row = system.a(i);
    const std::int64_t take = std::min(count, n - j);
    for (std::int64_t k = 0; k < take; ++k) {
      if (reads[k] != kNoNumber) row[j + k] = std::bit_cast<float>(reads[k]);
    }
    reads += take;
    count -= take;
    if (count == 0) break;
    if (*reads != kNoNumber) system.b()[i] = std::bit_cast<float>(*reads);
    ++reads;
    --count;
    ++i;
    j = 0;
  }
}

// Whether the line feeds before the reads of a chunk handed over at entry
// are those of rows read one a line: one before each row's first read but
// the system's first, none elsewhere, and no read past the system's last
// entry. pending_lf carries a line feed from the chunks before a read;
// at_end, the chunk's reads fill the system to its last entry.
bool lined_on(const ChunkReads& r, std::int64_t entry, std::int64_t per_row, bool at_end,
              bool& pending_lf) {
  if (r.count == 0) {
    pending_lf |= r.lead_lf;
    return !r.stuck;
  }
  const auto count = static_cast<std::int64_t>(r.count);
  const bool first_lf = pending_lf || r.lead_lf;
  pending_lf = r.tail_lf;
  // A read past the system's last entry that sticks is text after it.
  if ((r.stuck && count == r.to_store && !at_end) || count > r.to_store) return false;
  if (entry > 0 && first_lf != (entry % per_row == 0)) return false;
  // The rows' first reads after the chunk's first: exactly where its line
  // feeds are, evenly spaced from the first of them.
  const std::int64_t rows_begun = (entry + count - 1) / per_row - entry / per_row;
  if (static_cast<std::int64_t>(r.lf_reads) != rows_begun) return false;
  return rows_begun == 0 ||
         ((entry + static_cast<std::int64_t>(r.first_lf_read)) % per_row == 0 && r.lf_spaced);
}

// Whether the content from the chunk at offset on holds no number: the
// read after a system's last entry ends or sticks.
bool nothing_follows(platform::ByteSource& file, std::uint64_t offset, std::size_t block) {
  auto window = std::make_unique<ChunkWindow>(file);
  window->aim(offset, UINT64_MAX, false);
  platform::TextFile rest(std::move(window), block);
  rest.rewind();
  float ignored;
  const Scan read = scan_number(rest, &ignored);
  return read == Scan::kEnd || read == Scan::kStuck;
}

// Stores what a handed-over chunk still has to store.
void store_handed_over(System& system, ChunkReads& r) {
  if (r.to_store == 0) return;
  store_reads(system, r.entry, r.reads(), r.to_store);
  r.to_store = 0;
}

}  // namespace

std::optional<std::int64_t> count_equations(platform::TextFile& in, platform::ThreadPool& pool,
                                            platform::Progress& progress, std::size_t chunk) {
  if (!splits(in, pool, chunk)) return count_equations(in, &progress);
  platform::ByteSource& file = in.source();
  const std::vector<platform::MappedBlock> buffers = platform::make_while_room(
      slots_for(pool, chunk), [&] { return platform::MappedBlock(chunk); });
  const int slots = static_cast<int>(buffers.size());
  // Room for one chunk at a time only: no gain over the serial count.
  if (slots < 2) return count_equations(in, &progress);
  std::vector<ChunkLines> results(static_cast<std::size_t>(slots));

  std::int64_t lines = 0;
  bool nelf = false;  // the content so far ends inside a non-empty line
  bool error = false;
  platform::run_in_order(
      pool, INT64_MAX, slots,
      [&](std::int64_t k, int slot) {
        results[static_cast<std::size_t>(slot)] = count_chunk(
            file, static_cast<std::uint64_t>(k) * chunk,
            reinterpret_cast<unsigned char*>(buffers[static_cast<std::size_t>(slot)].data()), chunk);
      },
      [&](std::int64_t k, int slot) {
        const ChunkLines& r = results[static_cast<std::size_t>(slot)];
        if (!r.empty) {
          lines += r.lines + (r.first_lf && nelf);
          nelf = !r.last_lf;
        }
        error = r.error;
        progress.advance(static_cast<std::int64_t>(static_cast<std::uint64_t>(k + 1) * chunk));
        return !r.ends;
      });
  if (error) return std::nullopt;
  return lines + nelf;
}

bool read_system(platform::TextFile& in, System& system, platform::ThreadPool& pool,
                 platform::Progress& progress, std::size_t chunk, bool* stuck, bool* lined) {
  if (!splits(in, pool, chunk)) return read_system(in, system, &progress, stuck, lined);
  if (stuck) *stuck = false;
  if (lined) *lined = false;
  const std::int64_t entries = system.n() * (system.n() + 1);
  // No entry to read: the serial reading's one look past the system.
  if (entries == 0) return read_system(in, system, &progress, stuck, lined);
  platform::ByteSource& file = in.source();
  // A chunk's reads are stored by the thread that starts the chunk a
  // window of slots later, once the hand-over in order has told where they
  // go; so the results live in twice as many places as there are slots.
  // Each slot holds a scanner's block and two places' reads.
  const std::size_t cap = max_chunk_reads(chunk);
  std::vector<SlotRoom> room = platform::make_while_room(
      slots_for(pool, block_for(chunk) + 2 * cap * sizeof(std::uint32_t)),
      [&] { return SlotRoom(file, chunk); });
  const int slots = static_cast<int>(room.size());
  // Room for one chunk at a time only: no gain over the serial reading.
  if (slots < 2) return read_system(in, system, &progress, stuck, lined);
  const std::int64_t places = 2 * std::int64_t{slots};
  std::vector<ChunkReads> results(static_cast<std::size_t>(places));
  for (int s = 0; s < slots; ++s) {
    SlotRoom& r = room[static_cast<std::size_t>(s)];
    results[static_cast<std::size_t>(s)].room = std::move(r.reads[0]);
    results[static_cast<std::size_t>(s + slots)].room = std::move(r.reads[1]);
  }
  auto place = [&](std::int64_t k) -> ChunkReads& {
    return results[static_cast<std::size_t>(k % places)];
  };

  std::int64_t entry = 0;         // the next entry to fill
  std::int64_t serial_from = -1;  // the chunk to read serially from, if any
  bool error = false;
  // As the serial reading's lined: so far each line feed before a read is
  // before a row's first, and one is; pending_lf, one since the last read.
  const std::int64_t per_row = system.n() + 1;
  bool line_a_row = true;
  bool pending_lf = false;
  std::int64_t last_handed = 0;
  platform::run_in_order(
      pool, INT64_MAX, slots,
      [&](std::int64_t k, int slot) {
        if (k >= slots) store_handed_over(system, place(k - slots));
        scan_chunk(*room[static_cast<std::size_t>(slot)].scanner, static_cast<std::uint64_t>(k),
                   chunk, per_row, place(k));
      },
      [&](std::int64_t k, int) {
        ChunkReads& r = place(k);
        if (r.overflowed) {
          serial_from = k;
          return false;
        }
        r.entry = entry;
        // The read that stuck is the one after the chunk's last.
        if (stuck && r.stuck && entry + static_cast<std::int64_t>(r.count) < entries) *stuck = true;
        r.to_store = std::min(static_cast<std::int64_t>(r.count), entries - entry);
        line_a_row &= lined_on(r, entry, per_row, entry + r.to_store == entries, pending_lf);
        last_handed = k;
        entry += r.to_store;
        error = r.error;
        progress.advance(static_cast<std::int64_t>(static_cast<std::uint64_t>(k + 1) * chunk));
        return !r.ends && entry < entries;
      });
  // The chunks handed over last, whose reads no later chunk stored.
  pool.run(places, [&](std::int64_t k) { store_handed_over(system, place(k)); });
  if (serial_from >= 0) {
    // A chunk of more reads than a chunk keeps, which only a text of signs
    // or points crowded together makes: the rest goes serially.
    auto window = std::make_unique<ChunkWindow>(file);
    window->aim(static_cast<std::uint64_t>(serial_from) * chunk, UINT64_MAX, serial_from == 0);
    platform::TextFile rest(std::move(window), block_for(chunk));
    rest.rewind();
    error = !read_entries(rest, system, entry, nullptr, stuck);
    line_a_row = false;  // a file no writer lays out so: found again byte by byte
  }
  if (lined && !error && line_a_row && entry == entries) {
    const ChunkReads& last = place(last_handed);
    *lined = last.ends || nothing_follows(file, static_cast<std::uint64_t>(last_handed + 1) * chunk,
                                          block_for(chunk));
  }
  return !error;
}

}  // namespace gauss::store
