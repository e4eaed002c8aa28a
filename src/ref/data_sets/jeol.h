#pragma once
// JEOL Delta data files (.jdf), 1D to 4D, FIDs and processed spectra, read from their
// header and parameter section only (jeol_file.h), so a file of any size.
//
// The dimensions are the file's axes x, y, z, a, named "X", "Y", "Z", "A", x the direct
// one. Of each, the parameters of its letter:
//   X_DOMAIN  the nucleus: "1H", "13C", or as Delta names them, "Proton", "Carbon13"
//   X_FREQ    Hz: the frequency of 0 ppm (the header's base_freq, in MHz)
//   X_OFFSET  ppm: the carrier's shift, so the carrier lies at X_FREQ (1 + X_OFFSET 10^-6)
//   X_SWEEP   Hz: the spectral width
// A processed axis (data_units ppm) runs from data_axis_start at point
// data_offset_start to data_axis_stop at data_offset_stop, evenly; the carrier lies at
// its point data_points/2 (counted from 0), where the axis puts X_OFFSET as long as
// nobody moved it. An axis re-referenced in Delta puts another shift δ there: its 0 ppm
// is then the carrier / (1 + δ 10^-6), and the referencing column says where the
// axis has the carrier. An axis is taken as moved when δ and X_OFFSET differ by more
// than 10^-6 ppm, the last digit printed (the files' own rounding is some 10^-14 ppm).
//
// Delta keeps the referencing as X_OFFSET with X_FREQ as 0 ppm: for a 0 ppm at ν0 the
// value to enter is the carrier's shift from it, X_OFFSET = (carrier - ν0) / ν0 10^6,
// printed "X_OFFSET=4.998765" (Y_OFFSET= for the y axis).
// The temperature: temp_get (degrees C).

#include <string>
#include <string_view>

#include "ref/data_sets/data_set.h"

namespace lorvanta::ref {

// The data set of the JEOL file at Path, shown as Path.
DataSet ReadJeolDataSet(const std::string& Path);

// The same from the whole file's bytes in memory (the fuzz target, tests).
DataSet JeolDataSet(std::string Path, std::string_view Bytes);

}  // namespace lorvanta::ref
