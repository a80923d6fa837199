// The AVX2 kernel in single lanes. Compiled for AVX2 and FMA by target
// attributes only, as the kernel in double lanes is.
#include "solver/block_kernel_avx2_single.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include "solver/block_kernel_avx2.h"
#include "solver/block_kernel_single.h"

#define GAUSS_AVX2 __attribute__((target("avx2,fma")))

namespace gauss::solver {

namespace {

constexpr int kLanes = 8;
// A block is R rows by two vectors: a line of 16 singles, the blocks' and
// the double kernel's unit; one running maximum per row, so that the 16
// registers hold the block.
constexpr int kVectors = 2;

// Whether every lane of every running maximum is within the limit.
template <int N>
GAUSS_AVX2 inline bool within(const __m256i (&most)[N], __m256i limit) {
  __m256i all = most[0];
  for (int i = 1; i < N; ++i) all = _mm256_max_epu32(all, most[i]);
  return _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_max_epu32(all, limit), limit)) == -1;
}

// As the AVX-512 kernel's single_block, in two vectors of eight.
template <int R>
GAUSS_AVX2 inline bool single_block(const RowGroup& group, const PanelRows& panel,
                                    const single_lanes::Multipliers<R>& multipliers,
                                    std::int64_t j) {
  const __m256i field = _mm256_set1_epi32(static_cast<int>(single_lanes::kField));
  const __m256i limit = _mm256_set1_epi32(static_cast<int>(single_lanes::kLimit));
  __m256 value[R][kVectors];
  __m256i special = _mm256_setzero_si256();
  for (int r = 0; r < R; ++r) {
    for (int c = 0; c < kVectors; ++c) {
      value[r][c] = _mm256_load_ps(group.rows[r] + j + kLanes * c);
      // An exponent field of all ones: an infinity or a NaN.
      const __m256i e = _mm256_and_si256(_mm256_castps_si256(value[r][c]), field);
      special = _mm256_or_si256(special, _mm256_cmpeq_epi32(e, field));
    }
  }
  if (_mm256_movemask_epi8(special) != 0) return false;
  __m256i most[R];
  for (int r = 0; r < R; ++r) most[r] = _mm256_setzero_si256();
  const float* pivot = panel.singles + j;
  for (int p = 0; p < panel.count; ++p) {
    __m256 b[kVectors];
    __m256i eb[kVectors];
    for (int c = 0; c < kVectors; ++c) {
      b[c] = _mm256_load_ps(pivot + kLanes * c);
      eb[c] = _mm256_and_si256(_mm256_castps_si256(b[c]), field);
    }
    for (int r = 0; r < R; ++r) {
      const __m256 m = _mm256_set1_ps(multipliers.m[r][p]);
      const __m256i term = _mm256_set1_epi32(static_cast<int>(multipliers.term[r][p]));
      for (int c = 0; c < kVectors; ++c) {
        const __m256i ea = _mm256_and_si256(_mm256_castps_si256(value[r][c]), field);
        most[r] = _mm256_max_epu32(most[r], _mm256_sub_epi32(_mm256_add_epi32(eb[c], term), ea));
        value[r][c] = _mm256_fnmadd_ps(b[c], m, value[r][c]);
      }
    }
    pivot += panel.singles_stride;
    if (p == 3 && panel.count > 4 && !within(most, limit)) return false;
  }
  if (!within(most, limit)) return false;
  for (int r = 0; r < R; ++r) {
    for (int c = 0; c < kVectors; ++c) {
      _mm256_store_ps(group.rows[r] + j + kLanes * c, value[r][c]);
    }
  }
  return true;
}

struct Avx2Single {
  template <int R>
  GAUSS_AVX2 static std::int64_t block(const RowGroup& group, const PanelRows& panel,
                                       const single_lanes::Multipliers<R>& multipliers,
                                       std::int64_t j, std::int64_t) {
    return single_block<R>(group, panel, multipliers, j) ? kLanes * kVectors : 0;
  }
  static void doubles(const RowGroup& group, const PanelRows& panel, std::int64_t from,
                      std::int64_t to) {
    update_block_avx2(group, panel, from, to);
  }
};

}  // namespace

void update_block_avx2_single(const RowGroup& group, const PanelRows& panel, std::int64_t from,
                              std::int64_t to) {
  single_lanes::update<Avx2Single>(group, panel, from, to, single_lanes::NoShare{});
}

void update_block_avx2_single_counted(const RowGroup& group, const PanelRows& panel,
                                      std::int64_t from, std::int64_t to, SingleLaneShare& share) {
  single_lanes::update<Avx2Single>(group, panel, from, to, single_lanes::Counting{share});
}

}  // namespace gauss::solver

#endif
