#pragma once
// Exact arithmetic for checking x87 extended results: a rational value rounded to the
// nearest extended value (64-bit significand, ties to even, gradual underflow), and
// the exact rational value of an extended number. Built on GMP, so it shares nothing
// with the floating-point unit it checks.

#include <gmpxx.h>

#include <cmath>
#include <cstdint>

namespace lorvanta::testing {

// Exponent of the unit in the last place of the smallest subnormal extended value.
inline constexpr long kExtendedMinUlpExponent = -16445;
inline constexpr long kExtendedSignificandBits = 64;

// floor(log2 Q) for Q > 0.
inline long FloorLog2(const mpq_class& Q) {
  const long Estimate = static_cast<long>(mpz_sizeinbase(Q.get_num_mpz_t(), 2)) -
                        static_cast<long>(mpz_sizeinbase(Q.get_den_mpz_t(), 2));
  // 2^Estimate <= Q holds when num >= den * 2^Estimate; otherwise floor(log2 Q) is one less.
  mpz_class Num = Q.get_num();
  mpz_class Den = Q.get_den();
  if (Estimate >= 0) {
    Den <<= static_cast<mp_bitcnt_t>(Estimate);
  } else {
    Num <<= static_cast<mp_bitcnt_t>(-Estimate);
  }
  return Num >= Den ? Estimate : Estimate - 1;
}

// Q * 2^Shift exactly.
inline mpq_class TimesPowerOfTwo(const mpq_class& Q, long Shift) {
  mpq_class Result;
  if (Shift >= 0) {
    mpq_mul_2exp(Result.get_mpq_t(), Q.get_mpq_t(), static_cast<mp_bitcnt_t>(Shift));
  } else {
    mpq_div_2exp(Result.get_mpq_t(), Q.get_mpq_t(), static_cast<mp_bitcnt_t>(-Shift));
  }
  return Result;
}

// Q rounded to the nearest extended value, ties to even; an infinity of Q's sign when
// the rounded magnitude reaches 2^16384. A zero result is +0.
inline long double RoundToExtended(const mpq_class& Q) {
  if (Q == 0) return 0.0L;
  const mpq_class Magnitude = abs(Q);
  // The unit in the last place: 2^(e2 - 63) for normal values, 2^-16445 at least.
  long Ulp = FloorLog2(Magnitude) - (kExtendedSignificandBits - 1);
  if (Ulp < kExtendedMinUlpExponent) Ulp = kExtendedMinUlpExponent;
  const mpq_class Scaled = TimesPowerOfTwo(Magnitude, -Ulp);
  mpz_class M;
  mpz_class Remainder;
  mpz_fdiv_qr(M.get_mpz_t(), Remainder.get_mpz_t(), Scaled.get_num_mpz_t(), Scaled.get_den_mpz_t());
  const int Half = cmp(Remainder * 2, Scaled.get_den());
  if (Half > 0 || (Half == 0 && mpz_odd_p(M.get_mpz_t()))) ++M;
  if (mpz_sizeinbase(M.get_mpz_t(), 2) > static_cast<std::size_t>(kExtendedSignificandBits)) {
    M >>= 1;  // the rounding carried to 2^64
    ++Ulp;
  }
  const auto Significand = static_cast<long double>(M.get_ui());
  // Both factors are exact, and so is their product: it is representable.
  const long double Result = std::ldexp(Significand, static_cast<int>(Ulp));
  return Q < 0 ? -Result : Result;
}

// The exact value of a finite extended number.
inline mpq_class ExactValue(long double X) {
  if (X == 0.0L) return 0;
  int Exponent = 0;
  const long double Fraction = std::frexp(std::fabs(X), &Exponent);  // in [0.5, 1)
  const auto Significand = static_cast<std::uint64_t>(std::ldexp(Fraction, 64));
  mpz_class M;
  mpz_import(M.get_mpz_t(), 1, 1, sizeof Significand, 0, 0, &Significand);
  mpq_class Result = TimesPowerOfTwo(mpq_class(M), Exponent - 64);
  return X < 0 ? mpq_class(-Result) : Result;
}

// 10^P exactly, for P of either sign.
inline mpq_class PowerOfTen(long P) {
  mpz_class Power;
  mpz_ui_pow_ui(Power.get_mpz_t(), 10, static_cast<unsigned long>(P < 0 ? -P : P));
  return P < 0 ? mpq_class(1, Power) : mpq_class(Power);
}

}  // namespace lorvanta::testing
