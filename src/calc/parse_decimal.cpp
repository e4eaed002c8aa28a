#include <bit>
#include <cstdint>
#include <optional>

#include "calc/calc.h"
#include "calc/extended_arithmetic.h"
#include "platform/core/fp_environment.h"

namespace lorvanta {
namespace {

// The exponent's digits are read while their running value stays below this.
constexpr int kExponentReadLimit = 500;
// The scaling factors reach 10^5119 at most: from this decimal exponent down the value
// is zero whatever its digits, even where digits and exponent together would lie in range.
constexpr std::int64_t kZeroDecimalExponent = -5120;

constexpr char kBlank = ' ';

// 19 digits stay below 10^19 < 2^64.
constexpr std::int64_t kExactDigits = 19;
// Up to this decimal exponent's magnitude the scaling is one factor of the first table.
constexpr std::int64_t kOneFactor = 31;
constexpr extended::Value kTen = extended::FromInteger(10);
constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;

template <class Char>
bool IsDigit(Char C) {
  return C >= '0' && C <= '9';
}

[[noreturn]] void ThrowNotANumber(std::u16string_view Text) {
  std::u16string Message;
  Message.reserve(Text.size() + 20);
  Message += u'\'';
  Message += Text;
  Message += u"' は浮動小数点数ではありません";
  throw EConvertError(std::move(Message));
}

// The digits from the 20th on: V = V * 10 + digit, each of the two operations rounded.
struct RoundedDigits {
  extended::Value V;
  bool Overflow = false;

