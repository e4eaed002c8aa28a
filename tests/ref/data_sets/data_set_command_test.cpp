// lorvanta-ref show and set, the real executable on parameter files we wrote: the lines
// of show against values worked out by hand, set against exact rational models of SR
// and rfl, the water formula, and every failure with its message.

#include <gmpxx.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ref/command_line.h"
#include "run_program.h"

namespace lorvanta::ref {
namespace {

using lorvanta::testing::Outcome;
using lorvanta::testing::RunProgram;

const std::string kProgram = LORVANTA_REF_PROGRAM;
const std::string kSamples = LORVANTA_DATA_SET_SAMPLES;
const std::vector<std::string> kDotLocale{"LC_ALL=C.UTF-8"};
constexpr const char* kWaterSource = "(Wishart et al., J. Biomol. NMR 6, 135 (1995))";

Outcome RunIn(const std::string& Directory, std::vector<std::string> Arguments,
              std::vector<std::string> Environment = kDotLocale) {
  return RunProgram(kProgram, {.Arguments = std::move(Arguments),
                               .Environment = std::move(Environment),
                               .WorkingDirectory = Directory});
}

// A folder of files written for one test, removed afterwards.
class Folder {
 public:
  Folder() {
    char Name[] = "/tmp/lorvanta-data-set-XXXXXX";
    Path_ = mkdtemp(Name);
  }
  ~Folder() { std::filesystem::remove_all(Path_); }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  void Write(const std::string& Name, const std::string& Text) const {
    const std::filesystem::path File = std::filesystem::path(Path_) / Name;
    std::filesystem::create_directories(File.parent_path());
    std::ofstream(File, std::ios::binary) << Text;
  }
  // A file of Size bytes that takes no room on the disk.
  void WriteSparse(const std::string& Name, off_t Size) const {
    Write(Name, "");
    ASSERT_EQ(truncate((Path_ + "/" + Name).c_str(), Size), 0);
  }
  const std::string& Path() const { return Path_; }

