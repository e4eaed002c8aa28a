// Writing the files of data sets as one run, on real files: what is printed, the files
// whole afterwards, every refusal before the first replacement with no byte changed,
// every failure after it naming what was written, and a kill at each step of the run
// leaving each file old or new.

#include "ref/data_sets/file_rewrite.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "ref/data_sets/parameter_edit.h"
#include "ref/data_sets/parameter_file.h"
#include "killing_file_system.h"
#include "settings/file_test_support.h"

namespace lorvanta::ref {
namespace {

using test::FileStep;
using test::ReadBytes;
using test::WriteBytes;

const std::string kProcs = "##TITLE= procs\r\n$$ h2d/pdata/1/procs\r\n##$OFFSET= 12.3456\r\n##$SF= 600.13\r\n##END=\r\n";
const std::string kProc = "##TITLE= proc\n##$OFFSET= 12.3456\n##$SF= 600.13\n##END=\n";
const std::string kUnchanged = "##TITLE= procs\n##$SF= 150.9024\n";
const std::string kProcpar = "rfl 1 1 1e+09 -1e+09 0 2 1 0 1 64\n1 4312.5\n0\n";

// Two data sets, one of them with two files in one folder, a third whose file needs
// no change, and a fourth in a folder of its own.
class Rewrites : public test::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    for (const char* Name : {"h2d", "c13", "v"}) ASSERT_TRUE(std::filesystem::create_directory(PathOf(Name)));
    WriteOld();
  }
  void WriteOld() const {
    WriteBytes(PathOf("h2d/procs"), kProcs);
    WriteBytes(PathOf("h2d/proc"), kProc);
    WriteBytes(PathOf("c13/procs"), kUnchanged);
    WriteBytes(PathOf("v/procpar"), kProcpar);
  }
  std::vector<std::string> Files() const {
    return {PathOf("h2d/procs"), PathOf("h2d/proc"), PathOf("c13/procs"), PathOf("v/procpar")};
  }
  // The files as they are now, read and given the new referencing.
  std::vector<FileRewrite> Planned() const {
    std::vector<FileRewrite> Result{ReadForRewrite("h2d", PathOf("h2d/procs")), ReadForRewrite("h2d", PathOf("h2d/proc")),
                                    ReadForRewrite("c13", PathOf("c13/procs")), ReadForRewrite("v", PathOf("v/procpar"))};
    SetJcampNumber(Result[0], "$SF", 600.1299941);
    SetJcampNumber(Result[1], "$SF", 600.1299941);
    SetJcampNumber(Result[2], "$SF", 150.9024);
    SetProcparNumber(Result[3], "rfl", 4310.25);
    return Result;
  }
  static std::string New(const std::string& Old) {
    if (Old == kProcpar) return "rfl 1 1 1e+09 -1e+09 0 2 1 0 1 64\n1 4310.25\n0\n";
    if (Old == kUnchanged) return Old;
    std::string Result = Old;
    return Result.replace(Result.find("600.13"), 6, "600.1299941");
  }
  std::vector<std::string> OldBytes() const { return {kProcs, kProc, kUnchanged, kProcpar}; }
  std::vector<std::string> NewBytes() const { return {New(kProcs), New(kProc), kUnchanged, New(kProcpar)}; }
  std::vector<std::string> Now() const {
    std::vector<std::string> Result;
    for (const std::string& Path : Files()) Result.push_back(ReadBytes(Path));
    return Result;
  }
  // The output lines up to the Count-th changed file, the unchanged file's after the second.
  std::string Lines(std::size_t Count) const {
    const std::vector<std::string> All{"h2d\t" + PathOf("h2d/procs") + "\t##$SF\t600.13\t600.1299941\n",
                                       "h2d\t" + PathOf("h2d/proc") + "\t##$SF\t600.13\t600.1299941\n",
                                       "c13\t" + PathOf("c13/procs") + "\tunchanged\n",
                                       "v\t" + PathOf("v/procpar") + "\trfl\t4312.5\t4310.25\n"};
    std::string Result;
    for (std::size_t Index = 0; Index < Count + (Count >= 2 ? 1 : 0); ++Index) Result += All[Index];
    return Result;
  }
  // No temporary file left beside the files.
  void ExpectOnlyTheFiles() const {
    EXPECT_EQ(test::FileNames(PathOf("h2d")), (std::set<std::string>{"procs", "proc"}));
    EXPECT_EQ(test::FileNames(PathOf("c13")), (std::set<std::string>{"procs"}));
    EXPECT_EQ(test::FileNames(PathOf("v")), (std::set<std::string>{"procpar"}));
  }
};

