// set --write on a lab's series at 600 MHz (samples/series), referenced from one 1H
// data set (samples/bruker_h1) on the DSS scale, through the real executable: every
// file afterwards against its original byte for byte with only the values the output
// names changed, those values against exact models, show reading the new 0 ppm back,
// a second identical write and the undo, each refusal before the first write with no
// file changed, and a kill at each step of a format's write leaving each file old or new.

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include "exact_decimal.h"
#include "killing_file_system.h"
#include "ref/data_sets/data_set.h"
#include "run_program.h"
#include "settings/file_test_support.h"

namespace lorvanta::ref {
namespace {

namespace fs = std::filesystem;
using lorvanta::testing::Outcome;
using lorvanta::testing::RunProgram;

const std::string kProgram = LORVANTA_REF_PROGRAM;
const std::string kSamples = LORVANTA_DATA_SET_SAMPLES;
const std::vector<std::string> kTargets{"bruker_hnco", "varian_hnco.fid", "nmrpipe_hsqc.ft2", "nmrpipe_hnco%03d.ft3"};

// The 0 ppm of each nucleus from bruker_h1's SF on the DSS scale (Ξ in percent).
mpq_class Zero(const std::string& Nucleus) {
  const mpq_class Hydrogen = Decimal("600.1299941");
  if (Nucleus == "13C") return Hydrogen * Decimal("25.1449530") / 100;
  if (Nucleus == "15N") return Hydrogen * Decimal("10.1329118") / 100;
  return Hydrogen;
}

std::vector<std::string> Split(const std::string& Text, char Separator) {
  std::vector<std::string> Parts;
  std::istringstream In(Text);
  for (std::string Part; std::getline(In, Part, Separator);) Parts.push_back(Part);
  return Parts;
}

// A line of the write's output: FILE KEY OLD NEW, or FILE "unchanged".
struct Change {
  std::string File, Key, Old, New;
};

std::vector<Change> WriteLines(const std::string& Output) {
  std::vector<Change> Changes;
  for (const std::string& Line : Split(Output, '\n')) {
    const std::vector<std::string> Fields = Split(Line, '\t');
    if (Fields.size() == 5) Changes.push_back({Fields[1], Fields[2], Fields[3], Fields[4]});
    if (Fields.size() == 3 && Fields[2] == "unchanged") Changes.push_back({Fields[1], "unchanged", "", ""});
  }
  return Changes;
}

// The NMRPipe header values the test looks at, by the names the output gives them.
const std::map<std::string, std::size_t> kNmrPipeIndex{{"FDF2CAR", 66},  {"FDF2ORIG", 101}, {"FDF1CAR", 67},
                                                        {"FDF1ORIG", 249}, {"FDF3CAR", 68},   {"FDF3ORIG", 12}};

bool IsBigEndian(const std::string& File) { return File.ends_with(".ft2"); }  // the samples' byte orders

float FloatAt(const std::string& Bytes, std::size_t Index, bool Big) {
  std::uint32_t Bits = 0;
  for (std::size_t Byte = 0; Byte < 4; ++Byte)
    Bits |= static_cast<std::uint32_t>(static_cast<unsigned char>(Bytes[Index * 4 + Byte])) << (8 * (Big ? 3 - Byte : Byte));
  return std::bit_cast<float>(Bits);
}

void PutFloat(std::string& Bytes, std::size_t Index, bool Big, float Value) {
  const auto Bits = std::bit_cast<std::uint32_t>(Value);
  for (std::size_t Byte = 0; Byte < 4; ++Byte) Bytes[Index * 4 + Byte] = static_cast<char>(Bits >> (8 * (Big ? 3 - Byte : Byte)));
}

// A float as the readers take it: the shortest decimal that reads back to it.
mpq_class DecimalOf(float Value) {
  char Text[64];
  return Decimal(std::string(Text, std::to_chars(Text, Text + sizeof Text, Value, std::chars_format::fixed).ptr));
}

// Old with one change made the way its format writes it, found independently of the
// program: the record's line, procpar's value line, the header's 4 bytes.
void Apply(std::string& Bytes, const Change& Made) {
  if (Made.File.find("bruker") != std::string::npos) {
    const std::string Line = "\n" + Made.Key + "= " + Made.Old + "\n";
    ASSERT_NE(Bytes.find(Line), std::string::npos) << Made.File << ": " << Line;
    Bytes.replace(Bytes.find(Line), Line.size(), "\n" + Made.Key + "= " + Made.New + "\n");
  } else if (Made.File.find("procpar") != std::string::npos) {
    const std::string Lines = "\n" + Made.Key + " 1 1 1000000000 -1000000000 0 2 1 0 1 64\n1 " + Made.Old + "\n";
    ASSERT_NE(Bytes.find(Lines), std::string::npos) << Made.File << ": " << Lines;
    Bytes.replace(Bytes.find(Lines), Lines.size(),
                  "\n" + Made.Key + " 1 1 1000000000 -1000000000 0 2 1 0 1 64\n1 " + Made.New + "\n");
  } else {
    const std::size_t Index = kNmrPipeIndex.at(Made.Key);
    const bool Big = IsBigEndian(Made.File);
    EXPECT_EQ(DecimalOf(FloatAt(Bytes, Index, Big)), Decimal(Made.Old)) << Made.File << ": " << Made.Key;
    PutFloat(Bytes, Index, Big, std::stof(Made.New));
  }
}

class WriteSeries : public test::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    fs::copy(kSamples + "/bruker_h1", PathOf("bruker_h1"), fs::copy_options::recursive);
    fs::copy(kSamples + "/series", Folder, fs::copy_options::recursive);
    Originals = Now();
  }
  // Every file under the folder by its path there.
  std::map<std::string, std::string> Now() const {
    std::map<std::string, std::string> Files;
    for (const auto& Entry : fs::recursive_directory_iterator(Folder)) {
      if (Entry.is_regular_file()) Files[fs::relative(Entry.path(), Folder).string()] = test::ReadBytes(Entry.path());
    }
    return Files;
  }
  Outcome Run(std::vector<std::string> Arguments) const {
    return RunProgram(kProgram, {.Arguments = std::move(Arguments), .Environment = {"LC_ALL=C.UTF-8"}, .WorkingDirectory = Folder});
  }
  static std::vector<std::string> WriteFrom(std::vector<std::string> Reference, std::vector<std::string> More = {}) {
    std::vector<std::string> Arguments{"set"};
    Arguments.insert(Arguments.end(), Reference.begin(), Reference.end());
    Arguments.insert(Arguments.end(), {"--scale", "dss", "--write"});
    Arguments.insert(Arguments.end(), kTargets.begin(), kTargets.end());
    Arguments.insert(Arguments.end(), More.begin(), More.end());
    return Arguments;
  }
  std::map<std::string, std::string> Originals;
};

