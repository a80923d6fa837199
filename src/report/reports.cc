#include "report/reports.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "report/format_number.h"
#include "report/row_printer.h"
#include "solver/back_substitution.h"

namespace gauss::report {

namespace {

char* put(char* p, const char* text, std::size_t n) {
  std::memcpy(p, text, n);
  return p + n;
}

// Room for an index as %d prints it.
constexpr std::size_t kIndexRoom = 20;

// "*X%d" of every column, made once per listing: every row prints the
// same ones, so each entry copies its name instead of formatting it again.
class ColumnNames {
 public:
  // Room one name takes: its fixed-size slot is copied whole.
  static constexpr std::size_t kRoom = 8;

  // Precondition: n <= kMaxEquations, whose names fit a slot.
  explicit ColumnNames(std::int64_t n) : slots_(static_cast<std::size_t>(n)) {
    static_assert(store::kMaxEquations < 1000000, "*X and six digits fill a slot");
    for (std::size_t j = 0; j < slots_.size(); ++j) {
      char text[2 + kMaxFormatted] = {'*', 'X'};
      const char* end = format_d(text + 2, static_cast<std::int64_t>(j));
      Slot& s = slots_[j];
      s.length = static_cast<std::uint8_t>(end - text);
      std::memcpy(s.text.data(), text, s.length);
    }
  }
  // Writes column j's name at p (and up to kRoom bytes in all).
  char* put(char* p, std::int64_t j) const {
    const Slot& s = slots_[static_cast<std::size_t>(j)];
    std::memcpy(p, s.text.data(), kRoom);
    return p + s.length;
  }

 private:
  struct Slot {
    std::array<char, kRoom> text{};
    std::uint8_t length = 0;
  };
  std::vector<Slot> slots_;
};

}  // namespace

void print_listing(platform::Console& out, const store::System& system, platform::ThreadPool& pool,
                   platform::Progress& progress) {
  const std::int64_t n = system.n();
  const float* const b = system.b();
  const ColumnNames names(n);
  out.write("\n");
  constexpr std::size_t kEntryRoom = 1 + kMaxFormatted + ColumnNames::kRoom;
  const std::size_t row_room = static_cast<std::size_t>(n) * kEntryRoom + 3 + kMaxFormatted;
  print_rows(out, pool, progress, n, row_room, [&](std::int64_t i, char* p) {
    const float* const row = system.a(i);
    for (std::int64_t j = 0; j < n; ++j) {
      *p++ = ' ';
      p = format_plus_f(p, row[j]);
      p = names.put(p, j);
    }
    p = put(p, " =", 2);
    p = format_f(p, b[i]);
    *p++ = '\n';
    return p;
  });
}

void print_check(platform::Console& out, const store::System& system, platform::ThreadPool& pool,
                 platform::Progress& progress) {
  const std::int64_t n = system.n();
  const float* const b = system.b();
  out.write("\n");
  print_rows(out, pool, progress, n, 2 * kMaxFormatted + 2, [&](std::int64_t i, char* p) {
    const float s = solver::left_side(system.a(i), system.x(), 0, n);
    p = format_f(p, s);
    *p++ = '\t';
    p = format_f(p, b[i]);
    *p++ = '\n';
    return p;
  });
}

void print_result(platform::Console& out, const store::System& system, platform::ThreadPool& pool) {
  const std::int64_t n = system.n();
  const float* const x = system.x();
  out.write("\nResult\n");
  platform::Progress unshown;  // a report of one short line per unknown
  print_rows(out, pool, unshown, n, 1 + kIndexRoom + 3 + kMaxFormatted + 1,
             [&](std::int64_t i, char* p) {
               p = put(p, "X", 1);
               p = format_d(p, i);
               p = put(p, " = ", 3);
               p = format_f(p, x[i]);
               *p++ = '\n';
               return p;
             });
}

}  // namespace gauss::report
