#include "solver/head_steps.h"

namespace gauss::solver {

HeadKernel head_steps_for(BlockKernel kernel) {
#if defined(__x86_64__) || defined(__i386__)
  // Every processor with AVX-512 has AVX2 and FMA; asked all the same,
  // since the AVX-512 kernel's listing does not.
  if ((kernel == update_block_avx2 || kernel == update_block_avx512) &&
      __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) {
    return take_head_steps_avx2;
  }
#endif
#if defined(__aarch64__)
  if (kernel == update_block_neon) return take_head_steps_neon;
#endif
  (void)kernel;
  return nullptr;
}

}  // namespace gauss::solver
