// lorvanta-ref: the window's calculation and indirect referencing on the unified
// chemical-shift scale, for scripts.

#include <fcntl.h>
#include <unistd.h>

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "platform/core/fp_environment.h"
#include "platform/core/locale_settings.h"
#include "ref/command_line.h"
#include "ref/line_reader.h"

int main(int argc, char** argv) {
  lorvanta::SetCalculationFpEnvironment();
  // A batch writes its results in blocks: an output pipe that holds more lets it run
  // ahead of its reader instead of waiting for it to be scheduled. Not a pipe: no matter.
  fcntl(STDOUT_FILENO, F_SETPIPE_SZ, lorvanta::ref::LineReader::kPipeSize);
  try {
    const std::vector<std::string> Arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const lorvanta::TFormatSettings Settings = lorvanta::BuildFormatSettings(lorvanta::SystemLocaleSource());
    return lorvanta::ref::RunLorvantaRef(Arguments, STDIN_FILENO, std::cout, std::cerr, Settings);
  } catch (const std::exception& Failure) {
    std::cerr << "lorvanta-ref: " << Failure.what() << '\n';
    return lorvanta::ref::kExitFailure;
  }
}
