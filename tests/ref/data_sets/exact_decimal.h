#pragma once
// Decimal texts as exact rationals, for the models the data-set tests compare with.

#include <gmpxx.h>

#include <string>

namespace lorvanta::ref {

inline mpq_class TenTo(long P) {
  mpz_class Power;
  mpz_ui_pow_ui(Power.get_mpz_t(), 10, static_cast<unsigned long>(P < 0 ? -P : P));
  return P < 0 ? mpq_class(1, Power) : mpq_class(Power);
}

// A decimal text ([-]digits[.digits][e[-]digits], "." or ",") as an exact rational.
inline mpq_class Decimal(std::string Text) {
  long Exponent = 0;
  if (const std::size_t E = Text.find_first_of("eE"); E != std::string::npos) {
    Exponent = std::stol(Text.substr(E + 1));
    Text.erase(E);
  }
  const bool Negative = Text.starts_with("-");
  if (Negative) Text.erase(0, 1);
  if (const std::size_t Point = Text.find_first_of(".,"); Point != std::string::npos) {
    Exponent -= static_cast<long>(Text.size() - Point - 1);
    Text.erase(Point, 1);
  }
  mpq_class Value = mpq_class(mpz_class(Text, 10)) * TenTo(Exponent);
  Value.canonicalize();
  return Negative ? mpq_class(-Value) : Value;
}

}  // namespace lorvanta::ref
