#include "ref/data_sets/file_content.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "ref/referencing.h"

namespace lorvanta::ref {
namespace {

using namespace std::string_view_literals;

struct Mark {
  std::string_view Bytes;
  std::size_t At;
  FileContent Content;
};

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

bool IsText(unsigned char C) { return (C >= 0x20 && C < 0x7F) || C == '\t' || C == '\n' || C == '\r' || C >= 0x80; }

}  // namespace

FileContent RecogniseContent(std::string_view FirstBytes) {
  if (FirstBytes.empty()) return FileContent::Empty;
  for (const Mark& M : kMarks)
    if (FirstBytes.size() >= M.At && FirstBytes.substr(M.At).starts_with(M.Bytes)) return M.Content;
  std::string_view Text = FirstBytes;
  if (Text.starts_with("\xEF\xBB\xBF")) Text.remove_prefix(3);
  const std::size_t First = Text.find_first_not_of(" \t\r\n");
  if (First != std::string_view::npos && Text.substr(First).starts_with("##")) return FileContent::JcampDx;
  return FileContent::Unknown;
}

std::string ContentRefusal(FileContent Content, std::string_view FirstBytes) {
  switch (Content) {
    case FileContent::Empty:
      return "is empty";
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
    case FileContent::Unknown:
      break;
  }
  const std::string_view Head = FirstBytes.substr(0, 16);
  if (std::all_of(Head.begin(), Head.end(), [](char C) { return IsText(static_cast<unsigned char>(C)); }))
    return "not a known data-set format: it begins with " + Quoted(Head);
  std::string Shown = "not a known data-set format: its first bytes are";
  for (const char C : Head) {
    char Byte[4];
    std::snprintf(Byte, sizeof Byte, " %02X", static_cast<unsigned>(static_cast<unsigned char>(C)));
    Shown += Byte;
  }
  return Shown;
}

}  // namespace lorvanta::ref
