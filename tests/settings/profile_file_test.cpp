// Profile files read and written one value at a time: lookup rules by table, writes as
// whole-file byte comparisons, and write-then-read round trips.

#include "platform/files/profile_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>

#include "file_test_support.h"
#include "platform/core/utf8.h"

namespace lorvanta::test {
namespace {

// Expected holds std::nullopt when the lookup must find no value.
struct ReadCase {
  const char* Name;
  std::string File;
  std::u16string Section;
  std::u16string Key;
  std::optional<std::u16string> Expected;
};

class ProfileReadTest : public TempFolderTest, public ::testing::WithParamInterface<ReadCase> {};

// Besides the value found, each row checks that reading left the file's bytes unchanged.
TEST_P(ProfileReadTest, FindsTheValue) {
  const std::string Path = PathOf("Lorvanta.ini");
  WriteBytes(Path, GetParam().File);
  EXPECT_EQ(ReadProfileString(Path, GetParam().Section, GetParam().Key), GetParam().Expected);
  EXPECT_EQ(ReadBytes(Path), GetParam().File);
}

// Worked cases: in OnlyOnePairOfQuotes, ""0.5"" loses only its outer pair and gives "0.5" with its
// quotes. In FirstSectionCounts, RefValue sits in a second section also named value and is not
// found, since only the first matching section is searched. In LoneCrIsPartOfTheLine,
// "[Value]\rRefValue=1" is a single line and so no section header. In UnclosedBracketIsNoSection,
// "[File" does not end the Value section.
const ReadCase kReadCases[] = {
    {"Plain", "[Value]\r\nRefOmega0=150.0\r\n", u"Value", u"RefOmega0", u"150.0"},
    {"LfLines", "[Value]\nRefValue=37.8\nRefShift=1\n", u"Value", u"RefShift", u"1"},
    {"NoFinalLineEnd", "[Value]\r\nRefShift=2.5", u"Value", u"RefShift", u"2.5"},
    {"NamesInOtherCase", "[VALUE]\r\nrefomega0=400.13\r\n", u"Value", u"RefOmega0", u"400.13"},
    {"OnlyAsciiLettersFold", "[Valüe]\r\nRefOmega0=1\r\n", u"VALÜE", u"RefOmega0", std::nullopt},
    {"BlanksAroundEverything", "  [ Value ]  \r\n \t RefOmega0 \t=  150.0 \t\r\n", u"Value", u"RefOmega0", u"150.0"},
    {"DoubleQuotes", "[File]\r\nOutPutFile=\"d:\\My Data\\Shift.txt\"\r\n", u"File", u"OutPutFile",
     u"d:\\My Data\\Shift.txt"},
    {"SingleQuotesInsideBlanks", "[File]\r\nOutPutFile=  ' a b '  \r\n", u"File", u"OutPutFile", u" a b "},
    {"OnlyOnePairOfQuotes", "[Value]\r\nRefValue=\"\"0.5\"\"\r\n", u"Value", u"RefValue", u"\"0.5\""},
    {"UnmatchedQuotesStay", "[Value]\r\nRefValue=\"0.5'\r\n", u"Value", u"RefValue", u"\"0.5'"},
    {"LoneQuoteStays", "[Value]\r\nRefValue=\"\r\n", u"Value", u"RefValue", u"\""},
    {"EmptyValue", "[Value]\r\nRefValue=\r\n", u"Value", u"RefValue", u""},
    {"EmptyQuotes", "[Value]\r\nRefValue=\"\"\r\n", u"Value", u"RefValue", u""},
    {"EqualsInTheValue", "[Value]\r\nRefValue=a=b\r\n", u"Value", u"RefValue", u"a=b"},
    {"MissingKey", "[Value]\r\nRefValue=1\r\n", u"Value", u"RefShift", std::nullopt},
    {"MissingSection", "[File]\r\nRefValue=1\r\n", u"Value", u"RefValue", std::nullopt},
    {"KeyOfAnotherSection", "[File]\r\nOutPutFile=x\r\n[Value]\r\nRefValue=1\r\n", u"Value", u"OutPutFile",
     std::nullopt},
    {"KeyBeforeAnySection", "RefValue=1\r\n[Value]\r\n", u"Value", u"RefValue", std::nullopt},
    {"CommentIsNoKey", "[Value]\r\n;RefValue=1\r\n", u"Value", u"RefValue", std::nullopt},
    {"KeyPrefixIsNoMatch", "[Value]\r\nRefValueX=1\r\nRef=2\r\n", u"Value", u"RefValue", std::nullopt},
    {"FirstKeyCounts", "[Value]\r\nRefValue=1\r\nrefvalue=2\r\n", u"Value", u"RefValue", u"1"},
    {"FirstSectionCounts", "[Value]\r\nRefShift=1\r\n[value]\r\nRefValue=2\r\n", u"Value", u"RefValue",
     std::nullopt},
    {"ByteOrderMark", "\xEF\xBB\xBF[Value]\r\nRefOmega0=150.0\r\n", u"Value", u"RefOmega0", u"150.0"},
    {"Utf8Text", "[File]\r\nOutPutFile=/home/山田/シフト.txt\r\n", u"File", u"OutPutFile", u"/home/山田/シフト.txt"},
    {"SurrogatePair", "[File]\r\nOutPutFile=\xF0\x9F\xA7\xAA\r\n", u"File", u"OutPutFile", u"\U0001F9EA"},
    {"NotUtf8IsCodePage932", "[File]\r\nOutPutFile=d:\\\x83\x56\x83\x74\x83\x67.txt\r\n", u"File", u"OutPutFile",
     u"d:\\シフト.txt"},
    {"LoneCrIsPartOfTheLine", "[Value]\rRefValue=1\r\n", u"Value", u"RefValue", std::nullopt},
    {"UnclosedBracketIsNoSection", "[Value]\r\n[File\r\nRefValue=1\r\n", u"Value", u"RefValue", u"1"},
    {"TextAfterTheBracket", "[Value] ; reference\r\nRefValue=1\r\n", u"Value", u"RefValue", u"1"},
    {"NulInsideAValue", std::string("[Value]\r\nRefValue=1") + '\0' + "2\r\n", u"Value", u"RefValue",
     std::u16string(u"1\0" u"2", 3)},
};

// The test name comes from each row's Name, which gtest requires to be unique and to hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Lookup, ProfileReadTest, ::testing::ValuesIn(kReadCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

using ProfileFileTest = TempFolderTest;

// A missing file, a folder and a device that never ends all give no value, and the failed lookup
// creates no file.
TEST_F(ProfileFileTest, MissingOrUnreadableFileHasNoValue) {
  EXPECT_EQ(ReadProfileString(PathOf("none.ini"), u"Value", u"RefValue"), std::nullopt);
  std::filesystem::create_directory(PathOf("folder.ini"));
  EXPECT_EQ(ReadProfileString(PathOf("folder.ini"), u"Value", u"RefValue"), std::nullopt);
  EXPECT_EQ(ReadProfileString("/dev/zero", u"Value", u"RefValue"), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(PathOf("none.ini")));
}

struct WriteCase {
  const char* Name;
  std::optional<std::string> Before;  // nothing: no file
  std::u16string Section;
  std::u16string Key;
  std::u16string Value;
  std::string After;
};

class ProfileWriteTest : public TempFolderTest, public ::testing::WithParamInterface<WriteCase> {};

// Each row must succeed and leave exactly the After bytes, with no other name left in the folder,
// such as a temporary.
TEST_P(ProfileWriteTest, ChangesOnlyTheValue) {
  const std::string Path = PathOf("Lorvanta.ini");
  if (GetParam().Before) WriteBytes(Path, *GetParam().Before);

  ASSERT_EQ(WriteProfileString(Path, GetParam().Section, GetParam().Key, GetParam().Value), 0);

  EXPECT_EQ(ReadBytes(Path), GetParam().After);
  EXPECT_EQ(FileNames(Folder), std::set<std::string>{"Lorvanta.ini"});
}

// A file with a leading comment, other sections, blank lines, a line without "=", and the key in
// another case, padded with blanks and quotes; every write into it must keep all of these.
const std::string kOtherContent =
    "; Lorvanta settings\r\n"
    "[Window]\r\n"
    "Left=10\r\n"
    "\r\n"
    "[Value]\r\n"
    "; the reference\r\n"
    "  refomega0 =  \"150.0\"  \r\n"
    "this line means nothing\r\n"
    "Extra=kept\r\n"
    "\r\n"
    "[Plugins]\r\n"
    "Path=/opt\r\n";

// In KeySpellingAndBlanksBeforeTheValueKept, "  refomega0 =  \"150.0\"  " becomes "  refomega0
// =600.2": everything up to "=" is kept, and the blanks and quotes after it go. A missing key goes
// after the section's last non-blank line. Added lines take the file's own line end, and a
// replaced last value gets none added. In LineBreaksBecomeBlanks each CRLF, lone LF and lone CR
// turns into one blank, giving "1 [File] OutPutFile=x y ".
const WriteCase kWriteCases[] = {
    {"NewFileEndsLinesWithCrLf", std::nullopt, u"Value", u"RefOmega0", u"150.0",
     "[Value]\r\nRefOmega0=150.0\r\n"},
    {"EmptyFile", "", u"Value", u"RefOmega0", u"150.0", "[Value]\r\nRefOmega0=150.0\r\n"},
    {"ValueReplacedInItsPlace", "[Value]\r\nRefOmega0=150.0\r\nRefValue=0.0\r\n", u"Value", u"RefOmega0",
     u"400.13", "[Value]\r\nRefOmega0=400.13\r\nRefValue=0.0\r\n"},
    {"KeySpellingAndBlanksBeforeTheValueKept", kOtherContent, u"Value", u"RefOmega0", u"600.2",
     "; Lorvanta settings\r\n[Window]\r\nLeft=10\r\n\r\n[Value]\r\n; the reference\r\n  refomega0 =600.2\r\n"
     "this line means nothing\r\nExtra=kept\r\n\r\n[Plugins]\r\nPath=/opt\r\n"},
    {"MissingKeyAfterTheSectionsLastLine", kOtherContent, u"Value", u"RefShift", u"0.0",
     "; Lorvanta settings\r\n[Window]\r\nLeft=10\r\n\r\n[Value]\r\n; the reference\r\n  refomega0 =  \"150.0\"  \r\n"
     "this line means nothing\r\nExtra=kept\r\nRefShift=0.0\r\n\r\n[Plugins]\r\nPath=/opt\r\n"},
    {"MissingSectionAtTheEnd", kOtherContent, u"File", u"OutPutFile", u"d:\\Shift.txt",
     kOtherContent + "[File]\r\nOutPutFile=d:\\Shift.txt\r\n"},
    {"EmptyValueWritten", "[Value]\nRefValue=37.8\n", u"Value", u"RefValue", u"", "[Value]\nRefValue=\n"},
    {"LfFileGetsLfLines", "[Value]\nRefValue=37.8\n", u"File", u"OutPutFile", u"x",
     "[Value]\nRefValue=37.8\n[File]\nOutPutFile=x\n"},
    {"LastLineWithoutLineEnd", "[Value]\r\nRefValue=37.8", u"Value", u"RefShift", u"1",
     "[Value]\r\nRefValue=37.8\r\nRefShift=1\r\n"},
    {"LastValueWithoutLineEnd", "[Value]\r\nRefValue=37.8", u"Value", u"RefValue", u"1", "[Value]\r\nRefValue=1"},
    {"SectionHeaderAsLastLine", "[Value]", u"Value", u"RefValue", u"1", "[Value]\r\nRefValue=1\r\n"},
    {"NewSectionAfterAnUnendedLine", "[Window]\nLeft=10", u"File", u"OutPutFile", u"x",
     "[Window]\nLeft=10\n[File]\nOutPutFile=x\n"},
    {"ByteOrderMarkKept", "\xEF\xBB\xBF", u"Value", u"RefValue", u"1", "\xEF\xBB\xBF[Value]\r\nRefValue=1\r\n"},
    {"ByteOrderMarkBeforeTheSection", "\xEF\xBB\xBF[Value]\r\nRefValue=0\r\n", u"Value", u"RefValue", u"1",
     "\xEF\xBB\xBF[Value]\r\nRefValue=1\r\n"},
    {"Utf8Written", std::nullopt, u"File", u"OutPutFile", u"/home/山田/\U0001F9EA.txt",
     "[File]\r\nOutPutFile=/home/山田/\xF0\x9F\xA7\xAA.txt\r\n"},
    {"UnpairedSurrogateBecomesReplacement", std::nullopt, u"File", u"OutPutFile", u"a\xD800z",
     "[File]\r\nOutPutFile=a\xEF\xBF\xBDz\r\n"},
    {"LineBreaksBecomeBlanks", "[Value]\r\nRefValue=0\r\n", u"Value", u"RefValue",
     u"1\r\n[File]\nOutPutFile=x\ry\r\n", "[Value]\r\nRefValue=1 [File] OutPutFile=x y \r\n"},
    {"NulDropped", std::nullopt, u"Value", u"RefValue", std::u16string(u"1\0" u"2\0", 4),
     "[Value]\r\nRefValue=12\r\n"},
    {"BytesThatAreNotUtf8Kept", "[Window]\r\nTitle=\x83\x56\xFF\r\n[Value]\r\nRefValue=0\r\n", u"Value",
     u"RefValue", u"1", "[Window]\r\nTitle=\x83\x56\xFF\r\n[Value]\r\nRefValue=1\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Write, ProfileWriteTest, ::testing::ValuesIn(kWriteCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// A text comes back as it was stored unless it begins or ends with a blank or a quotation
// mark, whatever characters it holds, and the other keys keep theirs.
TEST_F(ProfileFileTest, StoredTextsComeBackUnchanged) {
  // "'q" begins with a quotation mark but has no closing one, so no pair is stripped and it still
  // comes back unchanged.
  const std::u16string Texts[] = {
      u"150.0", u"", u"-1.5e+3", u"abc", u"a = b", u"[File]", u";x", u"d:\\Shift.txt",
      u"/tmp/a b/c.txt", u"a\"b'c", u"測定 ＭＨｚ", u"\U0001F9EA\U0001D11E", u"x\ty", u"'q",
  };
  const std::string Path = PathOf("Lorvanta.ini");
  // RefShift is written first, so RefValue is appended after it. Each round then checks that
  // RefShift keeps its value.
  ASSERT_EQ(WriteProfileString(Path, u"Value", u"RefShift", u"kept"), 0);
  for (const std::u16string& Text : Texts) {
    ASSERT_EQ(WriteProfileString(Path, u"Value", u"RefValue", Text), 0);
    EXPECT_EQ(ReadProfileString(Path, u"Value", u"RefValue"), Text) << ToUtf8(Text);
    EXPECT_EQ(ReadProfileString(Path, u"Value", u"RefShift"), u"kept") << ToUtf8(Text);
  }
  // The file holds only the last text; after the first write the key was replaced in its place
  // each time.
  EXPECT_EQ(ReadBytes(Path), "[Value]\r\nRefShift=kept\r\nRefValue='q\r\n");
}

// Whatever a text holds, writing it never adds a line, a key or a section.
TEST_F(ProfileFileTest, LineBreaksInATextAddNoLine) {
  const std::string Path = PathOf("Lorvanta.ini");
  WriteBytes(Path, "[Value]\r\nRefValue=0\r\n[File]\r\nOutPutFile=d:\\Shift.txt\r\n");
  // Texts and ReadBack pair by index. "\r\r\n\n" becomes three blanks, which the read trims to an
  // empty value. U+2028 is not taken as a line end and stays.
  const std::u16string Texts[] = {u"150.0\r\n", u"\n[File]\nOutPutFile=/etc/passwd", u"\r\r\n\n", u"a\u2028b"};
  const std::u16string ReadBack[] = {u"150.0", u"[File] OutPutFile=/etc/passwd", u"", u"a\u2028b"};
  for (std::size_t I = 0; I < std::size(Texts); ++I) {
    ASSERT_EQ(WriteProfileString(Path, u"Value", u"RefValue", Texts[I]), 0);
    const std::string File = ReadBytes(Path);
    // The file starts with four CRLF lines; any line break a text brought in would raise these
    // counts.
    EXPECT_EQ(std::count(File.begin(), File.end(), '\n'), 4) << File;
    EXPECT_EQ(std::count(File.begin(), File.end(), '\r'), 4) << File;
    EXPECT_EQ(ReadProfileString(Path, u"Value", u"RefValue"), ReadBack[I]);
    EXPECT_EQ(ReadProfileString(Path, u"File", u"OutPutFile"), u"d:\\Shift.txt");
  }
}

// Writing a file it cannot read would otherwise lose every other line of it.
TEST_F(ProfileFileTest, UnreadableFileIsNotReplaced) {
  const std::string Path = PathOf("Lorvanta.ini");
  const std::string Old = "[Value]\r\nRefValue=37.8\r\n[Other]\r\nKey=kept\r\n";
  WriteBytes(Path, Old);
  // Mode 0200 lets the owner write the file but not read it.
  ASSERT_EQ(::chmod(Path.c_str(), 0200), 0);
  // Root reads anything: the write runs in a child as the user nobody.
  constexpr uid_t kNobody = 65534;
  // As root the folder and file are handed to nobody, so the child can still write both yet cannot
  // read the file.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(Folder.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chown(Path.c_str(), kNobody, kNobody), 0);
  }
  const pid_t Child = ::fork();
  ASSERT_GE(Child, 0);
  if (Child == 0) {
    // The child drops to nobody only when started as root, and exits 255 if it cannot.
    if (::geteuid() == 0 && (::setresgid(kNobody, kNobody, kNobody) != 0 || ::setresuid(kNobody, kNobody, kNobody) != 0)) {
      ::_exit(255);
    }
    ::_exit(WriteProfileString(Path, u"Value", u"RefValue", u"1"));
  }
  int Status = 0;
  // The child's exit status is the code WriteProfileString returned.
  ASSERT_EQ(::waitpid(Child, &Status, 0), Child);
  ASSERT_TRUE(WIFEXITED(Status));
  EXPECT_EQ(WEXITSTATUS(Status), EACCES);
  // The refused read left the old lines and no other file behind.
  EXPECT_EQ(ReadBytes(Path), Old);
  EXPECT_EQ(FileNames(Folder), std::set<std::string>{"Lorvanta.ini"});
}

TEST_F(ProfileFileTest, FolderInTheFilesPlaceIsNotReplaced) {
  std::filesystem::create_directory(PathOf("Lorvanta.ini"));
  // A folder at the file's path gives EISDIR, and the folder stays.
  EXPECT_EQ(WriteProfileString(PathOf("Lorvanta.ini"), u"Value", u"RefValue", u"1"), EISDIR);
  EXPECT_TRUE(std::filesystem::is_directory(PathOf("Lorvanta.ini")));
}

TEST_F(ProfileFileTest, FailedWriteLeavesTheFile) {
  const std::string Path = PathOf("Lorvanta.ini");
  const std::string Old = "[Value]\r\nRefValue=37.8\r\n";
  WriteBytes(Path, Old);
  // The first Write writes half its bytes and then fails with ENOSPC. The old bytes must still be
  // there, and no other name may be left in the folder.
  FailingFileSystem Full(FileStep::Write, ENOSPC);
  EXPECT_EQ(WriteProfileString(Path, u"Value", u"RefValue", u"1", Full), ENOSPC);
  EXPECT_EQ(ReadBytes(Path), Old);
  EXPECT_EQ(FileNames(Folder), std::set<std::string>{"Lorvanta.ini"});
}

}  // namespace
}  // namespace lorvanta::test
