#pragma once
// The name of a nucleus as lorvanta-ref writes it: the mass number, then the element
// symbol, "27Al". Spectroscopists and their software write it in several ways: Bruker
// "27Al", Varian/Agilent "Al27", JCAMP-DX "^27Al"; all of them name the same nucleus.

#include <optional>
#include <string>
#include <string_view>

namespace lorvanta::ref {

// Text as "27Al": a mass number of one to three digits and an element symbol of one or
// two letters, in either order, after an optional "^"; the symbol is written with a
// capital and a small letter whatever case it had. nullopt for any other text.
//   "27Al", "Al27", "^27Al", "27AL", "al27" -> "27Al"     "H1" -> "1H"
//   "Al", "27", "2700Al", "27Alu", "27 Al", "" -> nullopt
// Whether the nucleus exists is not asked: "1Al" reads as "1Al".
std::optional<std::string> CanonicalNucleus(std::string_view Text);

}  // namespace lorvanta::ref
