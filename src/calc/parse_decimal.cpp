#include <cstdint>

#include "calc/calc.h"
#include "calc/extended_arithmetic.h"
#include "platform/fp_environment.h"

namespace lorvanta {
namespace {

// The exponent's digits are read while their running value stays below this.
constexpr int kExponentReadLimit = 500;
// The scaling factors reach 10^5119 at most: from this decimal exponent down the value
// is zero whatever its digits, even where digits and exponent together would lie in range.
constexpr std::int64_t kZeroDecimalExponent = -5120;

constexpr char16_t kBlank = u' ';

// 19 digits stay below 10^19 < 2^64.
constexpr std::int64_t kExactDigits = 19;
constexpr extended::Value kTen = extended::FromInteger(10);

bool IsDigit(char16_t C) { return C >= u'0' && C <= u'9'; }

[[noreturn]] void ThrowNotANumber(std::u16string_view Text) {
  std::u16string Message;
  Message.reserve(Text.size() + 20);
  Message += u'\'';
  Message += Text;
  Message += u"' は浮動小数点数ではありません";
  throw EConvertError(std::move(Message));
}

}  // namespace

long double ParseDecimal(std::u16string_view Text, const TFormatSettings& Settings) {
  const char16_t Separator = Settings.DecimalSeparator;
  // The arithmetic is done in integers, so no floating-point instruction runs and the
  // caller's control words stay as they are; the caller's flags are cleared on return.
  const FpExceptionFlagsClearedOnExit ClearFlags;

  // The text ends at its end or at its first NUL; At() gives 0 for both.
  std::size_t I = 0;
  auto At = [&](std::size_t Index) -> char16_t { return Index < Text.size() ? Text[Index] : u'\0'; };

  while (At(I) == kBlank) ++I;
  const bool Negative = At(I) == u'-';
  if (At(I) == u'-' || At(I) == u'+') ++I;

  // V = V * 10 + digit is exact in 64-bit integers for the first 19 digits; after them
  // each of the two operations is rounded.
  std::uint64_t Leading = 0;
  extended::Value V;
  bool Overflow = false;
  std::int64_t Digits = 0;
  std::int64_t FractionDigits = 0;
  auto Take = [&](char16_t Digit) {
    const auto D = static_cast<unsigned>(Digit - u'0');
    if (Digits < kExactDigits) {
      Leading = Leading * 10 + D;
      return;
    }
    if (Digits == kExactDigits) V = extended::FromInteger(Leading);
    if (Overflow) return;  // the text fails anyway; no exponent may grow without bound
    V = extended::AddDigit(extended::Multiply(V, kTen, Overflow), D, Overflow);
  };
  for (; IsDigit(At(I)); ++I, ++Digits) Take(At(I));
  if (At(I) == Separator && Separator != u'\0') {
    for (++I; IsDigit(At(I)); ++I, ++Digits, ++FractionDigits) Take(At(I));
  }
  if (Digits == 0) ThrowNotANumber(Text);
  if (Digits <= kExactDigits) V = extended::FromInteger(Leading);

  int Exponent = 0;
  if (At(I) == u'E' || At(I) == u'e') {
    ++I;
    const bool NegativeExponent = At(I) == u'-';
    if (At(I) == u'-' || At(I) == u'+') ++I;
    if (!IsDigit(At(I))) ThrowNotANumber(Text);
    while (IsDigit(At(I)) && Exponent < kExponentReadLimit) {
      Exponent = Exponent * 10 + (At(I) - u'0');
      ++I;
    }
    if (NegativeExponent) Exponent = -Exponent;
  }
  while (At(I) == kBlank) ++I;
  if (At(I) != u'\0') ThrowNotANumber(Text);

  const std::int64_t K = Exponent - FractionDigits;
  if (K <= kZeroDecimalExponent) {
    V = {};
  } else if (K != 0) {
    V = extended::ScaleByPowerOfTen(V, static_cast<int>(K), Overflow);
  }
  // An overflow anywhere fails, even where the scaling would have come back into range.
  if (Overflow) ThrowNotANumber(Text);
  return extended::ToLongDouble(V, Negative);
}

}  // namespace lorvanta
