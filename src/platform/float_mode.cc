#include "platform/float_mode.h"

#if defined(_MSC_VER) && defined(_M_X64)
#include <xmmintrin.h>
#endif

namespace gauss::platform {

namespace {

#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__)
// Each switch tells the compiler that memory may change, so that no load or
// store of the work moves across it, even where the switches are inlined
// (the intrinsics promise less).
std::uint32_t get_mxcsr() {
#if defined(_MSC_VER)
  return _mm_getcsr();
#else
  std::uint32_t v;
  asm volatile("stmxcsr %0" : "=m"(v) : : "memory");
  return v;
#endif
}

void set_mxcsr(std::uint32_t v) {
#if defined(_MSC_VER)
  _mm_setcsr(v);
#else
  asm volatile("ldmxcsr %0" : : "m"(v) : "memory");
#endif
}

// MXCSR: every exception masked (bits 7 to 12), round to nearest (bits 13
// and 14 clear), no flush to zero (bit 15) nor denormals-are-zero (bit 6),
// no flags.
constexpr std::uint32_t kMxcsr = 0x1F80;
#endif

#if defined(__i386__)
// The x87: every exception masked, 64-bit precision, round to nearest.
const std::uint16_t kX87Control = 0x037F;
#endif

#if defined(__aarch64__)
// The FPCR bits that make a mode, all clear in the defined one: AHP (26),
// DN (25), FZ (24), RMode (23:22), FZ16 (19), the trap enables IDE (15) and
// IXE, UFE, OFE, DZE, IOE (12:8), NEP (2), AH (1), FIZ (0). The others are
// reserved and stay as found.
constexpr std::uint64_t kFpcrMode = (std::uint64_t{1} << 26) | (std::uint64_t{1} << 25) |
                                    (std::uint64_t{1} << 24) | (std::uint64_t{3} << 22) |
                                    (std::uint64_t{1} << 19) | 0x9F00u | 0x7u;
#endif

}  // namespace

DefinedFloatMode::DefinedFloatMode() {
#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__)
  mxcsr_ = get_mxcsr();
  set_mxcsr(kMxcsr);
#endif
#if defined(__i386__)
  // The whole environment, so that the flags go back too: a flag raised here
  // left set under the caller's control word could be an exception pending.
  asm volatile("fnstenv %0" : "=m"(x87_) : : "memory");
  asm volatile("fldcw %0" : : "m"(kX87Control) : "memory");
#elif defined(__aarch64__)
  asm volatile("mrs %0, fpcr" : "=r"(fpcr_) : : "memory");
  asm volatile("mrs %0, fpsr" : "=r"(fpsr_) : : "memory");
  asm volatile("msr fpcr, %0" : : "r"(fpcr_ & ~kFpcrMode) : "memory");
#elif !defined(__x86_64__) && !defined(_M_X64) && !defined(__wasm__)
  std::fegetenv(&env_);
  std::fesetenv(FE_DFL_ENV);
#endif
}

DefinedFloatMode::~DefinedFloatMode() {
#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__)
  set_mxcsr(mxcsr_);
#endif
#if defined(__i386__)
  asm volatile("fldenv %0" : : "m"(x87_) : "memory");
#elif defined(__aarch64__)
  asm volatile("msr fpsr, %0" : : "r"(fpsr_) : "memory");
  asm volatile("msr fpcr, %0" : : "r"(fpcr_) : "memory");
#elif !defined(__x86_64__) && !defined(_M_X64) && !defined(__wasm__)
  std::fesetenv(&env_);
#endif
}

}  // namespace gauss::platform
