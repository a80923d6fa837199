#include "platform/allocator.h"

#include <windows.h>

#include <new>

namespace gauss::platform {

// Windows limits commit, not address space: its heap needs no setting.
void tune_allocator_for_limits() {}

bool address_space_limited() { return false; }

void give_back_free_heap() {}

MappedBlock::MappedBlock(std::size_t bytes) {
  if (bytes == 0) return;
  void* p = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (p == nullptr) throw std::bad_alloc();
  data_ = static_cast<char*>(p);
  size_ = bytes;
}

void MappedBlock::release() {
  if (data_ != nullptr) VirtualFree(data_, 0, MEM_RELEASE);
  data_ = nullptr;
  size_ = 0;
}

}  // namespace gauss::platform
