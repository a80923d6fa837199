// Loading a system from text into the process-wide store, as a run does.
#ifndef GAUSS_TESTS_SUPPORT_STORE_FIXTURE_H_
#define GAUSS_TESTS_SUPPORT_STORE_FIXTURE_H_

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "store/store.h"
#include "support/bits.h"
#include "store/system_file.h"
#include "support/memory_source.h"

namespace testing_support {

// Counts, allocates, rewinds and reads, leaving InFile open.
inline void load(const std::string& text, std::size_t chunk = 1 << 20) {
  store::N = 0;
  store::InFile = text_file(text, chunk);
  store::count_num_lines();
  store::allocmatrix();
  store::InFile->rewind();
  store::readmatrix();
}

inline void release() {
  store::InFile.reset();
  store::freematrix();
  store::N = 0;
}

using Rows = std::vector<std::vector<float>>;

inline Rows matrix() {
  Rows m;
  for (std::int64_t i = 0; i < store::N; ++i) m.emplace_back(store::a[i], store::a[i] + store::N);
  return m;
}
inline std::vector<float> rhs() { return {store::b, store::b + store::N}; }
inline std::vector<float> solution() { return {store::x, store::x + store::N}; }

}  // namespace testing_support

#endif  // GAUSS_TESTS_SUPPORT_STORE_FIXTURE_H_
