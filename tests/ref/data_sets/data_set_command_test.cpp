// lorvanta-ref show and set, the real executable on parameter files we wrote: the lines
// of show against values worked out by hand, set against exact rational models of SR
// and rfl, the water formula, and every failure with its message.

#include <gmpxx.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <variant>
#include <cstring>
#include <cstdint>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "exact_decimal.h"
#include "ref/command_line.h"
#include "run_program.h"

namespace lorvanta::ref {
namespace {

using lorvanta::testing::Outcome;
using lorvanta::testing::RunProgram;

// Runs the lorvanta-ref executable that the build names as a child process, with show and set, and
// checks its tab-separated lines, its error stream and its exit status. It runs on a folder of
// samples and on parameter files that each test writes into a fresh temporary folder. Small
// builders write acqus and procs text, procpar records and byte-edited binary headers. GMP
// rationals give the exact value each printed number should approach, and ExpectFrequency,
// ExpectHz and ExpectCarrierShift bound how far the printed decimal may lie from it. Most checks
// are value-parameterized suites: a struct of inputs and expected text, a PrintTo that names it, a
// TEST_P that runs the program once and compares, and an instantiation that lists the cases.
const std::string kProgram = LORVANTA_REF_PROGRAM;
const std::string kSamples = LORVANTA_DATA_SET_SAMPLES;
const std::vector<std::string> kDotLocale{"LC_ALL=C.UTF-8"};
// The citation that ends the line set prints for the default water formula; the water tests
// compare it as the tail of their first output line.
constexpr const char* kWaterSource = "(Wishart et al., J. Biomol. NMR 6, 135 (1995))";

// Runs kProgram with Arguments in Directory and returns its Outcome. The default environment sets
// LC_ALL to C.UTF-8, so numbers print with '.' unless a test passes another list, as the
// comma-locale test does.
Outcome RunIn(const std::string& Directory, std::vector<std::string> Arguments,
              std::vector<std::string> Environment = kDotLocale) {
  return RunProgram(kProgram, {.Arguments = std::move(Arguments),
                               .Environment = std::move(Environment),
                               .WorkingDirectory = Directory});
}

// A folder of files written for one test, removed afterwards.
class Folder {
 public:
  // Makes a new, uniquely named folder under /tmp. mkdtemp replaces the six X with characters of
  // its own and creates the folder, which is why Name is a writable array and not a literal.
  Folder() {
    char Name[] = "/tmp/lorvanta-data-set-XXXXXX";
    Path_ = mkdtemp(Name);
  }
  // Removes the folder and everything written into it, whether or not the test passed.
  ~Folder() { std::filesystem::remove_all(Path_); }
  // Copying is deleted so that no two Folder objects own the same path and remove it twice.
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  // Writes Text to Name under the folder, byte for byte, replacing any earlier file. Name may hold
  // slashes, as in b/pdata/1/procs.
  void Write(const std::string& Name, const std::string& Text) const {
    const std::filesystem::path File = std::filesystem::path(Path_) / Name;
    // Makes the folders on the way to the file first, so a set of files can name deep paths in any
    // order.
    std::filesystem::create_directories(File.parent_path());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before any run reads it.
    std::ofstream(File, std::ios::binary) << Text;
  }
  // A file of Size bytes, Head and then zeros, that takes no room on the disk.
  void WriteSparse(const std::string& Name, off_t Size, const std::string& Head) const {
    // Head goes in first; truncate then lengthens the file to Size, and the bytes it adds read as
    // zeros.
    Write(Name, Head);
    // A failure here returns from WriteSparse only; the calling test goes on and then fails on the
    // file it reads.
    ASSERT_EQ(truncate((Path_ + "/" + Name).c_str(), Size), 0);
  }
  const std::string& Path() const { return Path_; }

