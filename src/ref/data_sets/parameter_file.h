#pragma once
// The parameter files of spectrometer data sets, read as outside input: a file is read
// whole into memory up to kMaxParameterFileBytes, and its text is scanned once, line by
// line, without recursion; a value is looked up by its key afterwards. Of a binary
// file (an NMRPipe spectrum) only its head is read (ReadFileHead).
//
// Two syntaxes:
// - JCAMP-DX labelled data records, as in Bruker's acqus and procs and in JCAMP-DX
//   spectra (.dx, .jdx): "##LABEL= value" lines, the file beginning with ##TITLE=.
//   "$$" starts a comment (outside a <...> string); a line that does not begin with
//   "##" continues the record before it (Bruker's "(0..n)" arrays) and is not part of
//   the value. Labels are compared as JCAMP-DX compares them: upper case, without
//   blanks, "-", "/" and "_", so "##.OBSERVE FREQUENCY" is ".OBSERVEFREQUENCY" and
//   "##$SW_p" is "$SWP". A string value <1H> is kept as 1H.
//     "##TITLE= acqus\n##$BF1= 400.13\n##$NUC1= <1H>  $$ observed\n"
//       -> "$BF1" = {"400.13", line 2}, "$NUC1" = {"1H", line 3}
// - Varian/Agilent procpar: per parameter a header line of 11 fields
//   "name subtype basictype maxvalue minvalue stepsize Ggroup Dgroup protection active
//   intptr" (basictype 1 real, 2 string), a value line "count value..." (a string
//   array: the first string on that line, each further one on a line of its own), and
//   an enumeration line "count value...". Names are compared exactly.
//     "sfrq 1 1 1e9 0 0 2 1 11 1 64\n1 399.876\n0\n" -> "sfrq" = {"399.876", line 2}
//
// Only the keys asked for are kept, so that memory stays small whatever the file
// holds, and of each the first occurrence counts. CR LF and LF line ends both read, and a UTF-8
// byte-order mark before the first line is skipped.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/exception.h"

namespace lorvanta::ref {

// A parameter file that cannot be read or does not hold what a data set needs. The
// message names the file, and where it can, the line and the key:
//   "h1/pdata/1/procs: line 7: ##$SF: 'x' is not a number"
class EDataSetError : public Exception {
 public:
  using Exception::Exception;
};

// Larger files are refused rather than read: a parameter file is a few kilobytes, a
// larger one is some other file given by mistake.
inline constexpr std::size_t kMaxParameterFileBytes = std::size_t{16} << 20;  // 16 MB

struct Parameter {
  std::string Key;    // as compared (see above)
  std::string Value;  // the first value, blanks at both ends removed, a string without <> or quotes
  std::size_t Line;   // line number of the label or the value line, from 1
};

struct ParameterFile {
  std::string Name;  // the path, for messages
  std::vector<Parameter> Parameters;

  // The parameter of Key (compared form), or nullptr.
  const Parameter* Find(std::string_view Key) const;
};

// The bytes of the file at Path; raises EDataSetError "PATH: cannot open: <reason>",
// "PATH: is not a regular file", "PATH: is larger than 16 MB".
std::string ReadParameterFile(const std::string& Path);

// The first Count bytes of the file at Path, or all of a shorter one; the failures of
// ReadParameterFile but the size.
std::string ReadFileHead(const std::string& Path, std::size_t Count);

// The files of a data set as its reader reaches them: on the disk (DiskFiles), or for
// the fuzz target in memory.
struct FileAccess {
  std::function<std::string(const std::string& Path)> Read;  // the bytes, as ReadParameterFile
  std::function<bool(const std::string& Path)> Exists;
};

FileAccess DiskFiles();

// Raises EDataSetError "NAME: line N: not a JCAMP-DX file: ..." when Text does not
// begin with ##TITLE= or holds a "##" line without "=".
ParameterFile ParseJcampParameters(std::string Name, std::string_view Text, const std::vector<std::string_view>& Keys);

// Raises EDataSetError "NAME: line N: not a procpar file: ..." for a header line that
// is not 11 fields of the right kinds, a value or enumeration line that does not hold
// its count of values, or a file that ends inside a parameter.
ParameterFile ParseProcpar(std::string Name, std::string_view Text, const std::vector<std::string_view>& Keys);

// The compared form of a JCAMP-DX label: "$SW_p" -> "$SWP", ".Observe Frequency" -> ".OBSERVEFREQUENCY".
std::string JcampKey(std::string_view Label);

}  // namespace lorvanta::ref
