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
    const unsigned char* p = in.next();
    const unsigned char* const end = in.limit();
    for (; p != end; ++p) {
      const bool lf = *p == '\n';
      lines += lf & nelf;
      nelf = !lf;
    }
    in.advance_to(end);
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
