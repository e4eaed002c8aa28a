#include "ref/data_sets/nmrpipe.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>

#include "platform/core/fp_environment.h"
#include "ref/data_sets/file_numbers.h"
#include "ref/nucleus.h"
#include "ref/referencing.h"

namespace lorvanta::ref {
namespace {

constexpr float kByteOrderMark = 2.345f;  // FDFLTORDER in the order of the file
constexpr std::size_t kFloatOrder = 2;    // FDFLTORDER
constexpr std::size_t kDimensionCount = 9;  // FDDIMCOUNT
constexpr std::size_t kDimensionOrder = 24;  // FDDIMORDER1..4: the F-dimension along X, Y, Z, A
constexpr std::size_t kFileCount = 442;      // FDFILECOUNT: the files of a plane series
constexpr const char* kAxes[] = {"X", "Y", "Z", "A"};

// The header's values of one of NMRPipe's dimensions.
struct Indices {
  int Number;  // F2, F1, F3, F4
  std::size_t Obs, Sw, Orig, Car, Label, Center, QuadFlag;
  char Option;  // of the conversion programs: -xCAR for the direct dimension, -yCAR, ...
};
// In the order of acquisition, the direct dimension first.
constexpr Indices kDimensions[] = {{2, 119, 100, 101, 66, 16, 79, 56, 'x'},
                                   {1, 218, 229, 249, 67, 18, 80, 55, 'y'},
                                   {3, 10, 11, 12, 68, 20, 81, 51, 'z'},
                                   {4, 28, 29, 30, 69, 22, 82, 54, 'a'}};
// The points along the axes X, Y, Z, A: FDSIZE, FDSPECNUM, FDF3SIZE, FDF4SIZE, which
// count a complex point of an indirect dimension (QUADFLAG 0) as two.
constexpr std::size_t kAxisSizes[] = {99, 219, 15, 32};
constexpr const char* kAxisSizeNames[] = {"FDSIZE", "FDSPECNUM", "FDF3SIZE", "FDF4SIZE"};

// Protein labels that name their atom rather than the nucleus.
struct Label {
  std::string_view Text;
  std::string_view Nucleus;
};
constexpr Label kLabels[] = {{"H", "1H"},   {"HN", "1H"},  {"HA", "1H"},  {"HB", "1H"},  {"C", "13C"},
                             {"CA", "13C"}, {"CB", "13C"}, {"CO", "13C"}, {"CX", "13C"}, {"N", "15N"},
                             {"NH", "15N"}, {"NX", "15N"}};

std::uint32_t Word(std::string_view Header, std::size_t Index, bool Swapped) {
  std::uint32_t Value = 0;
  for (std::size_t Byte = 0; Byte < 4; ++Byte) {
    const auto Read = static_cast<std::uint32_t>(static_cast<unsigned char>(Header[Index * 4 + Byte]));
    Value |= Read << (8 * (Swapped ? 3 - Byte : Byte));
  }
  return Value;
}

// Whether the header's words are big-endian; nullopt when it is no NMRPipe header.
std::optional<bool> BigEndian(std::string_view Header) {
  if (Header.size() < kNmrPipeHeaderBytes) return std::nullopt;
  for (const bool Big : {false, true}) {
    if (std::bit_cast<float>(Word(Header, kFloatOrder, Big)) == kByteOrderMark) return Big;
  }
  return std::nullopt;
}

constexpr const char* kNotNmrPipe =
    "not an NMRPipe file: it does not begin with a 2048-byte header whose FDFLTORDER is 2.345";

// The shortest text that reads back as the float.
std::string FloatText(float Value) {
  char Text[64];
  const std::to_chars_result Written = std::to_chars(Text, Text + sizeof Text, Value, std::chars_format::fixed);
  return std::string(Text, Written.ptr);
}

// The CAR and ORIG of dimension Index of Set that put its 0 ppm at NewZero MHz: CAR * OBS
// is the carrier's distance from 0 ppm in Hz, and ORIG, the frequency of the last of
// the N points, follows from it as NMRPipe relates them,
//   ORIG = CAR * OBS - SW * (N - CENTER) / N,
// so that the axis puts 0 ppm on the new frequency however the stored CAR was rounded
// to a float, and the same referencing gives the same ORIG again. For a file whose
// ORIG and CAR agree this moves ORIG by as many Hz as CAR * OBS: the points keep
// their frequencies. In extended precision.
std::pair<double, double> NewCarAndOrig(const DataSet& Set, std::size_t Index, double NewZero) {
  const Dimension& Of = Set.Dimensions[Index];
  const ScopedCalculationFpEnvironment Environment;
  const std::string Where = DimensionWhere(Set, Index);
  const long double Obs = Of.Carrier.Value;
  const FileNumber& Size = *Of.StoredValue("POINTS");
  if (!(Size.Value >= 1)) FailDataSet(Size.Where + ": " + Quoted(Size.Text) + " is no count of points");
  const long double Points = Size.Value;
  const long double Moved = (Obs - NewZero) * 1000000.0L;
  const long double Last = Of.SpectralWidth->Value * (Points - Of.StoredValue("CENTER")->Value) / Points;
  return {StoredDouble(Moved / Obs, Where, "CAR"), StoredDouble(Moved - Last, Where, "ORIG")};
}

// The files of a data set, read for a rewrite: every plane of a series named by its
// pattern, from the first up to the first that is missing, else the file itself; as
// many as FDFILECOUNT of the first says the data are kept in (0 in files of one).
std::vector<FileRewrite> ReadPlanes(const std::string& Path) {
  std::vector<FileRewrite> Files{ReadForRewrite(Path, FirstPlane(Path))};
  std::error_code Error;
  if (Path.find('%') != std::string::npos) {
    for (std::size_t Number = 2; std::filesystem::exists(PlaneFile(Path, Number), Error); ++Number)
      Files.push_back(ReadForRewrite(Path, PlaneFile(Path, Number)));
  }
  const float Count = std::max(NmrPipeValue(Files.front(), kFileCount), 1.0f);
  if (Path.find('%') == std::string::npos && Count > 1)
    FailDataSet(Path + ": is one plane of " + FloatText(Count) +
                " (FDFILECOUNT): give the series by its pattern, such as hnco%03d.ft3, to write every plane");
  if (static_cast<float>(Files.size()) != Count)
    FailDataSet(Path + ": FDFILECOUNT of " + Files.front().Path + " says " + FloatText(Count) + " planes, but " +
                std::to_string(Files.size()) + " are found, up to " + Files.back().Path);
  return Files;
}

class NmrPipeFormat final : public DataSetFormat {
 public:
  std::string Referencing(const DataSet& Set, std::size_t Index, std::optional<double> NewZero) const override {
    const Dimension& Of = Set.Dimensions[Index];
    if (!NewZero) return "CAR=" + FixedText(Of.StoredValue("CAR")->Value, 6) + " ORIG=" + HzText(Of.StoredValue("ORIG")->Value);
    const auto [NewCar, NewOrig] = NewCarAndOrig(Set, Index, *NewZero);
    const std::string CarText = FixedText(NewCar, 6);
    return "CAR=" + CarText + " ORIG=" + HzText(NewOrig) + " -" + kDimensions[Index].Option + "CAR " + CarText;
  }

