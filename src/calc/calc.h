#pragma once
// Lorvanta's calculation: chemical-shift referencing from four field texts.
//
// Given a reference measurement with carrier a (MHz), in which a signal of known
// shift c (ppm) appeared at offset b (ppm) from the carrier, the frequency of 0 ppm is
//   e = (a * 10^6 + b * a) / (10^6 + c)                         [MHz]
// and the carrier f (MHz) of another measurement lies at the shift
//   r = (f - e) * 10^6 / e                                        [ppm].
//
// Every number is read, computed and written in the x87 80-bit extended format
// (64-bit significand, round to nearest, ties to even) and rounded to a double each
// time it is stored, so results are reproducible to the last bit:
//
//   TFormatSettings Dot;                                // DecimalSeparator '.'
//   ComputeCenterPPM(u"150.0", u"37.8", u"0.0", u"150.2", Dot)   == u"1295.5"
//   ComputeCenterPPM(u"100.0", u"-1.5", u"2.0", u"100.0005", Dot) == u"8.5"
//   ParseDecimal(u"  12.5 ", Dot)                        == 12.5L
//   FormatGeneral(99999.5, 5, 2, Dot)                    == u"1E05"
//
// Failures are exceptions of the platform's tree (platform/core/exception.h).
//
// Each call below runs in the calculation's floating-point environment whatever the
// caller has set and leaves the caller's environment as it was, with every exception
// flag clear. Switching the environment and clearing the flags costs more than reading
// a short number, so a caller that makes many calls in a row holds the environment once
// for all of them with the scope object ScopedCalculationFpEnvironment
// (platform/core/fp_environment.h, installed beside this header): under it the calls skip
// their own switch, and give the same results and failures. The caller's environment
// comes back, with every flag clear, when the scope ends.
//
//   {
//     const lorvanta::ScopedCalculationFpEnvironment Batch;
//     for (const Line& Each : Lines) Shifts.push_back(lorvanta::ComputeCenterPPM(Each.A, ..., Dot));
//   }

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/exception.h"
#include "platform/core/format_settings.h"

namespace lorvanta {

// Reads a decimal number in plain or scientific notation.
//
// Syntax, on the text up to its end or its first NUL:
//   blank* [+|-] digit* [sep digit*] [(E|e) [+|-] digit+] blank*
// with at least one digit before the exponent; blank is U+0020 only, digit is 0-9
// only, sep is Settings.DecimalSeparator. Exponent digits are read until their
// running value reaches 500 or more, so an exponent's magnitude is at most 4999
// ("1e5000" leaves its last 0 unread and fails).
//
// Value: digits are accumulated as V = V*10 + d, each operation rounded to 64 bits;
// V is then scaled by 10^k (k = exponent - fraction digits) with up to three factors
// from fixed tables of powers of ten, each step rounded. Gradual underflow to
// subnormals and zero is no failure; k <= -5120 gives zero at once. Any overflow
// (2^16384 or more) fails, even when later scaling would bring the value back.
//
//   "1."  -> 1        ".5" -> 0.5      "-0" -> -0       "1E+05" -> 100000
//   "1e-4999" -> 0    "7e29" -> one unit in the last place below the nearest value
//   "", "-", "1,5" (with '.'), "1e5000", "1.19e4932", "INF" -> EConvertError
//
// Never returns an infinity or NaN. The extended arithmetic is done in integers, so the
// result is the same whatever rounding, precision or traps the caller has set, and the
// call leaves the caller's control words as they are and every exception flag clear.
// Raises EConvertError with "'<Text>' は浮動小数点数ではありません", Text whole.
long double ParseDecimal(std::u16string_view Text, const TFormatSettings& Settings);

// ParseDecimal of UTF-8 bytes: the value ParseDecimal gives for the text they decode to
// (each malformed sequence as U+FFFD), or nothing where it raises. The bytes are read
// where they lie, so a text of any length costs no memory; the same floating-point
// contract holds.
//   TryParseDecimalUtf8("  12.5 ", Dot) == 12.5L     TryParseDecimalUtf8("1,5", Dot) == std::nullopt
//   TryParseDecimalUtf8("1\u066B5", Settings with DecimalSeparator U+066B) == 1.5L
std::optional<long double> TryParseDecimalUtf8(std::string_view Bytes, const TFormatSettings& Settings);

// Writes a double in the general format: rounded half away from zero to Precision
// significant digits (clamped to 2..18) from an 18-digit decimal form, trailing zeros
// removed, fixed notation when the rounded decimal exponent E (value = 0.d1d2.. * 10^E)
// satisfies -3 <= E <= Precision, scientific otherwise with at least ExponentDigits
// exponent digits (0..4; any other value counts as 0) and no plus sign.
//
//   FormatGeneral(-1332.05, 5, 2, Dot)  == u"-1332"      FormatGeneral(1e100, 5, 2, Dot) == u"1E100"
//   FormatGeneral(0.0000123, 5, 2, Dot) == u"1.23E-05"   FormatGeneral(-0.0, 5, 2, Dot)  == u"0"
//   FormatGeneral(0.1, 18, 2, Dot)      == u"0.100000000000000006"
//   infinities and NaN give "INF", "-INF", "NAN".
//
// Never fails; the result is at most 25 characters (26 with ExponentDigits 4, as in
// -2.22507385850720138E-0308).
std::u16string FormatGeneral(double Value, int Precision, int ExponentDigits, const TFormatSettings& Settings);

// The whole calculation: reads a, b, c, computes n and e, reads f, computes r and
// writes it with FormatGeneral(r, 5, 2, Settings). Each value is stored as a double.
// Raises, at the first failing step:
//   EConvertError  a text that does not read (ParseDecimal);
//   EOverflow      a value beyond the double range when stored (a, b, c, n, e, f or r);
//   EZeroDivide    a divisor of zero with a dividend other than zero (c = -10^6, e = 0);
//   EInvalidOp     0/0.
// Runs in the calculation's floating-point environment whatever the caller has set,
// like ParseDecimal, and leaves the caller's environment as it was with all flags clear.
std::u16string ComputeCenterPPM(std::u16string_view RefOmega0, std::u16string_view RefValue,
                                std::u16string_view RefShift, std::u16string_view ObsOmega0,
                                const TFormatSettings& Settings);

// Keystroke decisions of the numeric fields. Each takes one typed UTF-16 code unit and
// gives the character the field keeps: the same one when accepted, 0 when discarded.
// They test exact codes and consult no locale: the comma, "e", "+" and blanks are
// discarded even where the decimal separator is a comma.
inline constexpr char16_t kBackspaceKey = 8;
inline constexpr char16_t kEnterKey = 13;

// Reference carrier, offset and shift: Backspace, "-", "." and 0-9.
char16_t FilterReferenceFieldKey(char16_t Key) noexcept;
// Measurement carrier: Enter (which also starts the calculation), Backspace, "." and 0-9.
char16_t FilterObservationFieldKey(char16_t Key) noexcept;
// Result: nothing is typed into it, not even Backspace.
char16_t FilterResultFieldKey(char16_t Key) noexcept;

}  // namespace lorvanta
