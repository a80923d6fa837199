/*
 * Makes, copies and reads the public System, whose numbers sit in a store::System reached through
 * Internal. The constructors that copy numbers fill a store of their own and move it into *this as
 * the last step, so a throw on the way leaves nothing half filled. read_file lets
 * driver::load_file read on the pool of a Call made from the options, then turns the loading's
 * status into a FileRead. An unreadable file and a lack of memory thus come back as a status, with
 * an empty system.
 */
#include "gauss/system.h"

#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>

#include "api/call.h"
#include "api/internal.h"
#include "driver/loading.h"
#include "platform/file_system.h"
#include "store/system_file.h"

namespace gauss {

static_assert(kMaxEquations == store::kMaxEquations);
static_assert(store::kStopTextMax == 16, "as ReadNotes::Stop says");

namespace {

// The store for n equations, all zero; std::bad_alloc where it cannot be made.
store::System allocated(std::int64_t n) {
  std::optional<store::System> s = store::allocate_system(n);
  if (!s) throw std::bad_alloc();
  return std::move(*s);
}

}  // namespace

System::System() = default;

System::System(std::int64_t n, std::span<const float> a, std::span<const float> b) : System() {
  if (n < 0 || n > kMaxEquations) {
    throw std::invalid_argument("a system has 0 to " + std::to_string(kMaxEquations) +
                                " equations, not " + std::to_string(n));
  }
  // n is known not to be negative here, so the cast keeps its value: n = 3 asks for 9 coefficients
  // and 3 right-hand sides.
  const auto size = static_cast<std::size_t>(n);
  if (a.size() != size * size || b.size() != size) {
    throw std::invalid_argument("a system of " + std::to_string(n) + " equations needs " +
                                std::to_string(size * size) + " coefficients and " +
                                std::to_string(n) + " right-hand sides");
  }
  if (n == 0) return;  // no blocks to fill
  store::System s = allocated(n);
  // The caller's rows lie end to end, row 2 of n = 3 from a[6] on; the store gives each row's
  // address itself.
  for (std::int64_t i = 0; i < n; ++i) {
    std::memcpy(s.a(i), a.data() + i * n, size * sizeof(float));
  }
  // x is left alone and keeps the zeros the store came with.
  std::memcpy(s.b(), b.data(), size * sizeof(float));
  *this = Internal::wrap(std::move(s));
}

System::System(const System& other) : System() {
  const store::System& from = Internal::store(other);
  if (from.n() == 0) return;
  store::System s = allocated(from.n());
  const auto size = static_cast<std::size_t>(from.n());
  for (std::int64_t i = 0; i < from.n(); ++i) {
    std::memcpy(s.a(i), from.a(i), size * sizeof(float));
  }
  std::memcpy(s.b(), from.b(), size * sizeof(float));
  std::memcpy(s.x(), from.x(), size * sizeof(float));
  *this = Internal::wrap(std::move(s));
}

System::System(System&& other) noexcept = default;

System& System::operator=(const System& other) {
  // The copy is complete before it is moved in, so std::bad_alloc leaves the target as it was.
  if (this != &other) *this = System(other);
  return *this;
}

System& System::operator=(System&& other) noexcept = default;

System::~System() = default;

std::int64_t System::n() const { return Internal::store(*this).n(); }

// i is not checked and must lie in 0 to n - 1. The span views the store itself and must not
// outlive it.
std::span<const float> System::row(std::int64_t i) const {
  return {Internal::store(*this).a(i), static_cast<std::size_t>(n())};
}

float System::b(std::int64_t i) const { return Internal::store(*this).b()[i]; }

std::span<const float> System::x() const {
  return {Internal::store(*this).x(), static_cast<std::size_t>(n())};
}

void System::set_x(std::span<const float> x) {
  if (x.size() != static_cast<std::size_t>(n())) {
    throw std::invalid_argument("a solution of " + std::to_string(n()) + " unknowns, not " +
                                std::to_string(x.size()));
  }
  // An empty span may hold a null pointer, which memcpy must not get even for 0 bytes.
  if (!x.empty()) std::memcpy(Internal::store(*this).x(), x.data(), x.size() * sizeof(float));
}

FileRead read_file(const std::string& path, const Options& options) {
  Call call(options);
  const std::unique_ptr<platform::FileSystem> files = platform::native_file_system();
  driver::Loading loading = driver::load_file(*files, path, call.pool, call.unshown);
  switch (loading.status) {
    case driver::Loading::Status::kLoaded:
      return {ReadStatus::kRead, loading.equations, Internal::wrap(std::move(loading.system)), {},
              std::move(loading.notes)};
    case driver::Loading::Status::kNoStore:
      return {ReadStatus::kNotEnoughMemory, loading.equations, System(), {},
              std::move(loading.notes)};
    case driver::Loading::Status::kUnreadable:
      break;
  }
  return {ReadStatus::kUnreadable, 0, System(), std::move(loading.failure.words), {},
          loading.failure.error};
}

}  // namespace gauss
