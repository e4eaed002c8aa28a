// lorvanta-ref's batch input: the lines as the reader hands them out whatever the size
// of its blocks, the real program's batch against its own single calls with every line
// across a block's end, a co-process that waits for each answer, and lines too long for
// the memory the program may take.

#include "ref/line_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ref/command_line.h"
#include "run_program.h"

namespace lorvanta::ref {
namespace {

using lorvanta::testing::Outcome;
using lorvanta::testing::RunProgram;
using namespace std::string_literals;

const std::string kProgram = LORVANTA_REF_PROGRAM;
const std::vector<std::string> kDotLocale{"LC_ALL=C.UTF-8"};

// A file in /tmp holding given bytes, removed at the end of the test.
struct TemporaryFile {
  std::string Path;
  explicit TemporaryFile(const std::string& Bytes) {
    char Name[] = "/tmp/lorvanta-batch-test-XXXXXX";
    const int Descriptor = mkstemp(Name);
    EXPECT_GE(Descriptor, 0);
    EXPECT_EQ(write(Descriptor, Bytes.data(), Bytes.size()), static_cast<ssize_t>(Bytes.size()));
    close(Descriptor);
    Path = Name;
  }
  ~TemporaryFile() { unlink(Path.c_str()); }
};

struct ReaderCase {
  const char* Name;
  std::string Input;
  std::vector<std::string> Lines;
};

void PrintTo(const ReaderCase& Case, std::ostream* Out) { *Out << Case.Name; }

// The lines of Input, read BlockSize bytes at a time; a line without memory shows as "?".
std::vector<std::string> LinesRead(const std::string& Input, std::size_t BlockSize) {
  const TemporaryFile File(Input);
  const int Descriptor = open(File.Path.c_str(), O_RDONLY);
  std::vector<std::string> Lines;
  {
    LineReader Reader(Descriptor, BlockSize);
    while (!Reader.Ended()) {
      if (const std::optional<LineReader::Line> Line = Reader.Buffered()) {
        EXPECT_EQ(Line->Size, Line->Text.size());
        Lines.push_back(Line->Kept ? std::string(Line->Text) : "?");
      } else {
        Reader.Fill();
      }
    }
    EXPECT_FALSE(Reader.Failed());
  }
  close(Descriptor);
  return Lines;
}

class Reader : public ::testing::TestWithParam<ReaderCase> {};

// Blocks of one byte and up put a block's end at every place: inside a byte-order mark,
// between CR and LF, just before and after a line end.
TEST_P(Reader, HandsOutTheSameLinesWhateverTheBlockSize) {
  for (const std::size_t BlockSize : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}, std::size_t{8},
                                      LineReader::kBlockSize}) {
    EXPECT_EQ(LinesRead(GetParam().Input, BlockSize), GetParam().Lines) << "blocks of " << BlockSize;
  }
}

INSTANTIATE_TEST_SUITE_P(
    LineEnds, Reader,
    ::testing::Values(
        ReaderCase{"every_end", "\xEF\xBB\xBF" "1\t2\r\n3\r4\n\n5", {"1\t2", "3", "4", "", "5"}},
        ReaderCase{"cr_then_cr_lf", "a\r\r\nb\n", {"a", "", "b"}},
        ReaderCase{"cr_lf_only", "\r\n\r\n", {"", ""}},
        ReaderCase{"cr_last", "a\r", {"a"}}, ReaderCase{"cr_inside", "a\rb", {"a", "b"}},
        ReaderCase{"lf_cr", "a\n\rb", {"a", "", "b"}}, ReaderCase{"nothing", "", {}},
        ReaderCase{"one_empty_line", "\n", {""}}, ReaderCase{"mark_alone", "\xEF\xBB\xBF", {}},
        ReaderCase{"mark_and_empty_line", "\xEF\xBB\xBF\r\n", {""}},
        ReaderCase{"mark_only_at_the_start", "x\xEF\xBB\xBF\n\xEF\xBB\xBFy", {"x\xEF\xBB\xBF", "\xEF\xBB\xBFy"}},
        ReaderCase{"part_of_a_mark", "\xEF\xBB" "1\n", {"\xEF\xBB" "1"}},
        ReaderCase{"nul_and_tabs", "\0\t\0\n\t\t"s, {"\0\t\0"s, "\t\t"}},
        ReaderCase{"long_lines", std::string(100, 'x') + "\r" + std::string(70, 'y'),
                   {std::string(100, 'x'), std::string(70, 'y')}}),
    [](const ::testing::TestParamInfo<ReaderCase>& Info) { return std::string(Info.param.Name); });

// The line the program writes for Fields given as arguments: its result, or "error: "
// and the message it gives on standard error.
std::string SingleCallLine(const std::vector<std::string>& Command, const std::vector<std::string>& Fields) {
  std::vector<std::string> Arguments = Command;
  Arguments.insert(Arguments.end(), Fields.begin(), Fields.end());
  const Outcome Got = RunProgram(kProgram, {.Arguments = Arguments, .Environment = kDotLocale});
  if (Got.ExitStatus == kExitSuccess) return Got.Output;
  const std::string Prefix = "lorvanta-ref: ";
  EXPECT_EQ(Got.Errors.substr(0, Prefix.size()), Prefix);
  return "error: " + Got.Errors.substr(Prefix.size());
}

