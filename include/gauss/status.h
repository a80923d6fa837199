// The exit statuses of a run.
#ifndef GAUSS_STATUS_H_
#define GAUSS_STATUS_H_

namespace gauss {

// Exit statuses of a run.
inline constexpr int kCompleted = 0;
inline constexpr int kNoSolution = 1;
inline constexpr int kNoInput = 2;       // the input ended before a file opened
inline constexpr int kOutputFailed = 3;  // the output could not be written
inline constexpr int kUsage = 64;        // the program's command line is wrong
inline constexpr int kCannotOpen = 66;   // the file named to the run cannot be read
// A read of the file failed at its second reading, for the check: the
// listings written before it stay, nothing after them is written.
inline constexpr int kReadFailed = 74;
inline constexpr int kNoMemory = 255;    // also for more than kMaxEquations

}  // namespace gauss

#endif  // GAUSS_STATUS_H_
