// The program's run: the dialogue, the loading and the fixed order of the
// phases.
#ifndef GAUSS_DRIVER_RUN_H_
#define GAUSS_DRIVER_RUN_H_

#include <string>

namespace driver {

// Exit statuses of a run.
constexpr int kCompleted = 0;
constexpr int kNoSolution = 1;
constexpr int kNoInput = 2;  // standard input ended before a file opened
// Lack of memory ends the process from the store, with store::kNoMemoryStatus.

// The name typed for the system file; the second reading opens it again.
extern std::string filename;

// Scrolls a 25-line screen clear.
void cls();

// One whole run on the process-wide console, file system and store.
// Returns the exit status.
int run();

}  // namespace driver

#endif  // GAUSS_DRIVER_RUN_H_
