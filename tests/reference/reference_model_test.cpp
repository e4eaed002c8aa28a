// The reference model checked on its own: its roundings against exact hexadecimal
// values and against the x87 unit, and its readings and writings against the worked
// examples of the number formats.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "reference_model.h"

namespace lorvanta::reference {
namespace {

// Builds 2^Exponent exactly by scaling the numerator or the denominator of 1. This reaches
// exponents such as -17000 or 16384 that no floating literal can write; for example,
// PowerOfTwo(-3) gives 1/8.
mpq_class PowerOfTwo(long Exponent) {
  mpq_class X = 1;
  if (Exponent >= 0) {
    mpq_mul_2exp(X.get_mpq_t(), X.get_mpq_t(), static_cast<mp_bitcnt_t>(Exponent));
  } else {
    mpq_div_2exp(X.get_mpq_t(), X.get_mpq_t(), static_cast<mp_bitcnt_t>(-Exponent));
  }
  return X;
}

// Compares only the 10 bytes of the x87 value and leaves out the padding that sizeof(long double)
// adds, whose contents are unspecified. Both overloads compare bits, so they tell -0 from +0,
// which == does not.
bool SameBits(long double X, long double Y) { return std::memcmp(&X, &Y, 10) == 0; }
bool SameBits(double X, double Y) { return std::memcmp(&X, &Y, sizeof X) == 0; }

struct RoundingCase {
  const char* What;
  mpq_class Exact;
  long double Expected;  // exact hexadecimal literal; ignored when Overflow
  bool Overflow;
};

void PrintTo(const RoundingCase& Case, std::ostream* Out) { *Out << Case.What; }

class RoundToExtendedTest : public ::testing::TestWithParam<RoundingCase> {};

TEST_P(RoundToExtendedTest, RoundsToNearestEven) {
  const RoundingCase& Case = GetParam();
  const Rounded R = RoundToExtended(Case.Exact);
  EXPECT_EQ(R.Overflow, Case.Overflow);
  // Value is checked only without overflow, because with overflow it is the result under an
  // unbounded exponent, which no long double literal holds.
  if (!Case.Overflow) {
    EXPECT_EQ(R.Value, FromLongDouble(Case.Expected));
  }
}

// 2^64+1 lies halfway between 2^64 and 2^64+2 (the unit there is 2) and goes to the even
// significand 2^64, while 2^64+3 goes up to 2^64+4. The largest value plus 2^16319 is the midpoint
// to 2^16384, a tie whose even neighbour overflows. 3*2^-16446, one and a half least subnormals,
// ties up to two of them.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoundToExtendedTest,
    ::testing::Values(
        RoundingCase{"one third", mpq_class(1, 3), 0xAAAAAAAAAAAAAAABp-65L, false},
        RoundingCase{"tie below to even", PowerOfTwo(64) + 1, 0x1p64L, false},
        RoundingCase{"tie above to even", PowerOfTwo(64) + 3, 0x10000000000000004p0L, false},
        RoundingCase{"minus a tie", -(PowerOfTwo(64) + 3), -0x10000000000000004p0L, false},
        RoundingCase{"half the least subnormal", PowerOfTwo(-16446), 0.0L, false},
        RoundingCase{"just above half the least subnormal", PowerOfTwo(-16446) + PowerOfTwo(-17000), 0x1p-16445L, false},
        RoundingCase{"subnormal tie to even", 3 * PowerOfTwo(-16446), 0x1p-16444L, false},
        RoundingCase{"subnormal keeps 63 bits", PowerOfTwo(-16383) + PowerOfTwo(-16445), 0x4000000000000001p-16445L, false},
        RoundingCase{"largest extended", (PowerOfTwo(64) - 1) * PowerOfTwo(16320), 0xFFFFFFFFFFFFFFFFp16320L, false},
        RoundingCase{"just below the overflow tie", (PowerOfTwo(64) - 1) * PowerOfTwo(16320) + PowerOfTwo(16318), 0xFFFFFFFFFFFFFFFFp16320L, false},
        RoundingCase{"the overflow tie", (PowerOfTwo(64) - 1) * PowerOfTwo(16320) + PowerOfTwo(16319), 0, true},
        RoundingCase{"two to the 16384", PowerOfTwo(16384), 0, true}),
    [](const auto& Info) {
      // Test names may hold only letters, digits and underscores, so each other character of the
      // description becomes '_', as in one_third.
      std::string Name = Info.param.What;
      for (char& C : Name) C = std::isalnum(static_cast<unsigned char>(C)) ? C : '_';
      return Name;
    });

struct DoubleRoundingCase {
  const char* What;
  mpq_class Exact;
  double Expected;
  bool Overflow;
};

void PrintTo(const DoubleRoundingCase& Case, std::ostream* Out) { *Out << Case.What; }

class RoundToDoubleTest : public ::testing::TestWithParam<DoubleRoundingCase> {};

TEST_P(RoundToDoubleTest, RoundsToNearestEven) {
  const DoubleRoundingCase& Case = GetParam();
  const Rounded R = RoundToDouble(Case.Exact);
  EXPECT_EQ(R.Overflow, Case.Overflow);
  if (!Case.Overflow) {
    EXPECT_EQ(R.Value, FromDouble(Case.Expected));
  }
}

// The largest double is 2^1024-2^971. Its midpoint with 2^1024 is 2^1024-2^970, a tie whose even
// neighbour 2^1024 overflows; taking a further 2^900 off rounds down to the largest.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoundToDoubleTest,
    ::testing::Values(
        DoubleRoundingCase{"one tenth", mpq_class(1, 10), 0x1.999999999999ap-4, false},
        DoubleRoundingCase{"half the least subnormal", PowerOfTwo(-1075), 0.0, false},
        DoubleRoundingCase{"above half the least subnormal", PowerOfTwo(-1075) + PowerOfTwo(-1200), 0x1p-1074, false},
        DoubleRoundingCase{"largest below the tie", PowerOfTwo(1024) - PowerOfTwo(970) - PowerOfTwo(900), 0x1.fffffffffffffp1023, false},
        DoubleRoundingCase{"the overflow tie", PowerOfTwo(1024) - PowerOfTwo(970), 0, true}),
    [](const auto& Info) {
      std::string Name = Info.param.What;
      for (char& C : Name) C = std::isalnum(static_cast<unsigned char>(C)) ? C : '_';
      return Name;
    });

