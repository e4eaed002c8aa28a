/*
 * Reads a VnmrJ procpar into a DataSet and writes new referencing back into it. VarianDataSet
 * parses the file with the keys from AllKeys and always reads the direct dimension. It adds
 * indirect dimension 1 or 2 only where that dimension's increment count exceeds 1, and
 * ReadDimension picks each dimension's channel through ChannelOf. Each Dimension's Stored holds
 * rfl first and rfp second, and NewRfl, Referencing and Rewrites index it as [0] and [1]. The
 * shared format object kVarian shows the referencing and rewrites reffrq and rfl in the set's
 * first file.
 */
#include "ref/data_sets/varian.h"

#include <algorithm>

#include "platform/core/fp_environment.h"
#include "ref/data_sets/file_numbers.h"
#include "ref/data_sets/parameter_edit.h"
#include "ref/referencing.h"

namespace lorvanta::ref {
namespace {

// These two are read outside the per-dimension tables, so AllKeys lists them on their own ahead of
// the tables' keys.
constexpr Key kTemp{"temp", "temp"};
constexpr Key kAxis{"axis", "axis"};

// A channel: its carrier and its nucleus.
struct Channel {
  Key Frequency, Nucleus;
  char AxisLetter;
};
// ChannelOf returns the first entry whose frequency name or axis letter matches. Entry 0 (sfrq,
// tn) is the direct dimension's channel.
constexpr Channel kChannels[] = {{{"sfrq", "sfrq"}, {"tn", "tn"}, 'p'},
                                 {{"dfrq", "dfrq"}, {"dn", "dn"}, 'd'},
                                 {{"dfrq2", "dfrq2"}, {"dn2", "dn2"}, '2'},
                                 {{"dfrq3", "dfrq3"}, {"dn3", "dn3"}, '3'}};

// The values of the dimensions, by their suffix: "", "1", "2".
struct Values {
  Key Reffrq, Sw, Rfl, Rfp, Count, Source;
};
// Indexed by dimension number N: 0 is direct, 1 and 2 are indirect. The direct entry has empty
// Count and Source, so AllKeys skips them and VarianDataSet starts its ni loop at 1.
constexpr Values kDimensions[] = {
    {{"reffrq", "reffrq"}, {"sw", "sw"}, {"rfl", "rfl"}, {"rfp", "rfp"}, {}, {}},
    {{"reffrq1", "reffrq1"}, {"sw1", "sw1"}, {"rfl1", "rfl1"}, {"rfp1", "rfp1"}, {"ni", "ni"}, {"refsource1", "refsource1"}},
    {{"reffrq2", "reffrq2"}, {"sw2", "sw2"}, {"rfl2", "rfl2"}, {"rfp2", "rfp2"}, {"ni2", "ni2"}, {"refsource2", "refsource2"}}};
// Rewrites maps a dimension's Name back to N by its position here, so this order must match
// kDimensions.
constexpr const char* kNames[] = {"direct", "1", "2"};

// rfl of dimension Index of Set for a 0 ppm at NewZero MHz, from
// reffrq = frq - (sw/2 - rfl + rfp) * 10^-6 with rfp kept:
// rfl = sw/2 + rfp - (frq - NewZero) * 10^6, in this order, in extended precision.
double NewRfl(const DataSet& Set, std::size_t Index, double NewZero) {
  const Dimension& Of = Set.Dimensions[Index];
  const ScopedCalculationFpEnvironment Environment;
  // Example: sw=4000 Hz, rfp=0, carrier 400 MHz, NewZero 399.999 MHz gives Left=2000 and
  // Offset=1000, so rfl=1000. Check: 400 - (2000 - 1000 + 0) * 10^-6 = 399.999.
  const long double Left = static_cast<long double>(Of.SpectralWidth->Value) / 2 + Of.Stored[1].second.Value;
  const long double Offset = (static_cast<long double>(Of.Carrier.Value) - NewZero) * 1000000.0L;
  return StoredDouble(Left - Offset, DimensionWhere(Set, Index), Of.Stored[0].first);
}

class VarianFormat final : public DataSetFormat {
 public:
  std::string Referencing(const DataSet& Set, std::size_t Index, std::optional<double> NewZero) const override {
    const Dimension& Of = Set.Dimensions[Index];
    const auto& [RflName, Rfl] = Of.Stored[0];
    const auto& [RfpName, Rfp] = Of.Stored[1];
    // rfp appears as stored in both cases, since a new zero changes only rfl.
    const double Written = NewZero ? NewRfl(Set, Index, *NewZero) : Rfl.Value;
    return RflName + "=" + HzText(Written) + " " + RfpName + "=" + HzText(Rfp.Value);
  }

