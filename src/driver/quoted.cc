#include "driver/quoted.h"

#include <cstdio>

namespace gauss::driver {

std::string quoted(std::string_view value) {
  std::string q = "'";
  for (const char c : value) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", u);
      q += escape;
    } else {
      q += c;
    }
  }
  return q + "'";
}

}  // namespace gauss::driver
