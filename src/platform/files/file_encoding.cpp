/*
 * Detects, lays out, decodes and encodes settings-file text in UTF-8, UTF-16LE and code page 932.
 * EncodingOf picks the encoding from a byte-order mark or a UTF-8 check. LayoutOf and Decode then
 * turn the bytes after the mark into UTF-16 units that stay aligned with the file's bytes, padding
 * each two-byte code page 932 character with kFiller. Encode goes the other way: it passes through
 * UTF-16LE bytes and, for code page 932, through glibc's iconv in both directions, so that a lossy
 * mapping is rejected.
 */
#include "platform/files/file_encoding.h"

#include <iconv.h>

#include "platform/core/utf8.h"

namespace lorvanta {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr char16_t kReplacement = 0xFFFD;

// glibc's converter between code page 932 and UTF-16LE, open for one decode or encode.
class Converter932 {
public:
  // iconv_open returns (iconv_t)-1 on failure. IsOpen tests for that value, and the destructor
  // closes only an open converter.
  Converter932(const char* To, const char* From) : converter_(::iconv_open(To, From)) {}
  ~Converter932() {
    if (IsOpen()) ::iconv_close(converter_);
  }
  Converter932(const Converter932&) = delete;
  Converter932& operator=(const Converter932&) = delete;

  bool IsOpen() const { return converter_ != reinterpret_cast<iconv_t>(-1); }

  // Converts all of In, appending to Out; false when a character has no counterpart.
  bool Convert(std::string_view In, std::string& Out) {
    char* Next = const_cast<char*>(In.data());  // iconv takes char**, but only reads
    std::size_t Left = In.size();
    while (Left > 0) {
      char Buffer[256];
      char* Into = Buffer;
      std::size_t Room = sizeof Buffer;
      const std::size_t Result = ::iconv(converter_, &Next, &Left, &Into, &Room);
      // Output is kept even when iconv stops early. A full buffer (E2BIG) just loops again with
      // the input not yet consumed.
      Out.append(Buffer, sizeof Buffer - Room);
      // The method fails only when a pass converts nothing. A bad or incomplete sequence that
      // stops iconv mid-buffer is met again at the start of the next pass, which then fails.
      if (Result == static_cast<std::size_t>(-1) && Room == sizeof Buffer) return false;
    }
    return true;
  }

private:
  iconv_t converter_;
};

// Code page 932's lead bytes, each opening a two-byte character, and its trail bytes.
bool IsLead932(unsigned char Byte) { return (Byte >= 0x81 && Byte <= 0x9F) || (Byte >= 0xE0 && Byte <= 0xFC); }
// 0x7F is excluded, so a lead byte followed by DEL is taken as two single bytes.
bool IsTrail932(unsigned char Byte) { return Byte >= 0x40 && Byte <= 0xFC && Byte != 0x7F; }

char16_t Utf16LeUnit(char Low, char High) {
  return static_cast<char16_t>(static_cast<unsigned char>(Low) | static_cast<unsigned char>(High) << 8);
}

void DecodeUtf16Le(std::string_view Body, std::u16string& Text) {
  for (std::size_t I = 0; I + 1 < Body.size(); I += 2) Text += Utf16LeUnit(Body[I], Body[I + 1]);
  if (Body.size() % 2 != 0) Text += kReplacement;
}

void Decode932(std::string_view Body, std::u16string& Text) {
  Converter932 Converter("UTF-16LE", "CP932");
  for (std::size_t I = 0; I < Body.size();) {
    const auto Byte = static_cast<unsigned char>(Body[I]);
    // A pair is taken only when a lead byte has a valid trail byte after it. Otherwise the byte is
    // converted alone; for example, a final 0x83 gives U+FFFD.
    const std::size_t Length =
        IsLead932(Byte) && I + 1 < Body.size() && IsTrail932(static_cast<unsigned char>(Body[I + 1])) ? 2 : 1;
    if (Byte < 0x80) {
      Text += static_cast<char16_t>(Byte);
    } else {
      // Every character of code page 932 is one unit of UTF-16.
      std::string Unit;
      const bool Converted = Converter.IsOpen() && Converter.Convert(Body.substr(I, Length), Unit);
      Text += Converted && Unit.size() == 2 ? Utf16LeUnit(Unit[0], Unit[1]) : kReplacement;
      // The filler keeps one unit per body byte: "a\x83\x56=" gives a, シ, U+FFFF and =, four units
      // for four bytes.
      if (Length == 2) Text += kFiller;
    }
    I += Length;
  }
}

}  // namespace

FileEncoding EncodingOf(std::string_view Content) {
  if (Content.starts_with(kUtf16LeMark)) return FileEncoding::Utf16Le;
  if (Content.starts_with(kUtf8Mark)) Content.remove_prefix(kUtf8Mark.size());
  return IsUtf8(Content) ? FileEncoding::Utf8 : FileEncoding::CodePage932;
}

std::u16string WithoutFillers(std::u16string_view Units) {
  std::u16string Text;
  Text.reserve(Units.size());
  for (const char16_t Unit : Units)
    if (Unit != kFiller) Text += Unit;
  return Text;
}

TextLayout LayoutOf(std::string_view Content, FileEncoding Encoding) {
  TextLayout Layout;
  Layout.Size = Content.size();
  if (Encoding == FileEncoding::Utf16Le) {
    Layout.Begin = Content.starts_with(kUtf16LeMark) ? kUtf16LeMark.size() : 0;
    Layout.UnitBytes = 2;
  } else {
    Layout.Begin = Content.starts_with(kUtf8Mark) ? kUtf8Mark.size() : 0;
  }
  return Layout;
}

DecodedText Decode(std::string_view Content, FileEncoding Encoding) {
  DecodedText Out{LayoutOf(Content, Encoding), {}};
  const std::string_view Body = Content.substr(Out.Begin);
  // The text has one unit per byte, or per two bytes for UTF-16LE, plus one for the U+FFFD of a
  // trailing odd byte.
  Out.Text.reserve(Body.size() / Out.UnitBytes + 1);
  if (Encoding == FileEncoding::Utf16Le) {
    DecodeUtf16Le(Body, Out.Text);
  } else {
    Decode932(Body, Out.Text);
  }
  return Out;
}

std::optional<std::string> Encode(std::u16string_view Text, FileEncoding Encoding) {
  if (Encoding == FileEncoding::Utf8) return ToUtf8(Text);
  std::string Utf16Le;
  Utf16Le.reserve(2 * Text.size());
  for (const char16_t Unit : Text) {
    // The low byte goes first, so U+30B7 becomes B7 30, the order that the UTF-16LE conversion and
    // the UTF-16LE file expect.
    Utf16Le += static_cast<char>(Unit & 0xFF);
    Utf16Le += static_cast<char>(Unit >> 8);
  }
  if (Encoding == FileEncoding::Utf16Le) return Utf16Le;
  Converter932 Converter("CP932", "UTF-16LE");
  std::string Bytes;
  if (!Converter.IsOpen() || !Converter.Convert(Utf16Le, Bytes)) return std::nullopt;
  // glibc writes some characters as look-alikes: "¥" as 5C, which reads as "\", "−" as
  // 81 7C, which reads as "－". Code page 932 holds a text only when its bytes read as it.
  Converter932 Back("UTF-16LE", "CP932");
  std::string Again;
  if (!Back.IsOpen() || !Back.Convert(Bytes, Again) || Again != Utf16Le) return std::nullopt;
  return Bytes;
}

}  // namespace lorvanta
