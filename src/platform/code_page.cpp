/*
 * Picks a Windows-style ANSI code page from the POSIX locale environment and converts UTF-16 text
 * into it through iconv. ChooseAnsiCodePage maps the first set locale variable to a code page and
 * stores it in the process-wide value that AnsiCodePage returns. ToCodePage collects well-formed
 * UTF-16 units as little-endian bytes, converts them in runs, and writes '?' for each lone
 * surrogate and each character the code page lacks.
 */
#include "platform/code_page.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/utf8.h"

namespace lorvanta {
namespace {

// Holds 932 until ChooseAnsiCodePage or SetAnsiCodePage changes it.
int ProcessCodePage = 932;

struct LanguageCodePage {
  std::string_view Language;
  int CodePage;
};

// Matched on the language code alone, first entry first; a language missing here falls through to
// Utf8CodePage.
constexpr std::array LanguageCodePages{
    LanguageCodePage{"ja", 932},   LanguageCodePage{"zh", 936},   LanguageCodePage{"ko", 949},
    LanguageCodePage{"th", 874},   LanguageCodePage{"vi", 1258},  LanguageCodePage{"el", 1253},
    LanguageCodePage{"he", 1255},  LanguageCodePage{"et", 1257},  LanguageCodePage{"lv", 1257},
    LanguageCodePage{"lt", 1257},  LanguageCodePage{"tr", 1254},  LanguageCodePage{"az", 1254},
    LanguageCodePage{"uz", 1254},  LanguageCodePage{"ar", 1256},  LanguageCodePage{"fa", 1256},
    LanguageCodePage{"ur", 1256},  LanguageCodePage{"ps", 1256},  LanguageCodePage{"cs", 1250},
    LanguageCodePage{"hu", 1250},  LanguageCodePage{"pl", 1250},  LanguageCodePage{"ro", 1250},
    LanguageCodePage{"sk", 1250},  LanguageCodePage{"sl", 1250},  LanguageCodePage{"hr", 1250},
    LanguageCodePage{"bs", 1250},  LanguageCodePage{"sq", 1250},  LanguageCodePage{"ru", 1251},
    LanguageCodePage{"uk", 1251},  LanguageCodePage{"be", 1251},  LanguageCodePage{"bg", 1251},
    LanguageCodePage{"mk", 1251},  LanguageCodePage{"sr", 1251},  LanguageCodePage{"kk", 1251},
    LanguageCodePage{"ky", 1251},  LanguageCodePage{"tt", 1251},  LanguageCodePage{"tg", 1251},
    LanguageCodePage{"mn", 1251},  LanguageCodePage{"ba", 1251},  LanguageCodePage{"en", 1252},
    LanguageCodePage{"de", 1252},  LanguageCodePage{"fr", 1252},  LanguageCodePage{"es", 1252},
    LanguageCodePage{"it", 1252},  LanguageCodePage{"pt", 1252},  LanguageCodePage{"nl", 1252},
    LanguageCodePage{"da", 1252},  LanguageCodePage{"sv", 1252},  LanguageCodePage{"nb", 1252},
    LanguageCodePage{"nn", 1252},  LanguageCodePage{"no", 1252},  LanguageCodePage{"fi", 1252},
    LanguageCodePage{"is", 1252},  LanguageCodePage{"ga", 1252},  LanguageCodePage{"ca", 1252},
    LanguageCodePage{"eu", 1252},  LanguageCodePage{"gl", 1252},  LanguageCodePage{"af", 1252},
    LanguageCodePage{"id", 1252},  LanguageCodePage{"ms", 1252},  LanguageCodePage{"sw", 1252},
    LanguageCodePage{"fo", 1252},  LanguageCodePage{"gd", 1252},  LanguageCodePage{"cy", 1252},
    LanguageCodePage{"br", 1252},  LanguageCodePage{"oc", 1252},  LanguageCodePage{"lb", 1252},
    LanguageCodePage{"rm", 1252},  LanguageCodePage{"fy", 1252},
};

// Traditional Chinese is told apart from Simplified by the territory or the script.
bool IsTraditionalChinese(std::string_view Territory, std::string_view Modifier) {
  return Territory == "TW" || Territory == "HK" || Territory == "MO" || Modifier == "hant";
}

// nullptr means no converter, and ToCodePage then writes one '?' per UTF-16 unit.
const char* IconvName(int CodePage) {
  switch (CodePage) {
    case 932: return "CP932";
    case 936: return "CP936";
    case 949: return "CP949";
    case 950: return "CP950";
    case 874: return "CP874";
    case 1250: return "CP1250";
    case 1251: return "CP1251";
    case 1252: return "CP1252";
    case 1253: return "CP1253";
    case 1254: return "CP1254";
    case 1255: return "CP1255";
    case 1256: return "CP1256";
    case 1257: return "CP1257";
    case 1258: return "CP1258";
    case Utf8CodePage: return "UTF-8";
    default: return nullptr;
  }
}


// Runs one conversion step, growing the output as iconv asks; In == nullptr writes out
// what a converter with state (1258 composes tone marks) still holds.
std::size_t Convert(iconv_t Converter, char** In, std::size_t* InLeft, std::string& Out) {
  // Each pass gives iconv 64 more bytes and trims the unused ones; only E2BIG loops. errno is
  // saved right after iconv and restored, so the caller sees iconv's error.
  for (;;) {
    const std::size_t Used = Out.size();
    Out.resize(Used + 64);
    char* Next = Out.data() + Used;
    std::size_t Room = 64;
    const std::size_t Result = ::iconv(Converter, In, InLeft, &Next, &Room);
    const int Error = errno;
    Out.resize(Out.size() - Room);
    if (Result != static_cast<std::size_t>(-1) || Error != E2BIG) {
      errno = Error;
      return Result;
    }
  }
}

}  // namespace

// For "ja_JP.UTF-8@x" the modifier "x" is cut off first, then ".UTF-8", then territory "JP",
// leaving "ja", which gives 932. The charset part is dropped, so the language alone decides.
int CodePageForLocale(std::string_view LocaleName) {
  std::string_view Modifier;
  if (const auto At = LocaleName.find('@'); At != std::string_view::npos) {
    Modifier = LocaleName.substr(At + 1);
    LocaleName = LocaleName.substr(0, At);
  }
  LocaleName = LocaleName.substr(0, LocaleName.find('.'));
  std::string_view Territory;
  if (const auto Underscore = LocaleName.find('_'); Underscore != std::string_view::npos) {
    Territory = LocaleName.substr(Underscore + 1);
    LocaleName = LocaleName.substr(0, Underscore);
  }
  const std::string_view Language = LocaleName;
  // An unset, C or POSIX locale gives 932, the same as the starting value.
  if (Language.empty() || Language == "C" || Language == "POSIX") return 932;
  // "zh_TW" gives 950 here; "zh_CN" reaches the table and gives 936.
  if (Language == "zh" && IsTraditionalChinese(Territory, Modifier)) return 950;
  // glibc still knows Hebrew by its old code.
  if (Language == "iw") return 1255;
  for (const LanguageCodePage& Entry : LanguageCodePages)
    if (Entry.Language == Language) return Entry.CodePage;
  return Utf8CodePage;
}

// The first variable that is set and non-empty decides, even when its language is unknown; with
// none set, the empty name gives 932.
void ChooseAnsiCodePage() {
  for (const char* Variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* Value = std::getenv(Variable);
    if (Value != nullptr && *Value != '\0') {
      SetAnsiCodePage(CodePageForLocale(Value));
      return;
    }
  }
  SetAnsiCodePage(CodePageForLocale(""));
}

void SetAnsiCodePage(int CodePage) { ProcessCodePage = CodePage; }

int AnsiCodePage() { return ProcessCodePage; }

std::string ToCodePage(std::u16string_view Text, int CodePage) {
  const char* Name = IconvName(CodePage);
  const iconv_t Converter = Name == nullptr ? reinterpret_cast<iconv_t>(-1) : ::iconv_open(Name, "UTF-16LE");
  // Without a converter, every unit, each half of a pair included, becomes one '?'.
  if (Converter == reinterpret_cast<iconv_t>(-1)) return std::string(Text.size(), '?');

  std::string Out;
  std::string Run;  // little-endian bytes of well-formed units, whatever the host
  // Converts the pending run into Out; when iconv fails, it flushes the converter's state, writes
  // '?', skips the character and resumes with the rest of the run.
  const auto ConvertRun = [&] {
    char* In = Run.data();
    std::size_t InLeft = Run.size();
    while (Convert(Converter, &In, &InLeft, Out) == static_cast<std::size_t>(-1)) {
      // EILSEQ: the code page lacks the character at In, which a pair makes four bytes.
      Convert(Converter, nullptr, nullptr, Out);
      Out.push_back('?');
      // Rebuilds the little-endian unit at In to size the skip: a high surrogate such as 0xD83D
      // means a pair, so four bytes.
      const auto First = static_cast<char16_t>(static_cast<unsigned char>(In[0]) |
                                               static_cast<unsigned char>(In[1]) << 8);
      const std::size_t Skip = IsHighSurrogate(First) ? 4 : 2;
      In += Skip;
      InLeft -= Skip;
    }
    Run.clear();
  };
  const auto AddUnit = [&](char16_t Unit) {
    Run.push_back(static_cast<char>(Unit & 0xFF));
    Run.push_back(static_cast<char>(Unit >> 8));
  };
  for (std::size_t I = 0; I < Text.size(); ++I) {
    // Only a high surrogate followed by a low one enters the run, so iconv sees whole characters.
    if (IsHighSurrogate(Text[I]) && I + 1 < Text.size() && IsLowSurrogate(Text[I + 1])) {
      AddUnit(Text[I]);
      AddUnit(Text[++I]);
    } else if (IsHighSurrogate(Text[I]) || IsLowSurrogate(Text[I])) {
      ConvertRun();
      Convert(Converter, nullptr, nullptr, Out);
      Out.push_back('?');
    } else {
      AddUnit(Text[I]);
    }
  }
  ConvertRun();
  // The final flush writes out any state still held after the last run, before the converter is
  // closed.
  Convert(Converter, nullptr, nullptr, Out);
  ::iconv_close(Converter);
  return Out;
}

}  // namespace lorvanta
