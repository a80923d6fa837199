// The split count and reading under a real address-space limit, in child
// processes: whatever room they take for their slots, they give all of it
// back, on one thread and on many.
#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <optional>
#include <string>

#include "platform/allocator.h"
#include "platform/progress.h"
#include "platform/thread_pool.h"
#include "store/split_reading.h"
#include "store/system.h"
#include "support/limited_child.h"
#include "support/memory_source.h"

namespace gauss::store {
namespace {

using testing_support::address_space_bytes;

constexpr std::int64_t kN = 400;
constexpr std::size_t kChunk = std::size_t{256} << 10;

// kN equations of kN + 1 entries, one a line: some 2 MB, eight chunks.
std::string system_text() {
  std::string text;
  for (std::int64_t i = 0; i < kN; ++i) {
    for (std::int64_t j = 0; j <= kN; ++j) text += j == i ? "400.5 " : "-1.25 ";
    text.back() = '\n';
  }
  return text;
}

// Under limits from where a slot or two fits to where all of them do, the
// count and then the reading on `threads` threads come out as without a
// limit, and leave the address space no larger than they found it, give or
// take a few pages: the slot that did not fit as a mapping of its own left
// nothing in the heap below the blocks made after it. Returns what went
// wrong, "" where nothing did.
std::string gives_all_room_back(int threads) {
  const std::string text = system_text();
  for (std::size_t room = std::size_t{512} << 10; room <= std::size_t{6} << 20;
       room += std::size_t{96} << 10) {
    const std::string failed = testing_support::in_child([&] {
      platform::tune_allocator_for_limits();
      platform::ThreadPool pool(threads);
      platform::Progress silent;
      std::optional<System> system = allocate_system(kN);
      if (!system) return 1;
      auto in = testing_support::text_file(text);
      // The first exception a process throws may make tables the unwinder
      // keeps for good (a program linked statically): made here, before
      // the count, so that they are not counted.
      try {
        platform::MappedBlock unmappable(SIZE_MAX - (std::size_t{1} << 20));
      } catch (const std::bad_alloc&) {
      }
      platform::give_back_free_heap();
      const std::size_t before = address_space_bytes();
      if (!testing_support::limit_address_space(room)) return 2;
      if (count_equations(*in, pool, silent, kChunk) != kN) return 3;
      in->rewind();
      if (!read_system(*in, *system, pool, silent, kChunk)) return 4;
      if (system->a(kN - 1)[kN - 1] != 400.5f || system->b()[kN - 1] != -1.25f) return 5;
      platform::give_back_free_heap();
      return address_space_bytes() <= before + (std::size_t{16} << 10) ? 0 : 6;
    });
    if (!failed.empty()) return "room " + std::to_string(room >> 10) + " KiB: " + failed;
  }
  return "";
}

TEST(SplitReadingUnderALimit, GivesAllItsRoomBackOnOneThreadAndOnMany) {
  if (!testing_support::address_limits_hold()) {
    GTEST_SKIP() << "a sanitizer or an emulator reserves beyond any limit";
  }
  for (int threads : {1, 3, 15}) {
    EXPECT_EQ(gives_all_room_back(threads), "") << threads << " threads";
  }
}

}  // namespace
}  // namespace gauss::store
