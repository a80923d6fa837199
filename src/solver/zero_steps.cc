#include "solver/zero_steps.h"

#include <algorithm>

namespace solver {

bool all_keep_their_bits(const float* row, std::int64_t from, std::int64_t to) {
  bool keep = true;
  for (std::int64_t j = from; j < to; ++j) keep &= keeps_its_bits(row[j]);
  return keep;
}

bool RowFacts::keep_their_bits(const float* row, std::int64_t from, std::int64_t to,
                               std::int64_t scan_from, std::int64_t scan_to) {
  if (!scanned_) {
    scanned_ = true;
    std::int64_t first = scan_from;
    while (first < scan_to && keeps_its_bits(row[first])) ++first;
    std::int64_t last = scan_to;
    while (last > first && keeps_its_bits(row[last - 1])) --last;
    from_ = first;
    to_ = last;
  }
  return from_ == to_ || to <= from_ || from >= to_;
}

void RowFacts::written(std::int64_t from, std::int64_t to) {
  if (!scanned_) return;  // the scan, when it comes, sees what was written
  if (from_ == to_) {
    from_ = from;
    to_ = to;
  } else {
    from_ = std::min(from_, from);
    to_ = std::max(to_, to);
  }
}

}  // namespace solver
