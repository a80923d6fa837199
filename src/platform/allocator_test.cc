/*
 * Checks that a mapped block has one owner at a time: a move hands over the address and empties
 * the source, and a size that cannot be mapped throws std::bad_alloc.
 */
#include "platform/allocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace gauss {

namespace {

TEST(MappedBlock, HoldsItsBytesAndMovesThem) {
  // Three times 4096 and five more, so size() must give back 12293 exactly, not a figure rounded
  // to whole pages.
  const std::size_t bytes = 3 * 4096 + 5;
  platform::MappedBlock block(bytes);
  ASSERT_NE(block.data(), nullptr);
  EXPECT_EQ(block.size(), bytes);
  std::memset(block.data(), 'x', bytes);
  char* const at = block.data();
  platform::MappedBlock moved(std::move(block));
  EXPECT_EQ(moved.data(), at);
  EXPECT_EQ(block.data(), nullptr);
  EXPECT_EQ(block.size(), 0u);
  platform::MappedBlock assigned(100);
  assigned = std::move(moved);
  EXPECT_EQ(assigned.data(), at);
  EXPECT_EQ(assigned.size(), bytes);
  EXPECT_EQ(assigned.data()[bytes - 1], 'x');
  EXPECT_EQ(platform::MappedBlock().data(), nullptr);
  EXPECT_EQ(platform::MappedBlock(0).size(), 0u);
}

TEST(MappedBlock, WhatCannotBeMappedIsAShortageOfMemory) {
  EXPECT_THROW(platform::MappedBlock(std::numeric_limits<std::size_t>::max() - (1 << 20)),
               std::bad_alloc);
}

}  // namespace

}  // namespace gauss
