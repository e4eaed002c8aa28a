#pragma once
// The command line of lorvanta-ref: shift and xi, with their numbers as arguments or,
// with "-", one calculation per line of the input, and show and set on data sets. The
// usage text (UsageText) says what each command prints. -h or --help, wherever it
// stands, prints the usage of the command named first ("shift --help": that command's
// piece alone, CommandUsageText) or the whole text; "help" and "help COMMAND" print the
// same. -V or --version prints the program's name and version, "lorvanta-ref 1.0.0.0".

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/format_settings.h"
#include "ref/usage_text.h"

namespace lorvanta::ref {

inline constexpr int kExitSuccess = 0;  // every calculation succeeded
inline constexpr int kExitFailure = 1;  // a calculation failed, or the output could not be written
inline constexpr int kExitUsage = 2;    // the arguments ask for nothing the program does

std::string UsageText();
// The piece of the command named Command, or nullptr when there is none.
const CommandUsage* FindUsage(std::string_view Command);
std::string CommandUsageText(const CommandUsage& Piece);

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
