// The process's memory allocator, set for runs under an address-space
// limit: the program's large buffers are made once per phase and freed at
// its end, and a run on many threads must fit wherever a run on one does.
#ifndef GAUSS_PLATFORM_ALLOCATOR_H_
#define GAUSS_PLATFORM_ALLOCATOR_H_

namespace gauss::platform {

// Where the host's allocator can be told (glibc): every block of 128 KiB or
// more is a mapping of its own, given back whole when freed, instead of
// room kept in the heap that the next phase's differently sized blocks may
// not reuse; and the threads share one arena, where each would otherwise
// reserve 64 MiB of address space for its own. Elsewhere nothing changes.
// For the program's main, before any thread starts: it sets the process's
// allocator, which a library's callers own.
void tune_allocator_for_limits();

}  // namespace gauss::platform

#endif  // GAUSS_PLATFORM_ALLOCATOR_H_
