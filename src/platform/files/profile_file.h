#pragma once
// Profile (INI) files, read and written one value at a time. Every call is a separate
// access to the file: nothing of it is kept between calls.
//
// The file is UTF-8, UTF-16LE with a byte-order mark, or code page 932 when it is not
// well-formed UTF-8 (platform/files/file_encoding.h), and made of lines; a line ends with LF or
// CR LF. Names, values and line breaks are characters of that encoding, never bytes of
// one: the trail byte 5D of "ゾ" in code page 932 is no "]". A line whose first
// non-blank character is "[" and which holds a "]" starts a section named by the text
// between them; a later line holding "=" is a key of that section, named by the text
// before the first "="; a line whose first non-blank character is ";" is a comment.
// Section and key names match regardless of ASCII letter case; the first section and
// the first key of a name count. Blanks (space, tab) around names are ignored.
//
//   [Value]
//   RefOmega0 = "150.0"        ReadProfileString(Path, u"value", u"REFOMEGA0") -> u"150.0"
//
// Reading a value drops the blanks around it and then one pair of matching quotation
// marks ("..." or '...') around what is left.
//
// Writing changes only the value's own bytes, after the "=" of a key that is present;
// a missing key is added after the last non-blank line of its section, a missing section
// with its key at the end of the file. Every other byte stays as it was, a byte-order
// mark included, and a value that already reads as the text keeps its bytes too, so a
// write of what the file holds leaves it byte for byte as it was. New text is written in
// the file's encoding (UTF-8 for a new file); new lines end as the file's first line
// does, with CR LF in a file that has no line end yet. A text with a character that code
// page 932 lacks turns a 932 file into UTF-8 as a whole, so that the text comes back
// unchanged and the file is never in two encodings:
//   "[File]\r\nA=\x83\x56\r\n" + A "シ.txt"      -> "[File]\r\nA=\x83\x56.txt\r\n"
//   "[File]\r\nA=\x83\x56\r\n" + B "é"          -> "[File]\r\nA=\xE3\x82\xB7\r\nB=\xC3\xA9\r\n"
// The file is read and its new content written within one FileReplacement, under its
// lock, so two programs writing at once lose none of each other's keys, and a failed
// write leaves the old file as it was. A read shares that lock (ReadWholeFile in
// platform/files/file_replacement.h), so it finds the file as one write or the next
// left it, never in between.
//
// A value stays on its one line: each line break in it (CR LF, CR or LF) is written as
// one blank, so "150.0\r\n" reads back as "150.0" and "a\nb" as "a b". A NUL is dropped.
// Section and key names are plain text without line breaks, "=", "]" or leading ";".

#include <optional>
#include <string>
#include <string_view>

#include "platform/files/file_system.h"

namespace lorvanta {

// The value of Key in Section of the file at Path, or nothing when the file is missing
// or unreadable or holds no such section or key. A key without a value gives u"". A
// file whose lock another program holds longer than FileSystem::kLockWait is read as
// it stands.
std::optional<std::u16string> ReadProfileString(const std::string& Path, std::u16string_view Section,
                                                std::u16string_view Key);

// The same for a file's whole content, read once for several values.
std::optional<std::u16string> ProfileStringIn(const std::string& Content, std::u16string_view Section,
                                              std::u16string_view Key);

// Sets Key in Section of the file at Path to Value, creating key, section and file as
// needed. 0, or the errno value of the step that failed (reading the old file or
// replacing it); on failure the file is unchanged.
int WriteProfileString(const std::string& Path, std::u16string_view Section, std::u16string_view Key,
                       std::u16string_view Value, FileSystem& Files = FileSystem::System());

}  // namespace lorvanta
