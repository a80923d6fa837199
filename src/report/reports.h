// The three console reports on the store.
#ifndef GAUSS_REPORT_REPORTS_H_
#define GAUSS_REPORT_REPORTS_H_

namespace report {

// The system listing: an empty line, then per equation
// " %+f*X%d" for each coefficient and " =%f\n" for the right-hand side.
void printmatrix();

// The check: an empty line, then per equation its left side at x (summed
// in extended precision, rounded to a single after each term) and its
// right-hand side, as "%f\t%f\n".
void testsolve();

// The solution: an empty line, "Result", then "X%d = %f\n" per unknown.
void printresult();

}  // namespace report

#endif  // GAUSS_REPORT_REPORTS_H_
