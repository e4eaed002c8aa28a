/*
 * Builds a DataSet from a JEOL file, one Dimension per header axis up to four, named X, Y, Z and
 * A. Each dimension takes its nucleus from <L>_DOMAIN and 0 ppm from <L>_FREQ in Hz, and puts the
 * carrier at <L>_OFFSET ppm from it. When the processed ppm axis puts the carrier elsewhere, 0 ppm
 * is recomputed from the axis and the axis value is kept for Referencing. Numbers are accepted
 * only in the exact base unit with a scaler of 0. Reading a path and parsing given bytes both pass
 * kKeys and end in FromFile.
 */
#include "ref/data_sets/jeol.h"

#include <array>
#include <cmath>

#include "platform/core/fp_environment.h"
#include "ref/data_sets/file_numbers.h"
#include "ref/nucleus.h"
#include "ref/data_sets/jeol_file.h"
#include "ref/referencing.h"

namespace lorvanta::ref {
namespace {

constexpr std::size_t kMaxDimensions = 4;
constexpr std::array<std::string_view, kMaxDimensions> kAxes{"X", "Y", "Z", "A"};
// The parameters read, upper case as compared.
const std::vector<std::string_view> kKeys{
    "X_DOMAIN", "X_FREQ", "X_OFFSET", "X_SWEEP", "Y_DOMAIN", "Y_FREQ", "Y_OFFSET", "Y_SWEEP", "Z_DOMAIN",
    "Z_FREQ",   "Z_OFFSET", "Z_SWEEP", "A_DOMAIN", "A_FREQ",   "A_OFFSET", "A_SWEEP",  "TEMP_GET"};

// An axis counts as moved beyond this difference, ppm (see jeol.h).
constexpr long double kMovedPpm = 1e-6L;

class JeolFormat final : public DataSetFormat {
 public:
  std::string Referencing(const DataSet& Set, std::size_t Index, std::optional<double> NewZero) const override {
    const Dimension& Of = Set.Dimensions[Index];
    const std::string Name = Of.Name + "_OFFSET";
    // With no new zero it reports the stored offset, noting a moved axis.
    if (!NewZero) {
      std::string Text = Name + "=" + FixedText(Of.StoredValue("OFFSET")->Value, 6);
      if (const FileNumber* Axis = Of.StoredValue("axis"))
        Text += ", axis moved: carrier at " + FixedText(Axis->Value, 6) + " ppm";
      return Text;
    }
    const ScopedCalculationFpEnvironment Environment;
    // The offset that puts 0 ppm at NewZero. For example a carrier of 400.002 MHz and a zero of
    // 400 MHz give (0.002 · 10^6) / 400 = 5 ppm.
    const long double Shift = (static_cast<long double>(Of.Carrier.Value) - *NewZero) * 1000000.0L / *NewZero;
    return Name + "=" + FixedText(StoredDouble(Shift, DimensionWhere(Set, Index), Name), 6);
  }
};

const JeolFormat kJeol;

std::string UnitName(const JeolUnit& Unit) {
  if (Unit.Power == 1 && Unit.Base == kJeolCelsius) return "degrees C";
  if (Unit.Power == 1 && Unit.Base == kJeolHertz) return "Hz";
  if (Unit.Power == 1 && Unit.Base == kJeolPpm) return "ppm";
  if (Unit.Power == 1 && Unit.Base == kJeolSecond) return "s";
  // The four units checked here get names; any other unit is described by its numbers.
  return "unit " + std::to_string(Unit.Base) + " to the power " + std::to_string(Unit.Power);
}

std::string WhereOf(const JeolFile& File, const JeolParameter& Found) { return File.Name + ": parameter " + Found.Name; }

const JeolParameter& Required(const JeolFile& File, const std::string& Name) {
  const JeolParameter* Found = File.Find(Name);
  if (Found == nullptr) FailDataSet(File.Name + ": parameter " + Name + " is missing");
  return *Found;
}

// The number of Found in its unit without prefix, which must be Base; raises naming it.
FileNumber NumberIn(const JeolFile& File, const JeolParameter& Found, int Base) {
  const std::string Where = WhereOf(File, Found);
  if (Found.Type != static_cast<std::int32_t>(JeolValueType::Integer) &&
      Found.Type != static_cast<std::int32_t>(JeolValueType::Float))
    FailDataSet(Where + ": value type " + std::to_string(Found.Type) + " is not a number (1 integer, 2 float)");
  if (Found.Unit.Base != Base || Found.Unit.Power != 1)
    FailDataSet(Where + ": is in " + UnitName(Found.Unit) + ", not in " + UnitName({0, 1, Base}));
  // Only an unscaled value is taken, so InBaseUnit needs no scaler applied.
  if (Found.UnitScaler != 0)
    FailDataSet(Where + ": its unit scaler is " + std::to_string(Found.UnitScaler) + ", not 0: a scaled value is not read");
  const double Value = Found.InBaseUnit();
  if (!std::isfinite(Value)) FailDataSet(Where + ": " + ValueText(Value) + " is not a finite number");
  return {Value, ShortestText(Value), Where};
}

// Where a processed ppm axis puts the carrier, at point data_points/2; nullopt for an
// axis of time or Hz, or of a single point.
std::optional<FileNumber> AxisCarrier(const JeolFile& File, std::size_t Index) {
  const JeolAxis& Axis = File.Header.Axes[Index];
  // Only an unprefixed ppm axis with distinct offsets is used, so the step never divides by zero.
  if (Axis.Unit.Base != kJeolPpm || Axis.Unit.Prefix != 0 || Axis.Unit.Power != 1 ||
      Axis.OffsetStop == Axis.OffsetStart)
    return std::nullopt;
  long double Shift = 0;
  {
    const ScopedCalculationFpEnvironment Environment;
    const long double Step = (static_cast<long double>(Axis.AxisStop) - Axis.AxisStart) /
                             (static_cast<long double>(Axis.OffsetStop) - Axis.OffsetStart);
    // For example start 10 ppm at offset 0, stop 0 ppm at offset 1000, and 1024 points give a step
    // of -0.01, so point 512 lies at 4.88 ppm.
    Shift = Axis.AxisStart + (static_cast<long double>(Axis.Points / 2) - Axis.OffsetStart) * Step;
  }
  const std::string Where = File.Name + ": axis " + std::string(kAxes[Index]) + ": data_axis_start " +
                            ValueText(Axis.AxisStart) + " and data_axis_stop " + ValueText(Axis.AxisStop);
  const auto Value = static_cast<double>(Shift);
  if (!std::isfinite(Value)) FailDataSet(Where + " give no finite shift at point " + std::to_string(Axis.Points / 2));
  return FileNumber{Value, ShortestText(Value), Where};
}

Dimension ReadDimension(const JeolFile& File, std::size_t Index) {
  const std::string Letter(kAxes[Index]);
  Dimension Read;
  Read.Name = Letter;

  const JeolParameter& Domain = Required(File, Letter + "_DOMAIN");
  Read.NucleusWhere = WhereOf(File, Domain);
  if (Domain.Type != static_cast<std::int32_t>(JeolValueType::String))
    FailDataSet(Read.NucleusWhere + ": value type " + std::to_string(Domain.Type) + " is not a string (0)");
  std::optional<std::string> Nucleus = JeolDomainNucleus(Domain.Text);
  // JeolDomainNucleus is tried first, and CanonicalNucleus only when it gives nothing.
  if (!Nucleus) Nucleus = CanonicalNucleus(Domain.Text);
  if (!Nucleus) FailDataSet(Read.NucleusWhere + ": " + Quoted(Domain.Text) + " is not a nucleus");
  Read.Nucleus = *Nucleus;

  const FileNumber Hertz = NumberIn(File, Required(File, Letter + "_FREQ"), kJeolHertz);
  const FileNumber Offset = NumberIn(File, Required(File, Letter + "_OFFSET"), kJeolPpm);
  // The sweep is optional, but a present one must be in Hz.
  if (const JeolParameter* Sweep = File.Find(Letter + "_SWEEP")) Read.SpectralWidth = NumberIn(File, *Sweep, kJeolHertz);
  Read.Stored = {{"OFFSET", Offset}};
  if (!(Hertz.Value > 0)) FailDataSet(Hertz.Where + ": " + Hertz.Text + " Hz is not a frequency above 0");

  long double Zero = 0, Carrier = 0;
  {
    const ScopedCalculationFpEnvironment Environment;
    Zero = Hertz.Value / 1000000.0L;
    // FREQ is read as the frequency of 0 ppm. For example 400e6 Hz with an offset of 5 ppm gives a
    // carrier of 400 · 1.000005 = 400.002 MHz.
    Carrier = Hertz.Value * (1000000.0L + Offset.Value) / 1000000000000.0L;
  }
  const std::string Both = Hertz.Where + " and " + Letter + "_OFFSET";
  const auto CarrierValue = static_cast<double>(Carrier);
  if (!(CarrierValue > 0) || !std::isfinite(CarrierValue))
    FailDataSet(Both + ": " + Hertz.Text + " Hz and " + Offset.Text + " ppm put the carrier at " +
                ValueText(CarrierValue) + " MHz, not at a finite frequency above 0");
  Read.Carrier = {CarrierValue, ShortestText(CarrierValue), Both};
  Read.Zero = {static_cast<double>(Zero), ShortestText(static_cast<double>(Zero)), Hertz.Where};

  // If the axis shows the carrier at a shift differing from the offset by more than kMovedPpm, 0
  // ppm is moved to carrier / (1 + axis · 10^-6). For example 400.002 MHz read at 4 ppm gives
  // about 400.0004 MHz.
  if (const std::optional<FileNumber> Axis = AxisCarrier(File, Index);
      Axis && std::fabs(static_cast<long double>(Axis->Value) - Offset.Value) > kMovedPpm) {
    {
      const ScopedCalculationFpEnvironment Environment;
      Zero = Carrier * 1000000.0L / (1000000.0L + Axis->Value);
    }
    const auto Moved = static_cast<double>(Zero);
    if (!(Moved > 0) || !std::isfinite(Moved))
      FailDataSet(Axis->Where + " put the carrier at " + Axis->Text + " ppm, and 0 ppm at " + ValueText(Moved) +
                  " MHz, not above 0");
    Read.Zero = {Moved, ShortestText(Moved), Axis->Where};
    // Referencing reports this stored axis value as "axis moved".
    Read.Stored.emplace_back("axis", *Axis);
  }
  return Read;
}

DataSet FromFile(std::string Path, const JeolFile& File) {
  // kAxes names only four axes, so more are refused before any is indexed.
  if (File.Header.Axes.size() > kMaxDimensions)
    FailDataSet(File.Name + ": header byte 12: " + std::to_string(File.Header.Axes.size()) +
                " dimensions; data sets of up to 4 are read");
  DataSet Set;
  Set.Path = std::move(Path);
  Set.Format = &kJeol;
  Set.FormatName = "JEOL";
  Set.Files = {File.Name};
  for (std::size_t Index = 0; Index < File.Header.Axes.size(); ++Index) Set.Dimensions.push_back(ReadDimension(File, Index));
  Set.TemperatureInCelsius = true;
  Set.TemperatureKey = File.Name + ": parameter temp_get";
  // Only water referencing needs it: a temperature that cannot be read counts as missing.
  const JeolParameter* Temperature = File.Find("TEMP_GET");
  // The checks of NumberIn are made here first, so an unreadable temperature leaves Temperature
  // empty instead of raising.
  if (Temperature != nullptr && Temperature->Type == static_cast<std::int32_t>(JeolValueType::Float) &&
      Temperature->Unit.Base == kJeolCelsius && Temperature->Unit.Power == 1 && Temperature->UnitScaler == 0 &&
      std::isfinite(Temperature->InBaseUnit()))
    Set.Temperature = NumberIn(File, *Temperature, kJeolCelsius);
  return Set;
}

}  // namespace

// Reads the file from Path, then builds the set as JeolDataSet does.
DataSet ReadJeolDataSet(const std::string& Path) { return FromFile(Path, ReadJeolFile(Path, kKeys)); }

DataSet JeolDataSet(std::string Path, std::string_view Bytes) {
  // Parses the bytes already held; Path serves for the messages and the set.
  const JeolFile File = ParseJeolFile(Path, Bytes, kKeys);
  return FromFile(std::move(Path), File);
}

}  // namespace lorvanta::ref