TEST_F(Rewrites, WritesEachChangedFileAndSaysWhat) {
  const struct stat Untouched = test::StatusOf(PathOf("c13/procs"));
  std::ostringstream Out;
  WriteFileRewrites(Planned(), Out);
  EXPECT_EQ(Out.str(), Lines(3));
  EXPECT_EQ(Now(), NewBytes());
  ExpectOnlyTheFiles();
  const struct stat After = test::StatusOf(PathOf("c13/procs"));
  EXPECT_EQ(After.st_ino, Untouched.st_ino);
  EXPECT_EQ(After.st_mtim.tv_sec, Untouched.st_mtim.tv_sec);
  EXPECT_EQ(After.st_mtim.tv_nsec, Untouched.st_mtim.tv_nsec);

  // The same referencing again: no byte, no file is touched.
  const struct stat Written = test::StatusOf(PathOf("h2d/procs"));
  std::ostringstream Again;
  WriteFileRewrites(Planned(), Again);
  std::string Unchanged;
  const std::vector<std::string> Sets{"h2d", "h2d", "c13", "v"};
  for (std::size_t Index = 0; Index < Sets.size(); ++Index) Unchanged += Sets[Index] + "\t" + Files()[Index] + "\tunchanged\n";
  EXPECT_EQ(Again.str(), Unchanged);
  EXPECT_EQ(Now(), NewBytes());
  EXPECT_EQ(test::StatusOf(PathOf("h2d/procs")).st_ino, Written.st_ino);
}

struct Failure {
  const char* Name;
  FileStep Step;
  int Error;
  int Nth;  // which call of the step fails
  const char* File;
  const char* Message;   // after "FOLDER/FILE: "; FOLDER stands for the test's folder
  std::size_t Written;  // how many changed files were written before
};

void PrintTo(const Failure& F, std::ostream* Out) { *Out << F.Name; }

class RewriteFailure : public Rewrites, public ::testing::WithParamInterface<Failure> {};

// The three changed files are opened for writing once to be checked, then once each to
// be written; temporary files are made and renames done only for writing.
TEST_P(RewriteFailure, StopsAndNamesWhatWasWritten) {
  const Failure& Case = GetParam();
  test::FailingFileSystem Failing(Case.Step, Case.Error, Case.Nth);
  std::ostringstream Out;
  try {
    WriteFileRewrites(Planned(), Out, Failing);
    FAIL() << "no failure";
  } catch (const EDataSetError& Failure) {
    std::string Expected = PathOf(Case.File) + ": " + Case.Message;
    for (std::size_t At = Expected.find("FOLDER"); At != std::string::npos; At = Expected.find("FOLDER"))
      Expected.replace(At, 6, Folder);
    EXPECT_EQ(std::string(Failure.what()), Expected);
  }
  EXPECT_EQ(Out.str(), Lines(Case.Written));
  std::vector<std::string> Expected = OldBytes();
  const std::vector<std::string> Changed = NewBytes();
  for (std::size_t Index = 0; Index < Case.Written; ++Index) Expected[Index] = Changed[Index];
  EXPECT_EQ(Now(), Expected);
  ExpectOnlyTheFiles();
}

INSTANTIATE_TEST_SUITE_P(
    Ref, RewriteFailure,
    ::testing::Values(
        Failure{"first_read_only", FileStep::OpenForWriting, EACCES, 1, "h2d/procs",
                "cannot be written: Permission denied; nothing was written", 0},
        Failure{"last_on_read_only_disk", FileStep::OpenForWriting, EROFS, 3, "v/procpar",
                "cannot be written: Read-only file system; nothing was written", 0},
        Failure{"no_room_for_the_second", FileStep::CreateTemporary, ENOSPC, 2, "h2d/proc",
                "cannot be written: No space left on device; nothing was written", 0},
        Failure{"first_rename", FileStep::Rename, EIO, 1, "h2d/procs",
                "cannot be written: Input/output error; nothing was written", 0},
        Failure{"second_rename", FileStep::Rename, EIO, 2, "h2d/proc",
                "cannot be written: Input/output error; written: FOLDER/h2d/procs; not written: FOLDER/h2d/proc, "
                "FOLDER/v/procpar",
                1},
        Failure{"disk_full_at_the_last", FileStep::Write, ENOSPC, 3, "v/procpar",
                "cannot be written: No space left on device; written: FOLDER/h2d/procs, FOLDER/h2d/proc; not "
                "written: FOLDER/v/procpar",
                2},
        Failure{"refused_when_its_turn_comes", FileStep::OpenForWriting, EACCES, 5, "h2d/proc",
                "cannot be written: Permission denied; written: FOLDER/h2d/procs; not written: FOLDER/h2d/proc, "
                "FOLDER/v/procpar",
                1}));

