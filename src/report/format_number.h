// The printf conversions the reports use, with the DOS runtime's rules:
// %f and %+f of a single (widened to double), and %d.
#ifndef GAUSS_REPORT_FORMAT_NUMBER_H_
#define GAUSS_REPORT_FORMAT_NUMBER_H_

#include <cstddef>
#include <cstdint>

namespace report {

// Room enough for any one conversion below.
constexpr std::size_t kMaxFormatted = 48;

// Each writes the text at out, without a terminator, and returns its end.
char* format_f(char* out, float v);       // "%f"
char* format_plus_f(char* out, float v);  // "%+f"
char* format_d(char* out, std::int64_t v);  // "%d"

}  // namespace report

#endif  // GAUSS_REPORT_FORMAT_NUMBER_H_
