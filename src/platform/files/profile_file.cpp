#include "platform/files/profile_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/file_encoding.h"
#include "platform/files/file_replacement.h"

namespace lorvanta {
namespace {

bool IsBlank(char16_t C) { return C == u' ' || C == u'\t'; }

std::u16string_view TrimLeft(std::u16string_view Text) {
  while (!Text.empty() && IsBlank(Text.front())) Text.remove_prefix(1);
  return Text;
}

std::u16string_view Trim(std::u16string_view Text) {
  Text = TrimLeft(Text);
  while (!Text.empty() && IsBlank(Text.back())) Text.remove_suffix(1);
  return Text;
}

char16_t AsciiLower(char16_t C) { return C >= u'A' && C <= u'Z' ? static_cast<char16_t>(C - u'A' + u'a') : C; }

// Whether a name in the file, fillers and all, is Name.
bool SameName(std::u16string_view FileUnits, std::u16string_view Name) {
  std::size_t Matched = 0;
  for (const char16_t Unit : FileUnits) {
    if (Unit == kFiller) continue;
    if (Matched == Name.size() || AsciiLower(Unit) != AsciiLower(Name[Matched])) return false;
    ++Matched;
  }
  return Matched == Name.size();
}

// The whole content of a regular file; 0 or an errno value (ENOENT when there is none).
int ReadWholeFile(const std::string& Path, std::string& Content) {
  // O_NONBLOCK: a pipe in the file's place must not hold the program until a writer comes.
  const int Fd = ::open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (Fd < 0) return errno;
  int Error = 0;
  struct stat Info {};
  if (::fstat(Fd, &Info) != 0) {
    Error = errno;
  } else if (!S_ISREG(Info.st_mode)) {
    // A folder, or a device or pipe that might never end, is no profile file.
    Error = S_ISDIR(Info.st_mode) ? EISDIR : EINVAL;
  } else {
    Content.clear();
    char Buffer[65536];
    for (;;) {
      const ssize_t Got = ::read(Fd, Buffer, sizeof Buffer);
      if (Got < 0 && errno == EINTR) continue;
      if (Got < 0) {
        Error = errno;
        break;
      }
      if (Got == 0) break;
      Content.append(Buffer, static_cast<std::size_t>(Got));
    }
  }
  ::close(Fd);
  return Error;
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

KeyPlace Locate(std::u16string_view Content, std::u16string_view Section, std::u16string_view Key) {
  KeyPlace Place;
  bool InSection = false;
  std::size_t Begin = 0;
  while (Begin < Content.size()) {
    const std::size_t Lf = Content.find(u'\n', Begin);
    const bool HasLineEnd = Lf != std::u16string_view::npos;
    const std::size_t Next = HasLineEnd ? Lf + 1 : Content.size();
    std::size_t End = HasLineEnd ? Lf : Content.size();
    if (HasLineEnd && End > Begin && Content[End - 1] == u'\r') --End;
    const std::u16string_view Line = Content.substr(Begin, End - Begin);
    const std::u16string_view Text = TrimLeft(Line);
    const std::size_t Bracket = Text.starts_with(u'[') ? Text.find(u']') : std::u16string_view::npos;

    if (Bracket != std::u16string_view::npos) {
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
      const std::size_t Equals = Line.find(u'=');
      if (!Text.starts_with(u';') && Equals != std::u16string_view::npos &&
          SameName(Trim(Line.substr(0, Equals)), Key)) {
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

std::u16string_view Unquote(std::u16string_view Value) {
  if (Value.size() >= 2 && Value.front() == Value.back() && (Value.front() == u'"' || Value.front() == u'\'')) {
    return Value.substr(1, Value.size() - 2);
  }
  return Value;
}

// The text a found key's value reads as.
std::u16string ValueOf(std::u16string_view Content, const KeyPlace& Place) {
  return WithoutFillers(Unquote(Trim(Content.substr(Place.ValueBegin, Place.ValueEnd - Place.ValueBegin))));
}

// The line end of the file's first line; CR LF for a file without one.
std::u16string_view LineEndOf(std::u16string_view Content) {
  const std::size_t Lf = Content.find(u'\n');
  if (Lf == std::u16string_view::npos || (Lf > 0 && Content[Lf - 1] == u'\r')) return u"\r\n";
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

}  // namespace

std::optional<std::u16string> ReadProfileString(const std::string& Path, std::u16string_view Section,
                                                std::u16string_view Key) {
  std::string Content;
  if (ReadWholeFile(Path, Content) != 0) return std::nullopt;
  const DecodedText File = Decode(Content, EncodingOf(Content));
  const KeyPlace Place = Locate(File.Text, Section, Key);
  if (!Place.KeyFound) return std::nullopt;
  return ValueOf(File.Text, Place);
}

int WriteProfileString(const std::string& Path, std::u16string_view Section, std::u16string_view Key,
                       std::u16string_view Value, FileSystem& Files) {
  // Begun before the old content is read: the replacement's lock keeps other writers
  // out until the changed content is in place, so none of their keys is lost.
  FileReplacement Replacement(Files);
  if (const int Error = Replacement.Begin(Path); Error != 0) return Error;
  std::string Content;
  if (const int Error = ReadWholeFile(Path, Content); Error == ENOENT) {
    Content.clear();
  } else if (Error != 0) {
    return Error;  // an existing file we cannot read must not be replaced by a new one
  }
  const std::u16string NewValue = OneLine(Value);
  FileEncoding Encoding = EncodingOf(Content);
  DecodedText File = Decode(Content, Encoding);
  KeyPlace Place = Locate(File.Text, Section, Key);
  // A value that already reads as the text keeps its bytes: code page 932 has several
  // byte pairs for some characters, and quotation marks may guard blanks.
  // The unchanged content is still written, so a file that cannot be written fails the
  // store as any other write would.
  if (Place.KeyFound && ValueOf(File.Text, Place) == NewValue) {
    if (const int Error = Replacement.Write(Content.data(), Content.size()); Error != 0) return Error;
    return Replacement.Commit();
  }
  if (!Encode(std::u16string(Section) + std::u16string(Key) + NewValue, Encoding)) {
    // Code page 932 lacks a character of the text: the whole file becomes UTF-8, which
    // holds it, rather than a file in two encodings or a text that comes back changed.
    Content = *Encode(WithoutFillers(File.Text), FileEncoding::Utf8);
    Encoding = FileEncoding::Utf8;
    File = Decode(Content, Encoding);
    Place = Locate(File.Text, Section, Key);
  }
  const auto Encoded = [Encoding](std::u16string_view Text) { return *Encode(Text, Encoding); };
  const auto At = [&File](std::size_t Unit) { return File.OffsetOf(Unit); };
  const std::string LineEnd = Encoded(LineEndOf(File.Text));

  std::string Updated;
  Updated.reserve(Content.size() + 2 * (Section.size() + Key.size() + NewValue.size() + 8));
  if (Place.KeyFound) {
    Updated.append(Content, 0, At(Place.ValueBegin));
    Updated += Encoded(NewValue);
    Updated.append(Content, At(Place.ValueEnd));
  } else {
    const std::string KeyLine = Encoded(std::u16string(Key) + u"=" + NewValue);
    if (Place.SectionFound) {
      Updated.append(Content, 0, At(Place.InsertAt));
      if (Place.InsertNeedsLineEnd) Updated += LineEnd;
      Updated += KeyLine;
      Updated += LineEnd;
      Updated.append(Content, At(Place.InsertAt));
    } else {
      Updated = Content;
      const bool EndsMidLine = !File.Text.empty() && File.Text.back() != u'\n';
      if (EndsMidLine) Updated += LineEnd;
      Updated += Encoded(u"[" + std::u16string(Section) + u"]");
      Updated += LineEnd;
      Updated += KeyLine;
      Updated += LineEnd;
    }
  }
  if (const int Error = Replacement.Write(Updated.data(), Updated.size()); Error != 0) return Error;
  return Replacement.Commit();
}

}  // namespace lorvanta