  // CAR and ORIG of each dimension in the header of every file.
  std::vector<FileRewrite> Rewrites(const DataSet& Set, const std::vector<double>& Zeros) const override {
    std::vector<FileRewrite> Files = ReadPlanes(Set.Path);
    for (FileRewrite& File : Files) {
      for (std::size_t Index = 0; Index < Set.Dimensions.size(); ++Index) {
        const Indices& Of = kDimensions[Index];
        const std::string Key = "FDF" + std::to_string(Of.Number);
        const auto [NewCar, NewOrig] = NewCarAndOrig(Set, Index, Zeros[Index]);
        SetNmrPipeValue(File, Of.Car, Key + "CAR", NewCar);
        SetNmrPipeValue(File, Of.Orig, Key + "ORIG", NewOrig);
      }
    }
    return Files;
  }
};

const NmrPipeFormat kNmrPipe;

class Header {
 public:
  Header(std::string_view Bytes, bool Big, std::string File) : Bytes_(Bytes), Big_(Big), File_(std::move(File)) {}

  float Float(std::size_t Index) const { return std::bit_cast<float>(Word(Bytes_, Index, Big_)); }

  // The value at Index as the shortest decimal that reads back to its float.
  FileNumber Number(std::size_t Index, const std::string& Where, bool IsFrequency) const {
    return NumberOf(FloatText(Float(Index)), Where, IsFrequency);
  }

