/*
 * Checks that TextFile buffers its output and reports input/output errors as a pending code, which
 * CheckInOutError throws as EInOutError and then clears. A file is bound with Assign, opened with
 * Rewrite, fed with Write and WriteLine, and finished with Close. A FailingFileSystem records each
 * write's size and the bytes written, or makes a chosen step fail. The message text for each code
 * is checked, and writing a report to the empty path is checked in child processes whose standard
 * output has been redirected.
 */
#include "platform/files/text_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "files/report.h"
#include "platform/core/exception.h"
#include "platform/core/utf8.h"
#include "report_expectations.h"
#include "test_support.h"

namespace lorvanta {
namespace {

using namespace lorvanta::testing;

// A piece of "\n" stands for a line end.
struct Buffering {
  const char* Name;
  // True writes to /dev/null, a character device, which is flushed at every line end; false writes
  // to a regular file in a temporary folder.
  bool CharacterDevice;
  std::vector<std::string> Pieces;
  // The sizes of the successive writes the recorder should see; none is over 128 bytes.
  std::vector<std::size_t> WriteSizes;
};
void PrintTo(const Buffering& Case, std::ostream* Out) { *Out << Case.Name; }

class BufferingTest : public ::testing::TestWithParam<Buffering> {};

TEST_P(BufferingTest, WritesOutInBlocks) {
  const Buffering& Case = GetParam();
  const TemporaryFolder Folder;
  FailingFileSystem Recorder;
  TextFile File(Recorder);
  File.Assign(Case.CharacterDevice ? u"/dev/null" : Utf16(Folder / "out.txt"));
  File.Rewrite();
  std::string Expected;
  for (const std::string& Piece : Case.Pieces) {
    if (Piece == "\n") {
      File.WriteLine();
      // A line end is CR LF, two bytes, so "ab" followed by a line end is one 4-byte write on a
      // device.
      Expected += "\r\n";
    } else {
      File.Write(Utf16(Piece));
      Expected += Piece;
    }
  }
  File.Close();
  EXPECT_EQ(PendingInOutError(), 0);
  EXPECT_EQ(Recorder.WriteSizes, Case.WriteSizes);
  EXPECT_EQ(Recorder.Written, Expected);
}

// Worked sizes: 300 'a' plus CR LF make 302 bytes, written as 128, 128 and the remaining 46. 126
// plus 2 fill exactly one 128-byte block, so Close has nothing left to write.
INSTANTIATE_TEST_SUITE_P(
    Targets, BufferingTest,
    ::testing::Values(Buffering{"FileShortLinesAtClose", false, {"ab", "\n", "cd", "\n"}, {8}},
                      Buffering{"FileFullBlocksAtOnce", false, {std::string(300, 'a'), "\n"}, {128, 128, 46}},
                      Buffering{"FileExactBlock", false, {std::string(126, 'a'), "\n"}, {128}},
                      Buffering{"DeviceEveryLineEnd", true, {"ab", "\n", "cd", "\n"}, {4, 4}},
                      Buffering{"DeviceLongLine", true, {std::string(200, 'a'), "\n"}, {128, 74}},
                      Buffering{"DeviceRestAtClose", true, {"ab", "\n", "cd"}, {4, 2}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(TextFileTest, FailedWriteDropsBufferAndRestOfPieceButNotLaterPieces) {
  FailingFileSystem Files(FailingFileSystem::Step::Write, ENOSPC);
  TextFile File(Files);
  File.Assign(u"/dev/null");
  File.Rewrite();
  File.Write(Utf16(std::string(200, 'a')));  // the block of 128 fails; 72 more dropped
  // The code stays pending through the later writes that succeed; only CheckInOutError clears it.
  EXPECT_EQ(PendingInOutError(), 112);
  File.Write(u"bc");
  File.WriteLine();
  File.Close();
  // Pieces written after the failure still reach the file.
  EXPECT_EQ(Files.Written, "bc\r\n");
  EXPECT_THROW(CheckInOutError(), EInOutError);
  EXPECT_EQ(PendingInOutError(), 0);
}

TEST(TextFileTest, BindingTooLongPathFailsAtOnce) {
  TextFile File;
  File.Assign(std::u16string(260, u'a'));
  // Assign fails at once, before any open, for a 260-character path.
  EXPECT_EQ(PendingInOutError(), 3);
  try {
    CheckInOutError();
    ADD_FAILURE() << "no error";
  } catch (const EInOutError& Error) {
    EXPECT_EQ(Error.ErrorCode, 3);
  }
  EXPECT_EQ(PendingInOutError(), 0);
  EXPECT_NO_THROW(CheckInOutError());
}

TEST(TextFileTest, StepsOnAFileNeverOpenedFailWithCode103) {
  TextFile File;
  File.Assign(u"/dev/null");
  File.Write(u"a");
  EXPECT_EQ(PendingInOutError(), 103);
  EXPECT_THROW(CheckInOutError(), EInOutError);
  File.Close();
  // Close on a file that was never opened sets 103 again after the check cleared it.
  EXPECT_EQ(PendingInOutError(), 103);
  EXPECT_THROW(CheckInOutError(), EInOutError);
}

struct Message {
  int Code;
  std::u16string Text;
};

class InOutErrorMessageTest : public ::testing::TestWithParam<Message> {};

// Codes without a text of their own fall back to a generic message with the number, negative codes
// included.
TEST_P(InOutErrorMessageTest, Text) { EXPECT_EQ(ToUtf8(InOutErrorMessage(GetParam().Code)), ToUtf8(GetParam().Text)); }

INSTANTIATE_TEST_SUITE_P(Codes, InOutErrorMessageTest,
                         ::testing::Values(Message{2, u"ファイルが見つかりません"},
                                           Message{3, u"ファイル名の指定が間違っています"},
                                           Message{4, u"開かれたファイルが多すぎます。"},
                                           Message{5, u"ファイルへのアクセスが拒否されました"},
                                           Message{100, u"ファイルの末尾以降を読み取りました"},
                                           Message{101, u"ディスクがいっぱいです"},
                                           Message{106, u"入力値が数値ではありません"},
                                           Message{32, u"I/O エラー 32"}, Message{1, u"I/O エラー 1"},
                                           Message{-7, u"I/O エラー -7"}, Message{1921, u"I/O エラー 1921"}));

// The empty path: the process's standard output, changed in a child process only.
std::string SaveToStandardOutput(int Descriptor) {
  ::dup2(Descriptor, STDOUT_FILENO);
  ::close(Descriptor);
  // The exception becomes text so that the outcome can come back from the child process as a
  // string.
  try {
    WriteReport(u"", TypicalFields);
  } catch (const EInOutError& Error) {
    return "error " + std::to_string(Error.ErrorCode);
  }
  return "written";
}

TEST(StandardOutputTest, ReportGoesToPipeWhichStaysOpen) {
  const std::string Result = InChildProcess([] {
    int Pipe[2];
    if (::pipe(Pipe) != 0) return std::string("no pipe");
    std::string Outcome = SaveToStandardOutput(Pipe[1]);
    // One more write after the report shows whether the report left standard output open.
    const bool StillOpen = ::write(STDOUT_FILENO, "+", 1) == 1;
    ::close(STDOUT_FILENO);
    std::string Bytes(512, '\0');
    // Standard output was the last write end of the pipe, so once it is closed a single read of up
    // to 512 bytes takes what the pipe holds.
    const ssize_t Got = ::read(Pipe[0], Bytes.data(), Bytes.size());
    Bytes.resize(Got > 0 ? static_cast<std::size_t>(Got) : 0);
    return Outcome + (StillOpen ? " open " : " closed ") + Bytes;
  });
  EXPECT_EQ(Result, "written open " + ExpectedReport(Labels932, TypicalValues) + "+");
}

TEST(StandardOutputTest, ReadOnlyStandardOutputIsNone) {
  // Standard output opened read-only makes the report fail with code 105.
  EXPECT_EQ(InChildProcess([] { return SaveToStandardOutput(::open("/dev/null", O_RDONLY)); }), "error 105");
}

TEST(StandardOutputTest, PipeWithoutReaderFailsInsteadOfEndingTheProgram) {
  EXPECT_EQ(InChildProcess([] {
              int Pipe[2];
              if (::pipe(Pipe) != 0) return std::string("no pipe");
              ::close(Pipe[0]);
              // With the read end closed, a write would by default raise SIGPIPE and end the
              // process; the report must return code 109 instead.
              return SaveToStandardOutput(Pipe[1]);
            }),
            "error 109");
}

}  // namespace
}  // namespace lorvanta
