/*
 * Tells a file's content from its first bytes, and words the refusal of a file that is no readable
 * format. RecogniseContent tries the signatures in kMarks in order, each at its own offset, then
 * looks for a JCAMP-DX label. ContentRefusal names the archive, document or image it found. For
 * anything else it falls back on LooksLike, which shows the first line of text or the first bytes
 * in hexadecimal.
 */
#include "ref/data_sets/file_content.h"

#include <algorithm>
#include <array>

#include "ref/referencing.h"

namespace lorvanta::ref {
namespace {

using namespace std::string_view_literals;

// A signature: Bytes must stand at offset At of the file's first bytes for the file to be of
// Content.
struct Mark {
  std::string_view Bytes;
  std::size_t At;
  FileContent Content;
};

// Tried in this order, and the first match wins; a signature whose offset lies beyond the bytes
// given cannot match.
constexpr std::array kMarks{
    Mark{"JEOL.NMR"sv, 0, FileContent::JeolDelta},
    // FDFLTORDER = 2.345f, big- and little-endian.
    Mark{"\x40\x16\x14\x7B"sv, 8, FileContent::NmrPipe},
    Mark{"\x7B\x14\x16\x40"sv, 8, FileContent::NmrPipe},
    Mark{"PK\x03\x04"sv, 0, FileContent::Zip},
    Mark{"PK\x05\x06"sv, 0, FileContent::Zip},
    Mark{"PK\x07\x08"sv, 0, FileContent::Zip},
    Mark{"\x1F\x8B"sv, 0, FileContent::Gzip},
    Mark{"BZh"sv, 0, FileContent::Bzip2},
    Mark{"\xFD" "7zXZ\x00"sv, 0, FileContent::Xz},
    Mark{"7z\xBC\xAF\x27\x1C"sv, 0, FileContent::SevenZip},
    Mark{"ustar"sv, 257, FileContent::Tar},
    Mark{"%PDF-"sv, 0, FileContent::Pdf},
    Mark{"\x89PNG\r\n\x1A\n"sv, 0, FileContent::Png},
    Mark{"\xFF\xD8\xFF"sv, 0, FileContent::Jpeg},
};

// What a file of no known format looks like: its first line when its first bytes are
// text, else those bytes in hexadecimal.
std::string LooksLike(std::string_view Head) {
  if (Head.empty()) return "an empty file";
  // Up to the first CR or LF, or the whole head when it has neither.
  const std::string_view Line = Head.substr(0, Head.find_first_of("\r\n"));
  // Text only when no byte of the whole head is a control byte other than tab, CR and LF; bytes of
  // 0x80 and above, as in UTF-8, count as text.
  const bool Text = std::none_of(Head.begin(), Head.end(), [](char C) {
    const auto Byte = static_cast<unsigned char>(C);
    return Byte < 0x20 && C != '\t' && C != '\r' && C != '\n';
  });
  if (Text) return "text beginning " + Quoted(Line);
  std::string Bytes = "binary, beginning with the bytes";
  for (std::size_t I = 0; I < std::min<std::size_t>(Head.size(), 8); ++I) {
    constexpr char kHex[] = "0123456789abcdef";
    const auto Byte = static_cast<unsigned char>(Head[I]);
    // Each byte becomes a space and two lowercase digits: 0x7F gives 7 and 15, so " 7f".
    Bytes += {' ', kHex[Byte >> 4], kHex[Byte & 15]};
  }
  return Bytes;
}

}  // namespace

FileContent RecogniseContent(std::string_view FirstBytes) {
  // Empty is decided before the signatures, so an empty file is never Unknown.
  if (FirstBytes.empty()) return FileContent::Empty;
  for (const Mark& M : kMarks)
    if (FirstBytes.size() >= M.At && FirstBytes.substr(M.At).starts_with(M.Bytes)) return M.Content;
  std::string_view Text = FirstBytes;
  // A UTF-8 byte-order mark is dropped, then blanks and line ends, before looking for "##"; a head
  // of blanks only is Unknown.
  if (Text.starts_with("\xEF\xBB\xBF")) Text.remove_prefix(3);
  const std::size_t First = Text.find_first_not_of(" \t\r\n");
  if (First != std::string_view::npos && Text.substr(First).starts_with("##")) return FileContent::JcampDx;
  return FileContent::Unknown;
}

std::string ContentRefusal(FileContent Content, std::string_view FirstBytes) {
  switch (Content) {
    case FileContent::Zip:
      return "looks like a ZIP archive: unpack it first";
    case FileContent::Gzip:
      return "looks like a gzip-compressed file: unpack it first";
    case FileContent::Bzip2:
      return "looks like a bzip2-compressed file: unpack it first";
    case FileContent::Xz:
      return "looks like an xz-compressed file: unpack it first";
    case FileContent::SevenZip:
      return "looks like a 7-Zip archive: unpack it first";
    case FileContent::Tar:
      return "looks like a tar archive: unpack it first";
    case FileContent::Pdf:
      return "looks like a PDF document, not a data set";
    case FileContent::Png:
      return "looks like a PNG image, not a data set";
    case FileContent::Jpeg:
      return "looks like a JPEG image, not a data set";
    case FileContent::JeolDelta:
    case FileContent::NmrPipe:
    case FileContent::JcampDx:
    case FileContent::Empty:
    case FileContent::Unknown:
      break;
  }
  // Every readable format, Empty and Unknown fall through to here; for Empty, LooksLike gives "an
  // empty file".
  return "not a data set of a known format: " + LooksLike(FirstBytes);
}

}  // namespace lorvanta::ref
