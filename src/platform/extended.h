// The expression forms of the solver and the check, each evaluated as an
// x87 unit evaluates it: every single operand widened exactly, every
// operation rounded to nearest-even with a 64-bit significand, and one final
// rounding to nearest-even single (subnormals and overflow included).
// The results are the same bits on every platform.
#ifndef GAUSS_PLATFORM_EXTENDED_H_
#define GAUSS_PLATFORM_EXTENDED_H_

namespace platform {

// a - b*m: the elimination update.
float ext_sub_mul(float a, float b, float m);
// a*x + s: one step of a running sum.
float ext_mul_add(float a, float x, float s);
// a / b: the multiplier.
float ext_div(float a, float b);
// (b - s) / a, with b - s rounded to 64 bits first: back substitution.
float ext_sub_div(float b, float s, float a);

}  // namespace platform

#endif  // GAUSS_PLATFORM_EXTENDED_H_
