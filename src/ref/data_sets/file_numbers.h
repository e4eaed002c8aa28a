#pragma once
// What the readers of every format share: a key of a parameter file, its number read
// as the window reads a field, a nucleus in its usual spellings (ref/nucleus.h), and
// the numbers of the referencing column written for the spectrometer software.

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ref/data_sets/data_set.h"
#include "ref/data_sets/parameter_file.h"

namespace lorvanta::ref {

[[noreturn]] void FailDataSet(const std::string& Message);

// The lowest frequency a spectrometer can have, MHz: 1 Hz. Even Earth-field NMR works
// at kHz; a "frequency" below is a number of another kind, such as the subnormal
// 4.9e-324, which lies above 0.
inline constexpr double kLowestFrequency = 1e-6;

// A key as the files compare it, and as messages name it.
struct Key {
  std::string_view Compared;  // "$SF"
  std::string_view Shown;     // "##$SF"
};

std::vector<std::string_view> ComparedKeys(std::initializer_list<Key> Keys);

// "h1/acqus: line 12: ##$SFO1"
std::string WhereIn(const ParameterFile& File, const Parameter& Found, const Key& Name);

// Raises "h1/acqus: ##$SFO1 is missing".
const Parameter& RequiredParameter(const ParameterFile& File, const Key& Name);

// Text read as the window reads a field, with "." as the separator; raises
// "WHERE: 'x' is not a number", "... is beyond the range of a double" and, for a
// frequency, "... is not a frequency of 1 Hz or more" (kLowestFrequency).
FileNumber NumberOf(std::string Text, std::string Where, bool IsFrequency);
FileNumber RequiredNumber(const ParameterFile& File, const Key& Name, bool IsFrequency);
std::optional<FileNumber> OptionalNumber(const ParameterFile& File, const Key& Name, bool IsFrequency);

// The nucleus of Name into Into; raises "h1/acqus: line 3: ##$NUC1: 'off' is not a nucleus".
void ReadNucleus(Dimension& Into, const ParameterFile& File, const Key& Name);

// Text with its ASCII letters in upper case, for names compared without regard to
// case: "Carbon13" -> "CARBON13".
std::string UpperCase(std::string_view Text);

// Folder/Name with one "/" between them.
std::string JoinedPath(const std::string& Folder, const std::string& Name);

// Value with Decimals decimals and ".", correctly rounded, without the sign of a value
// that rounds to 0: (-5.9, 3) -> "-5.900", (-0.0001, 3) -> "0.000".
std::string FixedText(double Value, int Decimals);

// Hz as the spectrometer software takes them: FixedText(Value, 3).
std::string HzText(double Value);

// The shortest text in fixed notation with "." that NumberOf reads back (ParseDecimal,
// then stored as a double) as Value itself; a zero keeps its sign. Raises
// EDataSetError for an infinity or NaN, which no file holds.
//   600.1299941 -> "600.1299941"   -5.9 -> "-5.9"   1e-7 -> "0.0000001"   100.0 -> "100"
//   0.1 + 0.2 -> "0.30000000000000004"
//   1060.83364214705 -> "1060.8336421470501": ParseDecimal rounds twice, to 64 bits and
//   then to a double, so the shortest correctly rounded text, close to half a unit
//   from its neighbour, reads as that neighbour; a longer text lies closer.
std::string ShortestText(double Value);

// A double as a message shows it: ShortestText, or "nan", "inf", "-inf".
std::string ValueText(double Value);

// Value as a double; raises "WHERE: overflow: NAME is beyond the range of a double".
double StoredDouble(long double Value, const std::string& Where, std::string_view Name);

// Where a dimension's values stand in messages: the path, and for a data set of more
// than one dimension its name: "h2d: dimension F1".
std::string DimensionWhere(const DataSet& Set, std::size_t Index);

}  // namespace lorvanta::ref
