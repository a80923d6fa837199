// The expression forms of arith/extended.h run on a real x87 unit, for
// tests and benchmarks only. Written in assembly because a compiler may
// legally narrow (float)((long double)a / b) to a single-precision divide,
// which changes which NaN comes out. Each form takes its single operands
// straight from memory (exact widening; a signalling NaN met as a memory
// operand loses to a quiet one, unlike a loaded one, so compare quiet NaNs
// only), works at the default control word (round to nearest, 64-bit
// precision, exceptions masked) and stores one single.
#ifndef GAUSS_TESTS_SUPPORT_X87_REFERENCE_H_
#define GAUSS_TESTS_SUPPORT_X87_REFERENCE_H_

#include <cfloat>

#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64
#define GAUSS_HAVE_X87 1

namespace gauss::testing_support {

// a - b*m
inline float x87_sub_mul(float a, float b, float m) {
  float r;
  asm("flds %2\n\tfmuls %3\n\tfsubrs %1\n\tfstps %0" : "=m"(r) : "m"(a), "m"(b), "m"(m) : "st");
  return r;
}

// a*x + s
inline float x87_mul_add(float a, float x, float s) {
  float r;
  asm("flds %1\n\tfmuls %2\n\tfadds %3\n\tfstps %0" : "=m"(r) : "m"(a), "m"(x), "m"(s) : "st");
  return r;
}

// a / b
inline float x87_div(float a, float b) {
  float r;
  asm("flds %1\n\tfdivs %2\n\tfstps %0" : "=m"(r) : "m"(a), "m"(b) : "st");
  return r;
}

// (b - s) / a
inline float x87_sub_div(float b, float s, float a) {
  float r;
  asm("flds %1\n\tfsubs %2\n\tfdivs %3\n\tfstps %0" : "=m"(r) : "m"(b), "m"(s), "m"(a) : "st");
  return r;
}

}  // namespace gauss::testing_support

#endif
#endif  // GAUSS_TESTS_SUPPORT_X87_REFERENCE_H_
