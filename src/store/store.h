// The equation store: the one system a run works on, process-wide.
#ifndef GAUSS_STORE_STORE_H_
#define GAUSS_STORE_STORE_H_

#include <cstdint>

namespace store {

// The most equations whose blocks (four bytes an entry) a 16-bit size holds.
constexpr std::int64_t kMaxEquations = 16383;
// The exit status for lack of memory (-1, as DOS reports it).
constexpr int kNoMemoryStatus = 255;

// Number of equations (and of unknowns); set only by count_num_lines.
// Counted wide, so a file of too many lines is reported with its true count.
extern std::int64_t N;
// a[i][j]: coefficient of unknown j in equation i; each row its own block.
extern float** a;
// b[i]: right-hand side of equation i.
extern float* b;
// x[j]: unknown j.
extern float* x;

// Creates the store for N equations with every entry +0.0. Where N is beyond
// kMaxEquations or a block cannot be had, writes the memory message and ends
// the process with kNoMemoryStatus.
void allocmatrix();

// Releases the store: rows 0 to N-1, then the row table, b and x.
void freematrix();

}  // namespace store

#endif  // GAUSS_STORE_STORE_H_