 private:
  // The folder's absolute path as mkdtemp filled it in.
  std::string Path_;
};

using Files = std::vector<std::pair<std::string, std::string>>;

// Writes an acqus-style text: TITLE, JCAMPDX, BF1, NUC1 in angle brackets, SFO1, then Extra and
// END. Counted in the written file, BF1 stands on the third line, NUC1 on the fourth, SFO1 on the
// fifth and the first label of Extra on the sixth, and the failure messages expect these counts.
std::string Acqus(const std::string& Nucleus, const std::string& Bf1, const std::string& Sfo1,
                  const std::string& Extra = "") {
  return "##TITLE= Parameter file\n##JCAMPDX= 5.0\n##$BF1= " + Bf1 + "\n##$NUC1= <" + Nucleus + ">\n##$SFO1= " +
         Sfo1 + "\n" + Extra + "##END=\n";
}
// A procs text that holds nothing but SF, which therefore stands on its second line.
std::string Procs(const std::string& Sf) { return "##TITLE= Parameter file\n##$SF= " + Sf + "\n##END=\n"; }

// One processed data set: Folder/acqus from Acqus and Folder/pdata/1/procs with SF. Since SR = (SF
// - BF1) * 10^6 Hz, passing Sf equal to Bf1 gives SR 0. For example, Bruker("h", "1H", "400.13",
// "400.1318", "400.13") is kH1, with SR 0 and the carrier 1800 Hz above 0 ppm.
Files Bruker(const std::string& Folder, const std::string& Nucleus, const std::string& Bf1, const std::string& Sfo1,
             const std::string& Sf, const std::string& Extra = "") {
  return {{Folder + "/acqus", Acqus(Nucleus, Bf1, Sfo1, Extra)}, {Folder + "/pdata/1/procs", Procs(Sf)}};
}

// One real parameter as a procpar record: a header line, a value line '1 Value' and a closing '0',
// three lines in all. The header's numbers are the same for every real written here.
std::string Real(const std::string& Name, const std::string& Value) {
  return Name + " 1 1 1000000000 -1000000000 0 2 1 0 1 64\n1 " + Value + "\n0\n";
}
// The same for a string: the value is written in double quotes, and the header differs from
// Real's.
std::string String(const std::string& Name, const std::string& Value) {
  return Name + " 2 2 256 0 0 2 1 0 1 64\n1 \"" + Value + "\"\n0\n";
}

// The five reals of a procpar, in the order that brace-initialized cases give them: {sfrq, sw,
// rfl, rfp, reffrq}.
struct VarianNumbers {
  std::string Sfrq, Sw, Rfl, Rfp, Reffrq;
};

Files Varian(const std::string& Folder, const std::string& Tn, const VarianNumbers& N, const std::string& Extra = "") {
  return {{Folder + "/procpar", String("tn", Tn) + Real("sfrq", N.Sfrq) + Real("sw", N.Sw) + Real("rfl", N.Rfl) +
                                    Real("rfp", N.Rfp) + Real("reffrq", N.Reffrq) + Extra}};
}

// Writes every file of every set into the folder in order; a later file of the same name replaces
// an earlier one.
void WriteAll(const Folder& Into, const std::vector<Files>& Sets) {
  for (const Files& Set : Sets) {
    for (const auto& [Name, Text] : Set) Into.Write(Name, Text);
  }
}

// Cuts Text at each Separator. A final separator adds no empty part, so 'a\nb\n' gives two parts
// and splitting an output gives its count of lines. An empty Text gives no parts, and two
// separators in a row give an empty part.
std::vector<std::string> Split(const std::string& Text, char Separator) {
  std::vector<std::string> Parts;
  std::istringstream In(Text);
  for (std::string Part; std::getline(In, Part, Separator);) Parts.push_back(Part);
  return Parts;
}

// The printed text lies within Bound of the exact value.
void ExpectWithin(const std::string& Printed, const mpq_class& Exact, const mpq_class& Bound) {
  // Decimal reads Printed as an exact rational, so the error is exact; get_d serves the message
  // only.
  const mpq_class Error = abs(Decimal(Printed) - Exact);
  EXPECT_LE(Error, Bound) << Printed << " against " << Exact.get_d() << ": off by " << Error.get_d();
}

// 12 significant digits, correctly rounded from a value a few units in the last place
// of a double away from Exact.
void ExpectFrequency(const std::string& Printed, const mpq_class& Exact) {
  // The power of ten of Exact's first digit: 600.13 gives 2 and 81.086 gives 1.
  const long Exponent = static_cast<long>(std::floor(std::log10(Exact.get_d())));
  // The bound is half a unit in the twelfth significant digit plus 10^-14 of the value. For 600.13
  // MHz that is 0.5 * 10^-9 plus about 6 * 10^-12 MHz, so the nine decimals printed must be
  // correctly rounded.
  ExpectWithin(Printed, Exact, TenTo(Exponent - 11) / 2 + Exact * TenTo(-14));
}

// Hz with 3 decimals: half a unit of the last digit, and what the doubles add.
void ExpectHz(const std::string& Printed, const mpq_class& Exact) {
  // 0.0005 Hz for the rounding to 3 decimals plus 0.00001 Hz for the doubles: 0.00051 Hz in all.
  ExpectWithin(Printed, Exact, mpq_class(1, 2000) + TenTo(-5));
}

// The shift of a carrier with 4 decimals: (Carrier - Zero) / Zero * 10^6 ppm.
void ExpectCarrierShift(const std::string& Printed, const mpq_class& Carrier, const mpq_class& Zero) {
  // The exact shift in ppm, relative to Zero, not to Carrier, with a bound of 0.00005 + 10^-7 ppm.
  ExpectWithin(Printed, (Carrier - Zero) / Zero * TenTo(6), mpq_class(1, 20000) + TenTo(-7));
}

// The value of "KEY=value" among the blank-separated pairs of a field.
std::string ValueOf(const std::string& Field, const std::string& Key) {
  // The referencing field holds pairs such as 'SR=-5.900' or 'rfl=4312.500 rfp=2351.800', split at
  // blanks; the first pair whose key matches wins.
  for (const std::string& Pair : Split(Field, ' ')) {
    // Matching Key + '=' keeps 'rfl' from matching 'rfl1=...', and the other way round.
    if (Pair.starts_with(Key + "=")) return Pair.substr(Key.size() + 1);
  }
  // A missing key fails the test, and '0' comes back so that Decimal still reads a number and the
  // calling check runs on.
  ADD_FAILURE() << "no " << Key << " in " << Field;
  return "0";
}

// Ξ in percent, as published (IUPAC 2001 for tms, IUPAC 2008 / Markley et al. for dss).
mpq_class Xi(const std::string& Scale, const std::string& Nucleus) {
  // Ratios in percent, keyed 'scale nucleus'. Only 1H, 13C and 15N have entries, and only on the
  // two scales listed.
  static const std::map<std::string, std::string> kPercent{
      {"tms 1H", "100"},         {"dss 1H", "100"},          {"tms 13C", "25.145020"},
      {"tms 15N", "10.136767"}, {"dss 13C", "25.1449530"}, {"dss 15N", "10.1329118"}};
  // at throws std::out_of_range for a pair not in the table, which gtest reports as a failure of
  // the test. Callers divide two entries of one scale: dss 13C over dss 1H is 0.251449530.
  return Decimal(kPercent.at(Scale + " " + Nucleus));
}

// show on the samples, one line per dimension: carrier and 0 ppm as their files write
// them, to 12 digits; the shift (F - e) * 10^6 / e to 4 decimals; SR = (SF - BF1) * 10^6.
//   bruker_h1:   (600.13282081 - 600.1299941) * 10^6 / 600.1299941 = 2826.71 / 600.1299941
//                = 4.710163, SR = (600.1299941 - 600.13) * 10^6 = -5.9 Hz
//   bruker_c13:  6337.9 / 150.9024 = 41.999995 -> 42.0000, SR 0
//   bruker_n15:  7175.3 / 60.8106 = 117.994231 (acqus and procs with CR LF)
//   varian_h1:   (499.8423125 - 499.8402732) * 10^6 / 499.8402732 = 2039.3 / 499.8402732 = 4.079903
//   varian_c13:  8924.1 / 125.6846 = 71.003926
//   jcamp_c13:   the Bruker 13C numbers, exported
//   jcamp_h1:    1800 / 400.13 = 4.498538; no ##$BF1, so no SR (labels in lower case, CR LF)
//   bruker_c13_unprocessed: bruker_c13's acqus alone, 0 ppm its BF1
//   bruker_c13_pdata2: its pdata/2 (SF 150.902404955) before pdata/10: 6332.945 / 150.902404955
//                = 41.967155, SR = 4.955
//   jcamp/*:     each the export of a sample; the numbers in jcamp/README.md
// The multidimensional ones, the direct dimension first:
//   bruker_hsqc:     F2 as bruker_h1; F1 11317.7 / 150.9024 = 75.000133, SR 0
//   bruker_hsqc_n15: F2 3752.3 / 800.1300123 = 4.689613, SR = (800.1300123 - 800.13) * 10^6
//                    = 12.3 Hz; F1 9578.9 / 81.0764043 = 118.146581, SR = 4.3 Hz
//   bruker_hnca:     F3 as bruker_h1; F2 (acqu2s) as bruker_n15; F1 (acqu3s) 8301.9 /
//                    150.9024 = 55.015030
//   bruker_t1:       a series of delays (vdlist): its F1 is no frequency, F2 as bruker_h1
//   varian_hsqc:     direct as varian_h1; 1 (ni 128, refsource1 dfrq, dn C13) as varian_c13's
//                    numbers, rfl1 1075.9, rfp1 0
// NMRPipe: the carrier is OBS, 0 ppm OBS * (1 - CAR * 10^-6), the shift CAR * OBS / 0 ppm:
//   nmrpipe_h1.ft1: 600.1328 * (1 - 4.773e-6) = 600.1299355661456, 2864.4338544 /
//                   600.1299355661456 = 4.773023; ORIG the float32 of 4.773 * 600.1328 -
//                   8012.9 * 7/16 = -641.2099 (its shortest decimal)
//   nmrpipe_hsqc:   X 800.1338 * (1 - 4.7e-6) = 800.130039371, 3760.62886 / 800.130039371
//                   = 4.700022; Y 81.086 * (1 - 118.2e-6) = 81.0764156348, 9584.3652 /
//                   81.0764156348 = 118.213973; the same in both byte orders
//   nmrpipe_hnco:   X as nmrpipe_h1; Y 60.8178 * (1 - 117.5e-6) = 60.8106539085, 7146.0915 /
//                   60.8106539085 = 117.513808; Z 150.929 * (1 - 176e-6) = 150.902436496,
//                   26563.504 / 150.902436496 = 176.030981; the pattern and a plane alike
struct ShowCase {
  // Name becomes the test's name, and Arguments follow the program's name. Output is the whole
  // expected standard output, every line with its newline.
  const char* Name;
  std::vector<std::string> Arguments;
  std::string Output;
};

// gtest prints a parameter with PrintTo, so a failure names the case rather than dumping its
// bytes.
void PrintTo(const ShowCase& C, std::ostream* Out) { *Out << C.Name; }

class Show : public ::testing::TestWithParam<ShowCase> {};

// Runs in the samples folder, so the cases' paths are relative to it and print as given.
TEST_P(Show, PrintsTheSamples) {
  const Outcome Got = RunIn(kSamples, GetParam().Arguments);
  // The whole output must match to the byte, including the tabs and the trailing newline of each
  // line.
  EXPECT_EQ(Got.Output, GetParam().Output);
  // A case that succeeds writes nothing to the error stream.
  EXPECT_EQ(Got.Errors, "");
  EXPECT_EQ(Got.ExitStatus, kExitSuccess);
}

// bruker_h1's line: BF1 600.13 and SR -5.9 Hz give 0 ppm at 600.1299941 MHz, which 12 significant
// digits print as 600.129994100.
const std::string kBrukerH1 = "bruker_h1\tBruker\tF1\t1H\t600.132820810\t600.129994100\t4.7102\tSR=-5.900\n";
// The header line that --header puts before the data lines. Its eight names match the eight fields
// that each data or error line has.
const std::string kColumns =
    "path\tformat\tdimension\tnucleus\tcarrier_mhz\tzero_ppm_mhz\tcarrier_ppm\treferencing\n";
// The two lines of the 15N HSQC in the float32-header format, each beginning with a tab so that
// WithPath can put a path in front.
const std::string kHsqcY =
    "\tNMRPipe\tX\t1H\t800.133800000\t800.130039371\t4.7000\tCAR=4.700000 ORIG=-1122.177\n"
    "\tNMRPipe\tY\t15N\t81.0860000000\t81.0764156348\t118.2140\tCAR=118.200000 ORIG=8519.884\n";
// The same for the three lines, X, Y and Z, of the HNCO plane series.
const std::string kHnco =
    "\tNMRPipe\tX\t1H\t600.132800000\t600.129935566\t4.7730\tCAR=4.773000 ORIG=-818.222\n"
    "\tNMRPipe\tY\t15N\t60.8178000000\t60.8106539085\t117.5138\tCAR=117.500000 ORIG=6294.498\n"
    "\tNMRPipe\tZ\t13C\t150.929000000\t150.902436496\t176.0310\tCAR=176.000000 ORIG=25573.135\n";

// Each line of Lines with Path before it.
std::string WithPath(const std::string& Path, const std::string& Lines) {
  std::string Result;
  // Split drops the last newline, so each line gets Path and its newline back; a Lines without a
  // final newline gains one.
  for (const std::string& Line : Split(Lines, '\n')) Result += Path + Line + "\n";
  return Result;
}

// The cases cover a folder, a folder with a trailing slash, acqus or procs named directly, a
// processing folder, a procpar, the JCAMP-DX exports, two paths at once and each multidimensional
// format. In nucleus_given, --nucleus Y=2H prints 2H for Y while every other field of that line
// stays as it is without the option.
INSTANTIATE_TEST_SUITE_P(
    Ref, Show,
    ::testing::Values(
        ShowCase{"bruker_h1", {"show", "bruker_h1"}, kBrukerH1},
        ShowCase{"bruker_c13", {"show", "bruker_c13"},
                 "bruker_c13\tBruker\tF1\t13C\t150.908737900\t150.902400000\t42.0000\tSR=0.000\n"},
        ShowCase{"bruker_n15_crlf", {"show", "bruker_n15/"},
                 "bruker_n15/\tBruker\tF1\t15N\t60.8177753000\t60.8106000000\t117.9942\tSR=0.000\n"},
        ShowCase{"bruker_processing_folder", {"show", "bruker_h1/pdata/1"},
                 "bruker_h1/pdata/1\tBruker\tF1\t1H\t600.132820810\t600.129994100\t4.7102\tSR=-5.900\n"},
        ShowCase{"varian_folder", {"show", "varian_h1.fid"},
                 "varian_h1.fid\tVarian\tdirect\t1H\t499.842312500\t499.840273200\t4.0799\trfl=4312.500 "
                 "rfp=2351.800\n"},
        ShowCase{"varian_procpar", {"show", "varian_c13.fid/procpar"},
                 "varian_c13.fid/procpar\tVarian\tdirect\t13C\t125.693524100\t125.684600000\t71.0039\trfl=6158.850 "
                 "rfp=0.000\n"},
        ShowCase{"jcamp", {"show", "jcamp_c13.jdx"},
                 "jcamp_c13.jdx\tJCAMP-DX (TopSpin)\tF1\t13C\t150.908737900\t150.902400000\t42.0000\tSR=0.000\n"},
        ShowCase{"jcamp_without_bf1", {"show", "jcamp_h1.dx"},
                 "jcamp_h1.dx\tJCAMP-DX (TopSpin)\tF1\t1H\t400.131800000\t400.130000000\t4.4985\t-\n"},
        ShowCase{"header_and_two", {"show", "--header", "bruker_h1", "bruker_h1"}, kColumns + kBrukerH1 + kBrukerH1},
        ShowCase{"bruker_acqus_file", {"show", "bruker_h1/acqus"},
                 "bruker_h1/acqus\tBruker\tF1\t1H\t600.132820810\t600.129994100\t4.7102\tSR=-5.900\n"},
        ShowCase{"bruker_procs_file", {"show", "bruker_h1/pdata/1/procs"},
                 "bruker_h1/pdata/1/procs\tBruker\tF1\t1H\t600.132820810\t600.129994100\t4.7102\tSR=-5.900\n"},
        ShowCase{"bruker_not_processed", {"show", "bruker_c13_unprocessed", "bruker_c13_unprocessed/acqus"},
                 "bruker_c13_unprocessed\tBruker\tF1\t13C\t150.908737900\t150.902400000\t42.0000\tnot processed\n"
                 "bruker_c13_unprocessed/acqus\tBruker\tF1\t13C\t150.908737900\t150.902400000\t42.0000\tnot "
                 "processed\n"},
        ShowCase{"bruker_lowest_processing", {"show", "bruker_c13_pdata2"},
                 "bruker_c13_pdata2\tBruker\tF1\t13C\t150.908737900\t150.902404955\t41.9672\tSR=4.955\n"},
        ShowCase{"jcamp_topspin", {"show", "jcamp/topspin_h1.dx"},
                 "jcamp/topspin_h1.dx\tJCAMP-DX (TopSpin)\tF1\t1H\t600.132820810\t600.129994100\t4.7102\tSR=-5.900\n"},
        ShowCase{"jcamp_mestrenova_of_jeol", {"show", "jcamp/mestrenova_jeol_h1.jdx", "jeol/pm032220_1h_spectrum.jdf"},
                 "jcamp/mestrenova_jeol_h1.jdx\tJCAMP-DX (MestReNova)\tF1\t1H\t399.784197289\t399.782198378\t5.0000\t-\n"
                 "jeol/pm032220_1h_spectrum.jdf\tJEOL\tX\t1H\t399.784197289\t399.782198378\t5.0000\tX_OFFSET=5.000000\n"},
        ShowCase{"jcamp_vnmrj", {"show", "jcamp/vnmrj_c13.dx", "varian_c13.fid"},
                 "jcamp/vnmrj_c13.dx\tJCAMP-DX (VnmrJ)\tF1\t13C\t125.693524100\t125.684600000\t71.0039\t-\n"
                 "varian_c13.fid\tVarian\tdirect\t13C\t125.693524100\t125.684600000\t71.0039\trfl=6158.850 rfp=0.000\n"},
        ShowCase{"jcamp_standard_labels", {"show", "jcamp/standard_c13.jdx"},
                 "jcamp/standard_c13.jdx\tJCAMP-DX\tF1\t13C\t100.622800000\t100.610349405\t123.7506\t-\n"},
        ShowCase{"jcamp_ntuples", {"show", "jcamp/ntuples_hsqc.jdx"},
                 "jcamp/ntuples_hsqc.jdx\tJCAMP-DX\tF2\t1H\t600.132820810\t600.130000199\t4.7000\t-; F1 (13C) has no "
                 "observe frequency\n"},
        ShowCase{"bruker_2d_13c", {"show", "bruker_hsqc"},
                 "bruker_hsqc\tBruker\tF2\t1H\t600.132820810\t600.129994100\t4.7102\tSR=-5.900\n"
                 "bruker_hsqc\tBruker\tF1\t13C\t150.913717700\t150.902400000\t75.0001\tSR=0.000\n"},
        ShowCase{"bruker_2d_15n", {"show", "bruker_hsqc_n15"},
                 "bruker_hsqc_n15\tBruker\tF2\t1H\t800.133764600\t800.130012300\t4.6896\tSR=12.300\n"
                 "bruker_hsqc_n15\tBruker\tF1\t15N\t81.0859832000\t81.0764043000\t118.1466\tSR=4.300\n"},
        ShowCase{"bruker_3d", {"show", "bruker_hnca/pdata/1"},
                 "bruker_hnca/pdata/1\tBruker\tF3\t1H\t600.132820810\t600.129994100\t4.7102\tSR=-5.900\n"
                 "bruker_hnca/pdata/1\tBruker\tF2\t15N\t60.8177753000\t60.8106000000\t117.9942\tSR=0.000\n"
                 "bruker_hnca/pdata/1\tBruker\tF1\t13C\t150.910701900\t150.902400000\t55.0150\tSR=0.000\n"},
        ShowCase{"bruker_pseudo_2d", {"show", "bruker_t1"},
                 "bruker_t1\tBruker\tF2\t1H\t600.132820810\t600.129994100\t4.7102\tSR=-5.900\n"},
        ShowCase{"varian_2d", {"show", "varian_hsqc.fid"},
                 "varian_hsqc.fid\tVarian\tdirect\t1H\t499.842312500\t499.840273200\t4.0799\trfl=4312.500 "
                 "rfp=2351.800\n"
                 "varian_hsqc.fid\tVarian\t1\t13C\t125.693524100\t125.684600000\t71.0039\trfl1=1075.900 rfp1=0.000\n"},
        ShowCase{"nmrpipe_1d", {"show", "nmrpipe_h1.ft1"},
                 "nmrpipe_h1.ft1\tNMRPipe\tX\t1H\t600.132800000\t600.129935566\t4.7730\tCAR=4.773000 "
                 "ORIG=-641.210\n"},
        ShowCase{"nmrpipe_2d_both_byte_orders", {"show", "nmrpipe_hsqc_le.ft2", "nmrpipe_hsqc_be.ft2"},
                 WithPath("nmrpipe_hsqc_le.ft2", kHsqcY) + WithPath("nmrpipe_hsqc_be.ft2", kHsqcY)},
        ShowCase{"nmrpipe_plane_series", {"show", "nmrpipe_hnco%03d.ft3", "nmrpipe_hnco004.ft3"},
                 WithPath("nmrpipe_hnco%03d.ft3", kHnco) + WithPath("nmrpipe_hnco004.ft3", kHnco)},
        ShowCase{"nmrpipe_nucleus_given", {"show", "--nucleus", "Y=2H", "nmrpipe_hsqc_le.ft2"},
                 "nmrpipe_hsqc_le.ft2\tNMRPipe\tX\t1H\t800.133800000\t800.130039371\t4.7000\tCAR=4.700000 "
                 "ORIG=-1122.177\n"
                 "nmrpipe_hsqc_le.ft2\tNMRPipe\tY\t2H\t81.0860000000\t81.0764156348\t118.2140\tCAR=118.200000 "
                 "ORIG=8519.884\n"}),
    [](const ::testing::TestParamInfo<ShowCase>& Info) { return std::string(Info.param.Name); });

// show on the real JEOL files against what another reader, jeolconverter 1.0.4, found
// in their originals (samples/jeol/README.md): the nucleus X_DOMAIN names, the carrier
// at X_FREQ (1 + X_OFFSET 10^-6), 0 ppm at X_FREQ, the carrier's shift X_OFFSET.
struct JeolLine {
  // The .jdf file, named relative to the jeol samples folder.
  const char* File;
  std::size_t Line;  // of the file's output: 0 for X, 1 for Y
  // X or Y, the letter that also begins the referencing key, as in X_OFFSET.
  const char* Dimension;
  const char* Nucleus;
  const char* Frequency;  // X_FREQ, Hz, as jeolconverter printed it
  const char* Offset;     // X_OFFSET, ppm
};

// Names a case by file and dimension, since one file can give two cases.
void PrintTo(const JeolLine& L, std::ostream* Out) { *Out << L.File << " " << L.Dimension; }

// The test class only carries the JeolLine parameter.
class JeolShow : public ::testing::TestWithParam<JeolLine> {};

// Compares one line of one file's output with the exact model built from the values that another
// reader found in that file.
TEST_P(JeolShow, AgreesWithAnotherReader) {
  const JeolLine& Case = GetParam();
  // Runs in the jeol folder itself, so the first field is the bare file name.
  const Outcome Got = RunIn(kSamples + "/jeol", {"show", Case.File});
  EXPECT_EQ(Got.ExitStatus, kExitSuccess) << Got.Errors;
  const std::vector<std::string> Lines = Split(Got.Output, '\n');
  // Lines must reach index Line before it is read; a short output stops the test and shows the
  // whole output.
  ASSERT_GT(Lines.size(), Case.Line) << Got.Output;
  const std::vector<std::string> Fields = Split(Lines[Case.Line], '\t');
  // A data line has eight tab-separated fields. An error line has them too, but its format field
  // is empty, so the next check fails.
  ASSERT_EQ(Fields.size(), 8u) << Lines[Case.Line];
  EXPECT_EQ(Fields[0] + " " + Fields[1] + " " + Fields[2] + " " + Fields[3],
            std::string(Case.File) + " JEOL " + Case.Dimension + " " + Case.Nucleus);
  // Converts X_FREQ from Hz to MHz: 399782198.37825 Hz is 399.78219837825 MHz. X_OFFSET 5 then
  // puts the carrier at 399.78219837825 * (1 + 5 * 10^-6) = 399.784197289 MHz to 12 digits, as the
  // show case of the same file prints it.
  const mpq_class Zero = Decimal(Case.Frequency) * TenTo(-6), Offset = Decimal(Case.Offset);
  const mpq_class Carrier = Zero * (1 + Offset * TenTo(-6));
  ExpectFrequency(Fields[4], Carrier);
  ExpectFrequency(Fields[5], Zero);
  ExpectCarrierShift(Fields[6], Carrier, Zero);
  // Half a unit of the sixth decimal: the printed offset must lie within 5 * 10^-7 ppm of the
  // value the other reader found, so '84.99999999999999' passes as 85.
  ExpectWithin(ValueOf(Fields[7], std::string(Case.Dimension) + "_OFFSET"), Offset, mpq_class(1, 2000000));
}

INSTANTIATE_TEST_SUITE_P(
    Ref, JeolShow,
    ::testing::Values(JeolLine{"pm032220_1h_fid.jdf", 0, "X", "1H", "399782198.37825", "5"},
                      JeolLine{"pm032220_1h_spectrum.jdf", 0, "X", "1H", "399782198.37825", "5"},
                      JeolLine{"pm032220_13c_fid.jdf", 0, "X", "13C", "100525303.3251654", "100"},
                      JeolLine{"pm032220_hsqc_fid.jdf", 0, "X", "1H", "399782198.37825", "5"},
                      JeolLine{"pm032220_hsqc_fid.jdf", 1, "Y", "13C", "100525303.3251654", "84.99999999999999"},
                      JeolLine{"proton_spectrum.jdf", 0, "X", "1H", "399782198.37825", "6"},
                      JeolLine{"proton_carbon13_hsqc_fid.jdf", 0, "X", "1H", "399782198.37825", "5"},
                      JeolLine{"proton_carbon13_hsqc_fid.jdf", 1, "Y", "13C", "100525303.3251654", "84.99999999999999"},
                      JeolLine{"fluorine19_fid.jdf", 0, "X", "19F", "470363508.3723063", "-100"},
                      JeolLine{"phosphorus31_fid.jdf", 0, "X", "31P", "202357765.76271844", "0"}));

// The header's 8-byte big-endian double at At.
double HeaderDouble(const std::string& Bytes, std::size_t At) {
  // Reads eight bytes from At, the first the most significant, and reinterprets the 64 bits as a
  // double; the result does not depend on the host's byte order.
  std::uint64_t Bits = 0;
  for (std::size_t I = 0; I < 8; ++I) Bits = Bits << 8 | static_cast<unsigned char>(Bytes[At + I]);
  return std::bit_cast<double>(Bits);
}
// The inverse: writes Value's bits at At, most significant byte first.
void PutHeaderDouble(std::string& Bytes, std::size_t At, double Value) {
  const auto Bits = std::bit_cast<std::uint64_t>(Value);
  for (std::size_t I = 0; I < 8; ++I) Bytes[At + I] = static_cast<char>(Bits >> (56 - 8 * I));
}

// A processed JEOL spectrum whose ppm axis was moved by 0.01 ppm: its axis puts the
// carrier (point 104864/2 = 52432 of the points 3 to 104860) at 5.01 ppm instead of
// X_OFFSET = 5, so 0 ppm lies at carrier / (1 + 5.01 10^-6); set still gives the carrier's
// shift from the new 0 ppm.
TEST(DataSets, JeolMovedAxisGivesItsZero) {
  // Reads the whole sample. Bytes is then edited in memory and written under a new name, so the
  // sample itself stays as it was.
  std::ifstream In(kSamples + "/jeol/pm032220_1h_spectrum.jdf", std::ios::binary);
  std::string Bytes{std::istreambuf_iterator<char>(In), {}};
  // The doubles at bytes 272 and 336 are the axis ends Start and Stop. Both move by 0.01, which
  // shifts the whole ppm axis by 0.01 without changing its width.
  const double Start = HeaderDouble(Bytes, 272) + 0.01, Stop = HeaderDouble(Bytes, 336) + 0.01;
  PutHeaderDouble(Bytes, 272, Start);
  PutHeaderDouble(Bytes, 336, Stop);
  const Folder Data;
  Data.Write("moved.jdf", Bytes);
  const Outcome Got = RunIn(Data.Path(), {"show", "moved.jdf"});
  EXPECT_EQ(Got.ExitStatus, kExitSuccess) << Got.Errors;
  const std::vector<std::string> Fields = Split(Got.Output.substr(0, Got.Output.find('\n')), '\t');
  ASSERT_EQ(Fields.size(), 8u) << Got.Output;
  const mpq_class Carrier = Decimal("399.78419728924189125");
  // The axis value at point 52432, interpolated linearly between point 3 at Start and point 104860
  // at Stop. Converting a double to mpq_class is exact, so only the program's arithmetic can
  // differ from this value. With both ends moved by 0.01, Centre lands 0.01 above where it stood,
  // at 5.01 ppm.
  const mpq_class Centre = mpq_class(Start) + mpq_class(52432 - 3) * (mpq_class(Stop) - mpq_class(Start)) / (104860 - 3);
  // 0 ppm is the frequency from which the carrier lies Centre ppm up: carrier / (1 + Centre *
  // 10^-6).
  const mpq_class Zero = Carrier / (1 + Centre * TenTo(-6));
  ExpectFrequency(Fields[4], Carrier);
  ExpectFrequency(Fields[5], Zero);
  // The shift printed is the one the axis gives, not X_OFFSET.
  EXPECT_EQ(Fields[6], "5.0100");
  // X_OFFSET is still printed as stored, with a note of where the moved axis puts the carrier.
  EXPECT_EQ(Fields[7], "X_OFFSET=5.000000, axis moved: carrier at 5.010000 ppm");
}

// Only the header and the parameter section of a JEOL file are read: one far beyond the
// 16 MB of a parameter file reads as its first bytes do.
TEST(DataSets, JeolFileOfAnySize) {
  // The HSQC FID, whose show output has two lines, X and Y.
  std::ifstream In(kSamples + "/jeol/pm032220_hsqc_fid.jdf", std::ios::binary);
  const std::string Bytes{std::istreambuf_iterator<char>(In), {}};
  const Folder Data;
  // 40 << 20 is 41943040 bytes: the sample followed by zeros, well above the 16 MB limit of a
  // parameter file.
  Data.WriteSparse("large.jdf", off_t{40} << 20, Bytes);
  Data.Write("small.jdf", Bytes);
  // The small copy gives the output to expect; both runs use one folder.
  const Outcome Large = RunIn(Data.Path(), {"show", "large.jdf"}), Small = RunIn(Data.Path(), {"show", "small.jdf"});
  EXPECT_EQ(Large.ExitStatus, kExitSuccess) << Large.Errors;
  // Splitting two lines that each end in a newline gives exactly two parts.
  EXPECT_EQ(Split(Large.Output, '\n').size(), 2u);
  std::string Expected = Small.Output;
  // Both names are 9 characters long and 'large.jdf' holds no 'small.jdf', so searching on from At
  // finds the next occurrence and never the text just put in.
  for (std::size_t At = 0; (At = Expected.find("small.jdf", At)) != std::string::npos;) Expected.replace(At, 9, "large.jdf");
  EXPECT_EQ(Large.Output, Expected);
}

// The files are read with "." whatever the locale; the frequencies printed, and A B C,
// use the locale's separator, and the values for the spectrometer software "." (the
// 13C carrier's new shift: 6332.945 / 150.902404955 = 41.967155).
TEST(DataSets, CommaLocaleWritesItsSeparator) {
  // A folder of compiled locales that the build names.
  const std::string Locales = LORVANTA_REF_TEST_LOCALES;
  struct stat Info {};
  // Without the compiled de_DE locale there, the test cannot run, so it is skipped rather than
  // failed.
  if (stat((Locales + "/de_DE.UTF-8").c_str(), &Info) != 0) GTEST_SKIP() << "no compiled de_DE.UTF-8 in " << Locales;
  // LOCPATH makes the C library look for locales in that folder; LC_ALL picks the locale whose
  // decimal separator is a comma.
  const std::vector<std::string> Comma{"LC_ALL=de_DE.UTF-8", "LOCPATH=" + Locales};
  const Outcome Shown = RunIn(kSamples, {"show", "bruker_h1"}, Comma);
  // The carrier and 0 ppm carry the comma, while the ppm shift and SR keep '.'.
  EXPECT_EQ(Shown.Output, "bruker_h1\tBruker\tF1\t1H\t600,132820810\t600,129994100\t4.7102\tSR=-5.900\n");
  // 600.1299941 * 0.251449530 = 150.902404955..., SR = 4.955 Hz against BF1 150.9024.
  const Outcome Set = RunIn(kSamples, {"set", "bruker_h1", "600,1299941", "0", "0", "--scale", "dss", "bruker_c13"}, Comma);
  // The A given as '600,1299941' is read with the locale's comma. With B and C at 0, the 1H line
  // shows the same 0 ppm as show, and 13C gets 600.1299941 * 0.251449530.
  EXPECT_EQ(Set.Output,
            "bruker_h1\tBruker\tF1\t1H\t600,132820810\t600,129994100\t4.7102\tSR=-5.900\n"
            "bruker_c13\tBruker\tF1\t13C\t150,908737900\t150,902404955\t41.9672\tSR=4.955\n");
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
  // BF1 of the 13C and of the 15N data set. Each is written with SFO1 = SF = BF1, so both start
  // with SR 0 and the carrier at their old 0 ppm.
  std::string Bf1C, Bf1N;
};

void PrintTo(const BrukerSet& C, std::ostream* Out) { *Out << C.Name; }

// The test class only carries the BrukerSet parameter.
class SetBruker : public ::testing::TestWithParam<BrukerSet> {};

// Runs set on three written data sets and checks each line against the SR formula, computed
// exactly.
TEST_P(SetBruker, GivesTheExactSr) {
  const BrukerSet& Case = GetParam();
  // A case must hold SF_H = BF1_H + SR_H * 10^-6 exactly, or the expected values below would rest
  // on two different references. dss_600: 600.13 - 0.0000059 = 600.1299941.
  ASSERT_EQ(Decimal(Case.SfH), Decimal(Case.Bf1H) + Decimal(Case.SrH) * TenTo(-6));
  const Folder Data;
  // h1's acqus has SFO1 = BF1, and its procs has SF = SfH. c13 and n15 have all three frequencies
  // equal.
  WriteAll(Data, {Bruker("h1", "1H", Case.Bf1H, Case.Bf1H, Case.SfH), Bruker("c13", "13C", Case.Bf1C, Case.Bf1C, Case.Bf1C),
                  Bruker("n15", "15N", Case.Bf1N, Case.Bf1N, Case.Bf1N)});
  // With no A B C and no water, the 1H reference is h1's SF; the scale comes from the case.
  const Outcome Got = RunIn(Data.Path(), {"set", "h1", "--scale", Case.Scale, "c13", "n15"});
  EXPECT_EQ(Got.Errors, "");
  EXPECT_EQ(Got.ExitStatus, kExitSuccess);
  const std::vector<std::string> Lines = Split(Got.Output, '\n');
  // The lines come in the order h1, c13, n15, with no header.
  ASSERT_EQ(Lines.size(), 3u) << Got.Output;

  const mpq_class Bf1H = Decimal(Case.Bf1H), SrH = Decimal(Case.SrH);
  const std::vector<std::string> H = Split(Lines[0], '\t');
  ASSERT_EQ(H.size(), 8u);
  EXPECT_EQ(H[0] + H[1] + H[2] + H[3], "h1BrukerF11H");
  // The 1H line keeps its own 0 ppm, SF_H.
  ExpectFrequency(H[5], Bf1H + SrH * TenTo(-6));
  // The carrier BF1_H against 0 ppm SF_H. In dss_600 the carrier lies 5.9 Hz above: 5.9 /
  // 600.1299941 = 0.009831 ppm, printed 0.0098.
  ExpectCarrierShift(H[6], Bf1H, Bf1H + SrH * TenTo(-6));
  // SR stays unchanged, to the 3 decimals written.
  ExpectHz(ValueOf(H[7], "SR"), SrH);
  // The nucleus each of the next two lines names, with its BF1, which is also its carrier.
  const std::pair<const char*, std::string> Others[] = {{"13C", Case.Bf1C}, {"15N", Case.Bf1N}};
  for (std::size_t I = 0; I < 2; ++I) {
    const auto& [Nucleus, Bf1Text] = Others[I];
    const std::vector<std::string> X = Split(Lines[I + 1], '\t');
    ASSERT_EQ(X.size(), 8u);
    EXPECT_EQ(X[3], Nucleus);
    // v = SF_H * Xi_X / Xi_H. For dss_600 15N: 600.1299941 * 0.101329118 = 60.8106429875 MHz,
    // about 42.988 Hz above BF1 60.8106, which is the SR expected.
    const mpq_class Zero = (Bf1H + SrH * TenTo(-6)) * Xi(Case.Scale, Nucleus) / Xi(Case.Scale, "1H");
    ExpectFrequency(X[5], Zero);
    ExpectCarrierShift(X[6], Decimal(Bf1Text), Zero);
    // The target's SR: how far its new 0 ppm lies from its BF1, in Hz.
    ExpectHz(ValueOf(X[7], "SR"), (Zero - Decimal(Bf1Text)) * TenTo(6));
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

// The test class only carries the VarianSet parameter.
class SetVarian : public ::testing::TestWithParam<VarianSet> {};

// Runs set on three written procpar folders and checks rfl and rfp of each against the formula
// above, computed exactly.
TEST_P(SetVarian, GivesTheExactRfl) {
  const VarianSet& Case = GetParam();
  const Folder Data;
  WriteAll(Data, {Varian("h1.fid", "H1", Case.H), Varian("c13.fid", "C13", Case.C), Varian("n15.fid", "N15", Case.N)});
  const Outcome Got = RunIn(Data.Path(), {"set", "h1.fid", "--scale", Case.Scale, "c13.fid", "n15.fid"});
  EXPECT_EQ(Got.Errors, "");
  EXPECT_EQ(Got.ExitStatus, kExitSuccess);
  const std::vector<std::string> Lines = Split(Got.Output, '\n');
  ASSERT_EQ(Lines.size(), 3u) << Got.Output;
  // h1's reffrq is taken as the 1H 0 ppm. Each set keeps its rfp, so only rfl moves.
  const mpq_class ReferenceZero = Decimal(Case.H.Reffrq);
  // All three lines are checked the same way; for h1 the ratio is 1.
  const std::pair<const char*, const VarianNumbers*> Sets[] = {{"1H", &Case.H}, {"13C", &Case.C}, {"15N", &Case.N}};
  for (std::size_t I = 0; I < 3; ++I) {
    const auto& [Nucleus, Numbers] = Sets[I];
    const std::vector<std::string> X = Split(Lines[I], '\t');
    ASSERT_EQ(X.size(), 8u);
    // Format, dimension and nucleus, joined without separators.
    EXPECT_EQ(X[1] + X[2] + X[3], std::string("Variandirect") + Nucleus);
    const mpq_class Zero = ReferenceZero * Xi(Case.Scale, Nucleus) / Xi(Case.Scale, "1H");
    ExpectFrequency(X[5], Zero);
    ExpectCarrierShift(X[6], Decimal(Numbers->Sfrq), Zero);
    // rfl = sw/2 + rfp - (sfrq - v) * 10^6. For dss_500's 1H: 4000 + 2351.8 - (499.8423125 -
    // 499.8402732) * 10^6 = 6351.8 - 2039.3 = 4312.5, the rfl already in the file.
    ExpectHz(ValueOf(X[7], "rfl"), Decimal(Numbers->Sw) / 2 + Decimal(Numbers->Rfp) -
                                       (Decimal(Numbers->Sfrq) - Zero) * TenTo(6));
    // rfp is printed unchanged.
    ExpectHz(ValueOf(X[7], "rfp"), Decimal(Numbers->Rfp));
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

// set from one 1H reference gives every dimension of every data set its value to enter,
// each against its exact model, with e the reference's 0 ppm and
//   v = e * Xi(nucleus) / Xi(1H)                                   (e for 1H)
//   SR = (v - BF1) * 10^6 Hz                                       Bruker
//   rflN = swN/2 + rfpN - (frq - v) * 10^6 Hz, rfpN kept            Varian
//   CAR = (OBS - v) / OBS * 10^6 ppm,
//   ORIG = ORIG + (OBS - v) * 10^6 - CAR * OBS Hz (the old CAR)     NMRPipe
//   X_OFFSET = (F - v) / v * 10^6 ppm (Y_OFFSET, ...)              JEOL
// and the carrier's new shift (F - v) / v * 10^6; a JCAMP-DX file without BF1 gets "-".
struct Sr {
  // The Sr model: the dimension's BF1, from which SR is measured.
  std::string Bf1;
};
// The Rfl model: the suffix of the dimension's parameter names ('' for direct, '1' for the first
// indirect dimension), its sw and the rfp it keeps.
struct Rfl {
  std::string Suffix, Sw, Rfp;
};
// The CarOrig model: CAR is checked through the carrier alone, and ORIG through Sw as well.
struct CarOrig {
  char Option;     // of the conversion script: -xCAR, -yCAR, -zCAR
  std::string Sw;  // Hz; every sample has 16 points, the carrier at the 9th (CENTER)
};

// The Offset model: its key is the dimension letter followed by _OFFSET.
struct Offset {};
// The Nothing model: the referencing field is '-' alone.
struct Nothing {};

// One expected output line: the first four fields exactly, the carrier as a decimal for the exact
// models, and which referencing formula applies.
struct DimensionLine {
  std::string Path, Format, Dimension, Nucleus, Carrier;
  std::variant<Sr, Rfl, CarOrig, Offset, Nothing> Model;
};

// One set run: its arguments, the scale the models use, the reference's 0 ppm as text for
// ReferenceValue, and the expected lines in output order after the header.
struct EveryDimension {
  const char* Name;
  std::vector<std::string> Arguments;
  std::string Scale;
  std::string ReferenceZero;  // e as an exact product of decimals: "a" or "a * (1 - c e-6)"
  std::vector<DimensionLine> Lines;
};

void PrintTo(const EveryDimension& C, std::ostream* Out) { *Out << C.Name; }

// "600.13" or "600.13 - 4.773e-6 * 600.13" as the exact value the reader computes.
mpq_class ReferenceValue(const std::string& Text) {
  // Blank-separated: a single number is the 0 ppm itself, and two numbers are read as OBS and CAR.
  const std::vector<std::string> Parts = Split(Text, ' ');
  if (Parts.size() == 1) return Decimal(Text);
  // A text of more than two parts uses only the first two.
  return Decimal(Parts[0]) * (1 - Decimal(Parts[1]) * TenTo(-6));  // OBS CAR
}

// Checks one output line against Want: the first four fields exactly, carrier and 0 ppm to 12
// digits, the shift, and then the referencing field by the formula that Model names.
void ExpectDimension(const DimensionLine& Want, const std::string& Line, const std::string& Scale,
                     const mpq_class& ReferenceZero) {
  const std::vector<std::string> Got = Split(Line, '\t');
  // Stops this check, but not the calling test, when the line does not have eight fields.
  ASSERT_EQ(Got.size(), 8u) << Line;
  EXPECT_EQ(Got[0] + " " + Got[1] + " " + Got[2] + " " + Got[3],
            Want.Path + " " + Want.Format + " " + Want.Dimension + " " + Want.Nucleus);
  const mpq_class Carrier = Decimal(Want.Carrier);
  ExpectFrequency(Got[4], Carrier);
  // This nucleus's 0 ppm from the reference's: e * Xi(nucleus) / Xi(1H), which is e itself for 1H.
  const mpq_class Zero = ReferenceZero * Xi(Scale, Want.Nucleus) / Xi(Scale, "1H");
  ExpectFrequency(Got[5], Zero);
  ExpectCarrierShift(Got[6], Carrier, Zero);
  const std::string& Referencing = Got[7];
  // The models are tried in turn; the last branch takes CarOrig, the only alternative left.
  if (const Sr* Bruker = std::get_if<Sr>(&Want.Model)) {
    ExpectHz(ValueOf(Referencing, "SR"), (Zero - Decimal(Bruker->Bf1)) * TenTo(6));
  } else if (const Rfl* Varian = std::get_if<Rfl>(&Want.Model)) {
    // rfl is measured from the carrier. For varian_hsqc's dimension 1, with sw 20000, rfp 0 and v
    // = 499.8402732 * 0.251449530 = 125.684601771 MHz, rfl1 = 10000 - 8922.329 = 1077.671 Hz.
    ExpectHz(ValueOf(Referencing, "rfl" + Varian->Suffix),
             Decimal(Varian->Sw) / 2 + Decimal(Varian->Rfp) - (Carrier - Zero) * TenTo(6));
    ExpectHz(ValueOf(Referencing, "rfp" + Varian->Suffix), Decimal(Varian->Rfp));
  } else if (std::holds_alternative<Offset>(Want.Model)) {
    // The offset from 0 ppm in ppm, to half a unit of its sixth decimal.
    ExpectWithin(ValueOf(Referencing, Want.Dimension + "_OFFSET"), (Carrier - Zero) / Zero * TenTo(6),
                 mpq_class(1, 2000000) + TenTo(-9));
  } else if (std::holds_alternative<Nothing>(Want.Model)) {
    // The whole field must be '-', with no note after it.
    EXPECT_EQ(Referencing, "-");
  } else {
    const CarOrig& Pipe = std::get<CarOrig>(Want.Model);
    // The printed CAR is kept, because the option at the end of the field must repeat it character
    // for character.
    const std::string Car = ValueOf(Referencing, "CAR");
    // CAR is relative to OBS, the carrier, whereas the carrier_ppm field is relative to 0 ppm.
    ExpectWithin(Car, (Carrier - Zero) / Carrier * TenTo(6), mpq_class(1, 2000000) + TenTo(-9));
    // ORIG = CAR * OBS - SW * (N - CENTER) / N, the frequency of the last point.
    ExpectHz(ValueOf(Referencing, "ORIG"), (Carrier - Zero) * TenTo(6) - Decimal(Pipe.Sw) * 7 / 16);
    // The field must end with ' -xCAR ' (or -y, -z) and the same CAR text.
    EXPECT_TRUE(Referencing.ends_with(std::string(" -") + Pipe.Option + "CAR " + Car)) << Referencing;
  }
}

// The test class only carries the EveryDimension parameter.
class SetEveryDimension : public ::testing::TestWithParam<EveryDimension> {};

// Runs one set over the samples and checks every output line against its exact model.
TEST_P(SetEveryDimension, GivesEachItsValue) {
  const EveryDimension& Case = GetParam();
  const Outcome Got = RunIn(kSamples, Case.Arguments);
  EXPECT_EQ(Got.Errors, "");
  EXPECT_EQ(Got.ExitStatus, kExitSuccess);
  std::vector<std::string> Lines = Split(Got.Output, '\n');
  // One header line plus one line per expected dimension; a missing or extra line stops the test
  // here with the output shown.
  ASSERT_EQ(Lines.size(), Case.Lines.size() + 1) << Got.Output;
  // Every case passes --header, so the first line is kColumns without its newline.
  EXPECT_EQ(Lines[0] + "\n", kColumns);
  for (std::size_t I = 0; I < Case.Lines.size(); ++I) {
    // A failure below then shows the output line it came from.
    SCOPED_TRACE(Lines[I + 1]);
    ExpectDimension(Case.Lines[I], Lines[I + 1], Case.Scale, ReferenceValue(Case.ReferenceZero));
  }
}

// bruker_hnca's three dimensions, the direct 1H first, each with the BF1 from which its SR is
// measured.
const std::vector<DimensionLine> kHnca{
    {"bruker_hnca", "Bruker", "F3", "1H", "600.13282081", Sr{"600.13"}},
    {"bruker_hnca", "Bruker", "F2", "15N", "60.8177753", Sr{"60.8106"}},
    {"bruker_hnca", "Bruker", "F1", "13C", "150.9107019", Sr{"150.9024"}}};
// The HNCO plane series: each dimension's OBS as its carrier, its option letter and its SW in Hz.
const std::vector<DimensionLine> kHncoPipe{
    {"nmrpipe_hnco%03d.ft3", "NMRPipe", "X", "1H", "600.1328", CarOrig{'x', "8417.5"}},
    {"nmrpipe_hnco%03d.ft3", "NMRPipe", "Y", "15N", "60.8178", CarOrig{'y', "1946.5"}},
    {"nmrpipe_hnco%03d.ft3", "NMRPipe", "Z", "13C", "150.929", CarOrig{'z', "2263.7"}}};

// Concatenates the lists in order, so a case lists its data sets' lines in the order the program
// prints them.
std::vector<DimensionLine> Joined(std::initializer_list<std::vector<DimensionLine>> Parts) {
  std::vector<DimensionLine> All;
  for (const auto& Part : Parts) All.insert(All.end(), Part.begin(), Part.end());
  return All;
}

// The X and Y lines of an HSQC in the float32-header format; the little- and big-endian copies
// give the same lines apart from their paths.
std::vector<DimensionLine> HsqcPipe(const std::string& Path) {
  return {{Path, "NMRPipe", "X", "1H", "800.1338", CarOrig{'x', "11160.7"}},
          {Path, "NMRPipe", "Y", "15N", "81.086", CarOrig{'y', "2433.1"}}};
}

// In each case one 1H reference sets targets of several formats in a single run. In
// reference_from_its_only_1h_dimension the reference is bruker_hetcor, whose F1 is 1H and F2 is
// 13C. With no --scale in that run, its expected values use tms.
INSTANTIATE_TEST_SUITE_P(
    Ref, SetEveryDimension,
    ::testing::Values(
        EveryDimension{"bruker_2d_to_3d_and_planes",
                       {"set", "bruker_hsqc", "--scale", "dss", "--header", "bruker_hnca", "nmrpipe_hnco%03d.ft3"},
                       "dss",
                       "600.1299941",
                       Joined({{{"bruker_hsqc", "Bruker", "F2", "1H", "600.13282081", Sr{"600.13"}},
                                {"bruker_hsqc", "Bruker", "F1", "13C", "150.9137177", Sr{"150.9024"}}},
                               kHnca,
                               kHncoPipe})},
        EveryDimension{"bruker_15n_to_both_byte_orders",
                       {"set", "bruker_hsqc_n15", "--header", "--scale", "tms", "nmrpipe_hsqc_le.ft2",
                        "nmrpipe_hsqc_be.ft2"},
                       "tms",
                       "800.1300123",
                       Joined({{{"bruker_hsqc_n15", "Bruker", "F2", "1H", "800.1337646", Sr{"800.13"}},
                                {"bruker_hsqc_n15", "Bruker", "F1", "15N", "81.0859832", Sr{"81.0764"}}},
                               HsqcPipe("nmrpipe_hsqc_le.ft2"),
                               HsqcPipe("nmrpipe_hsqc_be.ft2")})},
        EveryDimension{"varian_2d",
                       {"set", "varian_hsqc.fid", "--scale", "dss", "--header", "varian_c13.fid"},
                       "dss",
                       "499.8402732",
                       {{"varian_hsqc.fid", "Varian", "direct", "1H", "499.8423125", Rfl{"", "8000", "2351.8"}},
                        {"varian_hsqc.fid", "Varian", "1", "13C", "125.6935241", Rfl{"1", "20000", "0"}},
                        {"varian_c13.fid", "Varian", "direct", "13C", "125.6935241", Rfl{"", "30165.9", "0"}}}},
        EveryDimension{"jeol_reference",
                       {"set", "jeol/pm032220_1h_fid.jdf", "--scale", "dss", "--header", "jeol/pm032220_hsqc_fid.jdf",
                        "jcamp/mestrenova_jeol_h1.jdx"},
                       "dss",
                       "399.78219837825",
                       {{"jeol/pm032220_1h_fid.jdf", "JEOL", "X", "1H", "399.78419728924189125", Offset{}},
                        {"jeol/pm032220_hsqc_fid.jdf", "JEOL", "X", "1H", "399.78419728924189125", Offset{}},
                        {"jeol/pm032220_hsqc_fid.jdf", "JEOL", "Y", "13C", "100.533847975948039057994746966748346",
                         Offset{}},
                        {"jcamp/mestrenova_jeol_h1.jdx", "JCAMP-DX (MestReNova)", "F1", "1H", "399.78419728924189125",
                         Nothing{}}}},
        EveryDimension{"reference_from_its_only_1h_dimension",
                       {"set", "bruker_hetcor", "--header", "bruker_hsqc", "bruker_c13_unprocessed"},
                       "tms",
                       "600.1299941",
                       {{"bruker_hetcor", "Bruker", "F2", "13C", "150.9137177", Sr{"150.9024"}},
                        {"bruker_hetcor", "Bruker", "F1", "1H", "600.13282081", Sr{"600.13"}},
                        {"bruker_hsqc", "Bruker", "F2", "1H", "600.13282081", Sr{"600.13"}},
                        {"bruker_hsqc", "Bruker", "F1", "13C", "150.9137177", Sr{"150.9024"}},
                        {"bruker_c13_unprocessed", "Bruker", "F1", "13C", "150.9087379", Sr{"150.9024"}}}},
        EveryDimension{"nmrpipe_reference",
                       {"set", "nmrpipe_h1.ft1", "--header", "--scale", "dss", "nmrpipe_hnco%03d.ft3", "bruker_hnca"},
                       "dss",
                       "600.1328 4.773",
                       Joined({{{"nmrpipe_h1.ft1", "NMRPipe", "X", "1H", "600.1328", CarOrig{'x', "8012.9"}}},
                               kHncoPipe,
                               kHnca})}),
    [](const ::testing::TestParamInfo<EveryDimension>& Info) { return std::string(Info.param.Name); });

// The header of an NMRPipe sample, its float32 values read and changed in the file's
// byte order (the indices: samples/make_nmrpipe_samples.py).
class PipeHeader {
 public:
  // Loads the whole sample into Bytes_. BigEndian says how each 4-byte word is ordered, which the
  // caller must know from the file's name.
  PipeHeader(const std::string& Sample, bool BigEndian) : BigEndian_(BigEndian) {
    std::ifstream In(kSamples + "/" + Sample, std::ios::binary);
    Bytes_.assign(std::istreambuf_iterator<char>(In), {});
  }
  // Index counts 4-byte words from the start of the file: word Index is bytes 4*Index to
  // 4*Index+3.
  float Get(std::size_t Index) const {
    std::uint32_t Word = 0;
    for (std::size_t I = 0; I < 4; ++I)
      Word |= std::uint32_t{static_cast<unsigned char>(Bytes_[Index * 4 + I])} << 8 * (BigEndian_ ? 3 - I : I);
    float Value;
    // The assembled word is reinterpreted as a float, bit for bit.
    std::memcpy(&Value, &Word, 4);
    return Value;
  }
  // Stores Value's bits in the file's byte order and returns *this, so edits chain, as in
  // Hsqc().Set(9, 5).
  PipeHeader& Set(std::size_t Index, float Value) {
    std::uint32_t Word;
    std::memcpy(&Word, &Value, 4);
    for (std::size_t I = 0; I < 4; ++I) Bytes_[Index * 4 + I] = static_cast<char>(Word >> 8 * (BigEndian_ ? 3 - I : I));
    return *this;
  }
  PipeHeader& Label(std::size_t Index, const std::string& Text) {
    // A label spans two words, 8 bytes: a longer Text is cut off there, and a shorter one is
    // padded with NUL bytes.
    for (std::size_t I = 0; I < 8; ++I) Bytes_[Index * 4 + I] = I < Text.size() ? Text[I] : '\0';
    return *this;
  }
  // Shortens the file, or lengthens it with NUL bytes; Cut(2047) leaves one byte less than a full
  // header.
  PipeHeader& Cut(std::size_t Size) {
    Bytes_.resize(Size);
    return *this;
  }
  const std::string& Bytes() const { return Bytes_; }

 private:
  bool BigEndian_;
  std::string Bytes_;
};

// The shortest decimal that reads back to a float32, as the reader takes a header's value.
mpq_class Shortest(float Value) {
  // The largest float has 39 digits before the point, so 64 characters hold any fixed-notation
  // form.
  char Text[64];
  // to_chars with a format and no precision writes the shortest text that reads back to the same
  // float, here without an exponent, so Decimal can read it; 4.7f gives '4.7'.
  return Decimal(std::string(Text, std::to_chars(Text, Text + sizeof Text, Value, std::chars_format::fixed).ptr));
}

// The CAR and ORIG that set prints place 0 ppm on the new frequency to 0.001 Hz, both
// by CAR (OBS * (1 - CAR * 10^-6)) and by the axis that ORIG fixes with the header's SW,
// CENTER and size N (OBS - (ORIG + SW * (N - CENTER) / N) * 10^-6): by the axis up to
// how far the header's own CAR and ORIG already disagreed, since ORIG moves by the Hz
// CAR * OBS moves. Put into the header as float32, show reads back the 0 ppm they give.
// Each float stands for its shortest decimal, as the reader takes it.
TEST(DataSets, NmrPipeRoundTrip) {
  // Word indices of one dimension's values in the header.
  struct Axis {
    std::size_t Obs, Sw, Orig, Car, Center, Size;
  };
  // X and Y each have their own six indices.
  const Axis kX{119, 100, 101, 66, 79, 96}, kY{218, 229, 249, 67, 80, 98};
  const mpq_class Hz(1, 1000000000);  // 0.001 Hz in MHz
  // Checks both byte orders of the same HSQC.
  for (const bool Big : {false, true}) {
    const std::string Sample = Big ? "nmrpipe_hsqc_be.ft2" : "nmrpipe_hsqc_le.ft2";
    SCOPED_TRACE(Sample);
    // bruker_hsqc_n15 is the reference. The output is its two lines, then X and Y of the target.
    const Outcome Set = RunIn(kSamples, {"set", "bruker_hsqc_n15", "--scale", "dss", Sample});
    ASSERT_EQ(Set.ExitStatus, kExitSuccess) << Set.Errors;
    const std::vector<std::string> Lines = Split(Set.Output, '\n');
    ASSERT_EQ(Lines.size(), 4u) << Set.Output;
    // The target's header, to be rewritten with the CAR and ORIG that set prints.
    PipeHeader Header(Sample, Big);
    const std::pair<Axis, std::string> Dimensions[] = {{kX, Lines[2]}, {kY, Lines[3]}};
    std::vector<mpq_class> Written;  // 0 ppm by the CAR put into the header
    for (const auto& [At, Line] : Dimensions) {
      const std::vector<std::string> Fields = Split(Line, '\t');
      const std::string Nucleus = Fields[3];
      const mpq_class Obs = Decimal(Fields[4]);
      // v on the dss scale from the reference's 1H 0 ppm; for 1H it is 800.1300123 itself.
      const mpq_class Zero = Decimal("800.1300123") * Xi("dss", Nucleus) / Xi("dss", "1H");
      const std::string Car = ValueOf(Fields[7], "CAR"), Orig = ValueOf(Fields[7], "ORIG");
      // 0 ppm as CAR places it: OBS * (1 - CAR * 10^-6).
      const mpq_class ByCar = Obs * (1 - Decimal(Car) * TenTo(-6));
      // The size N, read back as the program reads header floats.
      const mpq_class N = Shortest(Header.Get(At.Size));
      // 0 ppm from the axis whose last point lies Last Hz from it: Last plus SW * (N - CENTER) / N
      // Hz, taken in MHz from OBS.
      const auto Axis = [&](const mpq_class& Last) -> mpq_class {
        return Obs - (Last + Shortest(Header.Get(At.Sw)) * (N - Shortest(Header.Get(At.Center))) / N) * TenTo(-6);
      };
      const mpq_class Disagreed =
          abs(Axis(Shortest(Header.Get(At.Orig))) - Obs * (1 - Shortest(Header.Get(At.Car)) * TenTo(-6)));
      EXPECT_LE(abs(ByCar - Zero), Hz) << Nucleus << " by CAR off by " << mpq_class(abs(ByCar - Zero) * TenTo(6)).get_d();
      // By ORIG the bound is 0.001 Hz plus that inherited gap.
      EXPECT_LE(abs(Axis(Decimal(Orig)) - Zero), Hz + Disagreed)
          << Nucleus << " by ORIG off by " << mpq_class(abs(Axis(Decimal(Orig)) - Zero) * TenTo(6)).get_d();
      // Writes the printed CAR and ORIG into the header as float32; stof rounds each to the
      // nearest float.
      Header.Set(At.Car, std::stof(Car)).Set(At.Orig, std::stof(Orig));
      // 0 ppm as the float now stored in the header places it.
      Written.push_back(Obs * (1 - Shortest(Header.Get(At.Car)) * TenTo(-6)));
    }
    const Folder Data;
    // The edited header, with the rest of the sample's bytes, is written under a new name.
    Data.Write("again.ft2", Header.Bytes());
    const Outcome Shown = RunIn(Data.Path(), {"show", "again.ft2"});
    const std::vector<std::string> Again = Split(Shown.Output, '\n');
    // Two lines, X and Y, without a header.
    ASSERT_EQ(Again.size(), 2u) << Shown.Output << Shown.Errors;
    for (std::size_t I = 0; I < 2; ++I) {
      // show reads back the 0 ppm that the stored float gives.
      ExpectFrequency(Split(Again[I], '\t')[5], Written[I]);
      // That 0 ppm must also lie within 0.002 Hz of the one set printed for the same dimension.
      EXPECT_LE(abs(Written[I] - Decimal(Split(Lines[I + 2], '\t')[5])), 2 * Hz);
    }
  }
}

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

// The test class only carries the Water parameter.
class WaterReference : public ::testing::TestWithParam<Water> {};

// Runs set with --water-at on a written 1H data set with TE and a 13C target, then checks the
// water line, the 1H 0 ppm with its SR, and the 13C 0 ppm.
TEST_P(WaterReference, ReferencesTheCarrierToWater) {
  const Water& Case = GetParam();
  const Folder Data;
  // h1 has BF1 600.13, carrier 600.13282081 and SF 600.13, so SR 0. Its TE of 298.1 K is used when
  // no temperature follows --water-at. c13 is the target.
  WriteAll(Data, {Bruker("h1", "1H", "600.13", "600.13282081", "600.13", "##$TE= 298.1\n"),
                  Bruker("c13", "13C", "150.9024", "150.9087379", "150.9024")});
  std::vector<std::string> Arguments{"set", "h1", "--water-at"};
  // An empty Temperature leaves --water-at without a value, so the temperature comes from TE; in
  // the last case --scale dss follows it instead.
  Arguments.insert(Arguments.end(), Case.Temperature.begin(), Case.Temperature.end());
  // c13 comes last, after the temperature when there is one.
  Arguments.push_back("c13");
  const Outcome Got = RunIn(Data.Path(), Arguments);
  EXPECT_EQ(Got.ExitStatus, kExitSuccess) << Got.Errors;
  const std::vector<std::string> Lines = Split(Got.Output, '\n');
  // The water line, h1's line and c13's line.
  ASSERT_EQ(Lines.size(), 3u) << Got.Output;
  // The water line names the kelvin used, the formula, the shift and the source.
  EXPECT_EQ(Lines[0], "water at " + Case.Kelvin + " K: 7.83 - T/96.9 = " + Case.Shift + " ppm on the DSS scale " +
                          kWaterSource);
  const mpq_class Formula = Decimal("7.83") - Decimal(Case.Kelvin) / Decimal("96.9");
  // The printed shift must be the formula's value rounded to 4 decimals.
  ExpectWithin(Case.Shift, Formula, mpq_class(1, 20000));
  // Water at the carrier puts 0 ppm C ppm below it. At 4.7531 ppm, 600.13282081 / 1.0000047531 is
  // about 600.1299683 MHz, giving an SR of about -31.67 Hz against BF1 600.13.
  const mpq_class Zero = Decimal("600.13282081") * TenTo(6) / (TenTo(6) + Decimal(Case.Shift));
  ExpectFrequency(Split(Lines[1], '\t')[5], Zero);
  ExpectHz(ValueOf(Split(Lines[1], '\t')[7], "SR"), (Zero - Decimal("600.13")) * TenTo(6));
  // The other nucleus on the DSS scale, which water implies.
  ExpectFrequency(Split(Lines[2], '\t')[5], Zero * Xi("dss", "13C") / 100);
}

// celsius_25 passes 25C and must print 298.15 K, as kelvin_298 does.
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
  // One 1H data set and no target, so each run prints the water line and h1's line.
  const Folder Data;
  WriteAll(Data, {Bruker("h1", "1H", "600.13", "600.13282081", "600.13", "##$TE= 298.1\n")});
  const std::string Source = " (HDO in D2O, Gottlieb et al., J. Org. Chem. 62, 7512 (1997))";
  // Each tuple holds what follows --water-at, the expected water line without its source, and the
  // shift that line prints.
  for (const auto& [Temperature, Line, Shift] :
       {std::tuple<std::vector<std::string>, std::string, std::string>{
            {"25C"}, "water at 25 \u00b0C: 5.060 - 0.0122*t + 2.11e-5*t^2 = 4.7682 ppm on the DSS scale", "4.7682"},
        {{}, "water at 24.95 \u00b0C: 5.060 - 0.0122*t + 2.11e-5*t^2 = 4.7687 ppm on the DSS scale", "4.7687"}}) {
    std::vector<std::string> Arguments{"set", "h1", "--water-at"};
    Arguments.insert(Arguments.end(), Temperature.begin(), Temperature.end());
    // --water-formula comes after --water-at and its temperature, if any.
    Arguments.insert(Arguments.end(), {"--water-formula", "gottlieb"});
    const Outcome Got = RunIn(Data.Path(), Arguments);
    EXPECT_EQ(Got.ExitStatus, kExitSuccess) << Got.Errors;
    const std::vector<std::string> Lines = Split(Got.Output, '\n');
    ASSERT_EQ(Lines.size(), 2u) << Got.Output;
    // The source follows the line, with its leading blank.
    EXPECT_EQ(Lines[0], Line + Source);
    // e from the printed shift, by the formula above.
    ExpectFrequency(Split(Lines[1], '\t')[5], Decimal("600.13282081") * TenTo(6) / (TenTo(6) + Decimal(Shift)));
  }
}

// The list of formulas, wherever it is asked for among set's arguments.
TEST(DataSets, WaterFormulaList) {
  // Name, formula, value at 25 °C and source, tab-separated, one formula per line.
  const std::string List =
      "wishart\t7.83 - T/96.9, T in K\t4.7531\tWishart et al., J. Biomol. NMR 6, 135 (1995)\n"
      "gottlieb\t5.060 - 0.0122*t + 2.11e-5*t^2, t in degrees Celsius\t4.7682\t"
      "HDO in D2O, Gottlieb et al., J. Org. Chem. 62, 7512 (1997)\n";
  // Runs once alone and once with a reference, --water-at and a target around the option. In both
  // runs list takes over: the output is the list and nothing else.
  for (const std::vector<std::string>& Arguments :
       {std::vector<std::string>{"set", "--water-formula", "list"},
        std::vector<std::string>{"set", "bruker_h1", "--water-at", "--water-formula", "list", "bruker_c13"}}) {
    const Outcome Got = RunIn(kSamples, Arguments);
    EXPECT_EQ(Got.Output, List);
    EXPECT_EQ(Got.ExitStatus, kExitSuccess);
  }
}

// Varian's temp and JEOL's temp_get are in degrees Celsius: 25 -> 298.15 K,
// 27.6 -> 300.75 K, 7.83 - 300.75/96.9 = 4.726285 -> 4.7263.
struct CelsiusCase {
  // A sample whose file stores its temperature in °C.
  const char* Path;
  std::string Line;
};

void PrintTo(const CelsiusCase& C, std::ostream* Out) { *Out << C.Path; }

// The test class only carries the CelsiusCase parameter.
class CelsiusTemperature : public ::testing::TestWithParam<CelsiusCase> {};

TEST_P(CelsiusTemperature, IsTakenInKelvin) {
  // --water-at with no temperature, so the file's own value is used.
  const Outcome Got = RunIn(kSamples, {"set", GetParam().Path, "--water-at"});
  // Only the first line, the water line, is compared.
  EXPECT_EQ(Got.Output.substr(0, Got.Output.find('\n')), GetParam().Line + " ppm on the DSS scale " + kWaterSource);
  EXPECT_EQ(Got.ExitStatus, kExitSuccess);
}

// varian_h1.fid's temp of 25 gives 298.15 K, and the .jdf FID's 27.6 gives 300.75 K.
INSTANTIATE_TEST_SUITE_P(Ref, CelsiusTemperature,
                         ::testing::Values(CelsiusCase{"varian_h1.fid", "water at 298.15 K: 7.83 - T/96.9 = 4.7531"},
                                           CelsiusCase{"jeol/pm032220_1h_fid.jdf",
                                                       "water at 300.75 K: 7.83 - T/96.9 = 4.7263"}));

// Every failure of a data set: its line on standard output, the message on standard
// error, status 1.
struct Failure {
  const char* Name;
  // The files written into the test's folder before the run; empty in the cases about a path that
  // does not exist.
  Files Written;
  std::vector<std::string> Arguments;
  std::string Output;   // before the error line
  std::string Path;     // of the error line
  // Printed on the error line after 'error: ', and on the error stream after the program's name.
  std::string Message;
};

void PrintTo(const Failure& C, std::ostream* Out) { *Out << C.Name; }

// The test class only carries the Failure parameter.
class DataSetFailure : public ::testing::TestWithParam<Failure> {};

// What stands between the path and the message of an error line: the empty columns.
const std::string kErrorColumns = "\t\t\t\t\t\t\terror: ";

// Output must be the expected lines followed by one error line. That line is the path, then seven
// tabs that leave six fields empty, then the message after 'error: '.
TEST_P(DataSetFailure, NamesFileLineAndKey) {
  const Failure& Case = GetParam();
  const Folder Data;
  WriteAll(Data, {Case.Written});
  const Outcome Got = RunIn(Data.Path(), Case.Arguments);
  EXPECT_EQ(Got.Output, Case.Output + Case.Path + kErrorColumns + Case.Message + "\n");
  // The error stream holds the message once, prefixed by the program's name.
  EXPECT_EQ(Got.Errors, "lorvanta-ref: " + Case.Message + "\n");
  EXPECT_EQ(Got.ExitStatus, kExitFailure);
}

// Appends B to a copy of A; in the cases that use it, the reference's files come first.
Files Plus(Files A, const Files& B) {
  A.insert(A.end(), B.begin(), B.end());
  return A;
}

// A JEOL sample with its record Name changed by Change (the samples are little-endian:
// the header's param_start at byte 1212, big-endian; the section's high index at its
// byte 8; 64-byte records from its byte 16, the name at 36, the value at 16, the value
// type at 32, the unit at 6, the unit scaler at 4).
std::string JeolWith(const std::string& Sample, const std::string& Name, void (*Change)(char* Record)) {
  std::ifstream In(kSamples + "/jeol/" + Sample, std::ios::binary);
  std::string Bytes{std::istreambuf_iterator<char>(In), {}};
  // One byte of the file as an unsigned value, so bytes above 0x7f do not turn negative.
  const auto Byte = [&](std::size_t At) { return std::size_t{static_cast<unsigned char>(Bytes[At])}; };
  // param_start, read big-endian from the four bytes at 1212.
  const std::size_t Start = Byte(1212) << 24 | Byte(1213) << 16 | Byte(1214) << 8 | Byte(1215);
  // The section's high index: two bytes, the low one first.
  const std::size_t High = Byte(Start + 8) | Byte(Start + 9) << 8;
  // Records 0 to High, both included.
  for (std::size_t Index = 0; Index <= High; ++Index) {
    char* Record = Bytes.data() + Start + 16 + 64 * Index;
    // The 28-byte name field, with its padding blanks cut. An all-blank name becomes empty,
    // because find_last_not_of returns npos and npos + 1 is 0.
    std::string Found(Record + 36, 28);
    Found.erase(Found.find_last_not_of(' ') + 1);
    if (Found == Name) {
      // Change edits the record inside Bytes in place; only the first record of that name is
      // changed.
      Change(Record);
      return Bytes;
    }
  }
  // When no record has that name, the test fails and the file comes back unchanged.
  ADD_FAILURE() << "no " << Name << " in " << Sample;
  return Bytes;
}

// Copies the double's bytes in the host's order.
void PutDouble(char* Value, double Number) { std::memcpy(Value, &Number, 8); }  // little-endian, as the samples

// 1H at 400.13 MHz with SR 0 and the carrier 1800 Hz above 0 ppm; the reference of the set
// failures.
const Files kH1 = Bruker("h", "1H", "400.13", "400.1318", "400.13");

// A Bruker 2D in folder h2d: 1H in acqus, Acqu2s and, unless empty, Proc2s.
Files Bruker2d(const std::string& Acqu2s, const std::string& Proc2s = Procs("100.6"),
               const std::string& ParMode = "1") {
  // PARMODE 1 makes a 2D by default. The failure cases pass another ParMode, or an Acqu2s without
  // BF1 or TD.
  Files Written{{"h2d/acqus", Acqus("1H", "400.13", "400.13", "##$PARMODE= " + ParMode + "\n")},
                {"h2d/pdata/1/procs", Procs("400.13")},
                {"h2d/acqu2s", Acqu2s}};
  // An empty Proc2s leaves the file out, so opening it fails.
  if (!Proc2s.empty()) Written.emplace_back("h2d/pdata/1/proc2s", Proc2s);
  return Written;
}

// A Varian 2D: the direct dimension of kVarianH1 and the values Indirect gives.
const VarianNumbers kVarianH1{"400", "8000", "0", "0", "400"};
Files Varian2d(const std::string& Indirect) {
  return Varian("v", "H1", kVarianH1, Real("ni", "64") + Real("dfrq", "100.6") + String("dn", "C13") + Indirect);
}
// reffrq1, sw1, rfl1 and rfp1 of the indirect dimension, without refsource1 or axis.
const std::string kIndirect = Real("reffrq1", "100.6") + Real("sw1", "2000") + Real("rfl1", "1000") + Real("rfp1", "0");

// The edited header as the single file x.ft2.
Files PipeFile(const PipeHeader& Header) { return {{"x.ft2", Header.Bytes()}}; }
// A fresh copy of the little-endian HSQC header, read in that byte order.
PipeHeader Hsqc() { return PipeHeader("nmrpipe_hsqc_le.ft2", false); }
// kH1's line as set prints it before a failing target.
const std::string kH1Line = "h\tBruker\tF1\t1H\t400.131800000\t400.130000000\t4.4985\tSR=0.000\n";

// Each case writes its files, runs once and checks the three outputs. Most messages name the file,
// the label and often its line. nul_in_number shows the NUL byte as \x00. plane_missing names
// p001.ft3, the first plane the pattern gives, though only p002.ft3 exists.
INSTANTIATE_TEST_SUITE_P(
    Ref, DataSetFailure,
    ::testing::Values(
        Failure{"missing_key",
                {{"b/acqus", "##TITLE= a\n##$BF1= 400.13\n##$NUC1= <1H>\n"}, {"b/pdata/1/procs", Procs("400.13")}},
                {"show", "b"}, "", "b", "b/acqus: ##$SFO1 is missing"},
        Failure{"procs_without_acqus", {{"b/pdata/1/procs", Procs("400.13")}}, {"show", "b/pdata/1/procs"}, "",
                "b/pdata/1/procs", "b/pdata/1/../../acqus: cannot open: No such file or directory"},
        Failure{"not_a_number", Bruker("b", "1H", "400.13", "400.13", "400,13"), {"show", "b"}, "", "b",
                "b/pdata/1/procs: line 2: ##$SF: '400,13' is not a number"},
        Failure{"nul_in_number", Bruker("b", "1H", "400.13", std::string("400\0.13", 7), "400.13"), {"show", "b"},
                "", "b", "b/acqus: line 5: ##$SFO1: '400\\x00.13' is not a number"},
        Failure{"beyond_double", Bruker("b", "1H", "1e999", "400.13", "400.13"), {"show", "b"}, "", "b",
                "b/acqus: line 3: ##$BF1: '1e999' is beyond the range of a double"},
        Failure{"zero_frequency", Bruker("b", "1H", "400.13", "400.13", "0"), {"show", "b"}, "", "b",
                "b/pdata/1/procs: line 2: ##$SF: '0' is not a frequency of 1 Hz or more"},
        Failure{"negative_frequency", Varian("v", "H1", {"-400", "8000", "0", "0", "400"}), {"show", "v"}, "", "v",
                "v/procpar: line 5: sfrq: '-400' is not a frequency of 1 Hz or more"},
        Failure{"subnormal_frequency", Bruker("b", "1H", "400.13", "4.9e-324", "400.13"), {"show", "b"}, "", "b",
                "b/acqus: line 5: ##$SFO1: '4.9e-324' is not a frequency of 1 Hz or more"},
        Failure{"below_one_hertz", Bruker("b", "1H", "400.13", "400.13", "0.0000009"), {"show", "b"}, "", "b",
                "b/pdata/1/procs: line 2: ##$SF: '0.0000009' is not a frequency of 1 Hz or more"},
        Failure{"not_a_nucleus", Bruker("b", "off", "400.13", "400.13", "400.13"), {"show", "b"}, "", "b",
                "b/acqus: line 4: ##$NUC1: 'off' is not a nucleus"},
        Failure{"varian_not_a_nucleus", Varian("v", "H", {"400", "8000", "0", "0", "400"}), {"show", "v"}, "", "v",
                "v/procpar: line 2: tn: 'H' is not a nucleus"},
        Failure{"nucleus_not_in_table", Plus(kH1, Bruker("au", "197Au", "6.9", "6.9", "6.9")),
                {"set", "h", "au"}, kH1Line, "au", "au/acqus: line 4: ##$NUC1: 197Au has no ratio on the tms scale"},
        Failure{"nucleus_not_on_scale", Plus(kH1, Bruker("si", "29Si", "79.5", "79.5", "79.5")),
                {"set", "h", "--scale", "dss", "si"}, kH1Line, "si",
                "si/acqus: line 4: ##$NUC1: 29Si has no ratio on the dss scale"},
        Failure{"not_jcamp", {{"x.jdx", "##DATATYPE= x\n"}}, {"show", "x.jdx"}, "", "x.jdx",
                "x.jdx: line 1: not a JCAMP-DX file: it does not begin with ##TITLE="},
        Failure{"no_known_format_text", {{"x.jdx", "TITLE= x\nmore\n"}}, {"show", "x.jdx"}, "", "x.jdx",
                "x.jdx: not a data set of a known format: text beginning 'TITLE= x'"},
        Failure{"no_known_format_binary", {{"x.ft2", std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10)}},
                {"show", "x.ft2"}, "", "x.ft2",
                "x.ft2: not a data set of a known format: binary, beginning with the bytes 7f 45 4c 46 02 01 01 00"},
        Failure{"zip_archive", {{"x.zip", std::string("PK\x03\x04\x14\0\0\0\x08\0", 10)}}, {"show", "x.zip"}, "", "x.zip",
                "x.zip: looks like a ZIP archive: unpack it first"},
        Failure{"pdf_document", {{"report.pdf", "%PDF-1.7\n"}}, {"show", "report.pdf"}, "", "report.pdf",
                "report.pdf: looks like a PDF document, not a data set"},
        Failure{"jcamp_peak_table",
                {{"x.jdx", "##TITLE= p\n##DATA CLASS= PEAK TABLE\n##PEAK TABLE= (XY..XY)\n71.5, 100\n##END=\n"}},
                {"show", "x.jdx"}, "", "x.jdx", "x.jdx: line 3: ##PEAK TABLE= (XY..XY): a peak table, not a spectrum"},
        Failure{"jcamp_peak_table_class", {{"x.jdx", "##TITLE= p\n##DATA CLASS= PEAK TABLE\n##END=\n"}},
                {"show", "x.jdx"}, "", "x.jdx", "x.jdx: line 2: ##DATA CLASS= PEAK TABLE: a peak table, not a spectrum"},
        Failure{"jcamp_assignments", {{"x.jdx", "##TITLE= a\n##PEAK ASSIGNMENTS= (XYA)\n(71.5, 100, <1>)\n"}},
                {"show", "x.jdx"}, "", "x.jdx",
                "x.jdx: line 2: ##PEAK ASSIGNMENTS= (XYA): peak assignments, not a spectrum"},
        Failure{"jcamp_relaxation_series",
                {{"x.jdx", "##TITLE= t1\n##DATA TYPE= NMR RELAXATION\n##DATA CLASS= XYPOINTS\n##XUNITS= SECONDS\n"}},
                {"show", "x.jdx"}, "", "x.jdx", "x.jdx: line 3: ##DATA CLASS= XYPOINTS: points over SECONDS, not a spectrum"},
        Failure{"jcamp_infrared", {{"x.jdx", "##TITLE= ir\n##DATA TYPE= INFRARED SPECTRUM\n"}}, {"show", "x.jdx"}, "",
                "x.jdx", "x.jdx: line 2: ##DATA TYPE= INFRARED SPECTRUM: data of another kind than NMR"},
        Failure{"jcamp_link", {{"x.jdx", "##TITLE= l\n##DATA TYPE= LINK\n##BLOCKS= 2\n"}}, {"show", "x.jdx"}, "",
                "x.jdx", "x.jdx: line 2: ##DATA TYPE= LINK: blocks linked in one file; export the spectrum on its own"},
        Failure{"jcamp_shift_reference_point",
                {{"x.jdx", "##TITLE= s\n##.OBSERVE FREQUENCY= 100.6\n##.OBSERVE NUCLEUS= ^13C\n"
                           "##.SHIFT REFERENCE= (INTERNAL, TMS, 20, 0.0)\n##XUNITS= HZ\n##FIRSTX= 100\n##LASTX= 0\n"
                           "##NPOINTS= 16\n"}},
                {"show", "x.jdx"}, "", "x.jdx",
                "x.jdx: line 4: ##.SHIFT REFERENCE: the point '20' is not one of the points 1 to 16"},
        Failure{"jcamp_shift_reference_fields",
                {{"x.jdx", "##TITLE= s\n##.OBSERVE FREQUENCY= 100.6\n##.OBSERVE NUCLEUS= ^13C\n"
                           "##.SHIFT REFERENCE= (INTERNAL, TMS)\n"}},
                {"show", "x.jdx"}, "", "x.jdx",
                "x.jdx: line 4: ##.SHIFT REFERENCE: '(INTERNAL, TMS)' is not (INTERNAL or EXTERNAL, compound, point, shift)"},
        Failure{"jcamp_reference_point_without_axis",
                {{"x.dx", "##TITLE= v\n##.OBSERVE FREQUENCY= 125.69\n##.OBSERVE NUCLEUS= ^13C\n##$REFERENCEPOINT= 4273\n"}},
                {"show", "x.dx"}, "", "x.dx", "x.dx: ##XUNITS is missing"},
        Failure{"jcamp_axis_of_time",
                {{"x.dx", "##TITLE= m\n##$ORIGINAL FORMAT= JEOL Delta\n##.OBSERVE FREQUENCY= 399.78\n"
                          "##.OBSERVE NUCLEUS= ^1H\n##XUNITS= SECONDS\n"}},
                {"show", "x.dx"}, "", "x.dx", "x.dx: line 5: ##XUNITS: 'SECONDS' is not HZ or PPM"},
        Failure{"jcamp_one_point",
                {{"x.dx", "##TITLE= m\n##.OBSERVE FREQUENCY= 399.78\n##.OBSERVE NUCLEUS= ^1H\n##XUNITS= PPM\n"
                          "##FIRSTX= 5\n##LASTX= 5\n##NPOINTS= 1\n"}},
                {"show", "x.dx"}, "", "x.dx", "x.dx: line 7: ##NPOINTS: '1' is not a count of points from 2 up"},
        Failure{"jcamp_ntuples_without_nuclei",
                {{"x.jdx", "##TITLE= n\n##DATA CLASS= NTUPLES\n##.OBSERVE FREQUENCY= 600.13\n##VAR_DIM= 4, 4, 16\n"
                           "##UNITS= PPM, PPM, ARBITRARY UNITS\n"}},
                {"show", "x.jdx"}, "", "x.jdx", "x.jdx: ##.NUCLEUS is missing"},
        Failure{"jcamp_ntuples_short_list",
                {{"x.jdx", "##TITLE= n\n##NUM DIM= 2\n##.OBSERVE FREQUENCY= 600.13\n##.NUCLEUS= 13C\n"}},
                {"show", "x.jdx"}, "", "x.jdx", "x.jdx: line 4: ##.NUCLEUS: '13C' has no value 2"},
        Failure{"jeol_not_a_nucleus",
                {{"x.jdf", JeolWith("pm032220_1h_fid.jdf", "X_DOMAIN", [](char* R) { std::memcpy(R + 16, "Xenon   ", 8); })}},
                {"show", "x.jdf"}, "", "x.jdf", "x.jdf: parameter X_DOMAIN: 'Xenon' is not a nucleus"},
        Failure{"jeol_frequency_a_string",
                {{"x.jdf", JeolWith("pm032220_1h_fid.jdf", "X_FREQ", [](char* R) { R[32] = 0; })}}, {"show", "x.jdf"},
                "", "x.jdf", "x.jdf: parameter X_FREQ: value type 0 is not a number (1 integer, 2 float)"},
        Failure{"jeol_offset_in_hz",
                {{"x.jdf", JeolWith("pm032220_1h_fid.jdf", "X_OFFSET", [](char* R) { R[7] = 13; })}}, {"show", "x.jdf"},
                "", "x.jdf", "x.jdf: parameter X_OFFSET: is in Hz, not in ppm"},
        Failure{"jeol_scaled",
                {{"x.jdf", JeolWith("pm032220_1h_fid.jdf", "X_FREQ", [](char* R) { R[4] = 3; })}}, {"show", "x.jdf"}, "",
                "x.jdf", "x.jdf: parameter X_FREQ: its unit scaler is 3, not 0: a scaled value is not read"},
        Failure{"jeol_frequency_missing",
                {{"x.jdf", JeolWith("pm032220_1h_fid.jdf", "X_FREQ", [](char* R) { R[36] = 'Q'; })}}, {"show", "x.jdf"},
                "", "x.jdf", "x.jdf: parameter X_FREQ is missing"},
        Failure{"jeol_frequency_zero",
                {{"x.jdf", JeolWith("pm032220_1h_fid.jdf", "X_FREQ", [](char* R) { PutDouble(R + 16, 0); })}},
                {"show", "x.jdf"}, "", "x.jdf", "x.jdf: parameter X_FREQ: 0 Hz is not a frequency above 0"},
        Failure{"jeol_frequency_not_finite",
                {{"x.jdf", JeolWith("pm032220_1h_fid.jdf", "X_FREQ", [](char* R) { PutDouble(R + 16, std::nan("")); })}},
                {"show", "x.jdf"}, "", "x.jdf", "x.jdf: parameter X_FREQ: nan is not a finite number"},
        Failure{"jeol_carrier_below_zero",
                {{"x.jdf", JeolWith("pm032220_1h_fid.jdf", "X_OFFSET", [](char* R) { PutDouble(R + 16, -2e6); })}},
                {"show", "x.jdf"}, "", "x.jdf",
                "x.jdf: parameter X_FREQ and X_OFFSET: 399782198.37825 Hz and -2000000 ppm put the carrier at "
                "-399.78219837825003 MHz, not at a finite frequency above 0"},
        Failure{"jeol_cut", {{"x.jdf", JeolWith("pm032220_1h_fid.jdf", "X_FREQ", [](char*) {}).substr(0, 5000)}},
                {"show", "x.jdf"}, "", "x.jdf",
                "x.jdf: header: the parameter section (bytes 1360 to 13024) ends beyond the end of the file (5000 bytes)"},
        Failure{"no_known_format_empty", {{"x.dx", ""}}, {"show", "x.dx"}, "", "x.dx",
                "x.dx: not a data set of a known format: an empty file"},
        Failure{"empty_acqus", {{"b/acqus", ""}, {"b/pdata/1/procs", Procs("1")}}, {"show", "b"}, "", "b",
                "b/acqus: not a JCAMP-DX file: it holds no ##TITLE="},
        Failure{"not_procpar", {{"v/procpar", "##TITLE= x\n"}}, {"show", "v"}, "", "v",
                "v/procpar: line 1: not a procpar file: a parameter's header line has 11 fields"},
        Failure{"jcamp_missing_zero",
                {{"x.dx", "##TITLE= x\n##.OBSERVE FREQUENCY= 100.6\n##.OBSERVE NUCLEUS= ^13C\n"}}, {"show", "x.dx"},
                "", "x.dx",
                "x.dx: no label gives the frequency of 0 ppm: ##$SF, ##$OFFSET, ##$REFERENCEPOINT, ##.SHIFT REFERENCE or "
                "an axis in PPM"},
        Failure{"folder_of_nothing", {{"d/readme", "x"}}, {"show", "d"}, "", "d",
                "d: is a folder without acqus, procs or procpar"},
        Failure{"no_file", {}, {"show", "none.jdx"}, "", "none.jdx", "none.jdx: cannot open: No such file or directory"},
        Failure{"not_regular", {}, {"show", "/dev/null"}, "", "/dev/null", "/dev/null: is not a regular file"},
        Failure{"shift_overflows", Bruker("b", "1H", "400", "1e300", "0.000001"), {"show", "b"}, "", "b",
                "b: overflow: the shift is beyond the range of a double"},
        Failure{"new_shift_overflows", Plus(kH1, Varian("v", "C13", {"1e305", "8000", "0", "0", "100"})),
                {"set", "h", "v"}, kH1Line, "v", "v: overflow: the shift is beyond the range of a double"},
        Failure{"rfl_overflows", Plus(kH1, Varian("v", "C13", {"100.6", "1.5e308", "0", "1.5e308", "100.6127"})),
                {"set", "h", "v"}, kH1Line, "v", "v: overflow: rfl is beyond the range of a double"},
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
                "v/procpar: line 20: temp: -300 °C is no temperature of liquid water"},
        Failure{"bruker_2d_missing_key", Bruker2d("##TITLE= Parameter file\n##$NUC1= <13C>\n##$SFO1= 100.6\n##$TD= 128\n"),
                {"show", "h2d"}, "", "h2d", "h2d/acqu2s: ##$BF1 is missing"},
        Failure{"bruker_2d_missing_td", Bruker2d(Acqus("13C", "100.6", "100.6")), {"show", "h2d"}, "", "h2d",
                "h2d/acqu2s: ##$TD is missing"},
        Failure{"bruker_2d_missing_proc2s", Bruker2d(Acqus("13C", "100.6", "100.6", "##$TD= 128\n"), ""),
                {"show", "h2d"}, "", "h2d", "h2d/pdata/1/proc2s: cannot open: No such file or directory"},
        Failure{"bruker_2d_not_a_frequency", Bruker2d(Acqus("13C", "100.6", "100.6", "##$TD= 128\n"), Procs("-1")),
                {"show", "h2d"}, "", "h2d", "h2d/pdata/1/proc2s: line 2: ##$SF: '-1' is not a frequency of 1 Hz or more"},
        Failure{"bruker_parmode", Bruker2d(Acqus("13C", "100.6", "100.6", "##$TD= 128\n"), Procs("100.6"), "3"),
                {"show", "h2d"}, "", "h2d", "h2d/acqus: line 6: ##$PARMODE: '3' is not 0, 1 or 2 (1D, 2D, 3D)"},
        Failure{"bruker_2d_shift_overflows", Bruker2d(Acqus("13C", "0.000001", "1e300", "##$TD= 128\n"), Procs("0.000001")),
                {"show", "h2d"}, "", "h2d", "h2d: dimension F1: overflow: the shift is beyond the range of a double"},
        Failure{"varian_2d_missing_key", Varian2d(Real("reffrq1", "100.6") + Real("sw1", "2000") + Real("rfp1", "0") +
                                                  String("refsource1", "dfrq")),
                {"show", "v"}, "", "v", "v/procpar: rfl1 is missing"},
        Failure{"varian_refsource", Varian2d(kIndirect + String("refsource1", "tof")), {"show", "v"}, "", "v",
                "v/procpar: line 41: refsource1: 'tof' names no channel (sfrq, dfrq, dfrq2, dfrq3)"},
        Failure{"varian_no_channel", Varian2d(kIndirect), {"show", "v"}, "", "v",
                "v/procpar: refsource1 and axis are missing"},
        Failure{"varian_axis", Varian2d(kIndirect + String("axis", "ph")), {"show", "v"}, "", "v",
                "v/procpar: line 41: axis: 'ph' names no channel for dimension 1 (p, d, 2, 3)"},
        Failure{"nmrpipe_label", PipeFile(Hsqc().Label(18, "ID")), {"show", "x.ft2"}, "", "x.ft2",
                "x.ft2: dimension Y: FDF1LABEL 'ID' names no nucleus: give --nucleus Y=NUCLEUS"},
        Failure{"nmrpipe_dimension_count", PipeFile(Hsqc().Set(9, 5)), {"show", "x.ft2"}, "", "x.ft2",
                "x.ft2: FDDIMCOUNT: '5' is not a whole number from 1 to 4"},
        Failure{"nmrpipe_dimension_order", PipeFile(Hsqc().Set(25, 2)), {"show", "x.ft2"}, "", "x.ft2",
                "x.ft2: FDDIMORDER2: F2 is no dimension of its own in a spectrum of 2"},
        Failure{"nmrpipe_dimension_beyond", PipeFile(Hsqc().Set(25, 3)), {"show", "x.ft2"}, "", "x.ft2",
                "x.ft2: FDDIMORDER2: F3 is no dimension of its own in a spectrum of 2"},
        Failure{"nmrpipe_obs", PipeFile(Hsqc().Set(218, 0)), {"show", "x.ft2"}, "", "x.ft2",
                "x.ft2: dimension Y: FDF1OBS: '0' is not a frequency of 1 Hz or more"},
        Failure{"nmrpipe_car", PipeFile(Hsqc().Set(66, 2e6f)), {"show", "x.ft2"}, "", "x.ft2",
                "x.ft2: dimension X: FDF2CAR: '2000000' puts 0 ppm at -800.1338 MHz, not above 0"},
        Failure{"nmrpipe_nan", PipeFile(Hsqc().Set(100, std::numeric_limits<float>::quiet_NaN())),
                {"show", "x.ft2"}, "", "x.ft2", "x.ft2: dimension X: FDF2SW: 'nan' is not a number"},
        Failure{"nmrpipe_short", PipeFile(Hsqc().Cut(2047)), {"show", "x.ft2"}, "", "x.ft2",
                "x.ft2: not an NMRPipe file: it does not begin with a 2048-byte header whose FDFLTORDER is 2.345"},
        Failure{"nmrpipe_no_temperature", PipeFile(Hsqc()), {"set", "x.ft2", "--water-at"}, "", "x.ft2",
                "x.ft2: the temperature (NMRPipe keeps none) is missing; give the temperature as --water-at T"},
        Failure{"plane_pattern", {}, {"show", "x%s.ft3"}, "", "x%s.ft3",
                "x%s.ft3: a plane series names its planes with one %d or %0Nd"},
        Failure{"plane_missing", {{"p002.ft3", Hsqc().Bytes()}}, {"show", "p%03d.ft3"}, "", "p%03d.ft3",
                "p001.ft3: cannot open: No such file or directory"}),
    [](const ::testing::TestParamInfo<Failure>& Info) { return std::string(Info.param.Name); });

// A file over 16 MB is refused before it is read; one of 16 MB exactly is read.
TEST(DataSets, RefusesFilesOverSixteenMegabytes) {
  const Folder Data;
  // (16 << 20) + 1 = 16777217 bytes, one byte over the limit.
  Data.WriteSparse("big.jdx", (off_t{16} << 20) + 1, "##TITLE= x\n");
  // 16777216 bytes, exactly the limit.
  Data.WriteSparse("limit.jdx", off_t{16} << 20, "##TITLE= x\n");
  const Outcome Got = RunIn(Data.Path(), {"show", "big.jdx", "limit.jdx"});
  // The first file is refused by its size. The second is read and only fails later, on a label it
  // lacks.
  EXPECT_EQ(Got.Output, "big.jdx" + kErrorColumns + "big.jdx: is larger than 16 MB\n" + "limit.jdx" + kErrorColumns +
                            "limit.jdx: ##.OBSERVE NUCLEUS is missing\n");
  EXPECT_EQ(Got.ExitStatus, kExitFailure);
}

// A loop of symbolic links is named as such, the path itself or a file of a folder.
TEST(DataSets, LoopOfSymbolicLinksSaysSo) {
  const Folder Data;
  Data.Write("d/readme", "x");
  // a and b point at each other. Inside d, acqus points at loop and loop at acqus; the relative
  // targets are resolved within d.
  for (const auto& [Link, Target] : {std::pair<std::string, std::string>{"a", "b"}, {"b", "a"}, {"d/acqus", "loop"},
                                     {"d/loop", "acqus"}})
    ASSERT_EQ(symlink(Target.c_str(), (Data.Path() + "/" + Link).c_str()), 0) << Link;
  // show goes on past a's error to d.
  const Outcome Got = RunIn(Data.Path(), {"show", "a", "d"});
  // For d the message names d/acqus, the file within the folder where the loop was met.
  EXPECT_EQ(Got.Output, "a" + kErrorColumns + "a: is a loop of symbolic links\n" + "d" + kErrorColumns +
                            "d/acqus: is a loop of symbolic links\n");
  EXPECT_EQ(Got.ExitStatus, kExitFailure);
}

// A FIFO is refused at once rather than waited on for a writer.
TEST(DataSets, RefusesFifoWithoutWaiting) {
  const Folder Data;
  // A FIFO with no writer; opening it for reading the usual way would block.
  ASSERT_EQ(mkfifo((Data.Path() + "/fifo.jdx").c_str(), 0600), 0);
  const Outcome Got = RunIn(Data.Path(), {"show", "fifo.jdx"});
  // Refused, like /dev/null, as not a regular file.
  EXPECT_EQ(Got.Output, "fifo.jdx" + kErrorColumns + "fifo.jdx: is not a regular file\n");
  EXPECT_EQ(Got.ExitStatus, kExitFailure);
}

// Data sets from another spectrometer than the reference's are refused: our samples at
// 600 MHz (bruker_h1, bruker_c13, bruker_n15) and at 800 MHz (bruker_hsqc_n15,
// nmrpipe_hsqc_le.ft2). A target with 1H is judged by its 1H 0 ppm, one without by
// each dimension's; on one spectrometer the same data sets give their values.
TEST(DataSets, RefusesDataSetsOfAnotherSpectrometer) {
  const std::string Apart = " MHz: the data sets seem to come from different spectrometers";
  // The 600 MHz reference bruker_h1, two 800 MHz targets, then a 600 MHz target.
  const Outcome From600 = RunIn(kSamples, {"set", "bruker_h1", "bruker_hsqc_n15", "nmrpipe_hsqc_le.ft2", "bruker_c13"});
  const std::string Hsqc = "bruker_hsqc_n15: dimension F2: the reference puts 0 ppm of 1H at 600.129994100 MHz, "
                           "the data set at 800.130012300" + Apart;
  const std::string Pipe = "nmrpipe_hsqc_le.ft2: dimension X: the reference puts 0 ppm of 1H at 600.129994100 MHz, "
                           "the data set at 800.130039371" + Apart;
  const std::vector<std::string> Lines = Split(From600.Output, '\n');
  // The reference line, two error lines and bruker_c13's line.
  ASSERT_EQ(Lines.size(), 4u) << From600.Output;
  EXPECT_EQ(Lines[0], Split(kBrukerH1, '\n')[0]);
  EXPECT_EQ(Lines[1], "bruker_hsqc_n15" + kErrorColumns + Hsqc);
  EXPECT_EQ(Lines[2], "nmrpipe_hsqc_le.ft2" + kErrorColumns + Pipe);
  // The 13C target after the errors is still processed; only the start of its line is checked.
  EXPECT_TRUE(Lines[3].starts_with("bruker_c13\tBruker\tF1\t13C\t")) << Lines[3];
  // Both refusals reach the error stream, in order.
  EXPECT_EQ(From600.Errors, "lorvanta-ref: " + Hsqc + "\nlorvanta-ref: " + Pipe + "\n");
  EXPECT_EQ(From600.ExitStatus, kExitFailure);

  // An 800 MHz reference, the float32-header HSQC from the same spectrometer, and a 600 MHz 15N
  // target without 1H.
  const Outcome From800 = RunIn(kSamples, {"set", "bruker_hsqc_n15", "nmrpipe_hsqc_le.ft2", "bruker_n15"});
  const std::vector<std::string> Lines800 = Split(From800.Output, '\n');
  ASSERT_EQ(Lines800.size(), 5u) << From800.Output;
  // The .ft2 file's X line takes the reference's 1H 0 ppm, not the 800.130039371 its own CAR
  // gives.
  EXPECT_EQ(Split(Lines800[2], '\t')[5], "800.130012300");  // the reference's 1H 0 ppm
  EXPECT_EQ(Split(Lines800[3], '\t')[3], "15N");
  // bruker_n15 has no 1H dimension, so it is judged by its 15N 0 ppm: 800.1300123 * 0.10136767 =
  // 81.107315 MHz on tms, against its own 60.8106.
  EXPECT_EQ(Lines800[4], "bruker_n15" + kErrorColumns +
                             "bruker_n15: the reference puts 0 ppm of 15N at 81.1073150439 MHz, the data set at "
                             "60.8106000000" + Apart);
  EXPECT_EQ(From800.ExitStatus, kExitFailure);

  // Without the 600 MHz target, the same two data sets give their lines and succeed.
  const Outcome One = RunIn(kSamples, {"set", "bruker_hsqc_n15", "nmrpipe_hsqc_le.ft2"});
  EXPECT_EQ(One.Errors, "");
  EXPECT_EQ(One.ExitStatus, kExitSuccess);
  // The reference's two lines and the target's two.
  EXPECT_EQ(Split(One.Output, '\n').size(), 4u);
}

// The bounds of one spectrometer: 50 ppm of the 1H 0 ppm; for a target without 1H,
// 50 ppm plus its nucleus's spread between the scales, 15N: 50 + 380.47 = 430.47 ppm.
// The reference puts 0 ppm of 1H at 400.13 MHz, of 15N (nitromethane) at
// 400.13 * 0.10136767 = 40.5602457971 MHz.
struct Bound {
  const char* Name;
  // The target's files, always in folder t.
  Files Target;
  // Whether set must refuse the target as coming from another spectrometer.
  bool Refused;
};

void PrintTo(const Bound& C, std::ostream* Out) { *Out << C.Name; }

// The test class only carries the Bound parameter.
class OneSpectrometer : public ::testing::TestWithParam<Bound> {};

TEST_P(OneSpectrometer, HoldsWithinItsBound) {
  const Folder Data;
  // The reference h: 1H with BF1, SFO1 and SF all 400.13 MHz.
  WriteAll(Data, {Bruker("h", "1H", "400.13", "400.13", "400.13"), GetParam().Target});
  const Outcome Got = RunIn(Data.Path(), {"set", "h", "t"});
  // The output goes into the failure message, since a refused case prints its reason there.
  EXPECT_EQ(Got.ExitStatus, GetParam().Refused ? kExitFailure : kExitSuccess) << Got.Output;
  // The refusal text appears in standard output exactly when a refusal is expected.
  EXPECT_EQ(Got.Output.find("seem to come from different spectrometers") != std::string::npos, GetParam().Refused);
}

// hydrogen_49_ppm's SF lies 49 * 400.13 = 19606.37 Hz above 400.13 MHz, and hydrogen_51_ppm's lies
// 51 * 400.13 = 20406.63 Hz above it. nitrogen_429_ppm's SF is 40.5602457971 * (1 - 429 * 10^-6)
// MHz, inside 430.47 ppm.
INSTANTIATE_TEST_SUITE_P(
    Ref, OneSpectrometer,
    ::testing::Values(Bound{"hydrogen_49_ppm", Bruker("t", "1H", "400.13", "400.13", "400.14960637"), false},
                      Bound{"hydrogen_51_ppm", Bruker("t", "1H", "400.13", "400.13", "400.15040663"), true},
                      Bound{"hydrogen_51_ppm_below", Bruker("t", "1H", "400.13", "400.13", "400.1095936"), true},
                      Bound{"nitrogen_429_ppm", Bruker("t", "15N", "40.5428", "40.5428", "40.5428454517"), false},
                      Bound{"nitrogen_432_ppm", Bruker("t", "15N", "40.5427", "40.5427", "40.542744051"), true}),
    [](const ::testing::TestParamInfo<Bound>& Info) { return std::string(Info.param.Name); });

// One data set that fails does not stop the others; a reference that fails stops set.
TEST(DataSets, OthersGoOn) {
  // A missing path between two good ones: all three lines come out, in order.
  const Outcome Shown = RunIn(kSamples, {"show", "bruker_h1", "none", "jcamp_c13.jdx"});
  EXPECT_EQ(Shown.Output, kBrukerH1 + "none" + kErrorColumns + "none: cannot open: No such file or directory\n" +
                              "jcamp_c13.jdx\tJCAMP-DX (TopSpin)\tF1\t13C\t150.908737900\t150.902400000\t42.0000\tSR=0.000\n");
  // Only the failure reaches the error stream.
  EXPECT_EQ(Shown.Errors, "lorvanta-ref: none: cannot open: No such file or directory\n");
  // One failure is enough to give the failure status.
  EXPECT_EQ(Shown.ExitStatus, kExitFailure);

  // The reference's lines stand once, though its folder is among the PATHs too.
  const Outcome Set = RunIn(kSamples, {"set", "bruker_h1", "none", "bruker_h1", "bruker_h1/", "./bruker_h1"});
  // bruker_h1, bruker_h1/ and ./bruker_h1 all name the reference folder and print nothing more;
  // none's error line stands after the reference's line.
  EXPECT_EQ(Set.Output, kBrukerH1 + "none" + kErrorColumns + "none: cannot open: No such file or directory\n");
  EXPECT_EQ(Set.ExitStatus, kExitFailure);

  // When the reference cannot be read, its error line is all the output, and bruker_h1 is never
  // shown.
  const Outcome NoReference = RunIn(kSamples, {"set", "none", "bruker_h1"});
  EXPECT_EQ(NoReference.Output, "none" + kErrorColumns + "none: cannot open: No such file or directory\n");
  EXPECT_EQ(NoReference.ExitStatus, kExitFailure);
}

struct UsageCase {
  const char* Name;
  std::vector<std::string> Arguments;
  // The message after the program's name, before the help hint.
  std::string Message;
};

void PrintTo(const UsageCase& C, std::ostream* Out) { *Out << C.Name; }

// The test class only carries the UsageCase parameter.
class DataSetUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(DataSetUsage, SaysWhatDoesNotFit) {
  const Outcome Got = RunIn(kSamples, GetParam().Arguments);
  // A usage error prints nothing on standard output.
  EXPECT_EQ(Got.Output, "");
  // The message, then a line that points to --help.
  EXPECT_EQ(Got.Errors, "lorvanta-ref: " + GetParam().Message + "\nTry 'lorvanta-ref --help'.\n");
  // A status of its own, distinct from kExitFailure.
  EXPECT_EQ(Got.ExitStatus, kExitUsage);
}

// The cases cover the order of options and paths, A B C that are too few or not frequencies, two
// references at once, unknown or valueless options, kelvin temperatures too cold for liquid water,
// and malformed --nucleus values. In set_option_first, an option before the reference counts as a
// missing reference.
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
        UsageCase{"set_carrier_subnormal", {"set", "bruker_h1", "5e-324", "0", "0", "bruker_c13"},
                  "set: A '5e-324' is not a frequency of 1 Hz or more"},
        UsageCase{"set_carrier_negative", {"set", "bruker_h1", "-600.13", "0", "0", "bruker_c13"},
                  "set: A '-600.13' is not a frequency of 1 Hz or more"},
        UsageCase{"set_two_references", {"set", "bruker_h1", "600.13", "0", "0", "--water-at", "25C"},
                  "set: A B C and --water-at name two references; give one"},
        UsageCase{"set_water_tms", {"set", "bruker_h1", "--water-at", "--scale", "tms"},
                  "set: --water-at gives the shift of water on the dss scale, not on tms"},
        UsageCase{"set_scale", {"set", "bruker_h1", "--scale", "DSS"},
                  "set: unknown scale 'DSS'; the scales are tms and dss"},
        UsageCase{"set_scale_alone", {"set", "bruker_h1", "--scale"}, "set: --scale needs tms or dss"},
        UsageCase{"set_option", {"set", "bruker_h1", "--dry-run", "bruker_c13"}, "set: unknown option '--dry-run'"},
        UsageCase{"write_nothing", {"set", "bruker_h1", "--write"}, "set: --write needs the PATHs to write"},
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
                  "set: --water-formula chooses the formula of --water-at; give both"},
        UsageCase{"nucleus_alone", {"show", "--nucleus"}, "show: --nucleus needs DIM=NUCLEUS, such as Y=15N"},
        UsageCase{"nucleus_without_equals", {"show", "--nucleus", "Y15N", "x"},
                  "show: --nucleus 'Y15N' is not DIM=NUCLEUS, such as Y=15N"},
        UsageCase{"nucleus_not_one", {"set", "bruker_h1", "--nucleus", "Y=N", "x"},
                  "set: --nucleus 'Y=N' is not DIM=NUCLEUS, such as Y=15N"},
        UsageCase{"nucleus_without_dimension", {"show", "--nucleus", "=15N", "x"},
                  "show: --nucleus '=15N' is not DIM=NUCLEUS, such as Y=15N"},
        UsageCase{"nucleus_twice", {"show", "--nucleus", "Y=15N", "--nucleus", "Y=13C", "x"},
                  "show: --nucleus names the dimension 'Y' twice"}),
    [](const ::testing::TestParamInfo<UsageCase>& Info) { return std::string(Info.param.Name); });

