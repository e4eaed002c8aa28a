/*
 * Computes the shift of water at a temperature by the formulas of kFormulas and writes the lines
 * that set and --water-formula list print. A temperature is kept in both units, so each formula's
 * Shift takes the unit it was fitted in; WaterAtArgument adds the liquid-water check and its hint.
 * Constants are read from their texts in extended precision, and each calculation runs under
 * ScopedCalculationFpEnvironment, rounding to a double at the end.
 */
#include "ref/water.h"

#include <array>

#include "calc/calc.h"
#include "platform/core/fp_environment.h"
#include "platform/core/utf8.h"
#include "ref/referencing.h"
#include "ref/usage_error.h"

namespace lorvanta::ref {
namespace {

// The constants are written as published and read with ".".
const TFormatSettings kPublished;

long double Published(std::u16string_view Text) { return ParseDecimal(Text, kPublished); }

constexpr std::u16string_view kZeroCelsius = u"273.15";  // K
// Liquid water in an NMR tube, supercooled to sealed and heated (see NotLiquidWater).
constexpr double kColdestWater = 250;  // K
constexpr double kHottestWater = 400;  // K

// Wishart et al. 1995: 7.83 - T/96.9, T in K.
double Wishart(const WaterTemperature& T) {
  const ScopedCalculationFpEnvironment Environment;
  // The quotient is taken first and the difference rounded to a double once: 298.15 K gives 7.83 -
  // 3.0768834 = 4.7531166.
  return static_cast<double>(Published(u"7.83") - T.Kelvin / Published(u"96.9"));
}

// Gottlieb et al. 1997, HDO in D2O: 5.060 - 0.0122 t + 2.11 x 10^-5 t^2, t in degrees
// Celsius, from left to right: (5.060 - 0.0122 * t) + (2.11e-5 * t) * t.
double Gottlieb(const WaterTemperature& T) {
  const ScopedCalculationFpEnvironment Environment;
  // Widened so every product stays extended; the sum groups as (5.060 - 0.0122*t) + (2.11e-5*t)*t,
  // so 25 °C gives 4.755 + 0.0131875 = 4.7681875.
  const long double Celsius = T.Celsius;
  return static_cast<double>(Published(u"5.060") - Published(u"0.0122") * Celsius +
                             Published(u"2.11e-5") * Celsius * Celsius);
}

constexpr std::array kFormulas{
    WaterFormula{"wishart", "7.83 - T/96.9", TemperatureUnit::Kelvin, "T in K",
                 "Wishart et al., J. Biomol. NMR 6, 135 (1995)", Wishart},
    WaterFormula{"gottlieb", "5.060 - 0.0122*t + 2.11e-5*t^2", TemperatureUnit::Celsius, "t in degrees Celsius",
                 "HDO in D2O, Gottlieb et al., J. Org. Chem. 62, 7512 (1997)", Gottlieb},
};

std::string Written(double Value, int Digits, const TFormatSettings& Settings) {
  return ToUtf8(FormatGeneral(Value, Digits, 2, Settings));
}

std::string_view UnitName(TemperatureUnit Unit) { return Unit == TemperatureUnit::Kelvin ? "K" : "°C"; }

// Both bounds count as liquid; a NaN fails both comparisons and so counts as not liquid.
bool IsLiquidWater(double Kelvin) { return Kelvin >= kColdestWater && Kelvin <= kHottestWater; }

}  // namespace

std::optional<WaterTemperature> ReadTemperature(std::string_view Text, TemperatureUnit Unit,
                                                const TFormatSettings& Settings) {
  const std::optional<long double> Read = TryParseDecimalUtf8(Text, Settings);
  if (!Read) return std::nullopt;
  const ScopedCalculationFpEnvironment Environment;
  const long double ZeroCelsius = Published(kZeroCelsius);
  // Both fields start as the number read; the branch below replaces the other one with the
  // unrounded read value plus or minus 273.15, rounded once: "25" in Celsius gives Kelvin 298.15.
  WaterTemperature T{std::string(Text), Unit, static_cast<double>(*Read), static_cast<double>(*Read)};
  if (Unit == TemperatureUnit::Celsius) {
    T.Kelvin = static_cast<double>(*Read + ZeroCelsius);
  } else {
    T.Celsius = static_cast<double>(*Read - ZeroCelsius);
  }
  return T;
}

std::optional<std::string> NotLiquidWater(const WaterTemperature& T) {
  if (IsLiquidWater(T.Kelvin)) return std::nullopt;
  return T.Text + " " + std::string(UnitName(T.Unit)) + " is no temperature of liquid water";
}

std::optional<WaterTemperature> WaterAtArgument(std::string_view Text, const TFormatSettings& Settings) {
  // Only an uppercase C at the very end selects degrees Celsius; that one character is cut off.
  const bool Celsius = Text.ends_with('C');
  const std::string_view Number = Celsius ? Text.substr(0, Text.size() - 1) : Text;
  const std::optional<WaterTemperature> T =
      ReadTemperature(Number, Celsius ? TemperatureUnit::Celsius : TemperatureUnit::Kelvin, Settings);
  if (!T) return std::nullopt;
  if (const std::optional<std::string> Why = NotLiquidWater(*T)) {
    std::string Message = "--water-at " + std::string(Text) + ": " + *Why;
    // Reading does not depend on the unit and this text with these Settings read before, so the
    // dereference below holds.
    const std::optional<WaterTemperature> AsCelsius = ReadTemperature(Number, TemperatureUnit::Celsius, Settings);
    // The hint comes only for a number written in kelvin that is liquid as degrees Celsius: "25"
    // gets it, "1000" does not.
    if (!Celsius && !NotLiquidWater(*AsCelsius))
      Message += "; for " + std::string(Number) + " °C write " + std::string(Number) + "C";
    UsageFailure(Message);
  }
  return T;
}

std::span<const WaterFormula> WaterFormulas() { return kFormulas; }

const WaterFormula& FindWaterFormula(std::string_view Name) {
  for (const WaterFormula& Formula : kFormulas) {
    if (Formula.Name == Name) return Formula;
  }
  std::string Names;
  for (std::size_t I = 0; I < kFormulas.size(); ++I)
    Names += std::string(I == 0 ? "" : I + 1 == kFormulas.size() ? " and " : ", ") + std::string(kFormulas[I].Name);
  UsageFailure("set: unknown water formula " + Quoted(Name) + "; the formulas are " + Names);
}

std::string WaterLine(const WaterFormula& Formula, const WaterTemperature& T, const TFormatSettings& Settings) {
  const double Temperature = Formula.Unit == TemperatureUnit::Kelvin ? T.Kelvin : T.Celsius;
  return "water at " + Written(Temperature, 7, Settings) + " " + std::string(UnitName(Formula.Unit)) + ": " +
         std::string(Formula.Equation) + " = " + Written(Formula.Shift(T), 5, Settings) + " ppm on the DSS scale (" +
         std::string(Formula.Source) + ")";
}

std::string WaterFormulaList(const TFormatSettings& Settings) {
  // Read with kPublished so the literal reads whatever separator Settings has; the shifts, 4.7531
  // and 4.7682, are then written with Settings.
  const WaterTemperature At25 = *ReadTemperature("25", TemperatureUnit::Celsius, kPublished);
  std::string List;
  for (const WaterFormula& Formula : kFormulas) {
    List += std::string(Formula.Name) + "\t" + std::string(Formula.Equation) + ", " + std::string(Formula.Variable) + "\t" +
            Written(Formula.Shift(At25), 5, Settings) + "\t" + std::string(Formula.Source) + "\n";
  }
  return List;
}

}  // namespace lorvanta::ref
