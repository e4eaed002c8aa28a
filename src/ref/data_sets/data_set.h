#pragma once
// A spectrometer data set as its parameter files describe its referencing: 1 to 4
// dimensions in acquisition order, the direct one first, each with its nucleus,
// carrier, frequency of 0 ppm and the values the format keeps the referencing as.
//
// Every number of a text file is read as the window reads a field, with "." as the
// separator (ParseDecimal), and stored as a double; a frequency must be 1 Hz or more.
// The formats, each read in its own file: bruker.h, varian.h, jcamp.h, nmrpipe.h.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ref/data_sets/file_rewrite.h"
#include "ref/data_sets/parameter_file.h"  // EDataSetError, kMaxParameterFileBytes

namespace lorvanta::ref {

// A number of a parameter file, with where it stands for messages.
struct FileNumber {
  double Value = 0;
  std::string Text;   // as written: "400.13" (for binary formats: the shortest text that reads back)
  std::string Where;  // "h1/acqus: line 12: ##$SFO1", "hsqc.ft2: dimension Y: FDF1OBS"
};

struct Dimension {
  std::string Name;          // as the format's software names it: "F2", "F1"; "direct", "1", "2"; "X", "Y"
  std::string Nucleus;       // "13C", mass number first, whatever the format writes
  std::string NucleusWhere;  // where the file names it
  FileNumber Carrier;        // MHz
  FileNumber Zero;           // MHz, the frequency of 0 ppm
  std::optional<FileNumber> BasicFrequency;  // MHz: Bruker's BF1 where the format has one
  std::optional<FileNumber> SpectralWidth;   // Hz
  // The other values a format keeps its referencing as, by the format's own names
  // (Varian's "rfl1", "rfp1", NMRPipe's "CAR", "ORIG"), looked up by the format's code.
  std::vector<std::pair<std::string, FileNumber>> Stored;
  const FileNumber* StoredValue(std::string_view Name) const;  // nullptr when absent
};

class DataSetFormat;

struct DataSet {
  std::string Path;
  const DataSetFormat* Format = nullptr;  // the reader that read it; never null after reading
  std::string FormatName;                 // as printed: "Bruker", "Varian", "JCAMP-DX", "NMRPipe"
  std::vector<Dimension> Dimensions;      // 1 to 4, the direct one first
  std::optional<FileNumber> Temperature;  // TE (K), temp (°C); NMRPipe keeps none
  bool TemperatureInCelsius = false;
  std::string TemperatureKey;      // the key that holds it, for a message when it is missing
  std::vector<std::string> Files;  // the files it was read from, as named in messages
};

// One reader per format. The commands know only this interface.
class DataSetFormat {
 public:
  virtual ~DataSetFormat() = default;
  // The referencing column of show/set for dimension Index of Set: the stored values
  // when NewZero is empty, else the values to enter for a 0 ppm at *NewZero MHz,
  // written with "." whatever the locale: "SR=-5.900", "rfl1=4312.500 rfp1=2351.800",
  // "CAR=4.733833 ORIG=-1095.106 -xCAR 4.733833".
  // Raises EDataSetError when a value is beyond the range of a double.
  virtual std::string Referencing(const DataSet& Set, std::size_t Index, std::optional<double> NewZero) const = 0;
  // The files of Set that keep its referencing, each read whole and given the values
  // that put the 0 ppm of dimension Index at Zeros[Index] MHz (file_rewrite.h); nothing
  // is written here. The formats that are written override it; the others raise
  //   "x.jdx: JCAMP-DX data sets are never written: --write changes the files of
  //    Bruker, Varian and NMRPipe data sets"
  virtual std::vector<FileRewrite> Rewrites(const DataSet& Set, const std::vector<double>& Zeros) const;
};

// Nuclei named on the command line for dimensions whose files name none, by the
// dimension's name: {"Y", "15N"}.
using GivenNuclei = std::vector<std::pair<std::string, std::string>>;

// The data set at Path, read by the format its files are: a folder by the files it
// holds, a file by its content (procpar by its name). Raises EDataSetError naming
// the file, the line (or dimension) and the key:
//   "h1/acqus: ##$SFO1 is missing"
//   "h1/pdata/1/procs: line 7: ##$SF: 'x' is not a number"
//   "h1/pdata/1/procs: line 7: ##$SF: '1e999' is beyond the range of a double"
//   "h1/pdata/1/procs: line 7: ##$SF: '0' is not a frequency of 1 Hz or more"
//   "h1/acqus: line 3: ##$NUC1: 'off' is not a nucleus"
//   "h1/acqus: is larger than 16 MB"
//   "hsqc.ft2: dimension Y: FDF1LABEL 'ID' names no nucleus: give --nucleus Y=NUCLEUS"
//   "notes.txt: not a data set of a known format: text beginning 'Sample 12'"
DataSet ReadDataSet(const std::string& Path, const GivenNuclei& Given = {});

}  // namespace lorvanta::ref