// Which dimensions a data set has: a Bruker indirect dimension that steps a series is
// left out (TD 1 or less, FnMODE undefined, or the list of a series beside the last
// one); a Varian indirect dimension has ni > 1 (ni2 > 1) and the channel refsourceN or
// the letter of axis names.
struct Structure {
  const char* Name;
  Files Written;
  // The path given to show, relative to the test's folder.
  std::string Path;
  std::vector<std::string> Dimensions;  // "name nucleus carrier" of each line
};

void PrintTo(const Structure& C, std::ostream* Out) { *Out << C.Name; }

// The test class only carries the Structure parameter.
class DimensionsOf : public ::testing::TestWithParam<Structure> {};

// Runs show on one written data set and compares the dimension, nucleus and carrier of each line
// with the expected list.
TEST_P(DimensionsOf, ListsTheRealOnes) {
  const Structure& Case = GetParam();
  const Folder Data;
  WriteAll(Data, {Case.Written});
  const Outcome Got = RunIn(Data.Path(), {"show", Case.Path});
  EXPECT_EQ(Got.ExitStatus, kExitSuccess) << Got.Errors;
  std::vector<std::string> Dimensions;
  // Each output line must be a full data line; its dimension, nucleus and carrier are kept.
  for (const std::string& Line : Split(Got.Output, '\n')) {
    const std::vector<std::string> Fields = Split(Line, '\t');
    ASSERT_EQ(Fields.size(), 8u) << Line;
    Dimensions.push_back(Fields[2] + " " + Fields[3] + " " + Fields[4]);
  }
  // The expected dimensions, in order, and no others.
  EXPECT_EQ(Dimensions, Case.Dimensions);
}

