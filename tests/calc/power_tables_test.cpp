// The scaling factors: each entry the power of ten rounded to the nearest extended
// value, recomputed here with integer arithmetic only.

#include <gtest/gtest.h>

#include <gmpxx.h>

#include <cmath>
#include <string>

#include "calc/power_tables.h"
#include "calc_test_support.h"
#include "exact_extended.h"

namespace lorvanta {
namespace {

using testing::HexText;

// 10^P rounded to 64 significant bits, half to even, as Significand * 2^Exponent.
struct Rounded {
  mpz_class Significand;
  long Exponent;
};

Rounded RoundedPowerOfTen(unsigned long P) {
  mpz_class N;
  mpz_ui_pow_ui(N.get_mpz_t(), 10, P);
  const long Length = static_cast<long>(mpz_sizeinbase(N.get_mpz_t(), 2));
  if (Length <= 64) return {N, 0};
  const auto Shift = static_cast<mp_bitcnt_t>(Length - 64);
  mpz_class M = N >> Shift;
  const mpz_class Dropped = N - (M << Shift);
  const mpz_class Half = mpz_class(1) << (Shift - 1);
  if (Dropped > Half || (Dropped == Half && mpz_odd_p(M.get_mpz_t()))) ++M;
  long Exponent = Length - 64;
  if (mpz_sizeinbase(M.get_mpz_t(), 2) > 64) {
    M >>= 1;
    ++Exponent;
  }
  return {M, Exponent};
}

void ExpectEntry(long double Entry, unsigned long P) {
  SCOPED_TRACE("10^" + std::to_string(P));
  const Rounded Expected = RoundedPowerOfTen(P);
  // A 64-bit significand and a power of two in range: both conversions are exact.
  const long double ExpectedValue =
      std::ldexp(static_cast<long double>(Expected.Significand.get_ui()), static_cast<int>(Expected.Exponent));
  EXPECT_EQ(HexText(Entry), HexText(ExpectedValue));
}

TEST(PowerTables, EveryEntryIsThePowerRoundedToNearest) {
  for (unsigned long I = 0; I < 32; ++I) ExpectEntry(power_tables::kSmall[I], I);
  for (unsigned long J = 1; J <= 15; ++J) ExpectEntry(power_tables::kMedium[J - 1], 32 * J);
  for (unsigned long J = 1; J <= 9; ++J) ExpectEntry(power_tables::kLarge[J - 1], 512 * J);
}

TEST(PowerTables, PowersUpToTenToThe27AreExact) {
  for (unsigned long P = 0; P <= 27; ++P) {
    SCOPED_TRACE(P);
    mpz_class N;
    mpz_ui_pow_ui(N.get_mpz_t(), 10, P);
    EXPECT_TRUE(testing::ExactValue(power_tables::kSmall[P]) == mpq_class(N));
  }
  // 10^28 is the first that a 64-bit significand cannot hold.
  mpz_class N;
  mpz_ui_pow_ui(N.get_mpz_t(), 10, 28);
  EXPECT_FALSE(testing::ExactValue(power_tables::kSmall[28]) == mpq_class(N));
}

}  // namespace
}  // namespace lorvanta
