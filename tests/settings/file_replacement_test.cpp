// Whole-file replacement: a failure at any step leaves the old file exactly as it was
// and no temporary file; a success keeps links, owner and permission bits, reaches the
// disk in the right order, and writes in place what a replacement would split or take
// from its owner.

#include "platform/files/file_replacement.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <sys/file.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "file_test_support.h"

namespace lorvanta::test {
namespace {

mode_t ModeOf(const std::string& Path) {
  struct stat Info {};
  EXPECT_EQ(::stat(Path.c_str(), &Info), 0) << Path;
  return Info.st_mode & 07777;
}

// The whole replacement in one call: 0 or the errno value of the first failing step.
int ReplaceFile(const std::string& Path, std::string_view Content, FileSystem& Files = FileSystem::System()) {
  FileReplacement Replacement(Files);
  int Error = Replacement.Begin(Path);
  if (Error == 0) Error = Replacement.Write(Content.data(), Content.size());
  if (Error == 0) Error = Replacement.Commit();
  return Error;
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


// Symbolic links, each made as (link, text); "@" in a text stands for the test's folder.
struct LinkCase {
  const char* Name;
  std::vector<std::pair<std::string, std::string>> Links;
  // The file the last link names, under the folder "real", and whether it exists.
  std::string Real;
  bool Exists;
};

class FileReplacementLinkTest : public TempFolderTest, public ::testing::WithParamInterface<LinkCase> {
protected:
  std::string Expand(std::string Text) const {
    if (const auto At = Text.find('@'); At != std::string::npos) Text.replace(At, 1, Folder);
    return Text;
  }
};

TEST_P(FileReplacementLinkTest, TheLinksStayAndTheFileTheyNameGetsTheContent) {
  std::filesystem::create_directory(PathOf("real"));
  const std::string Real = PathOf("real/" + GetParam().Real);
  if (GetParam().Exists) {
    WriteBytes(Real, "old content, longer than the new\n");
    ASSERT_EQ(::chmod(Real.c_str(), 0604), 0);
  }
  std::set<std::string> Names{"real"};
  for (const auto& [Link, Text] : GetParam().Links) {
    std::filesystem::create_symlink(Expand(Text), PathOf(Link));
    Names.insert(Link);
  }

  ASSERT_EQ(ReplaceFile(PathOf(GetParam().Links.front().first), "new\r\n"), 0);

  for (const auto& [Link, Text] : GetParam().Links) {
    ASSERT_TRUE(std::filesystem::is_symlink(PathOf(Link))) << Link;
    EXPECT_EQ(std::filesystem::read_symlink(PathOf(Link)).string(), Expand(Text)) << Link;
  }
  EXPECT_EQ(ReadBytes(Real), "new\r\n");
  if (GetParam().Exists) {
    EXPECT_EQ(ModeOf(Real), 0604u);
  }
  EXPECT_EQ(FileNames(Folder), Names);
  EXPECT_EQ(FileNames(PathOf("real")), std::set<std::string>{GetParam().Real});
}

INSTANTIATE_TEST_SUITE_P(
    Links, FileReplacementLinkTest,
    ::testing::Values(LinkCase{"ToAFile", {{"Lorvanta.ini", "real/Lorvanta.ini"}}, "Lorvanta.ini", true},
                      LinkCase{"Dangling", {{"Lorvanta.ini", "real/Lorvanta.ini"}}, "Lorvanta.ini", false},
                      LinkCase{"Absolute", {{"Lorvanta.ini", "@/real/Shift.txt"}}, "Shift.txt", true},
                      LinkCase{"Chain",
                               {{"Lorvanta.ini", "a.ini"}, {"a.ini", "@/b.ini"}, {"b.ini", "real/../real/c.ini"}},
                               "c.ini", true},
                      LinkCase{"DanglingChain", {{"Lorvanta.ini", "a.ini"}, {"a.ini", "real/c.ini"}}, "c.ini", false}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(FileReplacementTest, LinkToItselfFails) {
  std::filesystem::create_symlink("Lorvanta.ini", PathOf("Lorvanta.ini"));
  EXPECT_EQ(ReplaceFile(PathOf("Lorvanta.ini"), "new\n"), ELOOP);
  EXPECT_EQ(FileNames(Folder), std::set<std::string>{"Lorvanta.ini"});
}

TEST_F(FileReplacementTest, HardLinkedFileIsWrittenInPlaceForEveryName) {
  std::filesystem::create_directory(PathOf("other"));
  const std::string Target = PathOf("Lorvanta.ini");
  WriteBytes(Target, "old content, longer than the new\n");
  ASSERT_EQ(::link(Target.c_str(), PathOf("other/Copy.ini").c_str()), 0);
  const ino_t Inode = StatusOf(Target).st_ino;

  ASSERT_EQ(ReplaceFile(Target, "new\r\n"), 0);

  EXPECT_EQ(ReadBytes(Target), "new\r\n");
  EXPECT_EQ(ReadBytes(PathOf("other/Copy.ini")), "new\r\n");
  EXPECT_EQ(StatusOf(Target).st_ino, Inode);
  EXPECT_EQ(StatusOf(Target).st_nlink, 2u);
  EXPECT_EQ(FileNames(Folder), (std::set<std::string>{"Lorvanta.ini", "other"}));
}

// The folder refuses a new file, but the file may be written: written in place, and
// a failure before the first write leaves it as it was.
TEST_F(FileReplacementTest, FileInAFolderThatRefusesANewFileIsWrittenInPlace) {
  const std::string Target = PathOf("Lorvanta.ini");
  WriteBytes(Target, "old content, longer than the new\n");
  const ino_t Inode = StatusOf(Target).st_ino;
  FailingFileSystem Refusing(FileStep::CreateTemporary, EACCES);

  ASSERT_EQ(ReplaceFile(Target, "new\r\n", Refusing), 0);

  EXPECT_EQ(ReadBytes(Target), "new\r\n");
  EXPECT_EQ(StatusOf(Target).st_ino, Inode);
  EXPECT_EQ(FileNames(Folder), std::set<std::string>{"Lorvanta.ini"});

  FileReplacement Abandoned(Refusing);
  ASSERT_EQ(Abandoned.Begin(Target), 0);
  Abandoned.Abandon();
  EXPECT_EQ(ReadBytes(Target), "new\r\n");
}

// Run as root, the real refusals: the user nobody in root's folder.
class FileReplacementAsNobodyTest : public TempFolderTest {
protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to act as the user nobody";
    TempFolderTest::SetUp();
  }
};

TEST_F(FileReplacementAsNobodyTest, WritableFileInRootsFolderIsWrittenInPlace) {
  ASSERT_EQ(::chmod(Folder.c_str(), 0755), 0);
  const std::string Target = PathOf("Lorvanta.ini");
  WriteBytes(Target, "old content, longer than the new\n");
  ASSERT_EQ(::chmod(Target.c_str(), 0666), 0);
  const ino_t Inode = StatusOf(Target).st_ino;

  EXPECT_EQ(InChild(true, [&] { return ReplaceFile(Target, "new\r\n"); }), 0);
  EXPECT_EQ(InChild(true, [&] { return ReplaceFile(PathOf("New.ini"), "new\r\n"); }), EACCES);

  EXPECT_EQ(ReadBytes(Target), "new\r\n");
  EXPECT_EQ(StatusOf(Target).st_ino, Inode);
  EXPECT_EQ(StatusOf(Target).st_uid, 0u);
  EXPECT_EQ(FileNames(Folder), std::set<std::string>{"Lorvanta.ini"});
}

// A folder nobody may write but not read: no lock to take, but the file is replaced
// and made all the same.
TEST_F(FileReplacementAsNobodyTest, FolderTheUserMayNotReadIsWrittenWithoutTheLock) {
  ASSERT_EQ(::chmod(Folder.c_str(), 0733), 0);
  const std::string Target = PathOf("Lorvanta.ini");
  WriteBytes(Target, "old\n");
  ASSERT_EQ(::chown(Target.c_str(), kNobody, kNoGroup), 0);

  EXPECT_EQ(InChild(true, [&] { return ReplaceFile(Target, "new\n"); }), 0);
  EXPECT_EQ(InChild(true, [&] { return ReplaceFile(PathOf("New.ini"), "made\n"); }), 0);

  EXPECT_EQ(ReadBytes(Target), "new\n");
  EXPECT_EQ(ReadBytes(PathOf("New.ini")), "made\n");
  EXPECT_EQ(FileNames(Folder), (std::set<std::string>{"Lorvanta.ini", "New.ini"}));
}

TEST_F(FileReplacementAsNobodyTest, FileKeepsItsOwnerGroupAndModeSoItsOwnerCanStoreAgain) {
  ASSERT_EQ(::chmod(Folder.c_str(), 0777), 0);
  const std::string Target = PathOf("Lorvanta.ini");
  WriteBytes(Target, "nobody's\n");
  ASSERT_EQ(::chown(Target.c_str(), kNobody, kNoGroup), 0);
  ASSERT_EQ(::chmod(Target.c_str(), 0640), 0);
  const ino_t Inode = StatusOf(Target).st_ino;

  ASSERT_EQ(ReplaceFile(Target, "root's\n"), 0);

  EXPECT_NE(StatusOf(Target).st_ino, Inode);  // replaced, not written in place
  EXPECT_EQ(StatusOf(Target).st_uid, kNobody);
  EXPECT_EQ(StatusOf(Target).st_gid, kNoGroup);
  EXPECT_EQ(ModeOf(Target), 0640u);
  EXPECT_EQ(InChild(true, [&] { return ReplaceFile(Target, "nobody's again\n"); }), 0);
  EXPECT_EQ(ReadBytes(Target), "nobody's again\n");
  EXPECT_EQ(StatusOf(Target).st_uid, kNobody);
  EXPECT_EQ(FileNames(Folder), std::set<std::string>{"Lorvanta.ini"});
}

// nobody may write root's file but not give a new one root's name: written in place.
TEST_F(FileReplacementAsNobodyTest, SomeoneElsesFileStaysTheirs) {
  ASSERT_EQ(::chmod(Folder.c_str(), 0777), 0);
  const std::string Target = PathOf("Lorvanta.ini");
  WriteBytes(Target, "root's\n");
  ASSERT_EQ(::chmod(Target.c_str(), 0666), 0);
  const ino_t Inode = StatusOf(Target).st_ino;

  EXPECT_EQ(InChild(true, [&] { return ReplaceFile(Target, "nobody's\n"); }), 0);

  EXPECT_EQ(ReadBytes(Target), "nobody's\n");
  EXPECT_EQ(StatusOf(Target).st_ino, Inode);
  EXPECT_EQ(StatusOf(Target).st_uid, 0u);
  EXPECT_EQ(ModeOf(Target), 0666u);
  EXPECT_EQ(FileNames(Folder), std::set<std::string>{"Lorvanta.ini"});
}

TEST_F(FileReplacementTest, RunningProgramIsNotReplaced) {
  const std::string Program = PathOf("lorvanta");
  const RunningProgram Running(Program);
  ASSERT_TRUE(Running.Running());
  const std::string Before = ReadBytes(Program);

  EXPECT_EQ(ReplaceFile(Program, "a report\r\n"), ETXTBSY);

  EXPECT_EQ(ReadBytes(Program), Before);
  EXPECT_EQ(FileNames(Folder), std::set<std::string>{"lorvanta"});
}

// Names up to the folder's limit of 255 bytes: 83 Japanese characters are 249 bytes.
class FileReplacementLongNameTest : public TempFolderTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(FileReplacementLongNameTest, IsReplacedAndCreated) {
  const std::string Target = PathOf(GetParam());
  ASSERT_EQ(ReplaceFile(Target, "first\n"), 0);
  ASSERT_EQ(ReplaceFile(Target, "second\n"), 0);
  EXPECT_EQ(ReadBytes(Target), "second\n");
  EXPECT_EQ(FileNames(Folder), std::set<std::string>{GetParam()});
}

std::string Japanese83() {
  std::string Name;
  for (int I = 0; I < 83; ++I) Name += "測";
  return Name;
}

INSTANTIATE_TEST_SUITE_P(Names, FileReplacementLongNameTest,
                         ::testing::Values(std::string(255, 'n'), std::string(250, 'n') + ".ini", Japanese83(), "a"),
                         [](const auto& Info) { return "Bytes" + std::to_string(Info.param.size()); });

// The system calls in order, each with what it was called on.
class RecordingFileSystem final : public FileSystem {
public:
  std::vector<std::string> Calls;

  int CreateTemporary(const std::string& Prefix, std::string& Path, int& Fd) override {
    const int Error = FileSystem::CreateTemporary(Prefix, Path, Fd);
    Calls.push_back("create temporary");
    return Error;
  }
  int Write(int Fd, const void* Data, std::size_t Size) override {
    Calls.push_back("write " + KindOf(Fd));
    return FileSystem::Write(Fd, Data, Size);
  }
  int Sync(int Fd) override {
    Calls.push_back("sync " + KindOf(Fd));
    return FileSystem::Sync(Fd);
  }
  int Rename(const std::string& From, const std::string& To) override {
    Calls.push_back("rename");
    return FileSystem::Rename(From, To);
  }
  int Lock(int Fd) override {
    Calls.push_back("lock " + KindOf(Fd));
    return FileSystem::Lock(Fd);
  }

private:
  static std::string KindOf(int Fd) {
    struct stat Info {};
    ::fstat(Fd, &Info);
    return S_ISDIR(Info.st_mode) ? "folder" : "file";
  }
};

TEST_F(FileReplacementTest, ContentReachesTheDiskBeforeTheRenameAndTheRenameAfterIt) {
  const std::string Target = PathOf("Lorvanta.ini");
  WriteBytes(Target, "old\n");
  RecordingFileSystem Files;
  ASSERT_EQ(ReplaceFile(Target, "new\n", Files), 0);
  EXPECT_EQ(Files.Calls, (std::vector<std::string>{"lock folder", "create temporary", "write file", "sync file",
                                                  "rename", "sync folder"}));
}

TEST_F(FileReplacementTest, InPlaceContentReachesTheDisk) {
  const std::string Target = PathOf("Lorvanta.ini");
  WriteBytes(Target, "old\n");
  ASSERT_EQ(::link(Target.c_str(), PathOf("Copy.ini").c_str()), 0);
  RecordingFileSystem Files;
  ASSERT_EQ(ReplaceFile(Target, "new\n", Files), 0);
  EXPECT_EQ(Files.Calls, (std::vector<std::string>{"lock folder", "lock file", "write file", "sync file"}));
}

// From Begin to Commit no other writer may lock the folder.
TEST_F(FileReplacementTest, FolderIsLockedFromBeginToCommit) {
  const std::string Target = PathOf("Lorvanta.ini");
  const auto OthersMayLock = [&] {
    return InChild(false, [&] {
      const int Fd = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY);
      return ::flock(Fd, LOCK_EX | LOCK_NB) == 0 ? 1 : 0;
    });
  };
  FileReplacement Replacement;
  ASSERT_EQ(Replacement.Begin(Target), 0);
  EXPECT_EQ(OthersMayLock(), 0);
  ASSERT_EQ(Replacement.Write("new\n", 4), 0);
  EXPECT_EQ(OthersMayLock(), 0);
  ASSERT_EQ(Replacement.Commit(), 0);
  EXPECT_EQ(OthersMayLock(), 1);
  ASSERT_EQ(Replacement.Begin(Target), 0);
  Replacement.Abandon();
  EXPECT_EQ(OthersMayLock(), 1);
}

}  // namespace
}  // namespace lorvanta::test