TEST_F(Rewrites, RefusesAReadOnlyFileBeforeAnyWrite) {
  // No write bit for anyone: read-only even for root.
  std::filesystem::permissions(PathOf("v/procpar"), std::filesystem::perms::owner_read);
  std::ostringstream Out;
  try {
    WriteFileRewrites(Planned(), Out);
    FAIL() << "no failure";
  } catch (const EDataSetError& Failure) {
    EXPECT_EQ(std::string(Failure.what()), PathOf("v/procpar") + ": cannot be written: Permission denied; nothing was written");
  }
  EXPECT_EQ(Out.str(), "");
  EXPECT_EQ(Now(), OldBytes());
  ExpectOnlyTheFiles();
}

TEST_F(Rewrites, RefusesAnotherUsersFileBeforeAnyWrite) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  // The user nobody owns everything but one file of the second data set.
  std::filesystem::permissions(Folder, std::filesystem::perms::all);
  for (const char* Name : {"h2d", "c13", "v", "h2d/procs", "c13/procs", "v/procpar"})
    ASSERT_EQ(::chown(PathOf(Name).c_str(), test::kNobody, test::kNoGroup), 0);
  const std::string Expected = PathOf("h2d/proc") + ": cannot be written: Permission denied; nothing was written";
  const int Status = test::InChild(true, [&] {
    std::ostringstream Out;
    try {
      WriteFileRewrites(Planned(), Out);
    } catch (const EDataSetError& Failure) {
      return std::string(Failure.what()) == Expected && Out.str().empty() ? 0 : 1;
    }
    return 2;
  });
  EXPECT_EQ(Status, 0) << "1: another message or output, 2: no failure, 255: not run as nobody";
  EXPECT_EQ(Now(), OldBytes());
  ExpectOnlyTheFiles();
}

TEST_F(Rewrites, RefusesOneFileTwiceBeforeAnyWrite) {
  std::filesystem::create_symlink("h2d/procs", PathOf("link"));
  std::vector<FileRewrite> Files = Planned();
  Files.push_back(ReadForRewrite("again", PathOf("link")));
  SetJcampNumber(Files.back(), "$SF", 600.2);
  std::ostringstream Out;
  try {
    WriteFileRewrites(Files, Out);
    FAIL() << "no failure";
  } catch (const EDataSetError& Failure) {
    EXPECT_EQ(std::string(Failure.what()), PathOf("link") + ": is written twice, for h2d and again; nothing was written");
  }
  EXPECT_EQ(Now(), OldBytes());
}

TEST_F(Rewrites, KeepsAChangeMadeSinceTheReading) {
  const std::vector<FileRewrite> Files = Planned();
  const std::string Outside = "##TITLE= proc\n##$SF= 500.13\n";
  WriteBytes(PathOf("h2d/proc"), Outside);
  std::ostringstream Out;
  try {
    WriteFileRewrites(Files, Out);
    FAIL() << "no failure";
  } catch (const EDataSetError& Failure) {
    EXPECT_EQ(std::string(Failure.what()), PathOf("h2d/proc") + ": changed since it was read; written: " +
                                               PathOf("h2d/procs") + "; not written: " + PathOf("h2d/proc") + ", " +
                                               PathOf("v/procpar"));
  }
  EXPECT_EQ(Now(), (std::vector<std::string>{New(kProcs), Outside, kUnchanged, kProcpar}));
}

TEST_F(Rewrites, KilledAtEachStepLeavesEachFileOldOrNew) {
  constexpr int kKilled = 254;  // InChild's status for a child ended by a signal
  const std::vector<std::string> Old = OldBytes(), Changed = NewBytes();
  std::set<std::vector<bool>> Seen;  // which files were new after a kill
  int Step = 1;
  for (;; ++Step) {
    WriteOld();
    const int Status = test::InChild(false, [&] {
      KillingFileSystem Killing(Step);
      std::ostringstream Out;
      WriteFileRewrites(Planned(), Out, Killing);
      return 0;
    });
    const std::vector<std::string> After = Now();
    if (Status == 0) {
      EXPECT_EQ(After, Changed);
      break;
    }
    ASSERT_EQ(Status, kKilled) << "step " << Step;
    std::vector<bool> WhichNew;
    for (std::size_t Index = 0; Index < After.size(); ++Index) {
      EXPECT_TRUE(After[Index] == Old[Index] || After[Index] == Changed[Index]) << "step " << Step << ": " << Files()[Index];
      WhichNew.push_back(After[Index] == Changed[Index] && Changed[Index] != Old[Index]);
    }
    Seen.insert(WhichNew);
    // The same run again finishes the work, whatever the kill left behind.
    UnflushedFileSystem Unflushed;
    std::ostringstream Out;
    WriteFileRewrites(Planned(), Out, Unflushed);
    EXPECT_EQ(Now(), Changed) << "step " << Step;
    ExpectOnlyTheFiles();
  }
  // The kills fell before, between and after the replacements.
  EXPECT_EQ(Seen, (std::set<std::vector<bool>>{{false, false, false, false},
                                                {true, false, false, false},
                                                {true, true, false, false},
                                                {true, true, false, true}}));
}

}  // namespace
}  // namespace lorvanta::ref
