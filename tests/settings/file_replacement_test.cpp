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
  int Nth = 1;
};

// Replaced: the file has one name. In place: a second hard link beside it.
struct FailureCase {
  bool InPlace;
  FailingStep Failing;
};

class FileReplacementFailureTest : public TempFolderTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FileReplacementFailureTest, LeavesTheOldFileAndNoTemporaryFile) {
  const std::string Target = PathOf("Lorvanta.ini");
  const std::string Old = "[Value]\r\nRefOmega0=150.0\r\n; an old content longer than the new\r\n";
  WriteBytes(Target, Old);
  ::chmod(Target.c_str(), 0640);
  std::set<std::string> Names{"Lorvanta.ini"};
  if (GetParam().InPlace) {
    ASSERT_EQ(::link(Target.c_str(), PathOf("Link.ini").c_str()), 0);
    Names.insert("Link.ini");
  }
  const FailingStep& Failing = GetParam().Failing;
  FailingFileSystem Files(Failing.Step, Failing.Error, Failing.Nth);

  EXPECT_EQ(ReplaceFile(Target, "[Value]\r\nRefOmega0=400.13\r\n", Files), Failing.Error);

  EXPECT_GE(Files.Calls(), Failing.Nth);  // the step was reached (a failed replacement still closes)
  EXPECT_EQ(ReadBytes(Target), Old);
  EXPECT_EQ(ModeOf(Target), 0640u);
  EXPECT_EQ(FileNames(Folder), Names);
}

const FailingStep kSteps[] = {{FileStep::OpenForWriting, EACCES}, {FileStep::CreateTemporary, EMFILE},
                              {FileStep::Write, ENOSPC},          {FileStep::Sync, EIO},
                              {FileStep::SetMode, EPERM},         {FileStep::Close, EIO},
                              {FileStep::Rename, EXDEV}};

// In place: the recovery copy's steps (created, written, flushed, closed, renamed, its
// folder flushed), then the file's own (reserved, written, cut,
// flushed), after which the old content is put back. The first Close is that of the
// reading of the old content.
const FailingStep kInPlaceSteps[] = {
    {FileStep::OpenForWriting, EACCES}, {FileStep::CreateTemporary, ENOSPC}, {FileStep::Write, ENOSPC},
    {FileStep::Sync, EIO},              {FileStep::Close, EIO, 2},
    {FileStep::Rename, EIO},            {FileStep::Sync, EIO, 2},            {FileStep::Reserve, ENOSPC},
    {FileStep::WriteAt, EIO},           {FileStep::Cut, EIO},                {FileStep::Sync, EIO, 3}};

std::vector<FailureCase> FailureCases() {
  std::vector<FailureCase> Cases;
  for (const FailingStep& Step : kSteps) Cases.push_back({false, Step});
  for (const FailingStep& Step : kInPlaceSteps) Cases.push_back({true, Step});
  return Cases;
}

