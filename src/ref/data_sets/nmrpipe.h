#pragma once
// NMRPipe spectra: a file (hsqc.ft2), or a plane series named by its pattern
// (hnco%03d.ft3, whose first plane hnco001.ft3 is read) or by one of its planes. Each
// file begins with a header of 512 float32 values (2048 bytes), in the byte order of
// the machine that wrote it: FDFLTORDER (value 2) is 2.345 in the order of the file.
//
// FDDIMCOUNT (value 9) says how many dimensions the spectrum has, FDDIMORDER (values
// 24 to 27) which of NMRPipe's F2, F1, F3, F4 lies along the axes X, Y, Z, A of the
// file. F2 is the direct dimension, F1, F3, F4 the indirect ones in the order of
// acquisition; the dimensions are named by their axis, X, Y, Z, A. Of each, at the
// header's value (0-based; F2 / F1 / F3 / F4):
//   OBS    MHz                119 / 218 /  10 /  28
//   SW     Hz                 100 / 229 /  11 /  29
//   ORIG   Hz, the last point 101 / 249 /  12 /  30
//   CAR    ppm                 66 /  67 /  68 /  69
//   LABEL  char[8], at the value 16 / 18 / 20 / 22
// related, with CENTER (79 / 80 / 81 / 82) and the size N, by
//   CAR * OBS = ORIG + SW * (N - CENTER) / N.
// NMRPipe keeps no absolute carrier frequency; OBS is taken as the carrier, as the
// conversion programs write it (from Bruker's SFO1, Varian's sfrq or dfrq). Its axis
// divides by OBS (ppm = Hz / OBS), so 0 ppm lies CAR * OBS Hz below the carrier:
//   0 ppm = OBS * (1 - CAR * 10^-6) MHz,
// computed in extended precision. A float32 of the header stands for the shortest
// decimal that reads back to it (600.13 for the float 600.1300048828125), the number
// the conversion program was given, read as the window reads a field.
//
// The nucleus comes from LABEL: a nucleus in any usual spelling ("1H", "H1", "13C",
// "C13", "N15", "31P"), or one of the protein labels H, HN, HA, HB (1H), C, CA, CB, CO,
// CX (13C), N, NH, NX (15N), compared in any case. A dimension whose label names none
// takes its nucleus from Given (--nucleus Y=15N); Given also overrides a label.

#include <string>
#include <string_view>

#include "ref/data_sets/data_set.h"

namespace lorvanta::ref {

inline constexpr std::size_t kNmrPipeHeaderBytes = 2048;

// Whether Head, the first bytes of a file, begins an NMRPipe header.
bool IsNmrPipeHeader(std::string_view Head);

// The spectrum whose header is Header, read from the file named File.
DataSet NmrPipeDataSet(std::string Path, const std::string& File, std::string_view Header, const GivenNuclei& Given);

// The file of a plane series' first plane: "hnco%03d.ft3" -> "hnco001.ft3"; Path itself
// when it holds no '%'. Raises "PATH: a plane series names its planes with one %d or
// %0Nd" for any other '%'.
std::string FirstPlane(const std::string& Path);

}  // namespace lorvanta::ref
