#include "reference_model.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <stdexcept>

namespace lorvanta::reference {
namespace {

struct BinaryFormat {
  long Precision;          // significand bits, the leading one included
  long MinNormalExponent;  // the smallest e with 2^e normal
  long MaxExponent;        // 2^MaxExponent is the first magnitude beyond the range
};
constexpr BinaryFormat kExtended{64, -16382, 16384};
// The subnormal quantum is MinNormalExponent - (Precision - 1), which is 2^-1074 for double.
constexpr BinaryFormat kDouble{53, -1022, 1024};

// GMP reports a bit length of 1 for zero.
long BitLength(const mpz_class& X) { return static_cast<long>(mpz_sizeinbase(X.get_mpz_t(), 2)); }

// Multiplies or divides by 2^|Exponent| exactly, without rounding.
mpq_class TimesPowerOfTwo(const mpz_class& X, long Exponent) {
  mpq_class Result(X);
  if (Exponent >= 0) {
    mpq_mul_2exp(Result.get_mpq_t(), Result.get_mpq_t(), static_cast<mp_bitcnt_t>(Exponent));
  } else {
    mpq_div_2exp(Result.get_mpq_t(), Result.get_mpq_t(), static_cast<mp_bitcnt_t>(-Exponent));
  }
  return Result;
}

// floor(log2 X) for X > 0.
long FloorLog2(const mpq_class& X) {
  // For 1/3 the estimate is 1 - 2 = -1, and 1/3 lies below 2^-1, so the result is -2.
  const long Estimate = BitLength(X.get_num()) - BitLength(X.get_den());
  // X lies in [2^(Estimate-1), 2^(Estimate+1)).
  return X >= TimesPowerOfTwo(1, Estimate) ? Estimate : Estimate - 1;
}

// X scaled by 2^-Exponent and rounded to an integer, ties to even; X >= 0.
mpz_class RoundedQuotient(const mpq_class& X, long Exponent) {
  // The quotient is floored. For 5/2 at Exponent 0, the quotient is 2 with remainder 1, an exact
  // half, and 2 is even so it stays; 7/2 gives 3, which is odd, so it rounds up to 4.
  mpz_class Dividend = X.get_num();
  mpz_class Divisor = X.get_den();
  if (Exponent >= 0) {
    Divisor <<= static_cast<mp_bitcnt_t>(Exponent);
  } else {
    Dividend <<= static_cast<mp_bitcnt_t>(-Exponent);
  }
  mpz_class Quotient;
  mpz_class Remainder;
  mpz_fdiv_qr(Quotient.get_mpz_t(), Remainder.get_mpz_t(), Dividend.get_mpz_t(), Divisor.get_mpz_t());
  const int Half = cmp(Remainder * 2, Divisor);
  if (Half > 0 || (Half == 0 && mpz_odd_p(Quotient.get_mpz_t()))) ++Quotient;
  return Quotient;
}

Rounded RoundTo(const BinaryFormat& Format, const mpq_class& Exact) {
  // Zero returns a default Rounded at once, since FloorLog2 needs a positive value.
  if (Exact == 0) return {};
  const mpq_class Magnitude = abs(Exact);
  // The unit in the last place: 2^(e - (p-1)) for a normal magnitude, fixed below.
  const long Quantum = std::max(FloorLog2(Magnitude), Format.MinNormalExponent) - (Format.Precision - 1);
  // For double and magnitude 3, FloorLog2 is 1 and the quantum is 2^-51, so the significand is 3 *
  // 2^51. Below 2^-1022 the quantum stays 2^-1074.
  const mpz_class Significand = RoundedQuotient(Magnitude, Quantum);
  Rounded Result;
  // Rounding can carry the significand to one more bit, for example to 2^53, and the value stays
  // exact.
  Result.Value = TimesPowerOfTwo(Significand, Quantum);
  if (Exact < 0) Result.Value = -Result.Value;
  // The value is kept even on overflow. The flag marks a result whose top bit reaches
  // 2^MaxExponent, such as a double rounded up to 2^1024.
  Result.Overflow = Significand != 0 && BitLength(Significand) + Quantum > Format.MaxExponent;
  return Result;
}

// The significand and biased exponent of an exactly representable magnitude.
struct Encoding {
  std::uint64_t Significand = 0;  // with the leading bit (x87) or with it at bit Precision-1
  std::uint64_t BiasedExponent = 0;
};

Encoding Encode(const BinaryFormat& Format, const mpq_class& Magnitude) {
  if (Magnitude == 0) return {};
  const long Log2 = FloorLog2(Magnitude);
  const long Quantum = std::max(Log2, Format.MinNormalExponent) - (Format.Precision - 1);
  const mpq_class Scaled = Magnitude / TimesPowerOfTwo(1, Quantum);
  // Only exactly representable magnitudes are accepted; anything else throws std::logic_error
  // instead of being rounded.
  if (Scaled.get_den() != 1 || Log2 >= Format.MaxExponent) {
    throw std::logic_error("value not representable in the target format");
  }
  Encoding Result;
  Result.Significand = mpz_get_ui(Scaled.get_num_mpz_t());
  // Subnormals have the biased exponent 0; the normal e has e + bias, bias = 1 - emin.
  if (Log2 >= Format.MinNormalExponent) {
    // For a double 1.0, Log2 is 0, which gives 0 + 1022 + 1 = 1023.
    Result.BiasedExponent = static_cast<std::uint64_t>(Log2 - Format.MinNormalExponent + 1);
  }
  return Result;
}

mpq_class Decode(const BinaryFormat& Format, std::uint64_t Significand, std::uint64_t BiasedExponent) {
  // Biased exponents 0 and 1 both map to MinNormalExponent, since subnormals share the smallest
  // normal quantum.
  const long Exponent = std::max(static_cast<long>(BiasedExponent), 1L) - 1 + Format.MinNormalExponent;
  mpz_class Integer;
  // The 64-bit word is imported as one word in native byte order, so the significand bits carry
  // over as they are.
  mpz_import(Integer.get_mpz_t(), 1, 1, sizeof Significand, 0, 0, &Significand);
  return TimesPowerOfTwo(Integer, Exponent - (Format.Precision - 1));
}

// One operation of the calculation: exact, then rounded; an overflow anywhere is kept.
mpq_class RoundOperation(const mpq_class& Exact, bool& Overflow) {
  Rounded R = RoundToExtended(Exact);
  Overflow = Overflow || R.Overflow;
  return R.Value;
}

mpz_class PowerOfTen(unsigned long Exponent) {
  mpz_class Result;
  mpz_ui_pow_ui(Result.get_mpz_t(), 10, Exponent);
  return Result;
}

// 10^P rounded to extended, as the tables hold it.
const mpq_class& ExtendedPowerOfTen(long P) {
  // Each exponent is computed once and cached in a static map; P must not be negative.
  static std::map<long, mpq_class> Cache;
  auto [Entry, Inserted] = Cache.try_emplace(P);
  if (Inserted) Entry->second = RoundToExtended(PowerOfTen(static_cast<unsigned long>(P))).Value;
  return Entry->second;
}

// The exact 10^P for any integer P.
mpq_class ExactPowerOfTen(long P) {
  // For P = -3 this is exactly 1/1000.
  return P >= 0 ? mpq_class(PowerOfTen(static_cast<unsigned long>(P)))
                : mpq_class(mpz_class(1), PowerOfTen(static_cast<unsigned long>(-P)));
}

// One scaling step: V times or over a table factor, rounded.
mpq_class ScaleStep(const mpq_class& V, long K, long FactorExponent, bool& Overflow) {
  const mpq_class& Factor = ExtendedPowerOfTen(FactorExponent);
  // The sign of K chooses multiply or divide. The factor was already rounded when it was tabled,
  // and the product or quotient is rounded again.
  return RoundOperation(K > 0 ? mpq_class(V * Factor) : mpq_class(V / Factor), Overflow);
}

struct Scanned {
  bool Negative = false;
  std::u16string Digits;  // integer then fraction digits, in text order
  long FractionDigits = 0;
  long Exponent = 0;
};

bool IsDigit(char16_t C) { return u'0' <= C && C <= u'9'; }

std::optional<Scanned> Scan(std::u16string_view Text, char16_t Separator) {
  // Nothing after the first NUL counts, so a NUL separator can never match.
  Text = Text.substr(0, Text.find(u'\0'));
  Scanned Result;
  std::size_t P = 0;
  auto Next = [&]() -> char16_t { return P < Text.size() ? Text[P] : u'\0'; };
  while (Next() == u' ') ++P;
  // A sign is taken once; a second sign ends the digit scan with no digits, so a text like +-1 is
  // rejected.
  if (Next() == u'+' || Next() == u'-') Result.Negative = Text[P++] == u'-';
  while (IsDigit(Next())) Result.Digits += Text[P++];
  if (P < Text.size() && Text[P] == Separator) {
    ++P;
    for (; IsDigit(Next()); ++Result.FractionDigits) Result.Digits += Text[P++];
  }
  // Forms like 12. and .5 both scan: either part may be empty, as long as some digit was read.
  if (Result.Digits.empty()) return std::nullopt;
  if (Next() == u'E' || Next() == u'e') {
    ++P;
    bool NegativeExponent = false;
    if (Next() == u'+' || Next() == u'-') NegativeExponent = Text[P++] == u'-';
    if (!IsDigit(Next())) return std::nullopt;
    do {
      Result.Exponent = Result.Exponent * 10 + (Text[P++] - u'0');
    } while (IsDigit(Next()) && Result.Exponent < 500);
    if (NegativeExponent) Result.Exponent = -Result.Exponent;
  }
  while (Next() == u' ') ++P;
  // Anything other than trailing spaces after the number, a tab included, rejects the text.
  if (P != Text.size()) return std::nullopt;
  return Result;
}

struct SignedValue {
  mpq_class Magnitude;
  bool Negative = false;
};

std::optional<SignedValue> ParseExact(std::u16string_view Text, const TFormatSettings& Settings) {
  const std::optional<Scanned> Parts = Scan(Text, Settings.DecimalSeparator);
  if (!Parts) return std::nullopt;
  bool Overflow = false;
  mpq_class V = 0;
  for (const char16_t Digit : Parts->Digits) {
    // Each digit costs a rounded multiply by 10 and a rounded add, so once the value exceeds 64
    // significant bits, digits lose precision before any scaling.
    V = RoundOperation(V * 10, Overflow);
    V = RoundOperation(V + (Digit - u'0'), Overflow);
  }
  const long K = Parts->Exponent - Parts->FractionDigits;
  // From this scale downward, the value is taken as zero without scaling, and the sign survives
  // through Negative.
  if (K <= -5120) {
    V = 0;
  } else if (K != 0) {
    const long M = K < 0 ? -K : K;
    // The scale splits into M mod 32, a multiple of 32 below 512, and a multiple of 512. For K =
    // -600 the divisors are 10^24, 10^64 and 10^512.
    V = ScaleStep(V, K, M % 32, Overflow);
    if ((M / 32) % 16 != 0) V = ScaleStep(V, K, 32 * ((M / 32) % 16), Overflow);
    if (M / 512 != 0) V = ScaleStep(V, K, 512 * (M / 512), Overflow);
  }
  // Overflow at any step becomes a rejection, the same outcome as bad syntax.
  if (Overflow) return std::nullopt;
  return SignedValue{V, Parts->Negative};
}

long FloorDivide(long Numerator, long Denominator) {
  const long Quotient = Numerator / Denominator;
  // Rounds toward minus infinity, so -7/2 gives -4, not -3.
  return (Numerator % Denominator != 0 && (Numerator < 0) != (Denominator < 0)) ? Quotient - 1 : Quotient;
}

// Ties go to even, so 2.5 becomes 2; X must not be negative.
mpz_class RoundToInteger(const mpq_class& X) { return RoundedQuotient(X, 0); }

}  // namespace

Rounded RoundToExtended(const mpq_class& Exact) { return RoundTo(kExtended, Exact); }
Rounded RoundToDouble(const mpq_class& Exact) { return RoundTo(kDouble, Exact); }

long double ToLongDouble(const mpq_class& Value, bool NegativeZero) {
  const Encoding Bits = Encode(kExtended, abs(Value));
  // NegativeZero matters only when Value is zero, where it sets the sign bit of an otherwise
  // all-zero pattern.
  const bool Negative = Value < 0 || (Value == 0 && NegativeZero);
  // x87 layout: 64-bit significand, then sign and 15-bit biased exponent.
  const std::uint16_t SignExponent = static_cast<std::uint16_t>((Negative ? 0x8000u : 0u) | Bits.BiasedExponent);
  // Bytes past the ten that are written stay zero.
  unsigned char Bytes[sizeof(long double)] = {};
  std::memcpy(Bytes, &Bits.Significand, 8);
  std::memcpy(Bytes + 8, &SignExponent, 2);
  long double Result;
  std::memcpy(&Result, Bytes, sizeof Result);
  return Result;
}

double ToDouble(const mpq_class& Value, bool NegativeZero) {
  const Encoding Bits = Encode(kDouble, abs(Value));
  const bool Negative = Value < 0 || (Value == 0 && NegativeZero);
  // The leading bit at position 52 is masked off, since a nonzero biased exponent implies it.
  const std::uint64_t Pattern = (Negative ? std::uint64_t{1} << 63 : 0) | (Bits.BiasedExponent << 52) |
                                (Bits.Significand & ((std::uint64_t{1} << 52) - 1));
  double Result;
  std::memcpy(&Result, &Pattern, sizeof Result);
  return Result;
}

mpq_class FromLongDouble(long double Value) {
  unsigned char Bytes[sizeof(long double)];
  std::memcpy(Bytes, &Value, sizeof Value);
  std::uint64_t Significand;
  std::uint16_t SignExponent;
  std::memcpy(&Significand, Bytes, 8);
  std::memcpy(&SignExponent, Bytes + 8, 2);
  // The explicit x87 leading bit is taken as part of the significand.
  const mpq_class Magnitude = Decode(kExtended, Significand, SignExponent & 0x7FFFu);
  return (SignExponent & 0x8000u) != 0 ? mpq_class(-Magnitude) : Magnitude;
}

mpq_class FromDouble(double Value) {
  std::uint64_t Pattern;
  std::memcpy(&Pattern, &Value, sizeof Value);
  const std::uint64_t BiasedExponent = (Pattern >> 52) & 0x7FF;
  std::uint64_t Significand = Pattern & ((std::uint64_t{1} << 52) - 1);
  // Normal doubles get their implicit leading bit back, while subnormals keep biased exponent 0
  // without it.
  if (BiasedExponent != 0) Significand |= std::uint64_t{1} << 52;
  const mpq_class Magnitude = Decode(kDouble, Significand, BiasedExponent);
  return (Pattern >> 63) != 0 ? mpq_class(-Magnitude) : Magnitude;
}

std::optional<long double> ReferenceParseDecimal(std::u16string_view Text, const TFormatSettings& Settings) {
  const std::optional<SignedValue> Value = ParseExact(Text, Settings);
  if (!Value) return std::nullopt;
  // The sign flag is passed separately, so a negative text scaled to zero gives -0.
  return ToLongDouble(Value->Negative ? mpq_class(-Value->Magnitude) : Value->Magnitude, Value->Negative);
}

std::u16string ReferenceFormatGeneral(double Value, int Precision, int ExponentDigits,
                                      const TFormatSettings& Settings) {
  std::uint64_t Pattern;
  std::memcpy(&Pattern, &Value, sizeof Value);
  const bool Negative = (Pattern >> 63) != 0;
  const std::uint64_t MagnitudeBits = Pattern & ~(std::uint64_t{1} << 63);
  constexpr std::uint64_t kInfinityBits = std::uint64_t{0x7FF} << 52;
  // Magnitude bits above the infinity pattern are NaNs, and both zeros print 0.
  if (MagnitudeBits > kInfinityBits) return u"NAN";
  if (MagnitudeBits == kInfinityBits) return Negative ? u"-INF" : u"INF";
  if (MagnitudeBits == 0) return u"0";

  // Precision is clamped to 2..18, and an exponent width outside 0..4 becomes 0, which means no
  // padding.
  const long P = std::min(std::max(Precision, 2), 18);
  const long W = (ExponentDigits < 0 || ExponentDigits > 4) ? 0 : ExponentDigits;
  const mpq_class Magnitude = abs(FromDouble(Value));

  // E is the count of integer digits, with Magnitude in [10^(E-1), 10^E). For 1000, FloorLog2 is
  // 9, 9 * 19728 / 65536 floors to 2, and E starts at 3; 1000 is not below 10^2, and the carry
  // after scaling raises E to 4.
  long E = FloorDivide(FloorLog2(Magnitude) * 19728, 65536) + 1;
  if (Magnitude < ExactPowerOfTen(E - 1)) --E;

  bool Overflow = false;  // cannot happen: every scaled magnitude stays below 10^19
  mpq_class X = Magnitude;
  // K = 18 - E brings the magnitude to 18 integer digits in at most two rounded table steps, the
  // remainder mod 32 first.
  if (const long K = 18 - E; K != 0) {
    const long M = K < 0 ? -K : K;
    X = ScaleStep(X, K, M % 32, Overflow);
    if (M >= 32) X = ScaleStep(X, K, 32 * (M / 32), Overflow);
  }
  X = RoundToInteger(X);
  // Rounding, or an estimate that is one too low, can reach 10^18; one more division by ten brings
  // it back and raises E.
  if (X >= ExactPowerOfTen(18)) {
    X = RoundOperation(X / 10, Overflow);
    ++E;
  }
  const mpz_class S = RoundToInteger(X);
  if (Overflow || S < PowerOfTen(17) || S >= PowerOfTen(18)) throw std::logic_error("digit generation out of range");

  std::string Digits = S.get_str();
  if (P < 18) {
    mpz_class Kept(Digits.substr(0, static_cast<std::size_t>(P)));
    // Rounding to P digits looks only at the next digit of the 18-digit form, rounding up on 5 or
    // more.
    if (Digits[static_cast<std::size_t>(P)] >= '5') ++Kept;
    // A carry up to 10^P adds a digit, as when 996 at P 2 becomes 100, so E grows by one; the
    // trailing zeros are stripped next.
    if (Kept == PowerOfTen(static_cast<unsigned long>(P))) ++E;
    Digits = Kept.get_str();
  }
  Digits.erase(Digits.find_last_not_of('0') + 1);

  const char16_t Separator = Settings.DecimalSeparator;
  const std::u16string D(Digits.begin(), Digits.end());
  std::u16string Text = Negative ? u"-" : u"";
  // Exponent form is used when the integer digits exceed the precision or the value is below
  // 10^-4. For example, 12345.6 at precision 3 with two exponent digits gives 1.23E04.
  if (E > P || E < -3) {
    Text += D.substr(0, 1);
    if (D.size() > 1) Text += Separator + D.substr(1);
    Text += u'E';
    if (E - 1 < 0) Text += u'-';
    // The exponent shown is E - 1, written without its sign and zero-padded to W digits.
    const std::string Exponent = std::to_string(E - 1 < 0 ? 1 - E : E - 1);
    Text.append(static_cast<std::size_t>(std::max(W - static_cast<long>(Exponent.size()), 0L)), u'0');
    Text.append(Exponent.begin(), Exponent.end());
  } else if (E >= 1) {
    std::u16string Integer = D.substr(0, static_cast<std::size_t>(E));
    // Digits stripped of trailing zeros are padded back to E. For example, 120 at precision 5 has
    // digits 12 and prints 120.
    Integer.resize(static_cast<std::size_t>(E), u'0');
    Text += Integer;
    if (D.size() > static_cast<std::size_t>(E)) Text += Separator + D.substr(static_cast<std::size_t>(E));
  } else {
    Text += u'0';
    // For E from -3 to 0, -E zeros follow the separator, so 0.00123 has E = -2 and prints 0.00123.
    Text += Separator + std::u16string(static_cast<std::size_t>(-E), u'0') + D;
  }
  return Text;
}

CenterPPMResult ReferenceCenterPPM(std::u16string_view RefOmega0, std::u16string_view RefValue,
                                   std::u16string_view RefShift, std::u16string_view ObsOmega0,
                                   const TFormatSettings& Settings) {
  // Thrown from the lambdas and caught once below, so the first failing step decides the outcome.
  struct Failure {
    CenterPPMOutcome Kind;
  };
  // The sign of a zero never reaches the result text: a zero e or divisor fails, and
  // a zero r is written "0" either way.
  auto Read = [&](std::u16string_view Text) {
    const std::optional<SignedValue> Value = ParseExact(Text, Settings);
    if (!Value) throw Failure{CenterPPMOutcome::ConvertError};
    return Value->Negative ? mpq_class(-Value->Magnitude) : Value->Magnitude;
  };
  auto Op = [](const mpq_class& Exact) {
    const Rounded R = RoundToExtended(Exact);
    if (R.Overflow) throw Failure{CenterPPMOutcome::Overflow};
    return R.Value;
  };
  // Storing rounds an extended result to double, with its own overflow check.
  auto Store = [](const mpq_class& Extended) {
    const Rounded R = RoundToDouble(Extended);
    if (R.Overflow) throw Failure{CenterPPMOutcome::Overflow};
    return R.Value;
  };
  auto Divide = [&](const mpq_class& Dividend, const mpq_class& Divisor) {
    // 0/0 reports InvalidOp, and any other zero divisor reports ZeroDivide.
    if (Divisor == 0) throw Failure{Dividend == 0 ? CenterPPMOutcome::InvalidOp : CenterPPMOutcome::ZeroDivide};
    return Op(Dividend / Divisor);
  };
  const mpq_class Million = 1000000;
  try {
    const mpq_class A = Store(Read(RefOmega0));
    const mpq_class B = Store(Read(RefValue));
    const mpq_class C = Store(Read(RefShift));
    // With a, b, c and f read in, e = (a * 10^6 + b * a) / (10^6 + c) and r = (f - e) * 10^6 / e.
    // Each operation is rounded to extended, and each named result is stored as a double.
    const mpq_class N = Store(Op(Op(A * Million) + Op(B * A)));
    const mpq_class E = Store(Divide(N, Op(Million + C)));
    // f is read only after e is computed, so an unreadable f gives way to an earlier overflow or
    // zero divisor.
    const mpq_class F = Store(Read(ObsOmega0));
    const mpq_class R = Store(Divide(Op(Op(F - E) * Million), E));
    // The result is written with five significant digits and two exponent digits.
    return {CenterPPMOutcome::Text, ReferenceFormatGeneral(ToDouble(R), 5, 2, Settings)};
  } catch (const Failure& Failed) {
    return {Failed.Kind, {}};
  }
}

}  // namespace lorvanta::reference
