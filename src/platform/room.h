// Buffers for the slots of a split job, made on the calling thread before
// the job's parts start, so that no part allocates: a failure to allocate
// then meets the caller, who can do with fewer slots, instead of a worker.
#ifndef GAUSS_PLATFORM_ROOM_H_
#define GAUSS_PLATFORM_ROOM_H_

#include <cstddef>
#include <new>
#include <vector>

#include "platform/thread_pool.h"

namespace gauss::platform {

// Up to `wanted` results of make(), as many as memory allows: where the
// k-th fails for want of memory, half of the k made are kept, leaving the
// rest of the room for what the run needs next. None where not even one
// fits.
// Preconditions: wanted >= 0; make() returns a movable value and reports
// a shortage of memory by std::bad_alloc.
template <class Make>
auto make_while_room(int wanted, Make make) -> std::vector<decltype(make())> {
  std::vector<decltype(make())> made;
  try {
    made.reserve(static_cast<std::size_t>(wanted));
    while (static_cast<int>(made.size()) < wanted) made.push_back(make());
  } catch (const std::bad_alloc&) {
    made.erase(made.begin() + static_cast<std::ptrdiff_t>((made.size() + 1) / 2), made.end());
  }
  return made;
}

// make(); where memory is short and the pool has workers, make() once more
// after stopping them, which returns their stacks: the run goes on on one
// thread, as a run on one thread would have. Throws std::bad_alloc where
// even that does not fit.
template <class Make>
auto make_or_stop_workers(ThreadPool& pool, Make make) -> decltype(make()) {
  try {
    return make();
  } catch (const std::bad_alloc&) {
    if (pool.size() == 1) throw;
  }
  pool.stop_workers();
  return make();
}

}  // namespace gauss::platform

#endif  // GAUSS_PLATFORM_ROOM_H_