 private:
  std::string Path_;
};

using Files = std::vector<std::pair<std::string, std::string>>;

std::string Acqus(const std::string& Nucleus, const std::string& Bf1, const std::string& Sfo1,
                  const std::string& Extra = "") {
  return "##TITLE= Parameter file\n##JCAMPDX= 5.0\n##$BF1= " + Bf1 + "\n##$NUC1= <" + Nucleus + ">\n##$SFO1= " +
         Sfo1 + "\n" + Extra + "##END=\n";
}
std::string Procs(const std::string& Sf) { return "##TITLE= Parameter file\n##$SF= " + Sf + "\n##END=\n"; }

Files Bruker(const std::string& Folder, const std::string& Nucleus, const std::string& Bf1, const std::string& Sfo1,
             const std::string& Sf, const std::string& Extra = "") {
  return {{Folder + "/acqus", Acqus(Nucleus, Bf1, Sfo1, Extra)}, {Folder + "/pdata/1/procs", Procs(Sf)}};
}

std::string Real(const std::string& Name, const std::string& Value) {
  return Name + " 1 1 1000000000 -1000000000 0 2 1 0 1 64\n1 " + Value + "\n0\n";
}
std::string String(const std::string& Name, const std::string& Value) {
  return Name + " 2 2 256 0 0 2 1 0 1 64\n1 \"" + Value + "\"\n0\n";
}

struct VarianNumbers {
  std::string Sfrq, Sw, Rfl, Rfp, Reffrq;
};

Files Varian(const std::string& Folder, const std::string& Tn, const VarianNumbers& N, const std::string& Extra = "") {
  return {{Folder + "/procpar", String("tn", Tn) + Real("sfrq", N.Sfrq) + Real("sw", N.Sw) + Real("rfl", N.Rfl) +
                                    Real("rfp", N.Rfp) + Real("reffrq", N.Reffrq) + Extra}};
}

void WriteAll(const Folder& Into, const std::vector<Files>& Sets) {
  for (const Files& Set : Sets) {
    for (const auto& [Name, Text] : Set) Into.Write(Name, Text);
  }
}

mpq_class TenTo(long P) {
  mpz_class Power;
  mpz_ui_pow_ui(Power.get_mpz_t(), 10, static_cast<unsigned long>(P < 0 ? -P : P));
  return P < 0 ? mpq_class(1, Power) : mpq_class(Power);
}

// A decimal text ([-]digits[.digits][e[-]digits], "." or ",") as an exact rational.
mpq_class Decimal(std::string Text) {
  long Exponent = 0;
  if (const std::size_t E = Text.find_first_of("eE"); E != std::string::npos) {
    Exponent = std::stol(Text.substr(E + 1));
    Text.erase(E);
  }
  const bool Negative = Text.starts_with("-");
  if (Negative) Text.erase(0, 1);
  if (const std::size_t Point = Text.find_first_of(".,"); Point != std::string::npos) {
    Exponent -= static_cast<long>(Text.size() - Point - 1);
    Text.erase(Point, 1);
  }
  mpq_class Value = mpq_class(mpz_class(Text, 10)) * TenTo(Exponent);
  Value.canonicalize();
  return Negative ? mpq_class(-Value) : Value;
}

std::vector<std::string> Split(const std::string& Text, char Separator) {
  std::vector<std::string> Parts;
  std::istringstream In(Text);
  for (std::string Part; std::getline(In, Part, Separator);) Parts.push_back(Part);
  return Parts;
}

// The printed text lies within Bound of the exact value.
void ExpectWithin(const std::string& Printed, const mpq_class& Exact, const mpq_class& Bound) {
  const mpq_class Error = abs(Decimal(Printed) - Exact);
  EXPECT_LE(Error, Bound) << Printed << " against " << Exact.get_d() << ": off by " << Error.get_d();
}

// 12 significant digits, correctly rounded from a value a few units in the last place
// of a double away from Exact.
void ExpectFrequency(const std::string& Printed, const mpq_class& Exact) {
  const long Exponent = static_cast<long>(std::floor(std::log10(Exact.get_d())));
  ExpectWithin(Printed, Exact, TenTo(Exponent - 11) / 2 + Exact * TenTo(-14));
}

// Hz with 3 decimals: half a unit of the last digit, and what the doubles add.
void ExpectHz(const std::string& Printed, const mpq_class& Exact) {
  ExpectWithin(Printed, Exact, mpq_class(1, 2000) + TenTo(-5));
}

// The value of "KEY=value" among the blank-separated pairs of a field.
std::string ValueOf(const std::string& Field, const std::string& Key) {
  for (const std::string& Pair : Split(Field, ' ')) {
    if (Pair.starts_with(Key + "=")) return Pair.substr(Key.size() + 1);
  }
  ADD_FAILURE() << "no " << Key << " in " << Field;
  return "0";
}

// Ξ in percent, as published (IUPAC 2001 for tms, IUPAC 2008 / Markley et al. for dss).
mpq_class Xi(const std::string& Scale, const std::string& Nucleus) {
  static const std::map<std::string, std::string> kPercent{
      {"tms 1H", "100"},         {"dss 1H", "100"},          {"tms 13C", "25.145020"},
      {"tms 15N", "10.136767"}, {"dss 13C", "25.1449530"}, {"dss 15N", "10.1329118"}};
  return Decimal(kPercent.at(Scale + " " + Nucleus));
}

// show on the samples: carrier and 0 ppm as their files write them, to 12 digits; the
// shift (F - e) * 10^6 / e to 5 digits; SR = (SF - BF1) * 10^6.
//   bruker_h1:   (600.13282081 - 600.1299941) * 10^6 / 600.1299941 = 2826.71 / 600.1299941
//                = 4.71016..., SR = (600.1299941 - 600.13) * 10^6 = -5.9 Hz
//   bruker_c13:  6337.9 / 150.9024 = 41.999995 -> 42 (trailing zeros go), SR 0
//   bruker_n15:  7175.3 / 60.8106 = 117.9942 (acqus and procs with CR LF)
//   varian_h1:   (499.8423125 - 499.8402732) * 10^6 / 499.8402732 = 2039.3 / 499.8402732 = 4.07990...
//   varian_c13:  8924.1 / 125.6846 = 71.00393
//   jcamp_c13:   the Bruker 13C numbers, exported
//   jcamp_h1:    1800 / 400.13 = 4.49854...; no ##$BF1, so no SR (labels in lower case, CR LF)
struct ShowCase {
  const char* Name;
  std::vector<std::string> Arguments;
  std::string Output;
};

void PrintTo(const ShowCase& C, std::ostream* Out) { *Out << C.Name; }

class Show : public ::testing::TestWithParam<ShowCase> {};

TEST_P(Show, PrintsTheSamples) {
  const Outcome Got = RunIn(kSamples, GetParam().Arguments);
  EXPECT_EQ(Got.Output, GetParam().Output);
  EXPECT_EQ(Got.Errors, "");
  EXPECT_EQ(Got.ExitStatus, kExitSuccess);
}

const std::string kBrukerH1 = "bruker_h1\tBruker\t1H\t600.132820810\t600.129994100\t4.7102\tSR=-5.900\n";

INSTANTIATE_TEST_SUITE_P(
    Ref, Show,
    ::testing::Values(
        ShowCase{"bruker_h1", {"show", "bruker_h1"}, kBrukerH1},
        ShowCase{"bruker_c13", {"show", "bruker_c13"},
                 "bruker_c13\tBruker\t13C\t150.908737900\t150.902400000\t42\tSR=0.000\n"},
        ShowCase{"bruker_n15_crlf", {"show", "bruker_n15/"},
                 "bruker_n15/\tBruker\t15N\t60.8177753000\t60.8106000000\t117.99\tSR=0.000\n"},
        ShowCase{"bruker_processing_folder", {"show", "bruker_h1/pdata/1"},
                 "bruker_h1/pdata/1\tBruker\t1H\t600.132820810\t600.129994100\t4.7102\tSR=-5.900\n"},
        ShowCase{"varian_folder", {"show", "varian_h1.fid"},
                 "varian_h1.fid\tVarian\t1H\t499.842312500\t499.840273200\t4.0799\trfl=4312.500 rfp=2351.800\n"},
        ShowCase{"varian_procpar", {"show", "varian_c13.fid/procpar"},
                 "varian_c13.fid/procpar\tVarian\t13C\t125.693524100\t125.684600000\t71.004\trfl=6158.850 rfp=0.000\n"},
        ShowCase{"jcamp", {"show", "jcamp_c13.jdx"},
                 "jcamp_c13.jdx\tJCAMP-DX\t13C\t150.908737900\t150.902400000\t42\tSR=0.000\n"},
        ShowCase{"jcamp_without_bf1", {"show", "jcamp_h1.dx"},
                 "jcamp_h1.dx\tJCAMP-DX\t1H\t400.131800000\t400.130000000\t4.4985\t-\n"},
        ShowCase{"header_and_two", {"show", "--header", "bruker_h1", "bruker_h1"},
                 "path\tformat\tnucleus\tcarrier_mhz\tzero_ppm_mhz\tcarrier_ppm\treferencing\n" + kBrukerH1 + kBrukerH1}),
    [](const ::testing::TestParamInfo<ShowCase>& Info) { return std::string(Info.param.Name); });

// The files are read with "." whatever the locale; what is printed, and A B C, use the
// locale's separator.
TEST(DataSets, CommaLocaleWritesItsSeparator) {
  const std::string Locales = LORVANTA_REF_TEST_LOCALES;
  struct stat Info {};
  if (stat((Locales + "/de_DE.UTF-8").c_str(), &Info) != 0) GTEST_SKIP() << "no compiled de_DE.UTF-8 in " << Locales;
  const std::vector<std::string> Comma{"LC_ALL=de_DE.UTF-8", "LOCPATH=" + Locales};
  const Outcome Shown = RunIn(kSamples, {"show", "bruker_h1"}, Comma);
  EXPECT_EQ(Shown.Output, "bruker_h1\tBruker\t1H\t600,132820810\t600,129994100\t4,7102\tSR=-5,900\n");
  // 600.1299941 * 0.251449530 = 150.902404955..., SR = 4.955 Hz against BF1 150.9024.
  const Outcome Set = RunIn(kSamples, {"set", "bruker_h1", "600,1299941", "0", "0", "--scale", "dss", "bruker_c13"}, Comma);
  EXPECT_EQ(Set.Output,
            "bruker_h1\tBruker\t1H\t600,129994100\tSR=-5,900\n"
            "bruker_c13\tBruker\t13C\t150,902404955\tSR=4,955\n");
  EXPECT_EQ(Set.ExitStatus, kExitSuccess);
}

// set from a Bruker 1H data set's stored SF: the 13C and 15N data sets get
//   SR(X) = [(BF1_H + SR_H * 10^-6) * Xi_X / Xi_H - BF1_X] * 10^6   Hz
// exactly, up to the 3 decimals written; the 1H data set keeps its SR.
struct BrukerSet {
  const char* Name;
  std::string Scale;
  std::string Bf1H, SrH;  // SF_H = BF1_H + SR_H * 10^-6, written out in Sf
  std::string SfH;
  std::string Bf1C, Bf1N;
};

void PrintTo(const BrukerSet& C, std::ostream* Out) { *Out << C.Name; }

class SetBruker : public ::testing::TestWithParam<BrukerSet> {};

TEST_P(SetBruker, GivesTheExactSr) {
  const BrukerSet& Case = GetParam();
  ASSERT_EQ(Decimal(Case.SfH), Decimal(Case.Bf1H) + Decimal(Case.SrH) * TenTo(-6));
  const Folder Data;
  WriteAll(Data, {Bruker("h1", "1H", Case.Bf1H, Case.Bf1H, Case.SfH), Bruker("c13", "13C", Case.Bf1C, Case.Bf1C, Case.Bf1C),
                  Bruker("n15", "15N", Case.Bf1N, Case.Bf1N, Case.Bf1N)});
  const Outcome Got = RunIn(Data.Path(), {"set", "h1", "--scale", Case.Scale, "c13", "n15"});
  EXPECT_EQ(Got.Errors, "");
  EXPECT_EQ(Got.ExitStatus, kExitSuccess);
  const std::vector<std::string> Lines = Split(Got.Output, '\n');
  ASSERT_EQ(Lines.size(), 3u) << Got.Output;

  const mpq_class Bf1H = Decimal(Case.Bf1H), SrH = Decimal(Case.SrH);
  const std::vector<std::string> H = Split(Lines[0], '\t');
  ASSERT_EQ(H.size(), 5u);
  EXPECT_EQ(H[0] + H[1] + H[2], "h1Bruker1H");
  ExpectFrequency(H[3], Bf1H + SrH * TenTo(-6));
  ExpectHz(ValueOf(H[4], "SR"), SrH);
  const std::pair<const char*, std::string> Others[] = {{"13C", Case.Bf1C}, {"15N", Case.Bf1N}};
  for (std::size_t I = 0; I < 2; ++I) {
    const auto& [Nucleus, Bf1Text] = Others[I];
    const std::vector<std::string> X = Split(Lines[I + 1], '\t');
    ASSERT_EQ(X.size(), 5u);
    EXPECT_EQ(X[2], Nucleus);
    const mpq_class Zero = (Bf1H + SrH * TenTo(-6)) * Xi(Case.Scale, Nucleus) / Xi(Case.Scale, "1H");
    ExpectFrequency(X[3], Zero);
    ExpectHz(ValueOf(X[4], "SR"), (Zero - Decimal(Bf1Text)) * TenTo(6));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ref, SetBruker,
    ::testing::Values(BrukerSet{"dss_600", "dss", "600.13", "-5.9", "600.1299941", "150.9024", "60.8106"},
                      BrukerSet{"tms_600", "tms", "600.13", "-5.9", "600.1299941", "150.9024", "60.8106"},
                      BrukerSet{"dss_400", "dss", "400.13", "12.3456", "400.1300123456", "100.6127", "40.5498"},
                      BrukerSet{"tms_400", "tms", "400.13", "12.3456", "400.1300123456", "100.6127", "40.5498"},
                      BrukerSet{"dss_950", "dss", "950.13", "-2431.77", "950.12756823", "238.9", "96.275"},
                      BrukerSet{"tms_950", "tms", "950.13", "0", "950.13", "238.9", "96.275"}),
    [](const ::testing::TestParamInfo<BrukerSet>& Info) { return std::string(Info.param.Name); });

// set from a Varian 1H data set's reffrq: the 13C and 15N data sets keep rfp and get
//   rfl(X) = sw/2 + rfp - (sfrq_X - reffrq_H * Xi_X / Xi_H) * 10^6   Hz.
struct VarianSet {
  const char* Name;
  std::string Scale;
  VarianNumbers H, C, N;
};

void PrintTo(const VarianSet& C, std::ostream* Out) { *Out << C.Name; }

class SetVarian : public ::testing::TestWithParam<VarianSet> {};

TEST_P(SetVarian, GivesTheExactRfl) {
  const VarianSet& Case = GetParam();
  const Folder Data;
  WriteAll(Data, {Varian("h1.fid", "H1", Case.H), Varian("c13.fid", "C13", Case.C), Varian("n15.fid", "N15", Case.N)});
  const Outcome Got = RunIn(Data.Path(), {"set", "h1.fid", "--scale", Case.Scale, "c13.fid", "n15.fid"});
  EXPECT_EQ(Got.Errors, "");
  EXPECT_EQ(Got.ExitStatus, kExitSuccess);
  const std::vector<std::string> Lines = Split(Got.Output, '\n');
  ASSERT_EQ(Lines.size(), 3u) << Got.Output;
  const mpq_class ReferenceZero = Decimal(Case.H.Reffrq);
  const std::pair<const char*, const VarianNumbers*> Sets[] = {{"1H", &Case.H}, {"13C", &Case.C}, {"15N", &Case.N}};
  for (std::size_t I = 0; I < 3; ++I) {
    const auto& [Nucleus, Numbers] = Sets[I];
    const std::vector<std::string> X = Split(Lines[I], '\t');
    ASSERT_EQ(X.size(), 5u);
    EXPECT_EQ(X[1] + X[2], std::string("Varian") + Nucleus);
    const mpq_class Zero = ReferenceZero * Xi(Case.Scale, Nucleus) / Xi(Case.Scale, "1H");
    ExpectFrequency(X[3], Zero);
    ExpectHz(ValueOf(X[4], "rfl"), Decimal(Numbers->Sw) / 2 + Decimal(Numbers->Rfp) -
                                       (Decimal(Numbers->Sfrq) - Zero) * TenTo(6));
    ExpectHz(ValueOf(X[4], "rfp"), Decimal(Numbers->Rfp));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ref, SetVarian,
    ::testing::Values(VarianSet{"dss_500",
                                "dss",
                                {"499.8423125", "8000", "4312.5", "2351.8", "499.8402732"},
                                {"125.6935241", "30165.9", "6158.85", "0", "125.6846"},
                                {"50.6543218", "2500", "1203.4", "0", "50.6450"}},
                      VarianSet{"tms_600",
                                "tms",
                                {"599.7561234", "9615.4", "1507.25", "-1200.5", "599.7534"},
                                {"150.8234567", "36057.7", "20100.75", "1234.5", "150.8012"},
                                {"60.7935", "2432.9", "0", "0", "60.7912"}}),
    [](const ::testing::TestParamInfo<VarianSet>& Info) { return std::string(Info.param.Name); });

// Water at the carrier as reference: C = 7.83 - T/96.9 ppm, T in kelvin, written with 5
// digits; e = carrier * 10^6 / (10^6 + C).
//   278.15 K: 7.83 - 2.870485... = 4.959515 -> 4.9595
//   298.15 K and 25C: 7.83 - 3.076883... = 4.753117 -> 4.7531
//   318.15 K: 7.83 - 3.283282... = 4.546718 -> 4.5467
//   the file's TE 298.1 K: 7.83 - 3.076367... = 4.753633 -> 4.7536
struct Water {
  const char* Name;
  std::vector<std::string> Temperature;  // what follows --water-at
  std::string Kelvin;                    // as printed
  std::string Shift;                     // C, as printed
};

void PrintTo(const Water& C, std::ostream* Out) { *Out << C.Name; }

class WaterReference : public ::testing::TestWithParam<Water> {};

TEST_P(WaterReference, ReferencesTheCarrierToWater) {
  const Water& Case = GetParam();
  const Folder Data;
  WriteAll(Data, {Bruker("h1", "1H", "600.13", "600.13282081", "600.13", "##$TE= 298.1\n"),
                  Bruker("c13", "13C", "150.9024", "150.9087379", "150.9024")});
  std::vector<std::string> Arguments{"set", "h1", "--water-at"};
  Arguments.insert(Arguments.end(), Case.Temperature.begin(), Case.Temperature.end());
  Arguments.push_back("c13");
  const Outcome Got = RunIn(Data.Path(), Arguments);
  EXPECT_EQ(Got.ExitStatus, kExitSuccess) << Got.Errors;
  const std::vector<std::string> Lines = Split(Got.Output, '\n');
  ASSERT_EQ(Lines.size(), 3u) << Got.Output;
  EXPECT_EQ(Lines[0], "water at " + Case.Kelvin + " K: 7.83 - T/96.9 = " + Case.Shift + " ppm on the DSS scale " +
                          kWaterSource);
  const mpq_class Formula = Decimal("7.83") - Decimal(Case.Kelvin) / Decimal("96.9");
  ExpectWithin(Case.Shift, Formula, mpq_class(1, 20000));
  const mpq_class Zero = Decimal("600.13282081") * TenTo(6) / (TenTo(6) + Decimal(Case.Shift));
  ExpectFrequency(Split(Lines[1], '\t')[3], Zero);
  ExpectHz(ValueOf(Split(Lines[1], '\t')[4], "SR"), (Zero - Decimal("600.13")) * TenTo(6));
  // The other nucleus on the DSS scale, which water implies.
  ExpectFrequency(Split(Lines[2], '\t')[3], Zero * Xi("dss", "13C") / 100);
}

INSTANTIATE_TEST_SUITE_P(Ref, WaterReference,
                         ::testing::Values(Water{"kelvin_278", {"278.15"}, "278.15", "4.9595"},
                                           Water{"kelvin_298", {"298.15"}, "298.15", "4.7531"},
                                           Water{"kelvin_318", {"318.15"}, "318.15", "4.5467"},
                                           Water{"celsius_25", {"25C"}, "298.15", "4.7531"},
                                           Water{"from_te", {}, "298.1", "4.7536"},
                                           Water{"dss_scale_named", {"--scale", "dss"}, "298.1", "4.7536"}),
                         [](const ::testing::TestParamInfo<Water>& Info) { return std::string(Info.param.Name); });

// The formula named: gottlieb, 5.060 - 0.0122 t + 2.11e-5 t^2 with t in degrees Celsius;
// 25 C: 4.7681875 -> 4.7682 (worked in water_test.cpp), and from TE = 298.1 K,
// t = 24.95: 5.060 - 0.30439 + 2.11e-5 * 622.5025 = 4.75561 + 0.0131348 = 4.7687448 -> 4.7687.
// e = 600.13282081 * 10^6 / (10^6 + C).
TEST(DataSets, WaterFormulaNamed) {
  const Folder Data;
  WriteAll(Data, {Bruker("h1", "1H", "600.13", "600.13282081", "600.13", "##$TE= 298.1\n")});
  const std::string Source = " (HDO in D2O, Gottlieb et al., J. Org. Chem. 62, 7512 (1997))";
  for (const auto& [Temperature, Line, Shift] :
       {std::tuple<std::vector<std::string>, std::string, std::string>{
            {"25C"}, "water at 25 \u00b0C: 5.060 - 0.0122*t + 2.11e-5*t^2 = 4.7682 ppm on the DSS scale", "4.7682"},
        {{}, "water at 24.95 \u00b0C: 5.060 - 0.0122*t + 2.11e-5*t^2 = 4.7687 ppm on the DSS scale", "4.7687"}}) {
    std::vector<std::string> Arguments{"set", "h1", "--water-at"};
    Arguments.insert(Arguments.end(), Temperature.begin(), Temperature.end());
    Arguments.insert(Arguments.end(), {"--water-formula", "gottlieb"});
    const Outcome Got = RunIn(Data.Path(), Arguments);
    EXPECT_EQ(Got.ExitStatus, kExitSuccess) << Got.Errors;
    const std::vector<std::string> Lines = Split(Got.Output, '\n');
    ASSERT_EQ(Lines.size(), 2u) << Got.Output;
    EXPECT_EQ(Lines[0], Line + Source);
    ExpectFrequency(Split(Lines[1], '\t')[3], Decimal("600.13282081") * TenTo(6) / (TenTo(6) + Decimal(Shift)));
  }
}

// The list of formulas, wherever it is asked for among set's arguments.
TEST(DataSets, WaterFormulaList) {
  const std::string List =
      "wishart\t7.83 - T/96.9, T in K\t4.7531\tWishart et al., J. Biomol. NMR 6, 135 (1995)\n"
      "gottlieb\t5.060 - 0.0122*t + 2.11e-5*t^2, t in degrees Celsius\t4.7682\t"
      "HDO in D2O, Gottlieb et al., J. Org. Chem. 62, 7512 (1997)\n";
  for (const std::vector<std::string>& Arguments :
       {std::vector<std::string>{"set", "--water-formula", "list"},
        std::vector<std::string>{"set", "bruker_h1", "--water-at", "--water-formula", "list", "bruker_c13"}}) {
    const Outcome Got = RunIn(kSamples, Arguments);
    EXPECT_EQ(Got.Output, List);
    EXPECT_EQ(Got.ExitStatus, kExitSuccess);
  }
}

// Varian's temp is in degrees Celsius: 25 -> 298.15 K.
TEST(DataSets, VarianTemperatureIsCelsius) {
  const Outcome Got = RunIn(kSamples, {"set", "varian_h1.fid", "--water-at"});
  EXPECT_EQ(Got.Output.substr(0, Got.Output.find('\n')),
            std::string("water at 298.15 K: 7.83 - T/96.9 = 4.7531 ppm on the DSS scale ") + kWaterSource);
  EXPECT_EQ(Got.ExitStatus, kExitSuccess);
}

// Every failure of a data set: its line on standard output, the message on standard
// error, status 1.
struct Failure {
  const char* Name;
  Files Written;
  std::vector<std::string> Arguments;
  std::string Output;   // before the error line
  std::string Path;     // of the error line
  std::string Message;
};

void PrintTo(const Failure& C, std::ostream* Out) { *Out << C.Name; }

class DataSetFailure : public ::testing::TestWithParam<Failure> {};

TEST_P(DataSetFailure, NamesFileLineAndKey) {
  const Failure& Case = GetParam();
  const Folder Data;
  WriteAll(Data, {Case.Written});
  const Outcome Got = RunIn(Data.Path(), Case.Arguments);
  EXPECT_EQ(Got.Output, Case.Output + Case.Path + "\terror: " + Case.Message + "\n");
  EXPECT_EQ(Got.Errors, "lorvanta-ref: " + Case.Message + "\n");
  EXPECT_EQ(Got.ExitStatus, kExitFailure);
}

Files Plus(Files A, const Files& B) {
  A.insert(A.end(), B.begin(), B.end());
  return A;
}

const Files kH1 = Bruker("h", "1H", "400.13", "400.1318", "400.13");
const std::string kH1Line = "h\tBruker\t1H\t400.130000000\tSR=0.000\n";

INSTANTIATE_TEST_SUITE_P(
    Ref, DataSetFailure,
    ::testing::Values(
        Failure{"missing_key",
                {{"b/acqus", "##TITLE= a\n##$BF1= 400.13\n##$NUC1= <1H>\n"}, {"b/pdata/1/procs", Procs("400.13")}},
                {"show", "b"}, "", "b", "b/acqus: ##$SFO1 is missing"},
        Failure{"missing_procs", {{"b/acqus", Acqus("1H", "400.13", "400.13")}}, {"show", "b"}, "", "b",
                "b/pdata/1/procs: cannot open: No such file or directory"},
        Failure{"not_a_number", Bruker("b", "1H", "400.13", "400.13", "400,13"), {"show", "b"}, "", "b",
                "b/pdata/1/procs: line 2: ##$SF: '400,13' is not a number"},
        Failure{"nul_in_number", Bruker("b", "1H", "400.13", std::string("400\0.13", 7), "400.13"), {"show", "b"},
                "", "b", "b/acqus: line 5: ##$SFO1: '400\\x00.13' is not a number"},
        Failure{"beyond_double", Bruker("b", "1H", "1e999", "400.13", "400.13"), {"show", "b"}, "", "b",
                "b/acqus: line 3: ##$BF1: '1e999' is beyond the range of a double"},
        Failure{"zero_frequency", Bruker("b", "1H", "400.13", "400.13", "0"), {"show", "b"}, "", "b",
                "b/pdata/1/procs: line 2: ##$SF: '0' is not a frequency above 0 MHz"},
        Failure{"negative_frequency", Varian("v", "H1", {"-400", "8000", "0", "0", "400"}), {"show", "v"}, "", "v",
                "v/procpar: line 5: sfrq: '-400' is not a frequency above 0 MHz"},
        Failure{"not_a_nucleus", Bruker("b", "off", "400.13", "400.13", "400.13"), {"show", "b"}, "", "b",
                "b/acqus: line 4: ##$NUC1: 'off' is not a nucleus"},
        Failure{"varian_not_a_nucleus", Varian("v", "H", {"400", "8000", "0", "0", "400"}), {"show", "v"}, "", "v",
                "v/procpar: line 2: tn: 'H' is not a nucleus"},
        Failure{"nucleus_not_in_table", Plus(kH1, Bruker("au", "197Au", "6.9", "6.9", "6.9")),
                {"set", "h", "au"}, kH1Line, "au", "au/acqus: line 4: ##$NUC1: 197Au has no ratio on the tms scale"},
        Failure{"nucleus_not_on_scale", Plus(kH1, Bruker("si", "29Si", "79.5", "79.5", "79.5")),
                {"set", "h", "--scale", "dss", "si"}, kH1Line, "si",
                "si/acqus: line 4: ##$NUC1: 29Si has no ratio on the dss scale"},
        Failure{"not_jcamp", {{"x.jdx", "TITLE= x\n"}}, {"show", "x.jdx"}, "", "x.jdx",
                "x.jdx: line 1: not a JCAMP-DX file: it does not begin with ##TITLE="},
        Failure{"empty_acqus", {{"b/acqus", ""}, {"b/pdata/1/procs", Procs("1")}}, {"show", "b"}, "", "b",
                "b/acqus: not a JCAMP-DX file: it holds no ##TITLE="},
        Failure{"not_procpar", {{"v/procpar", "##TITLE= x\n"}}, {"show", "v"}, "", "v",
                "v/procpar: line 1: not a procpar file: a parameter's header line has 11 fields"},
        Failure{"jcamp_missing_zero",
                {{"x.dx", "##TITLE= x\n##.OBSERVE FREQUENCY= 100.6\n##.OBSERVE NUCLEUS= ^13C\n"}}, {"show", "x.dx"},
                "", "x.dx", "x.dx: ##$SF is missing"},
        Failure{"folder_of_nothing", {{"d/readme", "x"}}, {"show", "d"}, "", "d",
                "d: is a folder without acqus, procs or procpar"},
        Failure{"no_file", {}, {"show", "none.jdx"}, "", "none.jdx", "none.jdx: cannot open: No such file or directory"},
        Failure{"not_regular", {}, {"show", "/dev/null"}, "", "/dev/null", "/dev/null: is not a regular file"},
        Failure{"shift_overflows", Bruker("b", "1H", "400", "1e300", "1e-300"), {"show", "b"}, "", "b",
                "b: overflow: the shift is beyond the range of a double"},
        Failure{"rfl_overflows", Plus(kH1, Varian("v", "C13", {"1e305", "8000", "0", "0", "100"})), {"set", "h", "v"},
                kH1Line, "v", "v: overflow: rfl is beyond the range of a double"},
        Failure{"water_needs_1h", Bruker("c", "13C", "100.6", "100.6", "100.6"), {"set", "c", "--water-at", "25C"}, "",
                "c", "c/acqus: line 4: ##$NUC1: --water-at needs a 1H data set, not 13C"},
        Failure{"water_needs_temperature",
                {{"h.jdx", "##TITLE= x\n##.OBSERVE FREQUENCY= 400.13\n##.OBSERVE NUCLEUS= ^1H\n##$SF= 400.13\n"}},
                {"set", "h.jdx", "--water-at"}, "", "h.jdx",
                "h.jdx: ##$TE is missing; give the temperature as --water-at T"},
        Failure{"reference_numbers", kH1, {"set", "h", "400.13", "0", "-1000000"}, "", "h",
                "division by zero: the reference shift is -1000000 ppm"},
        Failure{"water_te_in_celsius", Bruker("h", "1H", "400.13", "400.13", "400.13", "##$TE= 25\n"),
                {"set", "h", "--water-at"}, "", "h", "h/acqus: line 6: ##$TE: 25 K is no temperature of liquid water"},
        Failure{"water_temp_below_zero", Varian("v", "H1", {"400", "8000", "0", "0", "400"}, Real("temp", "-300")),
                {"set", "v", "--water-at", "--water-formula", "gottlieb"}, "", "v",
                "v/procpar: line 20: temp: -300 °C is no temperature of liquid water"}),
    [](const ::testing::TestParamInfo<Failure>& Info) { return std::string(Info.param.Name); });

// A file over 16 MB is refused before it is read; one of 16 MB exactly is read.
TEST(DataSets, RefusesFilesOverSixteenMegabytes) {
  const Folder Data;
  Data.WriteSparse("big.jdx", (off_t{16} << 20) + 1);
  Data.WriteSparse("limit.jdx", off_t{16} << 20);
  const Outcome Got = RunIn(Data.Path(), {"show", "big.jdx", "limit.jdx"});
  EXPECT_EQ(Got.Output,
            "big.jdx\terror: big.jdx: is larger than 16 MB\n"
            "limit.jdx\terror: limit.jdx: line 1: not a JCAMP-DX file: it does not begin with ##TITLE=\n");
  EXPECT_EQ(Got.ExitStatus, kExitFailure);
}

// A FIFO is refused at once rather than waited on for a writer.
TEST(DataSets, RefusesFifoWithoutWaiting) {
  const Folder Data;
  ASSERT_EQ(mkfifo((Data.Path() + "/fifo.jdx").c_str(), 0600), 0);
  const Outcome Got = RunIn(Data.Path(), {"show", "fifo.jdx"});
  EXPECT_EQ(Got.Output, "fifo.jdx\terror: fifo.jdx: is not a regular file\n");
  EXPECT_EQ(Got.ExitStatus, kExitFailure);
}

// One data set that fails does not stop the others; a reference that fails stops set.
TEST(DataSets, OthersGoOn) {
  const Outcome Shown = RunIn(kSamples, {"show", "bruker_h1", "none", "jcamp_c13.jdx"});
  EXPECT_EQ(Shown.Output, kBrukerH1 + "none\terror: none: cannot open: No such file or directory\n" +
                              "jcamp_c13.jdx\tJCAMP-DX\t13C\t150.908737900\t150.902400000\t42\tSR=0.000\n");
  EXPECT_EQ(Shown.Errors, "lorvanta-ref: none: cannot open: No such file or directory\n");
  EXPECT_EQ(Shown.ExitStatus, kExitFailure);

  const Outcome Set = RunIn(kSamples, {"set", "bruker_h1", "none", "bruker_h1"});
  EXPECT_EQ(Set.Output, "bruker_h1\tBruker\t1H\t600.129994100\tSR=-5.900\n"
                        "none\terror: none: cannot open: No such file or directory\n"
                        "bruker_h1\tBruker\t1H\t600.129994100\tSR=-5.900\n");
  EXPECT_EQ(Set.ExitStatus, kExitFailure);

  const Outcome NoReference = RunIn(kSamples, {"set", "none", "bruker_h1"});
  EXPECT_EQ(NoReference.Output, "none\terror: none: cannot open: No such file or directory\n");
  EXPECT_EQ(NoReference.ExitStatus, kExitFailure);
}

struct UsageCase {
  const char* Name;
  std::vector<std::string> Arguments;
  std::string Message;
};

void PrintTo(const UsageCase& C, std::ostream* Out) { *Out << C.Name; }

class DataSetUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(DataSetUsage, SaysWhatDoesNotFit) {
  const Outcome Got = RunIn(kSamples, GetParam().Arguments);
  EXPECT_EQ(Got.Output, "");
  EXPECT_EQ(Got.Errors, "lorvanta-ref: " + GetParam().Message + "\nTry 'lorvanta-ref --help'.\n");
  EXPECT_EQ(Got.ExitStatus, kExitUsage);
}

INSTANTIATE_TEST_SUITE_P(
    Ref, DataSetUsage,
    ::testing::Values(
        UsageCase{"show_alone", {"show"}, "show: needs one PATH or more"},
        UsageCase{"show_option", {"show", "--zero", "bruker_h1"}, "show: unknown option '--zero'"},
        UsageCase{"show_option_after", {"show", "bruker_h1", "--header"},
                  "show: the option '--header' stands among the paths; options come first"},
        UsageCase{"set_alone", {"set"}, "set: needs a REFERENCE-PATH first"},
        UsageCase{"set_option_first", {"set", "--water-at", "bruker_h1"}, "set: needs a REFERENCE-PATH first"},
        UsageCase{"set_two_numbers", {"set", "bruker_h1", "600.13", "0"},
                  "set: needs the three numbers A B C after the reference path"},
        UsageCase{"set_two_references", {"set", "bruker_h1", "600.13", "0", "0", "--water-at", "25C"},
                  "set: A B C and --water-at name two references; give one"},
        UsageCase{"set_water_tms", {"set", "bruker_h1", "--water-at", "--scale", "tms"},
                  "set: --water-at gives the shift of water on the dss scale, not on tms"},
        UsageCase{"set_scale", {"set", "bruker_h1", "--scale", "DSS"},
                  "set: unknown scale 'DSS'; the scales are tms and dss"},
        UsageCase{"set_scale_alone", {"set", "bruker_h1", "--scale"}, "set: --scale needs tms or dss"},
        UsageCase{"set_option", {"set", "bruker_h1", "--write", "bruker_c13"}, "set: unknown option '--write'"},
        UsageCase{"set_option_after", {"set", "bruker_h1", "bruker_c13", "--scale", "dss"},
                  "set: the option '--scale' stands among the paths; options come first"},
        UsageCase{"water_in_kelvin_too_cold", {"set", "bruker_h1", "--water-at", "25", "bruker_c13"},
                  "--water-at 25: 25 K is no temperature of liquid water; for 25 \u00b0C write 25C"},
        UsageCase{"water_below_absolute_zero", {"set", "bruker_h1", "--water-at", "-300C", "bruker_c13"},
                  "--water-at -300C: -300 \u00b0C is no temperature of liquid water"},
        UsageCase{"water_formula_unknown", {"set", "bruker_h1", "--water-at", "--water-formula", "nmrpipe"},
                  "set: unknown water formula 'nmrpipe'; the formulas are wishart and gottlieb"},
        UsageCase{"water_formula_alone", {"set", "bruker_h1", "--water-formula"},
                  "set: --water-formula needs a formula's name, or list"},
        UsageCase{"water_formula_without_water", {"set", "bruker_h1", "--water-formula", "gottlieb", "bruker_c13"},
                  "set: --water-formula chooses the formula of --water-at; give both"}),
    [](const ::testing::TestParamInfo<UsageCase>& Info) { return std::string(Info.param.Name); });

// set writes nothing: the files are as they were, byte for byte.
TEST(DataSets, SetWritesNoFile) {
  const Folder Data;
  WriteAll(Data, {kH1, Bruker("c", "13C", "100.6", "100.6", "100.6")});
  const auto Snapshot = [&] {
    std::map<std::string, std::string> Contents;
    for (const auto& Entry : std::filesystem::recursive_directory_iterator(Data.Path())) {
      if (!Entry.is_regular_file()) continue;
      std::ifstream In(Entry.path(), std::ios::binary);
      Contents[Entry.path()] = std::string(std::istreambuf_iterator<char>(In), {});
    }
    return Contents;
  };
  const auto Before = Snapshot();
  EXPECT_EQ(RunIn(Data.Path(), {"set", "h", "400.13", "0", "4.7", "c"}).ExitStatus, kExitSuccess);
  EXPECT_EQ(Snapshot(), Before);
}

}  // namespace
}  // namespace lorvanta::ref
