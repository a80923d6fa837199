// The program's whole run: the screen clearing, the prompt for a file name
// (asked again until a typed name opens), the three listings, the check and
// the result, in the program's bytes.
#ifndef GAUSS_RUN_H_
#define GAUSS_RUN_H_

#include <span>
#include <string>

#include "gauss/options.h"
#include "gauss/progress.h"
#include "gauss/start.h"
#include "gauss/status.h"
#include "gauss/streams.h"
#include "gauss/system.h"

namespace gauss {

// The run over the caller's streams: names typed on in, the files they
// name opened from the host's file system, the output on out. Where a
// write to out fails, the run stops at once and says why in one line on
// err (none where err is null or the reader has gone: reader_gone). Where
// progress is given and options.progress is not kNever, the progress line
// of a long run goes there. Returns the exit status, with all output
// written; memory running out is kNoMemory. Throws std::invalid_argument,
// before anything is written, for options no run can have; nothing else of
// its own (what the caller's streams throw passes through).
int run(ByteSource& in, ByteSink& out, ByteSink* err, const Options& options = {},
        ByteSink* progress = nullptr);

// The same begun as start says. Where notes is given, it gets what the
// reading of the file noticed, as read_file's notes (each also one line on
// err); none where the run ends before a file is read. Where failure is
// given and the run ends kCannotOpen or kReadFailed, it gets why, as said
// on err; a typed name that did not open leaves no failure, as the prompt
// comes again.
int run(const Start& start, ByteSource& in, ByteSink& out, ByteSink* err,
        const Options& options = {}, ByteSink* progress = nullptr, ReadNotes* notes = nullptr,
        ReadFailure* failure = nullptr);

// The same with the progress of a long run shown to progress as values, in
// place of the line, and where options.progress is not kNever.
int run(ByteSource& in, ByteSink& out, ByteSink* err, const Options& options,
        ProgressListener& progress);
int run(const Start& start, ByteSource& in, ByteSink& out, ByteSink* err, const Options& options,
        ProgressListener& progress, ReadNotes* notes = nullptr,
        ReadFailure* failure = nullptr);

// Sets the process up as the program has it, for a program's main to call
// first, before any file opens or thread starts: a closed standard stream
// gets a stand-in, so no file opened later takes its place, and the memory
// allocator is set for address-space limits (where the host's can be), so
// a run on many threads fits wherever one on one thread does.
void prepare_process();

// The program itself: the run over the process's standard streams (the
// progress line on standard error as options.progress says), each of
// notes written to standard error first. What main runs, after
// prepare_process.
int run_standard(const Options& options, std::span<const std::string> notes = {});
int run_standard(const Start& start, const Options& options,
                 std::span<const std::string> notes = {});

}  // namespace gauss

#endif  // GAUSS_RUN_H_
