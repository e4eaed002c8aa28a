// The shift of water at a temperature: each formula against values worked out by hand
// and against an exact rational model of its steps, the temperatures refused, and what
// set prints of them.

#include "ref/water.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "calc/calc.h"
#include "calc/calc_test_support.h"
#include "calc/exact_extended.h"
#include "platform/core/utf8.h"
#include "ref/data_sets/exact_decimal.h"
#include "ref/usage_error.h"

namespace lorvanta::ref {
namespace {

using lorvanta::testing::ExactValue;
using lorvanta::testing::HexText;
using lorvanta::testing::RoundToExtended;

const TFormatSettings kDot;

// One extended operation: the exact result rounded to 64 bits; a published constant
// read as its nearest extended value.
mpq_class Extended(const mpq_class& Exact) { return ExactValue(RoundToExtended(Exact)); }
mpq_class Constant(const char* Text) { return Extended(Decimal(Text)); }
double ToDouble(const mpq_class& Exact) { return static_cast<double>(RoundToExtended(Exact)); }

// The formulas' steps as written in water.h, each rounded.
double WishartByRationals(double Kelvin) {
  return ToDouble(Constant("7.83") - Extended(ExactValue(Kelvin) / Constant("96.9")));
}
double GottliebByRationals(double Celsius) {
  const mpq_class T = ExactValue(Celsius);
  const mpq_class Linear = Extended(Constant("5.060") - Extended(Constant("0.0122") * T));
  const mpq_class Square = Extended(Extended(Constant("2.11e-5") * T) * T);
  return ToDouble(Linear + Square);
}

struct AtTemperature {
  const char* Formula;
  const char* Text;
  TemperatureUnit Unit;
  const char* Shift;  // 5 significant digits
};

void PrintTo(const AtTemperature& C, std::ostream* Out) {
  *Out << C.Formula << " " << C.Text << (C.Unit == TemperatureUnit::Kelvin ? " K" : " C");
}

class WaterFormulaAt : public ::testing::TestWithParam<AtTemperature> {};

// By hand:
//   wishart  278.15 K: 278.15/96.9 = 2.8704850..., 7.83 - 2.8704850 = 4.9595150 -> 4.9595
//            298.15 K: 298.15/96.9 = 3.0768834..., 4.7531166 -> 4.7531 (so is 25 C)
//            318.15 K: 318.15/96.9 = 3.2832817..., 4.5467183 -> 4.5467
//   gottlieb  5 C: 5.060 - 0.061 + 2.11e-5 * 25   = 4.999 + 0.0005275 = 4.9995275 -> 4.9995
//            25 C: 5.060 - 0.305 + 2.11e-5 * 625  = 4.755 + 0.0131875 = 4.7681875 -> 4.7682
//                  (so is 298.15 K, t = 25 up to the rounding of 298.15)
//            45 C: 5.060 - 0.549 + 2.11e-5 * 2025 = 4.511 + 0.0427275 = 4.5537275 -> 4.5537
INSTANTIATE_TEST_SUITE_P(
    Water, WaterFormulaAt,
    ::testing::Values(AtTemperature{"wishart", "278.15", TemperatureUnit::Kelvin, "4.9595"},
                      AtTemperature{"wishart", "298.15", TemperatureUnit::Kelvin, "4.7531"},
                      AtTemperature{"wishart", "318.15", TemperatureUnit::Kelvin, "4.5467"},
                      AtTemperature{"wishart", "25", TemperatureUnit::Celsius, "4.7531"},
                      AtTemperature{"gottlieb", "5", TemperatureUnit::Celsius, "4.9995"},
                      AtTemperature{"gottlieb", "25", TemperatureUnit::Celsius, "4.7682"},
                      AtTemperature{"gottlieb", "45", TemperatureUnit::Celsius, "4.5537"},
                      AtTemperature{"gottlieb", "298.15", TemperatureUnit::Kelvin, "4.7682"}));

TEST_P(WaterFormulaAt, GivesTheHandWorkedShift) {
  const AtTemperature& Case = GetParam();
  const std::optional<WaterTemperature> T = ReadTemperature(Case.Text, Case.Unit, kDot);
  ASSERT_TRUE(T);
  const WaterFormula& Formula = FindWaterFormula(Case.Formula);
  const double Shift = Formula.Shift(*T);
  EXPECT_EQ(ToUtf8(FormatGeneral(Shift, 5, 2, kDot)), Case.Shift);
  const double Modelled =
      Formula.Unit == TemperatureUnit::Kelvin ? WishartByRationals(T->Kelvin) : GottliebByRationals(T->Celsius);
  EXPECT_EQ(HexText(Shift), HexText(Modelled));
}

// The other unit: 273.15 added or taken away in extended precision, then stored.
TEST(Water, TemperatureInBothUnits) {
  const mpq_class ZeroCelsius = Constant("273.15");
  const WaterTemperature Celsius = *ReadTemperature("25", TemperatureUnit::Celsius, kDot);
  EXPECT_EQ(Celsius.Text, "25");
  EXPECT_EQ(Celsius.Celsius, 25.0);
  EXPECT_EQ(HexText(Celsius.Kelvin), HexText(ToDouble(25 + ZeroCelsius)));
  const WaterTemperature Kelvin = *ReadTemperature("298.15", TemperatureUnit::Kelvin, kDot);
  EXPECT_EQ(HexText(Kelvin.Kelvin), HexText(ToDouble(Decimal("298.15"))));
  EXPECT_EQ(HexText(Kelvin.Celsius), HexText(ToDouble(Constant("298.15") - ZeroCelsius)));
  TFormatSettings Comma;
  Comma.DecimalSeparator = u',';
  EXPECT_EQ(ReadTemperature("298,15", TemperatureUnit::Kelvin, Comma)->Kelvin, Kelvin.Kelvin);
  EXPECT_FALSE(ReadTemperature("298,15", TemperatureUnit::Kelvin, kDot));
  EXPECT_FALSE(ReadTemperature("25C", TemperatureUnit::Kelvin, kDot));
}

struct Refusal {
  const char* Text;
  TemperatureUnit Unit;
  std::optional<std::string> Why;
};

void PrintTo(const Refusal& C, std::ostream* Out) { *Out << C.Text; }

class LiquidWater : public ::testing::TestWithParam<Refusal> {};

// 250 K and 400 K are the last temperatures taken; -23 C is 250.15 K, 126 C 399.15 K.
INSTANTIATE_TEST_SUITE_P(
    Water, LiquidWater,
    ::testing::Values(Refusal{"250", TemperatureUnit::Kelvin, std::nullopt},
                      Refusal{"400", TemperatureUnit::Kelvin, std::nullopt},
                      Refusal{"249.9", TemperatureUnit::Kelvin, "249.9 K is no temperature of liquid water"},
                      Refusal{"400.1", TemperatureUnit::Kelvin, "400.1 K is no temperature of liquid water"},
                      Refusal{"25", TemperatureUnit::Kelvin, "25 K is no temperature of liquid water"},
                      Refusal{"-23", TemperatureUnit::Celsius, std::nullopt},
                      Refusal{"126", TemperatureUnit::Celsius, std::nullopt},
                      Refusal{"-24", TemperatureUnit::Celsius, "-24 °C is no temperature of liquid water"},
                      Refusal{"127", TemperatureUnit::Celsius, "127 °C is no temperature of liquid water"},
                      Refusal{"-300", TemperatureUnit::Celsius, "-300 °C is no temperature of liquid water"},
                      Refusal{"298.15", TemperatureUnit::Celsius, "298.15 °C is no temperature of liquid water"},
                      Refusal{"1e999", TemperatureUnit::Kelvin, "1e999 K is no temperature of liquid water"}));

TEST_P(LiquidWater, RefusesWhatCannotBe) {
  EXPECT_EQ(NotLiquidWater(*ReadTemperature(GetParam().Text, GetParam().Unit, kDot)), GetParam().Why);
}

struct Argument {
  const char* Text;
  std::optional<double> Kelvin;  // nullopt: no temperature, the next argument
  const char* Message;           // of the usage error, or ""
};

void PrintTo(const Argument& C, std::ostream* Out) { *Out << C.Text; }

class WaterAt : public ::testing::TestWithParam<Argument> {};

INSTANTIATE_TEST_SUITE_P(
    Water, WaterAt,
    ::testing::Values(
        Argument{"298.15", 298.15, ""}, Argument{"25C", 298.15, ""}, Argument{"bruker_c13", std::nullopt, ""},
        Argument{"C", std::nullopt, ""}, Argument{"25K", std::nullopt, ""}, Argument{"25c", std::nullopt, ""},
        Argument{"25", std::nullopt, "--water-at 25: 25 K is no temperature of liquid water; for 25 °C write 25C"},
        Argument{"-10", std::nullopt,
                 "--water-at -10: -10 K is no temperature of liquid water; for -10 °C write -10C"},
        Argument{"-300C", std::nullopt, "--water-at -300C: -300 °C is no temperature of liquid water"},
        Argument{"1000", std::nullopt, "--water-at 1000: 1000 K is no temperature of liquid water"},
        Argument{"300C", std::nullopt, "--water-at 300C: 300 °C is no temperature of liquid water"}));

TEST_P(WaterAt, ReadsKelvinOrCelsius) {
  const Argument& Case = GetParam();
  try {
    const std::optional<WaterTemperature> T = WaterAtArgument(Case.Text, kDot);
    EXPECT_STREQ(Case.Message, "") << "accepted";
    ASSERT_EQ(T.has_value(), Case.Kelvin.has_value());
    if (T) {
      EXPECT_EQ(T->Kelvin, *Case.Kelvin);
    }
  } catch (const EUsageError& Failure) {
    EXPECT_STREQ(Failure.what(), Case.Message);
  }
}

TEST(Water, UnknownFormulaNamesTheFormulas) {
  for (const char* Name : {"x", "Wishart", "list", ""}) {
    try {
      FindWaterFormula(Name);
      ADD_FAILURE() << Name << " accepted";
    } catch (const EUsageError& Failure) {
      EXPECT_EQ(std::string(Failure.what()),
                "set: unknown water formula '" + std::string(Name) + "'; the formulas are wishart and gottlieb");
    }
  }
}

// The line names the formula, its temperature in the formula's own unit, and its source.
TEST(Water, LineNamesFormulaAndSource) {
  const WaterTemperature Kelvin = *ReadTemperature("298.1", TemperatureUnit::Kelvin, kDot);
  EXPECT_EQ(WaterLine(FindWaterFormula("wishart"), Kelvin, kDot),
            "water at 298.1 K: 7.83 - T/96.9 = 4.7536 ppm on the DSS scale "
            "(Wishart et al., J. Biomol. NMR 6, 135 (1995))");
  EXPECT_EQ(WaterLine(FindWaterFormula("gottlieb"), *ReadTemperature("25", TemperatureUnit::Celsius, kDot), kDot),
            "water at 25 °C: 5.060 - 0.0122*t + 2.11e-5*t^2 = 4.7682 ppm on the DSS scale "
            "(HDO in D2O, Gottlieb et al., J. Org. Chem. 62, 7512 (1997))");
  TFormatSettings Comma;
  Comma.DecimalSeparator = u',';
  EXPECT_EQ(WaterLine(FindWaterFormula("gottlieb"), Kelvin, Comma),
            "water at 24,95 °C: 5.060 - 0.0122*t + 2.11e-5*t^2 = 4,7687 ppm on the DSS scale "
            "(HDO in D2O, Gottlieb et al., J. Org. Chem. 62, 7512 (1997))");
}

TEST(Water, ListGivesEachFormulaAt25Celsius) {
  EXPECT_EQ(WaterFormulaList(kDot),
            "wishart\t7.83 - T/96.9, T in K\t4.7531\tWishart et al., J. Biomol. NMR 6, 135 (1995)\n"
            "gottlieb\t5.060 - 0.0122*t + 2.11e-5*t^2, t in degrees Celsius\t4.7682\t"
            "HDO in D2O, Gottlieb et al., J. Org. Chem. 62, 7512 (1997)\n");
  EXPECT_EQ(WaterFormulas().front().Name, "wishart");
}

}  // namespace
}  // namespace lorvanta::ref
