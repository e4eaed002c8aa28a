#pragma once
// The ANSI code page: the legacy character set in which text files are written, and the
// conversion of UTF-16 text to it. It is 932 (Shift_JIS as Windows extends it), the
// code page of the program's users, whatever the locale: the report's labels are
// Japanese, and a locale's own code page (1252 for English or German) would turn every
// label into "?". The environment variable LORVANTA_CODEPAGE may choose another.
//
//   ToCodePage(u"ppm：", 932)   == "ppm\x81\x46"
//   ToCodePage(u"é", 932)       == "?"          (the code page lacks it)
//   ToCodePage(u"é", 65001)     == "\xC3\xA9"   (UTF-8, never a byte-order mark)

#include <string>
#include <string_view>

namespace lorvanta {

// UTF-8 as a code page.
inline constexpr int Utf8CodePage = 65001;

// Chooses the process's code page: the one LORVANTA_CODEPAGE names by its decimal
// number, when it is one of 932, 936, 949, 950 (Japanese, Chinese, Korean), 874 (Thai),
// 1250 to 1258 (the Windows code pages of Europe and the Middle East) or 65001 (UTF-8);
// otherwise 932 ("65001" gives UTF-8; unset, "", "utf8" and "437" give 932). The locale
// plays no part. Called once at start-up.
void ChooseAnsiCodePage();
// Sets the process's code page; for tests.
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
