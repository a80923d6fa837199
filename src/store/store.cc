#include "store/store.h"

#include <charconv>
#include <cstdlib>
#include <string>

#include "platform/console.h"

namespace store {

std::int64_t N = 0;
float** a = nullptr;
float* b = nullptr;
float* x = nullptr;

namespace {

[[noreturn]] void out_of_memory() {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, N).ptr;
  std::string message = "\nNot enough memory to allocate for ";
  message.append(digits, end);
  message += " equations.\n";
  platform::console().write(message);
  platform::end_process(kNoMemoryStatus);
}

// n zeroed entries; a request for none succeeds with no block.
template <typename T>
T* obtain(std::int64_t n) {
  if (n == 0) return nullptr;
  T* p = static_cast<T*>(std::calloc(static_cast<std::size_t>(n), sizeof(T)));
  if (p == nullptr) out_of_memory();
  return p;
}

}  // namespace

void allocmatrix() {
  if (N > kMaxEquations) out_of_memory();
  // calloc hands the blocks out zeroed: every entry starts as +0.0.
  x = obtain<float>(N);
  b = obtain<float>(N);
  a = obtain<float*>(N);
  for (std::int64_t i = 0; i < N; ++i) a[i] = obtain<float>(N);
}

void freematrix() {
  for (std::int64_t i = 0; i < N; ++i) std::free(a[i]);
  std::free(a);
  std::free(b);
  std::free(x);
  a = nullptr;
  b = x = nullptr;
}

}  // namespace store