  // Takes the digits from P on, counting them in Digits, and gives the first character
  // that is not one. Kept out of line, away from the common short texts.
  template <class Char>
  [[gnu::noinline]] const Char* Take(const Char* P, const Char* End, std::uint64_t Leading,
                                     std::int64_t& Digits) noexcept {
    for (; P != End && IsDigit(*P); ++P, ++Digits) {
      if (Digits == kExactDigits) V = extended::FromInteger(Leading);
      if (Overflow) continue;  // the text fails anyway; no exponent may grow without bound
      V = extended::AddDigit(extended::Multiply(V, kTen, Overflow), static_cast<unsigned>(*P - '0'), Overflow);
    }
    return P;
  }
};

// One unit in the last place more.
extended::Value RoundedUp(std::uint64_t Significand, int Exponent) noexcept {
  if (++Significand == 0) return {kHalf, Exponent + 1};  // carried out of 64 bits
  return {Significand, Exponent};
}

// Leading * 10^K for Leading below 10^19 and K within +-31, where the scaling is one
// step: the exact integer times or over the table's 10^|K|, rounded once. The factors
// up to 10^27 are exact, so there the result is the extended value nearest to the
// decimal number. The value lies between 10^-31 and 10^50, far from overflow and from
// the subnormal range: the result is normal and needs no range test.
extended::Value ScaledOnce(std::uint64_t Leading, std::int64_t K) noexcept {
  if (Leading == 0) return {};
  const int Shift = std::countl_zero(Leading);
  const std::uint64_t N = Leading << Shift;  // bit 63 set, as is every factor's
  if (K >= 0) {
    const extended::Value& Factor = extended::kSmallFactors[static_cast<std::size_t>(K)].Factor;
    const unsigned __int128 Product = static_cast<unsigned __int128>(N) * Factor.Significand;  // 127 or 128 bits
    auto High = static_cast<std::uint64_t>(Product >> 64);
    auto Low = static_cast<std::uint64_t>(Product);
    int Exponent = Factor.Exponent - Shift + 64;
    if ((High >> 63) == 0) {
      High = High << 1 | Low >> 63;
      Low <<= 1;
      --Exponent;
    }
    // Low holds the bits below the last place: its top bit is worth half a unit.
    const bool Up = Low > kHalf || (Low == kHalf && (High & 1) != 0);
    return Up ? RoundedUp(High, Exponent) : extended::Value{High, Exponent};
  }
  const extended::Divisor& By = extended::kSmallFactors[static_cast<std::size_t>(-K)];
  const std::uint64_t D = By.Factor.Significand;
  const extended::SignificandQuotient Q = extended::DivideSignificand(N, By);
  // Rounded up when the remainder exceeds half the divisor. It never equals it: twice
  // the dividend, a multiple of 2^64, would then be an odd multiple of D, which holds
  // fewer than 64 factors of two.
  // Nor does it carry: the dividend is at most (D - 1/2) * 2^64, so the quotient stays
  // below 2^64 - 1/2.
  const bool Up = Q.Remainder > D - Q.Remainder;
  return {Q.Quotient + (Up ? 1 : 0), -Shift - By.Factor.Exponent - Q.Shift};
}

// Every other text, with more than 19 digits or a decimal exponent beyond +-31: scaled
// step by step with the table factors.
[[gnu::noinline]] extended::Value Scaled(extended::Value V, std::int64_t K, bool& Overflow) noexcept {
  if (K <= kZeroDecimalExponent) return {};
  return K == 0 ? V : extended::ScaleByPowerOfTen(V, static_cast<int>(K), Overflow);
}

// The text's separator as the reading meets it: one code unit of UTF-16 text, or the
// bytes of its UTF-8 form. Neither ever matches a NUL separator, nor in UTF-8 a lone
// surrogate, which no decoded text holds.
struct Utf16Separator {
  char16_t Unit;
  const char16_t* After(const char16_t* P, const char16_t* End) const noexcept {
    return P != End && *P == Unit && Unit != u'\0' ? P + 1 : nullptr;
  }
};

struct Utf8Separator {
  char Bytes[3] = {};
  std::ptrdiff_t Size = 0;  // 0: matches nothing
  explicit Utf8Separator(char16_t Unit) noexcept {
    const auto Byte = [](unsigned Value) { return static_cast<char>(static_cast<unsigned char>(Value)); };
    if (Unit == u'\0' || (Unit >= 0xD800 && Unit <= 0xDFFF)) return;
    if (Unit < 0x80) {
      Bytes[0] = Byte(Unit);
      Size = 1;
    } else if (Unit < 0x800) {
      Bytes[0] = Byte(0xC0u | Unit >> 6);
      Bytes[1] = Byte(0x80u | (Unit & 0x3Fu));
      Size = 2;
    } else {
      Bytes[0] = Byte(0xE0u | Unit >> 12);
      Bytes[1] = Byte(0x80u | ((Unit >> 6) & 0x3Fu));
      Bytes[2] = Byte(0x80u | (Unit & 0x3Fu));
      Size = 3;
    }
  }
  const char* After(const char* P, const char* End) const noexcept {
    if (Size == 0 || End - P < Size) return nullptr;
    for (std::ptrdiff_t I = 0; I < Size; ++I) {
      if (P[I] != Bytes[I]) return nullptr;
    }
    return P + Size;
  }
};

// The reading of P to End into Result, or false where the text is not a number. (In a
// std::optional the value would be stored by the x87 unit and loaded again on its way
// to the caller, a stall that cost a short text a tenth of its time.) Every character
// of the syntax but the separator is ASCII, and in UTF-8 an ASCII byte is always a
// character of its own while no byte of another character is ASCII: UTF-8 bytes read as
// the UTF-16 text they decode to would.
template <class Char, class Separator>
bool Read(const Char* P, const Char* const End, const Separator& DecimalSeparator, long double& Result) noexcept {
  // The text ends at End or at its first NUL. A NUL is no blank, sign, digit or exponent
  // letter, and never the separator, so only the last test has to tell it from the end.
  while (P != End && *P == kBlank) ++P;
  bool Negative = false;
  if (P != End && (*P == '-' || *P == '+')) {
    Negative = *P == '-';
    ++P;
  }
  // V = V * 10 + digit is exact in 64-bit integers for the first 19 digits, so their loop
  // stops at the 19th (Limit) and Rest takes any further ones.
  std::uint64_t Leading = 0;
  std::int64_t Digits = 0;
  RoundedDigits Rest;
  auto TakeDigits = [&] {
    const Char* const Start = P;
    const std::int64_t Room = Digits < kExactDigits ? kExactDigits - Digits : 0;
    const Char* const Limit = End - P > Room ? P + Room : End;
    for (; P != Limit && IsDigit(*P); ++P) Leading = Leading * 10 + static_cast<unsigned>(*P - '0');
    Digits += P - Start;
    if (P != End && IsDigit(*P)) P = Rest.Take(P, End, Leading, Digits);
  };
  TakeDigits();
  std::int64_t FractionDigits = 0;
  if (const Char* const AfterSeparator = DecimalSeparator.After(P, End)) {
    P = AfterSeparator;
    const std::int64_t IntegerDigits = Digits;
    TakeDigits();
    FractionDigits = Digits - IntegerDigits;
  }
  if (Digits == 0) return false;

  int Exponent = 0;
  if (P != End && (*P == 'E' || *P == 'e')) {
    ++P;
    bool NegativeExponent = false;
    if (P != End && (*P == '-' || *P == '+')) {
      NegativeExponent = *P == '-';
      ++P;
    }
    if (P == End || !IsDigit(*P)) return false;
    do {
      Exponent = Exponent * 10 + (*P - '0');
      ++P;
    } while (Exponent < kExponentReadLimit && P != End && IsDigit(*P));
    if (NegativeExponent) Exponent = -Exponent;
  }
  while (P != End && *P == kBlank) ++P;
  if (P != End && *P != '\0') return false;

  const std::int64_t K = Exponent - FractionDigits;
  if (Digits <= kExactDigits && K >= -kOneFactor && K <= kOneFactor) {
    Result = extended::ToLongDouble(ScaledOnce(Leading, K), Negative);
    return true;
  }
  bool Overflow = Rest.Overflow;
  const extended::Value V = Scaled(Digits <= kExactDigits ? extended::FromInteger(Leading) : Rest.V, K, Overflow);
  // An overflow anywhere fails, even where the scaling would have come back into range.
  if (Overflow) return false;
  Result = extended::ToLongDouble(V, Negative);
  return true;
}

}  // namespace

long double ParseDecimal(std::u16string_view Text, const TFormatSettings& Settings) {
  // The arithmetic is done in integers, so no floating-point instruction runs and the
  // caller's control words stay as they are; the caller's flags are cleared on return.
  const FpExceptionFlagsClearedOnExit ClearFlags;
  long double Value;
  if (!Read(Text.data(), Text.data() + Text.size(), Utf16Separator{Settings.DecimalSeparator}, Value)) {
    ThrowNotANumber(Text);
  }
  return Value;
}

std::optional<long double> TryParseDecimalUtf8(std::string_view Bytes, const TFormatSettings& Settings) {
  const FpExceptionFlagsClearedOnExit ClearFlags;
  long double Value;
  if (!Read(Bytes.data(), Bytes.data() + Bytes.size(), Utf8Separator(Settings.DecimalSeparator), Value)) {
    return std::nullopt;
  }
  return Value;
}

}  // namespace lorvanta