TEST_F(WriteSeries, ChangesOnlyTheReferencingOfEveryDimension) {
  const Outcome Got = Run(WriteFrom({"bruker_h1"}));
  ASSERT_EQ(Got.ExitStatus, 0) << Got.Errors;
  EXPECT_EQ(Got.Errors, "");
  const std::vector<Change> Changes = WriteLines(Got.Output);

  // The keys of each file, in the order written; the acquisition files and procs'
  // current twin proc, whose SF the user had entered already, are not among them.
  std::map<std::string, std::vector<std::string>> Keys;
  for (const Change& Made : Changes) Keys[Made.File].push_back(Made.Key);
  const std::vector<std::string> Bruker{"##$SF", "##$OFFSET"};
  const std::vector<std::string> Plane{"FDF2CAR", "FDF2ORIG", "FDF1CAR", "FDF1ORIG", "FDF3CAR", "FDF3ORIG"};
  EXPECT_EQ(Keys, (std::map<std::string, std::vector<std::string>>{
                      {"bruker_hnco/pdata/1/procs", Bruker},
                      {"bruker_hnco/pdata/1/proc", {"unchanged"}},
                      {"bruker_hnco/pdata/1/proc2s", Bruker},
                      {"bruker_hnco/pdata/1/proc2", Bruker},
                      {"bruker_hnco/pdata/1/proc3s", Bruker},
                      {"bruker_hnco/pdata/1/proc3", Bruker},
                      {"varian_hnco.fid/procpar", {"reffrq", "rfl", "reffrq1", "rfl1", "reffrq2", "rfl2"}},
                      {"nmrpipe_hsqc.ft2", {"FDF2CAR", "FDF2ORIG", "FDF1CAR", "FDF1ORIG"}},
                      {"nmrpipe_hnco001.ft3", Plane},
                      {"nmrpipe_hnco002.ft3", Plane},
                      {"nmrpipe_hnco003.ft3", Plane}}));

  // Every file is its original with these values changed, and no other byte.
  std::map<std::string, std::string> Expected = Originals;
  for (const Change& Made : Changes) {
    if (Made.Key != "unchanged") Apply(Expected.at(Made.File), Made);
  }
  const std::map<std::string, std::string> After = Now();
  ASSERT_EQ(After.size(), Expected.size());
  for (const auto& [Name, Bytes] : Expected) EXPECT_TRUE(After.at(Name) == Bytes) << Name;
}

