#pragma once
// The character encodings a settings file comes in: UTF-8, which this program writes;
// UTF-16LE with a byte-order mark and the ANSI code page 932, which the Windows
// profile-file service writes. A file is decoded so that each character's place in it
// is known, and an edit can replace some of its bytes and keep all others as they are.
//
//   EncodingOf("[File]\r\nOutPutFile=d:\\\x83\x56\x83\x74\x83\x67.txt")  == CodePage932
//   WithoutFillers(Decode(that, CodePage932).Text) == u"[File]\r\nOutPutFile=d:\\シフト.txt"
//   Encode(u"シ", CodePage932)        == "\x83\x56"
//   Encode(u"é", CodePage932)         == nothing (code page 932 lacks it)
//   Encode(u"¥", CodePage932)         == nothing (5C reads as a backslash in code page 932)
//   Encode(u"é", Utf16Le)             == "\xE9\x00" (the mark belongs to the file, not to a text)

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lorvanta {

enum class FileEncoding { Utf8, Utf16Le, CodePage932 };

// The encoding a file's content is read in:
//   beginning with the byte-order mark FF FE:              UTF-16LE;
//   well-formed UTF-8 after an optional mark EF BB BF:     UTF-8 (so also an empty or
//                                                           all-ASCII file);
//   anything else:                                          code page 932.
FileEncoding EncodingOf(std::string_view Content);

// Where a file's text after its byte-order mark lies in the content: one unit for each
// byte of the content (UTF-8, code page 932) or for each two bytes (UTF-16LE), so that a
// unit's place in the text tells its place in the file.
//   LayoutOf("\xEF\xBB\xBFa=1", Utf8)  -> Begin 3, UnitBytes 1, Size 6
struct TextLayout {
  std::size_t Begin = 0;      // the content's offset of unit 0: the mark's length
  std::size_t UnitBytes = 1;  // the content's bytes per unit
  std::size_t Size = 0;       // the content's length

  // Where in the content unit Unit begins; Size for the text's end.
  std::size_t OffsetOf(std::size_t Unit) const { return std::min(Begin + Unit * UnitBytes, Size); }
};

// The layout of a content's text in an encoding. The text of a UTF-8 content is its own
// bytes after the mark, which can be scanned without decoding.
TextLayout LayoutOf(std::string_view Content, FileEncoding Encoding);

// A file's text after its byte-order mark as UTF-16, laid out as LayoutOf says. A
// character that takes more bytes than its units has the rest filled with kFiller; text
// taken out of a file is read through WithoutFillers.
//   "a\x83\x56=" in code page 932  -> u"aシ\uFFFF="
struct DecodedText : TextLayout {
  std::u16string Text;
};

// U+FFFF, a noncharacter that no text of the program holds; one that a file does hold
// is dropped like a filler.
inline constexpr char16_t kFiller = 0xFFFF;

// The characters of a part of a decoded text.
std::u16string WithoutFillers(std::u16string_view Units);

// The text of a file's content in UTF-16LE or code page 932 (a UTF-8 text is read as its
// own bytes). A mark EF BB BF, or FF FE for UTF-16LE, is skipped. In code page 932 a byte
// or a pair that the code page does not assign (0x80, 0xA0, 0xFD-0xFF, 85 40, a lead byte
// without a trail byte) reads as U+FFFD; so does a last odd byte of UTF-16LE.
DecodedText Decode(std::string_view Content, FileEncoding Encoding);

// The bytes of a text in an encoding, without a byte-order mark; nothing when code page
// 932 lacks one of its characters, has only a look-alike for it ("¥", "−") or the text
// holds an unpaired surrogate. UTF-8 takes
// every text, an unpaired surrogate as U+FFFD; UTF-16LE takes every text as it is.
std::optional<std::string> Encode(std::u16string_view Text, FileEncoding Encoding);

}  // namespace lorvanta