struct BatchTable {
  const char* Name;
  std::vector<std::string> Command;
  std::string Filler;        // a good line around which blanks may stand, without its end
  std::string FillerOutput;  // with its end
  std::vector<std::vector<std::string>> Lines;
};

void PrintTo(const BatchTable& Table, std::ostream* Out) { *Out << Table.Name; }

class BatchAgainstSingleCalls : public ::testing::TestWithParam<BatchTable> {};

// Each line of the table stands in the input once for every place a block's end can
// cut it, its line end included; a good line padded with blanks moves it there. The
// input is a file, so each read takes a whole block. The line ends take turns (LF, CR
// LF, lone CR), the input begins with a byte-order mark and ends without a line end.
TEST_P(BatchAgainstSingleCalls, GivesTheSameLines) {
  const BatchTable& Table = GetParam();
  const std::size_t Block = LineReader::kBlockSize;
  const char* const Ends[] = {"\n", "\r\n", "\r"};
  std::string Input = "\xEF\xBB\xBF";
  std::string Expected;
  const auto AddFiller = [&](std::size_t Cut) {
    // Blanks after the first number, so that the next line begins Cut bytes before a
    // block's end.
    const std::size_t Least = Input.size() + Table.Filler.size() + 1;
    const std::size_t Start = (Least + Cut + Block - 1) / Block * Block - Cut;
    std::string Line = Table.Filler;
    Line.insert(Line.find('\t'), Start - Least, ' ');
    Input += Line + "\n";
    Expected += Table.FillerOutput;
  };
  for (std::size_t Index = 0; Index < Table.Lines.size(); ++Index) {
    const std::vector<std::string>& Fields = Table.Lines[Index];
    std::string Line;
    for (const std::string& Field : Fields) Line += (Line.empty() ? "" : "\t") + Field;
    Line += Ends[Index % 3];
    const std::string Output = SingleCallLine(Table.Command, Fields);
    for (std::size_t Cut = 0; Cut <= Line.size(); ++Cut) {
      AddFiller(Cut);
      Input += Line;
      Expected += Output;
    }
  }
  AddFiller(3);
  Input += Table.Filler;
  Expected += Table.FillerOutput;

  std::vector<std::string> Arguments = Table.Command;
  Arguments.push_back("-");
  const Outcome Got = RunProgram(kProgram, {.Arguments = Arguments, .Input = Input, .Environment = kDotLocale});
  EXPECT_TRUE(Got.Output == Expected) << "the first difference at byte "
                                      << std::mismatch(Got.Output.begin(), Got.Output.end(), Expected.begin(),
                                                       Expected.end())
                                                 .first -
                                             Got.Output.begin();
  EXPECT_EQ(Got.ExitStatus, kExitFailure);
}

INSTANTIATE_TEST_SUITE_P(
    Ref, BatchAgainstSingleCalls,
    ::testing::Values(
        BatchTable{"shift",
                   {"shift", "--zero"},
                   "150.0\t37.8\t0.0\t150.2",
                   "1295.5\t150.005670000\n",
                   {{"150.0", "37.8", "0.0", "150.2"},
                    {"100.0", "-1.5", "2.0", "100.0005"},
                    {"150", "0", "0", "1e-400"},
                    {" 150 ", "1,5", "0", "150"},
                    {"150", "0", "-1000000", "150"},
                    {"0", "0", "0", "0"},
                    {"1e309", "0", "0", "1"},
                    {"1e-300", "0", "0", "1e10"},
                    {"\xff", "0", "0", "1"},
                    {"150", "0", "0", std::string(70, '1') + "x"},
                    {"150", "0", "0", "1e-5"}}},
        BatchTable{"xi",
                   {"xi", "--scale", "dss", "15N"},
                   "499.7041891\t0\t0",
                   "15N\tNH3 (liquid)\t10.1329118\t50.6345847424\n",
                   {{"400.13", "0", "0"},
                    {"400.13", "0", "0", "40.5"},
                    {"0", "0", "0"},
                    {"-400", "0", "0"},
                    {"5e-324", "0", "0", "1"},
                    {"400.13", "x", "0"},
                    {"1e-300", "0", "0", "1e10"}}}),
    [](const ::testing::TestParamInfo<BatchTable>& Info) { return std::string(Info.param.Name); });

