#include "store/system_file.h"

#include <memory>
#include <utility>

#include "store/number_scan.h"

namespace gauss::store {

std::int64_t count_line_ends(const unsigned char* p, std::size_t n, bool* nelf) {
  if (n == 0) return 0;
  // Written over pairs of bytes so that it vectorises.
  std::int64_t lines = (p[0] == '\n') & *nelf;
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
  return lines + nelf;
}

bool read_system(platform::TextFile& in, System& system, platform::Progress* progress,
                 bool* stuck) {
  return read_entries(in, system, 0, progress, stuck);
}

bool read_entries(platform::TextFile& in, System& system, std::int64_t entry,
                  platform::Progress* progress, bool* stuck) {
  if (stuck) *stuck = false;
  const std::int64_t n = system.n();
  const std::int64_t per_row = n + 1;
  float* const b = system.b();
  for (std::int64_t i = entry / per_row; i < n; ++i, report(progress, in)) {
    float* const row = system.a(i);
    for (std::int64_t j = i == entry / per_row ? entry % per_row : 0; j <= n; ++j) {
      // Once the content ends or sticks, every later read would too.
      const Scan read = scan_number(in, j < n ? &row[j] : &b[i]);
      if (read == Scan::kStuck && stuck) *stuck = true;
      if (read == Scan::kStuck || read == Scan::kEnd) return !in.error();
    }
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

std::optional<ReadingStop> find_stop(platform::ByteSource& source, std::int64_t entries) {
  auto owned = std::make_unique<PlaceKeeping>(source);
  PlaceKeeping& place = *owned;
  platform::TextFile in(std::move(owned), 1);
  in.rewind();
  for (std::int64_t e = 0; e < entries; ++e) {
    float ignored;
    const Scan read = scan_number(in, &ignored);
    if (read == Scan::kEnd) return std::nullopt;
    if (read != Scan::kStuck) continue;
    ReadingStop stop{place.line(), place.column(), {}};
    while (stop.found.size() < kStopTextMax && in.fill() && !is_white_space(*in.next())) {
      stop.found.push_back(static_cast<char>(*in.next()));
      in.advance_to(in.next() + 1);
    }
    return stop;
  }
  return std::nullopt;
}

}  // namespace gauss::store
