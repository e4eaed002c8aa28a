#pragma once
// A second, independent model of the calculation, for tests and fuzzers only.
//
// Every value is an exact rational (GMP). Each operation of the calculation is carried
// out exactly and the result is then rounded by an explicit rounding function to the
// format the operation works in, so the model follows the stated roundings one by one
// without touching the floating-point unit:
//
//   RoundToExtended(mpq_class(1, 3)).Value == 0xAAAAAAAAAAAAAAABp-65    (one third)
//   RoundToExtended(mpq_class(1, 2) << -16445).Value == 0               (tie to even: 0)
//   RoundToDouble(mpq_class(1) << 1024).Overflow == true
//   ReferenceParseDecimal(u"7e29", Dot) == 0x8D5D26DC4FE1EA68p+36L  (one unit below nearest)
//   ReferenceFormatGeneral(99999.5, 5, 2, Dot) == u"1E05"
//   ReferenceCenterPPM(u"150.0", u"37.8", u"0.0", u"150.2", Dot).Text == u"1295.5"

#include <gmpxx.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/format_settings.h"

namespace lorvanta::reference {

// An exact rational rounded to a binary format: to nearest, ties to even, with gradual
// underflow to subnormals and zero. Overflow is set when the rounded magnitude is
// 2^MaxExponent or more (MaxExponent 16384 for extended, 1024 for double); Value is
// then the rounded number as if the exponent were unbounded.
struct Rounded {
  mpq_class Value;
  bool Overflow = false;
};

// x87 extended: 64-bit significand, normal down to 2^-16382, subnormal down to 2^-16445.
Rounded RoundToExtended(const mpq_class& Exact);
// IEEE double: 53-bit significand, normal down to 2^-1022, subnormal down to 2^-1074.
Rounded RoundToDouble(const mpq_class& Exact);

// Exact conversions between the formats' bit patterns and rationals. The To* functions
// take a value that the format holds exactly (as the Round* functions give it) and a
// sign for a zero; the From* functions take finite values.
long double ToLongDouble(const mpq_class& Value, bool NegativeZero = false);
double ToDouble(const mpq_class& Value, bool NegativeZero = false);
mpq_class FromLongDouble(long double Value);
mpq_class FromDouble(double Value);

// The number reading; no value for a text that is not a number or whose value overflows.
std::optional<long double> ReferenceParseDecimal(std::u16string_view Text, const TFormatSettings& Settings);

// The general-format writing.
std::u16string ReferenceFormatGeneral(double Value, int Precision, int ExponentDigits,
                                      const TFormatSettings& Settings);

// The whole calculation: the result text, or the kind of the first failure.
enum class CenterPPMOutcome { Text, ConvertError, Overflow, ZeroDivide, InvalidOp };
struct CenterPPMResult {
  CenterPPMOutcome Kind = CenterPPMOutcome::Text;
  std::u16string Text;  // only for CenterPPMOutcome::Text
};
CenterPPMResult ReferenceCenterPPM(std::u16string_view RefOmega0, std::u16string_view RefValue,
                                   std::u16string_view RefShift, std::u16string_view ObsOmega0,
                                   const TFormatSettings& Settings);

}  // namespace lorvanta::reference