  // The characters of LABEL up to the first NUL, without blanks at both ends.
  std::string Text(std::size_t Index) const {
    std::string_view Label = Bytes_.substr(Index * 4, 8);
    Label = Label.substr(0, Label.find('\0'));
    while (!Label.empty() && Label.front() == ' ') Label.remove_prefix(1);
    while (!Label.empty() && Label.back() == ' ') Label.remove_suffix(1);
    return std::string(Label);
  }

  const std::string& File() const { return File_; }

 private:
  std::string_view Bytes_;
  bool Big_;
  std::string File_;
};

// A whole number of the header from 1 to Most, or raises naming it.
std::size_t Count(const Header& Read, std::size_t Index, const char* Name, std::size_t Most) {
  const FileNumber Number = Read.Number(Index, Read.File() + ": " + Name, false);
  if (!(Number.Value >= 1 && Number.Value <= static_cast<double>(Most)) || Number.Value != std::floor(Number.Value))
    FailDataSet(Number.Where + ": " + Quoted(Number.Text) + " is not a whole number from 1 to " + std::to_string(Most));
  return static_cast<std::size_t>(Number.Value);
}

std::optional<std::string> LabelNucleus(std::string_view Text) {
  for (const Label& Known : kLabels) {
    if (std::equal(Text.begin(), Text.end(), Known.Text.begin(), Known.Text.end(),
                   [](char A, char B) { return (A >= 'a' && A <= 'z' ? A - 'a' + 'A' : A) == B; }))
      return std::string(Known.Nucleus);
  }
  return CanonicalNucleus(Text);
}

Dimension ReadDimension(const Header& Read, const Indices& Of, const std::string& Axis, const GivenNuclei& Given) {
  const std::string Where = Read.File() + ": dimension " + Axis + ": ";
  const std::string Key = "FDF" + std::to_string(Of.Number);
  Dimension Into;
  Into.Name = Axis;
  const auto Named = std::find_if(Given.begin(), Given.end(), [&](const auto& Pair) { return Pair.first == Axis; });
  if (Named != Given.end()) {
    Into.Nucleus = Named->second;
    Into.NucleusWhere = "--nucleus " + Axis + "=" + Named->second;
  } else {
    const std::string Label = Read.Text(Of.Label);
    Into.NucleusWhere = Where + Key + "LABEL";
    const std::optional<std::string> Nucleus = LabelNucleus(Label);
    if (!Nucleus)
      FailDataSet(Into.NucleusWhere + " " + Quoted(Label) + " names no nucleus: give --nucleus " + Axis + "=NUCLEUS");
    Into.Nucleus = *Nucleus;
  }
  Into.Carrier = Read.Number(Of.Obs, Where + Key + "OBS", true);
  Into.SpectralWidth = Read.Number(Of.Sw, Where + Key + "SW", false);
  const FileNumber Car = Read.Number(Of.Car, Where + Key + "CAR", false);
  Into.Stored = {{"CAR", Car}, {"ORIG", Read.Number(Of.Orig, Where + Key + "ORIG", false)}};
  double Zero = 0;
  {
    const ScopedCalculationFpEnvironment Environment;
    Zero = static_cast<double>(Into.Carrier.Value * (1000000.0L - Car.Value) / 1000000.0L);
  }
  if (!(Zero > 0))
    FailDataSet(Car.Where + ": " + Quoted(Car.Text) + " puts 0 ppm at " + ShortestText(Zero) + " MHz, not above 0");
  Into.Zero = {Zero, ShortestText(Zero), Where + Key + "OBS and " + Key + "CAR"};
  return Into;
}

}  // namespace

DataSet NmrPipeDataSet(std::string Path, const std::string& File, std::string_view Bytes, const GivenNuclei& Given) {
  const std::optional<bool> Big = BigEndian(Bytes);
  if (!Big)
    FailDataSet(File + ": " + kNotNmrPipe);
  const Header Read(Bytes, *Big, File);
  DataSet Set;
  Set.Path = std::move(Path);
  Set.Format = &kNmrPipe;
  Set.FormatName = "NMRPipe";
  Set.Files = {File};
  Set.TemperatureKey = File + ": the temperature (NMRPipe keeps none)";
  const std::size_t Dimensions = Count(Read, kDimensionCount, "FDDIMCOUNT", 4);
  // The axis of each F-dimension: X, Y, Z, A for the F-dimensions FDDIMORDER names.
  std::array<const char*, 4> AxisOf{};
  for (std::size_t Axis = 0; Axis < Dimensions; ++Axis) {
    const std::size_t Number = Count(Read, kDimensionOrder + Axis, ("FDDIMORDER" + std::to_string(Axis + 1)).c_str(), 4);
    const auto Acquired = std::find_if(std::begin(kDimensions), std::end(kDimensions),
                                       [&](const Indices& Of) { return static_cast<std::size_t>(Of.Number) == Number; });
    const auto Position = static_cast<std::size_t>(Acquired - std::begin(kDimensions));
    if (Position >= Dimensions || AxisOf[Position] != nullptr)
      FailDataSet(File + ": FDDIMORDER" + std::to_string(Axis + 1) + ": F" + std::to_string(Number) +
                  " is no dimension of its own in a spectrum of " + std::to_string(Dimensions));
    AxisOf[Position] = kAxes[Axis];
  }
  for (std::size_t Position = 0; Position < Dimensions; ++Position) {
    const Indices& Of = kDimensions[Position];
    Dimension Into = ReadDimension(Read, Of, AxisOf[Position], Given);
    // Where the carrier lies among the points, for the ORIG a new CAR gives.
    const std::string Where = File + ": dimension " + AxisOf[Position] + ": ";
    const auto Axis = static_cast<std::size_t>(
        std::find(std::begin(kAxes), std::end(kAxes), std::string_view(AxisOf[Position])) - std::begin(kAxes));
    FileNumber Points = Read.Number(kAxisSizes[Axis], Where + kAxisSizeNames[Axis], false);
    if (Axis > 0 && Read.Float(Of.QuadFlag) == 0) Points.Value /= 2;
    Into.Stored.push_back({"CENTER", Read.Number(Of.Center, Where + "FDF" + std::to_string(Of.Number) + "CENTER", false)});
    Into.Stored.push_back({"POINTS", Points});
    Set.Dimensions.push_back(std::move(Into));
  }
  return Set;
}

std::string PlaneFile(const std::string& Path, std::size_t Number) {
  const std::size_t Percent = Path.find('%');
  if (Percent == std::string::npos) return Path;
  // %d or %0Nd, N from 1 to 9
  std::size_t At = Percent + 1, Width = 1;
  if (At + 1 < Path.size() && Path[At] == '0' && Path[At + 1] >= '1' && Path[At + 1] <= '9') {
    Width = static_cast<std::size_t>(Path[At + 1] - '0');
    At += 2;
  }
  if (At >= Path.size() || Path[At] != 'd' || Path.find('%', At) != std::string::npos)
    FailDataSet(Path + ": a plane series names its planes with one %d or %0Nd");
  const std::string Digits = std::to_string(Number);
  return Path.substr(0, Percent) + std::string(Width > Digits.size() ? Width - Digits.size() : 0, '0') + Digits +
         Path.substr(At + 1);
}

float NmrPipeValue(const FileRewrite& File, std::size_t Index) {
  const std::optional<bool> Big = BigEndian(File.New);
  if (!Big) FailDataSet(File.Path + ": " + kNotNmrPipe);
  return std::bit_cast<float>(Word(File.New, Index, *Big));
}

void SetNmrPipeValue(FileRewrite& File, std::size_t Index, std::string_view Key, double Value) {
  const float Old = NmrPipeValue(File, Index);
  const auto New = static_cast<float>(Value);
  if (!std::isfinite(New)) {
    char Text[64];
    const std::to_chars_result Written = std::to_chars(Text, Text + sizeof Text, Value);
    FailDataSet(File.Path + ": " + std::string(Key) + ": " + std::string(Text, Written.ptr) +
                " is beyond the range of a 32-bit float");
  }
  if (New == Old) return;
  const bool Big = *BigEndian(File.New);
  const auto Bits = std::bit_cast<std::uint32_t>(New);
  for (std::size_t Byte = 0; Byte < 4; ++Byte)
    File.New[Index * 4 + Byte] = static_cast<char>(Bits >> (8 * (Big ? 3 - Byte : Byte)));
  File.Changes.push_back({std::string(Key), FloatText(Old), FloatText(New)});
}

}  // namespace lorvanta::ref
