#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "test_support.h"

namespace lorvanta {
namespace {

using testing::FromHex;

struct LocaleCase {
  const char* Locale;
  int CodePage;
};

class CodePageForLocaleTest : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(CodePageForLocaleTest, LanguageDecides) {
  EXPECT_EQ(CodePageForLocale(GetParam().Locale), GetParam().CodePage);
}

INSTANTIATE_TEST_SUITE_P(
    Locales, CodePageForLocaleTest,
    ::testing::Values(LocaleCase{"ja_JP.UTF-8", 932}, LocaleCase{"ja_JP.eucJP", 932}, LocaleCase{"ja", 932},
                      LocaleCase{"zh_CN.UTF-8", 936}, LocaleCase{"zh_SG", 936}, LocaleCase{"zh_TW.UTF-8", 950},
                      LocaleCase{"zh_HK.UTF-8", 950}, LocaleCase{"zh_MO", 950}, LocaleCase{"ko_KR.UTF-8", 949},
                      LocaleCase{"cs_CZ.UTF-8", 1250}, LocaleCase{"pl_PL", 1250}, LocaleCase{"ru_RU.KOI8-R", 1251},
                      LocaleCase{"uk_UA.UTF-8", 1251}, LocaleCase{"en_US.UTF-8", 1252}, LocaleCase{"de_DE@euro", 1252},
                      LocaleCase{"fr_CA", 1252}, LocaleCase{"el_GR.UTF-8", 1253}, LocaleCase{"tr_TR.UTF-8", 1254},
                      LocaleCase{"he_IL.UTF-8", 1255}, LocaleCase{"iw_IL", 1255}, LocaleCase{"ar_EG.UTF-8", 1256},
                      LocaleCase{"lt_LT.UTF-8", 1257}, LocaleCase{"vi_VN", 1258}, LocaleCase{"th_TH.UTF-8", 874},
                      LocaleCase{"C", 932}, LocaleCase{"POSIX", 932}, LocaleCase{"C.UTF-8", 932}, LocaleCase{"", 932},
                      LocaleCase{"hi_IN.UTF-8", 65001}, LocaleCase{"ka_GE", 65001}));

// Runs with one environment and puts the old one back.
class ScopedEnvironment {
public:
  ScopedEnvironment(const char* LcAll, const char* LcCtype, const char* Lang) {
    Set("LC_ALL", LcAll);
    Set("LC_CTYPE", LcCtype);
    Set("LANG", Lang);
  }
  ~ScopedEnvironment() {
    for (const auto& [Name, Value] : saved_) {
      if (Value.has_value())
        ::setenv(Name.c_str(), Value->c_str(), 1);
      else
        ::unsetenv(Name.c_str());
    }
    SetAnsiCodePage(932);
  }

private:
  void Set(const char* Name, const char* Value) {
    const char* Old = std::getenv(Name);
    saved_.emplace_back(Name, Old == nullptr ? std::optional<std::string>() : std::string(Old));
    if (Value == nullptr)
      ::unsetenv(Name);
    else
      ::setenv(Name, Value, 1);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

struct EnvironmentCase {
  const char* LcAll;
  const char* LcCtype;
  const char* Lang;
  int CodePage;
};

class ChooseAnsiCodePageTest : public ::testing::TestWithParam<EnvironmentCase> {};

TEST_P(ChooseAnsiCodePageTest, FirstSetVariableDecides) {
  const EnvironmentCase& Case = GetParam();
  const ScopedEnvironment Environment(Case.LcAll, Case.LcCtype, Case.Lang);
  SetAnsiCodePage(0);
  ChooseAnsiCodePage();
  EXPECT_EQ(AnsiCodePage(), Case.CodePage);
}

INSTANTIATE_TEST_SUITE_P(Environments, ChooseAnsiCodePageTest,
                         ::testing::Values(EnvironmentCase{"ru_RU.UTF-8", "el_GR.UTF-8", "de_DE.UTF-8", 1251},
                                           EnvironmentCase{"", "el_GR.UTF-8", "de_DE.UTF-8", 1253},
                                           EnvironmentCase{nullptr, nullptr, "ko_KR.UTF-8", 949},
                                           EnvironmentCase{nullptr, nullptr, nullptr, 932}));

struct ConversionCase {
  const char* Name;
  std::u16string Text;
  int CodePage;
  const char* Hex;
};
void PrintTo(const ConversionCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ToCodePageTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ToCodePageTest, Bytes) {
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
