// The caller's side of the floating-point mode: the thread's registers read
// and written directly (with the standard <cfenv> for the rounding), and the
// modes a caller may leave its thread in, each run by a test around the
// call it makes, with no other arithmetic in between.
#ifndef GAUSS_TESTS_SUPPORT_FLOAT_ENV_H_
#define GAUSS_TESTS_SUPPORT_FLOAT_ENV_H_

#include <cfenv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace gauss::testing_support {

// The registers that hold a thread's mode and flags, whole.
struct FloatRegisters {
#if defined(__x86_64__) || defined(__i386__)
  std::uint32_t mxcsr = 0;
#endif
#if defined(__x86_64__) || defined(__i386__)
  // The x87 too, which <cfenv> sets with the rounding on x86-64 as well.
  std::uint16_t x87_control = 0;
  std::uint16_t x87_status = 0;  // its flags and stack top, as fnstsw gives it
#endif
#if defined(__aarch64__)
  std::uint64_t fpcr = 0;
  std::uint64_t fpsr = 0;
#endif

  bool operator==(const FloatRegisters&) const = default;

  std::string describe() const {
    std::string s;
    char word[48];
#if defined(__x86_64__) || defined(__i386__)
    std::snprintf(word, sizeof word, "MXCSR %08X", static_cast<unsigned>(mxcsr));
    s += word;
    std::snprintf(word, sizeof word, ", x87 control %04X status %04X", x87_control, x87_status);
    s += word;
#endif
#if defined(__aarch64__)
    std::snprintf(word, sizeof word, "FPCR %08llX FPSR %08llX",
                  static_cast<unsigned long long>(fpcr), static_cast<unsigned long long>(fpsr));
    s += word;
#endif
    return s.empty() ? "no floating-point registers" : s;
  }
};

inline FloatRegisters float_registers() {
  FloatRegisters r;
#if defined(__x86_64__) || defined(__i386__)
  r.mxcsr = _mm_getcsr();
  asm volatile("fnstcw %0" : "=m"(r.x87_control) : : "memory");
  asm volatile("fnstsw %0" : "=m"(r.x87_status) : : "memory");
#endif
#if defined(__aarch64__)
  asm volatile("mrs %0, fpcr" : "=r"(r.fpcr) : : "memory");
  asm volatile("mrs %0, fpsr" : "=r"(r.fpsr) : : "memory");
#endif
  return r;
}

inline void set_float_registers(const FloatRegisters& r) {
#if defined(__x86_64__) || defined(__i386__)
  _mm_setcsr(r.mxcsr);
  // The x87 status word is written only with the whole environment (its
  // control word at byte 0, status word at byte 4, in either mode's image).
  unsigned char env[28];
  asm volatile("fnstenv %0" : "=m"(env) : : "memory");
  std::memcpy(env, &r.x87_control, 2);
  std::memcpy(env + 4, &r.x87_status, 2);
  asm volatile("fldenv %0" : : "m"(env) : "memory");
#endif
#if defined(__aarch64__)
  asm volatile("msr fpsr, %0" : : "r"(r.fpsr) : "memory");
  asm volatile("msr fpcr, %0" : : "r"(r.fpcr) : "memory");
#endif
}

// The registers of the defined mode, flags aside, as the processor's
// manual gives them: round to nearest, nothing flushed, every exception
// masked (and the x87 at 64-bit precision).
inline bool in_defined_mode(const FloatRegisters& r) {
  bool defined = true;
#if defined(__x86_64__) || defined(__i386__)
  defined = defined && (r.mxcsr & ~0x3Fu) == 0x1F80u;
#endif
#if defined(__i386__)
  defined = defined && (r.x87_control & 0x0F3Fu) == 0x033Fu;
#endif
#if defined(__aarch64__)
  // AHP, DN, FZ, RMode, FZ16, the trap enables, NEP, AH, FIZ.
  defined = defined && (r.fpcr & 0x07C89F07u) == 0;
#endif
  return defined;
}

