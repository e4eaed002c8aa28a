#pragma once
// The chemical shift of water at a temperature, for referencing a 1H spectrum to the
// water signal on its carrier when the sample holds no DSS.
//
// Several formulas are in use, each fitted to its own measurements; lorvanta-ref applies
// the one asked for by name and says which, with its source:
//   wishart   7.83 - T/96.9, T in K          Wishart et al., J. Biomol. NMR 6, 135 (1995)
//   gottlieb  5.060 - 0.0122 t + 2.11e-5 t^2, t in degrees Celsius, HDO in D2O
//                                           Gottlieb et al., J. Org. Chem. 62, 7512 (1997)
// Both give the shift against DSS at 0 ppm. Each is computed as the window computes:
// its published constants read from their texts (ParseDecimal), the operations in
// their written order in the x87 extended format, the result stored as a double.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/core/format_settings.h"

namespace lorvanta::ref {

enum class TemperatureUnit { Kelvin, Celsius };

// A temperature as it was written, and in both units.
struct WaterTemperature {
  std::string Text;  // the number as written, without its unit: "298.15", "25"
  TemperatureUnit Unit = TemperatureUnit::Kelvin;
  double Kelvin = 0;   // Text read; for Celsius plus 273.15, in extended precision, stored
  double Celsius = 0;  // Text read; for kelvin minus 273.15, likewise
};

// Text, a number in Unit, read with Settings (ParseDecimal); nullopt when it is no number.
//   "25", Celsius -> {Kelvin 298.15, Celsius 25}     "x" -> nullopt
std::optional<WaterTemperature> ReadTemperature(std::string_view Text, TemperatureUnit Unit,
                                                const TFormatSettings& Settings);

// Why T cannot be the temperature of water in an NMR tube, or nullopt. Water stays
// liquid from about 250 K (supercooled in a capillary) to about 400 K (in a sealed
// tube under its own vapour pressure); a number outside is a temperature in the wrong
// unit (25 meant as degrees Celsius) or a mistyped one, and a formula fitted to liquid
// water says nothing there.
//   25 K -> "25 K is no temperature of liquid water"
//   -300 C -> "-300 °C is no temperature of liquid water"
std::optional<std::string> NotLiquidWater(const WaterTemperature& T);

// The argument after --water-at, "298.15" in kelvin or "25C" in degrees Celsius, read
// with Settings; nullopt when it is no such number (it is then the next argument of
// set). Raises EUsageError for a number that is not liquid water, with the way to
// write degrees Celsius where those would be:
//   "--water-at 25: 25 K is no temperature of liquid water; for 25 °C write 25C"
std::optional<WaterTemperature> WaterAtArgument(std::string_view Text, const TFormatSettings& Settings);

struct WaterFormula {
  std::string_view Name;      // as --water-formula takes it: "wishart"
  std::string_view Equation;  // as printed, in the variable of Unit: "7.83 - T/96.9"
  TemperatureUnit Unit;       // of the variable
  std::string_view Variable;  // the variable in words, ASCII: "T in K", "t in degrees Celsius"
  std::string_view Source;    // what was measured, where it is published
  double (*Shift)(const WaterTemperature& T);  // ppm against DSS
};

// wishart (the default) and gottlieb, in that order.
std::span<const WaterFormula> WaterFormulas();

// The formula of that name; raises EUsageError naming the formulas for another name:
//   "set: unknown water formula 'x'; the formulas are wishart and gottlieb"
const WaterFormula& FindWaterFormula(std::string_view Name);

// What set writes first when it references to water, T in the formula's unit:
//   "water at 298.1 K: 7.83 - T/96.9 = 4.7536 ppm on the DSS scale (Wishart et al., ...)"
//   "water at 25 °C: 5.060 - 0.0122*t + 2.11e-5*t^2 = 4.7682 ppm on the DSS scale (HDO ...)"
// the temperature with 7 significant digits, the shift with 5 (FormatGeneral), the
// separator of Settings.
std::string WaterLine(const WaterFormula& Formula, const WaterTemperature& T, const TFormatSettings& Settings);

// What --water-formula list prints: one line per formula, separated by tabs, its name,
// its equation, its shift at 25 °C (5 digits, the separator of Settings) and its source:
//   "wishart <tab> 7.83 - T/96.9, T in K <tab> 4.7531 <tab> Wishart et al., ..."
// (what the usage text says of them is built from the same table).
std::string WaterFormulaList(const TFormatSettings& Settings);

}  // namespace lorvanta::ref
