#pragma once
// The command line of lorvanta-ref: shift and xi, with their numbers as arguments or,
// with "-", one calculation per line of the input. The usage text (UsageText) says
// what each command prints; --help prints that text and --version the program's name and
// version, "lorvanta-ref 1.0.0.0", wherever they stand among the arguments.

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/core/format_settings.h"

namespace lorvanta::ref {

inline constexpr int kExitSuccess = 0;  // every calculation succeeded
inline constexpr int kExitFailure = 1;  // a calculation failed, or the output could not be written
inline constexpr int kExitUsage = 2;    // the arguments ask for nothing the program does

std::string UsageText();

// Runs the program on Arguments (UTF-8, without the program's name), reading batch
// lines from the file descriptor Input and writing results to Out and failures to Err;
// returns the exit status. Settings is the locale's decimal separator, for reading and
// writing numbers.
//   {"shift", "150.0", "37.8", "0.0", "150.2"}  -> Out "1295.5\n", kExitSuccess
//   {"shift", "-"}, Input "150.0\t0.0\t0.0\t150.0\n\nx\n"
//       -> Out "0\n\nerror: expected 4 fields ...\n", Err "lorvanta-ref: line 3: ...", kExitFailure
// A batch writes its results in large blocks, and whenever no more input is ready, so a
// co-process that sends one line and waits gets its answer at once.
int RunLorvantaRef(const std::vector<std::string>& Arguments, int Input, std::ostream& Out, std::ostream& Err,
                   const TFormatSettings& Settings);

}  // namespace lorvanta::ref