// The set leading bit keeps the 64-bit significand exact in a long double and puts the magnitude
// in [2^Exponent, 2^(Exponent+1)). The exponent comes from [-16000, 15999] or from [-16451,
// -16382], where ldexp gives subnormals or rounds to zero.
long double RandomExtended(std::mt19937_64& R) {
  // A random significand with its leading bit, and exponents over the whole range
  // and, half the time, near its bottom where the subnormals are.
  std::uint64_t Significand = R() | (std::uint64_t{1} << 63);
  const long Exponent = R() % 2 == 0 ? static_cast<long>(R() % 32000) - 16000 : -16382 - static_cast<long>(R() % 70);
  return std::ldexp(static_cast<long double>(Significand), static_cast<int>(Exponent - 63)) * (R() % 2 == 0 ? 1 : -1);
}

// The x87 unit as the oracle of the model's rounding: in the default Linux control word
// (64-bit precision, to nearest, all masked) each operation is rounded exactly once.
TEST(ReferenceRounding, AgreesWithTheX87UnitOnRandomOperations) {
  // A fixed seed makes a failing operand pair come back on each run.
  std::mt19937_64 R(20261215);
  for (int I = 0; I < 20000; ++I) {
    const long double X = RandomExtended(R);
    // Scaling every fourth Y by 2^-8000 adds quotients beyond the extended range and products in
    // the subnormal range. The scaling itself can underflow to zero.
    const long double Y = I % 4 == 0 ? std::ldexp(RandomExtended(R), -8000) : RandomExtended(R);
    if (Y == 0.0L) continue;  // underflowed: no quotient to compare
    const mpq_class EX = FromLongDouble(X);
    const mpq_class EY = FromLongDouble(Y);
    // If a value did not survive the trip to a rational and back, the comparisons below would test
    // the conversions instead of the rounding, so the loop stops.
    ASSERT_EQ(ToLongDouble(EX), X);
    const struct {
      const char* Name;
      long double Hardware;
      mpq_class Exact;
    } Operations[] = {{"+", X + Y, EX + EY}, {"*", X * Y, EX * EY}, {"/", X / Y, EX / EY}};
    for (const auto& Op : Operations) {
      const Rounded Model = RoundToExtended(Op.Exact);
      // An infinite hardware result must be a model overflow. Otherwise the bits are compared,
      // with the hardware sign passed in because a rational zero has none, so an underflow to -0
      // still matches.
      if (std::isinf(Op.Hardware)) {
        EXPECT_TRUE(Model.Overflow) << std::hexfloat << X << ' ' << Op.Name << ' ' << Y;
      } else {
        EXPECT_FALSE(Model.Overflow) << std::hexfloat << X << ' ' << Op.Name << ' ' << Y;
        EXPECT_TRUE(SameBits(ToLongDouble(Model.Value, std::signbit(Op.Hardware)), Op.Hardware))
            << std::hexfloat << X << ' ' << Op.Name << ' ' << Y << " = " << Op.Hardware;
      }
    }
    // Narrowing to double is checked the same way, against RoundToDouble of the exact X, with the
    // sign of X for a zero result.
    const auto Narrowed = static_cast<double>(X);
    const Rounded ModelNarrowed = RoundToDouble(EX);
    if (std::isinf(Narrowed)) {
      EXPECT_TRUE(ModelNarrowed.Overflow) << std::hexfloat << X;
    } else {
      EXPECT_TRUE(SameBits(ToDouble(ModelNarrowed.Value, std::signbit(X)), Narrowed)) << std::hexfloat << X;
    }
  }
}

