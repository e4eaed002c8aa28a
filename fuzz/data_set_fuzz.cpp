// The parameter-file readers on arbitrary bytes. Input: one byte choosing the format
// (Bruker, Varian, JCAMP-DX, by its value modulo 3), then the file's bytes; for Bruker
// acqus and procs separated by the first NUL. A reader either gives a data set with
// a named nucleus and frequencies above 0 MHz, or fails with EDataSetError naming the
// file; anything else (another exception, a read beyond the input under the
// sanitizers, a hang) is a fault.

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "ref/data_sets/bruker.h"
#include "ref/data_sets/jcamp.h"
#include "ref/data_sets/varian.h"

using namespace lorvanta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size < 1) return 0;
  constexpr const char* kTarget = "ReadDataSet";
  // An exact copy of the bytes, so that a read beyond them is one beyond the heap block.
  const std::string Bytes(reinterpret_cast<const char*>(Data) + 1, Size - 1);
  const std::string_view Text(Bytes);
  const int Format = Data[0] % 3;
  std::string Expected;
  try {
    ref::DataSet Set;
    if (Format == 0) {
      const std::size_t Nul = Text.find('\0');
      Expected = "x/";
      const std::string Acqus(Text.substr(0, Nul));
      const std::string Procs(Nul == std::string_view::npos ? std::string_view() : Text.substr(Nul + 1));
      const ref::FileAccess Files{[&](const std::string& Name) { return Name == "x/acqus" ? Acqus : Procs; },
                                  [](const std::string&) { return false; }};
      Set = ref::BrukerDataSet("x", "x", "x/pdata/1", Files);
    } else if (Format == 1) {
      Expected = "x/procpar";
      Set = ref::VarianDataSet("x", "x/procpar", Text);
    } else {
      Expected = "x.jdx";
      Set = ref::JcampDataSet("x.jdx", Text);
    }
    for (const ref::Dimension& Read : Set.Dimensions) {
      if (Read.Nucleus.empty() || !(Read.Carrier.Value > 0) || !std::isfinite(Read.Carrier.Value) ||
          !(Read.Zero.Value > 0) || !std::isfinite(Read.Zero.Value)) {
        fuzz::Fail(kTarget, "a data set without its nucleus or frequencies", Data, Size);
      }
    }
  } catch (const ref::EDataSetError& Failure) {
    if (!std::string_view(Failure.what()).starts_with(Expected))
      fuzz::Fail(kTarget, std::string("a message that does not name the file: ") + Failure.what(), Data, Size);
  }
  return 0;
}
