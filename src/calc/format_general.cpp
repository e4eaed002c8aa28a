#include <algorithm>
#include <cmath>
#include <cstdint>

#include "calc/calc.h"
#include "calc/power_tables.h"
#include "platform/fp_environment.h"

namespace lorvanta {
namespace {

constexpr int kRawDigits = 18;
constexpr std::int16_t kInfinityExponent = 32767;
constexpr std::int16_t kNanExponent = -32768;
// floor(E2 * 19728 / 65536) estimates floor(E2 * log10 2): 19728 / 65536 = 0.30102539...
constexpr int kLog10Of2Times65536 = 19728;
constexpr long double kTenTo18 = 1e18L;

// The decimal form of a value: magnitude 0.d1d2d3... * 10^Exponent.
struct TDecimalForm {
  bool Negative = false;
  std::int16_t Exponent = 0;
  int DigitCount = 0;  // 0 to 18; neither the first nor the last digit is '0'
  char16_t Digits[kRawDigits] = {};
};

TDecimalForm ToDecimalForm(double Value, int Precision) {
  TDecimalForm Form;
  if (Value == 0.0) return Form;
  if (std::isnan(Value)) {
    Form.Exponent = kNanExponent;
    return Form;
  }
  Form.Negative = std::signbit(Value);
  if (std::isinf(Value)) {
    Form.Exponent = kInfinityExponent;
    return Form;
  }

  const long double Magnitude = std::fabs(static_cast<long double>(Value));
  const int E2 = std::ilogb(Value);  // exact for subnormal doubles too
  int E = ((E2 * kLog10Of2Times65536) >> 16) + 1;
  if (Magnitude < ScaleByPowerOfTen(1.0L, E - 1)) --E;

  long double X = std::rint(ScaleByPowerOfTen(Magnitude, kRawDigits - E));
  if (X >= kTenTo18) {
    // E was one too low (or the magnitude rounded up to 10^18): one more rounding.
    X = X / 10.0L;
    ++E;
  }
  auto S = static_cast<std::uint64_t>(std::rint(X));
  char16_t Raw[kRawDigits];
  for (int I = kRawDigits - 1; I >= 0; --I, S /= 10) Raw[I] = static_cast<char16_t>(u'0' + S % 10);

  int Count = kRawDigits;
  if (Precision < kRawDigits) {
    Count = Precision;
    if (Raw[Precision] >= u'5') {
      // Half away from zero, decided by the first dropped digit alone.
      int I = Precision - 1;
      while (I >= 0 && Raw[I] == u'9') --I;
      if (I < 0) {
        Raw[0] = u'1';
        Count = 1;
        ++E;
      } else {
        ++Raw[I];
        Count = I + 1;
      }
    }
  }
  while (Count > 0 && Raw[Count - 1] == u'0') --Count;

  Form.Exponent = static_cast<std::int16_t>(E);
  Form.DigitCount = Count;
  std::copy(Raw, Raw + Count, Form.Digits);
  return Form;
}

std::u16string ToText(const TDecimalForm& Form, int Precision, int ExponentWidth, char16_t Separator) {
  std::u16string Text;
  if (Form.Exponent == kInfinityExponent) return Form.Negative ? u"-INF" : u"INF";
  if (Form.Exponent == kNanExponent) return u"NAN";
  if (Form.Negative) Text += u'-';

  const int E = Form.Exponent;
  const std::u16string_view Digits(Form.Digits, static_cast<std::size_t>(Form.DigitCount));
  if (E > Precision || E < -3) {
    Text += Digits[0];
    if (Digits.size() > 1) {
      Text += Separator;
      Text += Digits.substr(1);
    }
    Text += u'E';
    int X = E - 1;
    if (X < 0) {
      Text += u'-';
      X = -X;
    }
    char16_t ExponentText[5];
    int Width = 0;
    do {
      ExponentText[Width++] = static_cast<char16_t>(u'0' + X % 10);
      X /= 10;
    } while (X != 0);
    for (int I = Width; I < ExponentWidth; ++I) Text += u'0';
    while (Width > 0) Text += ExponentText[--Width];
  } else if (E >= 1) {
    const auto IntegerDigits = static_cast<std::size_t>(E);
    Text += Digits.substr(0, IntegerDigits);
    if (Digits.size() < IntegerDigits) Text.append(IntegerDigits - Digits.size(), u'0');
    if (Digits.size() > IntegerDigits) {
      Text += Separator;
      Text += Digits.substr(IntegerDigits);
    }
  } else {
    Text += u'0';
    if (!Digits.empty()) {
      Text += Separator;
      Text.append(static_cast<std::size_t>(-E), u'0');
      Text += Digits;
    }
  }
  return Text;
}

}  // namespace

std::u16string FormatGeneral(double Value, int Precision, int ExponentDigits, const TFormatSettings& Settings) {
  const char16_t Separator = Settings.DecimalSeparator;
  const ScopedCalculationFpEnvironment Environment;
  const int P = std::clamp(Precision, 2, kRawDigits);
  const int W = ExponentDigits >= 0 && ExponentDigits <= 4 ? ExponentDigits : 0;
  return ToText(ToDecimalForm(Value, P), P, W, Separator);
}

}  // namespace lorvanta
