// Whole-file replacement: a failure at any step leaves the old file exactly as it was
// and no temporary file; a success keeps the permission bits and follows links.

#include "platform/file_replacement.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "file_test_support.h"

namespace lorvanta::test {
namespace {

mode_t ModeOf(const std::string& Path) {
  struct stat Info {};
  EXPECT_EQ(::stat(Path.c_str(), &Info), 0) << Path;
  return Info.st_mode & 07777;
}

using FileReplacementTest = TempFolderTest;

struct FailingStep {
  FileStep Step;
  int Error;
};

class FileReplacementFailureTest : public TempFolderTest, public ::testing::WithParamInterface<FailingStep> {};

TEST_P(FileReplacementFailureTest, LeavesTheOldFileAndNoTemporaryFile) {
  const std::string Target = PathOf("Lorvanta.ini");
  const std::string Old = "[Value]\r\nRefOmega0=150.0\r\n";
  WriteBytes(Target, Old);
  ::chmod(Target.c_str(), 0640);
  FailingFileSystem Files(GetParam().Step, GetParam().Error);

  EXPECT_EQ(ReplaceFile(Target, "[Value]\r\nRefOmega0=400.13\r\n; a longer new content\r\n", Files),
            GetParam().Error);

  EXPECT_GE(Files.Calls(), 1);  // the step was reached (a failed replacement still closes)
  EXPECT_EQ(ReadBytes(Target), Old);
  EXPECT_EQ(ModeOf(Target), 0640u);
  EXPECT_EQ(FileNames(Folder), std::set<std::string>{"Lorvanta.ini"});
}

const FailingStep kSteps[] = {{FileStep::OpenForWriting, EACCES}, {FileStep::CreateTemporary, EMFILE},
                              {FileStep::Write, ENOSPC},          {FileStep::Sync, EIO},
                              {FileStep::SetMode, EPERM},         {FileStep::Close, EIO},
                              {FileStep::Rename, EXDEV}};

INSTANTIATE_TEST_SUITE_P(EachStep, FileReplacementFailureTest, ::testing::ValuesIn(kSteps),
                         [](const auto& Info) { return std::string(NameOf(Info.param.Step)); });

TEST_F(FileReplacementTest, FailureCreatesNoFileWhereThereWasNone) {
  // A new file has no old one to open; every later step can fail.
  for (const FailingStep& Failing : kSteps) {
    if (Failing.Step == FileStep::OpenForWriting) continue;
    FailingFileSystem Files(Failing.Step, Failing.Error);
    EXPECT_EQ(ReplaceFile(PathOf("Lorvanta.ini"), "[Value]\r\n", Files), Failing.Error) << NameOf(Failing.Step);
    EXPECT_TRUE(FileNames(Folder).empty()) << NameOf(Failing.Step);
  }
}

TEST_F(FileReplacementTest, ReplacesTheContentAndKeepsThePermissionBits) {
  const std::string Target = PathOf("Lorvanta.ini");
  WriteBytes(Target, "old content that is longer than the new one\n");
  ASSERT_EQ(::chmod(Target.c_str(), 0604), 0);

  ASSERT_EQ(ReplaceFile(Target, "new\r\n"), 0);

  EXPECT_EQ(ReadBytes(Target), "new\r\n");
  EXPECT_EQ(ModeOf(Target), 0604u);
  EXPECT_EQ(FileNames(Folder), std::set<std::string>{"Lorvanta.ini"});
}

TEST_F(FileReplacementTest, NewFileTakesTheUmask) {
  const mode_t Old = ::umask(027);
  const int Error = ReplaceFile(PathOf("Lorvanta.ini"), "");
  ::umask(Old);
  ASSERT_EQ(Error, 0);
  EXPECT_EQ(ModeOf(PathOf("Lorvanta.ini")), 0640u);
}

TEST_F(FileReplacementTest, FollowsASymbolicLinkAndKeepsIt) {
  std::filesystem::create_directory(PathOf("real"));
  const std::string Real = PathOf("real/Lorvanta.ini");
  WriteBytes(Real, "old\n");
  ::chmod(Real.c_str(), 0600);
  std::filesystem::create_symlink("real/Lorvanta.ini", PathOf("Lorvanta.ini"));

  ASSERT_EQ(ReplaceFile(PathOf("Lorvanta.ini"), "new\n"), 0);

  EXPECT_TRUE(std::filesystem::is_symlink(PathOf("Lorvanta.ini")));
  EXPECT_EQ(ReadBytes(Real), "new\n");
  EXPECT_EQ(ModeOf(Real), 0600u);
  EXPECT_EQ(FileNames(PathOf("real")), std::set<std::string>{"Lorvanta.ini"});
  EXPECT_EQ(FileNames(Folder), (std::set<std::string>{"Lorvanta.ini", "real"}));
}

TEST_F(FileReplacementTest, RefusesAFileTheUserMayNotWriteEvenInAWritableFolder) {
  const std::string Target = PathOf("Lorvanta.ini");
  WriteBytes(Target, "old\n");
  FailingFileSystem NotOurs(FileStep::OpenForWriting, EACCES);

  EXPECT_EQ(ReplaceFile(Target, "new\n", NotOurs), EACCES);

  EXPECT_EQ(ReadBytes(Target), "old\n");
  EXPECT_EQ(FileNames(Folder), std::set<std::string>{"Lorvanta.ini"});
}

TEST_F(FileReplacementTest, FileWithoutAnyWriteBitIsReadOnlyEvenForRoot) {
  const std::string Target = PathOf("Lorvanta.ini");
  WriteBytes(Target, "old\n");
  ASSERT_EQ(::chmod(Target.c_str(), 0555), 0);

  EXPECT_EQ(ReplaceFile(Target, "new\n"), EACCES);

  EXPECT_EQ(ReadBytes(Target), "old\n");
  EXPECT_EQ(ModeOf(Target), 0555u);
  EXPECT_EQ(FileNames(Folder), std::set<std::string>{"Lorvanta.ini"});
}

TEST_F(FileReplacementTest, FolderInTheFilesPlaceIsNotReplaced) {
  std::filesystem::create_directory(PathOf("Lorvanta.ini"));
  EXPECT_EQ(ReplaceFile(PathOf("Lorvanta.ini"), "new\n"), EISDIR);
  EXPECT_TRUE(std::filesystem::is_directory(PathOf("Lorvanta.ini")));
}

TEST_F(FileReplacementTest, MissingFolderFails) {
  EXPECT_EQ(ReplaceFile(PathOf("none/Lorvanta.ini"), "new\n"), ENOENT);
}

}  // namespace
}  // namespace lorvanta::test
