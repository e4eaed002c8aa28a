// The table of ratios Ξ against the published values, and the table reader.
//
// The tms scale is checked against xi-iupac-2001.tsv, Table 1 of the IUPAC 2001
// recommendations as four independent public transcriptions of it agree (its column
// "agreement"), read here on its own; the dss scale against the values below.

#include "ref/xi_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/exception.h"
#include "ref/data_sets/exact_decimal.h"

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

// The ratios as printed in the sources, digit for digit: IUPAC 2008 (Pure Appl. Chem.
// 80, 59-84) and Markley et al. 1998 (J. Biomol. NMR 12, 1-23, as fractions:
// 0.251449530, 0.101329118, 0.940867196, 0.404808636) for the DSS scale.
constexpr Published kPublished[] = {Published{"1H", "dss", "DSS", "100.000000"},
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

// A row of Table 1 as the transcription holds it.
struct TableRow {
  std::string Nucleus, Percent, Compound, Conditions;
};

void PrintTo(const TableRow& Row, std::ostream* Out) { *Out << Row.Nucleus; }

// The rows of xi-iupac-2001.tsv: comment lines begin with "#", then a header, then
// nucleus, xi_percent, reference_compound, sample_conditions, agreement.
std::vector<TableRow> Table1() {
  std::ifstream In(LORVANTA_IUPAC_2001_TSV, std::ios::binary);
  std::vector<TableRow> Rows;
  bool Header = true;
  for (std::string Line; std::getline(In, Line);) {
    if (Line.starts_with("#")) continue;
    if (Header) {
      Header = false;
      continue;
    }
    std::vector<std::string> Fields;
    std::istringstream Split(Line);
    for (std::string Field; std::getline(Split, Field, '\t');) Fields.push_back(Field);
    Fields.resize(5);
    Rows.push_back({Fields[0], Fields[1], Fields[2], Fields[3]});
  }
  return Rows;
}

class Iupac2001 : public ::testing::TestWithParam<TableRow> {};

INSTANTIATE_TEST_SUITE_P(XiTable, Iupac2001, ::testing::ValuesIn(Table1()),
                         [](const ::testing::TestParamInfo<TableRow>& Info) { return "n" + Info.param.Nucleus; });

TEST_P(Iupac2001, TmsScaleHoldsTheRow) {
  const TableRow& Expected = GetParam();
  const XiRatio* Row = FindXiRatio(BuiltInXiTable(), Expected.Nucleus, "tms");
  ASSERT_NE(Row, nullptr);
  EXPECT_EQ(Row->Percent, Expected.Percent);
  EXPECT_EQ(Row->Reference, Expected.Compound);
  EXPECT_EQ(Row->Conditions, Expected.Conditions);
  EXPECT_EQ(Row->Source, "IUPAC 2001: Harris et al., Pure Appl. Chem. 73, 1795-1818, Table 1");
}

// Every row is one of the published ones: no ratio goes in without its check, and the
// tms scale keeps the order of Table 1.
TEST(XiTable, HoldsOnlyCheckedRows) {
  const std::vector<TableRow> Iupac = Table1();
  ASSERT_EQ(Iupac.size(), 97u);
  std::vector<std::string> TmsOrder;
  for (const XiRatio& Row : BuiltInXiTable()) {
    if (Row.Scale == "tms") {
      TmsOrder.push_back(Row.Nucleus);
      continue;
    }
    const auto Checked = std::find_if(std::begin(kPublished), std::end(kPublished), [&](const Published& P) {
      return Row.Nucleus == P.Nucleus && Row.Scale == P.Scale;
    });
    EXPECT_NE(Checked, std::end(kPublished)) << Row.Nucleus << " " << Row.Scale;
  }
  std::vector<std::string> IupacOrder;
  for (const TableRow& Row : Iupac) IupacOrder.push_back(Row.Nucleus);
  EXPECT_EQ(TmsOrder, IupacOrder);
}

// The program carries the data file byte for byte.
TEST(XiTable, EmbeddedTextIsTheDataFile) {
  std::ifstream In(LORVANTA_XI_RATIOS_TSV, std::ios::binary);
  ASSERT_TRUE(In) << LORVANTA_XI_RATIOS_TSV;
  const std::string File{std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
  EXPECT_EQ(std::string(kXiRatiosTsv), File);
}

// The spread of a nucleus's ratio between the scales' reference compounds, against
// the exact quotient of the published texts.
struct Spread {
  const char* Nucleus;
  const char* Tms;  // percent, or "" where the scale lacks it
  const char* Dss;
};

void PrintTo(const Spread& Row, std::ostream* Out) { *Out << Row.Nucleus; }

class RatioSpreadOf : public ::testing::TestWithParam<Spread> {};

INSTANTIATE_TEST_SUITE_P(XiTable, RatioSpreadOf,
                         ::testing::Values(Spread{"15N", "10.136767", "10.1329118"},
                                           Spread{"19F", "94.094011", "94.0867196"},
                                           Spread{"13C", "25.145020", "25.1449530"},
                                           Spread{"31P", "40.480742", "40.4808636"}, Spread{"1H", "", ""},
                                           Spread{"27Al", "", ""}, Spread{"197Au", "", ""}));

TEST_P(RatioSpreadOf, IsTheQuotientOfThePublishedRatios) {
  const Spread& Row = GetParam();
  const long double Got = RatioSpread(BuiltInXiTable(), Row.Nucleus);
  if (*Row.Tms == '\0') {
    EXPECT_EQ(Got, 0.0L);
    return;
  }
  const mpq_class Tms = Decimal(Row.Tms), Dss = Decimal(Row.Dss);
  const mpq_class Exact = Tms > Dss ? mpq_class((Tms - Dss) / Dss) : mpq_class((Dss - Tms) / Tms);
  // A few units in the last place of the extended quotient of a difference.
  EXPECT_LT(abs(mpq_class(static_cast<double>(Got)) - Exact), Exact * mpq_class(1, 1000000000000));
}

// The spreads the tolerance of one spectrometer is built on, in ppm.
TEST(XiTable, NitrogenAndFluorineSpreads) {
  EXPECT_EQ(std::lround(RatioSpread(BuiltInXiTable(), "15N") * 1e6L), 380);
  EXPECT_EQ(std::lround(RatioSpread(BuiltInXiTable(), "19F") * 1e6L), 77);
}

struct Malformed {
  const char* Name;
  const char* Text;
  const char* Message;
};

void PrintTo(const Malformed& Row, std::ostream* Out) { *Out << Row.Name; }

class MalformedTable : public ::testing::TestWithParam<Malformed> {};

#define LORVANTA_HEADER "nucleus\tscale\treference\tconditions\txi_percent\tsource\n"
#define LORVANTA_HYDROGEN "1H\ttms\tTMS\tCDCl3\t100.000000\tsrc\n"

INSTANTIATE_TEST_SUITE_P(
    XiTable, MalformedTable,
    ::testing::Values(
        Malformed{"header", "nucleus\tscale\treference\txi_percent\tsource\n" LORVANTA_HYDROGEN,
                  "ratio table, line 1: the header is not the six column names"},
        Malformed{"five_fields", LORVANTA_HEADER LORVANTA_HYDROGEN "13C\ttms\tTMS\t25.145020\tsrc\n",
                  "ratio table, line 3: a row holds six fields separated by tabs, only the conditions empty"},
        Malformed{"seven_fields", LORVANTA_HEADER "1H\ttms\tTMS\t\t100.000000\tsrc\tmore\n",
                  "ratio table, line 2: a row holds six fields separated by tabs, only the conditions empty"},
        Malformed{"empty_reference", LORVANTA_HEADER "1H\ttms\t\tCDCl3\t100.000000\tsrc\n",
                  "ratio table, line 2: a row holds six fields separated by tabs, only the conditions empty"},
        Malformed{"empty_source", LORVANTA_HEADER "1H\ttms\tTMS\tCDCl3\t100.000000\t\n",
                  "ratio table, line 2: a row holds six fields separated by tabs, only the conditions empty"},
        Malformed{"empty_line", LORVANTA_HEADER LORVANTA_HYDROGEN "\n",
                  "ratio table, line 3: a row holds six fields separated by tabs, only the conditions empty"},
        Malformed{"nucleus_form", LORVANTA_HEADER LORVANTA_HYDROGEN "C13\ttms\tTMS\t\t25.145020\tsrc\n",
                  "ratio table, line 3: the nucleus is not written as 27Al"},
        Malformed{"nucleus_case", LORVANTA_HEADER "1h\ttms\tTMS\t\t100.000000\tsrc\n",
                  "ratio table, line 2: the nucleus is not written as 27Al"},
        Malformed{"scale", LORVANTA_HEADER "1H\tTMS\tTMS\t\t100.000000\tsrc\n",
                  "ratio table, line 2: the scale is tms or dss"},
        Malformed{"comma", LORVANTA_HEADER "1H\ttms\tTMS\t\t100,000000\tsrc\n",
                  "ratio table, line 2: the ratio is digits with one '.' inside, not zero"},
        Malformed{"no_point", LORVANTA_HEADER "1H\ttms\tTMS\t\t100\tsrc\n",
                  "ratio table, line 2: the ratio is digits with one '.' inside, not zero"},
        Malformed{"exponent", LORVANTA_HEADER "1H\ttms\tTMS\t\t1.0e2\tsrc\n",
                  "ratio table, line 2: the ratio is digits with one '.' inside, not zero"},
        Malformed{"zero", LORVANTA_HEADER LORVANTA_HYDROGEN "13C\ttms\tTMS\t\t0.000\tsrc\n",
                  "ratio table, line 3: the ratio is digits with one '.' inside, not zero"},
        Malformed{"twice", LORVANTA_HEADER LORVANTA_HYDROGEN "1H\ttms\tTMS\t\t100.0\tother\n",
                  "ratio table, line 3: the nucleus is given twice on this scale"},
        Malformed{"no_hydrogen", LORVANTA_HEADER LORVANTA_HYDROGEN "13C\tdss\tDSS\t\t25.1449530\tsrc\n",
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
  for (const std::string& Text :
       {std::string(LORVANTA_HEADER LORVANTA_HYDROGEN "13C\ttms\tTMS\t\t25.145020\tsrc 2\n"),
        std::string(LORVANTA_HEADER LORVANTA_HYDROGEN "13C\ttms\tTMS\t\t25.145020\tsrc 2")}) {
    const std::vector<XiRatio> Table = ParseXiTable(Text);
    ASSERT_EQ(Table.size(), 2u);
    EXPECT_EQ(Table[1].Nucleus, "13C");
    EXPECT_EQ(Table[1].Scale, "tms");
    EXPECT_EQ(Table[0].Conditions, "CDCl3");
    EXPECT_EQ(Table[1].Reference, "TMS");
    EXPECT_EQ(Table[1].Conditions, "");
    EXPECT_EQ(Table[1].Percent, "25.145020");
    EXPECT_EQ(Table[1].Source, "src 2");
    EXPECT_EQ(FindXiRatio(Table, "13C", "dss"), nullptr);
  }
}

}  // namespace
}  // namespace lorvanta::ref
