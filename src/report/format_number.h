// The printf conversions the reports use, with the DOS runtime's rules:
// %f and %+f of a single (widened to double), and %d.
#ifndef GAUSS_REPORT_FORMAT_NUMBER_H_
#define GAUSS_REPORT_FORMAT_NUMBER_H_

#include <cstddef>
#include <cstdint>

namespace gauss::report {

// Room enough for any one conversion below (the longest, "%+f" of the
// largest single, takes 42 bytes).
constexpr std::size_t kMaxFormatted = 48;

// Each writes the text at out, without a terminator, and returns its end.
// Precondition: out has room for kMaxFormatted bytes.
//
// %f: six decimals of the exact value, rounded to nearest with ties to even;
// a leading '-' whenever the sign bit is set (so -0.000000). From 10^18 on
// only 18 significant digits show, the rest of the integer digits as 0, and
// decimals give way so that at most 40 digits print. Infinities and NaNs
// print as +INF, -INF, +NAN, -NAN.
char* format_f(char* out, float v);
// %+f: as %f, with a '+' before any text that does not begin with '-'
// (+0.000000, ++INF, ++NAN).
char* format_plus_f(char* out, float v);
// %d: every int64_t value.
char* format_d(char* out, std::int64_t v);

}  // namespace gauss::report

#endif  // GAUSS_REPORT_FORMAT_NUMBER_H_
