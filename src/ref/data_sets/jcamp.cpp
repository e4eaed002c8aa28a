/*
 * Turns the labels of a JCAMP-DX NMR export into a DataSet that holds only the observed dimension.
 * JcampDataSet parses the labels of its key list, refuses files that are not spectra, counts the
 * dimensions and checks every nucleus. It then calls Reference, which finds 0 ppm by the first of
 * these that applies: a JEOL original format, ##$SF, ##$OFFSET, ##$REFERENCEPOINT, ##.SHIFT
 * REFERENCE, or an axis in PPM. The other dimensions of an nD file are kept only as notes, which
 * Referencing appends to its text. Frequencies are worked out in long double under
 * ScopedCalculationFpEnvironment and checked above 0 once narrowed to double.
 */
#include "ref/data_sets/jcamp.h"

#include <algorithm>
#include <cmath>

#include "platform/core/fp_environment.h"
#include "ref/data_sets/bruker.h"
#include "ref/data_sets/file_numbers.h"
#include "ref/nucleus.h"
#include "ref/referencing.h"

namespace lorvanta::ref {
namespace {

// Each key pairs the label as compared (upper case, no blanks, no leading ##), used by Find and
// ComparedKeys, with the label as shown in messages.
constexpr Key kObserveNucleus{".OBSERVENUCLEUS", "##.OBSERVE NUCLEUS"};
constexpr Key kObserveFrequency{".OBSERVEFREQUENCY", "##.OBSERVE FREQUENCY"};
constexpr Key kSf{"$SF", "##$SF"};
constexpr Key kBf1{"$BF1", "##$BF1"};
constexpr Key kTe{"$TE", "##$TE"};
constexpr Key kOriginalFormat{"$ORIGINALFORMAT", "##$ORIGINAL FORMAT"};
constexpr Key kOffset{"$OFFSET", "##$OFFSET"};
constexpr Key kReferencePoint{"$REFERENCEPOINT", "##$REFERENCEPOINT"};
constexpr Key kShiftReference{".SHIFTREFERENCE", "##.SHIFT REFERENCE"};
constexpr Key kDataType{"DATATYPE", "##DATA TYPE"};
constexpr Key kDataClass{"DATACLASS", "##DATA CLASS"};
constexpr Key kPeakTable{"PEAKTABLE", "##PEAK TABLE"};
constexpr Key kPeakAssignments{"PEAKASSIGNMENTS", "##PEAK ASSIGNMENTS"};
constexpr Key kXUnits{"XUNITS", "##XUNITS"};
constexpr Key kFirstX{"FIRSTX", "##FIRSTX"};
constexpr Key kLastX{"LASTX", "##LASTX"};
constexpr Key kNPoints{"NPOINTS", "##NPOINTS"};
constexpr Key kNumDim{"NUMDIM", "##NUM DIM"};
constexpr Key kNucleus{".NUCLEUS", "##.NUCLEUS"};
constexpr Key kUnits{"UNITS", "##UNITS"};
constexpr Key kFirst{"FIRST", "##FIRST"};
constexpr Key kLast{"LAST", "##LAST"};
constexpr Key kVarDim{"VARDIM", "##VAR_DIM"};

// The note of a dimension left out for want of its observe frequency.
constexpr std::string_view kNoFrequency = "no observe frequency";

class JcampFormat final : public DataSetFormat {
 public:
  // The Bruker SR text comes only when ##$BF1 was read, else "-". Each dimension noted under
  // kNoFrequency adds its Text, for example "; F1 (1H) has no observe frequency".
  std::string Referencing(const DataSet& Set, std::size_t Index, std::optional<double> NewZero) const override {
    const Dimension& Of = Set.Dimensions[Index];
    std::string Text = Of.BasicFrequency ? BrukerSr(Of, NewZero.value_or(Of.Zero.Value), DimensionWhere(Set, Index)) : "-";
    for (const auto& [Name, Left] : Of.Stored) {
      if (Name == kNoFrequency) Text += "; " + Left.Text + " has no observe frequency";
    }
    return Text;
  }
};

const JcampFormat kJcamp;

// The comma-separated items of a value: "13C, 1H" -> {"13C", "1H"}.
std::vector<std::string> Items(std::string_view Value) {
  std::vector<std::string> Found;
  while (true) {
    const std::size_t Comma = Value.find(',');
    std::string_view Item = Value.substr(0, Comma);
    // min guards against npos, so an all-blank item empties to "" and is still kept: "a,,b" yields
    // three items, the middle one empty.
    Item.remove_prefix(std::min(Item.find_first_not_of(" \t"), Item.size()));
    // On an empty item find_last_not_of gives npos, and npos + 1 wraps to 0, so nothing more is
    // removed.
    Item.remove_suffix(Item.size() - (Item.find_last_not_of(" \t") + 1));
    Found.emplace_back(Item);
    if (Comma == std::string_view::npos) return Found;
    Value.remove_prefix(Comma + 1);
  }
}

// One value of a label: the whole value, or the Item-th (from 0) of a list.
struct Value {
  std::string Text;
  std::string Where;
};

Value ValueOf(const ParameterFile& File, const Key& Name, std::optional<std::size_t> Item) {
  const Parameter& Found = RequiredParameter(File, Name);
  const std::string Where = WhereIn(File, Found, Name);
  // With no Item the whole value is returned. With Item 1 of ##UNITS, Where gains ", value 2",
  // counted from 1 as users read it.
  if (!Item) return {Found.Value, Where};
  const std::vector<std::string> All = Items(Found.Value);
  if (*Item >= All.size())
    FailDataSet(Where + ": " + Quoted(Found.Value) + " has no value " + std::to_string(*Item + 1));
  return {All[*Item], Where + ", value " + std::to_string(*Item + 1)};
}

// The frequency axis of a dimension: ##XUNITS, ##FIRSTX, ##LASTX, ##NPOINTS of a 1D
// spectrum, the Item-th value of ##UNITS, ##FIRST, ##LAST, ##VAR_DIM of an nD one.
struct Axis {
  bool Ppm = false;
  FileNumber First, Last;
  std::size_t Points = 0;

