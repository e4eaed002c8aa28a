#include "ref/data_sets/data_set_commands.h"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <ostream>

#include "calc/calc.h"
#include "platform/core/fp_environment.h"
#include "platform/core/utf8.h"
#include "ref/command_line.h"
#include "ref/data_sets/data_set.h"
#include "ref/referencing.h"
#include "ref/usage_error.h"
#include "ref/water.h"
#include "ref/xi_table.h"

namespace lorvanta::ref {
namespace {

constexpr std::string_view kProgram = "lorvanta-ref";
// Parameter files write numbers with "."; so do the texts built from them here.
const TFormatSettings kFileSettings;
constexpr long double kMillion = 1000000.0L;

// A text written with the file settings' "." in the separator of Settings.
std::u16string Localized(std::u16string Text, const TFormatSettings& Settings) {
  for (char16_t& C : Text) {
    if (C == u'.') C = Settings.DecimalSeparator;
  }
  return Text;
}

[[noreturn]] void Fail(const std::string& Message) { throw EDataSetError(FromUtf8(Message)); }

double StoreHz(long double Value, const DataSet& Set, std::string_view Name) {
  const auto Stored = static_cast<double>(Value);
  if (std::isinf(Stored)) Fail(Set.Path + ": overflow: " + std::string(Name) + " is beyond the range of a double");
  return Stored;
}

// Hz with 3 decimals, correctly rounded, without the sign of a value that rounds to 0.
std::string Hz(double Value, const TFormatSettings& Settings) {
  char Text[400];
  const std::to_chars_result Written =
      std::to_chars(Text, Text + sizeof Text, Value, std::chars_format::fixed, 3);
  std::string Result(Text, Written.ptr);
  if (Result.find_first_not_of("-0.") == std::string::npos && Result.front() == '-') Result.erase(0, 1);
  return ToUtf8(Localized(FromUtf8(Result), Settings));
}

// SR = (Zero - BF1) * 10^6 Hz, the difference, then the product, in extended precision.
std::string SrValue(const DataSet& Set, double Zero, const TFormatSettings& Settings) {
  const ScopedCalculationFpEnvironment Environment;
  const long double Difference = static_cast<long double>(Zero) - Set.BasicFrequency->Value;
  return "SR=" + Hz(StoreHz(Difference * kMillion, Set, "SR"), Settings);
}

std::string RflRfp(double Rfl, const DataSet& Set, const TFormatSettings& Settings) {
  return "rfl=" + Hz(Rfl, Settings) + " rfp=" + Hz(Set.Rfp->Value, Settings);
}

// rfl from reffrq = sfrq - (sw/2 - rfl + rfp) * 10^-6 with rfp kept:
// rfl = sw/2 + rfp - (sfrq - Zero) * 10^6, in this order, in extended precision.
double SolvedRfl(const DataSet& Set, double Zero) {
  const ScopedCalculationFpEnvironment Environment;
  const long double Left = static_cast<long double>(Set.SpectralWidth->Value) / 2 + Set.Rfp->Value;
  const long double Offset = (static_cast<long double>(Set.Carrier.Value) - Zero) * kMillion;
  return StoreHz(Left - Offset, Set, "rfl");
}

// The referencing as Set stores it with its 0 ppm at Zero.
std::string ReferencingValue(const DataSet& Set, double Zero, bool Stored, const TFormatSettings& Settings) {
  if (Set.Format == DataSetFormat::Varian) return RflRfp(Stored ? Set.Rfl->Value : SolvedRfl(Set, Zero), Set, Settings);
  if (Set.BasicFrequency) return SrValue(Set, Zero, Settings);
  return "-";
}

std::string ShowLine(const DataSet& Set, const TFormatSettings& Settings) {
  std::u16string Shift;
  try {
    Shift = ReferenceShift({Set.Zero.Text, "0", "0", Set.Carrier.Text}, kFileSettings).Shift;
  } catch (const Exception& Failure) {
    Fail(Set.Path + ": " + Failure.what());
  }
  return Set.Path + "\t" + std::string(FormatName(Set.Format)) + "\t" + Set.Nucleus + "\t" +
         ToUtf8(FormatFrequency(Set.Carrier.Value, Settings)) + "\t" +
         ToUtf8(FormatFrequency(Set.Zero.Value, Settings)) + "\t" + ToUtf8(Localized(Shift, Settings)) + "\t" +
         ReferencingValue(Set, Set.Zero.Value, true, Settings);
}

// Runs one data set's part; a failure gives its error line and the status of failure.
template <class Work>
int ForDataSet(const std::string& Path, std::ostream& Out, std::ostream& Err, Work&& Run) {
  try {
    Out << Run() << '\n';
    return kExitSuccess;
  } catch (const Exception& Failure) {
    Out << Path << "\terror: " << Failure.what() << '\n';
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

// What set is asked.
struct SetRequest {
  std::string ReferencePath;
  std::optional<std::array<std::string, 3>> Fields;  // A B C
  bool Water = false;
  std::optional<WaterTemperature> Temperature;  // as given: "298.15", "25C"
  const WaterFormula* Formula = nullptr;        // as given, else the default
  std::string Scale;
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
  return Asked;
}

// The reference: the window's three texts, the settings they are read with, and the
// data set they reference.
struct Reference {
  DataSet Set;
  std::array<std::string, 3> Fields;
  TFormatSettings FieldSettings;
  double Zero = 0;  // e
};

// The shift of water at the temperature asked, or the data set's own, by the formula
// asked, as C of the window, written with 5 significant digits. Says on Out which
// temperature, formula and shift it took.
std::string WaterShift(const SetRequest& Asked, const DataSet& Set, std::ostream& Out,
                       const TFormatSettings& Settings) {
  if (Set.Nucleus != "1H")
    Fail(Set.NucleusWhere + ": --water-at needs a 1H data set, not " + Set.Nucleus);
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
  Reference Found{ReadDataSet(Asked.ReferencePath), {}, kFileSettings, 0};
  if (Asked.Fields) {
    Found.Fields = *Asked.Fields;
    Found.FieldSettings = Settings;
  } else if (Asked.Water) {
    Found.Fields = {Found.Set.Carrier.Text, "0", WaterShift(Asked, Found.Set, Out, Settings)};
  } else {
    Found.Fields = {Found.Set.Zero.Text, "0", "0"};
  }
  const std::array<std::string_view, 4> Texts{Found.Fields[0], Found.Fields[1], Found.Fields[2], Found.Fields[0]};
  Found.Zero = ReferenceShift(Texts, Found.FieldSettings).ZeroFrequency;
  return Found;
}

const XiRatio& RatioOf(const DataSet& Set, const std::string& Scale) {
  const XiRatio* Row = FindXiRatio(BuiltInXiTable(), Set.Nucleus, Scale);
  if (Row == nullptr) Fail(Set.NucleusWhere + ": " + Set.Nucleus + " has no ratio on the " + Scale + " scale");
  return *Row;
}

std::string SetLine(const Reference& From, const DataSet& Set, const std::string& Scale,
                    const TFormatSettings& Settings) {
  double Zero = From.Zero;
  if (Set.Nucleus != From.Set.Nucleus) {
    const XiRatio& Ratio = RatioOf(Set, Scale);
    Zero = IndirectReference(Ratio, RatioOf(From.Set, Scale), {From.Fields[0], From.Fields[1], From.Fields[2]},
                             std::nullopt, From.FieldSettings)
               .ZeroFrequency;
  }
  return Set.Path + "\t" + std::string(FormatName(Set.Format)) + "\t" + Set.Nucleus + "\t" +
         ToUtf8(FormatFrequency(Zero, Settings)) + "\t" + ReferencingValue(Set, Zero, false, Settings);
}

int RunShow(const std::vector<std::string>& Arguments, std::ostream& Out, std::ostream& Err,
            const TFormatSettings& Settings) {
  std::size_t Next = 1;
  bool Header = false;
  for (; Next < Arguments.size() && Arguments[Next].starts_with("--"); ++Next) {
    if (Arguments[Next] != "--header") UsageFailure("show: unknown option " + Quoted(Arguments[Next]));
    Header = true;
  }
  if (Next == Arguments.size()) UsageFailure("show: needs one PATH or more");
  for (std::size_t I = Next; I < Arguments.size(); ++I) {
    if (Arguments[I].starts_with("--"))
      UsageFailure("show: the option " + Quoted(Arguments[I]) + " stands among the paths; options come first");
  }
  if (Header) Out << "path\tformat\tnucleus\tcarrier_mhz\tzero_ppm_mhz\tcarrier_ppm\treferencing\n";
  int Status = kExitSuccess;
  for (; Next < Arguments.size(); ++Next) {
    const std::string& Path = Arguments[Next];
    if (ForDataSet(Path, Out, Err, [&] { return ShowLine(ReadDataSet(Path), Settings); }) != kExitSuccess)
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
  std::optional<Reference> From;
  int Status = ForDataSet(Asked.ReferencePath, Out, Err, [&] {
    From = FindReference(Asked, Out, Settings);
    return SetLine(*From, From->Set, Asked.Scale, Settings);
  });
  if (!From) return kExitFailure;
  for (const std::string& Path : Asked.Paths) {
    if (ForDataSet(Path, Out, Err, [&] { return SetLine(*From, ReadDataSet(Path), Asked.Scale, Settings); }) !=
        kExitSuccess)
      Status = kExitFailure;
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
pdata/1/procs) or processing folder (pdata/N), a Varian/Agilent folder holding
procpar or the procpar file, or a JCAMP-DX file (.dx, .jdx). Their numbers are
read with '.' whatever the locale; files over 16 MB are refused. A data set
that fails gives "PATH <tab> error: " and the message, which names the file, the
line and the key, also on standard error; the others go on.
)";
  return {
      {"show", {"show [--header] PATH..."}, Paths, R"(show:
  Prints one line per data set, separated by tabs: the path, the format, the
  nucleus, the carrier and the frequency of 0 ppm (MHz, 12 digits as --zero
  writes them), the shift of the carrier (ppm, as shift writes it for A = the
  0-ppm frequency, B = 0, C = 0, F = the carrier), and the referencing as the
  format keeps it: SR=Hz (Bruker, and JCAMP-DX with ##$BF1:
  SR = (SF - BF1) * 10^6), rfl=Hz rfp=Hz (Varian), or -.

  --header  first a line naming the fields.
)",
       R"(  $ lorvanta-ref show bruker_h1
    bruker_h1 Bruker 1H 600.132820810 600.129994100 4.7102 SR=-5.900
)"},
      {"set",
       {"set REFERENCE-PATH [A B C] [--scale tms|dss] PATH...",
        "set REFERENCE-PATH --water-at [T] [--scale tms|dss] PATH...", "set --water-formula list"},
       Paths, R"(set:
  References data sets from REFERENCE-PATH and prints, for it and each PATH,
  the path, format, nucleus, new frequency of 0 ppm and the value to enter:
  SR=Hz, or for Varian rfl=Hz rfp=Hz with rfp kept and
  rfl = sw/2 + rfp - (sfrq - reffrq) * 10^6. It writes no file. The
  reference's 0 ppm is e of shift for
    A B C         the numbers given, the window's fields (taken as such when
                  the argument after REFERENCE-PATH is a number);
    --water-at T  A = its carrier, B = 0, C = the shift of water at T (ppm,
                  DSS scale) by --water-formula, 5 digits, T in K (250 to 400)
                  or as 25C, else the data set's TE or temp; a first line gives
                  T, the formula and C;
    neither       A = its stored 0-ppm frequency (SF, reffrq), B = C = 0.
  A PATH of the reference's nucleus gets e, one of another nucleus what xi
  prints for the same numbers (--scale, tms by default, dss with --water-at).

  --water-formula NAME  the shift of water at T, the first by default:
)" + WaterFormulasUsage() + R"(  --water-formula list  prints the formulas, their shift at 25 C and sources.
)",
       R"(  $ lorvanta-ref set bruker_h1 --scale dss bruker_c13
    bruker_h1 Bruker 1H 600.129994100 SR=-5.900
    bruker_c13 Bruker 13C 150.902404955 SR=4.955
)"}};
}

}  // namespace lorvanta::ref
