#include "platform/core/locale_settings.h"

#include <langinfo.h>
#include <locale.h>

#include <cwchar>

#include "platform/core/utf8.h"

namespace lorvanta {
namespace {

char16_t SeparatorFrom(const std::optional<std::u16string>& Text, char16_t Fallback) {
  if (!Text || Text->size() > 2) return Fallback;
  return Text->empty() ? u'\0' : Text->front();
}

// The locale's string for Item, decoded from the locale's own character set.
std::optional<std::u16string> NumericItem(nl_item Item) {
  const locale_t Locale = newlocale(LC_NUMERIC_MASK | LC_CTYPE_MASK, "", locale_t{});
  if (Locale == locale_t{}) return std::nullopt;
  const std::string Bytes = nl_langinfo_l(Item, Locale);
  const locale_t Previous = uselocale(Locale);
  std::optional<std::u16string> Result = std::u16string();
  std::mbstate_t State{};
  for (std::size_t At = 0; At < Bytes.size();) {
    wchar_t C = 0;
    const std::size_t Used = std::mbrtowc(&C, Bytes.data() + At, Bytes.size() - At, &State);
    if (Used == 0 || Used > Bytes.size() - At) {
      Result.reset();
      break;
    }
    AppendUtf16(*Result, static_cast<char32_t>(C));
    At += Used;
  }
  uselocale(Previous);
  freelocale(Locale);
  return Result;
}

}  // namespace

std::optional<std::u16string> SystemLocaleSource::DecimalSeparator() const { return NumericItem(RADIXCHAR); }

std::optional<std::u16string> SystemLocaleSource::ThousandSeparator() const { return NumericItem(THOUSEP); }

TFormatSettings BuildFormatSettings(const LocaleSource& Source) {
  TFormatSettings Settings;
  Settings.DecimalSeparator = SeparatorFrom(Source.DecimalSeparator(), u'.');
  Settings.ThousandSeparator = SeparatorFrom(Source.ThousandSeparator(), u',');
  return Settings;
}

}  // namespace lorvanta
