#pragma once
// The number format settings: the one record that decides which decimal separator
// the number reading accepts and the result writing uses.

namespace lorvanta {

struct TFormatSettings {
  char16_t DecimalSeparator = u'.';
  // Filled from the locale like the decimal separator; neither reading nor writing uses it.
  char16_t ThousandSeparator = u',';
};

}  // namespace lorvanta
