// The program's run: the dialogue, the loading and the fixed order of the
// phases.
#ifndef GAUSS_DRIVER_RUN_H_
#define GAUSS_DRIVER_RUN_H_

#include "gauss/options.h"
#include "gauss/start.h"
#include "gauss/status.h"
#include "gauss/system.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/progress.h"

namespace gauss::driver {

// Exit statuses of a run: those of the library's.
using gauss::kCannotOpen;
using gauss::kCompleted;
using gauss::kNoInput;
using gauss::kNoMemory;
using gauss::kNoSolution;
using gauss::kOutputFailed;
using gauss::kReadFailed;

// One whole run: the dialogue on console, the system file from files, the
// progress of its long phases on progress, with the threads and the kernel
// of options (its progress mode is the caller's: it chose progress).
// Returns the exit status, with every byte of output flushed and the
// progress line cleared. The first write that fails ends the run at once:
// one line on standard error says why (none where the reader has gone).
// Memory running out anywhere ends it with kNoMemory, the message written
// only where the store is short; a read of the file that fails at its
// second reading ends it with kReadFailed and a line on standard error. Throws std::invalid_argument, before
// anything is written, where the options name no threads or kernel it has.
// start says how it begins: with a file named or typed, with the dialogue
// or without; the file named "-" is the console's input. Where notes is
// given, it gets what the reading of the file noticed (each also a line on
// standard error), once the file is read; where failure is given, why the
// run ended kCannotOpen or kReadFailed.
int run(platform::Console& console, platform::FileSystem& files, platform::Progress& progress,
        const gauss::Options& options, const gauss::Start& start = {},
        gauss::ReadNotes* notes = nullptr, gauss::ReadFailure* failure = nullptr);

}  // namespace gauss::driver

#endif  // GAUSS_DRIVER_RUN_H_