// A mode a caller may have set: the registers as the caller leaves them.
struct CallerMode {
  std::string name;
  FloatRegisters registers;
};

// The rounding fesetround gives, on top of base, read back from the
// registers.
inline FloatRegisters with_rounding(const FloatRegisters& base, int rounding) {
  set_float_registers(base);
  std::fesetround(rounding);
  const FloatRegisters r = float_registers();
  set_float_registers(base);
  return r;
}

// Every mode tested, each from base (the registers the test started with,
// flags cleared): the three other roundings, and what each processor
// flushes or traps. Those its processor does not have (the FPCR bits of
// FEAT_AFP, trap enables a processor ignores) are left out.
inline std::vector<CallerMode> caller_modes() {
  FloatRegisters base = float_registers();
#if defined(__x86_64__) || defined(__i386__)
  base.mxcsr &= ~0x3Fu;
  base.x87_status = 0;
#endif
#if defined(__aarch64__)
  base.fpsr = 0;
#endif
  std::vector<CallerMode> modes = {
      {"round down", with_rounding(base, FE_DOWNWARD)},
      {"round up", with_rounding(base, FE_UPWARD)},
      {"round toward zero", with_rounding(base, FE_TOWARDZERO)},
  };
  const auto add = [&](const char* name, auto change) {
    FloatRegisters r = base;
    change(r);
    set_float_registers(r);
    const FloatRegisters taken = float_registers();
    set_float_registers(base);
    if (taken == r) modes.push_back({name, r});
  };
#if defined(__x86_64__) || defined(__i386__)
  add("flush to zero", [](FloatRegisters& r) { r.mxcsr |= 0x8000u; });
  add("denormals are zero", [](FloatRegisters& r) { r.mxcsr |= 0x0040u; });
  add("flush to zero, denormals are zero", [](FloatRegisters& r) { r.mxcsr |= 0x8040u; });
  add("every exception unmasked", [](FloatRegisters& r) {
    r.mxcsr &= ~0x1F80u;
    r.x87_control &= ~0x3Fu;
  });
  add("flush to zero, denormals are zero, round up, exceptions unmasked",
      [&](FloatRegisters& r) {
        r = with_rounding(base, FE_UPWARD);
        r.mxcsr = (r.mxcsr | 0x8040u) & ~0x1F80u;
        r.x87_control &= ~0x3Fu;
      });
#endif
#if defined(__i386__)
  add("x87 at single precision", [](FloatRegisters& r) { r.x87_control &= ~0x0300u; });
#endif
#if defined(__aarch64__)
  add("flush to zero", [](FloatRegisters& r) { r.fpcr |= 1u << 24; });
  add("flush to zero, half precision too",
      [](FloatRegisters& r) { r.fpcr |= (1u << 24) | (1u << 19); });
  add("default NaN", [](FloatRegisters& r) { r.fpcr |= 1u << 25; });
  add("every trap enabled", [](FloatRegisters& r) { r.fpcr |= 0x9F00u; });
  add("flush inputs to zero (FIZ)", [](FloatRegisters& r) { r.fpcr |= 1u; });
  add("alternate handling, flush to zero (AH, FIZ, FZ)",
      [](FloatRegisters& r) { r.fpcr |= (1u << 24) | 3u; });
  add("flush to zero, default NaN, round up", [&](FloatRegisters& r) {
    r = with_rounding(base, FE_UPWARD);
    r.fpcr |= (1u << 25) | (1u << 24);
  });
#endif
  return modes;
}

// Runs call with the thread in mode, and gives the thread back the
// registers it had; *after is what the call left.
template <typename Call>
auto in_mode(const CallerMode& mode, FloatRegisters* after, Call call) {
  const FloatRegisters found = float_registers();
  struct Back {
    const FloatRegisters& found;
    FloatRegisters* after;
    ~Back() {
      *after = float_registers();
      set_float_registers(found);
    }
  } back{found, after};
  set_float_registers(mode.registers);
  return call();
}

}  // namespace gauss::testing_support

#endif  // GAUSS_TESTS_SUPPORT_FLOAT_ENV_H_
