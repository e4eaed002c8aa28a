#pragma once
// The process-wide number format settings, built from the user's locale.
//
// The locale is asked for its decimal and thousands separator strings; each becomes one
// code unit of the record:
//   one or two code units  -> the first one       ","  -> ','    ".,"  -> '.'
//   empty                  -> NUL (no separator can be typed then)
//   three or more, or none to be had -> '.' (decimal) or ',' (thousands)

#include <optional>
#include <string>

#include "platform/core/format_settings.h"

namespace lorvanta {

// Where the separators come from; tests put any strings behind it.
class LocaleSource {
public:
  virtual ~LocaleSource() = default;
  // std::nullopt when the locale cannot be had.
  virtual std::optional<std::u16string> DecimalSeparator() const = 0;
  virtual std::optional<std::u16string> ThousandSeparator() const = 0;
};

// The user's locale as the C library sees it, read afresh on every call: LC_ALL,
// then LC_NUMERIC, then LANG, from the process environment.
class SystemLocaleSource final : public LocaleSource {
public:
  std::optional<std::u16string> DecimalSeparator() const override;
  std::optional<std::u16string> ThousandSeparator() const override;
};

TFormatSettings BuildFormatSettings(const LocaleSource& Source);

}  // namespace lorvanta
