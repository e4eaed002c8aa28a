#pragma once
// A spectrometer data set as its parameter files describe its referencing: the
// nucleus, the carrier, the frequency of 0 ppm and the values the processing software
// stores the referencing as.
//
// - Bruker experiment folder (acqus, pdata/1/procs) or processing folder pdata/N
//   (procs, ../../acqus): NUC1, SFO1 (carrier), BF1 from acqus; SF (0 ppm) from procs.
//   The software keeps the reference as SR = (SF - BF1) * 10^6 Hz.
// - Varian/Agilent folder holding procpar, or the procpar file: tn ("H1", "C13"),
//   sfrq (carrier), reffrq (0 ppm), rfl, rfp and sw (Hz), related by
//   reffrq = sfrq - (sw/2 - rfl + rfp) * 10^-6.
// - Any other file, JCAMP-DX (.dx, .jdx): ##.OBSERVE NUCLEUS ("^13C"),
//   ##.OBSERVE FREQUENCY (carrier), and Bruker's ##$SF (0 ppm) and ##$BF1 where the
//   export carries them.
// The temperature, for water as reference: Bruker's TE (K), Varian's temp (degrees C).
//
// Every number is read as the window reads a field, with "." as the separator
// (ParseDecimal), and stored as a double; a frequency must be above 0 MHz.

#include <optional>
#include <string>
#include <string_view>

#include "ref/data_sets/parameter_file.h"

namespace lorvanta::ref {

enum class DataSetFormat { Bruker, Varian, Jcamp };

// "Bruker", "Varian", "JCAMP-DX".
std::string_view FormatName(DataSetFormat Format);

// A number of a parameter file, with where it stands for messages.
struct FileNumber {
  double Value = 0;
  std::string Text;   // as written: "400.13"
  std::string Where;  // "h1/acqus: line 12: ##$SFO1"
};

struct DataSet {
  std::string Path;
  DataSetFormat Format = DataSetFormat::Bruker;
  std::string Nucleus;       // "13C", mass number first, whatever the format writes
  std::string NucleusWhere;  // where the file names it
  FileNumber Carrier;        // MHz
  FileNumber Zero;           // MHz, the frequency of 0 ppm
  std::optional<FileNumber> BasicFrequency;  // BF1, MHz: Bruker, and JCAMP-DX where given
  std::optional<FileNumber> SpectralWidth, Rfl, Rfp;  // Hz: Varian
  std::optional<FileNumber> Temperature;     // TE or temp
  bool TemperatureInCelsius = false;         // Varian's temp
  std::string TemperatureKey;                // the key that holds it, for a message when it is missing
};

// The data set at Path, read from its files. Raises EDataSetError naming the file,
// the line and the key:
//   "h1/acqus: ##$SFO1 is missing"
//   "h1/pdata/1/procs: line 7: ##$SF: 'x' is not a number"
//   "h1/pdata/1/procs: line 7: ##$SF: '1e999' is beyond the range of a double"
//   "h1/pdata/1/procs: line 7: ##$SF: '0' is not a frequency above 0 MHz"
//   "h1/acqus: line 3: ##$NUC1: 'off' is not a nucleus"
//   "x.jdx: line 1: not a JCAMP-DX file: it does not begin with ##TITLE="
//   "h1/acqus: is larger than 16 MB"
DataSet ReadDataSet(const std::string& Path);

// The same from the texts of the files, each with the name its messages give it.
DataSet BrukerDataSet(std::string Path, const std::string& AcqusName, std::string_view Acqus,
                      const std::string& ProcsName, std::string_view Procs);
DataSet VarianDataSet(std::string Path, const std::string& ProcparName, std::string_view Procpar);
DataSet JcampDataSet(std::string Path, std::string_view Text);

}  // namespace lorvanta::ref
