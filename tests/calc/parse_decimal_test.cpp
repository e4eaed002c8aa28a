// Reading decimal texts: syntax, exact values where the value is exact or pinned to
// the last bit, and the one failure with its message. The values that are the
// nearest extended value to a decimal are checked with exact arithmetic in
// parse_decimal_exact_test.cpp.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "calc/calc.h"
#include "calc_test_support.h"

namespace lorvanta {
namespace {

using testing::HexText;
using testing::ThrownClass;
using testing::WithSeparator;

std::u16string Repeated(char16_t C, std::size_t Count) { return std::u16string(Count, C); }

struct ReadCase {
  std::u16string Text;
  long double Value;  // the exact expected bits, sign included
};

void ExpectReads(const std::vector<ReadCase>& Cases, char16_t Separator) {
  for (const ReadCase& Case : Cases) {
    SCOPED_TRACE(::testing::PrintToString(Case.Text));
    long double Value = 0.0L;
    ASSERT_NO_THROW(Value = ParseDecimal(Case.Text, WithSeparator(Separator)));
    EXPECT_EQ(HexText(Value), HexText(Case.Value));
    EXPECT_EQ(std::signbit(Value), std::signbit(Case.Value));
  }
}

void ExpectFails(const std::vector<std::u16string>& Texts, char16_t Separator) {
  for (const std::u16string& Text : Texts) {
    SCOPED_TRACE(::testing::PrintToString(Text));
    EXPECT_EQ(ThrownClass([&] { ParseDecimal(Text, WithSeparator(Separator)); }), "EConvertError");
  }
}

TEST(ParseDecimal, ReadsTheseTextsToTheseExactValues) {
  ExpectReads(
      {
          {u"150.0", 0x96p0L},
          {u" 12.5 ", 0x19p-1L},
          {u"   -3", -0x3p0L},
          {u"00012.500", 0x19p-1L},
          {u"1.", 0x1p0L},
          {u".5", 0x1p-1L},
          {u"+.5", 0x1p-1L},
          {u"-.5", -0x1p-1L},
          {u"-0", -0x0p0L},
          {u"0", 0x0p0L},
          {u"1e5", 0x186A0p0L},
          {u"1E5", 0x186A0p0L},
          {u"1e+5", 0x186A0p0L},
          {u"1E+05", 0x186A0p0L},
          {u"1.e3", 0x3E8p0L},
          // Far beyond the double range but within the extended one; the exponent's
          // leading zeros are read like any digit.
          {u"1e0000000000000499", 0xC.7C265EA160544ACp+1654L},
          // The third exponent digit brings the exponent to 500 and is the last one read.
          {u"1e500", 0xF.9B2FF649B8695D7p+1657L},
          {u"1e4932", 0xD.72CB2A95C7EF6CDp+16380L},
          // Subnormal: three units of the smallest subnormal extended value.
          {u"1e-4950", 0x3p-16445L},
          // Underflow to a zero of the number's sign is no failure.
          {u"1e-4999", 0x0p0L},
          {u"-1e-4999", -0x0p0L},
          {u"0e4999", 0x0p0L},
          // The digit string may exceed the double range as long as it stays within the
          // extended one; the exponent then brings it down (about 10^4921).
          {u"1" + Repeated(u'0', 4931) + u"e-10", 0x9.3DDEA893754575Cp+16344L},
          // A decimal exponent of -5120 or below gives zero at once, although 10^-4699
          // lies within the extended range.
          {u"1" + Repeated(u'0', 300) + u"." + Repeated(u'0', 121) + u"e-4999", 0x0p0L},
          // Every digit counts, however many there are.
          {Repeated(u'0', 100000) + u"1", 0x1p0L},
          {u"0." + Repeated(u'0', 99999) + u"1e4999", 0x0p0L},
          // The text ends at its first NUL; what follows plays no part.
          {std::u16string(u"12\0x", 4), 0xCp0L},
          {std::u16string(u"12\0 5", 5), 0xCp0L},
      },
      u'.');
}

TEST(ParseDecimal, RejectsTheseTexts) {
  ExpectFails(
      {
          u"",
          u" ",
          u"+",
          u"-",
          u".",
          u"-.",
          u"e5",
          u".e5",
          u"1e",
          u"1e+",
          u"1e-",
          u"1e 5",
          u"1 e5",
          u"- 5",
          u"--1",
          u"+-1",
          u"1,5",
          u"1,000",
          u"1 000",
          u"1.5.2",
          u"1e5.5",
          u"0x10",
          u"INF",
          u"NAN",
          u"\uFF11\uFF12",  // full-width digits one and two
          u"\t1",
          u"1\t",
          u"\u00A01",  // no-break space
          u"\u30001",  // ideographic space
          u" 1x",
          // Overflow of the value, of a product in the scaling or of the digits alone.
          u"1.19e4932",
          u"1e4999",
          u"1" + Repeated(u'0', 4933) + u"e-10",
          u"1" + Repeated(u'0', 100000),
          // The exponent ends after 500: the last 0 is left over.
          u"1e5000",
          u"1e-5000",
          u"0e5000",
          std::u16string(u"\0" u"12", 3),
      },
      u'.');
}

TEST(ParseDecimal, AcceptsTheCommaAsSeparatorWhereTheSettingsSaySo) {
  ExpectReads({{u"1,5", 0x3p-1L}, {u"1,5e3", 0x5DCp0L}, {u",5", 0x1p-1L}}, u',');
  ExpectFails({u"1.5", u"150.0", u"0.0", u"1,5,2"}, u',');
}

// A locale with an empty decimal-separator string gives the NUL character: the end of
// the text, or a NUL in it, must then never be taken for a separator.
TEST(ParseDecimal, NeverTakesTheEndOfTheTextForANulSeparator) {
  ExpectReads({{u"12", 0xCp0L}, {std::u16string(u"12\0" u"5", 4), 0xCp0L}, {u"1e3", 0x3E8p0L}}, u'\0');
  ExpectFails({u"", u"-", u"1.5", std::u16string(u"\0" u"5", 2)}, u'\0');
}

// The message names the whole text as it was passed, blanks included.
TEST(ParseDecimal, FailureMessageQuotesTheWholeText) {
  for (const std::u16string& Text : {std::u16string(u" 1x"), std::u16string(u""), std::u16string(u"1e5000  "),
                                     std::u16string(u"\uFF11")}) {
    SCOPED_TRACE(::testing::PrintToString(Text));
    try {
      ParseDecimal(Text, WithSeparator(u'.'));
      ADD_FAILURE() << "no exception";
    } catch (const EConvertError& Error) {
      EXPECT_EQ(Error.Message(), u"'" + Text + u"' は浮動小数点数ではありません");
    }
  }
}

}  // namespace
}  // namespace lorvanta
