#pragma once
// Helpers shared by the calculation's tests; they use nothing but the public header.

#include <cstdio>
#include <exception>
#include <string>
#include <typeinfo>

#include "calc/calc.h"

namespace lorvanta::testing {

// The exact bits of an extended value as C99 hexadecimal text: two values print the
// same exactly when they are the same number with the same sign.
inline std::string HexText(long double X) {
  char Text[64];
  std::snprintf(Text, sizeof Text, "%La", X);
  return Text;
}

// Runs Call and names the most derived class of what it threw, or "nothing".
template <class Call>
std::string ThrownClass(Call&& Run) {
  try {
    Run();
  } catch (const std::exception& Thrown) {
    const std::type_info& Type = typeid(Thrown);
    if (Type == typeid(EConvertError)) return "EConvertError";
    if (Type == typeid(EOverflow)) return "EOverflow";
    if (Type == typeid(EZeroDivide)) return "EZeroDivide";
    if (Type == typeid(EInvalidOp)) return "EInvalidOp";
    if (Type == typeid(EMathError)) return "EMathError";
    if (Type == typeid(Exception)) return "Exception";
    return std::string("other: ") + Type.name();
  }
  return "nothing";
}

inline TFormatSettings WithSeparator(char16_t Separator) {
  TFormatSettings Settings;
  Settings.DecimalSeparator = Separator;
  return Settings;
}

}  // namespace lorvanta::testing
