// The AVX2 kernel. Only these functions are compiled for AVX2 and FMA (by
// target attributes, not by flags for the file, so no inline function of a
// header is ever emitted here for them and picked up by the rest of the
// program); available_kernels() lists them only where the processor has both.
#include "solver/block_kernel.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include "solver/block_kernel_lanes.h"

#define GAUSS_AVX2 __attribute__((target("avx2,fma")))

namespace solver {

namespace {

// A block is R rows by kVectors vectors of four doubles: 8 columns, up to
// 8 accumulators in the 16 registers.
constexpr int kVectors = 2;
constexpr std::int64_t kBlockColumns = 4 * kVectors;

// Runs the panel over one block in registers and stores it if every step
// was decided by its double (see block_kernel_lanes.h); leaves the block
// untouched and returns false otherwise. Precondition: panel.count >= 1 (a
// loop tested at its end keeps the block in registers with GCC, which
// otherwise mirrors them on the stack at every step).
template <int R>
GAUSS_AVX2 inline bool update_in_registers(const RowGroup& group, const PanelRows& panel,
                                           std::int64_t j) {
  __m256d value[R * kVectors];
  __m256d nan = _mm256_setzero_pd();
  for (int r = 0; r < R; ++r) {
    for (int c = 0; c < kVectors; ++c) {
      value[r * kVectors + c] = _mm256_cvtps_pd(_mm_load_ps(group.rows[r] + j + 4 * c));
      nan = _mm256_or_pd(
          nan, _mm256_cmp_pd(value[r * kVectors + c], value[r * kVectors + c], _CMP_UNORD_Q));
    }
  }
  const __m256i keep = _mm256_set1_epi64x(static_cast<long long>(lanes::kKeep));
  const __m256i midpoint = _mm256_set1_epi64x(static_cast<long long>(lanes::kMidpoint));
  __m256i least = _mm256_set1_epi32(-1);
  const double* pivot = panel.values + j;
  int p = 0;
  do {
    __m256d b[kVectors];
    for (int c = 0; c < kVectors; ++c) b[c] = _mm256_load_pd(pivot + 4 * c);
    for (int r = 0; r < R; ++r) {
      const __m256d m = _mm256_broadcast_sd(group.multipliers[r] + p);
      for (int c = 0; c < kVectors; ++c) {
        const __m256d d = _mm256_fnmadd_pd(b[c], m, value[r * kVectors + c]);
        const __m256i t =
            _mm256_sub_epi64(_mm256_and_si256(_mm256_castpd_si256(d), keep), midpoint);
        least = _mm256_min_epu32(least, t);
        value[r * kVectors + c] = _mm256_cvtps_pd(_mm256_cvtpd_ps(d));
      }
    }
    pivot += panel.stride;
  } while (++p < panel.count);
  const __m256i floor = _mm256_set1_epi64x(static_cast<long long>(lanes::kFloor));
  const __m256i passed = _mm256_cmpeq_epi32(_mm256_max_epu32(least, floor), least);
  if (_mm256_movemask_epi8(passed) != -1 || _mm256_movemask_pd(nan) != 0) return false;
  for (int r = 0; r < R; ++r) {
    for (int c = 0; c < kVectors; ++c) {
      _mm_store_ps(group.rows[r] + j + 4 * c, _mm256_cvtpd_ps(value[r * kVectors + c]));
    }
  }
  return true;
}

struct Avx2 {
  template <int R>
  GAUSS_AVX2 static void update_columns(const RowGroup& group, const PanelRows& panel,
                                        std::int64_t from, std::int64_t to) {
    for (std::int64_t j = from; j < to; j += kBlockColumns) {
      if (!update_in_registers<R>(group, panel, j)) {
        update_block_scalar(group, panel, j, j + kBlockColumns);
      }
    }
  }
};

}  // namespace

void update_block_avx2(const RowGroup& group, const PanelRows& panel, std::int64_t from,
                       std::int64_t to) {
  lanes::by_group_size<Avx2>(group, panel, from, to);
}

}  // namespace solver

#endif
