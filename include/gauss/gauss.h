// The exact solver of the gauss program as a library: a system from a file
// or from memory, solved with the program's very bits, its reports as
// text, and the whole run over the caller's streams. Failures are values
// or the exceptions each function names; nothing ends the process.
#ifndef GAUSS_GAUSS_H_
#define GAUSS_GAUSS_H_

#include "gauss/environment.h"
#include "gauss/iostreams.h"
#include "gauss/options.h"
#include "gauss/reports.h"
#include "gauss/run.h"
#include "gauss/solve.h"
#include "gauss/start.h"
#include "gauss/status.h"
#include "gauss/streams.h"
#include "gauss/system.h"
#include "gauss/version.h"

#endif  // GAUSS_GAUSS_H_
