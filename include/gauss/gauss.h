// The exact solver of the gauss program as a library: a system from a file
// or from memory, solved with the program's very bits, its reports as
// text, and the whole run over the caller's streams. Failures are values
// or the exceptions each function names; nothing ends the process. Each
// call that reads, solves, prints or runs also throws gauss::Cancelled
// where a stop is requested on its options' token (Options::stop).
//
// The bits never depend on the calling thread's floating-point mode (its
// rounding, flush to zero, denormals-are-zero, exception masks): each call
// that reads, solves or prints works in round to nearest with subnormals
// kept and every exception masked, on its threads as on the caller's, and
// gives the thread back its own mode and flags on return or throw. The
// caller's streams are called in that mode.
#ifndef GAUSS_GAUSS_H_
#define GAUSS_GAUSS_H_

#include "gauss/cancelled.h"
#include "gauss/environment.h"
#include "gauss/iostreams.h"
#include "gauss/options.h"
#include "gauss/progress.h"
#include "gauss/reports.h"
#include "gauss/run.h"
#include "gauss/solve.h"
#include "gauss/start.h"
#include "gauss/status.h"
#include "gauss/stop.h"
#include "gauss/streams.h"
#include "gauss/system.h"
#include "gauss/version.h"

#endif  // GAUSS_GAUSS_H_
