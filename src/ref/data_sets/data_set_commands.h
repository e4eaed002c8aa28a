#pragma once
// lorvanta-ref show and set: the referencing of spectrometer data sets, read from their
// parameter files (ref/data_sets/data_set.h), and the values that reference them anew.
//
// show [--header] [--nucleus DIM=NUCLEUS]... PATH...
//   One line per dimension of each data set, the direct one first, fields separated
//   by tabs: the path, the format, the dimension, the nucleus, the carrier and the
//   frequency of 0 ppm (MHz, 12 significant digits), the shift of the carrier (ppm, 4
//   decimals: the window's r for A = the 0-ppm frequency, B = 0, C = 0, F = the
//   carrier) and the referencing as the format stores it (DataSetFormat::Referencing).
//   The shift and the referencing are written with "." whatever the locale.
//     bruker_h1  Bruker  F1  1H  600.132820810  600.129994100  4.7102  SR=-5.900
//   --nucleus names the nucleus of a dimension by its name, for a file that names none.
//
// set REFERENCE-PATH [A B C | --water-at [T] [--water-formula NAME]] [--scale tms|dss]
//     [--header] [--nucleus DIM=NUCLEUS]... PATH...
//   The frequency of 0 ppm of the reference dimension (the direct dimension of the
//   reference data set when it is 1H, else its only 1H dimension, else its direct one)
//   is e of the window's fields A B C as given; with --water-at, of A = its carrier,
//   B = 0 and C = the shift of water at T (kelvin, or "25C"; without T the data set's
//   own temperature; 250 K to 400 K) by the formula named (ref/water.h; Wishart et al.
//   1995 unless named), on the DSS scale,
//   written with 5 significant digits; with neither, of A = its stored 0-ppm
//   frequency, B = 0, C = 0. A dimension of its nucleus gets e, one of another nucleus
//   X the frequency xi prints for X from the same A B C, with Ξ of the reference's
//   nucleus in place of Ξ(1H). The lines of the reference data set's dimensions, then
//   those of each PATH, in the columns of show with the new frequency of 0 ppm, the
//   carrier's shift from it and the value to enter there. Nothing is written to the
//   files but with --write:
//
// set ... --write PATH...
//   Also writes what it printed into the files of each PATH (the format's Rewrites,
//   ref/data_sets/data_set.h) as one run (WriteFileRewrites, ref/data_sets/file_rewrite.h),
//   printing a line per changed value after set's lines. A PATH that fails, a format
//   that is never written, or a dimension whose 0 ppm would move by more than 1 % (a
//   reference from a spectrometer of another field) stops the run before anything is
//   written.
//
// A data set that fails gives "PATH<tab>...<tab>error: MESSAGE" (the columns of the
// others) on Out and "lorvanta-ref: MESSAGE" on Err, and the others go on; the status
// is then kExitFailure.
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
