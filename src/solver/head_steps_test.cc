// Every head kernel against the head's steps on an x87 unit (the expression
// forms where there is none): whenever a kernel takes a group, its rows, b
// and multipliers are the x87's bits; whenever it gives one up, it has
// written nothing. Single cases put one value in one row at one step: a
// midpoint, a double rounding, a zero multiplier, NaNs other than the
// default one, which must be given up; results below 2^-126, overflows,
// infinities and default NaNs, which must be taken.
#include "solver/head_steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "arith/extended.h"
#include "support/bits.h"
#include "support/random_singles.h"
#include "support/x87_reference.h"

namespace gauss {

namespace {

using solver::kGroupRows;
using solver::kHeadSteps;
using testing_support::bits;

#ifdef GAUSS_HAVE_X87
float sub_mul(float a, float b, float m) { return testing_support::x87_sub_mul(a, b, m); }
float quotient(float a, float b) { return testing_support::x87_div(a, b); }
#else
float sub_mul(float a, float b, float m) { return arith::ext_sub_mul(a, b, m); }
float quotient(float a, float b) { return arith::ext_div(a, b); }
#endif

// Rows start off a line and their neighbours are guarded, so that an
// unaligned access or a write outside the block shows.
constexpr int kOffset = 3;
constexpr int kRowLength = kOffset + kHeadSteps + 5;
constexpr int kPivotStride = kHeadSteps + 7;
constexpr float kGuard = 12345.0f;

struct Block {
  float rows[kGroupRows][kRowLength];
  float b[kGroupRows];
  double multipliers[kGroupRows][kHeadSteps];
  float pivots[kHeadSteps * kPivotStride];
  float pivot_b[kHeadSteps];
  bool pivot_nans = true;  // what the pivots' NaNs are said to be
  int count = kGroupRows;

