// The table of ratios Ξ against the published values, and the table reader.

#include "ref/xi_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/core/exception.h"

namespace lorvanta::ref {
extern const std::string_view kXiRatiosTsv;
}

namespace lorvanta::ref {
namespace {

struct Published {
  const char* Nucleus;
  const char* Scale;
  const char* Reference;
  const char* Percent;
};

void PrintTo(const Published& Row, std::ostream* Out) { *Out << Row.Nucleus << " " << Row.Scale; }

class PublishedRatio : public ::testing::TestWithParam<Published> {};

// The ratios as printed in the sources, digit for digit: IUPAC 2001 (Harris et al.,
// Pure Appl. Chem. 73, 1795-1818) for the TMS scale; IUPAC 2008 (Pure Appl. Chem. 80,
// 59-84) and Markley et al. 1998 (J. Biomol. NMR 12, 1-23, as fractions: 0.251449530,
// 0.101329118, 0.940867196, 0.404808636) for the DSS scale.
constexpr Published kPublished[] = {Published{"1H", "tms", "TMS", "100.000000"},
                                    Published{"2H", "tms", "(CD3)4Si", "15.350609"},
                                    Published{"13C", "tms", "TMS", "25.145020"},
                                    Published{"15N", "tms", "CH3NO2", "10.136767"},
                                    Published{"19F", "tms", "CCl3F", "94.094011"},
                                    Published{"29Si", "tms", "TMS", "19.867187"},
                                    Published{"31P", "tms", "H3PO4 85 %", "40.480742"},
                                    Published{"1H", "dss", "DSS", "100.000000"},
                                    Published{"13C", "dss", "DSS", "25.1449530"},
                                    Published{"15N", "dss", "NH3 (liquid)", "10.1329118"},
                                    Published{"19F", "dss", "CF3COOH 100 % (external)", "94.0867196"},
                                    Published{"31P", "dss", "(CH3O)3PO 10 % (internal)", "40.4808636"}};

INSTANTIATE_TEST_SUITE_P(XiTable, PublishedRatio, ::testing::ValuesIn(kPublished));

TEST_P(PublishedRatio, BuiltInTableHoldsIt) {
  const Published& Expected = GetParam();
  const XiRatio* Row = FindXiRatio(BuiltInXiTable(), Expected.Nucleus, Expected.Scale);
  ASSERT_NE(Row, nullptr);
  EXPECT_EQ(Row->Reference, Expected.Reference);
  EXPECT_EQ(Row->Percent, Expected.Percent);
  EXPECT_FALSE(Row->Source.empty());
}

// Every row is one of the published ones above: no ratio goes in without its check.
TEST(XiTable, HoldsOnlyCheckedRows) {
  for (const XiRatio& Row : BuiltInXiTable()) {
    const auto Checked = std::find_if(std::begin(kPublished), std::end(kPublished), [&](const Published& P) {
      return Row.Nucleus == P.Nucleus && Row.Scale == P.Scale;
    });
    EXPECT_NE(Checked, std::end(kPublished)) << Row.Nucleus << " " << Row.Scale;
  }
}

// The program carries the data file byte for byte.
TEST(XiTable, EmbeddedTextIsTheDataFile) {
  std::ifstream In(LORVANTA_XI_RATIOS_TSV, std::ios::binary);
  ASSERT_TRUE(In) << LORVANTA_XI_RATIOS_TSV;
  const std::string File{std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
  EXPECT_EQ(std::string(kXiRatiosTsv), File);
}

struct Malformed {
  const char* Name;
  const char* Text;
  const char* Message;
};

void PrintTo(const Malformed& Row, std::ostream* Out) { *Out << Row.Name; }

class MalformedTable : public ::testing::TestWithParam<Malformed> {};

#define LORVANTA_HEADER "nucleus\tscale\treference\txi_percent\tsource\n"
#define LORVANTA_HYDROGEN "1H\ttms\tTMS\t100.000000\tsrc\n"

INSTANTIATE_TEST_SUITE_P(
    XiTable, MalformedTable,
    ::testing::Values(Malformed{"header", "nucleus\tscale\n" LORVANTA_HYDROGEN,
                                "ratio table, line 1: the header is not the five column names"},
                      Malformed{"four_fields", LORVANTA_HEADER LORVANTA_HYDROGEN "13C\ttms\tTMS\t25.145020\n",
                                "ratio table, line 3: a row holds five nonempty fields separated by tabs"},
                      Malformed{"six_fields", LORVANTA_HEADER "1H\ttms\tTMS\t100.000000\tsrc\tmore\n",
                                "ratio table, line 2: a row holds five nonempty fields separated by tabs"},
                      Malformed{"empty_field", LORVANTA_HEADER "1H\ttms\t\t100.000000\tsrc\n",
                                "ratio table, line 2: a row holds five nonempty fields separated by tabs"},
                      Malformed{"empty_line", LORVANTA_HEADER LORVANTA_HYDROGEN "\n",
                                "ratio table, line 3: a row holds five nonempty fields separated by tabs"},
                      Malformed{"scale", LORVANTA_HEADER "1H\tTMS\tTMS\t100.000000\tsrc\n",
                                "ratio table, line 2: the scale is tms or dss"},
                      Malformed{"comma", LORVANTA_HEADER "1H\ttms\tTMS\t100,000000\tsrc\n",
                                "ratio table, line 2: the ratio is digits with one '.' inside, not zero"},
                      Malformed{"no_point", LORVANTA_HEADER "1H\ttms\tTMS\t100\tsrc\n",
                                "ratio table, line 2: the ratio is digits with one '.' inside, not zero"},
                      Malformed{"exponent", LORVANTA_HEADER "1H\ttms\tTMS\t1.0e2\tsrc\n",
                                "ratio table, line 2: the ratio is digits with one '.' inside, not zero"},
                      Malformed{"zero", LORVANTA_HEADER LORVANTA_HYDROGEN "13C\ttms\tTMS\t0.000\tsrc\n",
                                "ratio table, line 3: the ratio is digits with one '.' inside, not zero"},
                      Malformed{"twice", LORVANTA_HEADER LORVANTA_HYDROGEN "1H\ttms\tTMS\t100.0\tother\n",
                                "ratio table, line 3: the nucleus is given twice on this scale"},
                      Malformed{"no_hydrogen", LORVANTA_HEADER LORVANTA_HYDROGEN "13C\tdss\tDSS\t25.1449530\tsrc\n",
                                "ratio table, line 3: the dss scale has no 1H row"}),
    [](const ::testing::TestParamInfo<Malformed>& Info) { return std::string(Info.param.Name); });

TEST_P(MalformedTable, IsRejectedNamingTheLine) {
  try {
    ParseXiTable(GetParam().Text);
    FAIL() << "accepted";
  } catch (const EConvertError& Failure) {
    EXPECT_STREQ(Failure.what(), GetParam().Message);
  }
}

TEST(XiTable, ReadsRowsInOrderWithOrWithoutFinalLineEnd) {
  for (const std::string& Text : {std::string(LORVANTA_HEADER LORVANTA_HYDROGEN "13C\ttms\tTMS\t25.145020\tsrc 2\n"),
                                  std::string(LORVANTA_HEADER LORVANTA_HYDROGEN "13C\ttms\tTMS\t25.145020\tsrc 2")}) {
    const std::vector<XiRatio> Table = ParseXiTable(Text);
    ASSERT_EQ(Table.size(), 2u);
    EXPECT_EQ(Table[1].Nucleus, "13C");
    EXPECT_EQ(Table[1].Scale, "tms");
    EXPECT_EQ(Table[1].Reference, "TMS");
    EXPECT_EQ(Table[1].Percent, "25.145020");
    EXPECT_EQ(Table[1].Source, "src 2");
    EXPECT_EQ(FindXiRatio(Table, "13C", "dss"), nullptr);
  }
}

}  // namespace
}  // namespace lorvanta::ref
