// The floating-point contract: the reading, the writing and the whole calculation give
// the same bits whatever rounding, precision or traps the caller has set, hand that
// environment back unchanged, and leave no exception flag set.

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <cfenv>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "calc/calc.h"
#include "calc_test_support.h"
#include "platform/core/fp_environment.h"

namespace lorvanta {
namespace {

using testing::HexText;
using testing::ThrownClass;
using testing::WithSeparator;

// MXCSR: exception masks in bits 7-12, rounding in bits 13-14, flush to zero in bit 15,
// denormals are zero in bit 6; bits 0-5 are the flags.
constexpr unsigned kMxcsrControlBits = 0xFFC0;

struct CallerEnvironment {
  const char* Name;
  std::uint16_t X87ControlWord;
  unsigned Mxcsr;
};

const CallerEnvironment kCallerEnvironments[] = {
    {"round up", 0x0B7F, 0x5F80},
    {"round down", 0x077F, 0x3F80},
    {"round toward zero", 0x0F7F, 0x7F80},
    {"53-bit precision", 0x027F, kCalculationMxcsr},
    {"24-bit precision", 0x007F, kCalculationMxcsr},
    {"invalid, zero divide and overflow unmasked", 0x0372, 0x1980},
    {"every exception unmasked", 0x0340, 0x0000},
    {"SSE denormals are zero and flush to zero", kCalculationControlWord, 0x9FC0},
};

void PrintTo(const CallerEnvironment& Environment, std::ostream* Out) { *Out << Environment.Name; }

// What a caller finds after a call: its own control bits, and the exception flags.
struct Aftermath {
  std::uint16_t X87ControlWord;
  unsigned MxcsrControlBits;
  int Flags;
};

void EnterDefault() {
  std::feclearexcept(FE_ALL_EXCEPT);
  SetX87ControlWord(kCalculationControlWord);
  _mm_setcsr(kCalculationMxcsr);
}

// Runs Work under the caller's environment and notes what it left behind. Work only
// calls into the library and stores what comes back: no arithmetic of the test's own
// runs under the foreign environment.
template <class Call>
Aftermath RunUnder(const CallerEnvironment& Environment, Call&& Work) {
  std::feclearexcept(FE_ALL_EXCEPT);
  SetX87ControlWord(Environment.X87ControlWord);
  _mm_setcsr(Environment.Mxcsr);
  Work();
  const Aftermath After{GetX87ControlWord(), _mm_getcsr() & kMxcsrControlBits, std::fetestexcept(FE_ALL_EXCEPT)};
  EnterDefault();
  return After;
}

class FpContract : public ::testing::TestWithParam<CallerEnvironment> {
protected:
  void SetUp() override { EnterDefault(); }
  void TearDown() override { EnterDefault(); }

