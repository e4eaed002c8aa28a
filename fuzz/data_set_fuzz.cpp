// The data-set readers on arbitrary bytes. Input: one byte choosing the format
// (Bruker, Varian, JCAMP-DX, NMRPipe, by its value modulo 4), then the file's bytes;
// for Bruker the files acqus, procs, acqu2s, proc2s, acqu3s, proc3s separated by NULs
// (a file beyond the last is missing), for NMRPipe the header. A reader either gives a
// data set of 1 to 4 dimensions, each with a named nucleus and frequencies above
// 0 MHz, or fails with EDataSetError naming the file; anything else (another
// exception, a read beyond the input under the sanitizers, a hang) is a fault.

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "ref/data_sets/bruker.h"
#include "ref/data_sets/jcamp.h"
#include "ref/data_sets/nmrpipe.h"
#include "ref/data_sets/varian.h"

using namespace lorvanta;

namespace {

// The Bruker files of the input, by the names the reader asks for.
std::map<std::string, std::string> BrukerFiles(std::string_view Text) {
  static const char* const kNames[] = {"x/acqus",  "x/pdata/1/procs",  "x/acqu2s",
                                       "x/pdata/1/proc2s", "x/acqu3s", "x/pdata/1/proc3s"};
  std::map<std::string, std::string> Files;
  for (const char* Name : kNames) {
    const std::size_t Nul = Text.find('\0');
    Files[Name] = std::string(Text.substr(0, Nul));
    if (Nul == std::string_view::npos) break;
    Text.remove_prefix(Nul + 1);
  }
  return Files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size < 1) return 0;
  constexpr const char* kTarget = "ReadDataSet";
  // An exact copy of the bytes, so that a read beyond them is one beyond the heap block.
  const std::string Bytes(reinterpret_cast<const char*>(Data) + 1, Size - 1);
  const std::string_view Text(Bytes);
  const int Format = Data[0] % 4;
  std::string Expected;
  try {
    ref::DataSet Set;
    if (Format == 0) {
      Expected = "x/";
      const std::map<std::string, std::string> Files = BrukerFiles(Text);
      const ref::FileAccess Access{[&](const std::string& Name) {
                                     const auto Found = Files.find(Name);
                                     if (Found == Files.end()) throw ref::EDataSetError(u"x/: no such file");
                                     return Found->second;
                                   },
                                   [](const std::string&) { return false; }};
      Set = ref::BrukerDataSet("x", "x", "x/pdata/1", Access);
    } else if (Format == 1) {
      Expected = "x/procpar";
      Set = ref::VarianDataSet("x", "x/procpar", Text);
    } else if (Format == 2) {
      Expected = "x.jdx";
      Set = ref::JcampDataSet("x.jdx", Text);
    } else {
      Expected = "x.ft2";
      Set = ref::NmrPipeDataSet("x.ft2", "x.ft2", Text, {});
    }
    if (Set.Dimensions.empty() || Set.Dimensions.size() > 4 || Set.Format == nullptr)
      fuzz::Fail(kTarget, "a data set of no dimension or more than 4", Data, Size);
    for (std::size_t Index = 0; Index < Set.Dimensions.size(); ++Index) {
      const ref::Dimension& Read = Set.Dimensions[Index];
      if (Read.Nucleus.empty() || !(Read.Carrier.Value > 0) || !std::isfinite(Read.Carrier.Value) ||
          !(Read.Zero.Value > 0) || !std::isfinite(Read.Zero.Value)) {
        fuzz::Fail(kTarget, "a data set without its nucleus or frequencies", Data, Size);
      }
      Set.Format->Referencing(Set, Index, std::nullopt);
    }
  } catch (const ref::EDataSetError& Failure) {
    if (!std::string_view(Failure.what()).starts_with(Expected))
      fuzz::Fail(kTarget, std::string("a message that does not name the file: ") + Failure.what(), Data, Size);
  }
  return 0;
}