struct ReadingCase {
  const char* What;
  std::u16string Text;
  std::optional<long double> Expected;
};

void PrintTo(const ReadingCase& Case, std::ostream* Out) { *Out << Case.What; }

class ReferenceParseDecimalTest : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(ReferenceParseDecimalTest, ReadsTheWorkedExamples) {
  const ReadingCase& Case = GetParam();
  const std::optional<long double> Got = ReferenceParseDecimal(Case.Text, TFormatSettings{});
  ASSERT_EQ(Got.has_value(), Case.Expected.has_value());
  if (Got) {
    // Compares bits, so the negative zero cases fail if the reading gives +0.
    EXPECT_TRUE(SameBits(*Got, *Case.Expected)) << std::hexfloat << *Got;
  }
}

// 1 followed by 4933 zeros is 10^4933, beyond the largest extended value of about 1.19e4932, so it
// fails before e-10 applies; with 4931 zeros it stays in range. A tab is not skipped like a blank,
// and the NUL ends the text before the x.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReferenceParseDecimalTest,
    ::testing::Values(
        ReadingCase{"blanks at both ends", u" 12.5 ", 12.5L},
        ReadingCase{"negative zero", u"-0", -0.0L},
        // 10^29 is rounded in the table before the product.
        ReadingCase{"seven e29", u"7e29", 0x8D5D26DC4FE1EA68p+36L},
        // Both operations for the last digit round.
        ReadingCase{"twenty one digits", u"123456789012345678901", 0xD629D3F025E6CD86p+3L},
        ReadingCase{"digits overflow before scaling", u"1" + std::u16string(4933, u'0') + u"e-10", std::nullopt},
        ReadingCase{"digits just in range", u"1" + std::u16string(4931, u'0') + u"e-10", 0x93DDEA893754575Cp+16284L},
        ReadingCase{"k of -5120 gives zero", u"1" + std::u16string(300, u'0') + u"." + std::u16string(121, u'0') + u"e-4999", 0.0L},
        ReadingCase{"underflow to zero", u"1e-4999", 0.0L},
        ReadingCase{"underflow to negative zero", u"-1e-4999", -0.0L},
        ReadingCase{"beyond the largest extended", u"1.19e4932", std::nullopt},
        ReadingCase{"exponent read to 500", u"1e5000", std::nullopt},
        ReadingCase{"NUL ends the text", std::u16string(u"12\0x", 4), 12.0L},
        ReadingCase{"tab is no blank", u"\t1", std::nullopt}),
    [](const auto& Info) {
      std::string Name = Info.param.What;
      for (char& C : Name) C = std::isalnum(static_cast<unsigned char>(C)) ? C : '_';
      return Name;
    });

