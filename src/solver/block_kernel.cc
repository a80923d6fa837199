#include "solver/block_kernel.h"

#include <algorithm>
#include <iterator>

#include "arith/extended.h"
#include "solver/block_kernel_avx2.h"
#include "solver/block_kernel_avx512.h"
#include "solver/block_kernel_neon.h"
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

struct Entry {
  NamedKernel kernel;
  bool (*runs)();
};

constexpr Entry kTable[] = {
    {{"scalar", {update_block_scalar, nullptr, 1}}, always},
#if defined(__x86_64__) || defined(__i386__)
    {{"avx2", {update_block_avx2, take_head_steps_avx2, 4}}, has_avx2},
    {{"avx512", {update_block_avx512, take_head_steps_avx2, 8}}, has_avx512},
#endif
#if defined(__aarch64__)
    {{"neon", {update_block_neon, take_head_steps_neon, 2}}, always},
#endif
};

// The entries this processor runs, in room for the whole table.
struct Available {
  NamedKernel list[std::size(kTable)];
  std::size_t count = 0;
};

Available find_kernels() {
  Available k;
  for (const Entry& e : kTable) {
    if (e.runs()) k.list[k.count++] = e.kernel;
  }
  return k;
}

const Available& kernels() {
  static const Available k = find_kernels();
  return k;
}

}  // namespace

std::span<const NamedKernel> available_kernels() {
  const Available& k = kernels();
  return {k.list, k.count};
}

const NamedKernel* find_kernel(std::string_view name) {
  for (const NamedKernel& k : available_kernels()) {
    if (k.name == name) return &k;
  }
  return nullptr;
}

}  // namespace gauss::solver
