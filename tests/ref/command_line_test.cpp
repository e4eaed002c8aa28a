// The real lorvanta-ref executable: its output, its messages and its exit status for
// the window's examples, indirect referencing, every failure, and batch input.

#include "ref/command_line.h"

#include <dirent.h>
#include <gmpxx.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "lorvanta_version.h"
#include "ref/data_sets/exact_decimal.h"
#include "run_program.h"

namespace lorvanta::ref {
namespace {

using lorvanta::testing::Invocation;
using lorvanta::testing::Outcome;
using lorvanta::testing::RunProgram;
using namespace std::string_literals;

// Runs the built lorvanta-ref executable, whose path the build supplies as LORVANTA_REF_PROGRAM,
// and compares its standard output, standard error and exit status with expected values. Most rows
// are Case values made by Result, Failure and Usage, all run by the one parameterized Program test
// under a C.UTF-8 locale. Other tests check the help's layout, the tms list, frequencies against
// exact products in GMP rationals, a comma locale, unwritable and unreadable streams,
// address-space limits, and that no file appears. Each run is its own process, so the tests share
// only the constants at the top and the temporary directories they make and remove.
const std::string kProgram = LORVANTA_REF_PROGRAM;
// C.UTF-8 has '.' as its decimal separator, so every expected number below is written with a
// point; CommaLocale passes its own environment instead of this one.
const std::vector<std::string> kDotLocale{"LC_ALL=C.UTF-8"};

// Runs the program under test with Call's arguments, input, environment and paths; the Outcome
// carries what it wrote on both streams and how it exited.
Outcome RunRef(const Invocation& Call) { return RunProgram(kProgram, Call); }

// The source column expected for the dss rows of 1H, 13C and 15N in the List case; 19F and 31P
// carry kMarkley instead.
const std::string kDssSource =
    "IUPAC 2008: Harris et al., Pure Appl. Chem. 80, 59-84, after Markley et al., J. Biomol. NMR 12, 1-23 (1998)";
const std::string kMarkley = "Markley et al., J. Biomol. NMR 12, 1-23 (1998)";

// The nuclei of Table 1 of the IUPAC 2001 recommendations, in its order.
std::string TmsNuclei() {
  // Expected inside the nucleus_on_no_scale message, compared byte for byte, so the order and
  // single blanks here must match what the program prints for the tms scale.
  return "1H 2H 3H 3He 6Li 7Li 9Be 10B 11B 13C 14N 15N 17O 19F 21Ne 23Na 25Mg 27Al 29Si 31P 33S 35Cl 37Cl 39K 40K "
         "41K 43Ca 45Sc 47Ti 49Ti 50V 51V 53Cr 55Mn 57Fe 59Co 61Ni 63Cu 65Cu 67Zn 69Ga 71Ga 73Ge 75As 77Se 79Br 81Br "
         "83Kr 85Rb 87Rb 87Sr 89Y 91Zr 93Nb 95Mo 97Mo 99Ru 99Tc 101Ru 103Rh 105Pd 107Ag 109Ag 111Cd 113Cd 113In "
         "115In 115Sn 117Sn 119Sn 121Sb 123Sb 123Te 125Te 127I 129Xe 131Xe 133Cs 135Ba 137Ba 138La 139La 171Yb "
         "181Ta 183W 185Re 187Os 187Re 189Os 195Pt 199Hg 201Hg 203Tl 205Tl 207Pb 209Bi 235U";
}

// A positive value from 10^-4 up to 10^12 with 12 significant digits, rounded to
// nearest, trailing zeros kept: as xi writes a frequency.
std::string TwelveDigits(const mpq_class& Value) {
  // The two loops find the power of ten just at or below Value: the first climbs while ten times
  // Power still fits, the second falls for values below 1. For 86.0150818192, Power climbs to 10
  // and stops since 100 > 86, so Exponent is 1.
  int Exponent = 0;  // 10^Exponent <= Value < 10^(Exponent + 1)
  mpq_class Power = 1;
  while (Power * 10 <= Value) Power *= 10, ++Exponent;
  while (Power > Value) Power /= 10, --Exponent;
  // Scaled lies in [1, 10); eleven factors of ten give it twelve digits before the point, e.g.
  // 8.60150818192 becomes 860150818192.
  mpq_class Scaled = Value / Power;
  for (int Digit = 0; Digit < 11; ++Digit) Scaled *= 10;
  // Rounds half up for a positive rational n/d: (2n + d) / (2d) is n/d + 1/2, and the integer
  // division truncates it. For 123.5 this gives (247 + 1) / 2 = 124.
  const mpz_class Digits = (Scaled.get_num() * 2 + Scaled.get_den()) / (Scaled.get_den() * 2);
  std::string Text = Digits.get_str();
  // A value such as 9.9999999999996 rounds to 10^12, thirteen digits; one zero is dropped and the
  // exponent raised, so the text keeps exactly twelve digits.
  if (Text.size() > 12) {  // rounded up to the next power of ten
    Text.pop_back();
    ++Exponent;
  }
  // Below 1 the text is "0.", then -Exponent - 1 zeros, then all twelve digits: Exponent -2 gives
  // "0.0" followed by the digits, trailing zeros included.
  if (Exponent < 0) return "0." + std::string(static_cast<std::size_t>(-Exponent - 1), '0') + Text;
  // For Exponent 0 to 10 the point goes after Exponent + 1 digits ("86.0150818192" for Exponent
  // 1); for Exponent 11 all twelve digits are whole and no point is written.
  if (Exponent < 11) Text.insert(static_cast<std::size_t>(Exponent) + 1, ".");
  return Text;
}

// Concatenates Text Times times; zero or a negative count gives an empty string. Used to build
// texts of many multibyte characters.
std::string Repeated(std::string_view Text, int Times) {
  std::string Result;
  for (int Time = 0; Time < Times; ++Time) Result += Text;
  return Result;
}

// One run: its arguments and standard input, and the exact output, errors and exit status it must
// give. Result, Failure and Usage leave Input empty.
struct Case {
  const char* Name;
  std::vector<std::string> Arguments;
  std::string Input;
  std::string Output;
  std::string Errors;
  // One of kExitSuccess, kExitFailure or kExitUsage.
  int ExitStatus;
};

// Lets GoogleTest name a failing parameter by its Name instead of dumping the whole struct, whose
// strings may hold raw bytes.
void PrintTo(const Case& C, std::ostream* Out) { *Out << C.Name; }

// The suffix of each test's name; GoogleTest requires it to be unique within an instantiation and
// made of letters, digits and underscores.
std::string NameOf(const ::testing::TestParamInfo<Case>& Info) { return Info.param.Name; }

// EXPECT rather than ASSERT, so a wrong run reports every one of the three that differ.
void ExpectOutcome(const Case& Expected, const Outcome& Got) {
  EXPECT_EQ(Got.Output, Expected.Output);
  EXPECT_EQ(Got.Errors, Expected.Errors);
  EXPECT_EQ(Got.ExitStatus, Expected.ExitStatus);
}

// A successful run: the result on standard output and nothing on standard error.
Case Result(const char* Name, std::vector<std::string> Arguments, std::string Output) {
  return {Name, std::move(Arguments), "", std::move(Output), "", kExitSuccess};
}
// A failed calculation: nothing on standard output, the message once on standard error after the
// program's name, and the failure status.
Case Failure(const char* Name, std::vector<std::string> Arguments, const std::string& Message) {
  return {Name, std::move(Arguments), "", "", "lorvanta-ref: " + Message + "\n", kExitFailure};
}
// A usage error adds a second line pointing at the help and exits with kExitUsage, not
// kExitFailure.
Case Usage(const char* Name, std::vector<std::string> Arguments, const std::string& Message) {
  return {Name,      std::move(Arguments), "", "", "lorvanta-ref: " + Message + "\nTry 'lorvanta-ref --help'.\n",
          kExitUsage};
}

// Every INSTANTIATE_TEST_SUITE_P of Program below feeds its rows to the single test that follows.
class Program : public ::testing::TestWithParam<Case> {};

// Runs each row's arguments and input under the C.UTF-8 locale and checks all three parts of the
// outcome.
TEST_P(Program, WritesAndExits) {
  ExpectOutcome(GetParam(),
                RunRef({.Arguments = GetParam().Arguments, .Input = GetParam().Input, .Environment = kDotLocale}));
}

// The window's examples give the window's texts.
INSTANTIATE_TEST_SUITE_P(
    Window, Program,
    ::testing::Values(Result("defaults", {"shift", "150.0", "0.0", "0.0", "150.0"}, "0\n"),
                      Result("typical", {"shift", "150.0", "37.8", "0.0", "150.2"}, "1295.5\n"),
                      Result("reference_carrier", {"shift", "150.0", "37.8", "0.0", "150.0"}, "-37.799\n"),
                      Result("shifted_reference", {"shift", "100.0", "-1.5", "2.0", "100.0005"}, "8.5\n"),
                      Result("carrier_underflows", {"shift", "150.0", "0.0", "0.0", "1e-400"}, "-1E06\n"),
                      Result("negative_numbers", {"shift", "-150", "0", "0", "-150"}, "0\n")),
    NameOf);

// e = (A * 10^6 + B * A) / (10^6 + C): 150 * 1000037.8 / 10^6 = 150.00567 exactly, and
// 100 * 999998.5 / 1000002 = 99.99965000069999860..., 12 digits after rounding.
INSTANTIATE_TEST_SUITE_P(ZeroFrequency, Program,
                         ::testing::Values(Result("typical", {"shift", "--zero", "150.0", "37.8", "0.0", "150.2"},
                                                  "1295.5\t150.005670000\n"),
                                           Result("shifted_reference",
                                                  {"shift", "--zero", "100.0", "-1.5", "2.0", "100.0005"},
                                                  "8.5\t99.9996500007\n")),
                         NameOf);

// v = e * Xi / 100: 400.13 * 0.25145020 = 100.612768526 (worked out in
// referencing_test.cpp); 400.13 * 0.40480742 = 161.9755929646; 499.7041891 *
// 0.101329118 = 50.63458474240..., the published example for 15N on DSS.
INSTANTIATE_TEST_SUITE_P(
    Indirect, Program,
    ::testing::Values(Result("carbon", {"xi", "13C", "400.13", "0", "0"}, "13C\tMe4Si\t25.145020\t100.612768526\n"),
                      Result("carbon_carrier", {"xi", "13C", "400.13", "0", "0", "100.6228"},
                             "13C\tMe4Si\t25.145020\t100.612768526\t99.704\n"),
                      Result("scale_tms", {"xi", "--scale", "tms", "31P", "400.13", "0", "0"},
                             "31P\tH3PO4\t40.480742\t161.975592965\n"),
                      Result("hydrogen", {"xi", "1H", "400.13", "0", "0"}, "1H\tMe4Si\t100.000000\t400.130000000\n"),
                      Result("nitrogen_dss", {"xi", "--scale", "dss", "15N", "499.7041891", "0", "0"},
                             "15N\tNH3 (liquid)\t10.1329118\t50.6345847424\n"),
                      Result("smallest_frequency", {"xi", "1H", "5e-324", "0", "0"},
                             "1H\tMe4Si\t100.000000\t4.94065645841E-324\n")),
    NameOf);

// A nucleus as Bruker, Varian/Agilent and JCAMP-DX write it, in any case; the output
// writes it as the table does. 400.13 * 0.26056859 = 104.2613099167 (by hand:
// 400 * 0.26056859 = 104.227436, 0.13 * 0.26056859 = 0.0338739167).
INSTANTIATE_TEST_SUITE_P(
    NucleusForms, Program,
    ::testing::Values(Result("bruker", {"xi", "27Al", "400.13", "0", "0"}, "27Al\tAl(NO3)3\t26.056859\t104.261309917\n"),
                      Result("varian", {"xi", "Al27", "400.13", "0", "0"}, "27Al\tAl(NO3)3\t26.056859\t104.261309917\n"),
                      Result("jcamp", {"xi", "^27Al", "400.13", "0", "0"}, "27Al\tAl(NO3)3\t26.056859\t104.261309917\n"),
                      Result("capitals", {"xi", "27AL", "400.13", "0", "0"}, "27Al\tAl(NO3)3\t26.056859\t104.261309917\n"),
                      Result("carbon_varian", {"xi", "--scale", "dss", "C13", "600.13", "0", "0"},
                             "13C\tDSS\t25.1449530\t150.902406439\n")),
    NameOf);

// xi --list prints the scale's rows: nucleus, ratio, compound, conditions, source.
INSTANTIATE_TEST_SUITE_P(
    List, Program,
    ::testing::Values(Result("dss", {"xi", "--list", "--scale", "dss"},
                             "1H\t100.000000\tDSS\t\t" + kDssSource + "\n"
                             "13C\t25.1449530\tDSS\t\t" + kDssSource + "\n"
                             "15N\t10.1329118\tNH3 (liquid)\t\t" + kDssSource + "\n"
                             "19F\t94.0867196\tCF3COOH 100 % (external)\t\t" + kMarkley + "\n"
                             "31P\t40.4808636\t(CH3O)3PO 10 % (internal)\t\t" + kMarkley + "\n"),
                      Usage("list_and_nucleus", {"xi", "--list", "13C"}, "xi: --list takes no nucleus and no numbers")),
    NameOf);

// The tms list is Table 1: 97 lines, the first and a few new nuclei as published.
TEST(Ref, ListOfTheTmsScaleIsTableOne) {
  // No --scale is given, so the list is the default tms scale.
  const Outcome Got = RunRef({.Arguments = {"xi", "--list"}, .Environment = kDotLocale});
  EXPECT_EQ(Got.ExitStatus, kExitSuccess);
  // Splits the output on newlines; getline yields no extra empty line after the final newline.
  std::vector<std::string> Lines;
  std::istringstream In(Got.Output);
  for (std::string Line; std::getline(In, Line);) Lines.push_back(Line);
  // An ASSERT, so that the indexed lines below exist.
  ASSERT_EQ(Lines.size(), 97u);
  // The source follows the conditions column after one tab; every line of the list ends with it.
  const std::string Source = "\tIUPAC 2001: Harris et al., Pure Appl. Chem. 73, 1795-1818, Table 1";
  EXPECT_EQ(Lines.front(), "1H\t100.000000\tMe4Si\tCDCl3, \u03c6 = 1%" + Source);
  // Index 8 is the ninth nucleus in Table 1's order (1H 2H 3H 3He 6Li 7Li 9Be 10B 11B).
  EXPECT_EQ(Lines[8], "11B\t32.083974\tBF3\u00b7Et2O\tCDCl3" + Source);
  EXPECT_EQ(Lines[89], "195Pt\t21.496784\tNa2PtCl6\tD2O, 1.2 M" + Source);
  EXPECT_EQ(Lines.back(), "235U\t1.841400\tUF6\tC6D6, \u03c6 = 10%" + Source);
}

// The frequency of 0 ppm of nuclei the inorganic chemist references, against the exact
// product e * Xi / 100 rounded to 12 significant digits. By hand for 195Pt:
// 400.13 * 21.496784 = 8598.7136 + 2.79458192 = 8601.50818192, so v = 86.0150818192.
TEST(Ref, NewNucleiAgainstExactProducts) {
  // A and C as typed on the command line; B, the offset, is always "0" here.
  struct Reference {
    const char* A;
    const char* C;
    mpq_class Zero;  // e = A * 10^6 / (10^6 + C), exactly
  };
  // The second reference has a non-zero shift C, so its frequency of 0 ppm is a quotient with a
  // long expansion and the check exercises the rounding, not only a short exact product.
  const Reference References[] = {{"400.13", "0", Decimal("400.13")},
                                  {"600.1330012", "4.7396", Decimal("600.1330012") * 1000000 /
                                                                    (1000000 + Decimal("4.7396"))}};
  // Each nucleus with its Xi in percent as printed in the list, as text so Decimal reads it
  // exactly.
  const std::pair<const char*, const char*> Nuclei[] = {{"11B", "32.083974"},  {"27Al", "26.056859"},
                                                         {"77Se", "19.071513"}, {"119Sn", "37.290632"},
                                                         {"195Pt", "21.496784"}, {"207Pb", "20.920599"}};
  for (const Reference& R : References) {
    for (const auto& [Nucleus, Percent] : Nuclei) {
      // No F is given, so the last field of the output line is the frequency of 0 ppm of the
      // nucleus.
      const Outcome Got = RunRef({.Arguments = {"xi", Nucleus, R.A, "0", R.C}, .Environment = kDotLocale});
      // Takes the last tab-separated field with its newline; if no tab were printed, npos + 1
      // wraps to 0 and the whole output is compared.
      const std::string Printed = Got.Output.substr(Got.Output.rfind('\t') + 1);
      // Xi is a percentage, hence the division by 100 before rounding to twelve significant
      // digits.
      EXPECT_EQ(Printed, TwelveDigits(R.Zero * Decimal(Percent) / 100) + "\n") << Nucleus << " from " << R.A;
    }
  }
  // Checks TwelveDigits itself against the product worked by hand above, so that an error in the
  // helper cannot pass unseen on both sides.
  EXPECT_EQ(TwelveDigits(Decimal("400.13") * Decimal("21.496784") / 100), "86.0150818192");
}

// Every message of a failed calculation, in the order of the window's steps.
INSTANTIATE_TEST_SUITE_P(
    Failures, Program,
    ::testing::Values(
        Failure("empty", {"shift", "", "0", "0", "1"}, "RefOmega0: '' is not a number with the decimal separator '.'"),
        Failure("offset_comma", {"shift", "150", "1,5", "0", "150"},
                "RefValue: '1,5' is not a number with the decimal separator '.'"),
        Failure("shift_comma", {"shift", "150", "0", "1,5", "150"},
                "RefShift: '1,5' is not a number with the decimal separator '.'"),
        Failure("carrier_text", {"shift", "150", "0", "0", " 150x"},
                "ObsOmega0: ' 150x' is not a number with the decimal separator '.'"),
        Failure("beyond_extended", {"shift", "1e4999", "0", "0", "1"},
                "RefOmega0: '1e4999' is not a number with the decimal separator '.'"),
        Failure("not_utf8", {"shift", "\xff", "0", "0", "1"},
                "RefOmega0: '\xEF\xBF\xBD' is not a number with the decimal separator '.'"),
        Failure("control_characters", {"shift", "1\x01", "0", "1\t5", "1"},
                "RefOmega0: '1\\x01' is not a number with the decimal separator '.'"),
        Failure("c1_controls", {"shift", "150", "1\u0085\u009b2J", "0", "1"},
                "RefValue: '1\\x85\\x9B2J' is not a number with the decimal separator '.'"),
        Failure("tab", {"shift", "1", "0", "1\t5", "1"},
                "RefShift: '1\\x095' is not a number with the decimal separator '.'"),
        Failure("carrier_read_last", {"shift", "150", "0", "-1000000", "x"},
                "division by zero: the reference shift is -1000000 ppm"),
        Failure("carrier_beyond_double", {"shift", "150", "0", "0", "1e309"},
                "ObsOmega0: '1e309' is beyond the range of a double"),
        Failure("field_beyond_double", {"shift", "1e309", "x", "0", "1"},
                "RefOmega0: '1e309' is beyond the range of a double"),
        Failure("reference_frequency_overflow", {"shift", "1e308", "1e308", "0", "1"},
                "overflow: the reference signal's frequency is beyond the range of a double"),
        Failure("zero_frequency_overflow", {"shift", "1e300", "0", "-999999.999999", "1"},
                "overflow: the frequency of 0 ppm is beyond the range of a double"),
        Failure("shift_overflow", {"shift", "1e-300", "0", "0", "1e10"},
                "overflow: the shift is beyond the range of a double"),
        Failure("reference_shift", {"shift", "150", "0", "-1000000", "150"},
                "division by zero: the reference shift is -1000000 ppm"),
        Failure("reference_shift_and_carrier", {"shift", "0", "0", "-1000000", "1"},
                "invalid operation 0/0: the reference shift is -1000000 ppm and the reference carrier is 0 MHz"),
        Failure("reference_shift_and_offset", {"shift", "1", "-1000000", "-1e6", "1"},
                "invalid operation 0/0: the reference shift is -1000000 ppm and the reference offset is -1000000 ppm"),
        Failure("reference_shift_and_underflow", {"shift", "5e-324", "-999999.9999", "-1000000", "1"},
                "invalid operation 0/0: the reference shift is -1000000 ppm and the reference signal's frequency "
                "underflows to 0 MHz"),
        Failure("reference_carrier", {"shift", "0", "0", "0", "1"}, "division by zero: the reference carrier is 0 MHz"),
        Failure("reference_carrier_underflows", {"shift", "1e-400", "0", "0", "1"},
                "division by zero: the reference carrier is 0 MHz"),
        Failure("reference_offset", {"shift", "2", "-1000000", "0", "1"},
                "division by zero: the reference offset is -1000000 ppm"),
        Failure("reference_frequency_underflows", {"shift", "5e-324", "-999999.9999", "0", "1"},
                "division by zero: the reference signal's frequency underflows to 0 MHz"),
        Failure("zero_frequency_underflows", {"shift", "5e-324", "0", "1e300", "1"},
                "division by zero: the frequency of 0 ppm underflows to 0 MHz"),
        Failure("both_carriers", {"shift", "0", "0", "0", "0"},
                "invalid operation 0/0: the measurement carrier is 0 MHz and the reference carrier is 0 MHz"),
        Failure(
            "carrier_and_underflow", {"shift", "5e-324", "0", "1e300", "0"},
            "invalid operation 0/0: the measurement carrier is 0 MHz and the frequency of 0 ppm underflows to 0 MHz"),
        Failure("nucleus_underflows", {"xi", "13C", "5e-324", "0", "0", "1"},
                "division by zero: the 13C frequency of 0 ppm underflows to 0 MHz"),
        Failure("nucleus_reference_carrier", {"xi", "13C", "0", "0", "0", "100"},
                "division by zero: the reference carrier is 0 MHz"),
        Failure("nucleus_carrier_text", {"xi", "13C", "400.13", "0", "0", "abc"},
                "ObsOmega0: 'abc' is not a number with the decimal separator '.'"),
        Failure("nucleus_shift_overflow", {"xi", "13C", "1e-300", "0", "0", "1e10"},
                "overflow: the shift is beyond the range of a double"),
        // Without a carrier the frequency of 0 ppm is the result, and it must be one.
        Failure("nucleus_frequency_zero", {"xi", "13C", "0", "0", "0"},
                "the 13C frequency of 0 ppm is not positive: the reference carrier is 0 MHz"),
        Failure("nucleus_frequency_underflows", {"xi", "13C", "5e-324", "0", "0"},
                "the 13C frequency of 0 ppm is not positive: it underflows to 0 MHz"),
        Failure("nucleus_frequency_offset", {"xi", "13C", "400", "-1000000", "0"},
                "the 13C frequency of 0 ppm is not positive: the reference offset is -1000000 ppm"),
        Failure("nucleus_frequency_negative", {"xi", "15N", "-400", "0", "0"},
                "the 15N frequency of 0 ppm is not positive: the reference carrier is below 0 MHz"),
        Failure("nucleus_frequency_three_signs", {"xi", "13C", "-400", "-1000001", "-1000001"},
                "the 13C frequency of 0 ppm is not positive: the reference carrier is below 0 MHz and the reference "
                "offset is below -1000000 ppm and the reference shift is below -1000000 ppm"),
        Failure("long_text", {"shift", std::string(70, '7') + "x", "0", "0", "1"},
                "RefOmega0: '" + std::string(64, '7') + "\u2026' (71 characters) is not a number with the decimal "
                "separator '.'"),
        Failure("long_text_of_wide_characters", {"shift", "150", "0", "0", "1" + Repeated("\u00e9", 64)},
                "ObsOmega0: '1" + Repeated("\u00e9", 63) + "\u2026' (65 characters) is not a number with the decimal "
                "separator '.'")),
    NameOf);

// Every row exits with kExitUsage and the pointer to the help. batch_not_read shows the nucleus is
// checked before any input: the program writes no output although a good line waits on standard
// input.
INSTANTIATE_TEST_SUITE_P(
    UsageErrors, Program,
    ::testing::Values(
        Usage("nothing", {}, "no command; the commands are shift, xi, show and set"),
        Usage("command", {"sh"}, "unknown command 'sh'; the commands are shift, xi, show and set"),
        Usage("command_not_utf8", {"\xff\n"}, "unknown command '\xEF\xBF\xBD\\x0A'; the commands are shift, xi, show and set"),
        Usage("shift_alone", {"shift"}, "shift: needs the numbers A B C F, or -; got 0 arguments"),
        Usage("three_numbers", {"shift", "1", "2", "3"}, "shift: needs the numbers A B C F, or -; got 3 arguments"),
        Usage("option_after_numbers", {"shift", "1", "2", "3", "4", "--zero"},
              "shift: the option '--zero' stands after the numbers; options come first"),
        Usage("option_after_dash", {"shift", "-", "--zero"},
              "shift: the option '--zero' stands after the numbers; options come first"),
        Usage("option_after_nucleus", {"xi", "13C", "--scale", "dss", "400.13", "0", "0"},
              "xi: the option '--scale' stands after the nucleus; options come first"),
        Usage("option_after_xi_numbers", {"xi", "13C", "400.13", "0", "0", "--scale", "dss"},
              "xi: the option '--scale' stands after the nucleus; options come first"),
        Usage("two_dashes", {"shift", "-", "-"}, "shift: needs the numbers A B C F, or -; got 2 arguments"),
        Usage("shift_scale", {"shift", "--scale", "tms", "1", "2", "3", "4"}, "shift: unknown option '--scale'"),
        Usage("xi_zero", {"xi", "--zero", "13C", "1", "0", "0"}, "xi: unknown option '--zero'"),
        Usage("xi_alone", {"xi"}, "xi: needs a NUCLEUS and the numbers A B C [F], or -"),
        Usage("xi_two_numbers", {"xi", "13C", "1", "2"},
              "xi: needs the numbers A B C [F] after the nucleus, or -; got 2 arguments"),
        Usage("scale_without_name", {"xi", "--scale"}, "xi: --scale needs tms or dss"),
        Usage("scale_name", {"xi", "--scale", "TMS", "13C", "1", "0", "0"},
              "xi: unknown scale 'TMS'; the scales are tms and dss"),
        Usage("nucleus", {"xi", "--scale", "dss", "carbon", "1", "0", "0"},
              "xi: unknown nucleus 'carbon'; the dss scale holds 1H 13C 15N 19F 31P"),
        Usage("nucleus_on_no_scale", {"xi", "197Au", "1", "0", "0"},
              "xi: unknown nucleus '197Au'; the tms scale holds " + TmsNuclei()),
        Usage("no_ratio_on_scale", {"xi", "--scale", "dss", "29Si", "1", "0", "0"},
              "xi: 29Si has no ratio on the dss scale, which holds 1H 13C 15N 19F 31P"),
        Case{"batch_not_read",
             {"xi", "--scale", "dss", "2H", "-"},
             "1\t0\t0\n",
             "",
             "lorvanta-ref: xi: 2H has no ratio on the dss scale, which holds 1H 13C 15N 19F 31P\nTry 'lorvanta-ref "
             "--help'.\n",
             kExitUsage}),
    NameOf);

// The expected texts come from the program's own UsageText, CommandUsageText and FindUsage, so
// these rows check which help is printed for which arguments, not its wording. A help option among
// numbers gives the command's help; after an unknown command it gives the whole help.
INSTANTIATE_TEST_SUITE_P(Help, Program,
                         ::testing::Values(Result("alone", {"--help"}, UsageText()),
                                           Result("short", {"-h"}, UsageText()),
                                           Result("help_command", {"help"}, UsageText()),
                                           Result("among_numbers", {"xi", "13C", "1", "2", "3", "--help"},
                                                  CommandUsageText(*FindUsage("xi"))),
                                           Result("after_command", {"shift", "--help"},
                                                  CommandUsageText(*FindUsage("shift"))),
                                           Result("help_of_command", {"help", "set"},
                                                  CommandUsageText(*FindUsage("set"))),
                                           Result("short_after_command", {"show", "-h"},
                                                  CommandUsageText(*FindUsage("show"))),
                                           Result("after_unknown_command", {"sh", "--help"}, UsageText())),
                         NameOf);

// Help with a bad operand is a usage error, not the whole help.
INSTANTIATE_TEST_SUITE_P(
    HelpUsageErrors, Program,
    ::testing::Values(Usage("help_of_unknown_command", {"help", "sh"},
                            "help: unknown command 'sh'; the commands are shift, xi, show and set"),
                      Usage("help_of_two_commands", {"help", "shift", "xi"}, "help: takes one COMMAND at most")),
    NameOf);

// The first lines of the help as a reader meets them: the synopsis, and for one
// command its own synopsis, then its example and the pointer to the whole help.
struct HelpLines {
  // The parameter's test name.
  const char* Name;
  // The whole argument list given to the program.
  std::vector<std::string> Arguments;
  std::vector<std::string> First;  // the first lines
  std::string Example;             // the line after "Example:", or "" for the whole help
};

// Shows the row's name instead of dumping its vectors.
void PrintTo(const HelpLines& C, std::ostream* Out) { *Out << C.Name; }

// One run per HelpLines row, checked by the test below.
class HelpText : public ::testing::TestWithParam<HelpLines> {};

// Checks the opening lines of each help, then either the pointer and example of one command's help
// or the plural "Examples:" of the whole help.
TEST_P(HelpText, BeginsWithItsSynopsis) {
  const HelpLines& Expected = GetParam();
  const Outcome Got = RunRef({.Arguments = Expected.Arguments, .Environment = kDotLocale});
  // An ASSERT, since a failed run leaves no help text to look into.
  ASSERT_EQ(Got.ExitStatus, kExitSuccess);
  std::vector<std::string> Lines;
  std::istringstream Text(Got.Output);
  for (std::string Line; std::getline(Text, Line);) Lines.push_back(Line);
  // An ASSERT, so that the slice taken below stays within Lines.
  ASSERT_GE(Lines.size(), Expected.First.size());
  EXPECT_EQ(std::vector<std::string>(Lines.begin(), Lines.begin() + static_cast<std::ptrdiff_t>(Expected.First.size())),
            Expected.First);
  // A line "Example:" marks the help of one command; the whole help has "Examples:" instead and no
  // "Example:".
  const auto Example = std::find(Lines.begin(), Lines.end(), "Example:");
  if (Expected.Example.empty()) {
    EXPECT_EQ(Example, Lines.end());
    EXPECT_NE(std::find(Lines.begin(), Lines.end(), "Examples:"), Lines.end());
  } else {
    ASSERT_NE(Example, Lines.end());
    EXPECT_EQ(*(Example + 1), Expected.Example);
    // One command's help ends with the pointer to the whole help.
    EXPECT_EQ(Lines.back(), "All commands, the batch input and the exit status: lorvanta-ref --help.");
    // One command's help names no other command in its synopsis.
    for (const std::string& Line : Lines) {
      // "Usage: " and "  or:  " are both seven characters long, so substr(7) begins at the
      // program's name in either.
      if (Line.starts_with("Usage: ") || Line.starts_with("  or:  ")) {
        // The command is the first argument in "shift --help" and the second in "help xi"; trying
        // both covers each row, since the other argument matches no synopsis.
        EXPECT_TRUE(Line.substr(7).starts_with("lorvanta-ref " + Expected.Arguments[0] + " ") ||
                    Line.substr(7).starts_with("lorvanta-ref " + Expected.Arguments[1] + " "))
            << Line;
      }
    }
  }
}

// The whole help's first three lines are the synopses of shift and xi; each command's own help
// follows its synopses with a blank line.
INSTANTIATE_TEST_SUITE_P(
    Ref, HelpText,
    ::testing::Values(
        HelpLines{"whole",
                  {"-h"},
                  {"Usage: lorvanta-ref shift [--zero] A B C F", "  or:  lorvanta-ref shift [--zero] -",
                   "  or:  lorvanta-ref xi [--scale tms|dss] NUCLEUS A B C [F]"},
                  ""},
        HelpLines{"shift",
                  {"shift", "--help"},
                  {"Usage: lorvanta-ref shift [--zero] A B C F", "  or:  lorvanta-ref shift [--zero] -", ""},
                  "  $ lorvanta-ref shift --zero 150.0 37.8 0.0 150.2"},
        HelpLines{"xi",
                  {"help", "xi"},
                  {"Usage: lorvanta-ref xi [--scale tms|dss] NUCLEUS A B C [F]",
                   "  or:  lorvanta-ref xi [--scale tms|dss] NUCLEUS -",
                   "  or:  lorvanta-ref xi --list [--scale tms|dss]", ""},
                  "  $ lorvanta-ref xi 13C 400.13 0 0"},
        HelpLines{"show",
                  {"show", "-h"},
                  {"Usage: lorvanta-ref show [--header] [--nucleus DIM=NUCLEUS]... PATH...", ""},
                  "  $ lorvanta-ref show bruker_h1"},
        HelpLines{"set",
                  {"set", "x", "--help"},
                  {"Usage: lorvanta-ref set REFERENCE-PATH [A B C] [OPTION]... PATH...",
                   "  or:  lorvanta-ref set REFERENCE-PATH --water-at [T] [OPTION]... PATH...",
                   "  or:  lorvanta-ref set --water-formula list", ""},
                  "  $ lorvanta-ref set bruker_h1 --scale dss bruker_c13"}),
    [](const ::testing::TestParamInfo<HelpLines>& Info) { return std::string(Info.param.Name); });

// GNU style: the name and the version on one line, wherever --version or -V stands;
// the help wins over it.
INSTANTIATE_TEST_SUITE_P(Version, Program,
                         ::testing::Values(Result("alone", {"--version"}, "lorvanta-ref "s + kVersion + "\n"),
                                           Result("short", {"-V"}, "lorvanta-ref "s + kVersion + "\n"),
                                           Result("after_command", {"shift", "--version"},
                                                  "lorvanta-ref "s + kVersion + "\n"),
                                           Result("with_help", {"--version", "--help"}, UsageText()),
                                           Result("short_with_short_help", {"-V", "-h"}, UsageText())),
                         NameOf);

// The usage reads in an 80-column terminal without wrapping (it is ASCII).
TEST(Ref, UsageFitsEightyColumns) {
  // Counts bytes, which equal columns only because the usage is ASCII.
  std::istringstream Usage(UsageText());
  for (std::string Line; std::getline(Usage, Line);) EXPECT_LE(Line.size(), 80u) << Line;
}

// A list of names broken where the next would pass column 80, each further line
// indented as the first began.
TEST(Ref, WrappedNamesBreakBeforeColumnEighty) {
  // Thirty names of five characters, from 100Xx to 129Xx, which wrap into lines of 11, 11 and 8.
  std::vector<std::string> Names;
  for (int Mass = 100; Mass < 130; ++Mass) Names.push_back(std::to_string(Mass) + "Xx");
  // The first line carries no indent: WrappedNames treats its first 15 columns as already written
  // by the caller and indents only the lines after a break.
  const std::string Wrapped = WrappedNames(Names, 15);
  // 15 + 12 names of 5 characters and 11 blanks = 86 > 80; 11 names end at column 80.
  const std::string Indent(15, ' ');
  EXPECT_EQ(Wrapped, "100Xx 101Xx 102Xx 103Xx 104Xx 105Xx 106Xx 107Xx 108Xx 109Xx 110Xx\n" + Indent +
                         "111Xx 112Xx 113Xx 114Xx 115Xx 116Xx 117Xx 118Xx 119Xx 120Xx 121Xx\n" + Indent +
                         "122Xx 123Xx 124Xx 125Xx 126Xx 127Xx 128Xx 129Xx");
  // A single name gives no newline and no indent.
  EXPECT_EQ(WrappedNames({"1H"}, 15), "1H");
  // An empty list gives an empty string.
  EXPECT_EQ(WrappedNames({}, 15), "");
}

// One output line per input line, whatever the line holds.
INSTANTIATE_TEST_SUITE_P(
    Batch, Program,
    ::testing::Values(
        Case{"good_and_bad",
             {"shift", "-"},
             "150.0\t37.8\t0.0\t150.2\n"
             "\n"
             "150.0\t37.8\t0.0\t150.0\r\n"
             "150.0\t37.8\t0.0\n"
             "150.0\t37.8\t0.0\t150.2\t1\n"
             "\xff\t0\t0\t1\n"
             "1\r5\t0\t0\t1\n"
             "150.0\t0.0\t0.0\t150\0junk\n"
             "\r\n"
             "150\t0\t-1000000\t150\n"
             "100.0\t-1.5\t2.0\t100.0005"s,
             "1295.5\n"
             "\n"
             "-37.799\n"
             "error: expected 4 fields separated by tabs (A B C F), got 3\n"
             "error: expected 4 fields separated by tabs (A B C F), got 5\n"
             "error: RefOmega0: '\xEF\xBF\xBD' is not a number with the decimal separator '.'\n"
             "error: expected 4 fields separated by tabs (A B C F), got 1\n"
             "-8E05\n"
             "0\n"
             "\n"
             "error: division by zero: the reference shift is -1000000 ppm\n"
             "8.5\n",
             "lorvanta-ref: line 4: expected 4 fields separated by tabs (A B C F), got 3\n"
             "lorvanta-ref: line 5: expected 4 fields separated by tabs (A B C F), got 5\n"
             "lorvanta-ref: line 6: RefOmega0: '\xEF\xBF\xBD' is not a number with the decimal separator '.'\n"
             "lorvanta-ref: line 7: expected 4 fields separated by tabs (A B C F), got 1\n"
             "lorvanta-ref: line 11: division by zero: the reference shift is -1000000 ppm\n",
             kExitFailure},
        Case{"zero_frequencies",
             {"shift", "--zero", "-"},
             "150.0\t37.8\t0.0\t150.2\n150.0\t0.0\t0.0\t150.0\n",
             "1295.5\t150.005670000\n0\t150.000000000\n",
             "",
             kExitSuccess},
        Case{"nul_ends_a_text",
             {"shift", "-"},
             "\0"
             "1\t0\t0\t1\n"s,
             "error: RefOmega0: '\\x001' is not a number with the decimal separator '.'\n",
             "lorvanta-ref: line 1: RefOmega0: '\\x001' is not a number with the decimal separator '.'\n",
             kExitFailure},
        Case{"no_input", {"shift", "-"}, "", "", "", kExitSuccess},
        Case{"empty_lines", {"shift", "-"}, "\n\r\n\n", "\n\n\n", "", kExitSuccess},
        Case{"indirect",
             {"xi", "13C", "-"},
             "400.13\t0\t0\n400.13\t0\t0\t100.6228\n400.13\t0\n0\t0\t0\t1\n",
             "13C\tMe4Si\t25.145020\t100.612768526\n"
             "13C\tMe4Si\t25.145020\t100.612768526\t99.704\n"
             "error: expected 3 or 4 fields separated by tabs (A B C [F]), got 2\n"
             "error: division by zero: the reference carrier is 0 MHz\n",
             "lorvanta-ref: line 3: expected 3 or 4 fields separated by tabs (A B C [F]), got 2\n"
             "lorvanta-ref: line 4: division by zero: the reference carrier is 0 MHz\n",
             kExitFailure}),
    NameOf);

// A locale whose decimal separator is a comma, compiled for the tests into
// LORVANTA_REF_TEST_LOCALES; the numbers are read and written with it.
class CommaLocale : public ::testing::TestWithParam<Case> {};

// Runs only where the test locale was compiled; stat merely checks that its directory exists.
TEST_P(CommaLocale, ReadsAndWritesTheComma) {
  // The directory of compiled test locales, set by the build.
  const std::string Locales = LORVANTA_REF_TEST_LOCALES;
  struct stat Info {};
  if (stat((Locales + "/de_DE.UTF-8").c_str(), &Info) != 0) GTEST_SKIP() << "no compiled de_DE.UTF-8 in " << Locales;
  // LOCPATH makes the C library look up de_DE.UTF-8 in that directory instead of the system's
  // locales.
  ExpectOutcome(GetParam(), RunRef({.Arguments = GetParam().Arguments,
                                    .Input = GetParam().Input,
                                    .Environment = {"LC_ALL=de_DE.UTF-8", "LOCPATH=" + Locales}}));
}

// Tabs still separate the batch fields while commas stand inside the numbers; a result of zero is
// written as "0", with no separator to localize.
INSTANTIATE_TEST_SUITE_P(
    Ref, CommaLocale,
    ::testing::Values(Result("typical", {"shift", "150,0", "37,8", "0,0", "150,2"}, "1295,5\n"),
                      Result("zero_frequency", {"shift", "--zero", "150,0", "37,8", "0,0", "150,2"},
                             "1295,5\t150,005670000\n"),
                      Failure("point", {"shift", "150.0", "0.0", "0.0", "150.0"},
                              "RefOmega0: '150.0' is not a number with the decimal separator ','"),
                      Result("indirect", {"xi", "13C", "400,13", "0", "0", "100,6228"},
                             "13C\tMe4Si\t25,145020\t100,612768526\t99,704\n"),
                      Case{"batch", {"shift", "-"}, "150,0\t0,0\t0,0\t150,0\n", "0\n", "", kExitSuccess}),
    NameOf);

// Output that cannot be written is a failure, said once on standard error: a full
// disk, and a standard output that is closed (the sh runs the program with >&-).
TEST(Ref, UnwritableOutputFailsTheRun) {
  // Two lines, so the batch run would write more than once.
  const std::string Input = "150.0\t37.8\t0.0\t150.2\n150.0\t37.8\t0.0\t150.2\n";
  for (const std::vector<std::string>& Arguments :
       std::vector<std::vector<std::string>>{{"shift", "150.0", "37.8", "0.0", "150.2"}, {"shift", "-"}, {"--help"}}) {
    // Writes to /dev/full fail with ENOSPC, which the program reports with the system's text.
    const Outcome Got =
        RunRef({.Arguments = Arguments, .Input = Input, .Environment = kDotLocale, .OutputPath = "/dev/full"});
    // The batch's two results give one message, not one per line.
    EXPECT_EQ(Got.Errors, "lorvanta-ref: cannot write the output: No space left on device\n") << Arguments[0];
    EXPECT_EQ(Got.ExitStatus, kExitFailure);

    // sh -c takes the next argument as $0 and the rest as $@, so the exec runs kProgram with
    // Arguments; >&- closes its standard output first, so its writes fail with EBADF.
    std::vector<std::string> Closing{"-c", "exec \"$0\" \"$@\" >&-", kProgram};
    Closing.insert(Closing.end(), Arguments.begin(), Arguments.end());
    const Outcome Closed = RunProgram("/bin/sh", {.Arguments = Closing, .Input = Input, .Environment = kDotLocale});
    EXPECT_EQ(Closed.Errors, "lorvanta-ref: cannot write the output: Bad file descriptor\n") << Arguments[0];
    EXPECT_EQ(Closed.ExitStatus, kExitFailure);
  }
}

// A batch line's fields are counted before their texts are built, so that a line of
// millions of tabs gives its one error line within a modest address space, and the
// run goes on. A sanitizer's shadow memory cannot live under such a limit.
TEST(Ref, LineOfTabsFailsWithinItsOwnSize) {
#if defined(__SANITIZE_ADDRESS__)
  // The skip leaves the test passing without a run under AddressSanitizer.
  GTEST_SKIP() << "the address-space limit leaves no room for AddressSanitizer";
#endif
  // Eight million tabs make 8,000,001 empty fields on one line; the limit below is 131072 KiB, 128
  // MiB.
  const std::string Tabs(8'000'000, '\t');
  // ulimit -v limits the shell, and exec replaces it by the program, which keeps that limit.
  const Outcome Got = RunProgram(
      "/bin/sh", {.Arguments = {"-c", "ulimit -v 131072 && exec \"$0\" \"$@\"", kProgram, "shift", "-"},
                  .Input = Tabs + "\n150.0\t37.8\t0.0\t150.2\n",
                  .Environment = kDotLocale});
  // The second line still gets its result after the first line's error.
  EXPECT_EQ(Got.Output, "error: expected 4 fields separated by tabs (A B C F), got 8000001\n1295.5\n");
  EXPECT_EQ(Got.Errors, "lorvanta-ref: line 1: expected 4 fields separated by tabs (A B C F), got 8000001\n");
  EXPECT_EQ(Got.ExitStatus, kExitFailure);
}

// A reader that stops early ends a long batch: by SIGPIPE, silently, as in a shell
// pipeline; where SIGPIPE is ignored, by the failed write, said once, with status 1.
// The sh reports the program's status on standard error, outside the pipe.
TEST(Ref, ReaderThatStopsEndsTheBatch) {
  // 100000 result lines are far more than a pipe's buffer holds, so the program is still writing
  // when head has taken its one line and exited.
  std::string Lines;
  for (int Line = 0; Line < 100000; ++Line) Lines += "150.0\t37.8\t0.0\t150.2\n";
  struct Pipeline {
    const char* Script;
    const char* Errors;
  };
  // In the first pipeline the program dies of SIGPIPE, which the shell reports as 141, 128 plus
  // the signal's number 13. In the second, trap '' PIPE makes the signal ignored in the program as
  // well, so its write fails with EPIPE instead.
  for (const Pipeline& Case :
       {Pipeline{"{ \"$0\" shift -; echo \"exit $?\" >&2; } | head -n 1", "exit 141\n"},
        Pipeline{"trap '' PIPE; { \"$0\" shift -; echo \"exit $?\" >&2; } | head -n 1",
                 "lorvanta-ref: cannot write the output: Broken pipe\nexit 1\n"}}) {
    const Outcome Got =
        RunProgram("/bin/sh", {.Arguments = {"-c", Case.Script, kProgram}, .Input = Lines, .Environment = kDotLocale});
    // head passes on only the first result line.
    EXPECT_EQ(Got.Output, "1295.5\n") << Case.Script;
    EXPECT_EQ(Got.Errors, Case.Errors) << Case.Script;
  }
}

// mkdtemp replaces the X's in Name in place and returns Name, which the string copies before Name
// goes out of scope.
std::string MakeTemporaryDirectory() {
  char Name[] = "/tmp/lorvanta-ref-dir-XXXXXX";
  return mkdtemp(Name);
}

// Includes "." and ".."; a set makes the comparison independent of readdir's order.
std::set<std::string> Entries(const std::string& Directory) {
  std::set<std::string> Names;
  DIR* Dir = opendir(Directory.c_str());
  for (dirent* Entry = readdir(Dir); Entry != nullptr; Entry = readdir(Dir)) Names.insert(Entry->d_name);
  closedir(Dir);
  return Names;
}

// A read error is not the end of the input.
TEST(Ref, UnreadableInputFailsTheRun) {
  // A directory as standard input: a read from it fails, which must not be taken as an empty
  // input.
  const std::string Directory = MakeTemporaryDirectory();
  const Outcome Got = RunRef({.Arguments = {"shift", "-"}, .Environment = kDotLocale, .InputPath = Directory});
  EXPECT_EQ(Got.Output, "");
  // No line was read, so nothing appears on standard output and the message is said once.
  EXPECT_EQ(Got.Errors, "lorvanta-ref: cannot read the input\n");
  EXPECT_EQ(Got.ExitStatus, kExitFailure);
  // rmdir removes the directory only if it is empty; the run was not to create anything in it.
  rmdir(Directory.c_str());
}

// No settings file, no report: neither the working directory nor the program's own
// directory gains a file.
TEST(Ref, WritesNoFile) {
  // The program runs with this empty directory as its working directory.
  const std::string Directory = MakeTemporaryDirectory();
  // The program's directory is its path up to the last '/'.
  const std::string ProgramDirectory = kProgram.substr(0, kProgram.rfind('/'));
  // Taken before the runs, so files already there do not count.
  const std::set<std::string> Before = Entries(ProgramDirectory);
  // A calculation, two batches, a failed calculation, the help and a usage error, so each way the
  // program ends is seen.
  for (const std::vector<std::string>& Arguments :
       std::vector<std::vector<std::string>>{{"shift", "150.0", "37.8", "0.0", "150.2"},
                                             {"shift", "--zero", "-"},
                                             {"xi", "13C", "-"},
                                             {"shift", "x", "0", "0", "1"},
                                             {"--help"},
                                             {}}) {
    // The outcome is not checked here; only the directories' contents afterwards matter.
    RunRef({.Arguments = Arguments,
            .Input = "150.0\t37.8\t0.0\t150.2\nx\n",
            .Environment = kDotLocale,
            .WorkingDirectory = Directory});
  }
  // The working directory must still hold only its own two entries.
  EXPECT_EQ(Entries(Directory), (std::set<std::string>{".", ".."}));
  EXPECT_EQ(Entries(ProgramDirectory), Before);
  // Removes the directory, which succeeds only while it is empty.
  rmdir(Directory.c_str());
}

}  // namespace
}  // namespace lorvanta::ref
