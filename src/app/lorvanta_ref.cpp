// lorvanta-ref: the window's calculation and indirect referencing on the unified
// chemical-shift scale, for scripts.

#include <unistd.h>

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "platform/fp_environment.h"
#include "platform/locale_settings.h"
#include "ref/command_line.h"

int main(int argc, char** argv) {
  lorvanta::SetCalculationFpEnvironment();
  try {
    const std::vector<std::string> Arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const lorvanta::TFormatSettings Settings = lorvanta::BuildFormatSettings(lorvanta::SystemLocaleSource());
    return lorvanta::ref::RunLorvantaRef(Arguments, STDIN_FILENO, std::cout, std::cerr, Settings);
  } catch (const std::exception& Failure) {
    std::cerr << "lorvanta-ref: " << Failure.what() << '\n';
    return lorvanta::ref::kExitFailure;
  }
}
