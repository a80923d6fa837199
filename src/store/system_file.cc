#include "store/system_file.h"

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

bool read_system(platform::TextFile& in, System& system, platform::Progress* progress) {
  return read_entries(in, system, 0, progress);
}

bool read_entries(platform::TextFile& in, System& system, std::int64_t entry,
                  platform::Progress* progress) {
  const std::int64_t n = system.n();
  const std::int64_t per_row = n + 1;
  float* const b = system.b();
  for (std::int64_t i = entry / per_row; i < n; ++i, report(progress, in)) {
    float* const row = system.a(i);
    for (std::int64_t j = i == entry / per_row ? entry % per_row : 0; j <= n; ++j) {
      // Once the content ends or sticks, every later read would too.
      const Scan read = scan_number(in, j < n ? &row[j] : &b[i]);
      if (read == Scan::kStuck || read == Scan::kEnd) return !in.error();
    }
  }
  return !in.error();
}

}  // namespace gauss::store
