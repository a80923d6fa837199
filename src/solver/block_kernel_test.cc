// Every block kernel against the expression form applied step by step, on
// blocks built so that the vector route must give up: a double-rounding
// trap in one lane (the first, the last, any one, and every one at once),
// two between subnormals (far below 2^-126 and just below it), a NaN in a
// row, an infinite multiplier or panel entry; on blocks of infinities and
// NaNs, which the vector route takes while every NaN is the default one;
// and on ranges of lines and padding wherever a kernel's blocks may meet
// them.
#include "solver/block_kernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "arith/extended.h"
#include "support/bits.h"
#include "support/random_singles.h"

namespace gauss {

namespace {

using testing_support::bits;

constexpr std::int64_t kWidth = 48;  // three cache lines of singles
constexpr int kPivots = 5;
constexpr std::int64_t kPaddedWidths[] = {37, 20, 9};

struct Block {
  alignas(64) float rows[solver::kGroupRows][kWidth];
  alignas(64) double panel[kPivots][kWidth];
  double multipliers[solver::kGroupRows][kPivots];
  int count = solver::kGroupRows;
  std::int64_t columns = kWidth;  // columns from here on are padding
};

// Values from `value`, and +0.0 in the padding.
template <typename Value>
Block filled_block(Value value, std::int64_t columns = kWidth) {
  Block k;
  k.columns = columns;
  for (int p = 0; p < kPivots; ++p) {
    for (std::int64_t j = 0; j < kWidth; ++j) k.panel[p][j] = j < columns ? value() : 0.0f;
  }
  for (int r = 0; r < solver::kGroupRows; ++r) {
    for (std::int64_t j = 0; j < kWidth; ++j) k.rows[r][j] = j < columns ? value() : 0.0f;
    for (int p = 0; p < kPivots; ++p) {
      k.multipliers[r][p] = arith::ext_div(value(), 3.0f + value() * 0x1p-12f);
    }
  }
  return k;
}

// Ordinary values: zeros, subnormals, small integers, full significands.
Block ordinary_block(std::uint64_t seed, std::int64_t columns = kWidth) {
  testing_support::RandomSingles rnd(seed);
  return filled_block([&] { return rnd.ordinary(); }, columns);
}

// Full significands between 1/2 and 8 only, whose steps the doubles
// decide (but for a midpoint once in 2^29 steps), so that what a test puts
// in one lane is what sends the block to the scalar kernel.
Block clean_block(std::uint64_t seed, std::int64_t columns = kWidth) {
  testing_support::RandomSingles rnd(seed);
  return filled_block(
      [&] {
        const auto u = static_cast<std::uint32_t>(rnd.engine()());
        return std::bit_cast<float>((u & 0x80000000u) |
                                    (0x3F000000u + (u & 0x01FFFFFFu) % 0x01800000u));
      },
      columns);
}

// Subnormals with full significands, as a system scaled far down gives:
// rows and panel between 2^-134 and 2^-126, multipliers, quotients of two
// such entries, near 2^-7; every result lies below 2^-126.
Block subnormal_block(std::uint64_t seed) {
  testing_support::RandomSingles rnd(seed);
  const auto tiny = [&] {
    const auto u = static_cast<std::uint32_t>(rnd.engine()());
    return std::bit_cast<float>((u & 0x80000000u) |
                                (0x00010000u + (u & 0x007FFFFFu) % 0x00700000u));
  };
  Block k = filled_block(tiny);
  for (auto& m : k.multipliers) {
    for (double& v : m) v = arith::ext_div(tiny(), 0x1.8p-126f);
  }
  return k;
}

// Columns [from, to) of the rows and the panel scaled by 2^100, exactly:
// there the results lie in the ordinary range.
void scale_up(Block& k, std::int64_t from, std::int64_t to) {
  for (std::int64_t j = from; j < to; ++j) {
    for (auto& row : k.rows) row[j] *= 0x1p100f;
    for (auto& row : k.panel) row[j] *= 0x1p100;
  }
}

// Row r takes pivot 0 alone (zero multipliers after it leave its results
// as they are), so what pivot 0 made is what the test sees.
void only_pivot_zero(Block& k, int r) {
  for (int p = 1; p < kPivots; ++p) k.multipliers[r][p] = 0.0;
}

// At pivot 0, row r, column j: b = (1 + x 2^-23) 2^-12, m = (1 - x 2^-23)
// 2^-12 and an odd a in [1, 2), so a - b*m lies just above the midpoint
// a - 2^-24: its double is the midpoint, the x87 rounds up to a.
void put_trap(Block& k, int r, std::int64_t j) {
  const float x = 77.0f;
  k.panel[0][j] = (1.0f + x * 0x1p-23f) * 0x1p-12f;
  k.multipliers[r][0] = (1.0f - x * 0x1p-23f) * 0x1p-12f;
  k.rows[r][j] = std::bit_cast<float>(0x3FA00001u + static_cast<std::uint32_t>(2 * j));
  only_pivot_zero(k, r);
}

// At pivot 0, row r, column j: a subnormal a with odd bits, b = (1 + x
// 2^-23) 2^-75 and m = (1 - x 2^-23) 2^-75, so b*m = 2^-150 - x^2 2^-196
// and a - b*m lies just below the midpoint a - 2^-150 of two subnormals.
void put_subnormal_trap(Block& k, int r, std::int64_t j, std::uint32_t a, float x) {
  k.rows[r][j] = std::bit_cast<float>(a);
  k.panel[0][j] = (1.0f + x * 0x1p-23f) * 0x1p-75f;
  k.multipliers[r][0] = (1.0f - x * 0x1p-23f) * 0x1p-75f;
  only_pivot_zero(k, r);
}

// The same among subnormals: b = (2^23 - 1) 2^-149 and m = (1 + 2^-23)
// 2^-24, so b*m = 2^-150 - 2^-196, and an odd a between 2^-143 and
// 2^-132, where the double of a - b*m is the midpoint a - 2^-150 and the
// x87's 64 bits round past it to a.
void put_trap_among_subnormals(Block& k, int r, std::int64_t j) {
  k.rows[r][j] = std::bit_cast<float>(0x00004001u);
  k.panel[0][j] = 0x0.fffffep-126f;
  k.multipliers[r][0] = 0x1.000002p-24f;
  only_pivot_zero(k, r);
}

// Columns [from, to) take the panel, and no others.
void expect_kernels_agree(const Block& input, const std::string& what, std::int64_t from = 0,
                          std::int64_t to = kWidth) {
  // The expression form, step by step.
  Block want = input;
  for (int r = 0; r < want.count; ++r) {
    for (int p = 0; p < kPivots; ++p) {
      for (std::int64_t j = from; j < std::min(to, want.columns); ++j) {
        want.rows[r][j] =
            arith::ext_sub_mul(want.rows[r][j], static_cast<float>(want.panel[p][j]),
                                  static_cast<float>(want.multipliers[r][p]));
      }
    }
  }
  bool finite = true, default_nans = true;
  for (const auto& row : input.panel) {
    for (double v : row) {
      finite &= std::isfinite(v);
      default_nans &= !std::isnan(v) || bits(static_cast<float>(v)) == solver::kDefaultNaN;
    }
  }
  // The panel as singles too, for the kernels in single lanes.
  alignas(64) float singles[kPivots][kWidth];
  for (int p = 0; p < kPivots; ++p) {
    for (std::int64_t j = 0; j < kWidth; ++j) singles[p][j] = static_cast<float>(input.panel[p][j]);
  }
  for (const solver::NamedKernel& kernel : solver::every_kernel()) {
    Block got = input;
    solver::RowGroup group{};
    group.count = got.count;
    for (int r = 0; r < got.count; ++r) {
      group.rows[r] = got.rows[r];
      group.multipliers[r] = got.multipliers[r];
    }
    kernel.kernel.update(group,
                         {&got.panel[0][0], kWidth, kPivots, finite, got.columns, default_nans,
                          &singles[0][0], kWidth},
                         from, to);
    for (int r = 0; r < solver::kGroupRows; ++r) {
      for (std::int64_t j = 0; j < kWidth; ++j) {
        ASSERT_EQ(bits(got.rows[r][j]), bits(want.rows[r][j]))
            << what << ", " << kernel.name << ", row " << r << ", column " << j;
      }
    }
  }
}

#if defined(__linux__) && (defined(__x86_64__) || defined(__i386__))
// The vector kernels listed are those the processor's flags promise, as the
// OS reports them (it leaves out what it does not save on a switch): AVX2
// with FMA, then AVX-512 F with DQ, the widest last, each in single lanes
// and then in double lanes; the options are offered those in double lanes.
TEST(BlockKernel, ListsWhatTheProcessorRuns) {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::set<std::string> flags;
  for (std::string line; flags.empty() && std::getline(cpuinfo, line);) {
    if (line.starts_with("flags")) {
      std::istringstream words(line.substr(line.find(':') + 1));
      for (std::string word; words >> word;) flags.insert(word);
    }
  }
  if (flags.empty()) GTEST_SKIP() << "no flags in /proc/cpuinfo";
  std::vector<std::string> want = {"scalar"};
  const bool avx2 = flags.contains("avx2") && flags.contains("fma");
  if (avx2) want.insert(want.end(), {"avx2_single", "avx2"});
  if (avx2 && flags.contains("avx512f") && flags.contains("avx512dq")) {
    want.insert(want.end(), {"avx512_single", "avx512"});
  }
  std::vector<std::string> got, offered, want_offered;
  for (const solver::NamedKernel& k : solver::every_kernel()) got.emplace_back(k.name);
  for (const solver::NamedKernel& k : solver::available_kernels()) offered.emplace_back(k.name);
  for (const std::string& name : want) {
    if (!name.ends_with("_single")) want_offered.push_back(name);
  }
  EXPECT_EQ(got, want);
  EXPECT_EQ(offered, want_offered);
}
#endif

TEST(BlockKernel, OrdinaryBlocksOfEveryGroupSize) {
  for (int count = 1; count <= solver::kGroupRows; ++count) {
    Block k = ordinary_block(count);
    k.count = count;
    expect_kernels_agree(k, std::to_string(count) + " rows");
  }
  // Padding stays +0.0, whatever the kernel does with it, from the middle
  // of the last line, of the second and of the first.
  for (const std::int64_t columns : kPaddedWidths) {
    const std::string what = std::to_string(columns) + " columns and padding";
    expect_kernels_agree(ordinary_block(9 + columns, columns), what);
    expect_kernels_agree(clean_block(9 + columns, columns), what + ", clean values");
  }
}

// A kernel may cut a range into blocks of more than one line: ranges that
// start and end on any line, the rest of the row left as it is.
TEST(BlockKernel, RangesOfWholeLines) {
  for (std::int64_t from = 0; from < kWidth; from += 16) {
    for (std::int64_t to = from + 16; to <= kWidth; to += 16) {
      const std::string what = "columns " + std::to_string(from) + " to " + std::to_string(to);
      expect_kernels_agree(ordinary_block(from + to), what, from, to);
      Block k = clean_block(from + to);
      put_trap(k, 1, to - 1);
      expect_kernels_agree(k, what + ", trap in the last lane", from, to);
    }
  }
}

// Whichever lane of whichever block holds it, one undecided step sends
// its block back: a trap the quick test must see, and one among the
// subnormals that only the fuller test sees.
TEST(BlockKernel, OneTrapInAnyLane) {
  for (std::int64_t j = 0; j < kWidth; ++j) {
    const int r = static_cast<int>(j % solver::kGroupRows);
    Block k = clean_block(50 + j);
    put_trap(k, r, j);
    expect_kernels_agree(k, "trap in column " + std::to_string(j));
    Block s = clean_block(50 + j);
    put_subnormal_trap(s, r, j, 0x00100001u, 5.0f);
    expect_kernels_agree(s, "subnormal trap in column " + std::to_string(j));
    if (testing::Test::HasFatalFailure()) return;
  }
}

TEST(BlockKernel, BlocksTheDoublesDoNotDecide) {
  struct Case {
    const char* what;
    void (*spoil)(Block&);
  };
  const Case cases[] = {
      {"trap in the first lane", [](Block& k) { put_trap(k, 0, 0); }},
      {"trap in the last lane", [](Block& k) { put_trap(k, 3, kWidth - 1); }},
      {"trap in every lane",
       [](Block& k) {
         for (int r = 0; r < solver::kGroupRows; ++r) {
           for (std::int64_t j = 0; j < kWidth; ++j) put_trap(k, r, j);
         }
       }},
      // a = (2^20 + 1) 2^-149 and b*m = 2^-150 - 25 2^-196: the double is
      // the midpoint (2^21 + 1) 2^-150 of two subnormals, which the x87's
      // 64 bits round past to a.
      {"subnormal trap", [](Block& k) { put_subnormal_trap(k, 1, 13, 0x00100001u, 5.0f); }},
      // The same in the top subnormal binade, just below 2^-126, where only
      // the lane test's floor, not its midpoint pattern, can see the trap.
      {"subnormal trap just below 2^-126",
       [](Block& k) { put_subnormal_trap(k, 2, 30, 0x00600001u, 77.0f); }},
      {"exact zero results",
       [](Block& k) {
         for (std::int64_t j = 0; j < kWidth; ++j) k.rows[2][j] = 0.0f;
         for (std::int64_t j = 0; j < kWidth; ++j) k.panel[0][j] = 0.0;
       }},
      {"NaN in a row", [](Block& k) { k.rows[2][21] = std::numeric_limits<float>::quiet_NaN(); }},
      {"infinity in a row",
       [](Block& k) { k.rows[0][5] = -std::numeric_limits<float>::infinity(); }},
      {"overflow to infinity",
       [](Block& k) {
         k.rows[1][7] = 0x1.fffffep127f;
         k.panel[0][7] = -0x1p127;
         k.multipliers[1][0] = 0x1p1;
       }},
      {"infinite multiplier",
       [](Block& k) { k.multipliers[3][2] = std::numeric_limits<double>::infinity(); }},
      {"infinity in the panel",
       [](Block& k) { k.panel[4][40] = std::numeric_limits<double>::infinity(); }},
  };
  for (const Case& c : cases) {
    Block k = clean_block(42);
    c.spoil(k);
    expect_kernels_agree(k, c.what);
  }
}

// Blocks among the subnormals, and blocks of both ranges: a kernel that
// picks its test by the block before still sends back every block it must,
// at the first block of a group and at later ones, whatever came before.
TEST(BlockKernel, SubnormalAndMixedBlocks) {
  struct Case {
    const char* what;
    void (*spoil)(Block&);
  };
  const Case cases[] = {
      {"subnormals", [](Block&) {}},
      {"trap in the first block", [](Block& k) { put_trap_among_subnormals(k, 1, 3); }},
      {"trap in the last block", [](Block& k) { put_trap_among_subnormals(k, 2, 44); }},
      {"trap in every lane of the last block",
       [](Block& k) {
         for (int r = 0; r < solver::kGroupRows; ++r) {
           for (std::int64_t j = 40; j < kWidth; ++j) put_trap_among_subnormals(k, r, j);
         }
       }},
      {"ordinary, subnormal, half and half, ordinary",
       [](Block& k) {
         scale_up(k, 0, 16);
         scale_up(k, 32, 36);
         scale_up(k, 40, kWidth);
       }},
      {"trap after ordinary blocks",
       [](Block& k) {
         scale_up(k, 0, 24);
         put_trap_among_subnormals(k, 0, 30);
       }},
      {"ordinary trap after subnormal blocks",
       [](Block& k) {
         scale_up(k, 40, kWidth);
         put_trap(k, 3, 41);
       }},
      // Lanes that start above 2^-126 and end below it: each step is
      // decided by one test or the other, never one test for all.
      {"results that cross 2^-126",
       [](Block& k) {
         for (int r = 0; r < solver::kGroupRows; ++r) {
           for (std::int64_t j = 16; j < 24; ++j) {
             k.rows[r][j] = (1.0f + static_cast<float>(j) * 0x1p-7f) * 0x1.8p-126f;
           }
           for (int p = 0; p < kPivots; ++p) {
             const float m = std::abs(static_cast<float>(k.multipliers[r][p]));
             k.multipliers[r][p] = m;
             for (std::int64_t j = 16; j < 24; ++j) k.panel[p][j] = std::abs(k.panel[p][j]);
           }
         }
       }},
  };
  for (const Case& c : cases) {
    Block k = subnormal_block(44);
    c.spoil(k);
    expect_kernels_agree(k, c.what);
  }
}

// Infinities and NaNs: which NaN each step gives is the x87's rule (an
// invalid operation gives the default NaN; of two NaNs, the larger
// payload, then the positive one), whichever route a kernel takes.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kDefault = std::bit_cast<float>(solver::kDefaultNaN);
constexpr float kPositiveNaN = std::bit_cast<float>(0x7FC00000u);

TEST(BlockKernel, InfinitiesAndNaNs) {
  struct Case {
    const char* what;
    void (*spoil)(Block&);
  };
  const Case cases[] = {
      {"default NaN in a row", [](Block& k) { k.rows[2][21] = kDefault; }},
      {"default NaN in the panel", [](Block& k) { k.panel[3][9] = kDefault; }},
      {"default NaN multiplier", [](Block& k) { k.multipliers[1][2] = kDefault; }},
      {"infinity in the panel times a zero multiplier",
       [](Block& k) {
         k.panel[0][7] = kInf;
         k.multipliers[2][0] = 0.0;
       }},
      {"infinity in the panel times a negative zero multiplier",
       [](Block& k) {
         k.panel[1][40] = -kInf;
         k.multipliers[0][1] = -0.0;
       }},
      {"infinities of one sign subtracted",
       [](Block& k) {
         k.rows[1][4] = kInf;
         k.panel[0][4] = kInf;
         k.multipliers[1][0] = 0.5;
       }},
      {"infinities of opposite signs subtracted",
       [](Block& k) {
         k.rows[3][12] = -kInf;
         k.panel[2][12] = kInf;
         k.multipliers[3][2] = 0.25;
       }},
      {"infinite multiplier over a zero in the panel",
       [](Block& k) {
         k.multipliers[0][1] = -kInf;
         k.panel[1][3] = 0.0;
       }},
      {"every entry infinite, every multiplier the default NaN",
       [](Block& k) {
         for (auto& row : k.rows) {
           for (float& v : row) v = (&v - row) % 3 == 0 ? -kInf : kInf;
         }
         for (auto& row : k.panel) {
           for (double& v : row) v = kInf;
         }
         for (auto& m : k.multipliers) {
           for (double& v : m) v = kDefault;
         }
       }},
      {"every entry the default NaN",
       [](Block& k) {
         for (auto& row : k.rows) {
           for (float& v : row) v = kDefault;
         }
         for (auto& row : k.panel) {
           for (double& v : row) v = kDefault;
         }
       }},
      // The positive NaN wins over the default one it meets.
      {"a positive NaN in a row meets an invalid operation",
       [](Block& k) {
         k.rows[0][5] = kPositiveNaN;
         k.panel[0][5] = kInf;
         k.multipliers[0][0] = 0.0;
       }},
      {"a positive NaN in the panel meets a default NaN in a row",
       [](Block& k) {
         k.panel[2][30] = kPositiveNaN;
         k.rows[1][30] = kDefault;
       }},
      {"a positive NaN multiplier meets a default NaN in the panel",
       [](Block& k) {
         k.multipliers[2][1] = kPositiveNaN;
         k.panel[1][17] = kDefault;
       }},
      {"a payload meets the default NaN",
       [](Block& k) {
         k.rows[3][47] = std::bit_cast<float>(0xFFC12345u);
         k.panel[4][47] = kDefault;
       }},
      {"a signalling NaN among default ones",
       [](Block& k) {
         k.rows[2][8] = std::bit_cast<float>(0xFFA00000u);
         k.multipliers[2][3] = kDefault;
       }},
  };
  for (const Case& c : cases) {
    Block k = clean_block(43);
    c.spoil(k);
    expect_kernels_agree(k, c.what);
  }
  // Padding stays +0.0 under multipliers that are not finite.
  // Clean values, so that the vector route takes the blocks before the
  // padding.
  for (const std::int64_t columns : kPaddedWidths) {
    Block k = clean_block(10, columns);
    k.multipliers[1][0] = kInf;
    k.multipliers[2][3] = kDefault;
    expect_kernels_agree(k, std::to_string(columns) + " columns and padding, multipliers not finite");
  }
  // In any lane: a default NaN in a row, and a positive one that meets an
  // invalid operation.
  for (std::int64_t j = 0; j < kWidth; ++j) {
    const int r = static_cast<int>(j % solver::kGroupRows);
    Block k = clean_block(60 + j);
    k.rows[r][j] = kDefault;
    k.multipliers[0][1] = kInf;
    expect_kernels_agree(k, "default NaN in column " + std::to_string(j));
    k = clean_block(60 + j);
    k.rows[r][j] = kPositiveNaN;
    k.panel[0][j] = kInf;
    k.multipliers[r][0] = 0.0;
    expect_kernels_agree(k, "positive NaN meets an invalid operation in column " +
                                std::to_string(j));
    if (testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace

}  // namespace gauss
