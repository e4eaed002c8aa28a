#pragma once
// Bruker TopSpin data sets: an experiment folder (acqus, pdata/1/procs) or a
// processing folder pdata/N (procs, ../../acqus).
//
// ##$PARMODE of acqus says how many dimensions were acquired: 0, 1, 2 for 1D, 2D, 3D
// (absent: 1D). The direct dimension is read from acqus and procs, the next from
// acqu2s and proc2s, a 3D's third from acqu3s and proc3s. Each acquNs holds its
// dimension's channel under the "1" names: NUC1 (nucleus), SFO1 (carrier, MHz), BF1
// (basic frequency, MHz), SW_h (spectral width, Hz), TD (points); each procNs holds SF,
// the frequency of 0 ppm (MHz). TopSpin keeps the referencing as
//   SR = (SF - BF1) * 10^6 Hz.
// The dimensions are named as TopSpin names them: F1 for 1D; F2, F1 for 2D; F3, F2, F1
// for 3D (F1 is acqu3s's, the last acquired).
//
// A pseudo-2D (or pseudo-3D) steps a delay, a gradient or a loop instead of a
// frequency in one indirect dimension; that dimension has no frequency axis and is
// left out. An indirect dimension is such a series when its acquNs holds TD = 1 or
// less, or ##$FnMODE = 0 (undefined), or, for the last acquired one, when the
// experiment folder holds the list a series steps through (vdlist, vclist, vplist,
// difflist).
// The temperature: acqus's ##$TE (K).

#include <optional>
#include <string>

#include "ref/data_sets/data_set.h"

namespace lorvanta::ref {

// The data set at Path with its acqus in Experiment and its procs in Processing.
DataSet BrukerDataSet(std::string Path, const std::string& Experiment, const std::string& Processing,
                      const FileAccess& Files);

// "SR=..." of a dimension with its BF1, the 0 ppm at Zero MHz: (Zero - BF1) * 10^6 Hz,
// the difference, then the product, in extended precision. Where names the dimension
// in the message of an overflow.
std::string BrukerSr(const Dimension& Of, double Zero, const std::string& Where);

}  // namespace lorvanta::ref