// A Bruker data set in folder b: acqus 1H at 400.13 MHz, then per indirect dimension
// its nucleus, BF1 = SFO1 = SF, and the extra lines of its acquNs (TD, FnMODE).
Files BrukerNd(const std::vector<std::pair<std::string, std::string>>& Indirect,
               const std::vector<std::string>& Extra, const Files& Beside = {}) {
  // PARMODE is the count of indirect dimensions: 1 for a 2D, 2 for a 3D.
  Files Written{{"b/acqus", Acqus("1H", "400.13", "400.13", "##$PARMODE= " + std::to_string(Indirect.size()) + "\n")},
                {"b/pdata/1/procs", Procs("400.13")}};
  for (std::size_t I = 0; I < Indirect.size(); ++I) {
    const std::string N = std::to_string(I + 2);
    const auto& [Nucleus, Frequency] = Indirect[I];
    // BF1 and SFO1 are both Frequency. Extra[I] adds that dimension's TD or FnMODE, so Extra needs
    // an entry for every indirect dimension.
    Written.emplace_back("b/acqu" + N + "s", Acqus(Nucleus, Frequency, Frequency, Extra[I]));
    Written.emplace_back("b/pdata/1/proc" + N + "s", Procs(Frequency));
  }
  // Extra files, such as difflist or vclist, beside acqus.
  Written.insert(Written.end(), Beside.begin(), Beside.end());
  return Written;
}