// The nucleus of each Bruker processing file and each Varian suffix in the samples.
const std::map<std::string, std::string> kNucleus{{"procs", "1H"}, {"proc2s", "15N"}, {"proc2", "15N"},
                                                  {"proc3s", "13C"}, {"proc3", "13C"}, {"", "1H"},
                                                  {"1", "13C"}, {"2", "15N"}};
// Varian's carrier, spectral width and rfp of each suffix.
const std::map<std::string, std::array<const char*, 3>> kVarian{
    {"", {"600.1328208", "8417.5", "0"}}, {"1", {"150.9289589", "2263.7", "0"}}, {"2", {"60.8177753", "1946.5", "0"}}};

TEST_F(WriteSeries, PutsEachZeroWhereTheExactModelSays) {
  const Outcome Got = Run(WriteFrom({"bruker_h1"}));
  ASSERT_EQ(Got.ExitStatus, 0) << Got.Errors;
  const mpq_class Relative = TenTo(-15);  // a double's rounding, and the extended steps
  std::map<std::string, std::map<std::string, Change>> ByFile;
  for (const Change& Made : WriteLines(Got.Output)) ByFile[Made.File][Made.Key] = Made;
  for (const auto& [File, Made] : ByFile) {
    const std::string Name = fs::path(File).filename();
    if (File.starts_with("bruker") && Made.count("##$SF")) {
      // SF is the new 0 ppm; the first point, SF * (1 + OFFSET * 10^-6), stays to 0.001 Hz.
      const Change& Sf = Made.at("##$SF");
      const Change& Offset = Made.at("##$OFFSET");
      const mpq_class Exact = Zero(kNucleus.at(Name));
      EXPECT_LE(abs(Decimal(Sf.New) - Exact), Exact * Relative) << File;
      const mpq_class Before = Decimal(Sf.Old) * (1 + Decimal(Offset.Old) * TenTo(-6));
      const mpq_class After = Decimal(Sf.New) * (1 + Decimal(Offset.New) * TenTo(-6));
      EXPECT_LE(abs(After - Before) * TenTo(6), mpq_class(1, 1000)) << File << ": first point moved";
    }
    if (File.ends_with("procpar")) {
      for (const auto& [Suffix, Values] : kVarian) {
        // reffrq is the new 0 ppm; rfl = sw/2 + rfp - (frq - reffrq) * 10^6 with rfp kept.
        const mpq_class Exact = Zero(kNucleus.at(Suffix));
        EXPECT_LE(abs(Decimal(Made.at("reffrq" + Suffix).New) - Exact), Exact * Relative) << Suffix;
        const mpq_class Rfl = Decimal(Values[1]) / 2 + Decimal(Values[2]) - (Decimal(Values[0]) - Exact) * TenTo(6);
        EXPECT_LE(abs(Decimal(Made.at("rfl" + Suffix).New) - Rfl), mpq_class(1, 1000000)) << Suffix;
      }
    }
  }
  // NMRPipe's axis, ORIG + SW * (N - i) / N Hz from 0 ppm at point i, puts 0 ppm
  // CAR * OBS = ORIG + SW * (N - CENTER) / N below the carrier OBS: on the new 0 ppm to
  // 0.001 Hz in every file. Per dimension: OBS, SW, ORIG, CENTER, the points' index, nucleus.
  struct Axis {
    std::size_t Obs, Sw, Orig, Center, Points;
    const char* Nucleus;
  };
  const std::vector<Axis> Axes{{119, 100, 101, 79, 99, "1H"}, {218, 229, 249, 80, 219, "15N"}, {10, 11, 12, 81, 15, "13C"}};
  for (const char* File : {"nmrpipe_hsqc.ft2", "nmrpipe_hnco001.ft3", "nmrpipe_hnco002.ft3", "nmrpipe_hnco003.ft3"}) {
    const std::string Bytes = test::ReadBytes(PathOf(File));
    const bool Big = IsBigEndian(File);
    for (std::size_t Dimension = 0; Dimension < (std::string(File).ends_with(".ft2") ? 2 : 3); ++Dimension) {
      const Axis& Of = Axes[Dimension];
      const mpq_class Points = DecimalOf(FloatAt(Bytes, Of.Points, Big));
      const mpq_class Last = DecimalOf(FloatAt(Bytes, Of.Sw, Big)) * (Points - DecimalOf(FloatAt(Bytes, Of.Center, Big))) / Points;
      const mpq_class AxisZero = DecimalOf(FloatAt(Bytes, Of.Obs, Big)) -
                                 (mpq_class(static_cast<double>(FloatAt(Bytes, Of.Orig, Big))) + Last) * TenTo(-6);
      EXPECT_LE(abs(AxisZero - Zero(Of.Nucleus)) * TenTo(6), mpq_class(1, 1000)) << File << " dimension " << Dimension;
    }
  }
}

