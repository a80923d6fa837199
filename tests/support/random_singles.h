// Random singles from several magnitude ranges, for differential tests.
#ifndef GAUSS_TESTS_SUPPORT_RANDOM_SINGLES_H_
#define GAUSS_TESTS_SUPPORT_RANDOM_SINGLES_H_

#include <bit>
#include <cstdint>
#include <random>

namespace gauss::testing_support {

class RandomSingles {
 public:
  explicit RandomSingles(std::uint64_t seed) : rng_(seed) {}

  // Mostly ordinary values, with zeros of both signs, subnormals, huge
  // values, any bit pattern, and now and then an infinity or a NaN when
  // specials is set.
  float next(bool specials = false) {
    const std::uint32_t sign = static_cast<std::uint32_t>(rng_() & 1u) << 31;
    switch (rng_() % 16) {
      case 0:
        return std::bit_cast<float>(sign);  // ±0
      case 1:
        return std::bit_cast<float>(sign | low23());  // subnormal
      case 2:
        return std::bit_cast<float>(sign | (0x7E000000u + low23()));  // huge
      case 3: {
        const std::uint32_t u = static_cast<std::uint32_t>(rng_());
        if ((u & 0x7F800000u) == 0x7F800000u) return 1.0f;
        return std::bit_cast<float>(u);  // any finite pattern
      }
      case 4:
        if (specials) {
          const std::uint32_t kinds[] = {0x7F800000u, 0x7FC00000u};
          return std::bit_cast<float>(sign | kinds[rng_() % 2]);
        }
        [[fallthrough]];
      case 5:
      case 6:
        return static_cast<float>(static_cast<int>(rng_() % 41) - 20);  // small integers
      default: {
        // Ordinary magnitudes around 1, with a full significand.
        const std::uint32_t exp = 127 - 12 + static_cast<std::uint32_t>(rng_() % 24);
        return std::bit_cast<float>(sign | (exp << 23) | low23());
      }
    }
  }

  // Values below 2^12 in magnitude only: zeros of both signs, subnormals,
  // small integers and full significands around 1.
  float ordinary() {
    float v;
    do {
      v = next();
    } while (!(v > -4096.0f && v < 4096.0f));
    return v;
  }

  std::mt19937_64& engine() { return rng_; }

 private:
  std::uint32_t low23() { return static_cast<std::uint32_t>(rng_() & 0x7FFFFFu); }

  std::mt19937_64 rng_;
};

}  // namespace gauss::testing_support

#endif  // GAUSS_TESTS_SUPPORT_RANDOM_SINGLES_H_
