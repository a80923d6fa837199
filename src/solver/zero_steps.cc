/*
 * Reduces a row to two column ranges, found in one look from both ends and only widened by later
 * writes.
 */
#include "solver/zero_steps.h"

#include <algorithm>
#include <bit>

namespace gauss::solver {

bool all_keep_their_bits(const float* row, std::int64_t from, std::int64_t to) {
  bool keep = true;
  for (std::int64_t j = from; j < to; ++j) keep &= keeps_its_bits(row[j]);
  return keep;
}

void RowFacts::Columns::add(std::int64_t f, std::int64_t t) {
  if (from == to) {
    from = f;
    to = t;
  } else {
    // The gap is swallowed too: [5, 10) and [20, 24) become [5, 24), which may cost a skip but
    // never allows a wrong one.
    from = std::min(from, f);
    to = std::max(to, t);
  }
}

void RowFacts::look(const float* row, std::int64_t from, std::int64_t to) {
  scanned_ = true;
  const auto zero = [row](std::int64_t j) { return std::bit_cast<std::uint32_t>(row[j]) == 0; };
  while (from < to && zero(from)) ++from;
  while (to > from && zero(to - 1)) --to;
  nonzero_ = {from, to};
  // +0 keeps its bits: those that do not lie among the others.
  while (from < to && keeps_its_bits(row[from])) ++from;
  while (to > from && keeps_its_bits(row[to - 1])) --to;
  changing_ = {from, to};
}

}  // namespace gauss::solver
