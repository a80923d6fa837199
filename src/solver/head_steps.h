// The head steps of blocked elimination in vector lanes: a group of
// equations below a panel takes a block of 16 of its pivots one at a time,
// in the block's own 16 columns and in b, each multiplier formed from the
// entry the steps before it left. One lane per equation, since each step
// depends on the one before.
//
// The lanes compute what the expression forms' fast paths do: the
// multiplier M = float(a / p) (the quotient of two singles is decided by its
// double; see arith/extended.h), then each step d = fma(-b, M, a) rounded
// to a single, with the pattern test of block_kernel_lanes.h folded over
// every step, and where that gives up (results below 2^-126), the residue
// test in a second pass. As there, infinities and NaNs come out where the
// x87's do, and where every NaN that enters is the default NaN, so is
// every NaN that comes out. A vector form takes a group only where a test
// passes, every NaN entering is the default one and no multiplier is zero:
// then every step runs in the scalar route too (none is a zero step it
// passes over; see zero_steps.h), and the bits are its bits. Otherwise it
// writes nothing, and the scalar route takes the group.
#ifndef GAUSS_SOLVER_HEAD_STEPS_H_
#define GAUSS_SOLVER_HEAD_STEPS_H_

#include <cstdint>

#include "solver/block_kernel.h"

namespace gauss::solver {

constexpr int kHeadSteps = 16;

// Up to kGroupRows equations at the block: row r's entry in the block's
// column c at rows[r][c], its b at *b[r]; its multiplier of the block's
// pivot p goes to multipliers[r][p].
struct HeadGroup {
  float* rows[kGroupRows];
  float* b[kGroupRows];
  double* multipliers[kGroupRows];
  int count;
};

// The block's pivot equations: pivot p's entry in the block's column c at
// rows[p * stride + c] (read for c >= p), its b at b[p]; default_nans
// tells whether every NaN among the entries read is the default NaN.
struct HeadPivots {
  const float* rows;
  std::int64_t stride;
  const float* b;
  bool default_nans;
};

// A HeadKernel (block_kernel.h) takes every step of every row and returns
// true, or returns false having written nothing. Preconditions: 1 <=
// group.count <= kGroupRows; the pivots' diagonal entries are nonzero;
// nothing written overlaps anything read but itself.

}  // namespace gauss::solver

#endif  // GAUSS_SOLVER_HEAD_STEPS_H_