// The 13C and 15N indirect dimensions used below, each nucleus with its frequency in MHz.
const std::pair<std::string, std::string> kC13{"13C", "100.6"}, kN15{"15N", "40.5"};
const std::string kTd64 = "##$TD= 64\n";
// The lines a 3D procpar should give: direct 1H, then 1 as 13C and 2 as 15N.
const std::vector<std::string> kVarianC13N15 =
    Split("direct 1H 400.000000000\n1 13C 100.600000000\n2 15N 40.5000000000", '\n');

// reffrqN, swN, rflN and rfpN for one indirect dimension, each time with sw 2000, rfl 1000 and rfp
// 0.
std::string VarianIndirect(const std::string& Suffix, const std::string& Frequency) {
  return Real("reffrq" + Suffix, Frequency) + Real("sw" + Suffix, "2000") + Real("rfl" + Suffix, "1000") +
         Real("rfp" + Suffix, "0");
}

// Two indirect dimensions, ni 64 and ni2, with 13C on dfrq and 15N on dfrq2. Channels follows and
// says which channel each dimension uses.
Files Varian3d(const std::string& Channels, const std::string& Ni2 = "32") {
  return Varian("v", "H1", kVarianH1,
                Real("ni", "64") + Real("ni2", Ni2) + Real("dfrq", "100.6") + String("dn", "C13") +
                    Real("dfrq2", "40.5") + String("dn2", "N15") + VarianIndirect("1", "100.6") +
                    VarianIndirect("2", "40.5") + Channels);
}

