/*
 * Turns a nucleus name written mass-first or symbol-first into one form: mass digits, then a
 * symbol with a capital first letter and a small second letter. Run measures the leading digits or
 * letters, and the two runs must cover the whole text, which rejects spaces and any third run.
 */
#include "ref/nucleus.h"

namespace lorvanta::ref {
namespace {

bool IsDigit(char C) { return C >= '0' && C <= '9'; }
bool IsLetter(char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z'); }
// ASCII case, whatever the locale.
char Capital(char C) { return C >= 'a' ? static_cast<char>(C - 'a' + 'A') : C; }
// Like Capital, this expects an ASCII letter, where every capital sorts below 'a'.
char Small(char C) { return C < 'a' ? static_cast<char>(C - 'A' + 'a') : C; }

// The length of the run of characters of one kind at the start of Text.
std::size_t Run(std::string_view Text, bool (*Is)(char)) {
  std::size_t Length = 0;
  while (Length < Text.size() && Is(Text[Length])) ++Length;
  return Length;
}

}  // namespace

std::optional<std::string> CanonicalNucleus(std::string_view Text) {
  if (Text.starts_with('^')) Text.remove_prefix(1);
  // Example "al27": MassFirst is false, so First=2 letters and Second=2 digits, which cover all 4
  // characters. That gives Mass "27" and Letters "al", written as "27Al".
  const bool MassFirst = !Text.empty() && IsDigit(Text.front());
  const std::size_t First = Run(Text, MassFirst ? IsDigit : IsLetter);
  const std::size_t Second = Run(Text.substr(First), MassFirst ? IsLetter : IsDigit);
  if (First + Second != Text.size()) return std::nullopt;
  const std::string_view Mass = MassFirst ? Text.substr(0, First) : Text.substr(First);
  const std::string_view Letters = MassFirst ? Text.substr(First) : Text.substr(0, First);
  // A run that is too long fails here: "27Alu" has 3 letters.
  if (Mass.empty() || Mass.size() > 3 || Letters.empty() || Letters.size() > 2) return std::nullopt;
  std::string Name(Mass);
  Name.push_back(Capital(Letters[0]));
  if (Letters.size() == 2) Name.push_back(Small(Letters[1]));
  return Name;
}

}  // namespace lorvanta::ref