  // The distance in Hz of point Index (from 0) from the centre, point Points/2, for a
  // carrier of Observe MHz (ppm on a ppm axis count as Observe Hz each).
  long double FromCentre(long double Index, double Observe) const {
    // FIRST to LAST spans Points - 1 steps. For example FIRST 0 and LAST 1000 Hz over 5 points
    // give a step of 250, the centre is point 2, and point 0 lies -500 Hz from it.
    const long double Step = (static_cast<long double>(Last.Value) - First.Value) / (Points - 1.0L);
    const long double Distance = (Index - static_cast<long double>(Points / 2)) * Step;
    return Ppm ? Distance * Observe : Distance;
  }
  long double Centre() const {
    // The axis value at point Points/2; for an even count this is the upper of the two middle
    // points, e.g. 4 points from 0 to 3 give 2.
    return First.Value + static_cast<long double>(Points / 2) * (static_cast<long double>(Last.Value) - First.Value) /
                             (Points - 1.0L);
  }
};

Axis AxisOf(const ParameterFile& File, std::optional<std::size_t> Item) {
  const bool Nd = Item.has_value();
  const Value Units = ValueOf(File, Nd ? kUnits : kXUnits, Item);
  const std::string Unit = UpperCase(Units.Text);
  if (Unit != "HZ" && Unit != "PPM") FailDataSet(Units.Where + ": " + Quoted(Units.Text) + " is not HZ or PPM");
  Axis Read;
  Read.Ppm = Unit == "PPM";
  const Value First = ValueOf(File, Nd ? kFirst : kFirstX, Item), Last = ValueOf(File, Nd ? kLast : kLastX, Item);
  const Value Points = ValueOf(File, Nd ? kVarDim : kNPoints, Item);
  Read.First = NumberOf(First.Text, First.Where, false);
  Read.Last = NumberOf(Last.Text, Last.Where, false);
  const FileNumber Count = NumberOf(Points.Text, Points.Where, false);
  // The count must be a whole number from 2, so Points - 1 in the step is never 0. The negated
  // range test also refuses NaN.
  if (!(Count.Value >= 2 && Count.Value <= 1e15) || Count.Value != std::floor(Count.Value))
    FailDataSet(Count.Where + ": " + Quoted(Count.Text) + " is not a count of points from 2 up");
  Read.Points = static_cast<std::size_t>(Count.Value);
  return Read;
}

// A computed frequency, which must lie above 0 MHz.
FileNumber Computed(long double Value, const std::string& Where, std::string_view What) {
  const auto Stored = static_cast<double>(Value);
  // Written as !(Stored > 0) so that NaN fails too.
  if (!(Stored > 0) || !std::isfinite(Stored))
    FailDataSet(Where + ": puts " + std::string(What) + " at " + ValueText(Stored) + " MHz, not above 0");
  return {Stored, ShortestText(Stored), Where};
}

// The 0 ppm of a point at a known shift: the window's calculation, its frequency / (1 + δ 10^-6).
FileNumber ZeroFromShift(long double PointMhz, double Shift, const std::string& Where) {
  long double Zero = 0;
  {
    const ScopedCalculationFpEnvironment Environment;
    // A point at δ ppm lies at zero·(1 + δ·10^-6); dividing reverses this. For example 100.001 MHz
    // at δ 10 gives 100.001 / 1.00001 = 100 MHz.
    Zero = PointMhz * 1000000.0L / (1000000.0L + Shift);
  }
  return Computed(Zero, Where, "0 ppm");
}

// The carrier, 0 ppm and exporter of the observed dimension by the table of jcamp.h.
struct Referenced {
  FileNumber Carrier, Zero;
  std::string_view Exporter;  // "TopSpin"; empty for the standard's labels
};

// The first label found decides, so the order of these tests matters for exports that carry
// several. The JEOL path alone computes the carrier and takes ##.OBSERVE FREQUENCY as 0 ppm. Every
// other path keeps ##.OBSERVE FREQUENCY as the carrier and reads or computes 0 ppm.
Referenced Reference(const ParameterFile& File, std::optional<std::size_t> Item) {
  const FileNumber Observe = RequiredNumber(File, kObserveFrequency, true);
  // The MHz of an axis point, with the observe frequency placed at the centre point and the
  // point's Hz from the centre added over 10^6.
  const auto Point = [&](const Axis& Along, long double Index) {
    const ScopedCalculationFpEnvironment Environment;
    return Observe.Value + Along.FromCentre(Index, Observe.Value) / 1000000.0L;
  };
  if (const Parameter* Original = File.Find(kOriginalFormat.Compared);
      Original != nullptr && UpperCase(Original->Value).find("JEOL") != std::string::npos) {
    const Axis Along = AxisOf(File, Item);
    long double Carrier = 0;
    {
      const ScopedCalculationFpEnvironment Environment;
      const long double Centre = Along.Centre();
      // The carrier lies at the axis centre. On a ppm axis whose centre is 5, at 400 MHz, this
      // gives 400 · 1.000005 = 400.002 MHz.
      Carrier = Along.Ppm ? Observe.Value * (1000000.0L + Centre) / 1000000.0L : Observe.Value + Centre / 1000000.0L;
    }
    return {Computed(Carrier, Observe.Where + " and the centre of the axis", "the carrier"), Observe, "MestReNova"};
  }
  if (File.Find(kSf.Compared) != nullptr) return {Observe, RequiredNumber(File, kSf, true), "TopSpin"};
  if (const std::optional<FileNumber> Offset = OptionalNumber(File, kOffset, false)) {
    const Axis Along = AxisOf(File, Item);
    // ##$OFFSET is read as the shift of point 0, the first point of the axis.
    return {Observe, ZeroFromShift(Point(Along, 0), Offset->Value, Offset->Where), "TopSpin"};
  }
  if (const std::optional<FileNumber> Above = OptionalNumber(File, kReferencePoint, false)) {
    const Axis Along = AxisOf(File, Item);
    const long double Last = Point(Along, Along.Points - 1.0L);
    long double Zero = 0;
    {
      const ScopedCalculationFpEnvironment Environment;
      // ##$REFERENCEPOINT is read as the Hz of 0 ppm above the last point. For example a last
      // point at 399.999 MHz and 1000 Hz give 400.000 MHz.
      Zero = Last + Above->Value / 1000000.0L;
    }
    return {Observe, Computed(Zero, Above->Where, "0 ppm"), "VnmrJ"};
  }
  if (const Parameter* Shift = File.Find(kShiftReference.Compared)) {
    const std::string Where = WhereIn(File, *Shift, kShiftReference);
    std::string_view Text = Shift->Value;
    // One pair of enclosing brackets is stripped. Of the four fields (kind, compound, point,
    // shift), only the point and the shift are used.
    if (Text.starts_with('(') && Text.ends_with(')')) Text = Text.substr(1, Text.size() - 2);
    const std::vector<std::string> Fields = Items(Text);
    if (Fields.size() != 4)
      FailDataSet(Where + ": " + Quoted(Shift->Value) + " is not (INTERNAL or EXTERNAL, compound, point, shift)");
    const Axis Along = AxisOf(File, Item);
    const FileNumber Number = NumberOf(Fields[2], Where + ": the point", false);
    if (!(Number.Value >= 1 && Number.Value <= static_cast<double>(Along.Points)) ||
        Number.Value != std::floor(Number.Value))
      FailDataSet(Where + ": the point " + Quoted(Fields[2]) + " is not one of the points 1 to " +
                  std::to_string(Along.Points));
    const FileNumber Delta = NumberOf(Fields[3], Where + ": the shift", false);
    // The label counts points from 1 and Point counts them from 0.
    return {Observe, ZeroFromShift(Point(Along, Number.Value - 1.0L), Delta.Value, Where), ""};
  }
  // As a last resort, an axis in PPM is taken as already referenced, so its centre value is the
  // shift of the observe frequency.
  const Parameter* Units = File.Find((Item ? kUnits : kXUnits).Compared);
  const std::vector<std::string> Unit = Units == nullptr ? std::vector<std::string>() : Items(Units->Value);
  // value_or(0) picks the single ##XUNITS item for 1D. A missing or short list fails here rather
  // than indexing past its end.
  if (Item.value_or(0) >= Unit.size() || UpperCase(Unit[Item.value_or(0)]) != "PPM")
    FailDataSet(File.Name + ": no label gives the frequency of 0 ppm: ##$SF, ##$OFFSET, ##$REFERENCEPOINT, "
                "##.SHIFT REFERENCE or an axis in PPM");
  const Axis Along = AxisOf(File, Item);
  const long double Centre = Along.Centre();
  return {Observe, ZeroFromShift(Observe.Value, static_cast<double>(Centre), Observe.Where + " and the centre of the axis"), ""};
}

// Refuses a file that holds something else than a spectrum, saying what.
void RefuseNonSpectrum(const ParameterFile& File) {
  // Called only for a label just found, so the dereference always has a parameter.
  const auto Refuse = [&](const Key& Name, const std::string& What) {
    const Parameter& Found = *File.Find(Name.Compared);
    FailDataSet(WhereIn(File, Found, Name) + "= " + Found.Value + ": " + What);
  };
  const Parameter* Type = File.Find(kDataType.Compared);
  const Parameter* Class = File.Find(kDataClass.Compared);
  const std::string ClassText = Class == nullptr ? "" : UpperCase(Class->Value);
  // The tests run in a fixed order, and a file that matches several gets the first message.
  if (Type != nullptr && UpperCase(Type->Value).find("LINK") != std::string::npos)
    Refuse(kDataType, "blocks linked in one file; export the spectrum on its own");
  if (Type != nullptr && UpperCase(Type->Value).find("NMR") == std::string::npos)
    Refuse(kDataType, "data of another kind than NMR");
  if (File.Find(kPeakTable.Compared) != nullptr) Refuse(kPeakTable, "a peak table, not a spectrum");
  if (ClassText.find("PEAK TABLE") != std::string::npos) Refuse(kDataClass, "a peak table, not a spectrum");
  if (File.Find(kPeakAssignments.Compared) != nullptr) Refuse(kPeakAssignments, "peak assignments, not a spectrum");
  if (ClassText.find("ASSIGNMENTS") != std::string::npos) Refuse(kDataClass, "peak assignments, not a spectrum");
  const Parameter* Units = File.Find(kXUnits.Compared);
  if (ClassText.find("XYPOINTS") != std::string::npos && Units != nullptr && UpperCase(Units->Value) != "HZ" &&
      UpperCase(Units->Value) != "PPM")
    Refuse(kDataClass, "points over " + Units->Value + ", not a spectrum");
}

// The number of dimensions: ##NUM DIM, else 2 or more for NTUPLES (from ##VAR_DIM, the
// dependent variable not counted), else 1.
std::size_t DimensionCount(const ParameterFile& File) {
  // ##NUM DIM, when present, wins over any NTUPLES layout.
  if (const std::optional<FileNumber> Count = OptionalNumber(File, kNumDim, false)) {
    if (!(Count->Value >= 1 && Count->Value <= 4) || Count->Value != std::floor(Count->Value))
      FailDataSet(Count->Where + ": " + Quoted(Count->Text) + " is not a dimension count from 1 to 4");
    return static_cast<std::size_t>(Count->Value);
  }
  const Parameter* Class = File.Find(kDataClass.Compared);
  if (Class == nullptr || UpperCase(Class->Value).find("NTUPLES") == std::string::npos) return 1;
  // For example ##VAR_DIM= 256, 128, 256 on NTUPLES gives 3 variables, hence 2 dimensions.
  const std::size_t Variables = Items(ValueOf(File, kVarDim, std::nullopt).Text).size();
  if (Variables < 3 || Variables > 5)
    FailDataSet(WhereIn(File, RequiredParameter(File, kVarDim), kVarDim) + ": NTUPLES of " +
                std::to_string(Variables) + " variables, not 2 to 4 dimensions and the spectrum");
  return Variables - 1;
}

}  // namespace

DataSet JcampDataSet(std::string Path, std::string_view Text) {
  const ParameterFile File = ParseJcampParameters(
      Path, Text,
      ComparedKeys({kObserveNucleus, kObserveFrequency, kSf, kBf1, kTe, kOriginalFormat, kOffset, kReferencePoint,
                    kShiftReference, kDataType, kDataClass, kPeakTable, kPeakAssignments, kXUnits, kFirstX, kLastX,
                    kNPoints, kNumDim, kNucleus, kUnits, kFirst, kLast, kVarDim}));
  RefuseNonSpectrum(File);
  DataSet Set;
  Set.Path = std::move(Path);
  Set.Format = &kJcamp;
  Set.Files = {Set.Path};
  const std::size_t Count = DimensionCount(File);
  // In nD the observed dimension is the last value of each list, index Count - 1. 1D passes
  // nullopt, so later lookups read the X labels and ##.OBSERVE NUCLEUS.
  const std::optional<std::size_t> Observed = Count == 1 ? std::nullopt : std::optional(Count - 1);
  Dimension Read;
  // The observed dimension is named F followed by the dimension count, e.g. F2 for a 2D file.
  Read.Name = "F" + std::to_string(Count);
  if (Observed) {
    // Every nucleus is checked, including those kept only as notes, so a bad name in any dimension
    // fails the read.
    for (std::size_t Item = 0; Item < Count; ++Item) {
      const Value Nucleus = ValueOf(File, kNucleus, Item);
      const std::optional<std::string> Name = CanonicalNucleus(Nucleus.Text);
      if (!Name) FailDataSet(Nucleus.Where + ": " + Quoted(Nucleus.Text) + " is not a nucleus");
      if (Item == *Observed) {
        Read.Nucleus = *Name;
        Read.NucleusWhere = Nucleus.Where;
      } else {
        // Its Text, such as "F1 (1H)", is what Referencing prints in its note. The key marks it as
        // a note.
        Read.Stored.emplace_back(kNoFrequency, FileNumber{0, "F" + std::to_string(Item + 1) + " (" + *Name + ")", Nucleus.Where});
      }
    }
  } else {
    ReadNucleus(Read, File, kObserveNucleus);
  }
  const Referenced Found = Reference(File, Observed);
  // The exporter implied by the referencing path, e.g. "JCAMP-DX (TopSpin)"; the standard's own
  // labels give plain "JCAMP-DX".
  Set.FormatName = Found.Exporter.empty() ? "JCAMP-DX" : "JCAMP-DX (" + std::string(Found.Exporter) + ")";
  Read.Carrier = Found.Carrier;
  Read.Zero = Found.Zero;
  Read.BasicFrequency = OptionalNumber(File, kBf1, true);
  Set.Dimensions.push_back(std::move(Read));
  // The temperature is optional. TemperatureKey names ##$TE even when it is absent.
  Set.Temperature = OptionalNumber(File, kTe, false);
  Set.TemperatureKey = File.Name + ": " + std::string(kTe.Shown);
  return Set;
}

}  // namespace lorvanta::ref
