#include "ref/referencing.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "calc/calc.h"
#include "platform/core/exception.h"
#include "platform/core/fp_environment.h"
#include "platform/core/utf8.h"

namespace lorvanta::ref {
namespace {

// ppm: parts per 10^6; exact in every format.
constexpr long double kMillion = 1000000.0L;

struct FieldName {
  const char* Key;    // the window's field, as the messages name it
  const char* Words;  // what it holds, for the causes of a zero divisor
};
constexpr FieldName kRefOmega0{"RefOmega0", "the reference carrier"};
constexpr FieldName kRefValue{"RefValue", "the reference offset"};
constexpr FieldName kRefShift{"RefShift", "the reference shift"};
constexpr FieldName kObsOmega0{"ObsOmega0", "the measurement carrier"};

// A text quoted in a message shows this many characters at most, so that a line of any
// length makes a message of a line's length.
constexpr std::size_t kQuotedCharacters = 64;
// The UTF-8 form of a character takes at most this many bytes.
constexpr std::size_t kMaxSequence = 4;

// How many characters Bytes decode to: FromUtf8 makes one of every sequence, a code
// point or U+FFFD, so only where each sequence ends matters. Counted in place, for a
// text that may be as long as a line.
std::size_t CharacterCount(std::string_view Bytes) {
  std::size_t Count = 0;
  for (std::size_t I = 0; I < Bytes.size(); ++Count) {
    const auto Lead = static_cast<unsigned char>(Bytes[I]);
    const std::size_t Length = Lead >= 0xC2 && Lead <= 0xDF ? 2 : Lead >= 0xE0 && Lead <= 0xEF ? 3
                               : Lead >= 0xF0 && Lead <= 0xF4                               ? 4
                                                                                            : 1;
    std::size_t Taken = 1;
    while (Taken < Length && I + Taken < Bytes.size() && (static_cast<unsigned char>(Bytes[I + Taken]) & 0xC0) == 0x80)
      ++Taken;
    I += Taken;
  }
  return Count;
}

}  // namespace

std::string Quoted(std::string_view Text) {
  // The first 64 characters lie within the first 256 bytes, and cutting the bytes there
  // changes none of them.
  const std::u16string Head = FromUtf8(Text.substr(0, kQuotedCharacters * kMaxSequence));
  std::size_t Shown = 0;  // code units of the first 64 characters
  for (std::size_t Characters = 0; Shown < Head.size() && Characters < kQuotedCharacters; ++Characters) {
    Shown += IsHighSurrogate(Head[Shown]) && Shown + 1 < Head.size() && IsLowSurrogate(Head[Shown + 1]) ? 2 : 1;
  }
  const bool Cut = Shown < Head.size() || Text.size() > kQuotedCharacters * kMaxSequence;
  std::u16string Escaped;
  for (const char16_t C : std::u16string_view(Head).substr(0, Shown)) {
    if (C < 0x20 || (C >= 0x7F && C <= 0x9F)) {  // C0, DEL and C1, among them NEL (U+0085)
      char Escape[8];
      std::snprintf(Escape, sizeof Escape, "\\x%02X", static_cast<unsigned>(C));
      for (const char* P = Escape; *P != '\0'; ++P) Escaped += static_cast<char16_t>(*P);
    } else {
      Escaped += C;
    }
  }
  std::string Quote = "'";
  Quote += ToUtf8(Escaped);
  if (Cut) {
    Quote += "\u2026' (";
    Quote += std::to_string(CharacterCount(Text));
    Quote += " characters)";
  } else {
    Quote += '\'';
  }
  return Quote;
}

namespace {

template <class Failure>
[[noreturn]] void Fail(const std::string& Message) {
  throw Failure(FromUtf8(Message));
}

double ReadField(const FieldName& Field, std::string_view Text, const TFormatSettings& Settings) {
  const std::optional<long double> Value = TryParseDecimalUtf8(Text, Settings);
  if (!Value) {
    Fail<EConvertError>(std::string(Field.Key) + ": " + Quoted(Text) + " is not a number with the decimal separator " +
                        Quoted(ToUtf8(std::u16string(1, Settings.DecimalSeparator))));
  }
  const auto Stored = static_cast<double>(*Value);
  if (std::isinf(Stored))
    Fail<EOverflow>(std::string(Field.Key) + ": " + Quoted(Text) + " is beyond the range of a double");
  return Stored;
}

double Store(long double Value, std::string_view What) {
  const auto Stored = static_cast<double>(Value);
  if (std::isinf(Stored)) Fail<EOverflow>("overflow: " + std::string(What) + " is beyond the range of a double");
  return Stored;
}

// The window's first steps, up to the frequency of 0 ppm.
struct ZeroPoint {
  double A = 0, B = 0, C = 0, N = 0, E = 0;
};

// Why n, the reference signal's frequency in units of 10^-6 MHz, is zero.
std::string WhyReferenceFrequencyIsZero(const ZeroPoint& P) {
  if (P.A == 0) return std::string(kRefOmega0.Words) + " is 0 MHz";
  if (P.B == -kMillion) return std::string(kRefValue.Words) + " is -1000000 ppm";
  return "the reference signal's frequency underflows to 0 MHz";
}

// Why e is zero.
std::string WhyZeroFrequencyIsZero(const ZeroPoint& P) {
  return P.N == 0 ? WhyReferenceFrequencyIsZero(P) : "the frequency of 0 ppm underflows to 0 MHz";
}

ZeroPoint FindZeroPoint(const std::array<std::string_view, 3>& Texts, const TFormatSettings& Settings) {
  ZeroPoint P;
  P.A = ReadField(kRefOmega0, Texts[0], Settings);
  P.B = ReadField(kRefValue, Texts[1], Settings);
  P.C = ReadField(kRefShift, Texts[2], Settings);
  P.N = Store(P.A * kMillion + static_cast<long double>(P.B) * P.A, "the reference signal's frequency");
  // 10^6 + c is exact, so it is zero only for c = -10^6 exactly.
  const long double Divisor = kMillion + P.C;
  if (Divisor == 0) {
    const std::string Cause = std::string(kRefShift.Words) + " is -1000000 ppm";
    if (P.N == 0) Fail<EInvalidOp>("invalid operation 0/0: " + Cause + " and " + WhyReferenceFrequencyIsZero(P));
    Fail<EZeroDivide>("division by zero: " + Cause);
  }
  P.E = Store(P.N / Divisor, "the frequency of 0 ppm");
  return P;
}

// The window's last steps with Zero as the frequency of 0 ppm; WhyZero says, when
// Zero is 0, what made it so.
double ShiftOfCarrier(std::string_view CarrierText, double Zero, const std::string& WhyZero,
                      const TFormatSettings& Settings) {
  const double F = ReadField(kObsOmega0, CarrierText, Settings);
  if (Zero == 0) {
    if (F == 0)
      Fail<EInvalidOp>("invalid operation 0/0: " + std::string(kObsOmega0.Words) + " is 0 MHz and " + WhyZero);
    Fail<EZeroDivide>("division by zero: " + WhyZero);
  }
  return Store((F - static_cast<long double>(Zero)) * kMillion / Zero, "the shift");
}

// Why the frequency of 0 ppm of a nucleus, V = e times a positive ratio, is not
// positive: what makes it zero, or the fields that give it a negative sign.
std::string WhyNotPositive(const ZeroPoint& P, double V) {
  if (V == 0) return P.E == 0 ? WhyZeroFrequencyIsZero(P) : "it underflows to 0 MHz";
  std::string Causes;
  const auto Add = [&Causes](const char* Words, const char* Bound) {
    Causes += (Causes.empty() ? "" : " and ") + std::string(Words) + " is below " + Bound;
  };
  if (P.A < 0) Add(kRefOmega0.Words, "0 MHz");
  if (P.B < -kMillion) Add(kRefValue.Words, "-1000000 ppm");
  if (P.C < -kMillion) Add(kRefShift.Words, "-1000000 ppm");
  return Causes;
}

}  // namespace

ShiftResult ReferenceShift(const std::array<std::string_view, 4>& Texts, const TFormatSettings& Settings) {
  const ScopedCalculationFpEnvironment Environment;
  const ZeroPoint P = FindZeroPoint({Texts[0], Texts[1], Texts[2]}, Settings);
  const double R = ShiftOfCarrier(Texts[3], P.E, P.E == 0 ? WhyZeroFrequencyIsZero(P) : std::string(), Settings);
  return {FormatGeneral(R, 5, 2, Settings), P.E, R};
}

IndirectResult IndirectReference(const XiRatio& Nucleus, const XiRatio& Hydrogen,
                                 const std::array<std::string_view, 3>& Reference,
                                 std::optional<std::string_view> Carrier, const TFormatSettings& Settings) {
  const ScopedCalculationFpEnvironment Environment;
  const ZeroPoint P = FindZeroPoint(Reference, Settings);
  const auto Name = [&Nucleus] { return "the " + Nucleus.Nucleus + " frequency of 0 ppm"; };
  const auto V = static_cast<double>(P.E * Nucleus.Xi / Hydrogen.Xi);
  if (std::isinf(V)) Fail<EOverflow>("overflow: " + Name() + " is beyond the range of a double");
  IndirectResult Result{V, std::nullopt, std::nullopt};
  if (Carrier) {
    const std::string WhyZero = V != 0     ? std::string()
                                : P.E == 0 ? WhyZeroFrequencyIsZero(P)
                                           : Name() + " underflows to 0 MHz";
    Result.ShiftPpm = ShiftOfCarrier(*Carrier, V, WhyZero, Settings);
    Result.Shift = FormatGeneral(*Result.ShiftPpm, 5, 2, Settings);
  } else if (!(V > 0)) {
    // Without a carrier the frequency is the result itself, and a frequency is positive.
    Fail<Exception>(Name() + " is not positive: " + WhyNotPositive(P, V));
  }
  return Result;
}

std::u16string FormatFrequency(double Value, const TFormatSettings& Settings) {
  // A caller's flush-to-zero or denormals-are-zero would write a subnormal as zero.
  const ScopedCalculationFpEnvironment Environment;
  constexpr int kDigits = 12;
  // d.ddddddddddde+XX, correctly rounded; the exponent has two or three digits.
  char Scientific[32];
  const char* const End =
      std::to_chars(Scientific, Scientific + sizeof Scientific, std::fabs(Value), std::chars_format::scientific,
                    kDigits - 1)
          .ptr;
  char Digits[kDigits];
  Digits[0] = Scientific[0];
  std::memcpy(Digits + 1, Scientific + 2, kDigits - 1);
  const char* const Letter = Scientific + kDigits + 1;  // the 'e'
  int Exponent = 0;
  for (const char* P = Letter + 2; P != End; ++P) Exponent = Exponent * 10 + (*P - '0');
  if (Letter[1] == '-') Exponent = -Exponent;

  char16_t Text[32];  // at most "-1.79769313486E308"
  char16_t* Out = Text;
  const auto Put = [&Out](const char* From, std::size_t Count) {
    for (std::size_t I = 0; I < Count; ++I) *Out++ = static_cast<char16_t>(From[I]);
  };
  if (Value < 0) *Out++ = u'-';
  if (Exponent >= 0 && Exponent < kDigits) {
    const auto Whole = static_cast<std::size_t>(Exponent + 1);
    Put(Digits, Whole);
    if (Whole < kDigits) {
      *Out++ = Settings.DecimalSeparator;
      Put(Digits + Whole, kDigits - Whole);
    }
  } else if (Exponent < 0 && Exponent >= -4) {
    *Out++ = u'0';
    *Out++ = Settings.DecimalSeparator;
    for (int Zero = -1; Zero > Exponent; --Zero) *Out++ = u'0';
    Put(Digits, kDigits);
  } else {
    *Out++ = static_cast<char16_t>(Digits[0]);
    *Out++ = Settings.DecimalSeparator;
    Put(Digits + 1, kDigits - 1);
    *Out++ = u'E';
    if (Exponent < 0) *Out++ = u'-';
    const int Magnitude = std::abs(Exponent);
    if (Magnitude >= 100) *Out++ = static_cast<char16_t>(u'0' + Magnitude / 100);
    *Out++ = static_cast<char16_t>(u'0' + Magnitude / 10 % 10);
    *Out++ = static_cast<char16_t>(u'0' + Magnitude % 10);
  }
  return std::u16string(Text, static_cast<std::size_t>(Out - Text));
}

}  // namespace lorvanta::ref
