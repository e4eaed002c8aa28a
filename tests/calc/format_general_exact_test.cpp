// Writing doubles in the general format, checked against the exact decimal value of
// each double rounded half away from zero with GMP. The writing rounds an 18-digit
// form that may be one unit off in its last digit, so the two may differ only where
// the exact digits P+1 to 18 are 4 followed by nines or 5 followed by zeros.

#include <gtest/gtest.h>

#include <gmpxx.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include "calc/calc.h"
#include "calc_test_support.h"
#include "exact_extended.h"

namespace lorvanta {
namespace {

using testing::ExactValue;
using testing::PowerOfTen;
using testing::WithSeparator;

struct ExactDecimal {
  std::string Digits;  // significant digits, no trailing zeros
  long Exponent;       // magnitude 0.Digits * 10^Exponent
  std::string Raw18;   // the first 18 exact digits, truncated
};

// |Q| rounded half away from zero to P significant digits.
ExactDecimal RoundedExactly(const mpq_class& Magnitude, int P, double Approximation) {
  long E = static_cast<long>(std::floor(std::log10(std::fabs(Approximation)))) + 1;
  while (Magnitude < PowerOfTen(E - 1)) --E;
  while (Magnitude >= PowerOfTen(E)) ++E;
  const mpq_class Scaled18 = Magnitude * PowerOfTen(18 - E);
  const mpz_class Raw = Scaled18.get_num() / Scaled18.get_den();
  const mpq_class Scaled = Magnitude * PowerOfTen(P - E);
  mpz_class Kept = Scaled.get_num() / Scaled.get_den();
  if (mpq_class(Scaled - Kept) * 2 >= 1) ++Kept;
  std::string Digits = Kept.get_str();
  if (Digits.size() > static_cast<std::size_t>(P)) ++E;  // carried to 10^P
  while (Digits.back() == '0') Digits.pop_back();
  return {Digits, E, Raw.get_str()};
}

// The general format's text of a decimal form, written from its rules.
std::u16string Written(bool Negative, const ExactDecimal& D, int P) {
  std::string Text = Negative ? "-" : "";
  const long E = D.Exponent;
  if (E > P || E < -3) {
    Text += D.Digits.substr(0, 1);
    if (D.Digits.size() > 1) Text += "." + D.Digits.substr(1);
    const long X = E - 1;
    const std::string Magnitude = std::to_string(X < 0 ? -X : X);
    Text += std::string("E") + (X < 0 ? "-" : "") + (Magnitude.size() < 2 ? "0" : "") + Magnitude;
  } else if (E >= 1) {
    const auto Integer = static_cast<std::size_t>(E);
    std::string Padded = D.Digits;
    if (Padded.size() < Integer) Padded.append(Integer - Padded.size(), '0');
    Text += Padded.substr(0, Integer);
    if (Padded.size() > Integer) Text += "." + Padded.substr(Integer);
  } else {
    Text += "0." + std::string(static_cast<std::size_t>(-E), '0') + D.Digits;
  }
  return std::u16string(Text.begin(), Text.end());
}

// Digits P+1 to 18 are 4 then nines, or 5 then zeros: the 18-digit form may lie on
// either side of the half.
bool NearTheHalf(const std::string& Raw18, int P) {
  const std::string Tail = Raw18.substr(static_cast<std::size_t>(P));
  return Tail == "4" + std::string(Tail.size() - 1, '9') || Tail == "5" + std::string(Tail.size() - 1, '0');
}

void ExpectExactlyRounded(double V) {
  for (int P = 2; P <= 17; ++P) {
    const ExactDecimal Exact = RoundedExactly(abs(ExactValue(V)), P, V);
    const std::u16string Text = FormatGeneral(V, P, 2, WithSeparator(u'.'));
    const std::u16string Expected = Written(std::signbit(V), Exact, P);
    if (Text != Expected && !NearTheHalf(Exact.Raw18, P)) {
      ADD_FAILURE() << std::hexfloat << V << " P=" << P << ": " << ::testing::PrintToString(Text) << " instead of "
                    << ::testing::PrintToString(Expected);
      return;
    }
  }
}

// Around each power of ten the decimal exponent changes and its estimate is corrected.
TEST(FormatGeneralExact, RoundsTheDoublesAroundEachPowerOfTen) {
  for (int N = -323; N <= 308; ++N) {
    const double Nearest = std::strtod(("1e" + std::to_string(N)).c_str(), nullptr);
    for (double V : {std::nextafter(Nearest, 0.0), Nearest, std::nextafter(Nearest, 2 * Nearest)}) ExpectExactlyRounded(V);
  }
}

// Doubles over the whole range, and short binary fractions, among which the exact
// ties of the rounding lie.
TEST(FormatGeneralExact, RoundsTheExactValueHalfAwayFromZero) {
  std::mt19937_64 Random(151226);
  for (int I = 0; I < 20000; ++I) {
    const double V = std::bit_cast<double>(Random());
    if (std::isfinite(V) && V != 0.0) ExpectExactlyRounded(V);
  }
  for (int I = 0; I < 20000; ++I) {
    const auto Numerator = static_cast<double>(Random() % (1U << 24));
    const int Shift = static_cast<int>(Random() % 24);
    const double V = std::ldexp(Numerator, -Shift) * (I % 2 == 0 ? 1.0 : -1.0);
    if (V != 0.0) ExpectExactlyRounded(V);
  }
}

}  // namespace
}  // namespace lorvanta