  // reffrq and rfl of each dimension (reffrq1 and rfl1, reffrq2 and rfl2) in procpar;
  // rfp is kept.
  std::vector<FileRewrite> Rewrites(const DataSet& Set, const std::vector<double>& Zeros) const override {
    // Only the first file, the procpar, is rewritten. Zeros holds one new 0 ppm frequency per
    // entry of Set.Dimensions, in the same order.
    FileRewrite File = ReadForRewrite(Set.Path, Set.Files.front());
    for (std::size_t Index = 0; Index < Set.Dimensions.size(); ++Index) {
      const std::string& Name = Set.Dimensions[Index].Name;
      // Maps "direct", "1" and "2" to 0, 1 and 2. The names come from ReadDimension, so each one
      // is found even when dimension 1 was skipped and the set holds "direct" and "2".
      const std::size_t N = static_cast<std::size_t>(std::find(std::begin(kNames), std::end(kNames), Name) - std::begin(kNames));
      SetProcparNumber(File, kDimensions[N].Reffrq.Compared, Zeros[Index]);
      // The new rfl is computed from the set's values as read, not from the file being edited.
      SetProcparNumber(File, kDimensions[N].Rfl.Compared, NewRfl(Set, Index, Zeros[Index]));
    }
    return {File};
  }
};

const VarianFormat kVarian;

// Lists every key this reader looks up: temp, axis, each channel's frequency and nucleus, and each
// dimension's values, with ni/ni2 and refsource1/2 only for the indirect dimensions.
std::vector<std::string_view> AllKeys() {
  std::vector<std::string_view> Keys{kTemp.Compared, kAxis.Compared};
  for (const Channel& Of : kChannels) Keys.insert(Keys.end(), {Of.Frequency.Compared, Of.Nucleus.Compared});
  for (const Values& Of : kDimensions) {
    Keys.insert(Keys.end(), {Of.Reffrq.Compared, Of.Sw.Compared, Of.Rfl.Compared, Of.Rfp.Compared});
    if (!Of.Count.Compared.empty()) Keys.insert(Keys.end(), {Of.Count.Compared, Of.Source.Compared});
  }
  return Keys;
}

// The channel of indirect dimension N (1 or 2): refsourceN, else the letter of axis.
const Channel& ChannelOf(const ParameterFile& File, std::size_t N) {
  const Values& Of = kDimensions[N];
  // A present refsourceN decides alone: a value matching no channel fails rather than falling back
  // to axis.
  if (const Parameter* Source = File.Find(Of.Source.Compared)) {
    for (const Channel& Candidate : kChannels) {
      if (Source->Value == Candidate.Frequency.Compared) return Candidate;
    }
    FailDataSet(WhereIn(File, *Source, Of.Source) + ": " + Quoted(Source->Value) +
                " names no channel (sfrq, dfrq, dfrq2, dfrq3)");
  }
  const Parameter* Axis = File.Find(kAxis.Compared);
  if (Axis == nullptr) FailDataSet(File.Name + ": " + std::string(Of.Source.Shown) + " and axis are missing");
  for (const Channel& Candidate : kChannels) {
    // Position 0 of axis belongs to the direct dimension. With axis "pd", dimension 1 reads 'd'
    // and gets dfrq and dn. An axis shorter than N+1 characters fails.
    if (N < Axis->Value.size() && Axis->Value[N] == Candidate.AxisLetter) return Candidate;
  }
  FailDataSet(WhereIn(File, *Axis, kAxis) + ": " + Quoted(Axis->Value) + " names no channel for dimension " +
              kNames[N] + " (p, d, 2, 3)");
}

Dimension ReadDimension(const ParameterFile& File, std::size_t N) {
  const Values& Of = kDimensions[N];
  // The direct dimension always uses the first channel, sfrq and tn.
  const Channel& Through = N == 0 ? kChannels[0] : ChannelOf(File, N);
  Dimension Read;
  Read.Name = kNames[N];
  ReadNucleus(Read, File, Through.Nucleus);
  Read.Carrier = RequiredNumber(File, Through.Frequency, true);
  Read.Zero = RequiredNumber(File, Of.Reffrq, true);
  Read.SpectralWidth = RequiredNumber(File, Of.Sw, false);
  // Stored must keep rfl before rfp, the order its readers index.
  Read.Stored = {{std::string(Of.Rfl.Shown), RequiredNumber(File, Of.Rfl, false)},
                 {std::string(Of.Rfp.Shown), RequiredNumber(File, Of.Rfp, false)}};
  return Read;
}

}  // namespace

DataSet VarianDataSet(std::string Path, const std::string& ProcparName, std::string_view Procpar) {
  // The keys are built once and reused by every later call.
  static const std::vector<std::string_view> kKeys = AllKeys();
  const ParameterFile File = ParseProcpar(ProcparName, Procpar, kKeys);
  DataSet Set;
  Set.Path = std::move(Path);
  Set.Format = &kVarian;
  Set.FormatName = "Varian";
  Set.Files = {ProcparName};
  Set.Dimensions.push_back(ReadDimension(File, 0));
  // Dimensions 1 and 2 are tested independently, so ni2 > 1 adds dimension 2 even when ni is 1 or
  // missing.
  for (std::size_t N = 1; N < std::size(kDimensions); ++N) {
    const std::optional<FileNumber> Increments = OptionalNumber(File, kDimensions[N].Count, false);
    if (Increments && Increments->Value > 1) Set.Dimensions.push_back(ReadDimension(File, N));
  }
  // temp is optional. It is marked as Celsius, and its key text names the file and temp.
  Set.Temperature = OptionalNumber(File, kTemp, false);
  Set.TemperatureInCelsius = true;
  Set.TemperatureKey = ProcparName + ": " + std::string(kTemp.Shown);
  return Set;
}

}  // namespace lorvanta::ref