INSTANTIATE_TEST_SUITE_P(EachStep, FileReplacementFailureTest, ::testing::ValuesIn(FailureCases()),
                         [](const auto& Info) {
                           return std::string(Info.param.InPlace ? "InPlace" : "Replaced") +
                                  NameOf(Info.param.Failing.Step) + std::to_string(Info.param.Failing.Nth);
                         });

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
  int WriteAt(int Fd, const void* Data, std::size_t Size, off_t Offset) override {
    Calls.push_back("write " + KindOf(Fd) + " at " + std::to_string(Offset));
    return FileSystem::WriteAt(Fd, Data, Size, Offset);
  }
  int Reserve(int Fd, off_t Length) override {
    Calls.push_back("reserve " + std::to_string(Length));
    return FileSystem::Reserve(Fd, Length);
  }
  int Truncate(int Fd, off_t Length) override {
    Calls.push_back("cut to " + std::to_string(Length));
    return FileSystem::Truncate(Fd, Length);
  }
  int Remove(const std::string& Path) override {
    Calls.push_back("remove");
    return FileSystem::Remove(Path);
  }
  int Sync(int Fd) override {
    Calls.push_back("sync " + KindOf(Fd));
    return FileSystem::Sync(Fd);
  }
  int Rename(const std::string& From, const std::string& To) override {
    Calls.push_back("rename");
    return FileSystem::Rename(From, To);
  }
  int Lock(int Fd, bool Shared) override {
    Calls.push_back((Shared ? "share " : "lock ") + KindOf(Fd));
    return FileSystem::Lock(Fd, Shared);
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

// In place: the old content is safe in a recovery copy before the file is touched,
// the file is only cut after the new content is in it, and the copy goes once the
// file is on the disk.
TEST_F(FileReplacementTest, InPlaceContentReachesTheDiskAfterTheRecoveryCopy) {
  const std::string Target = PathOf("Lorvanta.ini");
  WriteBytes(Target, "old content\n");
  ASSERT_EQ(::link(Target.c_str(), PathOf("Copy.ini").c_str()), 0);
  RecordingFileSystem Files;
  ASSERT_EQ(ReplaceFile(Target, "new\n", Files), 0);
  EXPECT_EQ(Files.Calls, (std::vector<std::string>{"lock folder", "lock file", "create temporary", "write file",
                                                  "sync file", "rename", "sync folder", "reserve 4",
                                                  "write file at 0", "cut to 4", "sync file", "remove"}));
  EXPECT_EQ(ReadBytes(Target), "new\n");
  EXPECT_EQ(FileNames(Folder), (std::set<std::string>{"Copy.ini", "Lorvanta.ini"}));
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

// A file system that reserves nothing (EOPNOTSUPP), as ext4 for an old block-map file or
// NFS before 4.2; with FullBeyond, a write past that many bytes finds the disk full
// after writing half.
class UnreservingFileSystem final : public FileSystem {
public:
  explicit UnreservingFileSystem(off_t FullBeyond = -1) : full_beyond_(FullBeyond) {}
  int Reserve(int, off_t) override { return EOPNOTSUPP; }
  int WriteAt(int Fd, const void* Data, std::size_t Size, off_t Offset) override {
    if (full_beyond_ < 0 || Offset + static_cast<off_t>(Size) <= full_beyond_) {
      return FileSystem::WriteAt(Fd, Data, Size, Offset);
    }
    FileSystem::WriteAt(Fd, Data, Size / 2, Offset);
    return ENOSPC;
  }

private:
  off_t full_beyond_;
};

struct UnreservedCase {
  const char* Name;
  std::string Old;
  std::string New;
};

class FileReplacementUnreservedTest : public TempFolderTest, public ::testing::WithParamInterface<UnreservedCase> {};

// Without a reservation a longer content claims its new blocks first; the disk full
// there leaves the old content and length.
TEST_P(FileReplacementUnreservedTest, WritesInPlaceAndAFullDiskLeavesTheOldContent) {
  const std::string Target = PathOf("Lorvanta.ini");
  WriteBytes(Target, GetParam().Old);
  ASSERT_EQ(::link(Target.c_str(), PathOf("Link.ini").c_str()), 0);
  UnreservingFileSystem Unreserving;
  ASSERT_EQ(ReplaceFile(Target, GetParam().New, Unreserving), 0);
  EXPECT_EQ(ReadBytes(PathOf("Link.ini")), GetParam().New);

  UnreservingFileSystem Full(static_cast<off_t>(GetParam().New.size()));
  const std::string Longer = GetParam().New + "; more than the disk holds\r\n";
  EXPECT_EQ(ReplaceFile(Target, Longer, Full), ENOSPC);
  EXPECT_EQ(ReadBytes(PathOf("Link.ini")), GetParam().New);
  EXPECT_EQ(FileNames(Folder), (std::set<std::string>{"Link.ini", "Lorvanta.ini"}));
}

INSTANTIATE_TEST_SUITE_P(Lengths, FileReplacementUnreservedTest,
                         ::testing::Values(UnreservedCase{"Longer", "[Value]\r\n", "[Value]\r\nRefValue=4.7\r\n"},
                                           UnreservedCase{"Shorter", "[Value]\r\nRefValue=4.7\r\n", "[Value]\r\n"},
                                           UnreservedCase{"FromEmpty", "", "[File]\r\n"},
                                           UnreservedCase{"ToEmpty", "[File]\r\n", ""}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Every write over the file fails, the first half done, and so does putting the old
// content back: the file is left half written, as a dying disk leaves it.
class DyingFileSystem final : public FileSystem {
public:
  int WriteAt(int Fd, const void* Data, std::size_t Size, off_t Offset) override {
    if (!failed_once_) FileSystem::WriteAt(Fd, Data, Size / 2, Offset);
    failed_once_ = true;
    return EIO;
  }

private:
  bool failed_once_ = false;
};

// The recovery copy outlives a write that could not be undone: readers read it, and
// the next writer puts it back before it writes.
TEST_F(FileReplacementTest, RecoveryCopyServesReadersAndTheNextWriterWhenAWriteCannotBeUndone) {
  const std::string Target = PathOf("Lorvanta.ini");
  const std::string Old = "[Value]\r\nRefOmega0=150.0\r\nRefValue=0.0\r\n";
  WriteBytes(Target, Old);
  ASSERT_EQ(::link(Target.c_str(), PathOf("Link.ini").c_str()), 0);
  DyingFileSystem Dying;

  EXPECT_EQ(ReplaceFile(Target, "[Value]\r\nRefOmega0=400.13\r\nRefValue=4.7\r\n", Dying), EIO);

  EXPECT_NE(ReadBytes(Target), Old);
  EXPECT_EQ(FileNames(Folder).size(), 3u);
  std::string Read;
  EXPECT_EQ(ReadWholeFile(Target, Read), 0);
  EXPECT_EQ(Read, Old);

  FileReplacement Next;
  ASSERT_EQ(Next.Begin(Target), 0);
  std::string Before;
  ASSERT_EQ(Next.ReadOld(Before), 0);
  EXPECT_EQ(Before, Old);
  ASSERT_EQ(Next.Write("[File]\r\n", 8), 0);
  ASSERT_EQ(Next.Commit(), 0);
  EXPECT_EQ(ReadBytes(PathOf("Link.ini")), "[File]\r\n");
  EXPECT_EQ(FileNames(Folder), (std::set<std::string>{"Link.ini", "Lorvanta.ini"}));
}

// A reader that comes during a replacement waits for it and reads the new content.
class FileReplacementReaderTest : public TempFolderTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FileReplacementReaderTest, WaitsForTheWriterAndReadsTheNewContent) {
  const std::string Target = PathOf("Lorvanta.ini");
  WriteBytes(Target, "old content, longer than the new\n");
  if (GetParam()) {
    ASSERT_EQ(::link(Target.c_str(), PathOf("Link.ini").c_str()), 0);
  }
  // The reader is started first: a child made later would hold the writer's lock too.
  int Go[2];
  ASSERT_EQ(::pipe(Go), 0);
  const pid_t Reader = ::fork();
  if (Reader == 0) {
    ::close(Go[1]);
    char Byte;
    if (::read(Go[0], &Byte, 1) != 1) ::_exit(2);
    std::string Content;
    ::_exit(ReadWholeFile(Target, Content) == 0 && Content == "new\n" ? 0 : 1);
  }
  ::close(Go[0]);
  FileReplacement Replacement;
  ASSERT_EQ(Replacement.Begin(Target), 0);
  ASSERT_EQ(Replacement.Write("new\n", 4), 0);
  ASSERT_EQ(::write(Go[1], "r", 1), 1);
  ::usleep(50000);  // the reader is at the lock by now, or is about to be
  ASSERT_EQ(Replacement.Commit(), 0);
  int Status = -1;
  ASSERT_EQ(::waitpid(Reader, &Status, 0), Reader);
  EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
  ::close(Go[1]);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FileReplacementReaderTest, ::testing::Bool(),
                         [](const auto& Info) { return std::string(Info.param ? "InPlace" : "Replaced"); });

// A folder lock held for longer than a store takes: a reader reads the file as it
// stands, a writer gives up and changes nothing.
TEST_F(FileReplacementTest, LockHeldTooLongIsReportedNotWaitedForForever) {
  const std::string Target = PathOf("Lorvanta.ini");
  WriteBytes(Target, "old\n");
  const int Held = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(::flock(Held, LOCK_EX), 0);
  const auto Start = [](const auto& Body) {
    const pid_t Child = ::fork();
    if (Child == 0) ::_exit(Body());
    return Child;
  };
  // Both at once, each waiting FileSystem::kLockWait.
  const pid_t Reader = Start([&] {
    std::string Content;
    return ReadWholeFile(Target, Content) == EWOULDBLOCK && Content == "old\n" ? 0 : 1;
  });
  const pid_t Writer = Start([&] { return ReplaceFile(Target, "new\n") == EWOULDBLOCK ? 0 : 1; });
  for (const pid_t Child : {Reader, Writer}) {
    int Status = -1;
    ASSERT_EQ(::waitpid(Child, &Status, 0), Child);
    EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << (Child == Reader ? "reader " : "writer ") << Status;
  }
  ::close(Held);
  EXPECT_EQ(ReadBytes(Target), "old\n");
  EXPECT_EQ(FileNames(Folder), std::set<std::string>{"Lorvanta.ini"});
}

}  // namespace
}  // namespace lorvanta::test
