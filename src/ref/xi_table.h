#pragma once
// The ratios Ξ of the unified chemical-shift scale.
//
// Ξ of a nucleus is the resonance frequency of its reference compound as a percentage
// of the 1H frequency of the scale's primary reference in the same magnetic field:
// TMS on the IUPAC scale ("tms"), DSS on the biomolecular scale ("dss"). So the
// frequency of 0 ppm of 13C on the tms scale is 25.145020 % of the 1H frequency of TMS.
//
// The table is data/xi_ratios.tsv, built into the program: a header line
//   nucleus <tab> scale <tab> reference <tab> conditions <tab> xi_percent <tab> source
// and one row per nucleus and scale, compound, sample conditions and ratio as
// published, digits kept as printed:
//   27Al <tab> tms <tab> Al(NO3)3 <tab> D2O, 1.1 m <tab> 26.056859 <tab> IUPAC 2001: ...
// The tms scale is Table 1 of the IUPAC 2001 recommendations, every nucleus with a
// measured reference compound; the dss scale the biomolecular ratios.

#include <string>
#include <string_view>
#include <vector>

namespace lorvanta::ref {

struct XiRatio {
  std::string Nucleus;    // "13C"
  std::string Scale;      // "tms" or "dss"
  std::string Reference;   // the compound whose signal is 0 ppm, "CH3NO2"
  std::string Conditions;  // of its sample, "neat/CDCl3"; empty where none are published
  std::string Percent;    // Ξ in percent as published: digits, ".", digits
  std::string Source;     // where the value is published
  long double Xi = 0;     // Percent read as the window reads a field (ParseDecimal, ".")
};

// Rows in the order of the text. Every scale that has rows has its 1H row. Raises
// EConvertError naming the line for a wrong header, a row without exactly six fields
// or with an empty one but the conditions, a nucleus not written as "27Al" (nucleus.h),
// a scale other than tms and dss, a ratio that is not digits with one "." inside or is
// zero, or a nucleus given twice on one scale.
std::vector<XiRatio> ParseXiTable(std::string_view Text);

// data/xi_ratios.tsv as built into the program, parsed once.
const std::vector<XiRatio>& BuiltInXiTable();

// The row of Nucleus ("27Al") on Scale, or nullptr.
const XiRatio* FindXiRatio(const std::vector<XiRatio>& Table, std::string_view Nucleus, std::string_view Scale);

// How far the ratios of Nucleus on the scales that hold it lie apart, as a fraction of
// the smallest: (largest - smallest) / smallest, in extended precision. The scales'
// reference compounds differ, and so does the frequency of 0 ppm a spectrometer takes
// for the nucleus depending on the one its software follows:
//   15N  (10.136767 - 10.1329118) / 10.1329118 = 3.80e-4  (nitromethane, liquid ammonia)
//   19F  (94.094011 - 94.0867196) / 94.0867196 = 7.75e-5  (CCl3F, CF3COOH)
//   1H, and a nucleus on one scale only: 0
long double RatioSpread(const std::vector<XiRatio>& Table, std::string_view Nucleus);

}  // namespace lorvanta::ref
