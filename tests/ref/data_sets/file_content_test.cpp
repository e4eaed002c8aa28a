// A file known by its first bytes: each data-set format and each thing given by
// mistake, the near misses that must not count, and what a refusal says.

#include "ref/data_sets/file_content.h"

#include <gtest/gtest.h>

#include <string>

namespace lorvanta::ref {
namespace {

using namespace std::string_literals;

// One table case: the bytes a file begins with, the kind RecogniseContent must give for them, and
// for any kind a reader turns away, the exact refusal text.
struct Content {
  const char* Name;
  std::string Bytes;
  FileContent Expected;
  std::string Refusal;  // empty for a data-set format
};

// gtest prints a parameter through PrintTo, so a failing case shows its short Name rather than a
// dump of its raw bytes.
void PrintTo(const Content& C, std::ostream* Out) { *Out << C.Name; }

class Recognition : public ::testing::TestWithParam<Content> {};

// Only the bytes go to RecogniseContent. ContentRefusal is given the expected kind, not the
// recognised one, so a wrong recognition fails the first check without also changing the second.
TEST_P(Recognition, KnowsTheFileByItsBytes) {
  const Content& Case = GetParam();
  EXPECT_EQ(RecogniseContent(Case.Bytes), Case.Expected);
  // An empty Refusal means a readable data-set format, so no refusal is asked for. Empty and
  // Unknown files, archives, compressed files, documents and images all carry one.
  if (!Case.Refusal.empty()) {
    EXPECT_EQ(ContentRefusal(Case.Expected, Case.Bytes), Case.Refusal);
  }
}

// An NMRPipe header's first 12 bytes: FDMAGIC 0, FDFLTFORMAT 4008636160 and
// FDFLTORDER 2.345 as float32 (Python: struct.pack('>f', 2.345) = 40 16 14 7B).
const std::string kPipeBig = "\0\0\0\0\x4F\x6E\xEE\xEF\x40\x16\x14\x7B"s;
// The same three 4-byte words as kPipeBig, with the bytes of each word reversed. The
// nmrpipe_order_elsewhere case puts the order bytes at offset 4 instead, and must not count.
const std::string kPipeLittle = "\0\0\0\0\xEF\xEE\x6E\x4F\x7B\x14\x16\x40"s;
// A 512-byte zero block with a name at byte 0 and the ustar mark at byte 257, where the tar format
// keeps it. The tar_cut_before_its_mark case cuts it at 260, so the mark is only partly present
// and the file is Unknown.
std::string TarHeader() {
  std::string Header(512, '\0');
  Header.replace(0, 9, "data/fid\0"s);
  Header.replace(257, 8, "ustar\0" "00"s);
  return Header;
}

// Each kind comes with its near misses. A lower-case JEOL mark, misplaced NMRPipe bytes, a single
// '#' before TITLE and a cut tar header are all Unknown. JCAMP is still found after a UTF-8
// byte-order mark, CR LF and blank lines, and in a file without a TITLE line. Unknown refusals
// quote either the first line of text without its newline, or the first eight bytes in lower-case
// hex.
INSTANTIATE_TEST_SUITE_P(
    Ref, Recognition,
    ::testing::Values(
        Content{"jeol", "JEOL.NMR\x01\x01\0\x02"s, FileContent::JeolDelta, ""},
        Content{"jeol_magic_alone", "JEOL.NMR", FileContent::JeolDelta, ""},
        Content{"jeol_lower_case", "jeol.nmr\x01", FileContent::Unknown,
                "not a data set of a known format: binary, beginning with the bytes 6a 65 6f 6c 2e 6e 6d 72"},
        Content{"nmrpipe_big_endian", kPipeBig + std::string(500, '\0'), FileContent::NmrPipe, ""},
        Content{"nmrpipe_little_endian", kPipeLittle + std::string(500, '\0'), FileContent::NmrPipe, ""},
        Content{"nmrpipe_order_elsewhere", "\0\0\0\0\x40\x16\x14\x7B\0\0\0\0"s, FileContent::Unknown,
                "not a data set of a known format: binary, beginning with the bytes 00 00 00 00 40 16 14 7b"},
        Content{"jcamp", "##TITLE= 13C of ethanol\n##JCAMP-DX= 5.01\n", FileContent::JcampDx, ""},
        Content{"jcamp_after_bom_and_blank_lines", "\xEF\xBB\xBF\r\n  \n##TITLE= x\n", FileContent::JcampDx, ""},
        Content{"jcamp_without_title_first", "##JCAMP-DX= 5.01\n", FileContent::JcampDx, ""},
        Content{"one_hash", "#TITLE= x\n", FileContent::Unknown, "not a data set of a known format: text beginning '#TITLE= x'"},
        Content{"empty", "", FileContent::Empty, "not a data set of a known format: an empty file"},
        Content{"zip", "PK\x03\x04\x14\0\0\0\x08\0"s, FileContent::Zip, "looks like a ZIP archive: unpack it first"},
        Content{"zip_empty_archive", "PK\x05\x06"s + std::string(18, '\0'), FileContent::Zip,
                "looks like a ZIP archive: unpack it first"},
        Content{"zip_spanned", "PK\x07\x08PK\x03\x04"s, FileContent::Zip, "looks like a ZIP archive: unpack it first"},
        Content{"gzip", "\x1F\x8B\x08\0"s, FileContent::Gzip, "looks like a gzip-compressed file: unpack it first"},
        Content{"bzip2", "BZh91AY&SY", FileContent::Bzip2, "looks like a bzip2-compressed file: unpack it first"},
        Content{"xz", "\xFD" "7zXZ\0\0\x04"s, FileContent::Xz, "looks like an xz-compressed file: unpack it first"},
        Content{"seven_zip", "7z\xBC\xAF\x27\x1C\0\x04"s, FileContent::SevenZip, "looks like a 7-Zip archive: unpack it first"},
        Content{"tar", TarHeader(), FileContent::Tar, "looks like a tar archive: unpack it first"},
        Content{"tar_cut_before_its_mark", TarHeader().substr(0, 260), FileContent::Unknown,
                "not a data set of a known format: binary, beginning with the bytes 64 61 74 61 2f 66 69 64"},
        Content{"pdf", "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n", FileContent::Pdf, "looks like a PDF document, not a data set"},
        Content{"png", "\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s, FileContent::Png, "looks like a PNG image, not a data set"},
        Content{"jpeg", "\xFF\xD8\xFF\xE0\0\x10JFIF"s, FileContent::Jpeg, "looks like a JPEG image, not a data set"},
        Content{"text", "Sample 7, 25 C, methanol-d4\n", FileContent::Unknown,
                "not a data set of a known format: text beginning 'Sample 7, 25 C, methanol-d4'"},
        Content{"elf", "\x7F" "ELF\x02\x01\x01\0"s, FileContent::Unknown,
                "not a data set of a known format: binary, beginning with the bytes 7f 45 4c 46 02 01 01 00"}));

}  // namespace
}  // namespace lorvanta::ref
