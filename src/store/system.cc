#include "store/system.h"

#include <cstdint>
#include <cstdlib>
#include <utility>

#include "platform/huge_pages.h"

namespace gauss::store {

namespace {

constexpr std::size_t kLineBytes = System::kLineEntries * sizeof(float);

}  // namespace

System::System(System&& other) noexcept
    : n_(std::exchange(other.n_, 0)),
      stride_(std::exchange(other.stride_, 0)),
      block_(std::exchange(other.block_, nullptr)),
      a_(std::exchange(other.a_, nullptr)),
      b_(std::exchange(other.b_, nullptr)),
      x_(std::exchange(other.x_, nullptr)) {}

System& System::operator=(System&& other) noexcept {
  if (this != &other) {
    std::free(block_);
    n_ = std::exchange(other.n_, 0);
    stride_ = std::exchange(other.stride_, 0);
    block_ = std::exchange(other.block_, nullptr);
    a_ = std::exchange(other.a_, nullptr);
    b_ = std::exchange(other.b_, nullptr);
    x_ = std::exchange(other.x_, nullptr);
  }
  return *this;
}

System::~System() { std::free(block_); }

std::optional<System> allocate_system(std::int64_t n) {
  if (n > kMaxEquations) return std::nullopt;
  System s;
  if (n == 0) return s;
  const std::int64_t stride = (n + System::kLineEntries - 1) / System::kLineEntries *
                              System::kLineEntries;
  // n rows, then b and x, each stride entries long.
  const std::size_t bytes = static_cast<std::size_t>((n + 2) * stride) * sizeof(float);
  // calloc hands the block out zeroed (large blocks as untouched zero pages,
  // so a big store costs nothing until it is filled): every entry starts as
  // +0.0. One line more leaves room to start on a line boundary.
  void* block = std::calloc(bytes + kLineBytes, 1);
  if (block == nullptr) return std::nullopt;
  // Before the first touch, so the pages are huge from the start.
  platform::advise_huge_pages(block, bytes + kLineBytes);
  const auto address = reinterpret_cast<std::uintptr_t>(block);
  const std::size_t skip = (kLineBytes - address % kLineBytes) % kLineBytes;
  s.n_ = n;
  s.stride_ = stride;
  s.block_ = block;
  s.a_ = reinterpret_cast<float*>(static_cast<char*>(block) + skip);
  s.b_ = s.a_ + n * stride;
  s.x_ = s.b_ + stride;
  return s;
}

}  // namespace gauss::store
