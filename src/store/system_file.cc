#include "store/system_file.h"

#include "store/number_scan.h"
#include "store/store.h"

namespace store {

std::unique_ptr<platform::TextFile> InFile;

void count_num_lines() {
  platform::TextFile& in = *InFile;
  bool nelf = false;  // the current line is not empty
  std::int64_t lines = 0;
  while (in.fill()) {
    const unsigned char* const p = in.next();
    const std::size_t n = static_cast<std::size_t>(in.limit() - p);
    // A line feed ends a counted line where the character before it is not
    // a line feed; written over pairs of bytes so that it vectorises.
    lines += (p[0] == '\n') & nelf;
    for (std::size_t k = 1; k < n; ++k) lines += (p[k] == '\n') & (p[k - 1] != '\n');
    nelf = p[n - 1] != '\n';
    in.advance_to(p + n);
  }
  N += lines + nelf;
}

void readmatrix() {
  if (!InFile) return;
  platform::TextFile& in = *InFile;
  for (std::int64_t i = 0; i < N; ++i) {
    float* const row = a[i];
    for (std::int64_t j = 0; j < N; ++j) scan_number(in, &row[j]);
    scan_number(in, &b[i]);
  }
}

}  // namespace store
