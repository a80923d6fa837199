/*
 * Hands a mapping from one MappedBlock to another, leaving the source null and 0 so that its
 * destructor unmaps nothing.
 */
#include "platform/allocator.h"

#include <utility>

namespace gauss::platform {

MappedBlock::MappedBlock(MappedBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

MappedBlock& MappedBlock::operator=(MappedBlock&& other) noexcept {
  // Without this test, self-assignment would unmap the block's own bytes.
  if (this != &other) {
    release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

MappedBlock::~MappedBlock() { release(); }

}  // namespace gauss::platform
