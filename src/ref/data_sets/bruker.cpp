#include "ref/data_sets/bruker.h"

#include <filesystem>

#include "platform/core/fp_environment.h"
#include "ref/data_sets/parameter_edit.h"
#include "ref/referencing.h"
#include "ref/data_sets/file_numbers.h"

namespace lorvanta::ref {
namespace {

constexpr Key kNuc1{"$NUC1", "##$NUC1"};
constexpr Key kBf1{"$BF1", "##$BF1"};
constexpr Key kSfo1{"$SFO1", "##$SFO1"};
constexpr Key kSwH{"$SWH", "##$SW_h"};
constexpr Key kTd{"$TD", "##$TD"};
constexpr Key kFnMode{"$FNMODE", "##$FnMODE"};
constexpr Key kParMode{"$PARMODE", "##$PARMODE"};
constexpr Key kTe{"$TE", "##$TE"};
constexpr Key kSf{"$SF", "##$SF"};
constexpr Key kOffset{"$OFFSET", "##$OFFSET"};

// The lists a relaxation, diffusion or other series steps through, one value a row.
constexpr const char* kSeriesLists[] = {"vdlist", "vclist", "vplist", "difflist"};

// The processing files that keep the 0 ppm of each dimension, as TopSpin's status
// (procs, proc2s, proc3s) and current parameters (proc, proc2, proc3, which edp
// shows and the next processing takes).
bool IsProcessingStatus(const std::string& Name) {
  const std::string File = std::filesystem::path(Name).filename().string();
  return File == "procs" || File == "proc2s" || File == "proc3s";
}

// A processing file with its 0 ppm at NewSf MHz: SF = NewSf, and OFFSET, the ppm of
// the first point, such that the first point keeps its frequency, as TopSpin's own
// calibration does: SF * (1 + OFFSET * 10^-6) stays, so
//   OFFSET' = ((SF - SF') * 10^6 + SF * OFFSET) / SF',
// in extended precision. The spectrum stays where it is; its ppm axis moves.
void SetZero(FileRewrite& File, double NewSf) {
  const double OldSf = JcampNumber(File, kSf.Compared);
  const double OldOffset = JcampNumber(File, kOffset.Compared);
  double NewOffset = 0;
  {
    const ScopedCalculationFpEnvironment Environment;
    const long double Moved = (static_cast<long double>(OldSf) - NewSf) * 1000000.0L;
    NewOffset = StoredDouble((Moved + static_cast<long double>(OldSf) * OldOffset) / NewSf, File.Path, "OFFSET");
  }
  SetJcampNumber(File, kSf.Compared, NewSf);
  SetJcampNumber(File, kOffset.Compared, NewOffset);
}

class BrukerFormat final : public DataSetFormat {
 public:
  std::string Referencing(const DataSet& Set, std::size_t Index, std::optional<double> NewZero) const override {
    const Dimension& Of = Set.Dimensions[Index];
    return BrukerSr(Of, NewZero.value_or(Of.Zero.Value), DimensionWhere(Set, Index));
  }

