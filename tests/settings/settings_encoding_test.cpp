// Settings files in the encodings the Windows profile service writes (code page 932,
// UTF-16LE with a byte-order mark) and in UTF-8: loaded as their characters, stored in
// the encoding they came in, byte for byte the same after a store of the same texts.
// The code page 932 bytes are written out from the JIS table, not from the converter.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file_test_support.h"
#include "files/settings_file.h"
#include "platform/core/utf8.h"
#include "platform/files/file_encoding.h"
#include "platform/files/profile_file.h"

namespace lorvanta {
namespace test {
namespace {

// The five texts in row order, to compare and print.
std::vector<std::u16string> Rows(const SettingsTexts& T) {
  return {T.RefOmega0, T.RefValue, T.RefShift, T.ObsOmega0, T.OutPutFile};
}

// A file in UTF-16LE with its byte-order mark; a unit's low byte first.
std::string Utf16LeFile(std::u16string_view Text) {
  std::string Bytes = "\xFF\xFE";
  for (const char16_t Unit : Text) {
    Bytes += static_cast<char>(Unit & 0xFF);
    Bytes += static_cast<char>(Unit >> 8);
  }
  return Bytes;
}

struct EncodingCase {
  const char* Name;
  std::string Content;
  FileEncoding Encoding;
};

class EncodingOfTest : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(EncodingOfTest, ByMarkThenByUtf8) { EXPECT_EQ(EncodingOf(GetParam().Content), GetParam().Encoding); }

INSTANTIATE_TEST_SUITE_P(
    Contents, EncodingOfTest,
    ::testing::Values(EncodingCase{"Empty", "", FileEncoding::Utf8},
                      EncodingCase{"Ascii", "[Value]\r\nRefValue=1\r\n", FileEncoding::Utf8},
                      EncodingCase{"Utf8", "OutPutFile=/山田\xF0\x9F\xA7\xAA", FileEncoding::Utf8},
                      EncodingCase{"Utf8Mark", "\xEF\xBB\xBF[Value]", FileEncoding::Utf8},
                      EncodingCase{"Utf8ReplacementCharacter", "\xEF\xBF\xBD", FileEncoding::Utf8},
                      EncodingCase{"Utf16LeMark", std::string("\xFF\xFE[\0", 4), FileEncoding::Utf16Le},
                      EncodingCase{"OnlyTheUtf16LeMark", "\xFF\xFE", FileEncoding::Utf16Le},
                      EncodingCase{"CodePage932", "d:\\\x83\x56\x83\x74\x83\x67", FileEncoding::CodePage932},
                      EncodingCase{"HalfWidthKatakana", "\xB1", FileEncoding::CodePage932},
                      EncodingCase{"OverlongUtf8", "\xC0\xAF", FileEncoding::CodePage932},
                      EncodingCase{"EncodedSurrogate", "\xED\xA0\x80", FileEncoding::CodePage932},
                      EncodingCase{"CutUtf8AtTheEnd", "\xE5\xB1", FileEncoding::CodePage932},
                      EncodingCase{"Utf8MarkThenNoUtf8", "\xEF\xBB\xBF\x83\x56", FileEncoding::CodePage932},
                      EncodingCase{"Utf16BigEndianMark", std::string("\xFE\xFF\0[", 4), FileEncoding::CodePage932}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// A file with all five keys: what it loads, and what it is after a store of new texts.
struct RoundTripCase {
  const char* Name;
  std::string Before;
  SettingsTexts Loaded;
  SettingsTexts Stored;
  std::string After;
};
void PrintTo(const RoundTripCase& Case, std::ostream* Out) { *Out << Case.Name; }

class SettingsEncodingTest : public TempFolderTest, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(SettingsEncodingTest, LoadedInItsEncodingAndStoredInIt) {
  const RoundTripCase& Case = GetParam();
  const std::string Path = PathOf("Lorvanta.ini");
  WriteBytes(Path, Case.Before);

  const SettingsTexts Loaded = LoadSettings(Path);
  EXPECT_EQ(Rows(Loaded), Rows(Case.Loaded));
  StoreSettings(Path, Loaded);
  EXPECT_EQ(ReadBytes(Path), Case.Before) << "a close with the same texts changed the file";

  StoreSettings(Path, Case.Stored);
  EXPECT_EQ(ReadBytes(Path), Case.After);
  EXPECT_EQ(Rows(LoadSettings(Path)), Rows(Case.Stored));
  EXPECT_EQ(FileNames(Folder), std::set<std::string>{"Lorvanta.ini"});
}

// In code page 932: "; 測定" as a comment, "[ゾ" whose trail byte 5D is no "]", so the
// section goes on after it; ソ and 表 end in 5C, which is no backslash; 纊 as ED 40 of
// the NEC-selected rows, which reads the same as FA 5C and keeps its own bytes.
const std::string k932Before =
    "; \x91\xAA\x92\xE8\r\n"
    "[Value]\r\n"
    "RefOmega0=150.0\r\n"
    "RefValue=37.8\r\n"
    "[\x83\x5D\r\n"
    "RefShift=7.5\r\n"
    "ObsOmega0=150.2\r\n"
    "\r\n"
    "[File]\r\n"
    "OutPutFile=d:\\\x83\x66\x81\x5B\x83\x5E\\\x83\x5C\x95\x5C\xED\x40.txt\r\n";
const SettingsTexts k932Loaded{u"150.0", u"37.8", u"7.5", u"150.2", u"d:\\データ\\ソ表纊.txt"};

const std::string kUtf16LeText =
    "[Value]\r\nRefOmega0=150.0\r\nRefValue=37.8\r\nRefShift=0.0\r\nObsOmega0=150.2\r\n\r\n[File]\r\n";

const RoundTripCase kRoundTrips[] = {
    {"CodePage932", k932Before, k932Loaded,
     {u"400.13", u"4.7", u"-1.0", u"400.2", u"/home/山田/シフト.txt"},
     "; \x91\xAA\x92\xE8\r\n"
     "[Value]\r\n"
     "RefOmega0=400.13\r\n"
     "RefValue=4.7\r\n"
     "[\x83\x5D\r\n"
     "RefShift=-1.0\r\n"
     "ObsOmega0=400.2\r\n"
     "\r\n"
     "[File]\r\n"
     "OutPutFile=/home/\x8E\x52\x93\x63/\x83\x56\x83\x74\x83\x67.txt\r\n"},
    // é is not in code page 932: the whole file turns UTF-8 rather than mixing encodings.
    {"CodePage932LacksACharacter", k932Before, k932Loaded,
     {u"400.13", u"4.7", u"-1.0", u"400.2", u"/home/é/シフト.txt"},
     "; 測定\r\n"
     "[Value]\r\n"
     "RefOmega0=400.13\r\n"
     "RefValue=4.7\r\n"
     "[ゾ\r\n"
     "RefShift=-1.0\r\n"
     "ObsOmega0=400.2\r\n"
     "\r\n"
     "[File]\r\n"
     "OutPutFile=/home/é/シフト.txt\r\n"},
    // U+5B00 is the bytes 00 5B, U+0D0A the bytes 0A 0D: neither is "[" nor a line end.
    {"Utf16Le", Utf16LeFile(u"; \u5B00\u0D0A\r\n" + std::u16string(kUtf16LeText.begin(), kUtf16LeText.end()) +
                            u"OutPutFile=C:\\Users\\山田\\\U0001F9EA.txt\r\n"),
     {u"150.0", u"37.8", u"0.0", u"150.2", u"C:\\Users\\山田\\\U0001F9EA.txt"},
     {u"400.13", u"4.7", u"-1.0", u"400.2", u"/home/é/\u5B00\u0D0A.txt"},
     Utf16LeFile(u"; \u5B00\u0D0A\r\n[Value]\r\nRefOmega0=400.13\r\nRefValue=4.7\r\nRefShift=-1.0\r\n"
                 u"ObsOmega0=400.2\r\n\r\n[File]\r\nOutPutFile=/home/é/\u5B00\u0D0A.txt\r\n")},
    // Quotation marks and blanks around a value stay while the value reads the same.
    {"Utf8", "\xEF\xBB\xBF; 設定\n[Value]\nRefOmega0 = \"150.0\"\nRefValue='37.8' \nRefShift=0.0\nObsOmega0=150.2\n"
             "[File]\nOutPutFile=\" /home/山田/シフト.txt\"\n",
     {u"150.0", u"37.8", u"0.0", u"150.2", u" /home/山田/シフト.txt"},
     {u"400.13", u"4.7", u"-1.0", u"400.2", u"/home/\U0001F9EA.txt"},
     "\xEF\xBB\xBF; 設定\n[Value]\nRefOmega0 =400.13\nRefValue=4.7\nRefShift=-1.0\nObsOmega0=400.2\n"
     "[File]\nOutPutFile=/home/\U0001F9EA.txt\n"},
};

INSTANTIATE_TEST_SUITE_P(Files, SettingsEncodingTest, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// New keys, sections and line ends go into a file in its own encoding.
struct AddCase {
  const char* Name;
  std::string Before;
  std::u16string Section;
  std::u16string Key;
  std::u16string Value;
  std::string After;
};
void PrintTo(const AddCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ProfileEncodingWriteTest : public TempFolderTest, public ::testing::WithParamInterface<AddCase> {};

TEST_P(ProfileEncodingWriteTest, AddsInTheFilesEncoding) {
  const AddCase& Case = GetParam();
  const std::string Path = PathOf("Lorvanta.ini");
  WriteBytes(Path, Case.Before);
  ASSERT_EQ(WriteProfileString(Path, Case.Section, Case.Key, Case.Value), 0);
  EXPECT_EQ(ReadBytes(Path), Case.After);
  EXPECT_EQ(ReadProfileString(Path, Case.Section, Case.Key), Case.Value);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ProfileEncodingWriteTest,
    ::testing::Values(
        AddCase{"Utf16LeNewSectionWithLf", Utf16LeFile(u"[Value]\nRefValue=1"), u"File", u"OutPutFile", u"/山田",
                Utf16LeFile(u"[Value]\nRefValue=1\n[File]\nOutPutFile=/山田\n")},
        AddCase{"Utf16LeNewKey", Utf16LeFile(u"[Value]\r\nRefValue=1\r\n\r\n[File]\r\n"), u"Value", u"RefShift",
                u"\U0001F9EA", Utf16LeFile(u"[Value]\r\nRefValue=1\r\nRefShift=\U0001F9EA\r\n\r\n[File]\r\n")},
        AddCase{"Utf16LeOnlyTheMark", Utf16LeFile(u""), u"Value", u"RefValue", u"1",
                Utf16LeFile(u"[Value]\r\nRefValue=1\r\n")},
        AddCase{"CodePage932NewKey", "[\x91\xAA\x92\xE8]\nA=\x83\x5C\n[Value]\nRefValue=1\n", u"Value", u"RefShift",
                u"ｱ表", "[\x91\xAA\x92\xE8]\nA=\x83\x5C\n[Value]\nRefValue=1\nRefShift=\xB1\x95\x5C\n"},
        AddCase{"CodePage932SectionWithANonAsciiName", "[\x91\xAA\x92\xE8]\nA=\x83\x5C\n", u"測定", u"B", u"2",
                "[\x91\xAA\x92\xE8]\nA=\x83\x5C\nB=2\n"},
        // 5C reads as "\\" and 81 7C as "－": the look-alikes would not come back as stored.
        AddCase{"CodePage932HasOnlyLookAlikes", "[Value]\r\nA=\x83\x56\r\n", u"Value", u"RefValue", u"¥1−2",
                "[Value]\r\nA=シ\r\nRefValue=¥1−2\r\n"},
        // Bytes that code page 932 does not assign are kept as they are.
        AddCase{"CodePage932UnassignedBytesKept", "X=\x80\xA0\xFD\x83\r\n[Value]\r\nRefValue=1\r\n", u"Value",
                u"RefValue", u"シ", "X=\x80\xA0\xFD\x83\r\n[Value]\r\nRefValue=\x83\x56\r\n"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace test
}  // namespace lorvanta
