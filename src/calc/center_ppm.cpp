#include <cmath>

#include "calc/calc.h"
#include "platform/core/fp_environment.h"

namespace lorvanta {
namespace {

// ppm: parts per 10^6; exact in every format.
constexpr long double kMillion = 1000000.0L;

// Every value is kept as a double: the store rounds once, and a value beyond the
// double range is an overflow.
double Store(long double Value) {
  const auto Stored = static_cast<double>(Value);
  if (std::isinf(Stored)) throw EOverflow(u"浮動小数点数のオーバーフロー");
  return Stored;
}

// A zero divisor is caught by testing it, as the floating-point unit would report it:
// 0/0 is an invalid operation, anything else over 0 a division by zero.
long double Divide(long double Dividend, long double Divisor) {
  if (Divisor == 0.0L) {
    if (Dividend == 0.0L) throw EInvalidOp(u"無効な浮動小数点演算");
    throw EZeroDivide(u"0 による浮動小数点数除算");
  }
  return Dividend / Divisor;
}

}  // namespace

std::u16string ComputeCenterPPM(std::u16string_view RefOmega0, std::u16string_view RefValue,
                                std::u16string_view RefShift, std::u16string_view ObsOmega0,
                                const TFormatSettings& Settings) {
  // The caller's rounding, precision or unmasked traps would change the result or
  // turn an overflow into a trap; the calculation is defined in its own environment.
  const ScopedCalculationFpEnvironment Environment;
  const double A = Store(ParseDecimal(RefOmega0, Settings));
  const double B = Store(ParseDecimal(RefValue, Settings));
  const double C = Store(ParseDecimal(RefShift, Settings));
  // The reference signal's frequency, a (1 + b/10^6), in units of 10^-6 MHz ...
  const double N = Store(A * kMillion + static_cast<long double>(B) * A);
  // ... divided by (1 + c/10^6): the frequency of 0 ppm, in MHz.
  const double E = Store(Divide(N, kMillion + C));
  // The measurement's carrier is read only once the frequency of 0 ppm stands.
  const double F = Store(ParseDecimal(ObsOmega0, Settings));
  const double R = Store(Divide((F - static_cast<long double>(E)) * kMillion, E));
  return FormatGeneral(R, 5, 2, Settings);
}

}  // namespace lorvanta
