#include "platform/profile_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_replacement.h"
#include "platform/utf8.h"

namespace lorvanta {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char C) { return C == ' ' || C == '\t'; }

std::string_view TrimLeft(std::string_view Text) {
  while (!Text.empty() && IsBlank(Text.front())) Text.remove_prefix(1);
  return Text;
}

std::string_view Trim(std::string_view Text) {
  Text = TrimLeft(Text);
  while (!Text.empty() && IsBlank(Text.back())) Text.remove_suffix(1);
  return Text;
}

char AsciiLower(char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C; }

bool SameName(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  for (std::size_t I = 0; I < A.size(); ++I) {
    if (AsciiLower(A[I]) != AsciiLower(B[I])) return false;
  }
  return true;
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

// Where a key's value is in a file's content, or where the key would go.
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

KeyPlace Locate(std::string_view Content, std::string_view Section, std::string_view Key) {
  KeyPlace Place;
  bool InSection = false;
  std::size_t Begin = Content.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
  while (Begin < Content.size()) {
    const std::size_t Lf = Content.find('\n', Begin);
    const bool HasLineEnd = Lf != std::string_view::npos;
    const std::size_t Next = HasLineEnd ? Lf + 1 : Content.size();
    std::size_t End = HasLineEnd ? Lf : Content.size();
    if (HasLineEnd && End > Begin && Content[End - 1] == '\r') --End;
    const std::string_view Line = Content.substr(Begin, End - Begin);
    const std::string_view Text = TrimLeft(Line);
    const std::size_t Bracket = Text.starts_with('[') ? Text.find(']') : std::string_view::npos;

    if (Bracket != std::string_view::npos) {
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
      const std::size_t Equals = Line.find('=');
      if (!Text.starts_with(';') && Equals != std::string_view::npos &&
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

std::string_view Unquote(std::string_view Value) {
  if (Value.size() >= 2 && Value.front() == Value.back() && (Value.front() == '"' || Value.front() == '\'')) {
    return Value.substr(1, Value.size() - 2);
  }
  return Value;
}

// The line end of the file's first line; CR LF for a file without one.
std::string_view LineEndOf(std::string_view Content) {
  const std::size_t Lf = Content.find('\n');
  if (Lf == std::string_view::npos || (Lf > 0 && Content[Lf - 1] == '\r')) return "\r\n";
  return "\n";
}

// The value as it is written: on one line, without NUL.
std::string OneLine(std::u16string_view Value) {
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
  return ToUtf8(Line);
}

}  // namespace

std::optional<std::u16string> ReadProfileString(const std::string& Path, std::u16string_view Section,
                                                std::u16string_view Key) {
  std::string Content;
  if (ReadWholeFile(Path, Content) != 0) return std::nullopt;
  const KeyPlace Place = Locate(Content, ToUtf8(Section), ToUtf8(Key));
  if (!Place.KeyFound) return std::nullopt;
  const std::string_view Value(Content.data() + Place.ValueBegin, Place.ValueEnd - Place.ValueBegin);
  return FromUtf8(Unquote(Trim(Value)));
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
  const std::string_view LineEnd = LineEndOf(Content);
  const std::string NewValue = OneLine(Value);
  const KeyPlace Place = Locate(Content, ToUtf8(Section), ToUtf8(Key));

  std::string Updated;
  Updated.reserve(Content.size() + Section.size() + Key.size() + NewValue.size() + 8);
  if (Place.KeyFound) {
    Updated.append(Content, 0, Place.ValueBegin);
    Updated += NewValue;
    Updated.append(Content, Place.ValueEnd);
  } else {
    const std::string KeyLine = ToUtf8(Key) + "=" + NewValue;
    if (Place.SectionFound) {
      Updated.append(Content, 0, Place.InsertAt);
      if (Place.InsertNeedsLineEnd) Updated += LineEnd;
      Updated += KeyLine;
      Updated += LineEnd;
      Updated.append(Content, Place.InsertAt);
    } else {
      Updated = Content;
      const bool EndsMidLine = Content.size() > (Content.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0) &&
                               Content.back() != '\n';
      if (EndsMidLine) Updated += LineEnd;
      Updated += '[';
      Updated += ToUtf8(Section);
      Updated += ']';
      Updated += LineEnd;
      Updated += KeyLine;
      Updated += LineEnd;
    }
  }
  if (const int Error = Replacement.Write(Updated.data(), Updated.size()); Error != 0) return Error;
  return Replacement.Commit();
}

}  // namespace lorvanta
