#include <cmath>
#include <cstdint>

#include "calc/calc.h"
#include "calc/power_tables.h"
#include "platform/fp_environment.h"

namespace lorvanta {
namespace {

// The exponent's digits are read while their running value stays below this.
constexpr int kExponentReadLimit = 500;
// The scaling factors reach 10^5119 at most: from this decimal exponent down the value
// is zero whatever its digits, even where digits and exponent together would lie in range.
constexpr std::int64_t kZeroDecimalExponent = -5120;

constexpr char16_t kBlank = u' ';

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
  const ScopedCalculationFpEnvironment Environment;

  // The text ends at its end or at its first NUL; At() gives 0 for both.
  std::size_t I = 0;
  auto At = [&](std::size_t Index) -> char16_t { return Index < Text.size() ? Text[Index] : u'\0'; };

  while (At(I) == kBlank) ++I;
  const bool Negative = At(I) == u'-';
  if (At(I) == u'-' || At(I) == u'+') ++I;

  long double V = 0.0L;
  std::int64_t Digits = 0;
  std::int64_t FractionDigits = 0;
  for (; IsDigit(At(I)); ++I, ++Digits) {
    V = V * 10.0L;
    V = V + static_cast<long double>(At(I) - u'0');
  }
  if (At(I) == Separator && Separator != u'\0') {
    for (++I; IsDigit(At(I)); ++I, ++Digits, ++FractionDigits) {
      V = V * 10.0L;
      V = V + static_cast<long double>(At(I) - u'0');
    }
  }
  if (Digits == 0) ThrowNotANumber(Text);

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

  // Overflow makes the value infinite, and no later step makes it finite again, so one
  // test after the digits and one after the scaling catch every overflowing operation.
  if (std::isinf(V)) ThrowNotANumber(Text);
  const std::int64_t K = Exponent - FractionDigits;
  if (K <= kZeroDecimalExponent) {
    V = 0.0L;
  } else if (K != 0) {
    V = ScaleByPowerOfTen(V, static_cast<int>(K));
    if (std::isinf(V)) ThrowNotANumber(Text);
  }
  return Negative ? -V : V;
}

}  // namespace lorvanta
