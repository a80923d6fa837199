// The program's three reports on a system, as text to a sink the caller
// gives. Each throws WriteError where the sink fails, std::invalid_argument
// for options no run can have, std::bad_alloc where memory runs out.
#ifndef GAUSS_REPORTS_H_
#define GAUSS_REPORTS_H_

#include "gauss/options.h"
#include "gauss/streams.h"
#include "gauss/system.h"

namespace gauss {

// The listing: an empty line, then per equation " %+f*X%d" for each
// coefficient and " =%f\n" for the right-hand side (the program prints it
// after the row exchanges, after elimination, and as the file holds it).
void print_listing(ByteSink& out, const System& system, const Options& options = {});

// The check: an empty line, then per equation its left side at x (summed
// in extended precision, rounded to a single after each term) and its
// right-hand side, as "%f\t%f\n".
void print_check(ByteSink& out, const System& system, const Options& options = {});

// The result: an empty line, "Result", then "X%d = %f\n" per unknown.
void print_result(ByteSink& out, const System& system, const Options& options = {});

}  // namespace gauss

#endif  // GAUSS_REPORTS_H_
