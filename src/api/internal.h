// What the library's own code sees of a public System (its store), and of
// solve_columns.
#ifndef GAUSS_API_INTERNAL_H_
#define GAUSS_API_INTERNAL_H_

#include <cstdint>
#include <memory>
#include <span>
#include <utility>

#include "gauss/options.h"
#include "gauss/solve.h"
#include "gauss/system.h"
#include "store/system.h"

namespace gauss {

struct System::Impl {
  store::System store;
};

// A System without its Impl (made empty, or moved from) is one of no
// equations; it gets an Impl when something is to be put into it.
struct Internal {
  static store::System& store(System& s) {
    if (!s.impl_) s.impl_ = std::make_unique<System::Impl>();
    return s.impl_->store;
  }
  static const store::System& store(const System& s) {
    static const store::System kEmpty;
    return s.impl_ ? s.impl_->store : kEmpty;
  }
  static System wrap(store::System&& store) {
    System s;
    s.impl_ = std::make_unique<System::Impl>(System::Impl{std::move(store)});
    return s;
  }
};

// solve_columns with the most equations one elimination takes as a value,
// so that tests reach its groups of columns with small systems.
// Precondition: n <= most_equations.
Solution solve_columns(std::int64_t n, std::span<const float> a, std::int64_t k,
                       std::span<const float> b, const Options& options,
                       std::int64_t most_equations);

}  // namespace gauss

#endif  // GAUSS_API_INTERNAL_H_
