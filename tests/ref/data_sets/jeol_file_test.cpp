// The JEOL Delta header and parameter section on their own: the real files of
// samples/jeol against the values another reader (jeolconverter) found in their
// originals, the file rebuilt in the other byte order, every refusal of a broken
// header or section, and every shortened copy of the files.

#include "ref/data_sets/jeol_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "ref/data_sets/jeol.h"
#include "ref/data_sets/parameter_file.h"

namespace lorvanta::ref {
namespace {

// LORVANTA_DATA_SET_SAMPLES must come from the build; the .jdf samples are read from its jeol
// folder.
std::string SamplePath(const std::string& Name) { return std::string(LORVANTA_DATA_SET_SAMPLES) + "/jeol/" + Name; }

// A file that cannot be opened gives an empty string, not an error. Parsing then refuses it as not
// beginning with JEOL.NMR, as the "empty" refusal case shows.
std::string Bytes(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

// The parameter names the reader is asked to collect. Lookups below use other letter case
// ("temp_get", "Solvent") and the tests expect Find to match them all the same.
const std::vector<std::string_view> kAxisKeys{"X_DOMAIN", "X_FREQ", "X_OFFSET", "X_SWEEP",
                                              "Y_DOMAIN", "Y_FREQ", "Y_OFFSET", "Y_SWEEP",
                                              "TEMP_GET", "SOLVENT"};

// One dimension as jeolconverter 1.0.4 reports it for the original file
// (samples/jeol/independent_values.mjs prints these columns).
struct IndependentAxis {
  const char* File;
  std::size_t Axis;  // 0 x, 1 y
  const char* Domain;
  double Frequency;  // Hz
  double Offset;     // ppm
  double Sweep;      // Hz
  // Compared exactly with the header's axis. In the spectra the offsets mark a range inside the
  // points, for example 3 to 104860 of 104864.
  std::uint32_t Points, OffsetStart, OffsetStop;
  // Compared with exact equality. The FID cases run from 0 in seconds, the spectra from a high to
  // a low ppm.
  double AxisStart, AxisStop;
  // Compared with the header axis's Unit.Base; the table uses kJeolSecond for FIDs and kJeolPpm
  // for spectra.
  int AxisUnit;
  double Temperature;  // degrees C
  const char* Solvent;
};

// The two-dimensional files give two cases each, so a case is named by file and axis.
void PrintTo(const IndependentAxis& A, std::ostream* Out) { *Out << A.File << " axis " << A.Axis; }

class JeolSampleAxis : public ::testing::TestWithParam<IndependentAxis> {};

// Checks the header's axis and the named parameters against the other reader's values for the same
// file.
TEST_P(JeolSampleAxis, ReadsWhatAnotherReaderFinds) {
  const IndependentAxis& Case = GetParam();
  const JeolFile File = ReadJeolFile(SamplePath(Case.File), kAxisKeys);
  // Stops before Axes is indexed when the header has fewer axes than the case names.
  ASSERT_GT(File.Header.Axes.size(), Case.Axis);
  const JeolAxis& Axis = File.Header.Axes[Case.Axis];
  EXPECT_EQ(Axis.Points, Case.Points);
  EXPECT_EQ(Axis.OffsetStart, Case.OffsetStart);
  EXPECT_EQ(Axis.OffsetStop, Case.OffsetStop);
  EXPECT_EQ(Axis.AxisStart, Case.AxisStart);
  EXPECT_EQ(Axis.AxisStop, Case.AxisStop);
  EXPECT_EQ(Axis.Unit.Base, Case.AxisUnit);
  EXPECT_EQ(Axis.Unit.Prefix, 0);
  // Every axis unit is expected bare: prefix 0 and power 1.
  EXPECT_EQ(Axis.Unit.Power, 1);
  // The header's base frequency is X_FREQ in MHz, to the last digit or two.
  EXPECT_NEAR(Axis.BaseFrequency * 1e6, Case.Frequency, Case.Frequency * 1e-15);

  // An axis's parameters are found by its letter: X_ for axis 0, Y_ for axis 1.
  const std::string Prefix = Case.Axis == 0 ? "X_" : "Y_";
  const JeolParameter* Domain = File.Find(Prefix + "DOMAIN");
  const JeolParameter* Frequency = File.Find(Prefix + "FREQ");
  const JeolParameter* Offset = File.Find(Prefix + "OFFSET");
  const JeolParameter* Sweep = File.Find(Prefix + "SWEEP");
  const JeolParameter* Temperature = File.Find("temp_get");
  const JeolParameter* Solvent = File.Find("Solvent");
  // Every pointer is dereferenced below, so a missing parameter must end the test here.
  ASSERT_TRUE(Domain && Frequency && Offset && Sweep && Temperature && Solvent);
  EXPECT_EQ(Domain->Type, static_cast<std::int32_t>(JeolValueType::String));
  EXPECT_EQ(Domain->Text, Case.Domain);
  EXPECT_EQ(Frequency->Type, static_cast<std::int32_t>(JeolValueType::Float));
  // Exact equality: the expected values carry every digit the other reader printed, so any
  // rounding in InBaseUnit shows.
  EXPECT_EQ(Frequency->InBaseUnit(), Case.Frequency);
  EXPECT_EQ(Frequency->Unit.Base, kJeolHertz);
  EXPECT_EQ(Offset->InBaseUnit(), Case.Offset);
  EXPECT_EQ(Offset->Unit.Base, kJeolPpm);
  EXPECT_EQ(Sweep->InBaseUnit(), Case.Sweep);
  EXPECT_EQ(Sweep->Unit.Base, kJeolHertz);
  EXPECT_EQ(Temperature->InBaseUnit(), Case.Temperature);
  EXPECT_EQ(Temperature->Unit.Base, kJeolCelsius);
  EXPECT_EQ(Solvent->Text, Case.Solvent);
  // None of these sample parameters has a unit scaler; Solvent, being text, is left out.
  for (const JeolParameter* P : {Domain, Frequency, Offset, Sweep, Temperature}) EXPECT_EQ(P->UnitScaler, 0);
}

// The hsqc samples give an axis 0 and an axis 1 case. The older files name domains by nucleus
// ("1H", "13C"), the newer ones by element ("Proton", "Carbon13"), and both are checked.
INSTANTIATE_TEST_SUITE_P(
    Ref, JeolSampleAxis,
    ::testing::Values(
        IndependentAxis{"pm032220_1h_fid.jdf", 0, "1H", 399782198.37825, 5, 7494.00479616307, 32768, 0, 32767, 0,
                        4.37242848, kJeolSecond, 27.6, "METHANOL-D4"},
        IndependentAxis{"pm032220_1h_spectrum.jdf", 0, "1H", 399782198.37825, 5, 7494.00479616307, 104864, 3, 104860,
                        12.498116138160077, -2.4979731234899862, kJeolPpm, 27.6, "METHANOL-D4"},
        IndependentAxis{"pm032220_13c_fid.jdf", 0, "13C", 100525303.3251654, 100, 31565.656565656565, 32768, 0, 32767, 0,
                        1.03805856, kJeolSecond, 25, "METHANOL-D4"},
        IndependentAxis{"pm032220_hsqc_fid.jdf", 0, "1H", 399782198.37825, 5, 7494.00479616307, 1024, 0, 1023, 0,
                        0.13650911999999998, kJeolSecond, 25, "METHANOL-D4"},
        IndependentAxis{"pm032220_hsqc_fid.jdf", 1, "13C", 100525303.3251654, 84.99999999999999, 17099.86320109439, 256,
                        0, 255, 0, 0.0149124, kJeolSecond, 25, "METHANOL-D4"},
        IndependentAxis{"proton_spectrum.jdf", 0, "Proton", 399782198.37825, 6, 7494.00479616307, 262144, 26215, 235929,
                        13.498044630825031, -1.4980446308250324, kJeolPpm, 25, "DMSO-D6"},
        IndependentAxis{"proton_carbon13_hsqc_fid.jdf", 0, "Proton", 399782198.37825, 5, 7494.00479616307, 1024, 0, 1023,
                        0, 0.13650911999999998, kJeolSecond, 25, "METHANOL-D4"},
        IndependentAxis{"proton_carbon13_hsqc_fid.jdf", 1, "Carbon13", 100525303.3251654, 84.99999999999999,
                        17099.86320109439, 256, 0, 255, 0, 0.0149124, kJeolSecond, 25, "METHANOL-D4"},
        IndependentAxis{"fluorine19_fid.jdf", 0, "Fluorine19", 470363508.3723063, -100, 120192.30769230769, 32768, 0,
                        32767, 0, 0.27262144, kJeolSecond, 22.1, "CHLOROFORM-D"},
        IndependentAxis{"phosphorus31_fid.jdf", 0, "Phosphorus31", 202357765.76271844, 0, 100806.45161290323, 32768, 0,
                        32767, 0, 0.32504864, kJeolSecond, 22.1, "CHLOROFORM-D"}));

// Values with a prefix, in their unit without it; expectations are the IEEE quotient
// or product of the value as written and the power of 1000 (Python: 6.618 / 1e6).
struct Prefixed {
  const char* Name;
  int Prefix;
  // Number as the file stores it, before the prefix is applied.
  double Written;
  // InBaseUnit's result, Written times 1000 to the power of minus Prefix. For example,
  // filter_width with prefix -1 gives 60 × 1000 = 60000, and X90 with prefix 2 gives 6.618 / 1e6.
  double Base;
};

void PrintTo(const Prefixed& P, std::ostream* Out) { *Out << P.Name; }

class JeolPrefix : public ::testing::TestWithParam<Prefixed> {};

// The file is read with upper-case keys and searched with lower-case names, so lookup must ignore
// letter case.
TEST_P(JeolPrefix, ScalesByThePrefix) {
  const Prefixed& Case = GetParam();
  const JeolFile File = ReadJeolFile(SamplePath("pm032220_1h_fid.jdf"), {"X90", "FILTER_WIDTH", "SHIM_Z0", "X_FREQ"});
  const JeolParameter* Found = File.Find(Case.Name);
  ASSERT_NE(Found, nullptr);
  EXPECT_EQ(Found->Unit.Prefix, Case.Prefix);
  // Hex-float expectations are exact doubles, so these comparisons can use EXPECT_EQ with no
  // decimal rounding in the way.
  EXPECT_EQ(Found->Number, Case.Written);
  EXPECT_EQ(Found->InBaseUnit(), Case.Base);
}

// X_FREQ has prefix 0, so its base value must equal the written one bit for bit.
INSTANTIATE_TEST_SUITE_P(Ref, JeolPrefix,
                         ::testing::Values(Prefixed{"X90", 2, 0x1.a78d4fdf3b646p+2, 0x1.bc205fcf7c074p-18},  // 6.618 us
                                           Prefixed{"filter_width", -1, 60, 60000},                           // kHz
                                           Prefixed{"shim_z0", -1, -0x1.49374bc6a7efap+4, -0x1.418p+14},       // kHz
                                           Prefixed{"X_FREQ", 0, 0x1.7d4313660d4fep+28, 0x1.7d4313660d4fep+28}));

struct DomainName {
  const char* Domain;
  // Compared through value_or(""), so no nucleus and an empty nucleus are the same expectation.
  const char* Nucleus;  // empty for none
};

void PrintTo(const DomainName& D, std::ostream* Out) { *Out << D.Domain; }

class JeolDomain : public ::testing::TestWithParam<DomainName> {};

TEST_P(JeolDomain, NamesTheNucleus) {
  const std::optional<std::string> Nucleus = JeolDomainNucleus(GetParam().Domain);
  EXPECT_EQ(Nucleus.value_or(""), GetParam().Nucleus);
}

// Element names followed by a mass number map to the nucleus, in any letter case and with both
// spellings of aluminium. Names that already are nuclei, names with no or extra digits, a trailing
// letter, a misspelling or an empty name give none.
INSTANTIATE_TEST_SUITE_P(Ref, JeolDomain,
                         ::testing::Values(DomainName{"Proton", "1H"}, DomainName{"PROTON", "1H"},
                                           DomainName{"Deuterium", "2H"}, DomainName{"Tritium", "3H"},
                                           DomainName{"Carbon13", "13C"}, DomainName{"Fluorine19", "19F"},
                                           DomainName{"Phosphorus31", "31P"}, DomainName{"Nitrogen15", "15N"},
                                           DomainName{"Silicon29", "29Si"}, DomainName{"Aluminum27", "27Al"},
                                           DomainName{"Aluminium27", "27Al"}, DomainName{"Tin119", "119Sn"},
                                           DomainName{"Uranium235", "235U"}, DomainName{"carbon13", "13C"},
                                           DomainName{"1H", ""}, DomainName{"13C", ""}, DomainName{"Carbon", ""},
                                           DomainName{"Carbon1234", ""}, DomainName{"Carbon13C", ""},
                                           DomainName{"Carbo13", ""}, DomainName{"", ""}));

// The same file written big-endian: the head, the scalers, the value types and the
// numeric values byte-swapped, byte 8 set to 0. Both must read alike.
std::string BigEndian(std::string File) {
  // The byte is read as unsigned so the shifts below do not sign-extend it.
  const auto At = [&](std::size_t I) { return static_cast<unsigned char>(File[I]); };
  // The section's start, read big-endian from bytes 1212 to 1215; the refusal cases also write
  // this field big-endian.
  const std::size_t Start = static_cast<std::size_t>(At(1212)) << 24 | At(1213) << 16 | At(1214) << 8 | At(1215);
  // Reverses Size bytes in place, turning one byte order into the other.
  const auto Swap = [&](std::size_t From, std::size_t Size) {
    std::reverse(File.begin() + static_cast<std::ptrdiff_t>(From), File.begin() + static_cast<std::ptrdiff_t>(From + Size));
  };
  // Byte 8 holds the byte order, and the refusal message gives 0 as big-endian.
  File[8] = 0;
  // Swaps the section's 16-byte head as four 4-byte words, so the high index can then be read
  // big-endian.
  for (std::size_t I = 0; I < 4; ++I) Swap(Start + 4 * I, 4);
  // The high index is bytes 8 to 11 of the head; the refusal cases write it at 1368, which is 1360
  // + 8.
  const std::size_t High = static_cast<std::size_t>(At(Start + 8)) << 24 | At(Start + 9) << 16 | At(Start + 10) << 8 |
                           At(Start + 11);
  // Records follow the 16-byte head at 64 bytes each; indexes 0 to High inclusive are converted.
  for (std::size_t Index = 0; Index <= High; ++Index) {
    const std::size_t Record = Start + 16 + 64 * Index;
    Swap(Record + 4, 2);
    // The type is read before its swap, from its little-endian low byte. Type 1 swaps 4 value
    // bytes at 16, types 2 and 3 swap 8 bytes at 16, and type 3 also swaps 8 bytes at 24.
    const unsigned Type = At(Record + 32);
    Swap(Record + 32, 4);
    if (Type == 1) Swap(Record + 16, 4);
    if (Type == 2 || Type == 3) Swap(Record + 16, 8);
    if (Type == 3) Swap(Record + 24, 8);
  }
  return File;
}

// The big-endian copy must give the same parameters as the original, field by field.
TEST(JeolByteOrder, BigEndianSectionReadsAsTheLittleEndianOne) {
  const std::vector<std::string_view> Keys{"X_DOMAIN", "X_FREQ", "X_OFFSET", "X_POINTS", "X90", "FILTER_WIDTH", "TEMP_GET"};
  const std::string Little = Bytes(SamplePath("pm032220_1h_fid.jdf"));
  // ParseJeolFile reads from bytes in memory; the first argument only names the file in messages.
  const JeolFile A = ParseJeolFile("little", Little, Keys), B = ParseJeolFile("big", BigEndian(Little), Keys);
  EXPECT_TRUE(A.Header.LittleEndian);
  EXPECT_FALSE(B.Header.LittleEndian);
  // Both readings must hold one parameter per key before they are compared index by index.
  ASSERT_EQ(A.Parameters.size(), Keys.size());
  ASSERT_EQ(B.Parameters.size(), Keys.size());
  for (std::size_t I = 0; I < Keys.size(); ++I) {
    const JeolParameter &P = A.Parameters[I], &Q = B.Parameters[I];
    EXPECT_EQ(P.Name, Q.Name);
    EXPECT_EQ(P.Index, Q.Index);
    EXPECT_EQ(P.UnitScaler, Q.UnitScaler);
    EXPECT_EQ(P.Unit.Prefix, Q.Unit.Prefix);
    EXPECT_EQ(P.Unit.Base, Q.Unit.Base);
    EXPECT_EQ(P.Type, Q.Type);
    EXPECT_EQ(P.Text, Q.Text);
    EXPECT_EQ(P.Number, Q.Number);
  }
  // Checks that an integer-valued parameter comes through as its number.
  EXPECT_EQ(A.Find("X_POINTS")->Number, 32768);
}

// A broken copy of the 1H FID, and the refusal it must give.
struct Broken {
  const char* Name;
  // Changes the copy of the sample's bytes in place before it is parsed.
  std::function<void(std::string&)> Break;
  std::string Message;
};

void PrintTo(const Broken& B, std::ostream* Out) { *Out << B.Name; }

// Writes the most significant byte first, as the header fields at 1212 and 1216 are stored.
void PutBigEndian(std::string& File, std::size_t At, std::uint32_t Value) {
  for (std::size_t I = 0; I < 4; ++I) File[At + I] = static_cast<char>(Value >> (24 - 8 * I));
}
// Writes the least significant byte first, as the sample's little-endian section head at 1360 is
// stored.
void PutLittleEndian(std::string& File, std::size_t At, std::uint32_t Value) {
  for (std::size_t I = 0; I < 4; ++I) File[At + I] = static_cast<char>(Value >> (8 * I));
}

class JeolRefusal : public ::testing::TestWithParam<Broken> {};

// The messages carry the size arithmetic. The section holds 13024 − 1360 = 11664 bytes, which is
// 16 + 182 × 64 for records 0 to 181. One more record needs 16 + 183 × 64 = 11728. A high index of
// 0xFFFFFFFF means 4294967296 records and 16 + 4294967296 × 64 bytes.
TEST_P(JeolRefusal, SaysWhatIsWrong) {
  std::string File = Bytes(SamplePath("pm032220_1h_fid.jdf"));
  GetParam().Break(File);
  try {
    ParseJeolFile("x.jdf", File, kAxisKeys);
    // ADD_FAILURE rather than FAIL, so the test goes on to its end.
    ADD_FAILURE() << "read";
  } catch (const EDataSetError& Failure) {
    EXPECT_EQ(std::string(Failure.what()), GetParam().Message);
  }
}

// The sample's parameter section: bytes 1360 to 13024, records 0 to 181.
INSTANTIATE_TEST_SUITE_P(
    Ref, JeolRefusal,
    ::testing::Values(
        Broken{"magic", [](std::string& F) { F[4] = '-'; }, "x.jdf: not a JEOL Delta file: it does not begin with JEOL.NMR"},
        Broken{"empty", [](std::string& F) { F.clear(); }, "x.jdf: not a JEOL Delta file: it does not begin with JEOL.NMR"},
        Broken{"short_header", [](std::string& F) { F.resize(800); },
               "x.jdf: not a JEOL Delta file: it ends at byte 800, inside the 1220-byte header"},
        Broken{"header_one_short", [](std::string& F) { F.resize(1219); },
               "x.jdf: not a JEOL Delta file: it ends at byte 1219, inside the 1220-byte header"},
        Broken{"byte_order", [](std::string& F) { F[8] = 7; },
               "x.jdf: header byte 8: byte order 7 is neither 0 (big-endian) nor 1 (little-endian)"},
        Broken{"no_dimension", [](std::string& F) { F[12] = 0; },
               "x.jdf: header byte 12: 0 dimensions; a data set has 1 to 8"},
        Broken{"nine_dimensions", [](std::string& F) { F[12] = 9; },
               "x.jdf: header byte 12: 9 dimensions; a data set has 1 to 8"},
        Broken{"section_too_large", [](std::string& F) { PutBigEndian(F, 1216, (16u << 20) + 1); },
               "x.jdf: header: the parameter section (16777217 bytes) is larger than 16 MB"},
        Broken{"section_beyond_end", [](std::string& F) { F.resize(8000); },
               "x.jdf: header: the parameter section (bytes 1360 to 13024) ends beyond the end of the file (8000 bytes)"},
        Broken{"section_start_beyond_end", [](std::string& F) { PutBigEndian(F, 1212, 0xFFFFFFF0u); },
               "x.jdf: header: the parameter section (bytes 4294967280 to 4294978944) ends beyond the end of the file "
               "(16384 bytes)"},
        Broken{"section_shorter_than_head", [](std::string& F) { PutBigEndian(F, 1216, 8); },
               "x.jdf: parameter section: 8 bytes, less than its 16-byte head"},
        Broken{"record_size", [](std::string& F) { PutLittleEndian(F, 1360, 48); },
               "x.jdf: parameter section: records of 48 bytes, not 64"},
        Broken{"low_above_high", [](std::string& F) { PutLittleEndian(F, 1364, 200); },
               "x.jdf: parameter section: high index 181 is below low index 200"},
        Broken{"one_record_too_many", [](std::string& F) { PutLittleEndian(F, 1368, 182); },
               "x.jdf: parameter section: 183 records (indexes 0 to 182) need 11728 bytes, the section holds 11664"},
        Broken{"huge_high_index", [](std::string& F) { PutLittleEndian(F, 1368, 0xFFFFFFFFu); },
               "x.jdf: parameter section: 4294967296 records (indexes 0 to 4294967295) need 274877906960 bytes, the "
               "section holds 11664"}));

// Shortened copies of every sample, as parameters and as data sets, either read as the
// whole file does or are refused with a message naming the file: nothing reads beyond
// the bytes there are. The header
// is cut at every byte; beyond it only whether the parameter section is whole counts,
// as a section is parsed only then.
TEST(JeolTruncation, EveryPrefixReadsWholeOrIsRefused) {
  for (const char* Name : {"pm032220_1h_fid.jdf", "pm032220_1h_spectrum.jdf", "pm032220_13c_fid.jdf",
                           "pm032220_hsqc_fid.jdf", "proton_spectrum.jdf", "proton_carbon13_hsqc_fid.jdf",
                           "fluorine19_fid.jdf", "phosphorus31_fid.jdf"}) {
    const std::string File = Bytes(SamplePath(Name));
    const JeolFile Whole = ParseJeolFile("x.jdf", File, kAxisKeys);
    // The first byte after the parameter section. A prefix shorter than this must be refused; one
    // this long or longer must read like the whole file.
    const std::size_t End = Whole.Header.ParameterStart + std::size_t{Whole.Header.ParameterLength};
    // Sizes just short of the section's end, exactly at it, and the whole file, plus every size
    // from 0 to the full header.
    std::vector<std::size_t> Sizes{End - 1, End, File.size()};
    for (std::size_t Size = 0; Size <= kJeolHeaderBytes; ++Size) Sizes.push_back(Size);
    for (const std::size_t Size : Sizes) {
      // An exact copy, so that a read beyond it is one beyond the heap block.
      const std::string Prefix = File.substr(0, Size);
      try {
        const JeolFile Read = ParseJeolFile("x.jdf", Prefix, kAxisKeys);
        // A prefix that parses must reach the section's end.
        ASSERT_GE(Size, End) << Name;
        ASSERT_EQ(Read.Parameters.size(), Whole.Parameters.size()) << Name;
      } catch (const EDataSetError& Failure) {
        ASSERT_LT(Size, End) << Name;
        // Every refusal must begin with the name given to the parser.
        ASSERT_TRUE(std::string_view(Failure.what()).starts_with("x.jdf: ")) << Failure.what();
      }
      try {
        // JeolDataSet on the same prefix must either give the whole file's dimensions or be
        // refused; a refusal lands in the catch and checks the size instead.
        ASSERT_EQ(JeolDataSet("x.jdf", Prefix).Dimensions.size(), Whole.Header.Axes.size()) << Name;
        ASSERT_GE(Size, End) << Name;
      } catch (const EDataSetError& Failure) {
        ASSERT_LT(Size, End) << Name;
      }
    }
  }
}

// Only the header and the parameter section are read: a file far larger than the
// 16 MB a parameter file may have reads like its first bytes alone, and a folder or a
// missing file is refused by name.
TEST(JeolFileSize, ReadsTheHeaderAndParametersOfAFileOfAnySize) {
  // The process id keeps concurrent runs from sharing the folder.
  const std::filesystem::path Folder = std::filesystem::temp_directory_path() / ("jeol_size_" + std::to_string(getpid()));
  std::filesystem::create_directories(Folder);
  const std::string Large = (Folder / "large.jdf").string();
  std::filesystem::copy_file(SamplePath("pm032220_hsqc_fid.jdf"), Large);
  // At 40 MB the file is past the 16 MB allowed for a parameter section, yet it must read, since
  // only the header and section are loaded.
  std::filesystem::resize_file(Large, std::uintmax_t{40} << 20);  // sparse: the data section's zeros take no disk
  const JeolFile Read = ReadJeolFile(Large, kAxisKeys);
  EXPECT_EQ(Read.Header.Axes.size(), 2u);
  EXPECT_EQ(Read.Find("Y_DOMAIN")->Text, "13C");
  // A folder and a missing path must each be refused with their own message.
  for (const auto& [Path, Message] : {std::pair{Folder.string(), Folder.string() + ": is not a regular file"},
                                      std::pair{(Folder / "none.jdf").string(),
                                                (Folder / "none.jdf").string() + ": cannot open: No such file or directory"}}) {
    try {
      ReadJeolFile(Path, kAxisKeys);
      ADD_FAILURE() << Path;
    } catch (const EDataSetError& Failure) {
      EXPECT_EQ(std::string(Failure.what()), Message);
    }
  }
  // Removes the temporary folder with the large file in it.
  std::filesystem::remove_all(Folder);
}

}  // namespace
}  // namespace lorvanta::ref
