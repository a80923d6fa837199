#include "report/reports.h"

#include <cstdint>
#include <cstring>

#include "platform/console.h"
#include "platform/extended.h"
#include "report/format_number.h"
#include "store/store.h"

namespace report {

using store::a;
using store::b;
using store::N;
using store::x;

namespace {

char* put(char* p, const char* text, std::size_t n) {
  std::memcpy(p, text, n);
  return p + n;
}

// Room for one entry of any report: a number, an index and their frame.
constexpr std::size_t kEntryRoom = 2 * kMaxFormatted + 16;

}  // namespace

void printmatrix() {
  platform::Console& out = platform::console();
  out.write("\n");
  for (std::int64_t i = 0; i < N; ++i) {
    const float* const row = a[i];
    for (std::int64_t j = 0; j < N; ++j) {
      char* p = out.room(kEntryRoom);
      p = put(p, " ", 1);
      p = format_plus_f(p, row[j]);
      p = put(p, "*X", 2);
      out.commit(format_d(p, j));
    }
    char* p = out.room(kEntryRoom);
    p = put(p, " =", 2);
    p = format_f(p, b[i]);
    out.commit(put(p, "\n", 1));
  }
}

void testsolve() {
  platform::Console& out = platform::console();
  out.write("\n");
  for (std::int64_t i = 0; i < N; ++i) {
    float s = 0.0f;
    for (std::int64_t j = 0; j < N; ++j) s = platform::ext_mul_add(a[i][j], x[j], s);
    char* p = out.room(kEntryRoom);
    p = format_f(p, s);
    p = put(p, "\t", 1);
    p = format_f(p, b[i]);
    out.commit(put(p, "\n", 1));
  }
}

void printresult() {
  platform::Console& out = platform::console();
  out.write("\nResult\n");
  for (std::int64_t i = 0; i < N; ++i) {
    char* p = out.room(kEntryRoom);
    p = put(p, "X", 1);
    p = format_d(p, i);
    p = put(p, " = ", 3);
    p = format_f(p, x[i]);
    out.commit(put(p, "\n", 1));
  }
}

}  // namespace report
