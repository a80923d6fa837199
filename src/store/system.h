// The equation store: the one linear system a run works on, N equations in
// N unknowns, every entry a single.
#ifndef GAUSS_STORE_SYSTEM_H_
#define GAUSS_STORE_SYSTEM_H_

#include <cstdint>
#include <optional>

namespace gauss::store {

// The most equations the store takes: the old program sized each block in
// a 16-bit byte count, four bytes an entry.
constexpr std::int64_t kMaxEquations = 16383;

// The rows of a lie in one block, row-major, each starting on a 64-byte
// boundary and padded to a multiple of 64 bytes, so vector kernels and
// threads always work on whole cache lines. b and x are blocks of their own
// shape. Padding entries are +0.0 and no phase reads them.
class System {
 public:
  // Entries per cache line; rows are padded to a multiple of it.
  static constexpr std::int64_t kLineEntries = 16;

  // An empty system (N = 0).
  System() = default;
  System(System&& other) noexcept;
  System& operator=(System&& other) noexcept;
  ~System();
  System(const System&) = delete;
  System& operator=(const System&) = delete;

  // N: the number of equations and of unknowns.
  std::int64_t n() const { return n_; }
  // Entries from the start of one row to the start of the next.
  std::int64_t stride() const { return stride_; }

  // Row i of a: a(i)[j] is the coefficient of unknown j in equation i.
  float* a(std::int64_t i) { return a_ + i * stride_; }
  const float* a(std::int64_t i) const { return a_ + i * stride_; }
  // b[i]: the right-hand side of equation i.
  float* b() { return b_; }
  const float* b() const { return b_; }
  // x[j]: unknown j.
  float* x() { return x_; }
  const float* x() const { return x_; }

 private:
  friend std::optional<System> allocate_system(std::int64_t n);

  std::int64_t n_ = 0;
  std::int64_t stride_ = 0;
  void* block_ = nullptr;  // the one allocation behind a, b and x
  float* a_ = nullptr;
  float* b_ = nullptr;
  float* x_ = nullptr;
};

// The store for n equations with every entry +0.0. Nothing where n is
// beyond kMaxEquations or memory runs out; the caller reports it. A store
// of no equations always succeeds.
// Precondition: n >= 0.
std::optional<System> allocate_system(std::int64_t n);

}  // namespace gauss::store

#endif  // GAUSS_STORE_SYSTEM_H_
