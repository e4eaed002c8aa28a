#include "ref/data_sets/data_set_commands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <optional>
#include <ostream>

#include "calc/calc.h"
#include "platform/core/fp_environment.h"
#include "platform/core/utf8.h"
#include "ref/command_line.h"
#include "ref/data_sets/data_set.h"
#include "ref/data_sets/file_numbers.h"
#include "ref/data_sets/file_rewrite.h"
#include "ref/nucleus.h"
#include "ref/referencing.h"
#include "ref/usage_error.h"
#include "ref/water.h"
#include "ref/xi_table.h"

namespace lorvanta::ref {
namespace {

constexpr std::string_view kProgram = "lorvanta-ref";
// Parameter files write numbers with "."; so do the texts built from them here.
const TFormatSettings kFileSettings;

// A text written with the file settings' "." in the separator of Settings.
std::u16string Localized(std::u16string Text, const TFormatSettings& Settings) {
  for (char16_t& C : Text) {
    if (C == u'.') C = Settings.DecimalSeparator;
  }
  return Text;
}

[[noreturn]] void Fail(const std::string& Message) { throw EDataSetError(FromUtf8(Message)); }

// The columns of show and set, as --header names them; scripts read these names.
constexpr std::string_view kColumns =
    "path\tformat\tdimension\tnucleus\tcarrier_mhz\tzero_ppm_mhz\tcarrier_ppm\treferencing";

// One line of show or set for dimension Index of Set, its 0 ppm at Zero MHz and its
// carrier at ShiftPpm.
std::string Line(const DataSet& Set, std::size_t Index, double Zero, double ShiftPpm, const std::string& Referencing,
                 const TFormatSettings& Settings) {
  const Dimension& Of = Set.Dimensions[Index];
  return Set.Path + "\t" + Set.FormatName + "\t" + Of.Name + "\t" + Of.Nucleus + "\t" +
         ToUtf8(FormatFrequency(Of.Carrier.Value, Settings)) + "\t" + ToUtf8(FormatFrequency(Zero, Settings)) + "\t" +
         FixedText(ShiftPpm, 4) + "\t" + Referencing;
}

// A failure of the calculation in a dimension, named by its data set and dimension.
template <class Work>
auto InDimension(const DataSet& Set, std::size_t Index, Work&& Run) {
  try {
    return Run();
  } catch (const EDataSetError&) {
    throw;
  } catch (const Exception& Failure) {
    Fail(DimensionWhere(Set, Index) + ": " + Failure.what());
  }
}

std::string ShowLines(const DataSet& Set, const TFormatSettings& Settings) {
  std::string Lines;
  for (std::size_t Index = 0; Index < Set.Dimensions.size(); ++Index) {
    const Dimension& Of = Set.Dimensions[Index];
    const double Shift = InDimension(Set, Index, [&] {
      return ReferenceShift({Of.Zero.Text, "0", "0", Of.Carrier.Text}, kFileSettings).ShiftPpm;
    });
    Lines += (Index == 0 ? "" : "\n") +
             Line(Set, Index, Of.Zero.Value, Shift, Set.Format->Referencing(Set, Index, std::nullopt), Settings);
  }
  return Lines;
}

// Runs one data set's part; a failure gives its error line and the status of failure.
template <class Work>
int ForDataSet(const std::string& Path, std::ostream& Out, std::ostream& Err, Work&& Run) {
  try {
    Out << Run() << '\n';
    return kExitSuccess;
  } catch (const Exception& Failure) {
    // An error line has the columns of the others, the message in the last.
    Out << Path << "\t\t\t\t\t\t\terror: " << Failure.what() << '\n';
    Err << kProgram << ": " << Failure.what() << '\n';
    return kExitFailure;
  }
}

bool IsNumber(std::u16string_view Text, const TFormatSettings& Settings) {
  try {
    ParseDecimal(Text, Settings);
    return true;
  } catch (const EConvertError&) {
    return false;
  }
}

// --nucleus DIM=NUCLEUS, into Given; raises EUsageError for a text of another form.
void AddGivenNucleus(const std::string& Command, const std::vector<std::string>& Arguments, std::size_t& Next,
                     GivenNuclei& Given) {
  if (++Next == Arguments.size()) UsageFailure(Command + ": --nucleus needs DIM=NUCLEUS, such as Y=15N");
  const std::string& Text = Arguments[Next];
  const std::size_t Equals = Text.find('=');
  const std::optional<std::string> Nucleus =
      Equals == std::string::npos ? std::nullopt : CanonicalNucleus(std::string_view(Text).substr(Equals + 1));
  if (Equals == 0 || !Nucleus)
    UsageFailure(Command + ": --nucleus " + Quoted(Text) + " is not DIM=NUCLEUS, such as Y=15N");
  const std::string Name = Text.substr(0, Equals);
  if (std::any_of(Given.begin(), Given.end(), [&](const auto& Pair) { return Pair.first == Name; }))
    UsageFailure(Command + ": --nucleus names the dimension " + Quoted(Name) + " twice");
  Given.emplace_back(Name, *Nucleus);
}

// What set is asked.
struct SetRequest {
  std::string ReferencePath;
  std::optional<std::array<std::string, 3>> Fields;  // A B C
  bool Water = false;
  std::optional<WaterTemperature> Temperature;  // as given: "298.15", "25C"
  const WaterFormula* Formula = nullptr;        // as given, else the default
  std::string Scale;
  bool Header = false;
  bool Write = false;  // the new referencing into the files of Paths
  GivenNuclei Given;
  std::vector<std::string> Paths;
};

SetRequest ParseSet(const std::vector<std::string>& Arguments, const TFormatSettings& Settings) {
  if (Arguments.size() < 2 || Arguments[1].starts_with("--")) UsageFailure("set: needs a REFERENCE-PATH first");
  SetRequest Asked;
  Asked.ReferencePath = Arguments[1];
  std::size_t Next = 2;
  if (Next < Arguments.size() && IsNumber(FromUtf8(Arguments[Next]), Settings)) {
    if (Next + 3 > Arguments.size()) UsageFailure("set: needs the three numbers A B C after the reference path");
    Asked.Fields = {Arguments[Next], Arguments[Next + 1], Arguments[Next + 2]};
    // A is the reference's carrier: a frequency of a spectrometer, as a file's would be.
    if (const std::optional<long double> A = TryParseDecimalUtf8(Arguments[Next], Settings); !A || *A < kLowestFrequency)
      UsageFailure("set: A " + Quoted(Arguments[Next]) + " is not a frequency of 1 Hz or more");
    Next += 3;
  }
  for (; Next < Arguments.size() && Arguments[Next].starts_with("--"); ++Next) {
    const std::string& Option = Arguments[Next];
    if (Option == "--water-at") {
      Asked.Water = true;
      if (Next + 1 < Arguments.size()) {
        Asked.Temperature = WaterAtArgument(Arguments[Next + 1], Settings);
        if (Asked.Temperature) ++Next;
      }
    } else if (Option == "--water-formula") {
      if (++Next == Arguments.size()) UsageFailure("set: --water-formula needs a formula's name, or list");
      Asked.Formula = &FindWaterFormula(Arguments[Next]);
    } else if (Option == "--scale") {
      if (++Next == Arguments.size()) UsageFailure("set: --scale needs tms or dss");
      Asked.Scale = Arguments[Next];
      if (Asked.Scale != "tms" && Asked.Scale != "dss")
        UsageFailure("set: unknown scale " + Quoted(Asked.Scale) + "; the scales are tms and dss");
    } else if (Option == "--header") {
      Asked.Header = true;
    } else if (Option == "--write") {
      Asked.Write = true;
    } else if (Option == "--nucleus") {
      AddGivenNucleus("set", Arguments, Next, Asked.Given);
    } else {
      UsageFailure("set: unknown option " + Quoted(Option));
    }
  }
  if (Asked.Water && Asked.Fields) UsageFailure("set: A B C and --water-at name two references; give one");
  if (Asked.Formula && !Asked.Water) UsageFailure("set: --water-formula chooses the formula of --water-at; give both");
  if (!Asked.Formula) Asked.Formula = &WaterFormulas().front();
  if (Asked.Water && Asked.Scale == "tms")
    UsageFailure("set: --water-at gives the shift of water on the dss scale, not on tms");
  if (Asked.Scale.empty()) Asked.Scale = Asked.Water ? "dss" : "tms";
  for (; Next < Arguments.size(); ++Next) {
    if (Arguments[Next].starts_with("--"))
      UsageFailure("set: the option " + Quoted(Arguments[Next]) + " stands among the paths; options come first");
    Asked.Paths.push_back(Arguments[Next]);
  }
  if (Asked.Write && Asked.Paths.empty()) UsageFailure("set: --write needs the PATHs to write");
  return Asked;
}

// The reference: the window's three texts, the settings they are read with, and the
// dimension of the data set they reference.
struct Reference {
  DataSet Set;
  std::size_t Index = 0;  // of the dimension
  std::array<std::string, 3> Fields;
  TFormatSettings FieldSettings;
  double Zero = 0;  // e

