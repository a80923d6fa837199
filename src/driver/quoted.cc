/*
 * Both public functions share one loop and differ only in whether bytes from 0x80 up are escaped.
 */
#include "driver/quoted.h"

#include <cstdio>

namespace gauss::driver {

namespace {

std::string quote(std::string_view value, bool beyond_ascii) {
  std::string q = "'";
  for (const char c : value) {
    // Where char is signed, bytes from 0x80 up would be negative and pass for control characters.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f || (beyond_ascii && u >= 0x80)) {
      // Four characters and the terminating null: a line feed becomes \x0A.
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", u);
      q += escape;
    } else {
      q += c;
    }
  }
  return q + "'";
}

}  // namespace

std::string quoted(std::string_view value) { return quote(value, false); }

std::string quoted_ascii(std::string_view value) { return quote(value, true); }

}  // namespace gauss::driver
