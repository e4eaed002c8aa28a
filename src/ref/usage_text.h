#pragma once
// lorvanta-ref's usage text, in one piece per command: "lorvanta-ref COMMAND --help"
// prints that command's piece alone, "lorvanta-ref --help" all of them between the
// parts that every command shares. The help is also the source of the manual page
// (help2man), so a heading is a line "Name:" followed by lines indented two blanks,
// an option a line "  --name  what it does" after an empty line, and an example a
// line "  $ command" with its output indented four blanks.

#include <string>
#include <string_view>
#include <vector>

namespace lorvanta::ref {

struct CommandUsage {
  std::string_view Name;               // "shift"
  std::vector<std::string> Synopses;   // "shift [--zero] A B C F", without the program's name
  std::string Prelude;                 // what this command shares with the ones beside it, or ""
  std::string Text;                    // its heading, what it prints and its options
  std::string Example;                 // "  $ lorvanta-ref shift ...\n    1295.5\n"
};

// Names, separated by blanks, broken into lines of at most 80 columns, every line
// after the first indented by Indent blanks (the first starts where the caller stands,
// at column Indent).
std::string WrappedNames(const std::vector<std::string>& Names, std::size_t Indent);

}  // namespace lorvanta::ref
