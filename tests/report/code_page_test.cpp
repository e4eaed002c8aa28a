/*
 * Checks the report's bytes in two ways. A parameterised test runs the start-up code-page choice
 * and WriteReport in a child process under each case's locale and LORVANTA_CODEPAGE. It compares
 * the whole file with bytes that ExpectedReport builds from hexadecimal tables. A second test
 * compares ToCodePage output for UTF-16 texts with hexadecimal byte strings.
 */
#include "platform/files/code_page.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "files/report.h"
#include "platform/core/utf8.h"
#include "report_expectations.h"
#include "test_support.h"

namespace lorvanta {
namespace {

using namespace lorvanta::testing;

// The report as the program writes it after its start-up, in a child process that runs
// under the locale and LORVANTA_CODEPAGE of the case (the locales compiled into
// TEST_LOCALES by the test setup): the locale never decides the code page, and the
// typical report is its 168 bytes in code page 932.
struct StartCase {
  const char* Name;
  const char* Locale;
  const char* CodePageVariable;  // nothing: unset
  std::string Expected;
};
void PrintTo(const StartCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ReportAfterStartTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(ReportAfterStartTest, CodePageIs932UnlessTheVariableChoosesAnother) {
  const StartCase& Case = GetParam();
  const TemporaryFolder Folder;
  const std::string Path = Folder / "Shift.txt";
  const std::string Written = InChildProcess([&]() -> std::string {
    // setlocale(LC_ALL, "") reads LC_ALL and LANG, so these are set first. When TEST_LOCALES is
    // set, LOCPATH points glibc at the locales built for the tests.
    if (const char* Compiled = std::getenv("TEST_LOCALES"); Compiled != nullptr) ::setenv("LOCPATH", Compiled, 1);
    ::setenv("LC_ALL", Case.Locale, 1);
    ::setenv("LANG", Case.Locale, 1);
    if (Case.CodePageVariable == nullptr) {
      ::unsetenv("LORVANTA_CODEPAGE");
    } else {
      ::setenv("LORVANTA_CODEPAGE", Case.CodePageVariable, 1);
    }
    // A failing setlocale returns a message instead of report bytes, so the case fails with the
    // reason visible in the mismatch.
    if (std::setlocale(LC_ALL, "") == nullptr) return std::string("no locale ") + Case.Locale;
    SetAnsiCodePage(0);
    // The choice is made after the case's locale is in force, so a choice taken from the locale
    // would show in the German or Japanese cases.
    ChooseAnsiCodePage();
    WriteReport(FromUtf8(Path), TypicalFields);
    return ReadWholeFile(Path);
  });
  EXPECT_EQ(Written, Case.Expected);
}

const std::string kReport932 = ExpectedReport(Labels932, TypicalValues);

// An empty value, a name, a number with a trailing blank and the unlisted 437 all leave 932, while
// 65001 and 1252 choose their pages. Under 1252 each label character the page lacks becomes '?',
// and ASCII letters and blanks stay.
INSTANTIATE_TEST_SUITE_P(
    Environments, ReportAfterStartTest,
    ::testing::Values(StartCase{"English", "en_US.UTF-8", nullptr, kReport932},
                      StartCase{"German", "de_DE.UTF-8", nullptr, kReport932},
                      StartCase{"C", "C", nullptr, kReport932},
                      StartCase{"Japanese", "ja_JP.UTF-8", nullptr, kReport932},
                      StartCase{"EmptyVariable", "en_US.UTF-8", "", kReport932},
                      StartCase{"Utf8Chosen", "de_DE.UTF-8", "65001", ExpectedReport(LabelsUtf8, TypicalValues)},
                      StartCase{"WesternChosen", "ja_JP.UTF-8", "1252",
                                ExpectedReport({"Ref??????????", "?????ppm?????", "Ref??????????",
                                                "?????????   ?", "?????????? ?"},
                                               TypicalValues)},
                      StartCase{"NameIsNoNumber", "en_US.UTF-8", "utf8", kReport932},
                      StartCase{"NumberWithBlank", "en_US.UTF-8", "65001 ", kReport932},
                      StartCase{"UnlistedCodePage", "en_US.UTF-8", "437", kReport932}),
    [](const auto& Info) { return std::string(Info.param.Name); });

struct ConversionCase {
  const char* Name;
  std::u16string Text;
  int CodePage;
  const char* Hex;
};
void PrintTo(const ConversionCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ToCodePageTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ToCodePageTest, Bytes) {
  // A character without a mapping gives one '?'. A surrogate pair counts as one character, and so
  // does an unpaired surrogate, including one at the end. UTF-8 writes a pair in its four-byte
  // form, and an unknown code page gives '?' per unit.
  EXPECT_EQ(ToCodePage(GetParam().Text, GetParam().CodePage), FromHex(GetParam().Hex));
}

// The expected bytes come from the code pages' published tables, not from iconv.
INSTANTIATE_TEST_SUITE_P(
    Texts, ToCodePageTest,
    ::testing::Values(
        ConversionCase{"AsciiIsItself", u"150.0 MHz", 932, "31 35 30 2E 30 20 4D 48 7A"},
        ConversionCase{"FullWidthColon", u"：", 932, "81 46"},
        ConversionCase{"Label2", u"中心から何ppmに出たか：", 932,
                       "92 86 90 53 82 A9 82 E7 89 BD 70 70 6D 82 C9 8F 6F 82 BD 82 A9 81 46"},
        ConversionCase{"HalfWidthKatakana", u"ｱ", 932, "B1"},
        ConversionCase{"NecSpecialCharacter", u"①", 932, "87 40"},
        ConversionCase{"MissingIsQuestionMark", u"1é2", 932, "31 3F 32"},
        ConversionCase{"PairIsOneQuestionMark", u"a\U0001F600b", 932, "61 3F 62"},
        ConversionCase{"UnpairedHighSurrogate", std::u16string(u"a\xD800" u"b"), 932, "61 3F 62"},
        ConversionCase{"UnpairedLowSurrogateAtEnd", std::u16string(u"a\xDC00"), 932, "61 3F"},
        ConversionCase{"Empty", u"", 932, ""},
        ConversionCase{"Western", u"é°±", 1252, "E9 B0 B1"},
        ConversionCase{"WesternLacksKana", u"アé", 1252, "3F E9"},
        ConversionCase{"Cyrillic", u"Жж", 1251, "C6 E6"},
        ConversionCase{"Greek", u"μ", 1253, "EC"},
        ConversionCase{"Thai", u"ก", 874, "A1"},
        ConversionCase{"SimplifiedChinese", u"中", 936, "D6 D0"},
        ConversionCase{"TraditionalChinese", u"中", 950, "A4 A4"},
        ConversionCase{"Korean", u"한", 949, "C7 D1"},
        ConversionCase{"Vietnamese", u"ạ", 1258, "61 F2"},
        ConversionCase{"Utf8", u"：é", 65001, "EF BC 9A C3 A9"},
        ConversionCase{"Utf8Pair", u"\U0001F600", 65001, "F0 9F 98 80"},
        ConversionCase{"Utf8UnpairedSurrogate", std::u16string(u"\xDBFF" u"x"), 65001, "3F 78"},
        ConversionCase{"UnknownCodePage", u"ab", 12345, "3F 3F"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace lorvanta
