#include "platform/files/profile_file.h"

#include <cerrno>
#include <type_traits>

#include "platform/core/utf8.h"
#include "platform/files/file_encoding.h"
#include "platform/files/file_replacement.h"

namespace lorvanta {
namespace {

// A file's text is scanned in its own units: the bytes of a UTF-8 file, whose "[", "]",
// "=", ";", CR, LF and blanks are never part of another character, and the decoded
// UTF-16 of the other encodings (platform/file_encoding.h), so that the common UTF-8 file
// is never decoded but for the value read.
template <typename Unit>
using Units = std::basic_string_view<Unit>;

template <typename Unit>
bool IsBlank(Unit C) {
  return C == Unit(' ') || C == Unit('\t');
}

template <typename Unit>
Units<Unit> TrimLeft(Units<Unit> Text) {
  while (!Text.empty() && IsBlank(Text.front())) Text.remove_prefix(1);
  return Text;
}

template <typename Unit>
Units<Unit> Trim(Units<Unit> Text) {
  Text = TrimLeft(Text);
  while (!Text.empty() && IsBlank(Text.back())) Text.remove_suffix(1);
  return Text;
}

template <typename Unit>
Unit AsciiLower(Unit C) {
  return C >= Unit('A') && C <= Unit('Z') ? static_cast<Unit>(C - Unit('A') + Unit('a')) : C;
}

// A name as the units of a file's text: UTF-16 as it is, or encoded as UTF-8. A name
// with an unpaired surrogate, which no UTF-8 file holds, becomes the byte FF, which no
// UTF-8 file holds either, rather than the U+FFFD that ToUtf8 would make of it.
template <typename Unit>
std::basic_string<Unit> NameIn(std::u16string_view Name) {
  if constexpr (std::is_same_v<Unit, char16_t>) {
    return std::u16string(Name);
  } else {
    std::string Utf8 = ToUtf8(Name);
    return FromUtf8(Utf8) == Name ? Utf8 : std::string("\xFF");
  }
}

// The length of the filler or U+FFFF that units begin with, which no text holds; 0 for
// none. So a U+FFFF in a name of the file is passed over, and a name given with one
// matches none.
std::size_t FillerAt(Units<char16_t> Text) { return Text.starts_with(kFiller) ? 1 : 0; }
std::size_t FillerAt(Units<char> Utf8) { return Utf8.starts_with("\xEF\xBF\xBF") ? 3 : 0; }

// The characters of units taken out of a file's text, without fillers or U+FFFF.
std::u16string TextOf(Units<char16_t> Text) { return WithoutFillers(Text); }
std::u16string TextOf(Units<char> Utf8) {
  std::u16string Text = FromUtf8(Utf8);
  std::erase(Text, kFiller);
  return Text;
}

// Whether a name in the file, fillers and all, is Name (in the file's units).
template <typename Unit>
bool SameName(Units<Unit> FileUnits, Units<Unit> Name) {
  std::size_t Matched = 0;
  while (!FileUnits.empty()) {
    if (const std::size_t Filler = FillerAt(FileUnits); Filler != 0) {
      FileUnits.remove_prefix(Filler);
      continue;
    }
    if (Matched == Name.size() || AsciiLower(FileUnits.front()) != AsciiLower(Name[Matched])) return false;
    FileUnits.remove_prefix(1);
    ++Matched;
  }
  return Matched == Name.size();
}

// Where a key's value is in a file's text, or where the key would go; in units of the text.
struct KeyPlace {
  bool SectionFound = false;
  bool KeyFound = false;
  // The value's bytes, from after the "=" to the line end, when the key is found.
  std::size_t ValueBegin = 0;
  std::size_t ValueEnd = 0;
  // Just after the section's last non-blank line, and whether that line lacks a line
  // end (the last line of a file that does not end in one).
  std::size_t InsertAt = 0;
  bool InsertNeedsLineEnd = false;
};

// Section and Key are names in the file's units (NameIn).
template <typename Unit>
KeyPlace Locate(Units<Unit> Content, Units<Unit> Section, Units<Unit> Key) {
  constexpr std::size_t NotFound = Units<Unit>::npos;
  KeyPlace Place;
  bool InSection = false;
  std::size_t Begin = 0;
  while (Begin < Content.size()) {
    const std::size_t Lf = Content.find(Unit('\n'), Begin);
    const bool HasLineEnd = Lf != NotFound;
    const std::size_t Next = HasLineEnd ? Lf + 1 : Content.size();
    std::size_t End = HasLineEnd ? Lf : Content.size();
    if (HasLineEnd && End > Begin && Content[End - 1] == Unit('\r')) --End;
    const Units<Unit> Line = Content.substr(Begin, End - Begin);
    const Units<Unit> Text = TrimLeft(Line);
    const std::size_t Bracket = Text.starts_with(Unit('[')) ? Text.find(Unit(']')) : NotFound;

    if (Bracket != NotFound) {
      if (InSection) break;  // only the first section of the name counts
      InSection = SameName(Trim(Text.substr(1, Bracket - 1)), Section);
      if (InSection) {
        Place.SectionFound = true;
        Place.InsertAt = Next;
        Place.InsertNeedsLineEnd = !HasLineEnd;
      }
    } else if (InSection && !Text.empty()) {
      Place.InsertAt = Next;
      Place.InsertNeedsLineEnd = !HasLineEnd;
      const std::size_t Equals = Line.find(Unit('='));
      if (!Text.starts_with(Unit(';')) && Equals != NotFound && SameName(Trim(Line.substr(0, Equals)), Key)) {
        Place.KeyFound = true;
        Place.ValueBegin = Begin + Equals + 1;
        Place.ValueEnd = End;
        return Place;
      }
    }
    Begin = Next;
  }
  return Place;
}

template <typename Unit>
Units<Unit> Unquote(Units<Unit> Value) {
  if (Value.size() >= 2 && Value.front() == Value.back() &&
      (Value.front() == Unit('"') || Value.front() == Unit('\''))) {
    return Value.substr(1, Value.size() - 2);
  }
  return Value;
}

// The text a found key's value reads as.
template <typename Unit>
std::u16string ValueOf(Units<Unit> Content, const KeyPlace& Place) {
  return TextOf(Unquote(Trim(Content.substr(Place.ValueBegin, Place.ValueEnd - Place.ValueBegin))));
}

// The value of Key in Section of a file's text, or nothing.
template <typename Unit>
std::optional<std::u16string> ValueIn(Units<Unit> Content, std::u16string_view Section, std::u16string_view Key) {
  const KeyPlace Place = Locate<Unit>(Content, NameIn<Unit>(Section), NameIn<Unit>(Key));
  if (!Place.KeyFound) return std::nullopt;
  return ValueOf(Content, Place);
}

// The line end of the file's first line; CR LF for a file without one.
template <typename Unit>
std::u16string_view LineEndOf(Units<Unit> Content) {
  const std::size_t Lf = Content.find(Unit('\n'));
  if (Lf == Units<Unit>::npos || (Lf > 0 && Content[Lf - 1] == Unit('\r'))) return u"\r\n";
  return u"\n";
}

// The value as it is written: on one line, without NUL.
std::u16string OneLine(std::u16string_view Value) {
  std::u16string Line;
  Line.reserve(Value.size());
  for (std::size_t I = 0; I < Value.size(); ++I) {
    const char16_t C = Value[I];
    if (C == u'\r' && I + 1 < Value.size() && Value[I + 1] == u'\n') continue;  // CR LF is one break
    if (C == u'\r' || C == u'\n') {
      Line += u' ';
    } else if (C != u'\0') {
      Line += C;
    }
  }
  return Line;
}

std::string WithValueInUtf8(const std::string& Content, std::u16string_view Section, std::u16string_view Key,
                            std::u16string_view NewValue);

// Content, whose text is File laid out as Layout in Encoding, with Key in Section set to
// NewValue (on one line).
template <typename Unit>
std::string WithValue(const std::string& Content, FileEncoding Encoding, Units<Unit> File, const TextLayout& Layout,
                      std::u16string_view Section, std::u16string_view Key, std::u16string_view NewValue) {
  const KeyPlace Place = Locate<Unit>(File, NameIn<Unit>(Section), NameIn<Unit>(Key));
  // A value that already reads as the text keeps its bytes: code page 932 has several
  // byte pairs for some characters, and quotation marks may guard blanks.
  if (Place.KeyFound && ValueOf(File, Place) == NewValue) return Content;
  if (!Encode(std::u16string(Section) + std::u16string(Key) + std::u16string(NewValue), Encoding)) {
    // Code page 932 lacks a character of the text: the whole file becomes UTF-8, which
    // holds it, rather than a file in two encodings or a text that comes back changed.
    return WithValueInUtf8(*Encode(TextOf(File), FileEncoding::Utf8), Section, Key, NewValue);
  }
  const auto Encoded = [Encoding](std::u16string_view Text) { return *Encode(Text, Encoding); };
  const auto At = [&Layout](std::size_t Index) { return Layout.OffsetOf(Index); };
  const std::string LineEnd = Encoded(LineEndOf(File));

  std::string Updated;
  Updated.reserve(Content.size() + 2 * (Section.size() + Key.size() + NewValue.size() + 8));
  if (Place.KeyFound) {
    Updated.append(Content, 0, At(Place.ValueBegin));
    Updated += Encoded(NewValue);
    Updated.append(Content, At(Place.ValueEnd));
  } else {
    const std::string KeyLine = Encoded(std::u16string(Key) + u"=" + std::u16string(NewValue));
    if (Place.SectionFound) {
      Updated.append(Content, 0, At(Place.InsertAt));
      if (Place.InsertNeedsLineEnd) Updated += LineEnd;
      Updated += KeyLine;
      Updated += LineEnd;
      Updated.append(Content, At(Place.InsertAt));
    } else {
      Updated = Content;
      const bool EndsMidLine = !File.empty() && File.back() != Unit('\n');
      if (EndsMidLine) Updated += LineEnd;
      Updated += Encoded(u"[" + std::u16string(Section) + u"]");
      Updated += LineEnd;
      Updated += KeyLine;
      Updated += LineEnd;
    }
  }
  return Updated;
}

std::string WithValueInUtf8(const std::string& Content, std::u16string_view Section, std::u16string_view Key,
                            std::u16string_view NewValue) {
  const TextLayout Layout = LayoutOf(Content, FileEncoding::Utf8);
  return WithValue(Content, FileEncoding::Utf8, Units<char>(Content).substr(Layout.Begin), Layout, Section, Key,
                   NewValue);
}

}  // namespace

std::optional<std::u16string> ReadProfileString(const std::string& Path, std::u16string_view Section,
                                                std::u16string_view Key) {
  std::string Content;
  if (const int Error = ReadWholeFile(Path, Content); Error != 0 && Error != EWOULDBLOCK) return std::nullopt;
  return ProfileStringIn(Content, Section, Key);
}

std::optional<std::u16string> ProfileStringIn(const std::string& Content, std::u16string_view Section,
                                              std::u16string_view Key) {
  const FileEncoding Encoding = EncodingOf(Content);
  if (Encoding == FileEncoding::Utf8) {
    return ValueIn(Units<char>(Content).substr(LayoutOf(Content, Encoding).Begin), Section, Key);
  }
  return ValueIn(Units<char16_t>(Decode(Content, Encoding).Text), Section, Key);
}

int WriteProfileString(const std::string& Path, std::u16string_view Section, std::u16string_view Key,
                       std::u16string_view Value, FileSystem& Files) {
  // Begun before the old content is read: the replacement's lock keeps other writers
  // out until the changed content is in place, so none of their keys is lost.
  FileReplacement Replacement(Files);
  if (const int Error = Replacement.Begin(Path); Error != 0) return Error;
  std::string Content;
  if (const int Error = Replacement.ReadOld(Content); Error == ENOENT) {
    Content.clear();
  } else if (Error != 0) {
    return Error;  // an existing file we cannot read must not be replaced by a new one
  }
  const std::u16string NewValue = OneLine(Value);
  const FileEncoding Encoding = EncodingOf(Content);
  std::string Updated;
  if (Encoding == FileEncoding::Utf8) {
    Updated = WithValueInUtf8(Content, Section, Key, NewValue);
  } else {
    const DecodedText File = Decode(Content, Encoding);
    Updated = WithValue(Content, Encoding, Units<char16_t>(File.Text), File, Section, Key, NewValue);
  }
  // Content that stays as it was is still written, so a file that cannot be written
  // fails the store as any other write would.
  if (const int Error = Replacement.Write(Updated.data(), Updated.size()); Error != 0) return Error;
  return Replacement.Commit();
}

}  // namespace lorvanta
