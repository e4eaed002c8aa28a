#include <algorithm>
#include <cstdint>
#include <cstring>

#include "calc/calc.h"
#include "calc/extended_arithmetic.h"

namespace lorvanta {
namespace {

constexpr int kRawDigits = 18;
constexpr std::int16_t kInfinityExponent = 32767;
constexpr std::int16_t kNanExponent = -32768;
// floor(E2 * 19728 / 65536) estimates floor(E2 * log10 2): 19728 / 65536 = 0.30102539...
constexpr int kLog10Of2Times65536 = 19728;
constexpr std::uint64_t kTenTo18 = 1000000000000000000;
constexpr extended::Value kOne = extended::FromInteger(1);

// The decimal form of a value: magnitude 0.d1d2d3... * 10^Exponent.
struct TDecimalForm {
  bool Negative = false;
  std::int16_t Exponent = 0;
  int DigitCount = 0;  // 0 to 18; neither the first nor the last digit is '0'
  char16_t Digits[kRawDigits] = {};
};

TDecimalForm ToDecimalForm(double Value, int Precision) {
  // Read from the bits, and computed in integers: no floating-point flag is raised.
  std::uint64_t Bits;
  std::memcpy(&Bits, &Value, sizeof Bits);
  const std::uint64_t Fraction = Bits & ((std::uint64_t{1} << 52) - 1);
  const auto BiasedExponent = static_cast<int>((Bits >> 52) & 0x7FF);
  TDecimalForm Form;
  if (BiasedExponent == 0 && Fraction == 0) return Form;
  if (BiasedExponent == 0x7FF) {
    if (Fraction != 0) {
      Form.Exponent = kNanExponent;
      return Form;
    }
    Form.Negative = (Bits >> 63) != 0;
    Form.Exponent = kInfinityExponent;
    return Form;
  }
  Form.Negative = (Bits >> 63) != 0;

  // A double converts exactly; a subnormal one becomes a normal extended value.
  const extended::Value Magnitude = extended::Normalized(
      BiasedExponent == 0 ? extended::Value{Fraction, -1074} : extended::Value{Fraction | (std::uint64_t{1} << 52), BiasedExponent - 1075});
  const int E2 = Magnitude.Exponent + 63;
  int E = ((E2 * kLog10Of2Times65536) >> 16) + 1;
  bool Overflow = false;  // the scaled magnitudes stay far inside the range
  if (extended::Less(Magnitude, extended::ScaleByPowerOfTen(kOne, E - 1, Overflow))) --E;

  std::uint64_t X = extended::RoundToInteger(extended::ScaleByPowerOfTen(Magnitude, kRawDigits - E, Overflow));
  if (X >= kTenTo18) {
    // E was one too low (or the magnitude rounded up to 10^18): one more rounding.
    X = extended::RoundToInteger(extended::Divide(extended::FromInteger(X), extended::kSmallFactors[1], Overflow));
    ++E;
  }
  // The 18 digits of S = X, as two independent runs of nine, written where they stay.
  char16_t* const Raw = Form.Digits;
  auto High = static_cast<std::uint32_t>(X / 1000000000);
  auto Low = static_cast<std::uint32_t>(X % 1000000000);
  for (int I = 8; I >= 0; --I, High /= 10, Low /= 10) {
    Raw[I] = static_cast<char16_t>(u'0' + High % 10);
    Raw[I + 9] = static_cast<char16_t>(u'0' + Low % 10);
  }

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
  return Form;
}

// The text in place: sign, 18 digits, separator, "E-" and four exponent digits at most.
class TextBuffer {
public:
  void operator+=(char16_t C) { text_[size_++] = C; }
  void operator+=(std::u16string_view Part) {
    for (const char16_t C : Part) text_[size_++] = C;
  }
  void append(std::size_t Count, char16_t C) {
    for (; Count > 0; --Count) text_[size_++] = C;
  }
  std::u16string Text() const { return {text_, size_}; }

private:
  char16_t text_[26];
  std::size_t size_ = 0;
};

std::u16string ToText(const TDecimalForm& Form, int Precision, int ExponentWidth, char16_t Separator) {
  TextBuffer Text;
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
  return Text.Text();
}

}  // namespace

std::u16string FormatGeneral(double Value, int Precision, int ExponentDigits, const TFormatSettings& Settings) {
  const char16_t Separator = Settings.DecimalSeparator;
  const int P = std::clamp(Precision, 2, kRawDigits);
  const int W = ExponentDigits >= 0 && ExponentDigits <= 4 ? ExponentDigits : 0;
  return ToText(ToDecimalForm(Value, P), P, W, Separator);
}

}  // namespace lorvanta
