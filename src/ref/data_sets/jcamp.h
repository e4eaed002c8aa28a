#pragma once
// JCAMP-DX spectra (.dx, .jdx) as the common programs export them, 1D (XYDATA) and nD
// (NTUPLES). What ##.OBSERVE FREQUENCY (MHz) means, and where the frequency of 0 ppm
// comes from, depends on the exporter, told by the labels it writes; the first row
// whose label the file holds decides:
//
//   label                       format column           carrier               0 ppm
//   ##$ORIGINAL FORMAT= JEOL..  JCAMP-DX (MestReNova)   at the axis centre    .OBSERVE FREQUENCY
//   ##$SF                       JCAMP-DX (TopSpin)      .OBSERVE FREQUENCY    ##$SF
//   ##$OFFSET                   JCAMP-DX (TopSpin)      .OBSERVE FREQUENCY    the first point at $OFFSET ppm
//   ##$REFERENCEPOINT           JCAMP-DX (VnmrJ)        .OBSERVE FREQUENCY    $REFERENCEPOINT Hz above the last point
//   ##.SHIFT REFERENCE          JCAMP-DX                .OBSERVE FREQUENCY    point p (from 1) at the shift given
//   an axis in PPM              JCAMP-DX                .OBSERVE FREQUENCY    the axis centre's shift from it
//
// TopSpin writes SFO1 as .OBSERVE FREQUENCY; MestReNova, exporting JEOL data, writes
// X_FREQ, the frequency of 0 ppm, and measures its Hz axis from it. The axis: ##XUNITS
// (HZ or PPM), ##FIRSTX, ##LASTX, ##NPOINTS; its centre, where a spectrum of N points
// has its carrier, is point N/2 counted from 0 (as in JEOL's processed files). Hz on
// the axis are Hz of frequency: a point x Hz from the centre lies at carrier +
// x 10^-6 MHz. A point at a known shift δ puts 0 ppm at its frequency / (1 + δ 10^-6),
// the window's calculation. With ##$BF1 the referencing column is Bruker's SR, else "-".
//
// nD (##DATA CLASS= NTUPLES or ##NUM DIM above 1): per variable ##.NUCLEUS, ##FIRST,
// ##LAST, ##UNITS, ##VAR_DIM, in the order F1 ... Fn of ##VAR_NAME, Fn the observed
// (direct) one. Only the observed dimension has its .OBSERVE FREQUENCY; the others are
// left out, and the referencing column names them ("F1 (13C) has no observe frequency").
// The dimensions are named F1 (1D), or Fn ... F1, the direct one first.
//
// A file that is no spectrum is refused saying what it is: a peak table (##PEAK TABLE,
// ##DATA CLASS= PEAK TABLE), peak assignments, points over another axis than Hz or ppm
// (##XYPOINTS over SECONDS: a relaxation series), data of another kind than NMR
// (##DATA TYPE= INFRARED SPECTRUM). The temperature: ##$TE (K).

#include <string>
#include <string_view>

#include "ref/data_sets/data_set.h"

namespace lorvanta::ref {

DataSet JcampDataSet(std::string Path, std::string_view Text);

}  // namespace lorvanta::ref
