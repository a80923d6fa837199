// Throughput of the %+f printer against snprintf("%+f") over the values of a
// typical listing: the small integers and short decimals a system file holds,
// and the full-significand values elimination leaves.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "report/format_number.h"

namespace {

std::vector<float> listing_values(std::size_t count) {
  std::mt19937_64 rng(20240611);
  std::uniform_int_distribution<int> small(-99, 99);
  std::uniform_real_distribution<double> magnitude(-3.0, 4.0);
  std::vector<float> v(count);
  for (float& x : v) {
    switch (rng() % 4) {
      case 0:
        x = static_cast<float>(small(rng));  // integer coefficient
        break;
      case 1:
        x = static_cast<float>(small(rng) / 8.0);  // short decimal
        break;
      default: {  // an entry after elimination
        const double m = std::pow(10.0, magnitude(rng));
        x = static_cast<float>(rng() % 2 ? m : -m);
      }
    }
  }
  return v;
}

// Best of several rounds, in MB/s of text produced; fills out with the text.
template <typename Fn>
double measure(const std::vector<float>& values, std::string& out, Fn fn) {
  std::vector<char> buf(values.size() * gauss::report::kMaxFormatted);
  double best = 0;
  for (int round = 0; round < 7; ++round) {
    const auto start = std::chrono::steady_clock::now();
    char* p = buf.data();
    for (float v : values) p = fn(p, v);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    const double bytes = static_cast<double>(p - buf.data());
    best = std::max(best, bytes / took.count() / 1e6);
    out.assign(buf.data(), p);
  }
  return best;
}

}  // namespace

int main() {
  const std::vector<float> values = listing_values(1 << 20);
  std::string ours;
  std::string theirs;
  const double fast = measure(values, ours, gauss::report::format_plus_f);
  const double slow = measure(values, theirs, [](char* p, float v) {
    return p + std::snprintf(p, gauss::report::kMaxFormatted, "%+f", static_cast<double>(v));
  });
  if (ours != theirs) {
    std::fprintf(stderr, "outputs differ\n");
    return 1;
  }
  std::printf("values: %zu, output: %zu bytes\n", values.size(), ours.size());
  std::printf("format_plus_f:    %8.1f MB/s\n", fast);
  std::printf("snprintf(\"%%+f\"): %8.1f MB/s\n", slow);
  std::printf("ratio:            %8.1fx\n", fast / slow);
  return 0;
}