struct WritingCase {
  double Value;
  int Precision;
  std::u16string Expected;
};

// WritingCase has no description, so a failing case is identified by its value in hexadecimal and
// its precision.
void PrintTo(const WritingCase& Case, std::ostream* Out) { *Out << std::hexfloat << Case.Value << " precision " << Case.Precision; }

class ReferenceFormatGeneralTest : public ::testing::TestWithParam<WritingCase> {};

TEST_P(ReferenceFormatGeneralTest, WritesTheWorkedExamples) {
  const WritingCase& Case = GetParam();
  EXPECT_TRUE(ReferenceFormatGeneral(Case.Value, Case.Precision, 2, TFormatSettings{}) == Case.Expected);
}

// At five digits 99999.5 rounds to 100000, which needs six digits, hence 1E05; 0.000999995 becomes
// 0.0010000 without its trailing zeros. At precision 18 the digits follow the double's exact
// value: 123456789012345678.0 is held as 123456789012345680.
INSTANTIATE_TEST_SUITE_P(Cases, ReferenceFormatGeneralTest,
                         ::testing::Values(WritingCase{99999.5, 5, u"1E05"}, WritingCase{-1332.05, 5, u"-1332"},
                                           WritingCase{1e153, 5, u"1E153"}, WritingCase{9.9242e-265, 5, u"9.9242E-265"},
                                           WritingCase{4.9406564584124654e-324, 5, u"4.9407E-324"},
                                           WritingCase{0.000999995, 5, u"0.001"}, WritingCase{1.03125, 5, u"1.0313"},
                                           WritingCase{8.101920688163393, 18, u"8.10192068816339272"},
                                           WritingCase{123456789012345678.0, 18, u"123456789012345680"}));

// 1e309 is beyond double but within extended, so it is read and the calculation fails later with
// Overflow. Under these settings a comma is no decimal separator, so "150,0" gives ConvertError.
TEST(ReferenceCenterPPM, GivesTheWorkedExamples) {
  const TFormatSettings Dot;
  EXPECT_TRUE(ReferenceCenterPPM(u"150.0", u"37.8", u"0.0", u"150.2", Dot).Text == u"1295.5");
  EXPECT_TRUE(ReferenceCenterPPM(u"150.0", u"37.8", u"0.0", u"150.0", Dot).Text == u"-37.799");
  EXPECT_TRUE(ReferenceCenterPPM(u"100.0", u"-1.5", u"2.0", u"100.0005", Dot).Text == u"8.5");
  EXPECT_TRUE(ReferenceCenterPPM(u"150.0", u"0.0", u"0.0", u"1e-400", Dot).Text == u"-1E06");
  EXPECT_EQ(ReferenceCenterPPM(u"150.0", u"0.0", u"-1000000", u"150.0", Dot).Kind, CenterPPMOutcome::ZeroDivide);
  EXPECT_EQ(ReferenceCenterPPM(u"0", u"0.0", u"-1000000", u"150.0", Dot).Kind, CenterPPMOutcome::InvalidOp);
  EXPECT_EQ(ReferenceCenterPPM(u"0", u"0.0", u"0.0", u"0", Dot).Kind, CenterPPMOutcome::InvalidOp);
  EXPECT_EQ(ReferenceCenterPPM(u"1e-400", u"0.0", u"0.0", u"150.0", Dot).Kind, CenterPPMOutcome::ZeroDivide);
  EXPECT_EQ(ReferenceCenterPPM(u"150.0", u"1e309", u"0.0", u"150.0", Dot).Kind, CenterPPMOutcome::Overflow);
  EXPECT_EQ(ReferenceCenterPPM(u"150,0", u"0.0", u"0.0", u"150.0", Dot).Kind, CenterPPMOutcome::ConvertError);
}

}  // namespace
}  // namespace lorvanta::reference