  void ExpectEnvironmentUntouched(const Aftermath& After) {
    const CallerEnvironment& Caller = GetParam();
    EXPECT_EQ(After.X87ControlWord, Caller.X87ControlWord);
    EXPECT_EQ(After.MxcsrControlBits, Caller.Mxcsr & kMxcsrControlBits);
    EXPECT_EQ(After.Flags, 0);
  }
};

struct ReadOutcome {
  long double Value = 0.0L;
  bool Failed = false;
};

std::vector<ReadOutcome> ReadAll() {
  // Inexact, subnormal, underflowing, overflowing and rejected texts.
  static const std::u16string Texts[] = {
      u"150.0", u"37.8",     u"0.1",       u"7e29",      u"123456789012345678901", u"1e4932", u"1e-4950",
      u"-1e-4999", u"1.19e4932", u"1e4999", u"1e-5000", u"", u" 1x",
  };
  std::vector<ReadOutcome> Outcomes(std::size(Texts));
  for (std::size_t I = 0; I < std::size(Texts); ++I) {
    try {
      Outcomes[I].Value = ParseDecimal(Texts[I], WithSeparator(u'.'));
    } catch (const EConvertError&) {
      Outcomes[I].Failed = true;
    }
  }
  return Outcomes;
}

TEST_P(FpContract, ParseDecimalGivesTheSameBitsAndRestoresTheCaller) {
  const std::vector<ReadOutcome> Expected = ReadAll();
  std::vector<ReadOutcome> Actual;
  ExpectEnvironmentUntouched(RunUnder(GetParam(), [&] { Actual = ReadAll(); }));
  ASSERT_EQ(Actual.size(), Expected.size());
  for (std::size_t I = 0; I < Expected.size(); ++I) {
    SCOPED_TRACE(I);
    EXPECT_EQ(Actual[I].Failed, Expected[I].Failed);
    EXPECT_EQ(HexText(Actual[I].Value), HexText(Expected[I].Value));
  }
}

std::vector<std::u16string> WriteAll() {
  static const struct {
    double Value;
    int Precision;
  } Cases[] = {
      {0.1, 5},
      {1.0 / 3.0, 18},
      {8.101920688163393, 18},
      {99999.5, 5},
      {1e153, 5},
      {9.9242e-265, 5},
      {0x1.FFFFFFFFFFFFFp+1023, 18},
      {0x1p-1074, 18},
      {-0x1p-1022, 5},
      {-0.0, 5},
      {std::numeric_limits<double>::infinity(), 5},
      {std::numeric_limits<double>::quiet_NaN(), 5},
  };
  std::vector<std::u16string> Texts;
  for (const auto& Case : Cases) Texts.push_back(FormatGeneral(Case.Value, Case.Precision, 2, WithSeparator(u'.')));
  return Texts;
}

TEST_P(FpContract, FormatGeneralGivesTheSameTextAndRestoresTheCaller) {
  const std::vector<std::u16string> Expected = WriteAll();
  std::vector<std::u16string> Actual;
  ExpectEnvironmentUntouched(RunUnder(GetParam(), [&] { Actual = WriteAll(); }));
  EXPECT_EQ(Actual, Expected);
}

std::vector<std::string> ComputeAll() {
  static const std::u16string Cases[][4] = {
      {u"150.0", u"37.8", u"0.0", u"150.2"},  {u"100.0", u"-1.5", u"2.0", u"100.0005"},
      {u"150.0", u"0.0", u"0.0", u"1e-400"},  {u"1e309", u"0.0", u"0.0", u"150.0"},
      {u"150.0", u"0.0", u"0.0", u"1e309"},   {u"1e300", u"1e300", u"0.0", u"150.0"},
      {u"150.0", u"0.0", u"-1000000", u"150.0"}, {u"0", u"0.0", u"0.0", u"0"},
      {u"1e-320", u"0.0", u"0.0", u"150.0"},
  };
  std::vector<std::string> Outcomes;
  for (const auto& Fields : Cases) {
    std::u16string Text;
    const std::string Thrown = ThrownClass(
        [&] { Text = ComputeCenterPPM(Fields[0], Fields[1], Fields[2], Fields[3], WithSeparator(u'.')); });
    Outcomes.push_back(Thrown == "nothing" ? ::testing::PrintToString(Text) : Thrown);
  }
  return Outcomes;
}

// The calculation's overflow is found by the calculation, not by a trap of the
// floating-point unit, even when the caller has unmasked it.
TEST_P(FpContract, ComputeCenterPPMReportsFaultsAsExceptionsAndRestoresTheCaller) {
  const std::vector<std::string> Expected = ComputeAll();
  std::vector<std::string> Actual;
  ExpectEnvironmentUntouched(RunUnder(GetParam(), [&] { Actual = ComputeAll(); }));
  EXPECT_EQ(Actual, Expected);
}

// The readings as text: the bits of each value, or "failed".
std::vector<std::string> Described(const std::vector<ReadOutcome>& Outcomes) {
  std::vector<std::string> Texts;
  for (const ReadOutcome& Each : Outcomes) Texts.push_back(Each.Failed ? "failed" : HexText(Each.Value));
  return Texts;
}

// Everything the library gives, with the UTF-8 reading of the same texts.
struct Outcomes {
  std::vector<std::string> Read, ReadUtf8, Computed;
  std::vector<std::u16string> Written;
};

Outcomes EverythingOnce() {
  Outcomes All{Described(ReadAll()), {}, ComputeAll(), WriteAll()};
  for (const char* Text : {"150.0", "37.8", "0.1", "7e29", "1e4932", "1e-4950", "-1e-4999", "1.19e4932", "", " 1x"}) {
    const std::optional<long double> Value = TryParseDecimalUtf8(Text, WithSeparator(u'.'));
    All.ReadUtf8.push_back(Value ? HexText(*Value) : "failed");
  }
  return All;
}

// A caller that holds the environment for a run of calls: inside the scope the calls
// give what they give alone, successes and failures alike, and a nested scope (the
// calculation's own) neither switches nor gives the caller's environment back; when the
// outermost scope ends, the caller's environment is back with every flag clear.
TEST_P(FpContract, ScopeHeldForManyCallsGivesTheSameOutcomesAndRestoresTheCaller) {
  const Outcomes Alone = EverythingOnce();
  Outcomes Inside, Nested;
  std::uint16_t ControlWordAfterNested = 0;
  unsigned MxcsrAfterNested = 0;
  ExpectEnvironmentUntouched(RunUnder(GetParam(), [&] {
    const ScopedCalculationFpEnvironment Batch;
    Inside = EverythingOnce();
    {
      const ScopedCalculationFpEnvironment Calculation;
      Nested = EverythingOnce();
    }
    ControlWordAfterNested = GetX87ControlWord();
    MxcsrAfterNested = _mm_getcsr() & kMxcsrControlBits;
  }));
  for (const Outcomes* Each : {&Inside, &Nested}) {
    EXPECT_EQ(Each->Read, Alone.Read);
    EXPECT_EQ(Each->ReadUtf8, Alone.ReadUtf8);
    EXPECT_EQ(Each->Computed, Alone.Computed);
    EXPECT_EQ(Each->Written, Alone.Written);
  }
  EXPECT_EQ(ControlWordAfterNested, kCalculationControlWord);
  EXPECT_EQ(MxcsrAfterNested, kCalculationMxcsr & kMxcsrControlBits);
}

// A scope left by an exception gives the caller's environment back all the same.
TEST_P(FpContract, ScopeLeftByAnExceptionRestoresTheCaller) {
  ExpectEnvironmentUntouched(RunUnder(GetParam(), [] {
    try {
      const ScopedCalculationFpEnvironment Batch;
      ComputeCenterPPM(u"0", u"0", u"0", u"0", WithSeparator(u'.'));
    } catch (const EInvalidOp&) {
    }
  }));
}

INSTANTIATE_TEST_SUITE_P(CallerEnvironments, FpContract, ::testing::ValuesIn(kCallerEnvironments));

// Flags the caller had already raised are gone once the reading or the calculation returns,
// also when it fails.
TEST(FpFlags, ReadingAndCalculationLeaveEveryFlagClear) {
  const struct {
    const char* Name;
    std::function<void()> Call;
  } Calls[] = {
      {"reading", [] { ParseDecimal(u"37.8", WithSeparator(u'.')); }},
      {"failed reading", [] { EXPECT_THROW(ParseDecimal(u"1,5", WithSeparator(u'.')), EConvertError); }},
      {"calculation", [] { ComputeCenterPPM(u"150.0", u"37.8", u"0.0", u"150.2", WithSeparator(u'.')); }},
      {"failed calculation",
       [] { EXPECT_THROW(ComputeCenterPPM(u"0", u"0", u"0", u"0", WithSeparator(u'.')), EInvalidOp); }},
  };
  for (const auto& Each : Calls) {
    SCOPED_TRACE(Each.Name);
    EnterDefault();
    std::feraiseexcept(FE_INEXACT | FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID);  // masked: no trap
    Each.Call();
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
  }
  EnterDefault();
}

}  // namespace
}  // namespace lorvanta
