#pragma once
// Conversions between the UTF-16 texts of the fields and UTF-8 bytes.

#include <string>
#include <string_view>

namespace lorvanta {

constexpr bool IsHighSurrogate(char32_t Unit) { return Unit >= 0xD800 && Unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(char32_t Unit) { return Unit >= 0xDC00 && Unit <= 0xDFFF; }

// Appends one code point (up to U+10FFFF), as a surrogate pair beyond U+FFFF.
void AppendUtf16(std::u16string& Out, char32_t CodePoint);

// An unpaired surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view Text);
// A malformed or overlong sequence, an encoded surrogate or a code point beyond U+10FFFF
// becomes one U+FFFD per offending byte sequence, so that any bytes give some text.
std::u16string FromUtf8(std::string_view Bytes);
// Whether the bytes are well-formed UTF-8, so that FromUtf8 reads them without a U+FFFD
// of its own: IsUtf8("\xE5\xB1\xB1") but not IsUtf8("\x83\x56") (code page 932).
bool IsUtf8(std::string_view Bytes);

}  // namespace lorvanta
