/*
 * Checks WriteReport byte for byte and through its failures. Each case sets the code page, makes a
 * fresh temporary folder (often also the current directory), writes the report, and compares the
 * whole file and the folder's listing with ExpectedReport. Parameterized suites cover encodings,
 * earlier contents, long paths and names, links, devices, FIFOs and every SaveFailure from
 * save_failures.h. For those failures the error code, the message, an unchanged folder snapshot
 * and no pending I/O error are all required. FailingFileSystem injects one errno at a chosen step
 * of the replacement or the in-place open, showing the earlier report survives each step's
 * failure.
 */
#include "files/report.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/core/exception.h"
#include "platform/core/utf8.h"
#include "platform/files/code_page.h"
#include "platform/files/text_file.h"
#include "report_expectations.h"
#include "save_failures.h"
#include "test_support.h"

namespace lorvanta {
namespace {

using namespace lorvanta::testing;

// Switches the code page that AnsiCodePage returns for the life of the object, so a case written
// under 932 or 65001 does not carry its code page into the next test.
class ScopedCodePage {
public:
  // previous_ is read in the initializer list, before SetAnsiCodePage runs, so the destructor
  // restores the code page in force before this object rather than the one it set.
  explicit ScopedCodePage(int CodePage) : previous_(AnsiCodePage()) { SetAnsiCodePage(CodePage); }
  ~ScopedCodePage() { SetAnsiCodePage(previous_); }

private:
  int previous_;
};

// One byte-level case: the code page, the five field texts, and the exact bytes Shift.txt must
// hold afterwards. Path is what WriteReport receives, but the test always reads Shift.txt, so a
// path that resolved to another name would fail the check.
struct WrittenReport {
  const char* Name;
  int CodePage;
  ReportFieldTexts Fields;
  std::string Expected;
  // In the current folder, which holds this beforehand when not empty.
  std::u16string Path = u"Shift.txt";
  // Empty means no Shift.txt exists before the save, so the save has to create it.
  std::string EarlierContent = "";
};
// Lets gtest name a failing parameter by its Name instead of dumping the struct's bytes.
void PrintTo(const WrittenReport& Case, std::ostream* Out) { *Out << Case.Name; }

class ReportBytesTest : public ::testing::TestWithParam<WrittenReport> {};

TEST_P(ReportBytesTest, WholeFile) {
  const WrittenReport& Case = GetParam();
  const ScopedCodePage CodePage(Case.CodePage);
  const TemporaryFolder Folder;
  const ScopedCurrentDirectory InFolder(Folder.Path());
  // Written through the folder's absolute path, while the save below uses the relative Path
  // against the current directory.
  if (!Case.EarlierContent.empty()) WriteWholeFile(Folder / "Shift.txt", Case.EarlierContent);

  WriteReport(Case.Path, Case.Fields);

  EXPECT_EQ(ReadWholeFile(Folder / "Shift.txt"), Case.Expected);
  // Exactly one entry: no temporary file or other name is left beside the report, which for
  // PathEndsAtFirstNul also shows that nothing named with the part after the NUL was made.
  EXPECT_EQ(Folder.Names(), std::vector<std::string>{"Shift.txt"});
}

// TextsAsTheyStand shows fields are copied without parsing or trimming; CharacterThatCodePageLacks
// expects é, absent from code page 932, to become "?"; LongerEarlierReportReplaced starts from
// 5000 bytes against a 168-byte report, so any tail left by writing over without truncating would
// show; PathEndsAtFirstNul passes 14 code units, "Shift.txt", a NUL and ".bak".
INSTANTIATE_TEST_SUITE_P(
    Reports, ReportBytesTest,
    ::testing::Values(
        WrittenReport{"Typical", 932, TypicalFields, ExpectedReport(Labels932, TypicalValues)},
        WrittenReport{"EmptyResult", 932, {u"150.0", u"37.8", u"0.0", u"150.2", u""},
                      ExpectedReport(Labels932, {"150.0", "37.8", "0.0", "150.2", ""})},
        WrittenReport{"TextsAsTheyStand", 932, {u" 1e2", u"-.5", u"abc", u"150,2", u"1.23E-05"},
                      ExpectedReport(Labels932, {" 1e2", "-.5", "abc", "150,2", "1.23E-05"})},
        WrittenReport{"CharacterThatCodePageLacks", 932, {u"150.0é", u"37.8", u"0.0", u"150.2", u"1295.5"},
                      ExpectedReport(Labels932, {"150.0?", "37.8", "0.0", "150.2", "1295.5"})},
        WrittenReport{"FullWidthDigitsConvert", 932, {u"１５０", u"37.8", u"0.0", u"150.2", u"1295.5"},
                      ExpectedReport(Labels932, {"\x82\x50\x82\x54\x82\x4F", "37.8", "0.0", "150.2", "1295.5"})},
        WrittenReport{"Utf8WithoutByteOrderMark", 65001, {u"150.0", u"37.8", u"0.0", u"150.2", u"é"},
                      ExpectedReport(LabelsUtf8, {"150.0", "37.8", "0.0", "150.2", "\xC3\xA9"})},
        WrittenReport{"LongerEarlierReportReplaced", 932, TypicalFields, ExpectedReport(Labels932, TypicalValues),
                      u"Shift.txt", std::string(5000, 'x')},
        WrittenReport{"PathEndsAtFirstNul", 932, TypicalFields, ExpectedReport(Labels932, TypicalValues),
                      std::u16string(u"Shift.txt\0.bak", 14)}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// Pins ExpectedReport itself to a fixed layout: 168 bytes in all, and the 33 bytes from offset 34
// compared with fixed hex, so a change to the expectations cannot pass unnoticed.
TEST(ReportLayoutTest, TypicalReportIs168BytesWithLine2AsPublished) {
  const std::string Report = ExpectedReport(Labels932, TypicalValues);
  EXPECT_EQ(Report.size(), 168u);
  EXPECT_EQ(Report.substr(34, 33), FromHex("92 86 90 53 82 A9 82 E7 89 BD 70 70 6D 82 C9 8F 6F 82 BD 82 A9 81 46 "
                                           "33 37 2E 38 20 70 70 6D 0D 0A"));
}

// PathOfLength builds 259 code units under the absolute folder; with PathLongerThan259 expecting
// an error at 260, this marks 259 as the longest path written. No ScopedCodePage is set, so the
// 932 labels are expected from the code page already in force.
TEST(ReportPathTest, PathOf259CodeUnitsIsWritten) {
  const TemporaryFolder Folder;
  const std::u16string Path = PathOfLength(Folder.Path(), 259);
  ASSERT_EQ(Path.size(), 259u);
  WriteReport(Path, TypicalFields);
  EXPECT_EQ(ReadWholeFile(ToUtf8(Path)), ExpectedReport(Labels932, TypicalValues));
}

// Names up to the folder's limit of 255 bytes, relative to stay within 259 code units:
// 83 Japanese characters are 249 bytes.
class ReportLongNameTest : public ::testing::TestWithParam<std::u16string> {};

// Each long name first holds OldReport, so the save replaces an existing file of that name, and
// the single-entry check shows no longer temporary name was left beside it.
TEST_P(ReportLongNameTest, IsWritten) {
  const ScopedCodePage CodePage(932);
  const TemporaryFolder Folder;
  const ScopedCurrentDirectory InFolder(Folder.Path());
  WriteWholeFile(Folder / ToUtf8(GetParam()), OldReport);
  WriteReport(GetParam(), TypicalFields);
  EXPECT_EQ(ReadWholeFile(Folder / ToUtf8(GetParam())), ExpectedReport(Labels932, TypicalValues));
  EXPECT_EQ(Folder.Names(), std::vector<std::string>{ToUtf8(GetParam())});
}

// Both names approach 255 bytes: 255 ASCII letters give 255 bytes, and 79 three-byte characters
// plus 定 (3 bytes) and ".txt" (4 bytes) give 237 + 3 + 4 = 244, so the case is named Bytes244.
INSTANTIATE_TEST_SUITE_P(Names, ReportLongNameTest,
                         ::testing::Values(std::u16string(255, u'r'), std::u16string(79, u'測') + u"定.txt"),
                         [](const auto& Info) { return "Bytes" + std::to_string(ToUtf8(Info.param).size()); });

// Shift.txt is a relative link to reports/Shift.txt, which does not exist yet; the save must
// create the target through the link and leave the link itself. Names sort with "Shift.txt" before
// "reports" because upper-case ASCII comes first.
TEST(ReportPathTest, LinksStayAndTheFileTheyNameIsWritten) {
  const ScopedCodePage CodePage(932);
  const TemporaryFolder Folder;
  ASSERT_EQ(::mkdir((Folder / "reports").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("reports/Shift.txt", (Folder / "Shift.txt").c_str()), 0);
  WriteReport(Utf16(Folder / "Shift.txt"), TypicalFields);
  EXPECT_EQ(ReadWholeFile(Folder / "reports/Shift.txt"), ExpectedReport(Labels932, TypicalValues));
  struct stat Link {};
  ASSERT_EQ(::lstat((Folder / "Shift.txt").c_str(), &Link), 0);
  EXPECT_TRUE(S_ISLNK(Link.st_mode));
  EXPECT_EQ(Folder.Names(), (std::vector<std::string>{"Shift.txt", "reports"}));
}

// The user nobody saves over a report it may write, in root's folder: written in place.
TEST(ReportPathTest, WritableFileInAFolderTheUserMayNotWriteIsWritten) {
  // Changing to another user needs root; other runs skip the case.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to act as the user nobody";
  const ScopedCodePage CodePage(932);
  const TemporaryFolder Folder;
  // A 0755 folder keeps nobody from creating a file beside the report, while the 0666 file still
  // lets it write, so the only way to succeed is writing into the existing file.
  ASSERT_EQ(::chmod(Folder.Path().c_str(), 0755), 0);
  WriteWholeFile(Folder / "Shift.txt", OldReport, 0666);
  // The user changes only in a forked child so the test process keeps root. The group is set
  // first, since once the user is no longer root the group can no longer be changed; "no" means
  // the switch failed.
  const std::string Result = InChildProcess([&] {
    if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0) return std::string("no");
    try {
      WriteReport(Utf16(Folder / "Shift.txt"), TypicalFields);
    } catch (const EInOutError& Error) {
      return "error " + std::to_string(Error.ErrorCode);
    }
    return std::string("written");
  });
  EXPECT_EQ(Result, "written");
  EXPECT_EQ(ReadWholeFile(Folder / "Shift.txt"), ExpectedReport(Labels932, TypicalValues));
  EXPECT_EQ(Folder.Names(), std::vector<std::string>{"Shift.txt"});
}

// /dev/null keeps nothing, so the recorder, which with no failing step passes every call through,
// supplies the bytes written; they must be the whole report.
TEST(ReportPathTest, CharacterDeviceIsWrittenInPlace) {
  FailingFileSystem Recorder;
  WriteReport(u"/dev/null", TypicalFields, Recorder);
  EXPECT_EQ(Recorder.Written, ExpectedReport(Labels932, TypicalValues));
}

// The fifo is in the folder so the listing check can show that no temporary file was made beside
// it, i.e. the report went in place.
TEST(ReportPathTest, FifoIsWrittenInPlace) {
  const TemporaryFolder Folder;
  const std::string Fifo = Folder / "report.fifo";
  ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
  // A reader first, so that opening for writing does not wait for one.
  const int Reader = ::open(Fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(Reader, 0);
  WriteReport(Utf16(Fifo), TypicalFields);
  // 512 bytes exceeds the 168-byte report, so one read takes everything the save left in the pipe;
  // a negative count is clamped to 0 so the comparison fails rather than the resize.
  std::string Bytes(512, '\0');
  const ssize_t Got = ::read(Reader, Bytes.data(), Bytes.size());
  ::close(Reader);
  Bytes.resize(Got > 0 ? static_cast<std::size_t>(Got) : 0);
  EXPECT_EQ(Bytes, ExpectedReport(Labels932, TypicalValues));
  EXPECT_EQ(Folder.Names(), std::vector<std::string>{"report.fifo"});
}

// Nobody reads the pipe: the save fails at once rather than holding the window.
TEST(ReportPathTest, FifoWithoutReaderFailsAtOnce) {
  // Without a reader, a blocking open for writing would wait; the save must instead raise at once,
  // with the message DeviceGone expects for ENXIO. ADD_FAILURE marks a save that returns.
  const TemporaryFolder Folder;
  const std::string Fifo = Folder / "report.fifo";
  ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
  try {
    WriteReport(Utf16(Fifo), TypicalFields);
    ADD_FAILURE() << "the save succeeded";
  } catch (const EInOutError& Error) {
    EXPECT_EQ(Error.Message(), u"I/O エラー 55");
  }
  EXPECT_EQ(Folder.Names(), std::vector<std::string>{"report.fifo"});
}

// Every failure a user can meet here: the message, nothing changed, nothing pending.
class SaveFailureTest : public ::testing::TestWithParam<SaveFailure> {};

// Make builds the situation in a folder that is also the current directory, so relative names such
// as d:\Shift.txt land in it. The snapshot is taken before Enter, and Entered is destroyed at the
// inner brace, so a process change like a lowered descriptor limit applies only around WriteReport
// and is undone before the checks. Code stays 0 if nothing is thrown, which matches no entry of
// the table.
TEST_P(SaveFailureTest, RaisesAndLeavesFilesAsTheyWere) {
  const SaveFailure& Failure = GetParam();
  const TemporaryFolder Folder;
  const ScopedCurrentDirectory InFolder(Folder.Path());
  const SaveSituation Situation = Failure.Make(Folder);
  if (!Situation.Unavailable.empty()) GTEST_SKIP() << Situation.Unavailable;
  const auto Before = Snapshot(Situation.WatchedFolder);

  int Code = 0;
  std::u16string Message;
  {
    const auto Entered = Situation.Enter();
    try {
      WriteReport(Situation.Path, TypicalFields);
    } catch (const EInOutError& Error) {
      Code = Error.ErrorCode;
      Message = Error.Message();
    }
  }

  EXPECT_EQ(Code, Failure.Code);
  EXPECT_EQ(ToUtf8(Message), ToUtf8(Failure.Message));
  EXPECT_EQ(Snapshot(Situation.WatchedFolder), Before);
  EXPECT_EQ(PendingInOutError(), 0);
}

INSTANTIATE_TEST_SUITE_P(Situations, SaveFailureTest, ::testing::ValuesIn(SaveFailures()),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// A failure at any step of replacing the file leaves the earlier report as it was and
// no temporary file beside it.
struct ReplacementStepFailure {
  const char* Name;
  FailingFileSystem::Step Step;
  int Errno;
  // Which call of Step fails, counted from 1: LastBlockIoError uses 2, so the first Write passes
  // and the second returns EIO.
  int Nth;
  std::u16string Message;
};
void PrintTo(const ReplacementStepFailure& Case, std::ostream* Out) { *Out << Case.Name; }

class ReplacementStepFailureTest : public ::testing::TestWithParam<ReplacementStepFailure> {};

TEST_P(ReplacementStepFailureTest, EarlierReportKept) {
  const ReplacementStepFailure& Case = GetParam();
  const TemporaryFolder Folder;
  // Mode 0640 rather than the default makes the snapshot, which records permission bits, catch a
  // replacement that changes the mode.
  WriteWholeFile(Folder / "Shift.txt", OldReport, 0640);
  const auto Before = Snapshot(Folder.Path());
  FailingFileSystem Files(Case.Step, Case.Errno, Case.Nth);

  std::u16string Message;
  try {
    WriteReport(Utf16(Folder / "Shift.txt"), TypicalFields, Files);
  } catch (const EInOutError& Error) {
    Message = Error.Message();
  }

  EXPECT_EQ(ToUtf8(Message), ToUtf8(Case.Message));
  // The snapshot maps every name to content and mode, so equality proves the old report is intact
  // and no temporary file remains.
  EXPECT_EQ(Snapshot(Folder.Path()), Before);
}

using Step = FailingFileSystem::Step;
// Several errnos share a message: ENOSPC at Write and EDQUOT at Sync both give 112, and EIO gives
// 1117 whether Write or Close fails.
INSTANTIATE_TEST_SUITE_P(
    Steps, ReplacementStepFailureTest,
    ::testing::Values(ReplacementStepFailure{"CreateNoMedium", Step::CreateTemporary, ENOMEDIUM, 1, u"I/O エラー 21"},
                      ReplacementStepFailure{"CreateTooManyFiles", Step::CreateTemporary, EMFILE, 1,
                                             u"開かれたファイルが多すぎます。"},
                      ReplacementStepFailure{"FirstBlockDiskFull", Step::Write, ENOSPC, 1, u"I/O エラー 112"},
                      ReplacementStepFailure{"LastBlockIoError", Step::Write, EIO, 2, u"I/O エラー 1117"},
                      ReplacementStepFailure{"SyncQuotaFull", Step::Sync, EDQUOT, 1, u"I/O エラー 112"},
                      ReplacementStepFailure{"SetModeDenied", Step::SetMode, EPERM, 1,
                                             u"ファイルへのアクセスが拒否されました"},
                      ReplacementStepFailure{"CloseIoError", Step::Close, EIO, 1, u"I/O エラー 1117"},
                      ReplacementStepFailure{"RenameBusy", Step::Rename, EBUSY, 1, u"I/O エラー 170"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// Failures of the in-place open that this machine cannot make on demand.
struct DeviceOpenFailure {
  const char* Name;
  int Errno;
  std::u16string Message;
};
void PrintTo(const DeviceOpenFailure& Case, std::ostream* Out) { *Out << Case.Name; }

class DeviceOpenFailureTest : public ::testing::TestWithParam<DeviceOpenFailure> {};

// /dev/null takes the in-place path, so the injected Open errno goes straight to the message; the
// ESTALE case expects 116, the errno's own value.
TEST_P(DeviceOpenFailureTest, Message) {
  FailingFileSystem Files(Step::Open, GetParam().Errno);
  try {
    WriteReport(u"/dev/null", TypicalFields, Files);
    ADD_FAILURE() << "no error";
  } catch (const EInOutError& Error) {
    EXPECT_EQ(ToUtf8(Error.Message()), ToUtf8(GetParam().Message));
  }
}

INSTANTIATE_TEST_SUITE_P(Errors, DeviceOpenFailureTest,
                         ::testing::Values(DeviceOpenFailure{"RunningProgram", ETXTBSY, u"I/O エラー 32"},
                                           DeviceOpenFailure{"NameRefused", EINVAL, u"I/O エラー 123"},
                                           DeviceOpenFailure{"DeviceGone", ENXIO, u"I/O エラー 55"},
                                           DeviceOpenFailure{"UnmappedIsErrno", ESTALE, u"I/O エラー 116"}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace lorvanta
