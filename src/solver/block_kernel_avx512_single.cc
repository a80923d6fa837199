// The AVX-512 kernel in single lanes. Compiled for AVX-512 F and DQ by
// target attributes only, as the kernel in double lanes is.
#include "solver/block_kernel_avx512_single.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include "solver/block_kernel_avx512.h"
#include "solver/block_kernel_single.h"

#define GAUSS_AVX512 __attribute__((target("avx512f,avx512dq")))

namespace gauss::solver {

namespace {

constexpr int kLanes = 16;

// GCC 12's plain form starts from an undefined vector, which its
// -Wuninitialized reports; with every lane selected, the masked form is
// the same instruction.
GAUSS_AVX512 inline __m512i max_u32(__m512i a, __m512i b) {
  return _mm512_maskz_max_epu32(0xFFFF, a, b);
}

// Whether every lane of every running maximum is within the limit.
template <int N>
GAUSS_AVX512 inline bool within(const __m512i (&most)[N], __m512i limit) {
  __mmask16 over = 0;
  for (int i = 0; i < N; ++i) over |= _mm512_cmpgt_epu32_mask(most[i], limit);
  return over == 0;
}

// The block of R rows by V vectors at column j through the panel in
// registers, each step's term folded into a running maximum per vector;
// stored, and true, only where every term passed. The first steps are
// checked early, since a block that fails mostly fails there.
template <int R, int V>
GAUSS_AVX512 inline bool single_block(const RowGroup& group, const PanelRows& panel,
                                      const single_lanes::Multipliers<R>& multipliers,
                                      std::int64_t j) {
  __m512 value[R][V];
  __mmask16 special = 0;
  for (int r = 0; r < R; ++r) {
    for (int c = 0; c < V; ++c) {
      value[r][c] = _mm512_load_ps(group.rows[r] + j + kLanes * c);
      // NaNs (0x01, 0x80) and infinities (0x08, 0x10).
      special |= _mm512_fpclass_ps_mask(value[r][c], 0x99);
    }
  }
  if (special != 0) return false;
  const __m512i field = _mm512_set1_epi32(static_cast<int>(single_lanes::kField));
  const __m512i limit = _mm512_set1_epi32(static_cast<int>(single_lanes::kLimit));
  __m512i most[R * V];
  for (int i = 0; i < R * V; ++i) most[i] = _mm512_setzero_si512();
  const float* pivot = panel.singles + j;
  for (int p = 0; p < panel.count; ++p) {
    __m512 b[V];
    __m512i eb[V];
    for (int c = 0; c < V; ++c) {
      b[c] = _mm512_load_ps(pivot + kLanes * c);
      eb[c] = _mm512_and_si512(_mm512_castps_si512(b[c]), field);
    }
    for (int r = 0; r < R; ++r) {
      const __m512 m = _mm512_set1_ps(multipliers.m[r][p]);
      const __m512i term = _mm512_set1_epi32(static_cast<int>(multipliers.term[r][p]));
      for (int c = 0; c < V; ++c) {
        const __m512i ea = _mm512_and_si512(_mm512_castps_si512(value[r][c]), field);
        most[r * V + c] =
            max_u32(most[r * V + c], _mm512_sub_epi32(_mm512_add_epi32(eb[c], term), ea));
        value[r][c] = _mm512_fnmadd_ps(b[c], m, value[r][c]);
      }
    }
    pivot += panel.singles_stride;
    if (p == 3 && panel.count > 4 && !within(most, limit)) return false;
  }
  if (!within(most, limit)) return false;
  for (int r = 0; r < R; ++r) {
    for (int c = 0; c < V; ++c) _mm512_store_ps(group.rows[r] + j + kLanes * c, value[r][c]);
  }
  return true;
}

// Blocks of 32 columns, in the 32 registers; the last 16 of a range that
// ends on an odd line, a block of one vector.
struct Avx512Single {
  template <int R>
  GAUSS_AVX512 static std::int64_t block(const RowGroup& group, const PanelRows& panel,
                                         const single_lanes::Multipliers<R>& multipliers,
                                         std::int64_t j, std::int64_t to) {
    if (j + 2 * kLanes <= to) return single_block<R, 2>(group, panel, multipliers, j) ? 2 * kLanes : 0;
    return single_block<R, 1>(group, panel, multipliers, j) ? kLanes : 0;
  }
  static void doubles(const RowGroup& group, const PanelRows& panel, std::int64_t from,
                      std::int64_t to) {
    update_block_avx512(group, panel, from, to);
  }
};

}  // namespace

void update_block_avx512_single(const RowGroup& group, const PanelRows& panel, std::int64_t from,
                                std::int64_t to) {
  single_lanes::update<Avx512Single>(group, panel, from, to, single_lanes::NoShare{});
}

void update_block_avx512_single_counted(const RowGroup& group, const PanelRows& panel,
                                        std::int64_t from, std::int64_t to,
                                        SingleLaneShare& share) {
  single_lanes::update<Avx512Single>(group, panel, from, to, single_lanes::Counting{share});
}

}  // namespace gauss::solver

#endif
