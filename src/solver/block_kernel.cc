#include "solver/block_kernel.h"

#include <algorithm>

#include "arith/extended.h"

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

struct Kernels {
  NamedKernel list[3];
  int count = 0;
};

Kernels find_kernels() {
  Kernels k;
  k.list[k.count++] = {"scalar", update_block_scalar};
#if defined(__x86_64__) || defined(__i386__)
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) {
    k.list[k.count++] = {"avx2", update_block_avx2};
  }
  // These builtins report AVX-512 only where XGETBV shows that the OS saves
  // the opmask and zmm registers too.
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq")) {
    k.list[k.count++] = {"avx512", update_block_avx512};
  }
#endif
#if defined(__aarch64__)
  k.list[k.count++] = {"neon", update_block_neon};
#endif
  return k;
}

const Kernels& kernels() {
  static const Kernels k = find_kernels();
  return k;
}

}  // namespace

std::span<const NamedKernel> available_kernels() {
  const Kernels& k = kernels();
  return {k.list, static_cast<std::size_t>(k.count)};
}

const NamedKernel* find_kernel(std::string_view name) {
  for (const NamedKernel& k : available_kernels()) {
    if (k.name == name) return &k;
  }
  return nullptr;
}

}  // namespace gauss::solver
