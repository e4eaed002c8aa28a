// ParseDecimal on arbitrary texts. Input: one byte choosing the caller's floating-point
// environment, one byte for the decimal separator, then the text (fuzz_support.h maps
// each byte to a code unit).

#include <cmath>
#include <cstring>
#include <optional>

#include "calc/calc.h"
#include "fuzz_support.h"
#include "reference_model.h"

using namespace lorvanta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size < 2) return 0;
  constexpr const char* kTarget = "ParseDecimal";
  const fuzz::CallerEnvironment& Caller = fuzz::kCallerEnvironments[Data[0] % fuzz::kCallerEnvironmentCount];
  // The separator may be any mapped code unit, including a digit, a sign or a look-alike
  // character.
  TFormatSettings Settings;
  Settings.DecimalSeparator = fuzz::CodeUnit(Data[1]);
  const std::u16string Text = fuzz::Text(Data + 2, Size - 2);
  // The model runs before Install, so the caller's environment cannot change the expected result.
  const std::optional<long double> Expected = reference::ReferenceParseDecimal(Text, Settings);

  std::optional<long double> Got;
  std::u16string Message;
  fuzz::Install(Caller);
  try {
    Got = ParseDecimal(Text, Settings);
  } catch (const EConvertError& Error) {
    Message = Error.Message();
  }
  // The environment is checked first, so a flag left raised is reported even when the value is
  // right.
  fuzz::CheckEnvironment(kTarget, Caller, fuzz::TakeBack(), Data, Size);

  const std::string Shown = "text \"" + fuzz::Printable(Text) + "\"";
  // A read value must be finite, whatever the model says.
  if (Got && (std::isinf(*Got) || std::isnan(*Got))) fuzz::Fail(kTarget, Shown + " read as infinity or NaN", Data, Size);
  if (Got.has_value() != Expected.has_value()) {
    fuzz::Fail(kTarget, Shown + (Got ? " read, the model rejects it" : " rejected, the model reads it"), Data, Size);
  }
  // Ten bytes are the x87 extended value, so the padding of long double is not compared; Expected
  // holds a value here because both were read.
  if (Got && std::memcmp(&*Got, &*Expected, 10) != 0) fuzz::Fail(kTarget, Shown + " read to other bits than the model's", Data, Size);
  // A rejection must give exactly this message, with the text in quotes.
  if (!Got && Message != u"'" + Text + u"' は浮動小数点数ではありません") fuzz::Fail(kTarget, Shown + " rejected with another message", Data, Size);
  return 0;
}
