#include "solver/block_kernel.h"

#include <algorithm>
#include <iterator>

#include "arith/extended.h"
#include "solver/block_kernel_avx2.h"
#include "solver/block_kernel_avx2_single.h"
#include "solver/block_kernel_avx512.h"
#include "solver/block_kernel_avx512_single.h"
#include "solver/block_kernel_neon.h"
#include "solver/block_kernel_neon_single.h"
#include "solver/head_steps_avx2.h"
#include "solver/head_steps_neon.h"

namespace gauss::solver {

void update_block_scalar(const RowGroup& group, const PanelRows& panel, std::int64_t from,
                         std::int64_t to) {
  for (int r = 0; r < group.count; ++r) {
    float* const row = group.rows[r];
    for (int p = 0; p < panel.count; ++p) {
      // Both convert back exactly: they were singles before widening.
      const float m = static_cast<float>(group.multipliers[r][p]);
      const double* const pivot = panel.values + p * panel.stride;
      // Padding is left alone: with a multiplier that is not finite it would
      // not stay zero.
      for (std::int64_t j = from; j < std::min(to, panel.columns); ++j) {
        row[j] = arith::ext_sub_mul(row[j], static_cast<float>(pivot[j]), m);
      }
    }
  }
}

namespace {

// The table of kernels: one entry per kernel, in the order they are
// offered (the scalar one first, the fastest last), each with the test of
// whether this processor runs it.
bool always() { return true; }
#if defined(__x86_64__) || defined(__i386__)
bool has_avx2() { return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"); }
// These builtins report AVX-512 only where XGETBV shows that the OS saves
// the opmask and zmm registers too. Every processor with AVX-512 has AVX2
// and FMA, which its head steps use; asked all the same, since the
// AVX-512 listing does not promise it.
bool has_avx512() {
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") && has_avx2();
}
#endif

// The kernels in single lanes take almost no block of the systems
// measured (their exponents leave the window within a block's 2048 steps),
// and cost a little on those: kept for tests and benchmarks, not offered.
struct Entry {
  NamedKernel kernel;
  bool (*runs)();
  bool offered;
};

constexpr Entry kTable[] = {
    {{"scalar", {update_block_scalar, nullptr}}, always, true},
#if defined(__x86_64__) || defined(__i386__)
    {{"avx2_single",
      {update_block_avx2_single, take_head_steps_avx2, update_block_avx2_single_counted}},
     has_avx2,
     false},
    {{"avx2", {update_block_avx2, take_head_steps_avx2}}, has_avx2, true},
    {{"avx512_single",
      {update_block_avx512_single, take_head_steps_avx2, update_block_avx512_single_counted}},
     has_avx512,
     false},
    {{"avx512", {update_block_avx512, take_head_steps_avx2}}, has_avx512, true},
#endif
#if defined(__aarch64__)
    {{"neon_single",
      {update_block_neon_single, take_head_steps_neon, update_block_neon_single_counted}},
     always,
     false},
    {{"neon", {update_block_neon, take_head_steps_neon}}, always, true},
#endif
};

// The entries this processor runs, each list in room for the whole table.
struct Lists {
  NamedKernel offered[std::size(kTable)];
  std::size_t offered_count = 0;
  NamedKernel every[std::size(kTable)];
  std::size_t every_count = 0;
};

Lists find_kernels() {
  Lists k;
  for (const Entry& e : kTable) {
    if (!e.runs()) continue;
    k.every[k.every_count++] = e.kernel;
    if (e.offered) k.offered[k.offered_count++] = e.kernel;
  }
  return k;
}

const Lists& kernels() {
  static const Lists k = find_kernels();
  return k;
}

}  // namespace

std::span<const NamedKernel> available_kernels() {
  const Lists& k = kernels();
  return {k.offered, k.offered_count};
}

std::span<const NamedKernel> every_kernel() {
  const Lists& k = kernels();
  return {k.every, k.every_count};
}

const NamedKernel* find_kernel(std::string_view name) {
  for (const NamedKernel& k : every_kernel()) {
    if (k.name == name) return &k;
  }
  return nullptr;
}

}  // namespace gauss::solver