TEST_F(WriteSeries, ShowReadsTheNewZeroBack) {
  const Outcome Set = Run(WriteFrom({"bruker_h1"}));
  ASSERT_EQ(Set.ExitStatus, 0) << Set.Errors;
  std::vector<std::string> Show{"show"};
  Show.insert(Show.end(), kTargets.begin(), kTargets.end());
  const Outcome Shown = Run(Show);
  ASSERT_EQ(Shown.ExitStatus, 0) << Shown.Errors;
  // set's lines after the reference's, then the write's; show's, one per dimension.
  const std::vector<std::string> SetLines = Split(Set.Output, '\n'), ShowLines = Split(Shown.Output, '\n');
  ASSERT_GE(SetLines.size(), ShowLines.size() + 1);
  for (std::size_t Index = 0; Index < ShowLines.size(); ++Index) {
    const std::vector<std::string> Printed = Split(SetLines[Index + 1], '\t'), Read = Split(ShowLines[Index], '\t');
    ASSERT_EQ(Read.size(), 8u) << ShowLines[Index];
    EXPECT_EQ(Read[2], Printed[2]);
    if (Read[1] != "NMRPipe") {
      EXPECT_EQ(Read[5], Printed[5]) << ShowLines[Index];
      continue;
    }
    // NMRPipe keeps CAR as a float: its 0 ppm comes back to half a unit of the float's
    // last place, 2^-24 of CAR, times OBS, and the 12 digits printed.
    const mpq_class Car = Decimal(Read[7].substr(4, Read[7].find(' ') - 4));
    const mpq_class Bound = abs(Car) * Decimal(Read[4]) * TenTo(-6) / 16777216 + TenTo(-9);
    EXPECT_LE(abs(Decimal(Read[5]) - Zero(Read[3])), Bound) << ShowLines[Index];
  }
}

TEST_F(WriteSeries, WritingAgainChangesNothingAndTheOldReferenceUndoes) {
  ASSERT_EQ(Run(WriteFrom({"bruker_h1"})).ExitStatus, 0);
  const std::map<std::string, std::string> Referenced = Now();
  const Outcome Again = Run(WriteFrom({"bruker_h1"}));
  EXPECT_EQ(Again.ExitStatus, 0);
  for (const Change& Made : WriteLines(Again.Output)) EXPECT_EQ(Made.Key, "unchanged") << Made.File;
  EXPECT_TRUE(Now() == Referenced);
  // Another reference, 1H at 0 ppm on 600.13 MHz, and back: the same bytes as before.
  ASSERT_EQ(Run(WriteFrom({"bruker_h1", "600.13", "0", "0"})).ExitStatus, 0);
  EXPECT_FALSE(Now() == Referenced);
  ASSERT_EQ(Run(WriteFrom({"bruker_h1"})).ExitStatus, 0);
  EXPECT_TRUE(Now() == Referenced);
}