  // Set.Files holds the procNs of each dimension after its acquNs, in the order of the
  // dimensions (a series dimension's acquNs alone); each procNs and its procN, where
  // there is one, get the dimension's 0 ppm. The acquisition files are never changed.
  std::vector<FileRewrite> Rewrites(const DataSet& Set, const std::vector<double>& Zeros) const override {
    std::vector<FileRewrite> Files;
    std::size_t Index = 0;
    for (const std::string& Status : Set.Files) {
      if (!IsProcessingStatus(Status)) continue;
      const std::string Current = Status.substr(0, Status.size() - 1);
      std::error_code Error;
      const bool HasCurrent = std::filesystem::exists(Current, Error);
      for (const std::string& Name : HasCurrent ? std::vector{Status, Current} : std::vector{Status}) {
        Files.push_back(ReadForRewrite(Set.Path, Name));
        SetZero(Files.back(), Zeros.at(Index));
      }
      ++Index;
    }
    return Files;
  }
};

const BrukerFormat kBruker;

// The parameter file of dimension N (from 1): acqus, acqu2s, acqu3s; procs, proc2s, proc3s.
std::string NumberedName(const char* Stem, std::size_t N) {
  return std::string(Stem) + (N == 1 ? "" : std::to_string(N)) + "s";
}

// The dimension count PARMODE gives, 1 to 3.
std::size_t DimensionCount(const ParameterFile& Acqus) {
  const std::optional<FileNumber> ParMode = OptionalNumber(Acqus, kParMode, false);
  if (!ParMode) return 1;
  if (ParMode->Value != 0 && ParMode->Value != 1 && ParMode->Value != 2)
    FailDataSet(ParMode->Where + ": " + Quoted(ParMode->Text) + " is not 0, 1 or 2 (1D, 2D, 3D)");
  return static_cast<std::size_t>(ParMode->Value) + 1;
}

// Whether the indirect dimension of Acqu steps a series rather than a frequency.
bool IsSeries(const ParameterFile& Acqu, bool IsLast, const std::string& Experiment, const FileAccess& Files) {
  if (RequiredNumber(Acqu, kTd, false).Value <= 1) return true;
  const std::optional<FileNumber> FnMode = OptionalNumber(Acqu, kFnMode, false);
  if (FnMode && FnMode->Value == 0) return true;
  if (!IsLast) return false;
  for (const char* List : kSeriesLists) {
    if (Files.Exists(JoinedPath(Experiment, List))) return true;
  }
  return false;
}

Dimension ReadDimension(const ParameterFile& Acqu, const ParameterFile& Proc) {
  Dimension Read;
  ReadNucleus(Read, Acqu, kNuc1);
  Read.Carrier = RequiredNumber(Acqu, kSfo1, true);
  Read.BasicFrequency = RequiredNumber(Acqu, kBf1, true);
  Read.SpectralWidth = OptionalNumber(Acqu, kSwH, false);
  Read.Zero = RequiredNumber(Proc, kSf, true);
  return Read;
}

}  // namespace

std::string BrukerSr(const Dimension& Of, double Zero, const std::string& Where) {
  const ScopedCalculationFpEnvironment Environment;
  const long double Difference = static_cast<long double>(Zero) - Of.BasicFrequency->Value;
  return "SR=" + HzText(StoredDouble(Difference * 1000000.0L, Where, "SR"));
}

DataSet BrukerDataSet(std::string Path, const std::string& Experiment, const std::string& Processing,
                      const FileAccess& Files) {
  DataSet Set;
  Set.Path = std::move(Path);
  Set.Format = &kBruker;
  Set.FormatName = "Bruker";
  const auto Parsed = [&](const std::string& Name, std::initializer_list<Key> Keys) {
    Set.Files.push_back(Name);
    return ParseJcampParameters(Name, Files.Read(Name), ComparedKeys(Keys));
  };
  const std::string AcqusName = JoinedPath(Experiment, "acqus");
  const ParameterFile Acqus = Parsed(AcqusName, {kNuc1, kBf1, kSfo1, kSwH, kTe, kParMode});
  const std::size_t Count = DimensionCount(Acqus);
  for (std::size_t N = 1; N <= Count; ++N) {
    const ParameterFile Acqu =
        N == 1 ? Acqus : Parsed(JoinedPath(Experiment, NumberedName("acqu", N)), {kNuc1, kBf1, kSfo1, kSwH, kTd, kFnMode});
    if (N > 1 && IsSeries(Acqu, N == Count, Experiment, Files)) continue;
    Dimension Read = ReadDimension(Acqu, Parsed(JoinedPath(Processing, NumberedName("proc", N)), {kSf}));
    Read.Name = "F" + std::to_string(Count - N + 1);
    Set.Dimensions.push_back(std::move(Read));
  }
  Set.Temperature = OptionalNumber(Acqus, kTe, false);
  Set.TemperatureKey = AcqusName + ": " + std::string(kTe.Shown);
  return Set;
}

}  // namespace lorvanta::ref
