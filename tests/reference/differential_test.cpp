// The library against the exact reference model, on generated inputs. Each family of
// inputs has its own fixed seed, so a failure names an input that reproduces it.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "calc/calc.h"
#include "reference_model.h"

namespace lorvanta::reference {
namespace {

using Random = std::mt19937_64;

// Each family's seed comes from its name (FNV-1a), the same on every platform.
std::uint64_t SeedOf(std::string_view Name) {
  std::uint64_t Hash = 0xCBF29CE484222325;
  for (const char C : Name) Hash = (Hash ^ static_cast<unsigned char>(C)) * 0x100000001B3;
  return Hash;
}

// Enough reported disagreements to see a pattern without drowning the log.
constexpr int kReportedFailures = 10;

std::string Escaped(std::u16string_view Text) {
  std::ostringstream Out;
  Out << '"';
  for (const char16_t C : Text) {
    if (C >= 0x20 && C < 0x7F && C != u'"' && C != u'\\') {
      Out << static_cast<char>(C);
    } else {
      char Code[8];
      std::snprintf(Code, sizeof Code, "\\u%04X", static_cast<unsigned>(C));
      Out << Code;
    }
  }
  Out << '"';
  return Out.str();
}

// The %La form prints the exact binary value, so results one ulp apart never print alike, as they
// could with a rounded decimal.
std::string HexText(long double X) {
  char Text[64];
  std::snprintf(Text, sizeof Text, "%La", X);
  return Text;
}

std::string HexText(double X) {
  char Text[64];
  std::snprintf(Text, sizeof Text, "%a", X);
  return Text;
}

// The ten bytes of an x87 value, sign of zero and all; the rest is padding.
bool SameBits(long double X, long double Y) { return std::memcmp(&X, &Y, 10) == 0; }

// Only the decimal separator is set; every other setting keeps its default, for the library and
// the model alike.
TFormatSettings Separated(char16_t Separator) {
  TFormatSettings Settings;
  Settings.DecimalSeparator = Separator;
  return Settings;
}

// Both bounds are included, so Uniform(R, 0, 5) has six outcomes.
long Uniform(Random& R, long Low, long High) { return std::uniform_int_distribution<long>(Low, High)(R); }
bool Chance(Random& R, double P) { return std::bernoulli_distribution(P)(R); }
template <class T, std::size_t N>
const T& PickFrom(Random& R, const std::array<T, N>& Items) {
  // Each element is equally likely; the array must not be empty.
  return Items[static_cast<std::size_t>(Uniform(R, 0, static_cast<long>(N) - 1))];
}

// A Count of 0 gives an empty string, which the callers use for a missing integer or fraction
// part.
std::u16string Digits(Random& R, long Count) {
  std::u16string Text;
  for (long I = 0; I < Count; ++I) Text += static_cast<char16_t>(u'0' + Uniform(R, 0, 9));
  return Text;
}

std::u16string Ascii(const std::string& Text) { return {Text.begin(), Text.end()}; }

// ---------------------------------------------------------------------------------
// Number reading

struct ParseInput {
  std::u16string Text;
  char16_t Separator;
};

// A digit count: mostly short, sometimes around the 19/20-digit exactness limit,
// sometimes a long run.
long DigitCount(Random& R) {
  // The six equal cases give an empty part one time in six, the 17 to 23 band one time in six, a
  // long run one time in six, and 1 to 12 digits half the time.
  switch (Uniform(R, 0, 5)) {
    case 0: return 0;
    case 1: return Uniform(R, 17, 23);
    case 2: return Uniform(R, 30, 400);
    default: return Uniform(R, 1, 12);
  }
}

std::u16string Exponent(Random& R, long Magnitude) {
  // A minus is written exactly when Magnitude is negative, and a plus only sometimes otherwise, so
  // Magnitude 0 still yields a full exponent such as E0 or e+0.
  std::u16string Text = Chance(R, 0.5) ? u"e" : u"E";
  if (Magnitude < 0) {
    Text += u'-';
  } else if (Chance(R, 0.3)) {
    Text += u'+';
  }
  // Leading zeros keep the reader's running exponent at zero, so they lengthen the exponent field
  // without changing the value.
  if (Chance(R, 0.1)) Text += std::u16string(static_cast<std::size_t>(Uniform(R, 1, 20)), u'0');
  return Text + Ascii(std::to_string(std::labs(Magnitude)));
}

// Only spaces, and none 70% of the time.
std::u16string Blanks(Random& R) { return std::u16string(static_cast<std::size_t>(Chance(R, 0.3) ? Uniform(R, 1, 3) : 0), u' '); }

// A number by the syntax, its exponent from the edges of the extended range.
std::u16string WellFormedText(Random& R, char16_t Separator, long ExponentMagnitude) {
  std::u16string Text = Blanks(R);
  if (Chance(R, 0.4)) Text += Chance(R, 0.5) ? u'-' : u'+';
  const long Integer = DigitCount(R);
  // When the integer part is empty, the fraction gets at least one digit, so the text always holds
  // a digit.
  const long Fraction = Integer == 0 ? std::max(DigitCount(R), 1L) : DigitCount(R);
  // Leading zeros add to the digit run that the reader accumulates, but not to the value.
  if (Chance(R, 0.2)) Text += std::u16string(static_cast<std::size_t>(Uniform(R, 1, 30)), u'0');
  Text += Digits(R, Integer);
  // The separator can appear with an empty fraction, giving forms like 12. that the syntax still
  // accepts.
  if (Fraction > 0 || Chance(R, 0.2)) Text += Separator + Digits(R, Fraction);
  // A zero exponent is sometimes written too, so forms like e0 and E+000 occur.
  if (ExponentMagnitude != 0 || Chance(R, 0.2)) Text += Exponent(R, ExponentMagnitude);
  return Text + Blanks(R);
}

constexpr std::array<long, 16> kEdgeExponents = {4930, 4932, 4933, 4950, 4951, 4999, 5000, 500,
                                                 -4930, -4932, -4950, -4951, -4966, -4999, -5000, -499};

ParseInput WellFormedNumber(Random& R) {
  // The chosen separator travels with the input, so the reader is always told which one to expect.
  const char16_t Separator = Chance(R, 0.5) ? u'.' : u',';
  long Magnitude = 0;
  // There are four equal cases: no exponent, one up to 40, one up to 400, or one within 3 of an
  // entry of kEdgeExponents.
  switch (Uniform(R, 0, 3)) {
    case 0: break;
    case 1: Magnitude = Uniform(R, -40, 40); break;
    case 2: Magnitude = Uniform(R, -400, 400); break;
    default: Magnitude = PickFrom(R, kEdgeExponents) + Uniform(R, -3, 3); break;
  }
  return {WellFormedText(R, Separator, Magnitude), Separator};
}

// Fraction digits and exponent together near k = -5120, where the value becomes zero.
ParseInput NearZeroCutOff(Random& R) {
  const long Exp = -4999 + Uniform(R, 0, 60);
  const long Fraction = -5120 - Exp + Uniform(R, -4, 4);
  // The integer part has 1 to 300 digits, so many of these cases also round while the digits are
  // being accumulated.
  std::u16string Text = Digits(R, Uniform(R, 1, 300)) + u"." + Digits(R, std::max(Fraction, 0L));
  return {Text + Exponent(R, Exp), u'.'};
}

// The mutations: characters that matter to the syntax or look like it.
constexpr std::array<char16_t, 16> kMutationAlphabet = {u'E', u'e', u'+', u'-', u' ', u'\t', u'\0', u'.',
                                                        u',', u'0', u'5', u'9', u'x', u'\uFF11', u'\u3000',
                                                        u'\u00A0'};

ParseInput BrokenNumber(Random& R) {
  // Mutations start from a well-formed number, so each broken text lies a few characters away from
  // a valid one.
  ParseInput Input = WellFormedNumber(R);
  std::u16string& Text = Input.Text;
  for (long Mutations = Uniform(R, 1, 3); Mutations > 0; --Mutations) {
    // Where may equal the length, so an insertion can append; an erase or a replacement at that
    // position is skipped, leaving fewer mutations than were drawn.
    const auto Where = static_cast<std::size_t>(Uniform(R, 0, static_cast<long>(Text.size())));
    const char16_t C = PickFrom(R, kMutationAlphabet);
    switch (Uniform(R, 0, 2)) {
      case 0: Text.insert(Where, 1, C); break;
      case 1: if (Where < Text.size()) Text.erase(Where, 1); break;
      default: if (Where < Text.size()) Text[Where] = C; break;
    }
  }
  // The separator is kept unchanged, so an inserted dot or comma that differs from it is just a
  // stray character to the reader.
  return Input;
}

// About the digits' own overflow: 1 and 4931 to 4934 more digits, scaled back down.
ParseInput HugeDigitRun(Random& R) {
  // The leading 1 keeps the digits from being all zeros, so the accumulated value grows with every
  // digit read.
  std::u16string Text = u"1" + Digits(R, 4931 + Uniform(R, -1, 2));
  // The exponent goes 0 to 20 downward and carries a minus only when it is nonzero.
  return {Text + Exponent(R, -Uniform(R, 0, 20)), u'.'};
}

// Name seeds the generator and names the test instance. Count is how many inputs are drawn, fewer
// if the failure limit is hit first.
struct ParseFamily {
  const char* Name;
  std::function<ParseInput(Random&)> Generate;
  int Count;
};

// GoogleTest prints a parameter through this overload, so a failing instance shows the family name
// rather than raw bytes.
void PrintTo(const ParseFamily& Family, std::ostream* Out) { *Out << Family.Name; }

class ParseDecimalDifferential : public ::testing::TestWithParam<ParseFamily> {};

TEST_P(ParseDecimalDifferential, AgreesWithReferenceModel) {
  const ParseFamily& Family = GetParam();
  // Seeding from the name alone makes each family's sequence independent of the order in which the
  // instances run.
  Random R(SeedOf(Family.Name));
  int Failures = 0;
  // Generation stops once kReportedFailures disagreements are logged, so one broken path cannot
  // flood the output.
  for (int Case = 0; Case < Family.Count && Failures < kReportedFailures; ++Case) {
    const ParseInput Input = Family.Generate(R);
    const TFormatSettings Settings = Separated(Input.Separator);
    // An empty optional means the model rejects the text.
    const std::optional<long double> Expected = ReferenceParseDecimal(Input.Text, Settings);
    std::string Outcome;
    try {
      const long double Got = ParseDecimal(Input.Text, Settings);
      if (!Expected) {
        Outcome = "library reads " + HexText(Got) + ", model rejects";
      } else if (!SameBits(Got, *Expected)) {
        Outcome = "library reads " + HexText(Got) + ", model " + HexText(*Expected);
      }
    } catch (const EConvertError& Error) {
      if (Expected) {
        Outcome = "library rejects, model reads " + HexText(*Expected);
      } else if (Error.Message() != u"'" + Input.Text + u"' は浮動小数点数ではありません") {
        Outcome = std::string("message ") + Error.what();
      }
    }
    if (!Outcome.empty()) {
      ++Failures;
      ADD_FAILURE() << "case " << Case << ": text " << Escaped(Input.Text) << " separator "
                    << Escaped(std::u16string(1, Input.Separator)) << ": " << Outcome;
    }
  }
}

// The lambda names each instance after its family, so a failure reads as
// Generated/ParseDecimalDifferential.AgreesWithReferenceModel/Broken.
INSTANTIATE_TEST_SUITE_P(Generated, ParseDecimalDifferential,
                         ::testing::Values(ParseFamily{"WellFormed", WellFormedNumber, 8000},
                                           ParseFamily{"NearZeroCutOff", NearZeroCutOff, 2000},
                                           ParseFamily{"Broken", BrokenNumber, 8000},
                                           ParseFamily{"HugeDigitRun", HugeDigitRun, 24}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// ---------------------------------------------------------------------------------
// General-format writing

struct FormatInput {
  double Value;
  int Precision;
  int ExponentDigits;
  char16_t Separator;
};

// The bits are copied into the double unchanged, so NaN payloads, infinities and subnormals all
// arise.
double FromBits(std::uint64_t Bits) {
  double X;
  std::memcpy(&X, &Bits, sizeof X);
  return X;
}

// Precision 2 to 18 is the range the model keeps unclamped. Exponent digits run from -1 to 5, so
// -1 and 5 exercise the model's fallback to no padding.
FormatInput WithRandomArguments(Random& R, double Value) {
  return {Value, static_cast<int>(Uniform(R, 2, 18)), static_cast<int>(Uniform(R, -1, 5)),
          Chance(R, 0.5) ? u'.' : u','};
}

// A random 64-bit pattern covers both signs, zeros, subnormals, infinities and NaNs, in proportion
// to their share of all patterns.
FormatInput AnyBitPattern(Random& R) { return WithRandomArguments(R, FromBits(R())); }

FormatInput Subnormal(Random& R) {
  // Shifting right by at least 12 clears the exponent field, so the result is a subnormal or zero;
  // the top bit of a second draw supplies the sign. A shift of 63 leaves at most one bit, which
  // gives the smallest subnormal.
  const std::uint64_t Significand = R() >> Uniform(R, 12, 63);
  return WithRandomArguments(R, FromBits((R() & (std::uint64_t{1} << 63)) | Significand));
}

double Neighbour(double X, long Ulps) {
  // Each step moves one ulp, and Ulps 0 returns X unchanged.
  for (; Ulps > 0; --Ulps) X = std::nextafter(X, HUGE_VAL);
  for (; Ulps < 0; ++Ulps) X = std::nextafter(X, -HUGE_VAL);
  return X;
}

// The double nearest to a decimal text, by the model's exact rounding.
double NearestDouble(const std::string& Digits, long DecimalExponent) {
  // Digits is an integer string and DecimalExponent its power of ten, so NearestDouble("1", -3) is
  // the double nearest 0.001.
  mpq_class Exact{mpz_class(Digits)};
  mpz_class Scale;
  mpz_ui_pow_ui(Scale.get_mpz_t(), 10, static_cast<unsigned long>(std::labs(DecimalExponent)));
  Exact = DecimalExponent >= 0 ? mpq_class(Exact * Scale) : mpq_class(Exact / Scale);
  return ToDouble(RoundToDouble(Exact).Value);
}

FormatInput PowerOfTenNeighbour(Random& R) {
  // P spans the decimal exponents of the double range, from the subnormals up to 10^308.
  const long P = Uniform(R, -323, 308);
  return WithRandomArguments(R, Neighbour(NearestDouble("1", P), Uniform(R, -2, 2)));
}

// P significant digits and a 5 after them: the double nearest to that tie and its
// neighbours, so the dropped digit is 4 or 5 in the 18-digit form.
FormatInput NearTie(Random& R) {
  FormatInput Input = WithRandomArguments(R, 0.0);
  // Precision is redrawn from 2 to 17, so the appended 5 always falls inside the 18-digit form.
  Input.Precision = static_cast<int>(Uniform(R, 2, 17));
  std::string Text = std::to_string(Uniform(R, 1, 9));
  for (int I = 1; I < Input.Precision; ++I) Text += static_cast<char>('0' + Uniform(R, 0, 9));
  Text += '5';
  // Seven times in ten the magnitude lies near 10^-12 to 10^6; otherwise it can lie almost
  // anywhere in the double range. For Precision 3, text 4275 and exponent -4, the value is near
  // 0.4275, a tie at three digits.
  const long Exponent = Chance(R, 0.7) ? Uniform(R, -12, 6) - Input.Precision : Uniform(R, -320, 290);
  Input.Value = Neighbour(NearestDouble(Text, Exponent), Uniform(R, -1, 1));
  if (Chance(R, 0.5)) Input.Value = -Input.Value;
  return Input;
}

// Odd multiples of 2^-j: exact ties in decimal, written with one digit fewer.
FormatInput ExactTie(Random& R) {
  const long J = Uniform(R, 1, 14);
  // An odd integer over 2^J has exactly J decimals, the last of them a 5; for example, 11 over 2^3
  // is 1.375.
  const double Value = std::ldexp(static_cast<double>(2 * Uniform(R, 0, 1 << 20) + 1), static_cast<int>(-J));
  FormatInput Input = WithRandomArguments(R, Neighbour(Value, Chance(R, 0.5) ? 0 : Uniform(R, -1, 1)));
  // Significant digits of the exact decimal expansion, minus the last one.
  char Text[64];
  // The digits come from Value before any neighbour step, so a neighbour is formatted at the
  // precision that drops the tie digit of Value.
  std::snprintf(Text, sizeof Text, "%.*e", 40, Value);
  std::string Mantissa(Text, std::strchr(Text, 'e'));
  Mantissa.erase(Mantissa.find_last_not_of('0') + 1);
  const long Significant = static_cast<long>(Mantissa.size()) - 1;  // "d." counts one
  // 1.375 prints as 1.375000…, trims to 1.375, counts 4 significant digits and gets Precision 3,
  // which drops the final 5. The clamp keeps the precision between 2 and 18.
  Input.Precision = static_cast<int>(std::clamp(Significant - 1, 2L, 18L));
  return Input;
}

// Results as the calculation gives them: shifts of a few ppm to a few thousand.
FormatInput ShiftLike(Random& R) {
  // A uniform value from -1 up to 1 is scaled by 2^-20 to 2^24.
  const double Value = std::ldexp(std::uniform_real_distribution<double>(-1.0, 1.0)(R), static_cast<int>(Uniform(R, -20, 24)));
  FormatInput Input = WithRandomArguments(R, Value);
  // Precision 5 and two exponent digits are the arguments that the reference center-ppm
  // calculation formats with.
  Input.Precision = 5;
  Input.ExponentDigits = 2;
  return Input;
}

struct FormatFamily {
  const char* Name;
  std::function<FormatInput(Random&)> Generate;
  int Count;
};

void PrintTo(const FormatFamily& Family, std::ostream* Out) { *Out << Family.Name; }

class FormatGeneralDifferential : public ::testing::TestWithParam<FormatFamily> {};

TEST_P(FormatGeneralDifferential, AgreesWithReferenceModel) {
  const FormatFamily& Family = GetParam();
  Random R(SeedOf(Family.Name));
  int Failures = 0;
  for (int Case = 0; Case < Family.Count && Failures < kReportedFailures; ++Case) {
    const FormatInput In = Family.Generate(R);
    const TFormatSettings Settings = Separated(In.Separator);
    const std::u16string Expected = ReferenceFormatGeneral(In.Value, In.Precision, In.ExponentDigits, Settings);
    const std::u16string Got = FormatGeneral(In.Value, In.Precision, In.ExponentDigits, Settings);
    if (Got != Expected) {
      ++Failures;
      // %.17g is logged beside the hex form because 17 significant digits identify every double,
      // in a form that is easier to read.
      ADD_FAILURE() << "case " << Case << ": " << HexText(In.Value) << " (%.17g " << [&] {
        char T[40];
        std::snprintf(T, sizeof T, "%.17g", In.Value);
        return std::string(T);
      }() << ") precision " << In.Precision << " exponent digits " << In.ExponentDigits << " separator "
                    << Escaped(std::u16string(1, In.Separator)) << ": library " << Escaped(Got) << ", model "
                    << Escaped(Expected);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Generated, FormatGeneralDifferential,
                         ::testing::Values(FormatFamily{"AnyBitPattern", AnyBitPattern, 6000},
                                           FormatFamily{"Subnormal", Subnormal, 3000},
                                           FormatFamily{"PowerOfTenNeighbour", PowerOfTenNeighbour, 6000},
                                           FormatFamily{"NearTie", NearTie, 6000},
                                           FormatFamily{"ExactTie", ExactTie, 4000},
                                           FormatFamily{"ShiftLike", ShiftLike, 4000}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Every power of ten of the double range and its nearest neighbours, at every
// precision: the estimate of the decimal exponent is corrected exactly at these.
TEST(FormatGeneralDifferentialSweep, PowersOfTenAtEveryPrecision) {
  const TFormatSettings Dot = Separated(u'.');
  int Failures = 0;
  // The outer loop stops once the limit is reached; within one power, failures past the limit are
  // still counted but are not logged.
  for (long P = -323; P <= 308 && Failures < kReportedFailures; ++P) {
    for (long Ulps = -1; Ulps <= 1; ++Ulps) {
      const double Value = Neighbour(NearestDouble("1", P), Ulps);
      for (int Precision = 2; Precision <= 18; ++Precision) {
        // Two exponent digits and a dot separator are fixed here, so only the value and the
        // precision vary.
        const std::u16string Expected = ReferenceFormatGeneral(Value, Precision, 2, Dot);
        const std::u16string Got = FormatGeneral(Value, Precision, 2, Dot);
        if (Got != Expected && ++Failures <= kReportedFailures) {
          ADD_FAILURE() << HexText(Value) << " precision " << Precision << ": library " << Escaped(Got)
                        << ", model " << Escaped(Expected);
        }
      }
    }
  }
}

// ---------------------------------------------------------------------------------
// The whole calculation

struct CenterInput {
  std::array<std::u16string, 4> Texts;  // a, b, c, f
  char16_t Separator;
};

// A decimal text of X with up to MaxDecimals decimals, in the given separator.
std::u16string DecimalText(Random& R, double X, long MaxDecimals, char16_t Separator) {
  char Text[64];
  // Zero to MaxDecimals decimals are drawn, and snprintf rounds X to that many; the dot it writes
  // is then swapped for Separator.
  std::snprintf(Text, sizeof Text, "%.*f", static_cast<int>(Uniform(R, 0, MaxDecimals)), X);
  std::u16string Result = Ascii(Text);
  for (char16_t& C : Result) {
    if (C == u'.') C = Separator;
  }
  return Result;
}

double Between(Random& R, double Low, double High) { return std::uniform_real_distribution<double>(Low, High)(R); }

CenterInput Spectroscopy(Random& R) {
  // A comma is used one time in five.
  const char16_t Separator = Chance(R, 0.8) ? u'.' : u',';
  const double Carrier = Between(R, 10.0, 1200.0);
  // Seven times in ten the observed value is within a thousandth of the carrier, which keeps the
  // ppm result small; otherwise the two are independent.
  const double Observed = Chance(R, 0.7) ? Carrier * (1.0 + Between(R, -1e-3, 1e-3)) : Between(R, 10.0, 1200.0);
  return {{DecimalText(R, Carrier, 9, Separator), DecimalText(R, Between(R, -500.0, 500.0), 6, Separator),
           DecimalText(R, Between(R, -300.0, 300.0), 6, Separator), DecimalText(R, Observed, 9, Separator)},
          Separator};
}

// The empty text and "-" hold no digit, and 1,5 leaves its comma unread under a dot separator, so
// all three are rejected. 1e5000 is refused because the reader's exponent reaches 500 with a digit
// left over. -1000000 as the shift makes one million plus c zero.
constexpr std::array<const char16_t*, 24> kEdgeTexts = {
    u"0", u"0.0", u"-0", u"-1000000", u"-1000000.0", u"-1e6", u"-999999.9999999999", u"1e-400",
    u"1e-4999", u"4.9e-324", u"2e-324", u"2.4703282292062328e-324", u"1e309", u"1e308",
    u"1.7976931348623157e308", u"1.797693134862315808e308", u"-1.7976931348623157e308", u"1e4932",
    u"1e-4950", u"", u"-", u"1e5000", u"1,5", u"150.0"};

CenterInput AtTheEdges(Random& R) {
  CenterInput Input = Spectroscopy(R);
  // The edge texts and generated texts use a dot, so the separator is forced to a dot. A leftover
  // text written with a comma is then read with the wrong separator and rejected.
  Input.Separator = u'.';
  for (std::u16string& Text : Input.Texts) {
    // Each of the four texts is replaced by an edge text with chance 0.4; otherwise, with chance
    // 0.3, it is replaced by a generated number with an exponent of up to 330 either way.
    if (Chance(R, 0.4)) {
      Text = PickFrom(R, kEdgeTexts);
    } else if (Chance(R, 0.3)) {
      Text = WellFormedText(R, u'.', Uniform(R, -330, 330));
    }
  }
  return Input;
}

std::string KindName(CenterPPMOutcome Kind) {
  switch (Kind) {
    case CenterPPMOutcome::Text: return "text";
    case CenterPPMOutcome::ConvertError: return "EConvertError";
    case CenterPPMOutcome::Overflow: return "EOverflow";
    case CenterPPMOutcome::ZeroDivide: return "EZeroDivide";
    case CenterPPMOutcome::InvalidOp: return "EInvalidOp";
  }
  // Reached only for a value outside the named kinds.
  return "?";
}

// Each exception kind that the model can report maps to the same outcome; any other exception
// propagates out of the test.
CenterPPMResult LibraryCenterPPM(const CenterInput& In) {
  try {
    return {CenterPPMOutcome::Text,
            ComputeCenterPPM(In.Texts[0], In.Texts[1], In.Texts[2], In.Texts[3], Separated(In.Separator))};
  } catch (const EConvertError&) {
    return {CenterPPMOutcome::ConvertError, {}};
  } catch (const EOverflow&) {
    return {CenterPPMOutcome::Overflow, {}};
  } catch (const EZeroDivide&) {
    return {CenterPPMOutcome::ZeroDivide, {}};
  } catch (const EInvalidOp&) {
    return {CenterPPMOutcome::InvalidOp, {}};
  }
}

struct CenterFamily {
  const char* Name;
  std::function<CenterInput(Random&)> Generate;
  int Count;
};

void PrintTo(const CenterFamily& Family, std::ostream* Out) { *Out << Family.Name; }

class CenterPPMDifferential : public ::testing::TestWithParam<CenterFamily> {};

TEST_P(CenterPPMDifferential, AgreesWithReferenceModel) {
  const CenterFamily& Family = GetParam();
  Random R(SeedOf(Family.Name));
  int Failures = 0;
  for (int Case = 0; Case < Family.Count && Failures < kReportedFailures; ++Case) {
    const CenterInput In = Family.Generate(R);
    const CenterPPMResult Expected =
        ReferenceCenterPPM(In.Texts[0], In.Texts[1], In.Texts[2], In.Texts[3], Separated(In.Separator));
    const CenterPPMResult Got = LibraryCenterPPM(In);
    // Both the kind and the text must match. For a failure both texts are empty, so the kind alone
    // decides.
    if (Got.Kind != Expected.Kind || Got.Text != Expected.Text) {
      ++Failures;
      ADD_FAILURE() << "case " << Case << ": a " << Escaped(In.Texts[0]) << " b " << Escaped(In.Texts[1]) << " c "
                    << Escaped(In.Texts[2]) << " f " << Escaped(In.Texts[3]) << " separator "
                    << Escaped(std::u16string(1, In.Separator)) << ": library " << KindName(Got.Kind) << ' '
                    << Escaped(Got.Text) << ", model " << KindName(Expected.Kind) << ' ' << Escaped(Expected.Text);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Generated, CenterPPMDifferential,
                         ::testing::Values(CenterFamily{"Spectroscopy", Spectroscopy, 8000},
                                           CenterFamily{"AtTheEdges", AtTheEdges, 6000}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace lorvanta::reference
