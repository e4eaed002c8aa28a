#pragma once
// The ANSI code page: the legacy character set in which text files are written, chosen
// once at start-up from the language of the user's locale, and the conversion of
// UTF-16 text to it.
//
//   CodePageForLocale("ja_JP.UTF-8") == 932     CodePageForLocale("C") == 932
//   CodePageForLocale("de_DE@euro")  == 1252    CodePageForLocale("zh_TW") == 950
//   ToCodePage(u"ppm：", 932)   == "ppm\x81\x46"
//   ToCodePage(u"é", 932)       == "?"          (the code page lacks it)
//   ToCodePage(u"é", 65001)     == "\xC3\xA9"   (UTF-8, never a byte-order mark)

#include <string>
#include <string_view>

namespace lorvanta {

// UTF-8 as a code page.
inline constexpr int Utf8CodePage = 65001;

// The code page the platform assigns to programs in a locale's language:
//   ja 932; zh 936, or 950 for Taiwan, Hong Kong, Macao and Traditional script (Hant);
//   ko 949; th 874; vi 1258; el 1253; he 1255; et lv lt 1257;
//   tr az uz 1254; ar fa ur ps 1256;
//   cs hu pl ro sk sl hr bs sq 1250; ru uk be bg mk sr kk ky tt tg mn ba 1251;
//   the Western European and other Latin-script languages of the Windows-1252 set
//   (en de fr es it pt nl da sv nb nn no fi is ga ca eu gl af id ms sw fo gd cy
//   br oc lb rm fy) 1252;
//   a locale that names no language ("", "C", "POSIX", "C.UTF-8") 932, the code page
//   the program's users have;
//   any other language has no legacy code page of its own and gets UTF-8 (65001), so
//   its text is kept.
// LocaleName is a POSIX locale name, language[_territory][.codeset][@modifier]; the
// codeset does not matter: the language decides.
int CodePageForLocale(std::string_view LocaleName);

// Chooses the process's code page from the user's locale: the first set and non-empty
// one of LC_ALL, LC_CTYPE and LANG in the environment, as the C library reads them.
// Called once at start-up.
void ChooseAnsiCodePage();
// Sets the process's code page; for tests, which run under a locale of their own.
void SetAnsiCodePage(int CodePage);
// The process's code page; 932 until one is chosen.
int AnsiCodePage();

// Converts a UTF-16 text to the bytes of a code page through glibc's iconv tables.
// A character that the code page lacks, and an unpaired surrogate, becomes "?" (0x3F).
// No look-alikes are substituted (no transliteration: "é" is "?" in 932, not "e"), so
// a value in a report is either written as typed or visibly lost; only what glibc's
// table itself maps is written, such as U+2212 MINUS SIGN as 0x817C in 932.
// An unknown code page converts every character to "?".
std::string ToCodePage(std::u16string_view Text, int CodePage);

}  // namespace lorvanta
