// Work on a sequence of items spread over a pool's threads, whose results
// are handed over in the items' order: item k runs on whichever thread is
// free, and the thread that finishes the next item in order hands it over,
// with any finished ones after it. At most a fixed number of items are
// between their start and their hand-over, so their results take bounded
// memory, and no thread waits on a slow item unless it holds up that many.
#ifndef GAUSS_PLATFORM_ORDERED_WORK_H_
#define GAUSS_PLATFORM_ORDERED_WORK_H_

#include <cstdint>
#include <functional>

#include "platform/thread_pool.h"

namespace gauss::platform {

// What an item of the work is given: its number and its slot, k % slots,
// which no other item holds from its work's start to its hand-over.
using ItemWork = std::function<void(std::int64_t item, int slot)>;
// Takes the finished item over; false stops the work after it.
using ItemHandOver = std::function<bool(std::int64_t item, int slot)>;

// Runs work for items 0, 1, 2, ... below items, and hand_over for each in
// order, until an item's hand_over returns false or all are handed over.
// Items started beyond the one that stopped are finished and dropped.
// hand_over runs for one item at a time, each call after the one before
// it has returned, but on any of the pool's threads. Returns once no item
// is running.
// Where work or hand_over throws, no item starts after it, the items
// running finish, and the first exception is rethrown here once no thread
// is in the work.
// Preconditions: slots >= 1; work may run for different items on several
// threads at once; the pool runs no other job meanwhile.
void run_in_order(ThreadPool& pool, std::int64_t items, int slots, const ItemWork& work,
                  const ItemHandOver& hand_over);

}  // namespace gauss::platform

#endif  // GAUSS_PLATFORM_ORDERED_WORK_H_
