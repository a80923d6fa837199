// Cost of one elimination update, a[j] - p[j]*m over a row of a few thousand
// entries by the solver's row kernel, and of one running-sum step
// a[j]*x[j] + s: the portable layer against the x87 unit, in ns per call.
// Each pass updates a fresh copy of the same row, so every pass meets the
// same values.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "arith/extended.h"
#include "solver/update_kernel.h"
#include "support/x87_reference.h"

namespace {

constexpr std::size_t kRow = 4096;
constexpr int kPasses = 4000;

// Full-significand values of mixed magnitude, with the few zeros and small
// integers a system file brings.
std::vector<float> row_values(std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::vector<float> v(kRow);
  for (float& x : v) {
    const auto u = static_cast<std::uint32_t>(rng());
    switch (u % 16) {
      case 0: x = 0.0f; break;
      case 1: x = static_cast<float>(static_cast<int>(u >> 8) % 100 - 50); break;
      default: {
        const std::uint32_t exp = 127 - 8 + (u >> 4) % 16;
        float f;
        const std::uint32_t b =
            ((u & 8u) << 28) | (exp << 23) | (static_cast<std::uint32_t>(rng()) & 0x7FFFFFu);
        std::memcpy(&f, &b, sizeof f);
        x = f;
      }
    }
  }
  return v;
}

// Multipliers as elimination makes them: quotients with full significands,
// or, as systems of small integers give, short ones like 3/8.
struct Multipliers {
  float m[8];
};
Multipliers full_multipliers() {
  Multipliers ms;
  for (int i = 0; i < 8; ++i) ms.m[i] = gauss::arith::ext_div(static_cast<float>(i + 7), 13.0f + i);
  return ms;
}
Multipliers short_multipliers() {
  Multipliers ms;
  for (int i = 0; i < 8; ++i) ms.m[i] = 0.375f + static_cast<float>(i) * 0.0625f;
  return ms;
}

template <typename Update>
double ns_per_update(Update update, const std::vector<float>& a, const std::vector<float>& p,
                     const Multipliers& ms, float& sink) {
  std::vector<float> out(kRow);
  const auto t0 = std::chrono::steady_clock::now();
  for (int pass = 0; pass < kPasses; ++pass) {
    const float m = ms.m[pass & 7];
    std::memcpy(out.data(), a.data(), kRow * sizeof(float));
    update(out.data(), p.data(), m);
    sink += out[static_cast<std::size_t>(pass) % kRow];
  }
  const auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::nano>(t1 - t0).count() / (double{kPasses} * kRow);
}

template <typename Step>
double ns_per_step(Step step, const std::vector<float>& a, const std::vector<float>& x,
                   float& sink) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int pass = 0; pass < kPasses / 4; ++pass) {
    float s = 0;
    for (std::size_t j = 0; j < kRow; ++j) s = step(a[j], x[j], s);
    sink += s;
  }
  const auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::nano>(t1 - t0).count() / (double{kPasses / 4} * kRow);
}

}  // namespace

int main() {
  const std::vector<float> a = row_values(1), p = row_values(2);
  float sink = 0;
  auto portable_row = [](float* row, const float* piv, float m) {
    gauss::solver::update_row(row, piv, m, 0, kRow);
  };
  std::printf("ext_sub_mul, row of %zu, full M:  portable %.2f ns/update\n", kRow,
              ns_per_update(portable_row, a, p, full_multipliers(), sink));
  std::printf("ext_sub_mul, row of %zu, short M: portable %.2f ns/update\n", kRow,
              ns_per_update(portable_row, a, p, short_multipliers(), sink));
  std::printf("ext_mul_add, running sum: portable %.2f ns/step\n",
              ns_per_step([](float u, float v, float s) { return gauss::arith::ext_mul_add(u, v, s); },
                          a, p, sink));
#ifdef GAUSS_HAVE_X87
  auto x87_row = [](float* row, const float* piv, float m) {
    for (std::size_t j = 0; j < kRow; ++j) row[j] = gauss::testing_support::x87_sub_mul(row[j], piv[j], m);
  };
  std::printf("ext_sub_mul, row of %zu, full M:  x87      %.2f ns/update\n", kRow,
              ns_per_update(x87_row, a, p, full_multipliers(), sink));
  std::printf("ext_sub_mul, row of %zu, short M: x87      %.2f ns/update\n", kRow,
              ns_per_update(x87_row, a, p, short_multipliers(), sink));
  std::printf("ext_mul_add, running sum: x87      %.2f ns/step\n",
              ns_per_step(
                  [](float u, float v, float s) { return gauss::testing_support::x87_mul_add(u, v, s); },
                  a, p, sink));
#endif
  std::printf("(checksum %g)\n", static_cast<double>(sink));
  return 0;
}
