// Elimination steps whose results are known without doing them. A step
// a - b*M in which b*M is a zero (M is zero and b finite, or b is zero and
// M finite) leaves a as it is: a - (+-0) is a, rounded to a single it is a
// again. There are two exceptions: a = -0 where b*M is -0 (their
// difference is +0), and a NaN a (a signalling one comes out quiet). So an
// entry that is neither -0 nor a NaN keeps its bits through any number of
// such steps, and elimination skips them: for an equation all of whose
// multipliers of a panel are zero, and for columns in which a panel's pivot
// equations are all zero.
#ifndef GAUSS_SOLVER_ZERO_STEPS_H_
#define GAUSS_SOLVER_ZERO_STEPS_H_

#include <bit>
#include <cstdint>

namespace gauss::solver {

// Whether v keeps its bits through a step that subtracts a zero.
inline bool keeps_its_bits(float v) {
  const std::uint32_t u = std::bit_cast<std::uint32_t>(v);
  return u != 0x80000000u && (u & 0x7FFFFFFFu) <= 0x7F800000u;
}

// Whether every entry of row in columns [from, to) does.
bool all_keep_their_bits(const float* row, std::int64_t from, std::int64_t to);

// What is known of one equation below the panels: the columns in which it
// may hold an entry that does not keep its bits, those in which it may
// hold anything but +0, and its multipliers of the current panel. Used by
// one thread at a time: the one holding the equation during a panel.
class RowFacts {
 public:
  // Whether row's columns [from, to) keep their bits. The first question
  // looks at the row's columns [scan_from, scan_to), which must hold every
  // column asked about then and after.
  bool keep_their_bits(const float* row, std::int64_t from, std::int64_t to,
                       std::int64_t scan_from, std::int64_t scan_to) {
    if (!scanned_) look(row, scan_from, scan_to);
    return changing_.outside(from, to);
  }
  // Whether row's columns [from, to) are all +0; the first question looks
  // as above.
  bool positive_zeros(const float* row, std::int64_t from, std::int64_t to,
                      std::int64_t scan_from, std::int64_t scan_to) {
    if (!scanned_) look(row, scan_from, scan_to);
    return nonzero_.outside(from, to);
  }
  // Columns [from, to) of the row were written: they may hold anything.
  void written(std::int64_t from, std::int64_t to) {
    if (!scanned_) return;  // the look, when it comes, sees what was written
    changing_.add(from, to);
    nonzero_.add(from, to);
  }

  bool zero_multipliers = false;    // every multiplier of the panel is +-0
  bool finite_multipliers = false;  // every multiplier of the panel is finite
  // The panel's multipliers, all zeros, are not recorded yet.
  bool multipliers_unrecorded = false;

 private:
  // A range of columns [from, to), empty when from == to.
  struct Columns {
    std::int64_t from = 0, to = 0;
    bool outside(std::int64_t f, std::int64_t t) const {
      return from == to || t <= from || f >= to;
    }
    void add(std::int64_t f, std::int64_t t);
  };
  void look(const float* row, std::int64_t from, std::int64_t to);

  bool scanned_ = false;
  Columns changing_;  // outside: entries that keep their bits
  Columns nonzero_;   // outside: +0
};

}  // namespace gauss::solver

#endif  // GAUSS_SOLVER_ZERO_STEPS_H_
