/*
 * Reads the header and parameter section of a JEOL Delta file, from either a whole file in memory
 * (ParseJeolFile) or the file on disk (ReadJeolFile). ParseJeolHeader runs first: it checks the
 * magic, the byte order and the axis count, reads each axis big-endian, and bounds the parameter
 * section against the file size. Only then does ParseJeolParameters read that section in the
 * file's own byte order, keeping the first record of each name listed in Keys. Find then looks
 * names up in that result without regard to case.
 */
#include "ref/data_sets/jeol_file.h"

#include <algorithm>
#include <array>
#include <bit>

#include "platform/core/utf8.h"
#include "ref/data_sets/file_numbers.h"
#include "ref/data_sets/file_pieces.h"
#include "ref/data_sets/parameter_file.h"

namespace lorvanta::ref {
namespace {

// Marked noreturn, so the checks below can call it in place of a return, and each failure becomes
// an EDataSetError carrying the message.
[[noreturn]] void Fail(const std::string& Message) { throw EDataSetError(FromUtf8(Message)); }

constexpr std::string_view kMagic = "JEOL.NMR";
// Header offsets of each array's first element; axis N adds 2N bytes for units, 4N for uint32 and
// 8N for float64. kParameterLengthAt + 4 = 1220, which is kJeolHeaderBytes.
constexpr std::size_t kByteOrderAt = 8, kDimensionsAt = 12, kUnitsAt = 32, kPointsAt = 176, kOffsetStartAt = 208,
                      kOffsetStopAt = 240, kAxisStartAt = 272, kAxisStopAt = 336, kBaseFrequencyAt = 1064,
                      kParameterStartAt = 1212, kParameterLengthAt = 1216;
constexpr std::size_t kMaxAxes = 8;
constexpr std::size_t kSectionHead = 16, kRecord = 64;
// Offsets inside one 64-byte record; the name runs from 36 to 64, the record's end.
constexpr std::size_t kRecordScalerAt = 4, kRecordUnitAt = 6, kRecordValueAt = 16, kRecordTypeAt = 32,
                      kRecordNameAt = 36, kValueBytes = 16, kNameBytes = 28;

// An unsigned integer of Size bytes at At; the caller has checked that they are there.
std::uint64_t Unsigned(std::string_view Bytes, std::size_t At, std::size_t Size, bool LittleEndian) {
  std::uint64_t Value = 0;
  for (std::size_t I = 0; I < Size; ++I) {
    // Little-endian walks the bytes backwards so the most significant byte is shifted in first:
    // bytes 12 34 give 0x1234 big-endian and 0x3412 little-endian.
    const auto Byte = static_cast<unsigned char>(Bytes[At + (LittleEndian ? Size - 1 - I : I)]);
    Value = Value << 8 | Byte;
  }
  return Value;
}

std::uint32_t Uint32(std::string_view Bytes, std::size_t At, bool LittleEndian) {
  return static_cast<std::uint32_t>(Unsigned(Bytes, At, 4, LittleEndian));
}

double Float64(std::string_view Bytes, std::size_t At, bool LittleEndian) {
  // The 64 bits are reinterpreted as an IEEE double, not converted, so NaN and infinity pass
  // through as stored.
  return std::bit_cast<double>(Unsigned(Bytes, At, 8, LittleEndian));
}

// A signed 4-bit number.
int Nibble(unsigned Bits) { return Bits >= 8 ? static_cast<int>(Bits) - 16 : static_cast<int>(Bits); }

JeolUnit UnitAt(std::string_view Bytes, std::size_t At) {
  const auto First = static_cast<unsigned char>(Bytes[At]);
  // Example: a first byte of 0x21 gives prefix 2 (micro) and power 1; 0xF0 gives prefix -1 (kilo)
  // and power 0.
  return {Nibble(First >> 4u), Nibble(First & 0xFu), static_cast<unsigned char>(Bytes[At + 1])};
}

// A blank- or NUL-padded text: up to its first NUL, without trailing blanks.
std::string Padded(std::string_view Field) {
  // Where there is no NUL, find gives npos and substr keeps the whole field.
  Field = Field.substr(0, Field.find('\0'));
  while (!Field.empty() && Field.back() == ' ') Field.remove_suffix(1);
  return std::string(Field);
}

// The elements by their English names, both spellings where British and American
// differ, hydrogen to uranium.
struct Element {
  std::string_view Name;
  std::string_view Symbol;
};
// Matched exactly against the upper-cased name, so the rows are upper case; the three alternate
// spellings add 3 rows to the 92 elements, and each alternate maps to the same symbol as its
// partner.
constexpr std::array<Element, 95> kElements{{
    {"HYDROGEN", "H"},     {"HELIUM", "He"},       {"LITHIUM", "Li"},     {"BERYLLIUM", "Be"},   {"BORON", "B"},
    {"CARBON", "C"},       {"NITROGEN", "N"},      {"OXYGEN", "O"},       {"FLUORINE", "F"},     {"NEON", "Ne"},
    {"SODIUM", "Na"},      {"MAGNESIUM", "Mg"},    {"ALUMINUM", "Al"},    {"ALUMINIUM", "Al"},   {"SILICON", "Si"},
    {"PHOSPHORUS", "P"},   {"SULFUR", "S"},        {"SULPHUR", "S"},      {"CHLORINE", "Cl"},    {"ARGON", "Ar"},
    {"POTASSIUM", "K"},    {"CALCIUM", "Ca"},      {"SCANDIUM", "Sc"},    {"TITANIUM", "Ti"},    {"VANADIUM", "V"},
    {"CHROMIUM", "Cr"},    {"MANGANESE", "Mn"},    {"IRON", "Fe"},        {"COBALT", "Co"},      {"NICKEL", "Ni"},
    {"COPPER", "Cu"},      {"ZINC", "Zn"},         {"GALLIUM", "Ga"},     {"GERMANIUM", "Ge"},   {"ARSENIC", "As"},
    {"SELENIUM", "Se"},    {"BROMINE", "Br"},      {"KRYPTON", "Kr"},     {"RUBIDIUM", "Rb"},    {"STRONTIUM", "Sr"},
    {"YTTRIUM", "Y"},      {"ZIRCONIUM", "Zr"},    {"NIOBIUM", "Nb"},     {"MOLYBDENUM", "Mo"},  {"TECHNETIUM", "Tc"},
    {"RUTHENIUM", "Ru"},   {"RHODIUM", "Rh"},      {"PALLADIUM", "Pd"},   {"SILVER", "Ag"},      {"CADMIUM", "Cd"},
    {"INDIUM", "In"},      {"TIN", "Sn"},          {"ANTIMONY", "Sb"},    {"TELLURIUM", "Te"},   {"IODINE", "I"},
    {"XENON", "Xe"},       {"CESIUM", "Cs"},       {"CAESIUM", "Cs"},     {"BARIUM", "Ba"},      {"LANTHANUM", "La"},
    {"CERIUM", "Ce"},      {"PRASEODYMIUM", "Pr"}, {"NEODYMIUM", "Nd"},   {"PROMETHIUM", "Pm"},  {"SAMARIUM", "Sm"},
    {"EUROPIUM", "Eu"},    {"GADOLINIUM", "Gd"},   {"TERBIUM", "Tb"},     {"DYSPROSIUM", "Dy"},  {"HOLMIUM", "Ho"},
    {"ERBIUM", "Er"},      {"THULIUM", "Tm"},      {"YTTERBIUM", "Yb"},   {"LUTETIUM", "Lu"},    {"HAFNIUM", "Hf"},
    {"TANTALUM", "Ta"},    {"TUNGSTEN", "W"},      {"RHENIUM", "Re"},     {"OSMIUM", "Os"},      {"IRIDIUM", "Ir"},
    {"PLATINUM", "Pt"},    {"GOLD", "Au"},         {"MERCURY", "Hg"},     {"THALLIUM", "Tl"},    {"LEAD", "Pb"},
    {"BISMUTH", "Bi"},     {"POLONIUM", "Po"},     {"ASTATINE", "At"},    {"RADON", "Rn"},       {"FRANCIUM", "Fr"},
    {"RADIUM", "Ra"},      {"ACTINIUM", "Ac"},     {"THORIUM", "Th"},     {"PROTACTINIUM", "Pa"}, {"URANIUM", "U"},
}};

}  // namespace

std::optional<std::string> JeolDomainNucleus(std::string_view Domain) {
  // Upper-casing first is what makes "Proton", "PROTON" and "proton" all match.
  const std::string Name = UpperCase(Domain);
  if (Name == "PROTON") return "1H";
  if (Name == "DEUTERIUM") return "2H";
  if (Name == "TRITIUM") return "3H";
  const std::size_t Digits = Name.find_first_of("0123456789");
  // The name must end in one to three digits with nothing after them. For "Carbon13", Digits is 6,
  // the tail "13" is 2 characters and all digits; "1H" passes this test but leaves an empty
  // element name that matches no row.
  if (Digits == std::string::npos || Name.size() - Digits > 3 ||
      Name.find_first_not_of("0123456789", Digits) != std::string::npos)
    return std::nullopt;
  const std::string_view Element = std::string_view(Name).substr(0, Digits);
  for (const auto& [Known, Symbol] : kElements)
    if (Known == Element) return Name.substr(Digits) + std::string(Symbol);
  return std::nullopt;
}

double JeolParameter::InBaseUnit() const {
  // 1000^1 to 1000^8, each exact or correctly rounded, so that one multiplication or
  // division rounds once.
  static constexpr std::array<double, 9> kThousands{1, 1e3, 1e6, 1e9, 1e12, 1e15, 1e18, 1e21, 1e24};
  // Prefix comes from a signed nibble and lies from -8 to 7, so both indexes stay within the 9
  // entries. A positive prefix divides (6.618 micro -> 6.618 / 1e6), a negative one multiplies
  // (7.822 kilo -> 7822).
  if (Unit.Prefix > 0) return Number / kThousands[static_cast<std::size_t>(Unit.Prefix)];
  return Number * kThousands[static_cast<std::size_t>(-Unit.Prefix)];
}

// Linear scan returning the first match. ParseJeolParameters already drops later records of a
// name, so there is at most one.
const JeolParameter* JeolFile::Find(std::string_view Wanted) const {
  const std::string Key = UpperCase(Wanted);
  const auto Found = std::find_if(Parameters.begin(), Parameters.end(),
                                  [&](const JeolParameter& P) { return UpperCase(P.Name) == Key; });
  return Found == Parameters.end() ? nullptr : &*Found;
}

JeolHeader ParseJeolHeader(const std::string& Name, std::string_view Bytes, std::uint64_t FileSize) {
  // The magic is checked before the length, so a short file that does not start with JEOL.NMR is
  // reported as foreign rather than as truncated.
  if (!Bytes.starts_with(kMagic)) Fail(Name + ": not a JEOL Delta file: it does not begin with JEOL.NMR");
  if (Bytes.size() < kJeolHeaderBytes)
    Fail(Name + ": not a JEOL Delta file: it ends at byte " + std::to_string(Bytes.size()) + ", inside the " +
         std::to_string(kJeolHeaderBytes) + "-byte header");
  JeolHeader Header;
  const auto Order = static_cast<unsigned char>(Bytes[kByteOrderAt]);
  if (Order > 1)
    Fail(Name + ": header byte 8: byte order " + std::to_string(Order) + " is neither 0 (big-endian) nor 1 (little-endian)");
  Header.LittleEndian = Order == 1;
  const auto Dimensions = static_cast<unsigned char>(Bytes[kDimensionsAt]);
  // This bound keeps the per-axis reads below inside the checked 1220 bytes.
  if (Dimensions < 1 || Dimensions > kMaxAxes)
    Fail(Name + ": header byte 12: " + std::to_string(Dimensions) + " dimensions; a data set has 1 to 8");
  for (std::size_t Axis = 0; Axis < Dimensions; ++Axis) {
    JeolAxis Read;
    Read.Unit = UnitAt(Bytes, kUnitsAt + 2 * Axis);
    // Every header field is read big-endian (false) whatever Order says; Order governs only the
    // parameter and data sections.
    Read.Points = Uint32(Bytes, kPointsAt + 4 * Axis, false);
    Read.OffsetStart = Uint32(Bytes, kOffsetStartAt + 4 * Axis, false);
    Read.OffsetStop = Uint32(Bytes, kOffsetStopAt + 4 * Axis, false);
    Read.AxisStart = Float64(Bytes, kAxisStartAt + 8 * Axis, false);
    Read.AxisStop = Float64(Bytes, kAxisStopAt + 8 * Axis, false);
    Read.BaseFrequency = Float64(Bytes, kBaseFrequencyAt + 8 * Axis, false);
    Header.Axes.push_back(Read);
  }
  Header.ParameterStart = Uint32(Bytes, kParameterStartAt, false);
  Header.ParameterLength = Uint32(Bytes, kParameterLengthAt, false);
  // The sum is taken in 64 bits so that two large uint32 values cannot wrap round to a small End.
  const std::uint64_t End = std::uint64_t{Header.ParameterStart} + Header.ParameterLength;
  if (Header.ParameterLength > kMaxParameterFileBytes)
    Fail(Name + ": header: the parameter section (" + std::to_string(Header.ParameterLength) +
         " bytes) is larger than 16 MB");
  // Checked against FileSize, not Bytes, because Bytes holds only the header; passing this also
  // guarantees ParameterStart lies inside the file for the callers' reads.
  if (End > FileSize)
    Fail(Name + ": header: the parameter section (bytes " + std::to_string(Header.ParameterStart) + " to " +
         std::to_string(End) + ") ends beyond the end of the file (" + std::to_string(FileSize) + " bytes)");
  return Header;
}

std::vector<JeolParameter> ParseJeolParameters(const std::string& Name, std::string_view Section, bool LittleEndian,
                                               const std::vector<std::string_view>& Keys) {
  const std::string Where = Name + ": parameter section: ";
  if (Section.size() < kSectionHead)
    Fail(Where + std::to_string(Section.size()) + " bytes, less than its 16-byte head");
  // The head is read in the file's order; its fourth word, the total size, is not used.
  const std::uint32_t Size = Uint32(Section, 0, LittleEndian), Low = Uint32(Section, 4, LittleEndian),
                      High = Uint32(Section, 8, LittleEndian);
  if (Size != kRecord) Fail(Where + "records of " + std::to_string(Size) + " bytes, not 64");
  if (High < Low) Fail(Where + "high index " + std::to_string(High) + " is below low index " + std::to_string(Low));
  // Computed in 64 bits, so High 4294967295 with Low 0 gives 2^32 rather than wrapping to 0;
  // Needed then still fits and fails the check below.
  const std::uint64_t Count = std::uint64_t{High} - Low + 1;
  // Example: Low 0 and High 181 give 182 records, needing 16 + 182 * 64 = 11664 bytes.
  const std::uint64_t Needed = kSectionHead + Count * kRecord;
  if (Needed > Section.size())
    Fail(Where + std::to_string(Count) + " records (indexes " + std::to_string(Low) + " to " + std::to_string(High) +
         ") need " + std::to_string(Needed) + " bytes, the section holds " + std::to_string(Section.size()));

  std::vector<JeolParameter> Found;
  // Index counts from 0 in section order, whatever Low is.
  for (std::size_t Index = 0; Index < Count; ++Index) {
    const std::string_view Record = Section.substr(kSectionHead + Index * kRecord, kRecord);
    JeolParameter Read;
    Read.Name = Padded(Record.substr(kRecordNameAt, kNameBytes));
    const std::string Key = UpperCase(Read.Name);
    // Keys must already be upper case, since they are compared with the upper-cased record name. A
    // name seen before is skipped, so the first record of each name wins.
    if (std::find(Keys.begin(), Keys.end(), Key) == Keys.end() ||
        std::any_of(Found.begin(), Found.end(), [&](const JeolParameter& P) { return UpperCase(P.Name) == Key; }))
      continue;
    Read.Index = Index;
    // The two bytes are reinterpreted as a signed 16-bit value.
    Read.UnitScaler = static_cast<std::int16_t>(Unsigned(Record, kRecordScalerAt, 2, LittleEndian));
    Read.Unit = UnitAt(Record, kRecordUnitAt);
    Read.Type = static_cast<std::int32_t>(Uint32(Record, kRecordTypeAt, LittleEndian));
    // A type code outside 0 to 4 matches no case; the record is still kept, with its code in Type,
    // empty Text and Number 0.
    switch (static_cast<JeolValueType>(Read.Type)) {
      case JeolValueType::String:
        Read.Text = Padded(Record.substr(kRecordValueAt, kValueBytes));
        break;
      case JeolValueType::Integer:
        Read.Number = static_cast<std::int32_t>(Uint32(Record, kRecordValueAt, LittleEndian));
        break;
      case JeolValueType::Float:
      case JeolValueType::Complex:
        // For a complex value only the first float64, the real part, is read.
        Read.Number = Float64(Record, kRecordValueAt, LittleEndian);
        break;
      case JeolValueType::Infinity:
        break;
    }
    Found.push_back(std::move(Read));
  }
  return Found;
}

JeolFile ParseJeolFile(std::string Name, std::string_view Bytes, const std::vector<std::string_view>& Keys) {
  JeolFile File{std::move(Name), {}, {}};
  // substr clamps a short input, so the header's own length check reports it; the whole buffer's
  // size serves as FileSize.
  File.Header = ParseJeolHeader(File.Name, Bytes.substr(0, kJeolHeaderBytes), Bytes.size());
  // The header's bounds check guarantees Start + Length is within Bytes, so this substr cannot go
  // out of range.
  File.Parameters = ParseJeolParameters(
      File.Name, Bytes.substr(File.Header.ParameterStart, File.Header.ParameterLength), File.Header.LittleEndian, Keys);
  return File;
}

JeolFile ReadJeolFile(const std::string& Path, const std::vector<std::string_view>& Keys) {
  const FilePieces File(Path);
  JeolFile Read{Path, {}, {}};
  // Only two pieces of the file are read, the header and then the section it names, and
  // File.Size() bounds that section.
  Read.Header = ParseJeolHeader(Path, File.Read(0, kJeolHeaderBytes), File.Size());
  Read.Parameters = ParseJeolParameters(Path, File.Read(Read.Header.ParameterStart, Read.Header.ParameterLength),
                                        Read.Header.LittleEndian, Keys);
  return Read;
}

}  // namespace lorvanta::ref