// bruker_3d_series_first drops F2 (TD 1) and keeps the 3D names F3 and F1. varian_homonuclear,
// with ni2 1 and axis ppd, keeps only dimension 1, read as 1H. varian_refsource_before_axis gives
// the same lines as refsource alone, though its axis says ppp.
INSTANTIATE_TEST_SUITE_P(
    Ref, DimensionsOf,
    ::testing::Values(
        Structure{"bruker_2d", BrukerNd({kC13}, {kTd64}), "b", {"F2 1H 400.130000000", "F1 13C 100.600000000"}},
        Structure{"bruker_td_1", BrukerNd({kC13}, {"##$TD= 1\n"}), "b", {"F2 1H 400.130000000"}},
        Structure{"bruker_fnmode_undefined", BrukerNd({kC13}, {kTd64 + "##$FnMODE= 0\n"}), "b",
                  {"F2 1H 400.130000000"}},
        Structure{"bruker_fnmode_defined", BrukerNd({kC13}, {kTd64 + "##$FnMODE= 1\n"}), "b",
                  {"F2 1H 400.130000000", "F1 13C 100.600000000"}},
        Structure{"bruker_difflist", BrukerNd({kC13}, {kTd64}, {{"b/difflist", "0.05\n0.1\n"}}), "b",
                  {"F2 1H 400.130000000"}},
        Structure{"bruker_3d", BrukerNd({kN15, kC13}, {kTd64, kTd64}), "b",
                  {"F3 1H 400.130000000", "F2 15N 40.5000000000", "F1 13C 100.600000000"}},
        Structure{"bruker_3d_series_last", BrukerNd({kN15, kC13}, {kTd64, kTd64}, {{"b/vclist", "1\n2\n"}}), "b",
                  {"F3 1H 400.130000000", "F2 15N 40.5000000000"}},
        Structure{"bruker_3d_series_first", BrukerNd({kN15, kC13}, {"##$TD= 1\n", kTd64}), "b",
                  {"F3 1H 400.130000000", "F1 13C 100.600000000"}},
        Structure{"varian_axis_letters", Varian3d(String("axis", "pd2")), "v", kVarianC13N15},
        Structure{"varian_refsource", Varian3d(String("refsource1", "dfrq") + String("refsource2", "dfrq2")), "v",
                  kVarianC13N15},
        Structure{"varian_refsource_before_axis", Varian3d(String("axis", "ppp") + String("refsource1", "dfrq") +
                                                           String("refsource2", "dfrq2")),
                  "v", kVarianC13N15},
        Structure{"varian_homonuclear", Varian3d(String("axis", "ppd"), "1"), "v",
                  {"direct 1H 400.000000000", "1 1H 400.000000000"}},
        Structure{"varian_1d", Varian("v", "H1", kVarianH1, Real("ni", "1")), "v", {"direct 1H 400.000000000"}}),
    [](const ::testing::TestParamInfo<Structure>& Info) { return std::string(Info.param.Name); });

// set writes nothing: the files are as they were, byte for byte.
TEST(DataSets, SetWritesNoFile) {
  // kH1 as reference and a 13C data set c with BF1 = SF, so SR 0, and its carrier below 0 ppm.
  const Folder Data;
  WriteAll(Data, {kH1, Bruker("c", "13C", "100.6127", "100.6", "100.6127")});
  // Maps the path of each regular file in the whole tree to its bytes.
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
  // A full set run with A B C and a target.
  EXPECT_EQ(RunIn(Data.Path(), {"set", "h", "400.13", "0", "4.7", "c"}).ExitStatus, kExitSuccess);
  // Same paths and same bytes: no regular file was added, removed or changed.
  EXPECT_EQ(Snapshot(), Before);
}

}  // namespace
}  // namespace lorvanta::ref
