/*
 * Checks the store's layout and ownership through its public accessors. Allocation at several
 * sizes must give zeroed, line-aligned blocks that do not overlap, sizes from zero to the limit
 * must succeed and larger ones be refused, and a move must hand over the same memory.
 */
#include "store/system.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "support/bits.h"
#include "support/store_fixture.h"

namespace gauss {

namespace {

using testing_support::bits;

bool line_aligned(const float* p) { return reinterpret_cast<std::uintptr_t>(p) % 64 == 0; }

TEST(System, AllocatesEveryEntryAsPositiveZeroInAlignedPaddedRows) {
  // A 64-byte line holds 16 floats, so 16 fills one exactly and 17 spills into a second.
  for (std::int64_t n : {1, 3, 16, 17, 100}) {
    store::System s = testing_support::allocated(n);
    ASSERT_EQ(s.n(), n);
    EXPECT_EQ(s.stride() % store::System::kLineEntries, 0) << n;
    EXPECT_GE(s.stride(), n);
    EXPECT_LT(s.stride(), n + store::System::kLineEntries) << "rows padded no further than a line";
    for (std::int64_t i = 0; i < n; ++i) {
      ASSERT_TRUE(line_aligned(s.a(i))) << "row " << i << " of " << n;
      // Compared as bits because -0.0f == 0.0f holds, so a float comparison would let a negative
      // zero through.
      for (std::int64_t j = 0; j < n; ++j) ASSERT_EQ(bits(s.a(i)[j]), 0u);
      ASSERT_EQ(bits(s.b()[i]), 0u);
      ASSERT_EQ(bits(s.x()[i]), 0u);
    }
    EXPECT_TRUE(line_aligned(s.b()));
    EXPECT_TRUE(line_aligned(s.x()));
    // Writing every entry, padding aside, must leave the others untouched:
    // the blocks of a, b and x do not overlap.
    for (std::int64_t i = 0; i < n; ++i) {
      for (std::int64_t j = 0; j < n; ++j) s.a(i)[j] = 1.0f;
    }
    for (std::int64_t i = 0; i < n; ++i) {
      ASSERT_EQ(bits(s.b()[i]), 0u);
      ASSERT_EQ(bits(s.x()[i]), 0u);
    }
  }
}

TEST(System, NoEquationsIsAValidEmptyStore) {
  std::optional<store::System> s = store::allocate_system(0);
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->n(), 0);
}

TEST(System, MoreThanTheLimitIsRefused) {
  // At 32768, n * n floats take 2^32 bytes, which wraps to 0 in 32 bits; 2^40 squared overflows
  // even 64.
  for (std::int64_t n : {store::kMaxEquations + 1, std::int64_t{32768}, std::int64_t{70000},
                         std::int64_t{1} << 40}) {
    EXPECT_FALSE(store::allocate_system(n).has_value()) << n;
  }
}

TEST(System, TheLargestSystemAllocates) {
  store::System s = testing_support::allocated(store::kMaxEquations);
  const std::int64_t last = store::kMaxEquations - 1;
  s.a(last)[last] = 2.5f;
  s.b()[last] = 3.5f;
  s.x()[last] = 4.5f;
  EXPECT_EQ(s.a(last)[last], 2.5f);
  EXPECT_EQ(bits(s.a(last)[last - 1]), 0u);
  EXPECT_EQ(s.b()[last], 3.5f);
  EXPECT_EQ(s.x()[last], 4.5f);
}

TEST(System, MovingHandsTheEntriesOver) {
  store::System s = testing_support::allocated(2);
  s.a(1)[0] = 7;
  // Taken before the move, so that an equal address afterwards proves the entries were not copied.
  float* const row = s.a(1);
  store::System t = std::move(s);
  EXPECT_EQ(s.n(), 0);
  EXPECT_EQ(t.n(), 2);
  EXPECT_EQ(t.a(1), row);
  EXPECT_EQ(t.a(1)[0], 7);
}

}  // namespace

}  // namespace gauss
