#pragma once
// What the file tests share: a fresh folder per test, whole-file reads and writes, and
// a file system that fails one chosen step.

#include <gtest/gtest.h>

#include <fcntl.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "platform/file_system.h"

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
// the opening of the old file before it is replaced or written in place.
enum class FileStep { OpenForWriting, CreateTemporary, Write, Sync, SetMode, Close, Rename };

inline const char* NameOf(FileStep Step) {
  switch (Step) {
    case FileStep::OpenForWriting: return "OpenForWriting";
    case FileStep::CreateTemporary: return "CreateTemporary";
    case FileStep::Write: return "Write";
    case FileStep::Sync: return "Sync";
    case FileStep::SetMode: return "SetMode";
    case FileStep::Close: return "Close";
    case FileStep::Rename: return "Rename";
  }
  return "?";
}

// The real file system, but the Nth call of one step fails with Error. A failing Write
// writes half its bytes first, as a disk that fills up does; a failing Close does close.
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
