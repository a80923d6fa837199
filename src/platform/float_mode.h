// The floating-point mode every result is defined in: round to nearest-even,
// subnormals taken and made as they are (no flush to zero, no
// denormals-are-zero), NaNs propagated, every exception masked. A caller's
// thread may be in any other: a library built with fast-math flags loaded
// into the same process sets flush to zero, a caller may change the
// rounding. Each entry point and each worker thread holds a DefinedFloatMode
// while it computes.
//
// What it covers, per processor: MXCSR on x86-64 and 32-bit x86; there also
// the x87 control word, since the 32-bit C ABI returns every float through
// the x87 (where an unmasked denormal or underflow exception would trap) and
// 64-bit integers convert to double on it (code for x86-64 does no x87
// arithmetic: nothing here uses long double); FPCR on aarch64 (FZ, FZ16,
// RMode, DN, AH and FIZ, the trap enables). WebAssembly has no modes.
#ifndef GAUSS_PLATFORM_FLOAT_MODE_H_
#define GAUSS_PLATFORM_FLOAT_MODE_H_

#include <cstdint>

#if !defined(__x86_64__) && !defined(_M_X64) && !defined(__i386__) && !defined(__aarch64__) && \
    !defined(__wasm__)
#include <cfenv>
#endif

namespace gauss::platform {

// Puts the calling thread in the defined mode, and gives it back the
// registers it found, flags included, when it goes (also where an exception
// passes): what the library's own arithmetic raised is not the caller's
// business. The switches are calls the compiler cannot see into, so no
// arithmetic of the holder moves across them: make one first thing in a
// function, before any arithmetic.
class DefinedFloatMode {
 public:
  DefinedFloatMode();
  ~DefinedFloatMode();
  DefinedFloatMode(const DefinedFloatMode&) = delete;
  DefinedFloatMode& operator=(const DefinedFloatMode&) = delete;

 private:
#if defined(__x86_64__) || defined(_M_X64)
  std::uint32_t mxcsr_;
#elif defined(__i386__)
  std::uint32_t mxcsr_;
  unsigned char x87_[28];  // fnstenv's image in 32-bit mode
#elif defined(__aarch64__)
  std::uint64_t fpcr_;
  std::uint64_t fpsr_;
#elif !defined(__wasm__)
  // Elsewhere the C library's environment: rounding and exceptions.
  std::fenv_t env_;
#endif
};

}  // namespace gauss::platform

#endif  // GAUSS_PLATFORM_FLOAT_MODE_H_
