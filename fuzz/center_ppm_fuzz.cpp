// ComputeCenterPPM on arbitrary field texts. Input: one byte choosing the caller's
// floating-point environment, one byte for the decimal separator, then the texts of
// a, b, c and f separated by line feeds (missing ones are empty).

#include <array>

#include "calc/calc.h"
#include "fuzz_support.h"
#include "reference_model.h"

using namespace lorvanta;
using reference::CenterPPMOutcome;

// Fewer than two bytes leave no room for the environment byte and the separator byte, so such
// inputs are skipped.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size < 2) return 0;
  constexpr const char* kTarget = "ComputeCenterPPM";
  const fuzz::CallerEnvironment& Caller = fuzz::kCallerEnvironments[Data[0] % fuzz::kCallerEnvironmentCount];
  TFormatSettings Settings;
  Settings.DecimalSeparator = fuzz::CodeUnit(Data[1]);
  std::array<std::u16string, 4> Fields;
  std::size_t Field = 0;
  // Each line feed moves to the next field, and the fourth ends the reading, so later bytes are
  // ignored: "1\n2\n\n4\n5" gives a "1", b "2", c "" and f "4", and drops the "5".
  for (std::size_t I = 2; I < Size; ++I) {
    if (Data[I] == '\n') {
      if (++Field == Fields.size()) break;
    } else {
      Fields[Field] += fuzz::CodeUnit(Data[I]);
    }
  }
  // The model runs before Install, in the harness's environment, so the caller's environment
  // cannot change what is expected.
  const reference::CenterPPMResult Expected =
      reference::ReferenceCenterPPM(Fields[0], Fields[1], Fields[2], Fields[3], Settings);

  reference::CenterPPMResult Got;
  fuzz::Install(Caller);
  // Only the four conversion and arithmetic errors are outcomes; any other exception escapes the
  // target and ends the run.
  try {
    Got.Text = ComputeCenterPPM(Fields[0], Fields[1], Fields[2], Fields[3], Settings);
  } catch (const EConvertError&) {
    Got.Kind = CenterPPMOutcome::ConvertError;
  } catch (const EOverflow&) {
    Got.Kind = CenterPPMOutcome::Overflow;
  } catch (const EZeroDivide&) {
    Got.Kind = CenterPPMOutcome::ZeroDivide;
  } catch (const EInvalidOp&) {
    Got.Kind = CenterPPMOutcome::InvalidOp;
  }
  // TakeBack puts the harness environment back, so the comparison and any report below run with
  // the exceptions masked.
  fuzz::CheckEnvironment(kTarget, Caller, fuzz::TakeBack(), Data, Size);

  if (Got.Kind != Expected.Kind || Got.Text != Expected.Text) {
    fuzz::Fail(kTarget,
               "outcome " + std::to_string(static_cast<int>(Got.Kind)) + " \"" + fuzz::Printable(Got.Text) +
                   "\", the model's " + std::to_string(static_cast<int>(Expected.Kind)) + " \"" +
                   fuzz::Printable(Expected.Text) + "\" for a \"" + fuzz::Printable(Fields[0]) + "\" b \"" +
                   fuzz::Printable(Fields[1]) + "\" c \"" + fuzz::Printable(Fields[2]) + "\" f \"" +
                   fuzz::Printable(Fields[3]) + "\"",
               Data, Size);
  }
  return 0;
}
