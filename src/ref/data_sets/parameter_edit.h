#pragma once
// Changing one number of a parameter file (parameter_file.h) and no other byte: the
// value's text is replaced where it stands, and the line ends (LF or CR LF), comments,
// "$$" lines, blanks, key order and everything else stay as they were. The new text is
// ShortestText's (file_numbers.h), the shortest that reads back as the value. A value
// that reads as the new one already is left as it is, so writing the same referencing
// again changes no byte.
//
// The value found is the one the readers take: the first record of the key, read the
// same way. Each edit works on File.New and records its change in File.Changes.

#include <string_view>

#include "ref/data_sets/file_rewrite.h"

namespace lorvanta::ref {

// JCAMP-DX labelled records as Bruker writes procs and proc: the value of the first
// "##Label=" record (labels compared as JcampKey compares them), the text after "=" and
// its blanks up to the blanks or "$$" comment that end it.
//   "##$SF= 600.13\r\n##$OFFSET= 12.3456\r\n", "$SF", 600.1299941
//     -> "##$SF= 600.1299941\r\n##$OFFSET= 12.3456\r\n", change {"##$SF", "600.13", "600.1299941"}
// Raises EDataSetError "FILE: ##$SF is missing" and, for a value that is no number,
// "FILE: line 3: ##$SF: 'x' is not a number".
double JcampNumber(const FileRewrite& File, std::string_view Label);
void SetJcampNumber(FileRewrite& File, std::string_view Label, double Value);

// Varian/Agilent procpar: the value line "1 VALUE" of the real parameter Name; a line
// of several values (an arrayed parameter) is refused.
//   "rfl 1 1 1e+09 -1e+09 0 2 1 0 1 64\n1 4312.5\n0\n", "rfl", 4310.25 -> "...\n1 4310.25\n0\n"
// Raises EDataSetError "FILE: rfl is missing", "FILE: line 5: rfl: 'x' is not a number",
// "FILE: line 5: rfl: holds 2 values; only a single one is written".
double ProcparNumber(const FileRewrite& File, std::string_view Name);
void SetProcparNumber(FileRewrite& File, std::string_view Name, double Value);

}  // namespace lorvanta::ref
