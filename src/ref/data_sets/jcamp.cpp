#include "ref/data_sets/jcamp.h"

#include "ref/data_sets/bruker.h"
#include "ref/data_sets/file_numbers.h"

namespace lorvanta::ref {
namespace {

constexpr Key kObserveNucleus{".OBSERVENUCLEUS", "##.OBSERVE NUCLEUS"};
constexpr Key kObserveFrequency{".OBSERVEFREQUENCY", "##.OBSERVE FREQUENCY"};
constexpr Key kSf{"$SF", "##$SF"};
constexpr Key kBf1{"$BF1", "##$BF1"};
constexpr Key kTe{"$TE", "##$TE"};

class JcampFormat final : public DataSetFormat {
 public:
  std::string Referencing(const DataSet& Set, std::size_t Index, std::optional<double> NewZero) const override {
    const Dimension& Of = Set.Dimensions[Index];
    if (!Of.BasicFrequency) return "-";
    return BrukerSr(Of, NewZero.value_or(Of.Zero.Value), DimensionWhere(Set, Index));
  }
};

const JcampFormat kJcamp;

}  // namespace

DataSet JcampDataSet(std::string Path, std::string_view Text) {
  const ParameterFile File =
      ParseJcampParameters(Path, Text, ComparedKeys({kObserveNucleus, kObserveFrequency, kSf, kBf1, kTe}));
  DataSet Set;
  Set.Path = std::move(Path);
  Set.Format = &kJcamp;
  Set.FormatName = "JCAMP-DX";
  Set.Files = {Set.Path};
  Dimension Read;
  Read.Name = "F1";
  ReadNucleus(Read, File, kObserveNucleus);
  Read.Carrier = RequiredNumber(File, kObserveFrequency, true);
  Read.Zero = RequiredNumber(File, kSf, true);
  Read.BasicFrequency = OptionalNumber(File, kBf1, true);
  Set.Dimensions.push_back(std::move(Read));
  Set.Temperature = OptionalNumber(File, kTe, false);
  Set.TemperatureKey = File.Name + ": " + std::string(kTe.Shown);
  return Set;
}

}  // namespace lorvanta::ref
