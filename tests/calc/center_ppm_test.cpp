// The whole shift calculation from four field texts: results and the exact class of
// every failure.

#include <gtest/gtest.h>

#include <string>

#include "calc/calc.h"
#include "calc_test_support.h"

namespace lorvanta {
namespace {

using testing::ThrownClass;
using testing::WithSeparator;

struct Fields {
  std::u16string RefOmega0;
  std::u16string RefValue;
  std::u16string RefShift;
  std::u16string ObsOmega0;
};

void PrintTo(const Fields& F, std::ostream* Out) {
  *Out << ::testing::PrintToString(F.RefOmega0) << ' ' << ::testing::PrintToString(F.RefValue) << ' '
       << ::testing::PrintToString(F.RefShift) << ' ' << ::testing::PrintToString(F.ObsOmega0);
}

std::u16string Compute(const Fields& F) {
  return ComputeCenterPPM(F.RefOmega0, F.RefValue, F.RefShift, F.ObsOmega0, WithSeparator(u'.'));
}

TEST(ComputeCenterPPM, GivesTheseResultTexts) {
  const struct {
    Fields Input;
    std::u16string Result;
  } Cases[] = {
      {{u"150.0", u"0.0", u"0.0", u"150.0"}, u"0"},  // the first-run defaults
      {{u"150.0", u"37.8", u"0.0", u"150.2"}, u"1295.5"},
      {{u"150.0", u"37.8", u"0.0", u"150.0"}, u"-37.799"},
      {{u"100.0", u"-1.5", u"2.0", u"100.0005"}, u"8.5"},
      // The measurement's carrier is stored as zero: no error, the shift is -10^6 ppm.
      {{u"150.0", u"0.0", u"0.0", u"1e-400"}, u"-1E06"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(::testing::PrintToString(Case.Input));
    EXPECT_EQ(Compute(Case.Input), Case.Result);
  }
}

TEST(ComputeCenterPPM, FailsWithThisClass) {
  const struct {
    Fields Input;
    const char* Class;
  } Cases[] = {
      {{u"", u"0.0", u"0.0", u"150.0"}, "EConvertError"},
      {{u"150.0", u"0.0", u"0.0", u""}, "EConvertError"},
      {{u"150.0", u"-", u"0.0", u"150.0"}, "EConvertError"},
      {{u"150.0", u"0.0", u".", u"150.0"}, "EConvertError"},
      {{u"150,0", u"0.0", u"0.0", u"150.0"}, "EConvertError"},
      {{u"150.0", u"0.0", u"0.0", u"150,0"}, "EConvertError"},
      // Read without error in extended precision, too large for a double when stored.
      {{u"1e309", u"0.0", u"0.0", u"150.0"}, "EOverflow"},
      {{u"150.0", u"1e309", u"0.0", u"150.0"}, "EOverflow"},
      {{u"150.0", u"0.0", u"1e309", u"150.0"}, "EOverflow"},
      {{u"150.0", u"0.0", u"0.0", u"1e309"}, "EOverflow"},
      // n itself beyond the double range.
      {{u"1e300", u"1e300", u"0.0", u"150.0"}, "EOverflow"},
      // 10^6 + c = 0 with n other than zero.
      {{u"150.0", u"0.0", u"-1000000", u"150.0"}, "EZeroDivide"},
      // e = 0: a is zero, is stored as zero, or b = -10^6 cancels n.
      {{u"0", u"0.0", u"0.0", u"150.0"}, "EZeroDivide"},
      {{u"1e-400", u"0.0", u"0.0", u"150.0"}, "EZeroDivide"},
      {{u"150.0", u"-1000000", u"0.0", u"150.0"}, "EZeroDivide"},
      // 0/0.
      {{u"0", u"0.0", u"0.0", u"0"}, "EInvalidOp"},
      {{u"0", u"0.0", u"-1000000", u"150.0"}, "EInvalidOp"},
      // The first failing step decides: a is stored before b is read, and the
      // measurement's carrier is read only after e is computed.
      {{u"1e309", u"x", u"0.0", u"150.0"}, "EOverflow"},
      {{u"150.0", u"0.0", u"-1000000", u"x"}, "EZeroDivide"},
      {{u"0", u"0.0", u"-1000000", u""}, "EInvalidOp"},
      {{u"150.0", u"0.0", u"0.0", u"1e309 x"}, "EConvertError"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(::testing::PrintToString(Case.Input));
    EXPECT_EQ(ThrownClass([&] { Compute(Case.Input); }), Case.Class);
  }
}

// The carrier is read with the settings' separator like the reference fields.
TEST(ComputeCenterPPM, ReadsAndWritesWithTheSettingsSeparator) {
  EXPECT_EQ(ComputeCenterPPM(u"150,0", u"37,8", u"0,0", u"150,2", WithSeparator(u',')), u"1295,5");
  EXPECT_EQ(ThrownClass([] { ComputeCenterPPM(u"150.0", u"0,0", u"0,0", u"150,0", WithSeparator(u',')); }),
            "EConvertError");
}

}  // namespace
}  // namespace lorvanta
