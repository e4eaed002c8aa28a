#pragma once
// What a file is, told by its first bytes rather than by its name: the data-set
// formats read from a single file, and what users give by mistake instead (an archive
// of a data set, a report), so that a refusal can say what the file looks like.
//
//   bytes at the start                          content
//   "JEOL.NMR"                                  JeolDelta
//   2.345 as a float32 at byte 8, either order  NmrPipe (FDFLTORDER; NMRPipe reads the
//                                               byte order from it)
//   "##", after a UTF-8 byte-order mark and     JcampDx (its first label should be
//   blanks or line ends                         ##TITLE=; the reader says if it is not)
//   nothing                                     Empty
//   "PK" 03 04, "PK" 05 06, "PK" 07 08          Zip
//   1F 8B                                       Gzip
//   "BZh"                                       Bzip2
//   FD "7zXZ" 00                                Xz
//   "7z" BC AF 27 1C                            SevenZip
//   "ustar" at byte 257                         Tar
//   "%PDF-"                                     Pdf
//   89 "PNG" 0D 0A 1A 0A                        Png
//   FF D8 FF                                    Jpeg
//   anything else                               Unknown

#include <cstddef>
#include <string>
#include <string_view>

namespace lorvanta::ref {

enum class FileContent { JeolDelta, NmrPipe, JcampDx, Empty, Zip, Gzip, Bzip2, Xz, SevenZip, Tar, Pdf, Png, Jpeg, Unknown };

// How many first bytes RecogniseContent looks at (tar's mark ends at byte 262).
inline constexpr std::size_t kContentBytes = 512;

// The content of a file that begins with FirstBytes (all of it when shorter than
// kContentBytes, else at least its first kContentBytes).
FileContent RecogniseContent(std::string_view FirstBytes);

// Why a file of a content that is no data-set format is refused, to follow "PATH: ":
//   Zip      -> "looks like a ZIP archive: unpack it first"
//   Pdf      -> "looks like a PDF document, not a data set"
//   Empty    -> "not a data set of a known format: an empty file"
//   Unknown  -> "not a data set of a known format: text beginning 'Sample 7, 25 C'" (its
//               first line, when the bytes are text), "... binary, beginning with the
//               bytes 7f 45 4c 46 02 01 01 00" (the first 8, else)
std::string ContentRefusal(FileContent Content, std::string_view FirstBytes);

}  // namespace lorvanta::ref
