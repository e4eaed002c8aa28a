#pragma once
// Varian/Agilent VnmrJ data sets: a folder holding procpar, or the procpar file.
//
// The direct dimension: tn (nucleus, "H1", "C13"), sfrq (carrier, MHz), reffrq (the
// frequency of 0 ppm, MHz), sw (spectral width, Hz), rfl and rfp (Hz). VnmrJ keeps the
// referencing as rfl, the reference line's distance from the right edge of the
// spectrum, and rfp, its frequency from 0 ppm, with
//   reffrq = sfrq - (sw/2 - rfl + rfp) * 10^-6.
// The first indirect dimension where ni > 1, the second where ni2 > 1, each with its
// numbered values (reffrq1, sw1, rfl1, rfp1; reffrq2, sw2, rfl2, rfp2) in the same
// relation to its carrier. Its channel is named by refsource1 (refsource2): "sfrq",
// "dfrq", "dfrq2" or "dfrq3", whose nucleus is tn, dn, dn2, dn3; without refsourceN, by
// the dimension's letter of axis ("pd": p for sfrq, d for dfrq, 2 for dfrq2, 3 for
// dfrq3). The dimensions are named "direct", "1", "2", the suffix of their values.
// The temperature: temp (degrees C).

#include <string>
#include <string_view>

#include "ref/data_sets/data_set.h"

namespace lorvanta::ref {

DataSet VarianDataSet(std::string Path, const std::string& ProcparName, std::string_view Procpar);

}  // namespace lorvanta::ref