// A JEOL target on the reference's own spectrometer: the refusal is the format's, not
// the field's (the series above is of another spectrometer than the JEOL samples).
TEST_F(WriteSeries, JeolTargetIsRefusedBeforeAnyWrite) {
  fs::copy(kSamples + "/jeol/pm032220_1h_fid.jdf", PathOf("h1.jdf"));
  fs::copy(kSamples + "/jeol/pm032220_hsqc_fid.jdf", PathOf("hsqc.jdf"));
  const std::map<std::string, std::string> Before = Now();
  const Outcome Got = Run({"set", "h1.jdf", "--scale", "dss", "--write", "hsqc.jdf"});
  EXPECT_EQ(Got.ExitStatus, 1);
  EXPECT_NE(Got.Errors.find("lorvanta-ref: hsqc.jdf: JEOL data sets are never written: --write changes the files of "
                            "Bruker, Varian and NMRPipe data sets\n"),
            std::string::npos)
      << Got.Errors;
  EXPECT_NE(Got.Errors.find("nothing was written"), std::string::npos) << Got.Errors;
  EXPECT_TRUE(Now() == Before);
}

struct Refusal {
  const char* Name;
  std::function<void(const std::string& Folder)> Prepare;
  std::vector<std::string> More;  // paths after the series'
  const char* Message;           // on standard error, before "nothing was written"
};

void PrintTo(const Refusal& R, std::ostream* Out) { *Out << R.Name; }

class WriteRefusal : public WriteSeries, public ::testing::WithParamInterface<Refusal> {};

TEST_P(WriteRefusal, ChangesNoFile) {
  const Refusal& Case = GetParam();
  Case.Prepare(Folder);
  const std::map<std::string, std::string> Before = Now();
  const Outcome Got = Run(WriteFrom({"bruker_h1"}, Case.More));
  EXPECT_EQ(Got.ExitStatus, 1);
  EXPECT_NE(Got.Errors.find(std::string("lorvanta-ref: ") + Case.Message + "\n"), std::string::npos) << Got.Errors;
  EXPECT_NE(Got.Errors.find("nothing was written"), std::string::npos) << Got.Errors;
  EXPECT_TRUE(WriteLines(Got.Output).empty()) << Got.Output;
  EXPECT_TRUE(Now() == Before);
}

void Nothing(const std::string&) {}

INSTANTIATE_TEST_SUITE_P(
    Ref, WriteRefusal,
    ::testing::Values(
        Refusal{"read_only_plane",
                [](const std::string& In) { fs::permissions(In + "/nmrpipe_hnco002.ft3", fs::perms::owner_read); },
                {},
                "nmrpipe_hnco002.ft3: cannot be written: Permission denied; nothing was written"},
        Refusal{"jcamp_target",
                [](const std::string& In) { fs::copy(kSamples + "/jcamp_c13.jdx", In + "/jcamp_c13.jdx"); },
                {"jcamp_c13.jdx"},
                "jcamp_c13.jdx: JCAMP-DX (TopSpin) data sets are never written: --write changes the files of Bruker, "
                "Varian and NMRPipe data sets"},
        Refusal{"bruker_not_processed",
                [](const std::string& In) {
                  fs::copy(kSamples + "/bruker_c13_unprocessed", In + "/c13", fs::copy_options::recursive);
                },
                {"c13"},
                "c13: not processed: it has no procs to take the new SF; process it first"},
        Refusal{"other_field",
                [](const std::string& In) {
                  fs::copy(kSamples + "/varian_hsqc.fid", In + "/varian_hsqc.fid", fs::copy_options::recursive);
                },
                {"varian_hsqc.fid"},
                "varian_hsqc.fid: dimension direct: the reference puts 0 ppm of 1H at 600.129994100 MHz, the data set "
                "at 499.840273200 MHz: the data sets seem to come from different spectrometers"},
        Refusal{"one_plane_of_a_series", Nothing, {"nmrpipe_hnco002.ft3"},
                "nmrpipe_hnco002.ft3: is one plane of 3 (FDFILECOUNT): give the series by its pattern, such as "
                "hnco%03d.ft3, to write every plane"},
        Refusal{"missing_plane", [](const std::string& In) { fs::remove(In + "/nmrpipe_hnco003.ft3"); }, {},
                "nmrpipe_hnco%03d.ft3: FDFILECOUNT of nmrpipe_hnco001.ft3 says 3 planes, but 2 are found, up to "
                "nmrpipe_hnco002.ft3"},
        Refusal{"bruker_without_offset",
                [](const std::string& In) {
                  const std::string File = In + "/bruker_hnco/pdata/1/proc3";
                  std::string Text = test::ReadBytes(File);
                  Text.erase(Text.find("##$OFFSET="), Text.find('\n', Text.find("##$OFFSET=")) + 1 - Text.find("##$OFFSET="));
                  test::WriteBytes(File, Text);
                },
                {},
                "bruker_hnco/pdata/1/proc3: ##$OFFSET is missing"}));

