#include "store/system_file.h"

#include <memory>
#include <utility>

#include "store/number_scan.h"

namespace gauss::store {

std::int64_t count_line_ends(const unsigned char* p, std::size_t n, bool* nelf) {
  if (n == 0) return 0;
  // Written over pairs of bytes so that it vectorises.
  std::int64_t lines = (p[0] == '\n') & *nelf;
  // In "1\n\n2" the first line feed follows '1' and counts, the second follows a line feed and
  // does not.
  for (std::size_t k = 1; k < n; ++k) lines += (p[k] == '\n') & (p[k - 1] != '\n');
  *nelf = p[n - 1] != '\n';
  return lines;
}

namespace {

void report(platform::Progress* progress, const platform::TextFile& in) {
  if (progress) progress->advance(static_cast<std::int64_t>(in.bytes_read()));
}

}  // namespace

std::optional<std::int64_t> count_equations(platform::TextFile& in,
                                            platform::Progress* progress) {
  bool nelf = false;  // the current line is not empty
  std::int64_t lines = 0;
  while (in.fill()) {
    const unsigned char* const p = in.next();
    const std::size_t n = static_cast<std::size_t>(in.limit() - p);
    lines += count_line_ends(p, n, &nelf);
    in.advance_to(p + n);
    report(progress, in);
  }
  if (in.error()) return std::nullopt;
  // A last line without a line feed is still open here: "4 8" gives 0 + 1.
  return lines + nelf;
}

bool read_system(platform::TextFile& in, System& system, platform::Progress* progress,
                 bool* stuck, bool* lined) {
  return read_entries(in, system, 0, progress, stuck, lined);
}

bool read_entries(platform::TextFile& in, System& system, std::int64_t entry,
                  platform::Progress* progress, bool* stuck, bool* lined) {
  if (stuck) *stuck = false;
  if (lined) *lined = false;
  const std::int64_t n = system.n();
  const std::int64_t per_row = n + 1;
  float* const b = system.b();
  // One read: false where the reading ends there, as every later read
  // would end too once the content ends or sticks.
  const auto take = [&](float* to, bool& line_feed) {
    const LinedScan read = scan_number_lined(in, to);
    line_feed = read.line_feed;
    if (read.read == Scan::kStuck && stuck) *stuck = true;
    return read.read != Scan::kStuck && read.read != Scan::kEnd;
  };
  // From an entry past the first, the line feeds before it are not seen.
  bool line_a_row = entry == 0;
  for (std::int64_t i = entry / per_row; i < n; ++i, report(progress, in)) {
    float* const row = system.a(i);
    std::int64_t j = i == entry / per_row ? entry % per_row : 0;
    bool line_feed;
    if (j == 0) {
      // A row's first read, past the system's first, follows a line feed.
      if (!take(&row[0], line_feed)) return !in.error();
      line_a_row &= line_feed || i == 0;
      ++j;
    }
    bool inside = false;  // a line feed before a later read of the row
    for (; j <= n; ++j) {
      if (!take(j < n ? &row[j] : &b[i], line_feed)) return !in.error();
      inside |= line_feed;
    }
    line_a_row &= !inside;
  }
  if (lined && line_a_row) {
    // A number after the last entry would be one too many on its line.
    float ignored;
    const Scan read = scan_number(in, &ignored);
    *lined = read == Scan::kEnd || read == Scan::kStuck;
  }
  return !in.error();
}

namespace {

// A source handed out one byte a read, keeping the place of the last one:
// a text file over it holds at most one character, the one its scanner
// looks at. The source itself is read a block at a time, not a byte a call.
class PlaceKeeping : public platform::ByteSource {
 public:
  explicit PlaceKeeping(platform::ByteSource& source) : source_(source) {}

  long read(unsigned char* buf, std::size_t n) override {
    if (n == 0) return 0;
    if (next_ == end_) {
      const long got = source_.read(block_, sizeof block_);
      if (got <= 0) return got;
      next_ = 0;
      end_ = static_cast<std::size_t>(got);
    }
    buf[0] = block_[next_++];
    if (buf[0] == '\n') {
      ++line_;
      column_ = 0;
    } else if (buf[0] != '\r') {
      ++column_;
    }
    return 1;
  }
  bool rewind() override {
    line_ = 1;
    column_ = 0;
    next_ = end_ = 0;
    return source_.rewind();
  }

  std::int64_t line() const { return line_; }
  std::int64_t column() const { return column_; }

 private:
  platform::ByteSource& source_;
  unsigned char block_[64 << 10];
  std::size_t next_ = 0;
  std::size_t end_ = 0;
  std::int64_t line_ = 1;
  std::int64_t column_ = 0;
};

}  // namespace

gauss::ReadNotes find_notes(platform::ByteSource& source, std::int64_t entries,
                            std::int64_t per_line, bool stuck) {
  auto owned = std::make_unique<PlaceKeeping>(source);
  PlaceKeeping& place = *owned;
  platform::TextFile in(std::move(owned), 1);
  in.rewind();
  gauss::ReadNotes notes;
  std::int64_t line = 0;  // the non-empty line being counted, 0 before the first
  std::int64_t found = 0;
  bool after_lf = true;  // the content so far is empty or ends with a line feed
  std::int64_t reads = 0;
  const auto judge = [&] {
    if (!notes.line_count && line != 0 && found != per_line) {
      notes.line_count = gauss::ReadNotes::LineCount{line, found, per_line};
    }
  };
  for (;;) {
    // One byte at a time, so that each line's start is seen: there the
    // line before is done.
    const bool more = in.fill();
    if (in.error()) return notes;
    if (!more) {
      judge();
      return notes;
    }
    const unsigned char c = *in.next();
    if (after_lf && c != '\n') {
      judge();
      // Past the first uneven line only the stop is looked for; past the
      // system's reads, whose last line is judged, there is neither.
      if ((notes.line_count && !stuck) || reads >= entries) return notes;
      line = place.line();
      found = 0;
    }
    after_lf = c == '\n';
    if (is_white_space(c)) {
      in.advance_to(in.next() + 1);
      continue;
    }
    float ignored;
    if (scan_number(in, &ignored) == Scan::kStuck) {
      if (reads >= entries) {
        // After the system, it is text on the last line, not a number.
        judge();
      } else if (stuck) {
        // Where the reading stopped; the rest is not judged.
        gauss::ReadNotes::Stop& stop =
            notes.stop.emplace(gauss::ReadNotes::Stop{place.line(), place.column(), {}, reads});
        while (stop.found.size() < kStopTextMax && in.fill() && !is_white_space(*in.next())) {
          stop.found.push_back(static_cast<char>(*in.next()));
          in.advance_to(in.next() + 1);
        }
      }
      return notes;
    }
    ++found;
    ++reads;
  }
}

}  // namespace gauss::store
