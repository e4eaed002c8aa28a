// The calculations of lorvanta-ref against exact rational arithmetic (GMP), against
// the window's own call, and against worked examples done by hand.

#include "ref/referencing.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <array>
#include <cfenv>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "calc/calc_test_support.h"
#include "calc/exact_extended.h"
#include "platform/core/fp_environment.h"
#include "platform/core/utf8.h"
#include "ref/xi_table.h"

namespace lorvanta::ref {
namespace {

using lorvanta::testing::ExactValue;
using lorvanta::testing::HexText;
using lorvanta::testing::PowerOfTen;
using lorvanta::testing::RoundToExtended;
using lorvanta::testing::ThrownClass;

const TFormatSettings kDot;

// A plain decimal text ([-]digits[.digits]) as an exact rational.
mpq_class DecimalValue(std::string_view Text) {
  const bool Negative = !Text.empty() && Text.front() == '-';
  if (Negative) Text.remove_prefix(1);
  const std::size_t Point = Text.find('.');
  std::string Digits(Text);
  long FractionDigits = 0;
  if (Point != std::string_view::npos) {
    Digits.erase(Point, 1);
    FractionDigits = static_cast<long>(Text.size() - Point - 1);
  }
  mpq_class Value = mpq_class(mpz_class(Digits, 10)) * PowerOfTen(-FractionDigits);
  Value.canonicalize();
  return Negative ? mpq_class(-Value) : Value;
}

// A field as the window stores it: the nearest extended value (these texts have at
// most 19 digits and a small exponent), rounded to a double.
double Stored(std::string_view Text) { return static_cast<double>(RoundToExtended(DecimalValue(Text))); }

mpq_class Exact(double X) { return ExactValue(X); }
// One extended operation: the exact result rounded to 64 bits.
mpq_class Extended(const mpq_class& Exact) { return ExactValue(RoundToExtended(Exact)); }
double ToDouble(const mpq_class& Exact) { return static_cast<double>(RoundToExtended(Exact)); }

// e = n / (10^6 + c), n = a * 10^6 + b * a, with every rounding the window makes.
double ZeroFrequencyByRationals(std::string_view A, std::string_view B, std::string_view C) {
  const double a = Stored(A), b = Stored(B), c = Stored(C);
  const double n = ToDouble(Extended(Exact(a) * 1000000) + Extended(Exact(b) * Exact(a)));
  return ToDouble(Exact(n) / Extended(1000000 + Exact(c)));
}

// r = (f - e) * 10^6 / e, with every rounding.
double ShiftByRationals(std::string_view F, double Zero) {
  const mpq_class Difference = Extended(Exact(Stored(F)) - Exact(Zero));
  return ToDouble(Extended(Difference * 1000000) / Exact(Zero));
}

struct Reference {
  const char* A;
  const char* B;
  const char* C;
  const char* F;
};

void PrintTo(const Reference& R, std::ostream* Out) { *Out << R.A << " " << R.B << " " << R.C << " " << R.F; }

class AgainstRationals : public ::testing::TestWithParam<Reference> {};

INSTANTIATE_TEST_SUITE_P(Referencing, AgainstRationals,
                         ::testing::Values(Reference{"150.0", "37.8", "0.0", "150.2"},
                                           Reference{"100.0", "-1.5", "2.0", "100.0005"},
                                           Reference{"400.13", "0", "0", "100.6228"},
                                           Reference{"499.7041891", "0", "0", "50.6405538"},
                                           Reference{"600.1330012", "4.7396", "4.7396", "150.9"},
                                           Reference{"800.234", "-12.345678", "0.015", "201.2"},
                                           Reference{"123456789.123", "-999999.5", "100000", "1"},
                                           Reference{"0.000000000123", "3", "-7", "0.00000000003"}));

TEST_P(AgainstRationals, ZeroFrequencyOfShift) {
  const Reference& R = GetParam();
  const ShiftResult Result = ReferenceShift({R.A, R.B, R.C, R.F}, kDot);
  const double Zero = ZeroFrequencyByRationals(R.A, R.B, R.C);
  EXPECT_EQ(HexText(Result.ZeroFrequency), HexText(Zero));
  EXPECT_EQ(Result.Shift, FormatGeneral(ShiftByRationals(R.F, Zero), 5, 2, kDot));
}

// v = e * Xi(X) / Xi(1H) for every nucleus of the table, bit for bit, and within one
// unit in the last place of the exact product; the carrier's shift likewise.
TEST_P(AgainstRationals, IndirectReferencing) {
  const Reference& R = GetParam();
  const double Zero = ZeroFrequencyByRationals(R.A, R.B, R.C);
  for (const XiRatio& Nucleus : BuiltInXiTable()) {
    SCOPED_TRACE(Nucleus.Nucleus + " " + Nucleus.Scale);
    const XiRatio& Hydrogen = *FindXiRatio(BuiltInXiTable(), "1H", Nucleus.Scale);
    const mpq_class XiNucleus = Extended(DecimalValue(Nucleus.Percent));
    const mpq_class XiHydrogen = Extended(DecimalValue(Hydrogen.Percent));
    const double Expected = ToDouble(Extended(Exact(Zero) * XiNucleus) / XiHydrogen);

    const IndirectResult Result = IndirectReference(Nucleus, Hydrogen, {R.A, R.B, R.C}, R.F, kDot);
    EXPECT_EQ(HexText(Result.ZeroFrequency), HexText(Expected));
    const mpq_class Product = Exact(Zero) * DecimalValue(Nucleus.Percent) / DecimalValue(Hydrogen.Percent);
    const double Ulp =
        std::nextafter(Result.ZeroFrequency, std::numeric_limits<double>::infinity()) - Result.ZeroFrequency;
    EXPECT_LT(abs(Exact(Result.ZeroFrequency) - Product), Exact(Ulp));
    ASSERT_TRUE(Result.Shift);
    EXPECT_EQ(*Result.Shift, FormatGeneral(ShiftByRationals(R.F, Expected), 5, 2, kDot));
  }
}

// Each published ratio reads as the nearest extended value, as the header promises, and
// the table holds the value ParseDecimal reads.
TEST(Referencing, RatiosReadAsTheirNearestExtendedValue) {
  for (const XiRatio& Row : BuiltInXiTable()) {
    EXPECT_EQ(HexText(Row.Xi), HexText(RoundToExtended(DecimalValue(Row.Percent)))) << Row.Nucleus << " " << Row.Scale;
    EXPECT_EQ(HexText(Row.Xi), HexText(ParseDecimal(FromUtf8(Row.Percent), kDot))) << Row.Nucleus << " " << Row.Scale;
  }
}

// The same over many generated references (a fixed seed): the order of the product
// and the quotient, and each rounding, show only in a few of them.
TEST(Referencing, IndirectReferencingOverGeneratedReferences) {
  std::mt19937_64 Random(20011795);
  std::uniform_int_distribution<int> Megahertz(20, 1200), Millionths(0, 999999), Shift(-2000, 2000);
  const auto Text = [&](int Whole) { return std::to_string(Whole) + "." + std::to_string(Millionths(Random)); };
  // Each row's ratios as the model reads them, once.
  struct Ratios {
    const XiRatio& Nucleus;
    const XiRatio& Hydrogen;
    mpq_class XiNucleus, XiHydrogen;
  };
  std::vector<Ratios> Rows;
  for (const XiRatio& Nucleus : BuiltInXiTable()) {
    const XiRatio& Hydrogen = *FindXiRatio(BuiltInXiTable(), "1H", Nucleus.Scale);
    Rows.push_back({Nucleus, Hydrogen, Extended(DecimalValue(Nucleus.Percent)), Extended(DecimalValue(Hydrogen.Percent))});
  }
  for (int Sample = 0; Sample < 3000; ++Sample) {
    const std::string A = Text(Megahertz(Random)), B = Text(Shift(Random)), C = Text(Shift(Random) / 100);
    SCOPED_TRACE(A + " " + B + " " + C);
    const mpq_class Zero = Exact(ZeroFrequencyByRationals(A, B, C));
    for (const Ratios& Row : Rows) {
      const double Expected = ToDouble(Extended(Zero * Row.XiNucleus) / Row.XiHydrogen);
      const double Got = IndirectReference(Row.Nucleus, Row.Hydrogen, {A, B, C}, std::nullopt, kDot).ZeroFrequency;
      // The texts, which take most of the time, only for a difference.
      if (Got != Expected) {
        ASSERT_EQ(HexText(Got), HexText(Expected)) << Row.Nucleus.Nucleus << " " << Row.Nucleus.Scale;
      }
    }
  }
}

// Success or failure, and the class of the failure, are the window's own: the steps
// that name the failure follow ComputeCenterPPM one by one.
class AgainstTheWindow : public ::testing::TestWithParam<Reference> {};

INSTANTIATE_TEST_SUITE_P(
    Referencing, AgainstTheWindow,
    ::testing::Values(Reference{"150.0", "0.0", "0.0", "150.0"}, Reference{"150.0", "37.8", "0.0", "150.0"},
                      Reference{"150.0", "0.0", "0.0", "1e-400"}, Reference{"", "0", "0", "1"},
                      Reference{"1", "1,5", "0", "1"}, Reference{"1", "0", "x", "1"}, Reference{"1", "0", "0", "-"},
                      Reference{"1e309", "x", "0", "1"}, Reference{"1", "1e309", "0", "1"},
                      Reference{"1", "0", "-1e309", "1"}, Reference{"1", "0", "0", "1e309"},
                      Reference{"1e4999", "0", "0", "1"}, Reference{"1e308", "1e308", "0", "1"},
                      Reference{"1e300", "0", "-999999.999999", "1"}, Reference{"1e-300", "0", "0", "1e10"},
                      Reference{"150", "0", "-1000000", "x"}, Reference{"0", "0", "-1000000", "1"},
                      Reference{"1", "-1000000", "-1e6", "1"}, Reference{"5e-324", "-999999.9999", "-1000000", "1"},
                      Reference{"0", "0", "0", "1"}, Reference{"1e-400", "0", "0", "1"}, Reference{"0", "0", "0", "0"},
                      Reference{"2", "-1000000", "0", "1"}, Reference{"2", "-1000000", "0", "0"},
                      Reference{"5e-324", "-999999.9999", "0", "1"}, Reference{"5e-324", "0", "1e300", "1"},
                      Reference{"5e-324", "0", "1e300", "0"}));

TEST_P(AgainstTheWindow, SameOutcome) {
  const Reference& R = GetParam();
  const std::u16string A = FromUtf8(R.A), B = FromUtf8(R.B), C = FromUtf8(R.C), F = FromUtf8(R.F);
  std::u16string Window, Tool;
  const std::string WindowOutcome = ThrownClass([&] { Window = ComputeCenterPPM(A, B, C, F, kDot); });
  const std::string ToolOutcome = ThrownClass([&] { Tool = ReferenceShift({R.A, R.B, R.C, R.F}, kDot).Shift; });
  EXPECT_EQ(ToolOutcome, WindowOutcome);
  EXPECT_EQ(Tool, Window);
}

// Worked examples by hand.
TEST(Referencing, CarbonFromA400MHzProton) {
  // 1H of TMS at 400.130 MHz (A = 400.13, B = 0, C = 0, so e = 400.13 exactly in decimal):
  //   400.13 * 25.145020 = 400 * 25.145020 + 0.13 * 25.145020
  //                      = 10058.008 + 3.2688526 = 10061.2768526
  //   v = 10061.2768526 / 100 = 100.612768526 MHz, 12 significant digits in all.
  // A 13C carrier at F = 100.6228 MHz lies 0.010031474 MHz above v:
  //   r = 10031.474 / 100.612768526 ppm; 100.612768526 * 99.7 = 10031.0930220422 and
  //   the rest, 0.3809779578, is 0.0037866 times v, so r = 99.7037866 -> 99.704.
  const std::vector<XiRatio>& Table = BuiltInXiTable();
  const IndirectResult Result = IndirectReference(*FindXiRatio(Table, "13C", "tms"), *FindXiRatio(Table, "1H", "tms"),
                                                  {"400.13", "0", "0"}, "100.6228", kDot);
  EXPECT_EQ(FormatFrequency(Result.ZeroFrequency, kDot), u"100.612768526");
  EXPECT_EQ(Result.Shift, u"99.704");
}

TEST(Referencing, NitrogenOnTheDssScale) {
  // The 15N frequency of 0 ppm (liquid NH3) from DSS at 499.7041891 MHz, a published
  // worked example: 0.101329118 x 499.7041891 = 50.63458474. By hand, to the end:
  //   499.7041891 * 10 = 4997.041891 and 499.7041891 * 0.1329118 = 66.41658324082138,
  //   together 5063.45847424082138; / 100 gives v = 50.6345847424 MHz to 12 digits.
  const std::vector<XiRatio>& Table = BuiltInXiTable();
  const IndirectResult Result = IndirectReference(*FindXiRatio(Table, "15N", "dss"), *FindXiRatio(Table, "1H", "dss"),
                                                  {"499.7041891", "0", "0"}, std::nullopt, kDot);
  EXPECT_EQ(FormatFrequency(Result.ZeroFrequency, kDot), u"50.6345847424");
  EXPECT_FALSE(Result.Shift);
}

struct Written {
  double Value;
  char16_t Separator;
  const char16_t* Text;
};

void PrintTo(const Written& W, std::ostream* Out) { *Out << HexText(W.Value); }

class FrequencyText : public ::testing::TestWithParam<Written> {};

INSTANTIATE_TEST_SUITE_P(
    Referencing, FrequencyText,
    ::testing::Values(Written{150.00567, u'.', u"150.005670000"}, Written{150.00567, u',', u"150,005670000"},
                      Written{150.0, u'.', u"150.000000000"}, Written{-150.5, u'.', u"-150.500000000"},
                      Written{0.0, u'.', u"0.00000000000"}, Written{-0.0, u'.', u"0.00000000000"},
                      Written{99.99965000069999860, u'.', u"99.9996500007"},
                      Written{0.0001, u'.', u"0.000100000000000"},
                      Written{0.000099999999999, u'.', u"9.99999999990E-05"},
                      Written{0.00001, u',', u"1,00000000000E-05"}, Written{999999999999.0, u'.', u"999999999999"},
                      Written{999999999999.5, u'.', u"1.00000000000E12"}, Written{1e100, u'.', u"1.00000000000E100"},
                      Written{0x1p-1074, u'.', u"4.94065645841E-324"},
                      Written{0x1.fffffffffffffp1023, u'.', u"1.79769313486E308"}));

TEST_P(FrequencyText, TwelveSignificantDigits) {
  TFormatSettings Settings;
  Settings.DecimalSeparator = GetParam().Separator;
  EXPECT_EQ(FormatFrequency(GetParam().Value, Settings), GetParam().Text);
}

// C's "%#.12g" chooses fixed or scientific notation at the same exponents and keeps the
// trailing zeros; glibc rounds it correctly. Only the exponent is written otherwise, and
// twelve whole digits stand without a point.
std::string FrequencyByPrintf(double Value) {
  char Text[40];
  std::snprintf(Text, sizeof Text, "%#.12g", Value == 0 ? 0.0 : Value);
  std::string Written(Text);
  if (Written.back() == '.') Written.pop_back();
  const std::size_t E = Written.find('e');
  if (E != std::string::npos) Written.replace(E, 2, Written[E + 1] == '-' ? "E-" : "E");
  return Written;
}

TEST(Referencing, FrequencyTextAgreesWithPrintf) {
  std::mt19937_64 Random(73179501);
  std::uniform_real_distribution<double> Magnitude(-323, 308);
  for (int Sample = 0; Sample < 20000; ++Sample) {
    const double Value = (Sample % 2 == 0 ? 1 : -1) * std::pow(10.0, Magnitude(Random));
    ASSERT_EQ(ToUtf8(FormatFrequency(Value, kDot)), FrequencyByPrintf(Value)) << HexText(Value);
  }
}

// What the texts of a frequency and an indirect referencing are, read as one list.
std::vector<std::u16string> TextsOfFrequencies() {
  const std::vector<XiRatio>& Table = BuiltInXiTable();
  const XiRatio& Hydrogen = *FindXiRatio(Table, "1H", "tms");
  std::vector<std::u16string> Texts;
  for (const double Value : {0x1p-1074, 0x1p-1022, 150.00567, -99.99965000069999860, 1e100})
    Texts.push_back(FormatFrequency(Value, kDot));
  const IndirectResult Carbon =
      IndirectReference(*FindXiRatio(Table, "13C", "tms"), Hydrogen, {"400.13", "0", "0"}, "100.6228", kDot);
  Texts.push_back(FormatFrequency(Carbon.ZeroFrequency, kDot));
  Texts.push_back(Carbon.Shift.value_or(u"none"));
  const IndirectResult Subnormal = IndirectReference(Hydrogen, Hydrogen, {"5e-324", "0", "0"}, std::nullopt, kDot);
  Texts.push_back(FormatFrequency(Subnormal.ZeroFrequency, kDot));
  Texts.push_back(ReferenceShift({"5e-324", "0", "0", "1e-323"}, kDot).Shift);
  return Texts;
}

// The frequency's text and the indirect referencing are the same whatever environment
// the caller has set: with flush to zero and denormals are zero a subnormal would read
// and print as 0. The caller gets its environment back with every flag clear.
TEST(Referencing, SameTextsWhateverTheCallersFloatingPointEnvironment) {
  const std::vector<std::u16string> Expected = TextsOfFrequencies();
  EXPECT_EQ(Expected[0], u"4.94065645841E-324");
  EXPECT_EQ(Expected[7], u"4.94065645841E-324");
  constexpr unsigned kMxcsrControlBits = 0xFFC0;
  const struct {
    const char* Name;
    std::uint16_t X87ControlWord;
    unsigned Mxcsr;
  } Callers[] = {
      {"flush to zero and denormals are zero", kCalculationControlWord, 0x9FC0},
      {"round up, 53 bits", 0x0A7F, 0x5F80},
      {"every exception unmasked", 0x0340, 0x0000},
  };
  for (const auto& Caller : Callers) {
    SCOPED_TRACE(Caller.Name);
    std::feclearexcept(FE_ALL_EXCEPT);
    SetX87ControlWord(Caller.X87ControlWord);
    _mm_setcsr(Caller.Mxcsr);
    const std::vector<std::u16string> Texts = TextsOfFrequencies();
    const std::uint16_t ControlWord = GetX87ControlWord();
    const unsigned Mxcsr = _mm_getcsr();
    const int Flags = std::fetestexcept(FE_ALL_EXCEPT);
    SetCalculationFpEnvironment();
    EXPECT_EQ(Texts, Expected);
    EXPECT_EQ(ControlWord, Caller.X87ControlWord);
    EXPECT_EQ(Mxcsr & kMxcsrControlBits, Caller.Mxcsr & kMxcsrControlBits);
    EXPECT_EQ(Mxcsr & 0x3F, 0u);
    EXPECT_EQ(Flags, 0);
  }
}

}  // namespace
}  // namespace lorvanta::ref
