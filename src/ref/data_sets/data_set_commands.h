#pragma once
// lorvanta-ref show and set: the referencing of spectrometer data sets, read from their
// parameter files (ref/data_sets/data_set.h), and the values that reference them anew.
//
// show [--header] PATH...
//   One line per data set, fields separated by tabs: the path, the format, the nucleus,
//   the carrier and the frequency of 0 ppm (MHz, 12 significant digits), the shift of
//   the carrier (ppm, the window's result for A = the 0-ppm frequency, B = 0, C = 0,
//   F = the carrier) and the referencing as the format stores it: "SR=-5.900" (Hz,
//   Bruker, JCAMP-DX with ##$BF1), "rfl=3612.355 rfp=0.000" (Hz, Varian), "-".
//     bruker_h1  Bruker  1H  600.132820810  600.129994100  4.7102  SR=-5.900
//
// set REFERENCE-PATH [A B C | --water-at [T] [--water-formula NAME]] [--scale tms|dss] PATH...
//   The frequency of 0 ppm of the reference data set is e of the window's fields A B C
//   as given; with --water-at, of A = its carrier, B = 0 and C = the shift of water at
//   T (kelvin, or "25C"; without T the data set's own temperature; 250 K to 400 K) by
//   the formula named (ref/water.h; Wishart et al. 1995 unless named), on the DSS scale,
//   written with 5 significant digits; with neither, of A = its stored 0-ppm
//   frequency, B = 0, C = 0. A data set of its nucleus gets e, one of another nucleus
//   X the frequency xi prints for X from the same A B C, with Ξ of the reference
//   data set's nucleus in place of Ξ(1H). One line for the reference data set, then one
//   per PATH: the path, the format, the nucleus, the new frequency of 0 ppm and the value
//   to enter: "SR=..." (SR = (SF - BF1) * 10^6 Hz), or for Varian
//   "rfl=... rfp=..." with rfp kept and rfl = sw/2 + rfp - (sfrq - reffrq) * 10^6 Hz.
//   Hz values are written with 3 decimals. Nothing is written to the files.
//
// A data set that fails gives "PATH<tab>error: MESSAGE" on Out and
// "lorvanta-ref: MESSAGE" on Err, and the others go on; the status is then kExitFailure.
// Arguments that do not fit raise EUsageError (ref/usage_error.h).
//
// set --water-formula list, wherever the two stand, prints the formulas (WaterFormulaList).

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/format_settings.h"
#include "ref/usage_text.h"

namespace lorvanta::ref {

bool IsDataSetCommand(std::string_view Command);

// Arguments as for RunLorvantaRef, beginning with "show" or "set".
int RunDataSetCommand(const std::vector<std::string>& Arguments, std::ostream& Out, std::ostream& Err,
                      const TFormatSettings& Settings);

// The usage of show and of set.
std::vector<CommandUsage> DataSetUsages();

}  // namespace lorvanta::ref
