// FormatGeneral on arbitrary doubles and arguments. Input: one byte choosing the
// caller's floating-point environment, one choosing the separator, Precision and
// ExponentDigits as signed bytes, then the double's eight bytes, little-endian (missing
// bytes are zero).

#include <cstring>

#include "calc/calc.h"
#include "fuzz_support.h"
#include "reference_model.h"

using namespace lorvanta;

namespace {

constexpr char16_t kSeparators[] = {u'.', u',', u'\u066B', u'\u00B7'};

bool IsDigit(char16_t C) { return C >= u'0' && C <= u'9'; }

// -?digits(sep digits)?(E-?digits)?, or INF, -INF, NAN.
bool IsGeneralFormatText(std::u16string_view Text, char16_t Separator) {
  if (Text == u"INF" || Text == u"-INF" || Text == u"NAN") return true;
  std::size_t I = 0;
  auto Digits = [&] {
    const std::size_t Start = I;
    while (I < Text.size() && IsDigit(Text[I])) ++I;
    return I > Start;
  };
  if (I < Text.size() && Text[I] == u'-') ++I;
  if (!Digits()) return false;
  if (I < Text.size() && Text[I] == Separator && (++I, !Digits())) return false;
  if (I < Text.size() && Text[I] == u'E') {
    ++I;
    if (I < Text.size() && Text[I] == u'-') ++I;
    if (!Digits()) return false;
  }
  return I == Text.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size < 4) return 0;
  constexpr const char* kTarget = "FormatGeneral";
  const fuzz::CallerEnvironment& Caller = fuzz::kCallerEnvironments[Data[0] % fuzz::kCallerEnvironmentCount];
  TFormatSettings Settings;
  Settings.DecimalSeparator = kSeparators[Data[1] % std::size(kSeparators)];
  const int Precision = static_cast<std::int8_t>(Data[2]);
  const int ExponentDigits = static_cast<std::int8_t>(Data[3]);
  unsigned char Bytes[8] = {};
  std::memcpy(Bytes, Data + 4, std::min<std::size_t>(Size - 4, 8));
  double Value;
  std::memcpy(&Value, Bytes, sizeof Value);
  const std::u16string Expected = reference::ReferenceFormatGeneral(Value, Precision, ExponentDigits, Settings);

  fuzz::Install(Caller);
  const std::u16string Got = FormatGeneral(Value, Precision, ExponentDigits, Settings);
  fuzz::CheckEnvironment(kTarget, Caller, fuzz::TakeBack(), Data, Size);

  const std::string Shown = "text \"" + fuzz::Printable(Got) + "\"";
  // Sign, 18 digits, separator, "E-" and three exponent digits make 25; only a least
  // exponent width of 4 can add a fourth digit.
  const std::size_t Longest = ExponentDigits == 4 ? 26 : 25;
  if (Got.size() > Longest) fuzz::Fail(kTarget, Shown + " longer than " + std::to_string(Longest) + " characters", Data, Size);
  if (!IsGeneralFormatText(Got, Settings.DecimalSeparator)) fuzz::Fail(kTarget, Shown + " outside the format's grammar", Data, Size);
  if (Got != Expected) fuzz::Fail(kTarget, Shown + ", the model writes \"" + fuzz::Printable(Expected) + "\"", Data, Size);
  return 0;
}