// A co-process: the writer sends one line and sends the next only once the answer to
// it has come; each answer must come without more input or the end of it. A missing
// answer fails after a generous wait instead of hanging the test.
TEST(Ref, CoProcessGetsEachAnswerBeforeItSendsTheNext) {
  int ToProgram[2];
  int FromProgram[2];
  ASSERT_EQ(pipe(ToProgram), 0);
  ASSERT_EQ(pipe(FromProgram), 0);
  const pid_t Child = fork();
  ASSERT_GE(Child, 0);
  if (Child == 0) {
    const int Null = open("/dev/null", O_WRONLY);
    if (dup2(ToProgram[0], 0) < 0 || dup2(FromProgram[1], 1) < 0 || dup2(Null, 2) < 0) _exit(126);
    for (const int Descriptor : {ToProgram[0], ToProgram[1], FromProgram[0], FromProgram[1], Null}) close(Descriptor);
    setenv("LC_ALL", "C.UTF-8", 1);
    execl(kProgram.c_str(), kProgram.c_str(), "shift", "-", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(ToProgram[0]);
  close(FromProgram[1]);
  // The answers come through a pipe: a reader that stopped would not kill the test.
  signal(SIGPIPE, SIG_IGN);
  const auto Answer = [&]() -> std::string {
    std::string Text;
    while (Text.empty() || Text.back() != '\n') {
      pollfd Poll{FromProgram[0], POLLIN, 0};
      if (poll(&Poll, 1, 20000) != 1) return Text + "(no answer within 20 s)";
      char Byte[256];
      const ssize_t Count = read(FromProgram[0], Byte, sizeof Byte);
      if (Count <= 0) return Text + "(end of the output)";
      Text.append(Byte, static_cast<std::size_t>(Count));
    }
    return Text;
  };
  const struct {
    std::string Line;
    std::string Answer;
  } Exchanges[] = {
      {"\xEF\xBB\xBF" "150.0\t37.8\t0.0\t150.2\n", "1295.5\n"},
      {"150\t0\t-1000000\t150\r\n", "error: division by zero: the reference shift is -1000000 ppm\n"},
      {"\n", "\n"},
      {"100.0\t-1.5\t2.0\t100.0005\r", "8.5\n"},
      {"150.0\t37.8\t0.0\t150.0\n", "-37.799\n"},
  };
  for (const auto& Exchange : Exchanges) {
    ASSERT_EQ(write(ToProgram[1], Exchange.Line.data(), Exchange.Line.size()),
              static_cast<ssize_t>(Exchange.Line.size()));
    EXPECT_EQ(Answer(), Exchange.Answer);
  }
  close(ToProgram[1]);
  char Rest;
  EXPECT_EQ(read(FromProgram[0], &Rest, 1), 0);
  close(FromProgram[0]);
  int Status = 0;
  ASSERT_EQ(waitpid(Child, &Status, 0), Child);
  EXPECT_TRUE(WIFEXITED(Status));
  EXPECT_EQ(WEXITSTATUS(Status), kExitFailure);
  signal(SIGPIPE, SIG_DFL);
}

// A line of 300 MB in four fields, its first field 300 million NULs (a sparse file,
// quick to make): within 2 GB of address space it gives its error, its text cut
// short; within 256 MB there is no room for it and it gives an error of its own. In
// both the next line has its result. A sanitizer's shadow memory cannot live under
// such limits.
TEST(Ref, LineOfHundredsOfMegabytesGivesOneErrorAndTheRunGoesOn) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address-space limit leaves no room for AddressSanitizer";
#endif
  constexpr off_t kNuls = 300'000'000;
  const std::string Rest = "\t0\t0\t1\n150.0\t37.8\t0.0\t150.2\n";
  const TemporaryFile File("");
  const int Descriptor = open(File.Path.c_str(), O_WRONLY);
  ASSERT_EQ(ftruncate(Descriptor, kNuls), 0);
  ASSERT_EQ(pwrite(Descriptor, Rest.data(), Rest.size(), kNuls), static_cast<ssize_t>(Rest.size()));
  close(Descriptor);
  std::string Shown;
  for (int Character = 0; Character < 64; ++Character) Shown += "\\x00";
  const struct {
    const char* Kilobytes;
    std::string Message;
  } Limits[] = {
      {"2097152",
       "RefOmega0: '" + Shown + "\u2026' (300000000 characters) is not a number with the decimal separator '.'"},
      {"262144", "not enough memory for a line of 300000006 bytes"},
  };
  for (const auto& Limit : Limits) {
    const std::string Script = "ulimit -v " + std::string(Limit.Kilobytes) + " && exec \"$0\" \"$@\"";
    const Outcome Got = RunProgram("/bin/sh", {.Arguments = {"-c", Script, kProgram, "shift", "-"},
                                               .Environment = kDotLocale,
                                               .InputPath = File.Path});
    EXPECT_EQ(Got.Output, "error: " + Limit.Message + "\n1295.5\n") << Limit.Kilobytes;
    EXPECT_EQ(Got.Errors, "lorvanta-ref: line 1: " + Limit.Message + "\n") << Limit.Kilobytes;
    EXPECT_EQ(Got.ExitStatus, kExitFailure);
  }
}

}  // namespace
}  // namespace lorvanta::ref