  float& row(int r, int c) { return rows[r][kOffset + c]; }
  float& pivot(int p, int c) { return pivots[p * kPivotStride + c]; }
};

// A block from `value`, guards around it; pivots' diagonals made nonzero,
// and what their NaNs are said.
template <typename Value>
Block filled(Value value) {
  Block k;
  for (int r = 0; r < kGroupRows; ++r) {
    for (float& v : k.rows[r]) v = kGuard;
    for (int c = 0; c < kHeadSteps; ++c) k.row(r, c) = value();
    k.b[r] = value();
    for (double& m : k.multipliers[r]) m = kGuard;
  }
  for (float& v : k.pivots) v = kGuard;
  for (int p = 0; p < kHeadSteps; ++p) {
    for (int c = p; c < kHeadSteps; ++c) k.pivot(p, c) = value();
    if (k.pivot(p, p) == 0.0f) k.pivot(p, p) = 1.0f;
    k.pivot_b[p] = value();
  }
  // As a panel tells it.
  for (int p = 0; p < kHeadSteps; ++p) {
    for (int c = p; c < kHeadSteps; ++c) k.pivot_nans &= !arith::other_nan(k.pivot(p, c));
    k.pivot_nans &= !arith::other_nan(k.pivot_b[p]);
  }
  return k;
}

// Pivots of the identity (each multiplier is then the row's entry, and each
// step but those the case sets subtracts zeros), rows and b of ones.
Block identity_block() {
  Block k = filled([] { return 1.0f; });
  for (int p = 0; p < kHeadSteps; ++p) {
    for (int c = p + 1; c < kHeadSteps; ++c) k.pivot(p, c) = 0.0f;
    k.pivot_b[p] = 0.0f;
  }
  return k;
}

// Diagonally dominant pivots, full significands elsewhere: nearly every
// step is decided by its double (a multiplier with few bits now and then
// makes a step exact on a midpoint).
Block dominant_block(std::uint64_t seed) {
  testing_support::RandomSingles rnd(seed);
  auto full = [&] {
    const auto u = static_cast<std::uint32_t>(rnd.engine()());
    return std::bit_cast<float>((u & 0x80000000u) |
                                (0x3F000000u + (u & 0x01FFFFFFu) % 0x01800000u));
  };
  Block k = filled(full);
  for (int p = 0; p < kHeadSteps; ++p) k.pivot(p, p) = 64.0f + std::fabs(full());
  return k;
}

bool take(solver::HeadKernel kernel, Block& k) {
  solver::HeadGroup group{};
  for (int r = 0; r < k.count; ++r) {
    group.rows[r] = &k.row(r, 0);
    group.b[r] = &k.b[r];
    group.multipliers[r] = k.multipliers[r];
  }
  group.count = k.count;
  return kernel(group, solver::HeadPivots{k.pivots, kPivotStride, k.pivot_b, k.pivot_nans});
}

// The block after the head's steps, one at a time on the x87.
Block stepped(Block k) {
  for (int r = 0; r < k.count; ++r) {
    for (int p = 0; p < kHeadSteps; ++p) {
      const float m = quotient(k.row(r, p), k.pivot(p, p));
      k.multipliers[r][p] = m;
      for (int c = p; c < kHeadSteps; ++c) k.row(r, c) = sub_mul(k.row(r, c), k.pivot(p, c), m);
      k.b[r] = sub_mul(k.b[r], k.pivot_b[p], m);
    }
  }
  return k;
}

void expect_same(const Block& got, const Block& want, const std::string& what) {
  for (int r = 0; r < kGroupRows; ++r) {
    for (int j = 0; j < kRowLength; ++j) {
      ASSERT_EQ(bits(got.rows[r][j]), bits(want.rows[r][j]))
          << what << " row " << r << " col " << j;
    }
    ASSERT_EQ(bits(got.b[r]), bits(want.b[r])) << what << " b of row " << r;
    for (int p = 0; p < kHeadSteps; ++p) {
      ASSERT_EQ(std::bit_cast<std::uint64_t>(got.multipliers[r][p]),
                std::bit_cast<std::uint64_t>(want.multipliers[r][p]))
          << what << " multiplier " << p << " of row " << r;
    }
  }
}

// Whatever the kernel says, what it leaves is right: the x87's steps, or
// the block untouched. Returns whether it took the block.
bool check(solver::HeadKernel kernel, const Block& before, const std::string& what) {
  Block got = before;
  const bool taken = take(kernel, got);
  expect_same(got, taken ? stepped(before) : before, what + (taken ? " (taken)" : " (given up)"));
  return taken;
}

std::vector<solver::HeadKernel> head_kernels() {
  std::vector<solver::HeadKernel> list;
  for (const solver::NamedKernel& k : solver::every_kernel()) {
    const solver::HeadKernel head = k.kernel.head;
    if (head != nullptr && std::find(list.begin(), list.end(), head) == list.end()) {
      list.push_back(head);
    }
  }
  return list;
}

TEST(HeadSteps, ScalarKernelHasNone) {
  EXPECT_EQ(solver::find_kernel("scalar")->kernel.head, nullptr);
}

TEST(HeadSteps, DominantBlocksAreTakenWithTheX87Bits) {
  for (solver::HeadKernel kernel : head_kernels()) {
    for (int count = 1; count <= kGroupRows; ++count) {
      int taken = 0;
      for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        Block k = dominant_block(seed);
        k.count = count;
        const std::string what =
            std::string("seed ") + std::to_string(seed) + " rows " + std::to_string(count);
        taken += check(kernel, k, what) ? 1 : 0;
      }
      EXPECT_GE(taken, 196) << count << " rows";
    }
  }
}

// One value set in row r at step p, or in column c where it goes in a
// column, and whether a kernel must take the block: it gives up a step
// its double may not decide, a NaN other than the default one, and a zero
// multiplier (whose steps the scalar route may pass over); it takes
// infinities and default NaNs, which come out as on the x87.
struct Case {
  const char* name;
  bool taken;
  void (*set)(Block& k, int r, int p, int c);
};

constexpr float kInfinity = std::numeric_limits<float>::infinity();
const float kDefaultNaN = std::bit_cast<float>(solver::kDefaultNaN);

const Case kCases[] = {
    // 1 - 2^-25, halfway between 1 - 2^-24 and 1.
    {"midpoint in a column", false,
     [](Block& k, int, int p, int c) { k.pivot(p, c == p ? p + 1 : c) = 0x1p-25f; }},
    {"midpoint in b", false, [](Block& k, int, int p, int) { k.pivot_b[p] = 0x1p-25f; }},
    // M (1 + 2^-12) = 2^-25 + 2^-61: 1 less that is just below the midpoint
    // 1 - 2^-25 and rounds down on the x87, but its double is the midpoint,
    // which rounds to 1.
    {"double rounding", false,
     [](Block& k, int r, int p, int c) {
       k.row(r, p) = 0x1p-25f * (1.0f - 0x1p-12f + 0x1p-24f);
       k.pivot(p, c == p ? p + 1 : c) = 1.0f + 0x1p-12f;
     }},
    // Below 2^-126 the pattern test gives up, and the residue test takes
    // all but the subnormals' midpoints; an inexact result from 2^-126 on
    // beside one fails both.
    {"result below 2^-126", true,
     [](Block& k, int r, int p, int c) { k.row(r, c == p ? p + 1 : c) = 0x1p-130f; }},
    // b = 0 - 2^-149 / 2, halfway between -0 and -2^-149.
    {"midpoint among the subnormals", false,
     [](Block& k, int r, int p, int) {
       k.row(r, p) = 0.5f;
       k.b[r] = 0.0f;
       k.pivot_b[p] = 0x1p-149f;
     }},
    {"result below 2^-126, an inexact one in b", false,
     [](Block& k, int r, int p, int c) {
       k.row(r, c == p ? p + 1 : c) = 0x1p-130f;
       k.pivot_b[p] = 1.0f / 3.0f;
     }},
    {"zero multiplier", false, [](Block& k, int r, int p, int) { k.row(r, p) = -0.0f; }},
    {"NaN with a payload in a row", false,
     [](Block& k, int r, int, int c) { k.row(r, c) = std::bit_cast<float>(0x7FC01234u); }},
    {"positive NaN in b", false,
     [](Block& k, int r, int, int) { k.b[r] = std::bit_cast<float>(0x7FC00000u); }},
    {"pivots with other NaNs", false, [](Block& k, int, int, int) { k.pivot_nans = false; }},
    {"result that overflows", true,
     [](Block& k, int r, int p, int c) {
       const int column = c == p ? p + 1 : c;
       k.row(r, column) = 3e38f;
       k.pivot(p, column) = -3e38f;
     }},
    {"multiplier that overflows", true,
     [](Block& k, int r, int p, int) {
       k.row(r, p) = 3e38f;
       k.pivot(p, p) = 0x1p-20f;
     }},
    {"infinite multiplier", true, [](Block& k, int r, int p, int) { k.row(r, p) = kInfinity; }},
    {"infinity in b", true, [](Block& k, int r, int, int) { k.b[r] = -kInfinity; }},
    {"infinite pivot entry", true,
     [](Block& k, int, int p, int c) { k.pivot(p, c == p ? p + 1 : c) = kInfinity; }},
    {"default NaN in a row", true, [](Block& k, int r, int, int c) { k.row(r, c) = kDefaultNaN; }},
    {"default NaNs in b", true,
     [](Block& k, int r, int p, int) { k.b[r] = k.pivot_b[p] = kDefaultNaN; }},
};

TEST(HeadSteps, EachCaseIsTakenOrGivenUpAsItMustBe) {
  for (solver::HeadKernel kernel : head_kernels()) {
    for (const Case& one : kCases) {
      for (int count = 1; count <= kGroupRows; ++count) {
        for (int r = 0; r < count; ++r) {
          for (int p : {0, 7, kHeadSteps - 2}) {
            for (int c : {p, kHeadSteps - 1}) {
              Block k = identity_block();
              k.count = count;
              one.set(k, r, p, c);
              const std::string what = std::string(one.name) + " row " + std::to_string(r) +
                                       " of " + std::to_string(count) + " step " +
                                       std::to_string(p) + " column " + std::to_string(c);
              EXPECT_EQ(check(kernel, k, what), one.taken) << what;
            }
          }
        }
      }
    }
  }
}

// The same block without a trap is taken: the traps above are what the
// kernels give up on.
TEST(HeadSteps, IdentityBlockIsTaken) {
  for (solver::HeadKernel kernel : head_kernels()) {
    for (int count = 1; count <= kGroupRows; ++count) {
      Block k = identity_block();
      k.count = count;
      EXPECT_TRUE(check(kernel, k, std::string("identity of ") + std::to_string(count)));
    }
  }
}

TEST(HeadSteps, AnyValuesGiveX87BitsOrNothing) {
  for (solver::HeadKernel kernel : head_kernels()) {
    testing_support::RandomSingles rnd(20261225);
    int taken = 0, taken_specials = 0;
    for (int trial = 0; trial < 20000; ++trial) {
      // Mostly ordinary values; the rest anything, infinities and NaNs
      // among them, the NaNs every other time default ones.
      const bool wild = trial % 4 == 0;
      const bool default_nans = trial % 8 == 0;
      Block k = filled([&] {
        const float v = wild ? rnd.next(true) : rnd.ordinary();
        return default_nans && std::isnan(v) ? kDefaultNaN : v;
      });
      k.count = 1 + trial % kGroupRows;
      bool specials = false;
      for (int r = 0; r < k.count; ++r) {
        for (int c = 0; c < kHeadSteps; ++c) specials |= !std::isfinite(k.row(r, c));
      }
      const bool took = check(kernel, k, std::string("trial ") + std::to_string(trial));
      taken += took ? 1 : 0;
      taken_specials += took && specials ? 1 : 0;
    }
    // Zeros and subnormals among ordinary values give most blocks up; some
    // are taken all the same, some of them holding infinities or NaNs.
    EXPECT_GT(taken, 0);
    EXPECT_GT(taken_specials, 0);
  }
}

}  // namespace

}  // namespace gauss
