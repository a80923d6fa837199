/*
 * Builds each expression from soft_extended calls, one rounding per nested operation, with
 * soft_to_single rounding last.
 */
#include "platform/extended.h"

#include "platform/soft_extended.h"

namespace platform {

namespace extended_detail {

// The 48-bit product of two singles fits 64 bits, so only the subtraction and the narrowing round.
float sub_mul_slow(float a, float b, float m) {
  return soft_to_single(soft_sub(soft_widen(a), soft_mul(soft_widen(b), soft_widen(m))));
}

float mul_add_slow(float a, float x, float s) {
  return soft_to_single(soft_add(soft_mul(soft_widen(a), soft_widen(x)), soft_widen(s)));
}

float div_slow(float a, float b) { return soft_to_single(soft_div(soft_widen(a), soft_widen(b))); }

}  // namespace extended_detail

float ext_sub_div(float b, float s, float a) {
  return soft_to_single(soft_div(soft_sub(soft_widen(b), soft_widen(s)), soft_widen(a)));
}

}  // namespace platform