TEST_F(WriteSeries, RefusesFilesAnotherUserMayNotWrite) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
  // The user nobody may read every file, but write none of them (they are root's).
  for (const auto& Entry : fs::recursive_directory_iterator(Folder)) {
    if (Entry.is_directory()) fs::permissions(Entry.path(), fs::perms::all);
  }
  fs::permissions(Folder, fs::perms::all);
  std::vector<std::string> Arguments{"--reuid=65534", "--regid=65534", "--clear-groups", kProgram};
  const std::vector<std::string> Write = WriteFrom({"bruker_h1"});
  Arguments.insert(Arguments.end(), Write.begin(), Write.end());
  const Outcome Got =
      RunProgram("/usr/bin/setpriv", {.Arguments = Arguments, .Environment = {"LC_ALL=C.UTF-8"}, .WorkingDirectory = Folder});
  EXPECT_EQ(Got.ExitStatus, 1);
  EXPECT_NE(Got.Errors.find("lorvanta-ref: bruker_hnco/pdata/1/procs: cannot be written: Permission denied; nothing "
                            "was written\n"),
            std::string::npos)
      << Got.Errors;
  EXPECT_TRUE(Now() == Originals);
}

// A kill at each step of writing one data set's files, its 0 ppm moved by 1 ppm in
// every dimension: each file is old or new afterwards, never anything else.
class KilledWrite : public WriteSeries, public ::testing::WithParamInterface<const char*> {};

TEST_P(KilledWrite, LeavesEachFileOldOrNew) {
  const std::string Path = PathOf(GetParam());
  const auto Write = [&](FileSystem& Files) {
    const DataSet Set = ReadDataSet(Path);
    std::vector<double> Zeros;
    for (const Dimension& Of : Set.Dimensions) Zeros.push_back(Of.Zero.Value * (1 + 1e-6));
    std::ostringstream Out;
    WriteFileRewrites(Set.Format->Rewrites(Set, Zeros), Out, Files);
  };
  UnflushedFileSystem Unflushed;
  Write(Unflushed);
  const std::map<std::string, std::string> Written = Now();
  ASSERT_FALSE(Written == Originals);
  std::size_t Mixed = 0;  // kills that left some files new and others old
  for (int Step = 1;; ++Step) {
    for (const auto& [Name, Bytes] : Originals) test::WriteBytes(PathOf(Name), Bytes);
    const int Status = test::InChild(false, [&] {
      KillingFileSystem Killing(Step);
      Write(Killing);
      return 0;
    });
    // The files of the data set; a killed write may leave a temporary file beside them.
    std::map<std::string, std::string> After;
    for (const auto& [Name, Bytes] : Originals) After[Name] = test::ReadBytes(PathOf(Name));
    if (Status == 0) {
      EXPECT_TRUE(After == Written);
      break;
    }
    ASSERT_EQ(Status, 254) << "step " << Step;  // killed
    std::size_t New = 0, Changed = 0;
    for (const auto& [Name, Bytes] : After) {
      EXPECT_TRUE(Bytes == Originals.at(Name) || Bytes == Written.at(Name)) << "step " << Step << ": " << Name;
      Changed += Originals.at(Name) != Written.at(Name);
      New += Originals.at(Name) != Written.at(Name) && Bytes == Written.at(Name);
    }
    Mixed += New > 0 && New < Changed;
  }
  EXPECT_GT(Mixed, 0u);
}

// A Varian data set is one file, whose replacement FileReplacement's own tests kill.
INSTANTIATE_TEST_SUITE_P(Ref, KilledWrite, ::testing::Values("bruker_hnco", "nmrpipe_hnco%03d.ft3"),
                         [](const ::testing::TestParamInfo<const char*>& Info) {
                           return std::string(Info.param).substr(0, std::string(Info.param).find_first_of(".%"));
                         });

}  // namespace
}  // namespace lorvanta::ref