  const Dimension& Of() const { return Set.Dimensions[Index]; }
};

// The dimension of Set that references the others: the direct one when it is 1H, else
// its only 1H dimension, else (a reference of another nucleus) the direct one.
std::size_t ReferenceDimension(const DataSet& Set) {
  const auto IsHydrogen = [](const Dimension& Of) { return Of.Nucleus == "1H"; };
  if (IsHydrogen(Set.Dimensions.front()) ||
      std::count_if(Set.Dimensions.begin(), Set.Dimensions.end(), IsHydrogen) != 1)
    return 0;
  return static_cast<std::size_t>(std::find_if(Set.Dimensions.begin(), Set.Dimensions.end(), IsHydrogen) -
                                  Set.Dimensions.begin());
}

// The shift of water at the temperature asked, or the data set's own, by the formula
// asked, as C of the window, written with 5 significant digits. Says on Out which
// temperature, formula and shift it took.
std::string WaterShift(const SetRequest& Asked, const DataSet& Set, const Dimension& Of, std::ostream& Out,
                       const TFormatSettings& Settings) {
  if (Of.Nucleus != "1H") Fail(Of.NucleusWhere + ": --water-at needs a 1H data set, not " + Of.Nucleus);
  std::optional<WaterTemperature> T = Asked.Temperature;
  if (!T) {
    if (!Set.Temperature) Fail(Set.TemperatureKey + " is missing; give the temperature as --water-at T");
    // The file's number has been read already.
    T = ReadTemperature(Set.Temperature->Text,
                        Set.TemperatureInCelsius ? TemperatureUnit::Celsius : TemperatureUnit::Kelvin, kFileSettings);
    if (const std::optional<std::string> Why = NotLiquidWater(*T)) Fail(Set.Temperature->Where + ": " + *Why);
  }
  Out << WaterLine(*Asked.Formula, *T, Settings) << '\n';
  return ToUtf8(FormatGeneral(Asked.Formula->Shift(*T), 5, 2, kFileSettings));
}

Reference FindReference(const SetRequest& Asked, std::ostream& Out, const TFormatSettings& Settings) {
  Reference Found{ReadDataSet(Asked.ReferencePath, Asked.Given), 0, {}, kFileSettings, 0};
  Found.Index = ReferenceDimension(Found.Set);
  if (Asked.Fields) {
    Found.Fields = *Asked.Fields;
    Found.FieldSettings = Settings;
  } else if (Asked.Water) {
    Found.Fields = {Found.Of().Carrier.Text, "0", WaterShift(Asked, Found.Set, Found.Of(), Out, Settings)};
  } else {
    Found.Fields = {Found.Of().Zero.Text, "0", "0"};
  }
  const std::array<std::string_view, 4> Texts{Found.Fields[0], Found.Fields[1], Found.Fields[2], Found.Fields[0]};
  Found.Zero = ReferenceShift(Texts, Found.FieldSettings).ZeroFrequency;
  return Found;
}

const XiRatio& RatioOf(const Dimension& Of, const std::string& Scale) {
  const XiRatio* Row = FindXiRatio(BuiltInXiTable(), Of.Nucleus, Scale);
  if (Row == nullptr) Fail(Of.NucleusWhere + ": " + Of.Nucleus + " has no ratio on the " + Scale + " scale");
  return *Row;
}

// How far one spectrometer moves its 0 ppm, as a fraction of the frequency. Its basic
// frequency is set so that 0 ppm lies near it, and the lock keeps the field within the
// spread of the lock solvents' 2H shifts (about 10 ppm), so referencing on one
// spectrometer moves 0 ppm by well under 20 ppm. Two 700 MHz spectrometers of one lab
// lie 106 ppm apart (BF1 700.100974 and 700.175 MHz), different fields by percents.
constexpr long double kOneSpectrometer = 50e-6L;

// Raises when Set seems to come from another spectrometer than the reference: when it
// has 1H dimensions, their new 0 ppm (the reference's 1H 0 ppm) against the one each
// stores; else each dimension's new 0 ppm against its stored one. A nucleus other than
// 1H may lie farther by the spread of its ratio between the scales' reference
// compounds (RatioSpread: 380 ppm for 15N), since a spectrometer's basic frequency may
// follow either compound.
void CheckOneSpectrometer(const DataSet& Set, const std::vector<double>& Zeros) {
  const bool HasHydrogen = std::any_of(Set.Dimensions.begin(), Set.Dimensions.end(),
                                       [](const Dimension& Of) { return Of.Nucleus == "1H"; });
  for (std::size_t Index = 0; Index < Set.Dimensions.size(); ++Index) {
    const Dimension& Of = Set.Dimensions[Index];
    if (HasHydrogen && Of.Nucleus != "1H") continue;
    bool Apart = false;
    {
      const ScopedCalculationFpEnvironment Environment;
      const long double Stored = Of.Zero.Value;
      const long double Distance = (static_cast<long double>(Zeros[Index]) - Stored) / Stored;
      Apart = (Distance < 0 ? -Distance : Distance) > kOneSpectrometer + RatioSpread(BuiltInXiTable(), Of.Nucleus);
    }
    if (Apart) {
      Fail(DimensionWhere(Set, Index) + ": the reference puts 0 ppm of " + Of.Nucleus + " at " +
           ToUtf8(FormatFrequency(Zeros[Index], kFileSettings)) + " MHz, the data set at " +
           ToUtf8(FormatFrequency(Of.Zero.Value, kFileSettings)) +
           " MHz: the data sets seem to come from different spectrometers");
    }
  }
}

// The lines of set for Set: each dimension's new 0 ppm, its nucleus's from the
// reference directly or through the ratios of the scale, and its carrier's new shift;
// none for a data set of another spectrometer (CheckOneSpectrometer). The new 0-ppm
// frequencies go into Zeros, one per dimension.
std::string SetLines(const Reference& From, const DataSet& Set, const std::string& Scale,
                     const TFormatSettings& Settings, std::vector<double>& Zeros) {
  std::vector<double> Shifts;
  for (std::size_t Index = 0; Index < Set.Dimensions.size(); ++Index) {
    const Dimension& Of = Set.Dimensions[Index];
    // The carrier as a text of the reference's numbers, in their settings.
    const std::string Carrier = ToUtf8(Localized(FromUtf8(Of.Carrier.Text), From.FieldSettings));
    const std::array<std::string_view, 3> Fields{From.Fields[0], From.Fields[1], From.Fields[2]};
    double Zero = From.Zero, Shift = 0;
    if (Of.Nucleus == From.Of().Nucleus) {
      Shift = InDimension(Set, Index, [&] {
        return ReferenceShift({Fields[0], Fields[1], Fields[2], Carrier}, From.FieldSettings).ShiftPpm;
      });
    } else {
      const XiRatio& Ratio = RatioOf(Of, Scale);
      const XiRatio& Hydrogen = RatioOf(From.Of(), Scale);
      const IndirectResult Result = InDimension(
          Set, Index, [&] { return IndirectReference(Ratio, Hydrogen, Fields, Carrier, From.FieldSettings); });
      Zero = Result.ZeroFrequency;
      Shift = *Result.ShiftPpm;
    }
    Zeros.push_back(Zero);
    Shifts.push_back(Shift);
  }
  CheckOneSpectrometer(Set, Zeros);
  std::string Lines;
  for (std::size_t Index = 0; Index < Set.Dimensions.size(); ++Index) {
    Lines += (Index == 0 ? "" : "\n") +
             Line(Set, Index, Zeros[Index], Shifts[Index], Set.Format->Referencing(Set, Index, Zeros[Index]), Settings);
  }
  return Lines;
}

// Re-referencing moves a 0 ppm by some ppm, by hundreds where a scale is changed, never
// by a percent: the fields of two spectrometers differ by more (950 and 1000 MHz by 5 %).
// A data set whose 0 ppm would move further is from another spectrometer than the
// reference, and writing that into its files would spoil them.
constexpr double kLargestMove = 0.01;

void RefuseOtherField(const DataSet& Set, const std::vector<double>& Zeros) {
  for (std::size_t Index = 0; Index < Zeros.size(); ++Index) {
    const double Stored = Set.Dimensions[Index].Zero.Value;
    if (std::fabs(Zeros[Index] - Stored) > kLargestMove * Stored)
      Fail(DimensionWhere(Set, Index) + ": the new 0 ppm, " + ToUtf8(FormatFrequency(Zeros[Index], kFileSettings)) +
           " MHz, lies more than 1 % from the stored one, " + ToUtf8(FormatFrequency(Stored, kFileSettings)) +
           " MHz: the data set is from a spectrometer of another field than the reference");
  }
}

int RunShow(const std::vector<std::string>& Arguments, std::ostream& Out, std::ostream& Err,
            const TFormatSettings& Settings) {
  std::size_t Next = 1;
  bool Header = false;
  GivenNuclei Given;
  for (; Next < Arguments.size() && Arguments[Next].starts_with("--"); ++Next) {
    if (Arguments[Next] == "--header") {
      Header = true;
    } else if (Arguments[Next] == "--nucleus") {
      AddGivenNucleus("show", Arguments, Next, Given);
    } else {
      UsageFailure("show: unknown option " + Quoted(Arguments[Next]));
    }
  }
  if (Next == Arguments.size()) UsageFailure("show: needs one PATH or more");
  for (std::size_t I = Next; I < Arguments.size(); ++I) {
    if (Arguments[I].starts_with("--"))
      UsageFailure("show: the option " + Quoted(Arguments[I]) + " stands among the paths; options come first");
  }
  if (Header) Out << kColumns << '\n';
  int Status = kExitSuccess;
  for (; Next < Arguments.size(); ++Next) {
    const std::string& Path = Arguments[Next];
    if (ForDataSet(Path, Out, Err, [&] { return ShowLines(ReadDataSet(Path, Given), Settings); }) != kExitSuccess)
      Status = kExitFailure;
  }
  return Status;
}

int RunSet(const std::vector<std::string>& Arguments, std::ostream& Out, std::ostream& Err,
           const TFormatSettings& Settings) {
  // Like --help, the list stands wherever it is asked for.
  for (std::size_t I = 1; I + 1 < Arguments.size(); ++I) {
    if (Arguments[I] == "--water-formula" && Arguments[I + 1] == "list") {
      Out << WaterFormulaList(Settings);
      return kExitSuccess;
    }
  }
  const SetRequest Asked = ParseSet(Arguments, Settings);
  if (Asked.Header) Out << kColumns << '\n';
  std::optional<Reference> From;
  int Status = ForDataSet(Asked.ReferencePath, Out, Err, [&] {
    From = FindReference(Asked, Out, Settings);
    std::vector<double> Zeros;
    return SetLines(*From, From->Set, Asked.Scale, Settings, Zeros);
  });
  if (!From) return kExitFailure;
  // With --write every file is read and its new content built before any is written.
  std::vector<FileRewrite> Rewrites;
  for (const std::string& Path : Asked.Paths) {
    // The reference's lines stand once, first, even when a pattern of the shell names it again.
    std::error_code Error;
    if (Path == Asked.ReferencePath || std::filesystem::equivalent(Path, Asked.ReferencePath, Error)) continue;
    const auto Lines = [&] {
      const DataSet Set = ReadDataSet(Path, Asked.Given);
      std::vector<double> Zeros;
      std::string Printed = SetLines(*From, Set, Asked.Scale, Settings, Zeros);
      if (Asked.Write) {
        std::vector<FileRewrite> Files = Set.Format->Rewrites(Set, Zeros);
        RefuseOtherField(Set, Zeros);
        std::move(Files.begin(), Files.end(), std::back_inserter(Rewrites));
      }
      return Printed;
    };
    if (ForDataSet(Path, Out, Err, Lines) != kExitSuccess) Status = kExitFailure;
  }
  if (!Asked.Write) return Status;
  if (Status != kExitSuccess) {
    Err << kProgram << ": nothing was written: a data set above failed\n";
    return Status;
  }
  try {
    WriteFileRewrites(Rewrites, Out);
  } catch (const Exception& Failure) {
    Err << kProgram << ": " << Failure.what() << '\n';
    return kExitFailure;
  }
  return Status;
}

// The water formulas of the usage text, from their table.
std::string WaterFormulasUsage() {
  std::string Text;
  for (const WaterFormula& Formula : WaterFormulas()) {
    std::string Name(Formula.Name);
    Name.resize(10, ' ');
    Text += "         " + Name + std::string(Formula.Equation) + ", " + std::string(Formula.Variable) + "\n" +
            "                   (" + std::string(Formula.Source) + ")\n";
  }
  return Text;
}

}  // namespace

bool IsDataSetCommand(std::string_view Command) { return Command == "show" || Command == "set"; }

int RunDataSetCommand(const std::vector<std::string>& Arguments, std::ostream& Out, std::ostream& Err,
                      const TFormatSettings& Settings) {
  return Arguments.front() == "show" ? RunShow(Arguments, Out, Err, Settings) : RunSet(Arguments, Out, Err, Settings);
}

std::vector<CommandUsage> DataSetUsages() {
  const std::string Paths = R"(Spectrometer data sets: a PATH is a Bruker experiment folder (acqus and
pdata/1/procs, else its lowest pdata/N, with acqu2s/proc2s and acqu3s/proc3s
for 2D and 3D; never processed, its acquisition values with 0 ppm at BF1) or
processing folder (pdata/N), or one of their files (acqus, procs, ...); a
Varian/Agilent folder holding procpar or the procpar file; an NMRPipe
spectrum or plane series (hnco%03d.ft3); a JEOL Delta file (.jdf); or a
JCAMP-DX file (.dx, .jdx), read by the labels of the program that wrote it:
##$SF (TopSpin), ##$ORIGINAL FORMAT= JEOL (MestReNova, .OBSERVE FREQUENCY
then 0 ppm), ##$OFFSET, ##$REFERENCEPOINT (VnmrJ), ##.SHIFT REFERENCE, a ppm
axis. A file is recognised by its content; one of another kind is refused
saying what it looks like (a ZIP archive, a peak table). Their numbers are
read with '.' whatever the locale; text files over 16 MB are refused (of
NMRPipe and JEOL files only the header and parameters are read). A data set
that fails gives a line of the same columns, its path first and "error: "
and the message last, which names the file, the line or dimension and the
key, also on standard error; the others go on.
)";
  return {
      {"show", {"show [--header] [--nucleus DIM=NUCLEUS]... PATH..."}, Paths, R"(show:
  Prints one line per dimension, the direct one first, separated by tabs: the
  path, the format, the dimension (Bruker F2 F1, Varian direct 1 2, NMRPipe
  X Y Z A, JEOL X Y, JCAMP-DX F1 or F2), the nucleus, the carrier and the
  frequency of 0 ppm (MHz, 12 digits
  as --zero writes them), the shift of the carrier (ppm, 4 decimals,
  (F - e) * 10^6 / e as shift computes it for A = the 0-ppm frequency, B = 0,
  C = 0), and the referencing as the format keeps it: SR=Hz (Bruker, and
  JCAMP-DX with ##$BF1: SR = (SF - BF1) * 10^6), rfl=Hz rfp=Hz (Varian; rfl1
  rfp1, rfl2 rfp2 for the indirect dimensions), CAR=ppm ORIG=Hz (NMRPipe, whose
  0 ppm is OBS * (1 - CAR * 10^-6) MHz, OBS taken as the carrier), X_OFFSET=ppm
  (JEOL: the carrier's shift from X_FREQ, the 0 ppm; Y_OFFSET for y; a
  processed axis moved in Delta gives its own 0 ppm, and says so), "not
  processed" (Bruker without procs), or -. The
  shift and the referencing are written with '.' whatever the locale, as the
  spectrometer software reads them. A Bruker dimension that steps a series
  (TD 1, FnMODE undefined, or a vdlist, vclist, vplist or difflist beside the
  last one) is left out.

  --header  first a line naming the columns: path format dimension nucleus
            carrier_mhz zero_ppm_mhz carrier_ppm referencing.
  --nucleus DIM=NUCLEUS  the nucleus of the NMRPipe dimension DIM (X, Y, Z,
            A), for a LABEL that names none or a wrong one; may be repeated.
)",
       R"(  $ lorvanta-ref show bruker_h1
    bruker_h1 Bruker F1 1H 600.132820810 600.129994100 4.7102 SR=-5.900
)"},
      {"set",
       {"set REFERENCE-PATH [A B C] [OPTION]... PATH...", "set REFERENCE-PATH --water-at [T] [OPTION]... PATH...",
        "set --water-formula list"},
       Paths, R"(set:
  References data sets from REFERENCE-PATH and prints, for every dimension of
  it and of each PATH, the columns of show with the new frequency of 0 ppm,
  the carrier's new shift and the value to enter: SR=Hz; for Varian rfl=Hz
  rfp=Hz with rfp kept and rfl = sw/2 + rfp - (sfrq - reffrq) * 10^6 (rfl1,
  sw1, ... likewise); for NMRPipe CAR = (OBS - e) / OBS * 10^6 ppm, ORIG =
  CAR * OBS - SW * (N - CENTER) / N, and the conversion script's option
  (-yCAR ppm); for JEOL X_OFFSET = (carrier - e) / e * 10^6 ppm, to enter as
  the data's X_OFFSET (Y_OFFSET). It writes no file but with --write. The
  reference is the direct dimension of REFERENCE-PATH when it is 1H, else its
  only 1H dimension; its 0 ppm is e of shift for
    A B C         the numbers given, the window's fields (taken as such when
                  the argument after REFERENCE-PATH is a number);
    --water-at T  A = its carrier, B = 0, C = the shift of water at T (ppm,
                  DSS scale) by --water-formula, 5 digits, T in K (250 to 400)
                  or as 25C, else the data set's TE or temp; a first line gives
                  T, the formula and C;
    neither       A = its stored 0-ppm frequency (SF, reffrq), B = C = 0.
  A dimension of the reference's nucleus gets e, one of another nucleus what xi
  prints for the same numbers (--scale, tms by default, dss with --water-at).

  --scale tms|dss  the scale of the ratios: tms by default, dss with --water-at.
  --water-formula NAME  the shift of water at T, the first by default:
)" + WaterFormulasUsage() + R"(  --water-formula list  prints the formulas, their shift at 25 C and sources.
  --header  first a line naming the columns, as for show.
  --nucleus DIM=NUCLEUS  as for show.
  --write  then writes it into the files of each PATH, every dimension:
           Bruker SF and OFFSET (the first point kept) in procs, proc2s,
           proc3s and proc, proc2, proc3; Varian reffrq and rfl (rfl1, rfl2,
           ...) in procpar; NMRPipe CAR and ORIG in the header of the file, or
           of every plane of a series given as name%03d.ft3. JEOL and JCAMP-DX
           files are never written. Every file is read and checked first: one
           that cannot be written, or a 0 ppm that would move by more than 1 %
           (a reference of another field), stops the run before any is
           written. Then one line per changed value: PATH, file, key, old
           value, new value; "unchanged" for a file that needs no change. The
           same command with the old reference undoes it.
)",
       R"(  $ lorvanta-ref set bruker_h1 --scale dss bruker_c13
    bruker_h1 Bruker F1 1H 600.132820810 600.129994100 4.7102 SR=-5.900
    bruker_c13 Bruker F1 13C 150.908737900 150.902404955 41.9672 SR=4.955
)"}};
}

}  // namespace lorvanta::ref
