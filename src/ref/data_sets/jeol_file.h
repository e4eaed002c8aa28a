#pragma once
// JEOL Delta data files (.jdf) as their header and parameter section describe them,
// read as outside input: every offset and count is checked against the bytes there
// are, and the data section is never read, so a file of any size costs the reading
// of its first kJeolHeaderBytes and of its parameter section (at most 16 MB).
//
// The header (big-endian whatever the file's byte order), by byte offset:
//      0  "JEOL.NMR"
//      8  byte order of the parameter and data sections: 0 big-, 1 little-endian
//     12  data_dimension_number, 1 to 8 (the axes x, y, z, a, b, c, d, e)
//     32  data_units[8], 2 bytes each (see JeolUnit)
//    176  data_points[8], uint32
//    208  data_offset_start[8], 240 data_offset_stop[8], uint32: the points of the
//         axis the file's data covers
//    272  data_axis_start[8], 336 data_axis_stop[8], float64: the axis values at
//         data_offset_start and data_offset_stop, in data_units
//   1064  base_freq[8], float64, MHz
//   1212  param_start, 1216 param_length, uint32: where the parameter section lies
// The parameter section, in the file's byte order: a 16-byte head of four uint32
// (parameter size, low index, high index, total size), then one 64-byte record per
// parameter, by offset in the record:
//      0  class (4 bytes, not read)
//      4  unit scaler, int16
//      6  units[5], 2 bytes each; the first is the value's unit (the others make
//         compound units, which no parameter read here has)
//     16  value, 16 bytes: a string (blank-padded), an int32, a float64, or two
//         float64 (real and imaginary part)
//     32  value type, int32: 0 string, 1 integer, 2 float, 3 complex, 4 infinity
//     36  name, 28 characters, blank-padded ("X_FREQ", "temp_get")
//
// Two questions the published readers answer differently, settled on the 38 files of
// the npm package jeol-data-test (1D and 2D, FIDs and processed spectra):
// - The head's indexes name the first and the last record: every file holds
//   high - low + 1 records (low is 0), as its total size, 64 (high + 1), and the
//   header's param_length, 16 + 64 (high + 1), both say.
// - A value is written in its unit's prefixed unit: X90 = 6.618 with prefix micro is
//   the 6.618 us pulse, and exp_total = 7.822 with prefix kilo is the 7822 s that
//   4 + 128 scans of 3.27 s acquisition and 56 s delay take. The unit scaler is 0 in every record of every file, those with a
//   prefix among them, so it scales nothing there; the data-set reader refuses a value
//   it needs whose scaler is not 0 rather than guess.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lorvanta::ref {

// The header's fields up to param_length, the last one read.
inline constexpr std::size_t kJeolHeaderBytes = 1220;

// A unit as Delta writes it in 2 bytes: the first byte's high nibble is the prefix,
// its low nibble the power, both signed 4-bit numbers; the second byte is the base unit.
// The same layout in both byte orders (the big-endian header's data_units and the
// little-endian records' units agree on it).
struct JeolUnit {
  int Prefix = 0;  // powers of 1000 below the base unit: 1 milli, 2 micro, -1 kilo; 0 none
  int Power = 0;   // of the base unit: 1 for Hz, -1 for 1/Hz; 0 for no unit
  int Base = 0;    // one of the kJeol... units below, or another code
};

inline constexpr int kJeolCelsius = 4;
inline constexpr int kJeolHertz = 13;
inline constexpr int kJeolPpm = 26;
inline constexpr int kJeolSecond = 28;

struct JeolAxis {
  JeolUnit Unit;                  // data_units: s for a time domain, ppm or Hz for a spectrum
  std::uint32_t Points = 0;       // data_points
  std::uint32_t OffsetStart = 0;  // data_offset_start
  std::uint32_t OffsetStop = 0;   // data_offset_stop
  double AxisStart = 0;           // data_axis_start, in Unit
  double AxisStop = 0;            // data_axis_stop, in Unit
  double BaseFrequency = 0;       // base_freq, MHz
};

