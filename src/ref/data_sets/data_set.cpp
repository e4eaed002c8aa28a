#include "ref/data_sets/data_set.h"

#include <cctype>
#include <cmath>
#include <filesystem>

#include "calc/calc.h"
#include "platform/core/utf8.h"
#include "ref/referencing.h"

namespace lorvanta::ref {
namespace {

[[noreturn]] void Fail(const std::string& Message) { throw EDataSetError(FromUtf8(Message)); }

// A key as the files compare it, and as messages name it.
struct Key {
  std::string_view Compared;  // "$SF"
  std::string_view Shown;     // "##$SF"
};

constexpr Key kNuc1{"$NUC1", "##$NUC1"};
constexpr Key kBf1{"$BF1", "##$BF1"};
constexpr Key kSfo1{"$SFO1", "##$SFO1"};
constexpr Key kTe{"$TE", "##$TE"};
constexpr Key kSf{"$SF", "##$SF"};
constexpr Key kObserveNucleus{".OBSERVENUCLEUS", "##.OBSERVE NUCLEUS"};
constexpr Key kObserveFrequency{".OBSERVEFREQUENCY", "##.OBSERVE FREQUENCY"};
constexpr Key kTn{"tn", "tn"};
constexpr Key kSfrq{"sfrq", "sfrq"};
constexpr Key kReffrq{"reffrq", "reffrq"};
constexpr Key kRfl{"rfl", "rfl"};
constexpr Key kRfp{"rfp", "rfp"};
constexpr Key kSw{"sw", "sw"};
constexpr Key kTemp{"temp", "temp"};

std::string Where(const ParameterFile& File, const Parameter& Found, const Key& Name) {
  return File.Name + ": line " + std::to_string(Found.Line) + ": " + std::string(Name.Shown);
}

const Parameter& Required(const ParameterFile& File, const Key& Name) {
  const Parameter* Found = File.Find(Name.Compared);
  if (Found == nullptr) Fail(File.Name + ": " + std::string(Name.Shown) + " is missing");
  return *Found;
}

FileNumber NumberOf(const ParameterFile& File, const Parameter& Found, const Key& Name, bool IsFrequency) {
  FileNumber Number{0, Found.Value, Where(File, Found, Name)};
  const std::u16string Text = FromUtf8(Found.Value);
  // The window's reading ends a text at a NUL; in a file it is a stray byte.
  long double Read = 0;
  bool Readable = Text.find(u'\0') == std::u16string::npos;
  if (Readable) {
    try {
      Read = ParseDecimal(Text, TFormatSettings{});
    } catch (const EConvertError&) {
      Readable = false;
    }
  }
  if (!Readable) Fail(Number.Where + ": " + Quoted(Found.Value) + " is not a number");
  Number.Value = static_cast<double>(Read);
  if (std::isinf(Number.Value)) Fail(Number.Where + ": " + Quoted(Found.Value) + " is beyond the range of a double");
  if (IsFrequency && !(Number.Value > 0)) Fail(Number.Where + ": " + Quoted(Found.Value) + " is not a frequency above 0 MHz");
  return Number;
}

FileNumber RequiredNumber(const ParameterFile& File, const Key& Name, bool IsFrequency) {
  return NumberOf(File, Required(File, Name), Name, IsFrequency);
}

std::optional<FileNumber> OptionalNumber(const ParameterFile& File, const Key& Name, bool IsFrequency) {
  const Parameter* Found = File.Find(Name.Compared);
  if (Found == nullptr) return std::nullopt;
  return NumberOf(File, *Found, Name, IsFrequency);
}

bool IsDigit(char C) { return C >= '0' && C <= '9'; }
bool IsLetter(char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z'); }

// "1H", "^13C" and Varian's "C13" as "13C"; an element symbol of one or two letters
// and a mass number of one to three digits.
void SetNucleus(DataSet& Set, const ParameterFile& File, const Key& Name) {
  const Parameter& Found = Required(File, Name);
  Set.NucleusWhere = Where(File, Found, Name);
  std::string_view Text = Found.Value;
  if (Text.starts_with("^")) Text.remove_prefix(1);
  std::size_t Digits = 0, Letters = 0;
  const bool MassFirst = !Text.empty() && IsDigit(Text.front());
  std::size_t I = 0;
  const auto Take = [&](bool (*Is)(char), std::size_t& Count) {
    while (I < Text.size() && Is(Text[I])) ++I, ++Count;
  };
  if (MassFirst) {
    Take(IsDigit, Digits);
    Take(IsLetter, Letters);
  } else {
    Take(IsLetter, Letters);
    Take(IsDigit, Digits);
  }
  if (I != Text.size() || Digits == 0 || Digits > 3 || Letters == 0 || Letters > 2)
    Fail(Set.NucleusWhere + ": " + Quoted(Found.Value) + " is not a nucleus");
  const std::string_view Mass = MassFirst ? Text.substr(0, Digits) : Text.substr(Letters);
  std::string Symbol(MassFirst ? Text.substr(Digits) : Text.substr(0, Letters));
  for (char& C : Symbol) C = static_cast<char>(&C == &Symbol.front() ? std::toupper(C) : std::tolower(C));
  Set.Nucleus = std::string(Mass) + Symbol;
}

std::vector<std::string_view> Compared(std::initializer_list<Key> Keys) {
  std::vector<std::string_view> Result;
  for (const Key& Name : Keys) Result.push_back(Name.Compared);
  return Result;
}

std::string Joined(const std::string& Folder, const std::string& Name) {
  return Folder.ends_with('/') ? Folder + Name : Folder + "/" + Name;
}

}  // namespace

std::string_view FormatName(DataSetFormat Format) {
  switch (Format) {
    case DataSetFormat::Bruker:
      return "Bruker";
    case DataSetFormat::Varian:
      return "Varian";
    case DataSetFormat::Jcamp:
      break;
  }
  return "JCAMP-DX";
}

DataSet BrukerDataSet(std::string Path, const std::string& AcqusName, std::string_view Acqus,
                      const std::string& ProcsName, std::string_view Procs) {
  const ParameterFile AcqusFile = ParseJcampParameters(AcqusName, Acqus, Compared({kNuc1, kBf1, kSfo1, kTe}));
  const ParameterFile ProcsFile = ParseJcampParameters(ProcsName, Procs, Compared({kSf}));
  DataSet Set;
  Set.Path = std::move(Path);
  Set.Format = DataSetFormat::Bruker;
  SetNucleus(Set, AcqusFile, kNuc1);
  Set.Carrier = RequiredNumber(AcqusFile, kSfo1, true);
  Set.BasicFrequency = RequiredNumber(AcqusFile, kBf1, true);
  Set.Zero = RequiredNumber(ProcsFile, kSf, true);
  Set.Temperature = OptionalNumber(AcqusFile, kTe, false);
  Set.TemperatureKey = AcqusName + ": " + std::string(kTe.Shown);
  return Set;
}

DataSet VarianDataSet(std::string Path, const std::string& ProcparName, std::string_view Procpar) {
  const ParameterFile File =
      ParseProcpar(ProcparName, Procpar, Compared({kTn, kSfrq, kReffrq, kRfl, kRfp, kSw, kTemp}));
  DataSet Set;
  Set.Path = std::move(Path);
  Set.Format = DataSetFormat::Varian;
  SetNucleus(Set, File, kTn);
  Set.Carrier = RequiredNumber(File, kSfrq, true);
  Set.Zero = RequiredNumber(File, kReffrq, true);
  Set.SpectralWidth = RequiredNumber(File, kSw, false);
  Set.Rfl = RequiredNumber(File, kRfl, false);
  Set.Rfp = RequiredNumber(File, kRfp, false);
  Set.Temperature = OptionalNumber(File, kTemp, false);
  Set.TemperatureInCelsius = true;
  Set.TemperatureKey = ProcparName + ": " + std::string(kTemp.Shown);
  return Set;
}

DataSet JcampDataSet(std::string Path, std::string_view Text) {
  const ParameterFile File =
      ParseJcampParameters(Path, Text, Compared({kObserveNucleus, kObserveFrequency, kSf, kBf1, kTe}));
  DataSet Set;
  Set.Path = std::move(Path);
  Set.Format = DataSetFormat::Jcamp;
  SetNucleus(Set, File, kObserveNucleus);
  Set.Carrier = RequiredNumber(File, kObserveFrequency, true);
  Set.Zero = RequiredNumber(File, kSf, true);
  Set.BasicFrequency = OptionalNumber(File, kBf1, true);
  Set.Temperature = OptionalNumber(File, kTe, false);
  Set.TemperatureKey = File.Name + ": " + std::string(kTe.Shown);
  return Set;
}

DataSet ReadDataSet(const std::string& Path) {
  namespace fs = std::filesystem;
  std::error_code Error;
  if (!fs::is_directory(Path, Error)) {
    if (fs::path(Path).filename() == "procpar") return VarianDataSet(Path, Path, ReadParameterFile(Path));
    return JcampDataSet(Path, ReadParameterFile(Path));
  }
  const auto Holds = [&](const std::string& Name) { return fs::exists(Joined(Path, Name), Error); };
  if (Holds("acqus")) {
    const std::string Acqus = Joined(Path, "acqus"), Procs = Joined(Path, "pdata/1/procs");
    return BrukerDataSet(Path, Acqus, ReadParameterFile(Acqus), Procs, ReadParameterFile(Procs));
  }
  if (Holds("procs")) {
    const std::string Acqus = Joined(Path, "../../acqus"), Procs = Joined(Path, "procs");
    return BrukerDataSet(Path, Acqus, ReadParameterFile(Acqus), Procs, ReadParameterFile(Procs));
  }
  if (Holds("procpar")) {
    const std::string Procpar = Joined(Path, "procpar");
    return VarianDataSet(Path, Procpar, ReadParameterFile(Procpar));
  }
  Fail(Path + ": is a folder without acqus, procs or procpar");
}

}  // namespace lorvanta::ref
