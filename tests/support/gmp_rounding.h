// Exact rational reference for extended evaluation: singles as rationals,
// rounding to a 64-bit significand and to a single, both nearest-even.
#ifndef GAUSS_TESTS_SUPPORT_GMP_ROUNDING_H_
#define GAUSS_TESTS_SUPPORT_GMP_ROUNDING_H_

#ifdef GAUSS_HAVE_GMP

#include <gmp.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace gauss::testing_support {

// An owned mpq_t with the few operations the references need.
class Q {
 public:
  Q() { mpq_init(v_); }
  explicit Q(float f) : Q() { mpq_set_d(v_, static_cast<double>(f)); }  // exact
  Q(const Q& o) : Q() { mpq_set(v_, o.v_); }
  Q& operator=(const Q& o) {
    mpq_set(v_, o.v_);
    return *this;
  }
  ~Q() { mpq_clear(v_); }

  friend Q operator+(const Q& x, const Q& y) { return op(mpq_add, x, y); }
  friend Q operator-(const Q& x, const Q& y) { return op(mpq_sub, x, y); }
  friend Q operator*(const Q& x, const Q& y) { return op(mpq_mul, x, y); }
  friend Q operator/(const Q& x, const Q& y) { return op(mpq_div, x, y); }
  int sign() const { return mpq_sgn(v_); }
  mpq_srcptr get() const { return v_; }
  mpq_ptr get() { return v_; }

 private:
  static Q op(void (*f)(mpq_ptr, mpq_srcptr, mpq_srcptr), const Q& x, const Q& y) {
    Q r;
    f(r.v_, x.v_, y.v_);
    return r;
  }
  mpq_t v_;
};

// 64-bit integers into and out of GMP, whose unsigned long may have only
// 32 bits (32-bit x86).
inline void set_u64(mpz_ptr z, std::uint64_t v) {
  mpz_set_ui(z, static_cast<unsigned long>(v >> 32));
  mpz_mul_2exp(z, z, 32);
  mpz_add_ui(z, z, static_cast<unsigned long>(v & 0xFFFFFFFFu));
}
// The low 64 bits of z >= 0.
inline std::uint64_t get_u64(mpz_srcptr z) {
  mpz_t high;
  mpz_init(high);
  mpz_tdiv_q_2exp(high, z, 32);
  const std::uint64_t v = (static_cast<std::uint64_t>(mpz_get_ui(high)) << 32) |
                          (mpz_get_ui(z) & 0xFFFFFFFFu);
  mpz_clear(high);
  return v;
}

// floor(log2 |q|) for q != 0.
inline long floor_log2(const Q& q) {
  long e = static_cast<long>(mpz_sizeinbase(mpq_numref(q.get()), 2)) -
           static_cast<long>(mpz_sizeinbase(mpq_denref(q.get()), 2));
  // |q| is within a factor of 2 of 2^e; settle which side.
  Q abs_q(q);
  mpq_abs(abs_q.get(), abs_q.get());
  Q p;
  for (;;) {
    mpq_set_ui(p.get(), 1, 1);
    if (e >= 0) mpq_mul_2exp(p.get(), p.get(), static_cast<unsigned long>(e));
    else mpq_div_2exp(p.get(), p.get(), static_cast<unsigned long>(-e));
    if (mpq_cmp(abs_q.get(), p.get()) < 0) {
      --e;
      continue;
    }
    mpq_mul_2exp(p.get(), p.get(), 1);
    if (mpq_cmp(abs_q.get(), p.get()) >= 0) {
      ++e;
      continue;
    }
    return e;
  }
}

// |q| * 2^shift rounded to the nearest integer, ties to even.
inline std::uint64_t round_scaled(const Q& q, long shift) {
  Q s(q);
  mpq_abs(s.get(), s.get());
  if (shift >= 0) mpq_mul_2exp(s.get(), s.get(), static_cast<unsigned long>(shift));
  else mpq_div_2exp(s.get(), s.get(), static_cast<unsigned long>(-shift));
  mpz_t n, r2;
  mpz_init(n);
  mpz_init(r2);
  mpz_fdiv_qr(n, r2, mpq_numref(s.get()), mpq_denref(s.get()));
  mpz_mul_2exp(r2, r2, 1);  // compare 2*remainder with the denominator
  const int c = mpz_cmp(r2, mpq_denref(s.get()));
  if (c > 0 || (c == 0 && mpz_odd_p(n))) mpz_add_ui(n, n, 1);
  const std::uint64_t result = get_u64(n);
  mpz_clear(n);
  mpz_clear(r2);
  return result;
}

// q rounded to a 64-bit significand, nearest-even (no exponent limits).
inline Q round64(const Q& q) {
  if (q.sign() == 0) return q;
  const long e = floor_log2(q);
  const std::uint64_t n = round_scaled(q, 63 - e);  // 2^63 .. 2^64; 2^64 wraps to 0
  Q r;
  if (n == 0) {
    mpq_set_ui(r.get(), 1, 1);
    mpq_mul_2exp(r.get(), r.get(), 64);
  } else {
    set_u64(mpq_numref(r.get()), n);
  }
  if (e - 63 >= 0) mpq_mul_2exp(r.get(), r.get(), static_cast<unsigned long>(e - 63));
  else mpq_div_2exp(r.get(), r.get(), static_cast<unsigned long>(63 - e));
  if (q.sign() < 0) mpq_neg(r.get(), r.get());
  return r;
}

// The bits of q rounded to a single: nearest-even, subnormals at their own
// precision, overflow to infinity. Precondition: q != 0 (a zero's sign is
// not in the rational).
inline std::uint32_t round_single_bits(const Q& q) {
  const std::uint32_t sign = q.sign() < 0 ? 0x80000000u : 0;
  const long e = floor_log2(q);
  const long lsb = e < -126 ? -149 : e - 23;  // exponent of the last place
  const std::uint64_t n = round_scaled(q, -lsb);
  if (e > 200) return sign | 0x7F800000u;
  const double v = std::ldexp(static_cast<double>(n), static_cast<int>(lsb));
  if (v >= 0x1p128) return sign | 0x7F800000u;
  return sign | std::bit_cast<std::uint32_t>(static_cast<float>(v));  // exact
}

}  // namespace gauss::testing_support

#endif  // GAUSS_HAVE_GMP
#endif  // GAUSS_TESTS_SUPPORT_GMP_ROUNDING_H_
