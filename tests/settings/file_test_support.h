#pragma once
// What the file tests share: a fresh folder per test, whole-file reads and writes, and
// a file system that fails one chosen step.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <grp.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>

#include "platform/files/file_system.h"

namespace lorvanta::test {

inline std::string ReadBytes(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& Path, const std::string& Bytes) {
  std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
  Out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
  ASSERT_TRUE(Out.good()) << Path;
}

inline std::set<std::string> FileNames(const std::string& Folder) {
  std::set<std::string> Names;
  for (const auto& Entry : std::filesystem::directory_iterator(Folder)) Names.insert(Entry.path().filename());
  return Names;
}

inline struct stat StatusOf(const std::string& Path) {
  struct stat Info {};
  EXPECT_EQ(::lstat(Path.c_str(), &Info), 0) << Path;
  return Info;
}

// The unprivileged user the tests run as where root's rights would hide a refusal.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

// Runs Body in a child process, as the user nobody when AsNobody (the test runs as
// root then), and gives its exit status; 255 when the child could not become nobody,
// 254 when it was ended by a signal.
inline int InChild(bool AsNobody, const std::function<int()>& Body) {
  const pid_t Child = ::fork();
  if (Child == 0) {
    if (AsNobody && (::setgroups(0, nullptr) != 0 || ::setresgid(kNoGroup, kNoGroup, kNoGroup) != 0 ||
                     ::setresuid(kNobody, kNobody, kNobody) != 0)) {
      ::_exit(255);
    }
    ::_exit(Body());
  }
  int Status = 0;
  if (Child < 0 || ::waitpid(Child, &Status, 0) != Child) return -1;
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : 254;
}

// A copy of /bin/sleep at Path, running until destroyed: the kernel refuses to open a
// running program's file for writing (ETXTBSY).
class RunningProgram {
public:
  explicit RunningProgram(const std::string& Path) {
    std::filesystem::copy_file("/bin/sleep", Path);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::execl(Path.c_str(), Path.c_str(), "600", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Running once its executable is the copy.
    const std::string Exe = "/proc/" + std::to_string(pid_) + "/exe";
    std::error_code Ignored;
    while (std::filesystem::read_symlink(Exe, Ignored) != Path) {
      int Status = 0;
      if (::waitpid(pid_, &Status, WNOHANG) != 0) {
        pid_ = -1;
        break;
      }
      ::sched_yield();
    }
  }
  ~RunningProgram() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;
  bool Running() const { return pid_ > 0; }

private:
  pid_t pid_ = -1;
};

// A new empty folder for each test, removed afterwards.
class TempFolderTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string Template = (std::filesystem::temp_directory_path() / "lorvanta-settings-XXXXXX").string();
    ASSERT_NE(::mkdtemp(Template.data()), nullptr);
    Folder = Template;
  }
  void TearDown() override {
    std::filesystem::permissions(Folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
    std::filesystem::remove_all(Folder);
  }
  std::string PathOf(const std::string& Name) const { return Folder + "/" + Name; }
  std::string Folder;
};

// The steps of writing a file that FailingFileSystem can make fail. OpenForWriting is
// the opening of the old file before it is replaced or written in place; Write is
// writing a new file, WriteAt writing over a file in place.
enum class FileStep { OpenForWriting, CreateTemporary, Write, Sync, SetMode, Close, Rename, Reserve, WriteAt, Cut };

inline const char* NameOf(FileStep Step) {
  switch (Step) {
    case FileStep::OpenForWriting: return "OpenForWriting";
    case FileStep::CreateTemporary: return "CreateTemporary";
    case FileStep::Write: return "Write";
    case FileStep::Sync: return "Sync";
    case FileStep::SetMode: return "SetMode";
    case FileStep::Close: return "Close";
    case FileStep::Rename: return "Rename";
    case FileStep::Reserve: return "Reserve";
    case FileStep::WriteAt: return "WriteAt";
    case FileStep::Cut: return "Cut";
  }
  return "?";
}

// The real file system, but the Nth call of one step fails with Error. A failing Write
// or WriteAt writes half its bytes first, as a disk that fills up does; a failing Close
// does close.
class FailingFileSystem final : public FileSystem {
public:
  FailingFileSystem(FileStep Step, int Error, int Nth = 1) : step_(Step), error_(Error), nth_(Nth) {}

  int CreateTemporary(const std::string& Prefix, std::string& Path, int& Fd) override {
    return Fails(FileStep::CreateTemporary) ? error_ : FileSystem::CreateTemporary(Prefix, Path, Fd);
  }
  int Open(const std::string& Path, int Flags, mode_t Mode, int& Fd) override {
    const bool ForWriting = (Flags & O_ACCMODE) != O_RDONLY;
    return ForWriting && Fails(FileStep::OpenForWriting) ? error_ : FileSystem::Open(Path, Flags, Mode, Fd);
  }
  int Write(int Fd, const void* Data, std::size_t Size) override {
    if (!Fails(FileStep::Write)) return FileSystem::Write(Fd, Data, Size);
    FileSystem::Write(Fd, Data, Size / 2);
    return error_;
  }
  int WriteAt(int Fd, const void* Data, std::size_t Size, off_t Offset) override {
    if (!Fails(FileStep::WriteAt)) return FileSystem::WriteAt(Fd, Data, Size, Offset);
    FileSystem::WriteAt(Fd, Data, Size / 2, Offset);
    return error_;
  }
  int Reserve(int Fd, off_t Length) override {
    return Fails(FileStep::Reserve) ? error_ : FileSystem::Reserve(Fd, Length);
  }
  int Truncate(int Fd, off_t Length) override {
    return Fails(FileStep::Cut) ? error_ : FileSystem::Truncate(Fd, Length);
  }
  int Sync(int Fd) override { return Fails(FileStep::Sync) ? error_ : FileSystem::Sync(Fd); }
  int SetMode(int Fd, mode_t Mode) override { return Fails(FileStep::SetMode) ? error_ : FileSystem::SetMode(Fd, Mode); }
  int Close(int Fd) override {
    const int Closed = FileSystem::Close(Fd);
    return Fails(FileStep::Close) ? error_ : Closed;
  }
  int Rename(const std::string& From, const std::string& To) override {
    return Fails(FileStep::Rename) ? error_ : FileSystem::Rename(From, To);
  }

  // How many calls of the chosen step there were.
  int Calls() const { return calls_; }

private:
  bool Fails(FileStep Step) { return Step == step_ && ++calls_ == nth_; }
  FileStep step_;
  int error_;
  int nth_;
  int calls_ = 0;
};

}  // namespace lorvanta::test