struct JeolHeader {
  bool LittleEndian = false;    // of the parameter and data sections
  std::vector<JeolAxis> Axes;   // data_dimension_number of them, x first
  std::uint32_t ParameterStart = 0;
  std::uint32_t ParameterLength = 0;
};

enum class JeolValueType : std::int32_t { String = 0, Integer = 1, Float = 2, Complex = 3, Infinity = 4 };

struct JeolParameter {
  std::string Name;            // as written, without its padding
  std::size_t Index = 0;       // the record's place in the section, from 0
  std::int16_t UnitScaler = 0;
  JeolUnit Unit;
  std::int32_t Type = 0;       // a JeolValueType, or another code as written
  std::string Text;            // a string's value, without its padding
  double Number = 0;           // an integer's or float's value, a complex one's real part, in Unit

  // Number in the unit without prefix: 6.618 micro-s -> 6.618e-6 s, correctly rounded.
  double InBaseUnit() const;
};

struct JeolFile {
  std::string Name;  // the path, for messages
  JeolHeader Header;
  std::vector<JeolParameter> Parameters;  // those asked for, the first of each name

  // The parameter named Name (compared without regard to case: "TEMP_GET" finds
  // temp_get), or nullptr.
  const JeolParameter* Find(std::string_view Name) const;
};

// The header from the file's first bytes (Bytes, at least kJeolHeaderBytes of them
// where the file has as many) of a file of FileSize bytes. Raises EDataSetError:
//   "NAME: not a JEOL Delta file: it does not begin with JEOL.NMR"
//   "NAME: not a JEOL Delta file: it ends at byte 800, inside the 1220-byte header"
//   "NAME: header byte 8: byte order 7 is neither 0 (big-endian) nor 1 (little-endian)"
//   "NAME: header byte 12: 9 dimensions; a data set has 1 to 8"
//   "NAME: header: the parameter section (bytes 1360 to 13024) ends beyond the end of the file (8000 bytes)"
//   "NAME: header: the parameter section (20000000 bytes) is larger than 16 MB"
JeolHeader ParseJeolHeader(const std::string& Name, std::string_view Bytes, std::uint64_t FileSize);

// The records named in Keys (upper case: "X_FREQ", "TEMP_GET") of a parameter section.
// Raises EDataSetError for a section that cannot hold what its head says:
//   "NAME: parameter section: 8 bytes, less than its 16-byte head"
//   "NAME: parameter section: records of 48 bytes, not 64"
//   "NAME: parameter section: high index 3 is below low index 5"
//   "NAME: parameter section: 182 records (indexes 0 to 181) need 11664 bytes, the section holds 11000"
std::vector<JeolParameter> ParseJeolParameters(const std::string& Name, std::string_view Section, bool LittleEndian,
                                               const std::vector<std::string_view>& Keys);

// The nucleus an X_DOMAIN written as Delta names nuclei stands for, mass number
// first: "Proton" -> "1H", "Deuterium" -> "2H", "Tritium" -> "3H", an element's English
// name and the mass number ("Carbon13" -> "13C", "Fluorine19" -> "19F", "Aluminum27"
// and "Aluminium27" -> "27Al"), in any case; nullopt for any other text (a domain
// such as "1H" or "13C" is already a nucleus).
std::optional<std::string> JeolDomainNucleus(std::string_view Domain);

// A whole file in memory, named Name in messages.
JeolFile ParseJeolFile(std::string Name, std::string_view Bytes, const std::vector<std::string_view>& Keys);

// The file at Path, of which only the header and the parameter section are read; raises
// EDataSetError as above and as FilePieces does.
JeolFile ReadJeolFile(const std::string& Path, const std::vector<std::string_view>& Keys);

}  // namespace lorvanta::ref
