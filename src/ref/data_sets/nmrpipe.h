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
//   CAR * OBS = ORIG + SW * (N - CENTER) / N,
// N the points along the dimension's axis X, Y, Z, A (FDSIZE 99, FDSPECNUM 219,
// FDF3SIZE 15, FDF4SIZE 32), halved for an indirect dimension of complex points
// (QUADFLAG 0: 56 / 55 / 51 / 54). CENTER and N stand in each dimension's Stored.
// NMRPipe keeps no absolute carrier frequency; OBS is taken as the carrier, as the
// conversion programs write it (from Bruker's SFO1, Varian's sfrq or dfrq). Its axis
// divides by OBS (ppm = Hz / OBS), so 0 ppm lies CAR * OBS Hz below the carrier:
//   0 ppm = OBS * (1 - CAR * 10^-6) MHz,
// computed in extended precision. A float32 of the header stands for the shortest
// decimal that reads back to it (600.13 for the float 600.1300048828125), the number
// the conversion program was given, read as the window reads a field.
//
// set --write changes CAR and ORIG of every dimension, ORIG from CAR through the
// relation, in the file or in every plane of a series named by its pattern: as many
// as FDFILECOUNT (value 442) of the first says there are; one plane of a series alone
// is refused.
//
// The nucleus comes from LABEL: a nucleus in any usual spelling ("1H", "H1", "13C",
// "C13", "N15", "31P"), or one of the protein labels H, HN, HA, HB (1H), C, CA, CB, CO,
// CX (13C), N, NH, NX (15N), compared in any case. A dimension whose label names none
// takes its nucleus from Given (--nucleus Y=15N); Given also overrides a label.

#include <string>
#include <string_view>

#include "ref/data_sets/data_set.h"
#include "ref/data_sets/file_rewrite.h"

namespace lorvanta::ref {

inline constexpr std::size_t kNmrPipeHeaderBytes = 2048;

// Whether Head, the first bytes of a file, begins an NMRPipe header.
bool IsNmrPipeHeader(std::string_view Head);

// The spectrum whose header is Header, read from the file named File.
DataSet NmrPipeDataSet(std::string Path, const std::string& File, std::string_view Header, const GivenNuclei& Given);

// The file of plane Number (from 1) of a plane series: "hnco%03d.ft3", 1 -> "hnco001.ft3";
// Path itself when it holds no '%'. Raises "PATH: a plane series names its planes with
// one %d or %0Nd" for any other '%'.
std::string PlaneFile(const std::string& Path, std::size_t Number);
inline std::string FirstPlane(const std::string& Path) { return PlaneFile(Path, 1); }

// Changing values of a header and no other byte: a value is a float in the file's
// byte order (FDFLTORDER), and the data after the header are not touched. A value
// that is the new one already is left as it is, so writing the same referencing again
// changes no byte.
//   SetNmrPipeValue(File, 66, "FDF2CAR", 4.773) puts 4.773f into bytes 264..267 and
//   records {"FDF2CAR", "4.7", "4.773"} (each float's shortest text) in File.Changes.
// Both raise "FILE: not an NMRPipe file: ..." as NmrPipeDataSet; SetNmrPipeValue raises
// "FILE: FDF1ORIG: 1e+39 is beyond the range of a 32-bit float".
float NmrPipeValue(const FileRewrite& File, std::size_t Index);
void SetNmrPipeValue(FileRewrite& File, std::size_t Index, std::string_view Key, double Value);

}  // namespace lorvanta::ref
