// Loading a system from text as a run does, and looking at it.
#ifndef GAUSS_TESTS_SUPPORT_STORE_FIXTURE_H_
#define GAUSS_TESTS_SUPPORT_STORE_FIXTURE_H_

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/text_file.h"
#include "store/system.h"
#include "store/system_file.h"
#include "support/bits.h"
#include "support/memory_source.h"

namespace gauss::testing_support {

// A system that must allocate; a test that cannot have it cannot go on.
inline store::System allocated(std::int64_t n) {
  std::optional<store::System> s = store::allocate_system(n);
  if (!s) std::abort();
  return std::move(*s);
}

// Counts, allocates, rewinds and reads, as the run does.
inline store::System load(const std::string& text, std::size_t chunk = 1 << 20) {
  std::unique_ptr<platform::TextFile> in = text_file(text, chunk);
  const std::optional<std::int64_t> n = store::count_equations(*in);
  if (!n) std::abort();
  store::System s = allocated(*n);
  in->rewind();
  if (!store::read_system(*in, s)) std::abort();
  return s;
}

// A system of its own with the same entries (padding included) in a and b;
// x starts at zero.
inline store::System copied(const store::System& s) {
  store::System c = allocated(s.n());
  if (s.n() == 0) return c;  // no blocks to copy
  for (std::int64_t i = 0; i < s.n(); ++i) {
    std::memcpy(c.a(i), s.a(i), static_cast<std::size_t>(s.stride()) * sizeof(float));
  }
  std::memcpy(c.b(), s.b(), static_cast<std::size_t>(s.n()) * sizeof(float));
  return c;
}

using Rows = std::vector<std::vector<float>>;

inline Rows matrix(const store::System& s) {
  Rows m;
  for (std::int64_t i = 0; i < s.n(); ++i) m.emplace_back(s.a(i), s.a(i) + s.n());
  return m;
}
inline std::vector<float> rhs(const store::System& s) { return {s.b(), s.b() + s.n()}; }
inline std::vector<float> solution(const store::System& s) { return {s.x(), s.x() + s.n()}; }

// A row of a table of systems: its text, and its a and b after the step
// the table is about.
struct SystemCase {
  const char* name;
  std::string text;
  Rows a;
  std::vector<float> b;
};

}  // namespace gauss::testing_support

#endif  // GAUSS_TESTS_SUPPORT_STORE_FIXTURE_H_
