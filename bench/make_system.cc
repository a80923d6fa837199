// Writes the benchmarks' dense system of N equations as a system file on
// standard output: each entry as the short decimal k / 10^6 it stands for.
//
// Usage: make_system N > file
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dense_system.h"

namespace {

// "-123.045678" from k = -123045678 millionths.
void append_millionths(std::string& out, std::int64_t k) {
  if (k < 0) {
    out.push_back('-');
    k = -k;
  }
  out += std::to_string(k / 1000000);
  const std::string frac = std::to_string(k % 1000000 + 1000000);  // "1" and six digits
  out.push_back('.');
  out.append(frac, 1, 6);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s N > file\n", argv[0]);
    return 2;
  }
  const std::int64_t n = std::atoll(argv[1]);
  std::string line;
  for (std::int64_t i = 0; i < n; ++i) {
    line.clear();
    for (std::int64_t j = 0; j <= n; ++j) {
      if (j > 0) line.push_back(' ');
      append_millionths(line, bench::entry_millionths(i, j, n));
    }
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
  return 0;
}
