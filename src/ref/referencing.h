#pragma once
// The calculations of lorvanta-ref, with failures that name the field and the cause.
//
// The texts are those of the window's fields, in UTF-8, read with the decimal separator of
// Settings: A = RefOmega0 (reference carrier, MHz), B = RefValue (offset of the
// reference signal from it, ppm), C = RefShift (the reference signal's known shift,
// ppm), F = ObsOmega0 (a measurement's carrier, MHz).
//
// The frequency of 0 ppm and the shift of F are those of the window, step by step:
//   a, b, c   read and stored as doubles
//   n = a * 10^6 + b * a                     stored as a double
//   e = n / (10^6 + c)                       stored as a double    [MHz]
//   f         read and stored as a double
//   r = (f - e) * 10^6 / e                   stored as a double    [ppm]
// each operation in the x87 extended format (64-bit significand, to nearest, ties to
// even), rounded to a double at each store. The first failing step raises, with the
// class the window's calculation raises there and a message in words:
//   EConvertError  "RefShift: '1,5' is not a number with the decimal separator '.'"
//   EOverflow      "RefOmega0: '1e309' is beyond the range of a double",
//                  "overflow: the frequency of 0 ppm is beyond the range of a double"
//   EZeroDivide    "division by zero: the reference shift is -1000000 ppm"
//   EInvalidOp     "invalid operation 0/0: the measurement carrier is 0 MHz and the
//                  reference carrier is 0 MHz"

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/format_settings.h"
#include "ref/xi_table.h"

namespace lorvanta::ref {

struct ShiftResult {
  std::u16string Shift;  // exactly the window's result text
  double ZeroFrequency;  // e, MHz
  double ShiftPpm;       // r, the value Shift writes
};

// A, B, C, F. The steps are those of the calculation library's ComputeCenterPPM, the
// window's own call, and r is written as it writes it (FormatGeneral, 5 digits,
// exponent 2): the text and the failing step are the window's (the tests compare them).
//   {"150.0", "37.8", "0.0", "150.2"} -> {u"1295.5", 150.00567, 1295.48...}
ShiftResult ReferenceShift(const std::array<std::string_view, 4>& Texts, const TFormatSettings& Settings);

struct IndirectResult {
  double ZeroFrequency;                 // of the nucleus, MHz
  std::optional<std::u16string> Shift;  // of its carrier F, when F is given
  std::optional<double> ShiftPpm;       // the value Shift writes
};

// Indirect referencing on the unified scale: from A, B, C of a 1H reference on the
// scale of Nucleus (its 1H row is Hydrogen), the frequency of 0 ppm of Nucleus
//   v = e * Xi(Nucleus) / Xi(1H)                     stored as a double
// with e from the steps above and both ratios as the table has read them from their
// published texts (XiRatio::Xi: for the table's short texts the nearest extended
// value), the product first, then the quotient, in
// extended precision. Given F, the shift of that carrier is the window's last steps
// with v as the frequency of 0 ppm,
//   r = (f - v) * 10^6 / v                           stored as a double
// written as the window writes its result (FormatGeneral, 5 digits, exponent 2).
// The window given v as reference carrier, offset 0 and shift 0 would compute the same
// formula, but would round v twice more on the way, through n = v * 10^6 and e = n / 10^6.
// Without F, v is the result, and a v that is not positive fails (Exception), naming
// what makes it so: "the 13C frequency of 0 ppm is not positive: the reference carrier
// is 0 MHz", "... the reference shift is below -1000000 ppm".
//   13C tms, {"400.13", "0", "0"} -> v = 100.612768526 (400.13 * 25.145020 / 100)
IndirectResult IndirectReference(const XiRatio& Nucleus, const XiRatio& Hydrogen,
                                 const std::array<std::string_view, 3>& Reference,
                                 std::optional<std::string_view> Carrier, const TFormatSettings& Settings);

// UTF-8 text between single quotes for a message, its control characters (C0, DEL and
// C1) shown as \xHH so that the message keeps to its one line and a terminal does not
// act on them: "1\t5" -> "'1\x095'", "1\u0085" -> "'1\x85'". A text of more than 64
// characters shows its first 64, an ellipsis and how many it holds, so that a message
// stays short whatever the line: 100 x's -> "'xxx...x\u2026' (100 characters)".
std::string Quoted(std::string_view Text);

// A frequency written with 12 significant digits, trailing zeros kept, correctly
// rounded, and the decimal separator of Settings: fixed notation from 0.0001 up to
// 10^12, scientific otherwise, written like the window's result ("E", a minus sign
// only, at least two exponent digits). Zero is written without a sign.
//   150.00567 -> "150.005670000"   100.612768526 -> "100.612768526"
//   0.000012345 -> "1.23450000000E-05"     0x1p-1074 -> "4.94065645841E-324"
// The same text whatever floating-point environment the caller has set (flush to zero
// and denormals are zero included); the caller's environment is left as it was, with
// every flag clear.
std::u16string FormatFrequency(double Value, const TFormatSettings& Settings);

}  // namespace lorvanta::ref
