// The process's memory allocator, set for runs under an address-space
// limit: the program's large buffers are made once per phase and freed at
// its end, and a run on many threads must fit wherever a run on one does.
#ifndef GAUSS_PLATFORM_ALLOCATOR_H_
#define GAUSS_PLATFORM_ALLOCATOR_H_

#include <cstddef>

namespace gauss::platform {

// Where the host's allocator can be told (glibc): every block of 128 KiB or
// more is a mapping of its own, given back whole when freed, instead of
// room kept in the heap that the next phase's differently sized blocks may
// not reuse; the threads share one arena, where each would otherwise
// reserve 64 MiB of address space for its own; and the heap grows by what
// a block asks, without the reserve glibc adds on top (128 KiB), which a
// heap whose free top was given back (give_back_free_heap) would otherwise
// need where a heap never given back has room already. Elsewhere nothing
// changes.
// For the program's main, before any thread starts: it sets the process's
// allocator, which a library's callers own.
void tune_allocator_for_limits();

// Whether the process's address space is limited (RLIMIT_AS, ulimit -v),
// as it may become at any time, set from outside.
bool address_space_limited();

// Gives the free room at the top of the heap back to the system, where the
// host's allocator can (glibc), beyond what it keeps by itself.
void give_back_free_heap();

// Bytes mapped on their own, outside the heap, and given back whole when
// freed: for the large buffers a phase makes as many of as fit. Made with
// malloc, the one that meets the limit can still be served from the heap
// (glibc extends the heap where a mapping of its own does not fit), and
// once freed below a small block made after it, it stays there as a hole
// no later phase's larger buffer can use, in a place that depends on the
// order the threads allocated in. Pages are untouched until written.
class MappedBlock {
 public:
  MappedBlock() = default;
  // Throws std::bad_alloc where the bytes cannot be mapped.
  explicit MappedBlock(std::size_t bytes);
  ~MappedBlock();
  MappedBlock(MappedBlock&& other) noexcept;
  MappedBlock& operator=(MappedBlock&& other) noexcept;
  MappedBlock(const MappedBlock&) = delete;
  MappedBlock& operator=(const MappedBlock&) = delete;

  char* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  void release();

  char* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace gauss::platform

#endif  // GAUSS_PLATFORM_ALLOCATOR_H_
