#pragma once
// Folders, files and file systems for the report's tests.

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/files/file_system.h"

namespace lorvanta::testing {

// A fresh folder under /tmp, removed with everything in it at the end of the test.
class TemporaryFolder {
public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& Name) const { return path_ + "/" + Name; }
  // The names in the folder, sorted.
  std::vector<std::string> Names() const;

private:
  std::string path_;
};

// A tmpfs of 8 KiB mounted on a new folder, unmounted at the end; Mounted() is false
// where the test may not mount (not root).
class TinyDisk {
public:
  TinyDisk();
  ~TinyDisk();
  bool Mounted() const { return mounted_; }
  const std::string& Path() const { return folder_.Path(); }
  std::string operator/(const std::string& Name) const { return folder_ / Name; }
  // Fills the free space with a file of zeros, so that the next block written fails.
  void Fill() const;

private:
  TemporaryFolder folder_;
  bool mounted_ = false;
};

bool FileExists(const std::string& Path);
std::string ReadWholeFile(const std::string& Path);
void WriteWholeFile(const std::string& Path, const std::string& Bytes, mode_t Mode = 0644);
// An ASCII text as UTF-16.
inline std::u16string Utf16(const std::string& Ascii) { return {Ascii.begin(), Ascii.end()}; }
// "41 42 0D 0A" -> "AB\r\n"
std::string FromHex(const std::string& Hex);

// Runs Body in a child process and returns what it wrote to the pipe Result, so that a
// test can change what belongs to the whole process (its descriptors, its user).
std::string InChildProcess(const std::function<std::string()>& Body);

// The real file system, with one call failing: the Nth call (counted from 1) of the
// chosen kind returns Errno. Every Write's size is recorded.
class FailingFileSystem final : public FileSystem {
public:
  enum class Step { None, CreateTemporary, Open, Write, Sync, SetMode, Close, Rename };
  FailingFileSystem(Step FailingStep = Step::None, int Errno = 0, int Nth = 1)
      : step_(FailingStep), errno_(Errno), nth_(Nth) {}

  std::vector<std::size_t> WriteSizes;
  // The bytes of every write that succeeded, in order.
  std::string Written;

  int CreateTemporary(const std::string& Prefix, std::string& Path, int& Fd) override;
  int Open(const std::string& Path, int Flags, mode_t Mode, int& Fd) override;
  int Write(int Fd, const void* Data, std::size_t Size) override;
  int Sync(int Fd) override;
  int SetMode(int Fd, mode_t Mode) override;
  int Close(int Fd) override;
  int Rename(const std::string& From, const std::string& To) override;

private:
  bool Fails(Step Called);
  Step step_;
  int errno_;
  int nth_;
  int calls_ = 0;
};

}  // namespace lorvanta::testing
