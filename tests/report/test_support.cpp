/*
 * Implements the helpers the report tests share: a temporary folder under /tmp, an 8 KiB tmpfs
 * that can be filled, whole-file reads and writes, hex parsing, running code in a forked child,
 * and FailingFileSystem, which passes every call through to FileSystem except the one chosen call
 * of the chosen step.
 */
#include "test_support.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace lorvanta::testing {

TemporaryFolder::TemporaryFolder() {
  std::string Template = "/tmp/lorvanta-report-XXXXXX";
  // mkdtemp replaces the XXXXXX in Template's own buffer, so Template holds the created path
  // afterwards.
  if (::mkdtemp(Template.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  // Open to every user, so that a test may go on as an unprivileged one.
  ::chmod(Template.c_str(), 0777);
  path_ = Template;
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code Ignored;
  // The error_code overload is used so a failed removal cannot throw from a destructor.
  std::filesystem::remove_all(path_, Ignored);
}

std::vector<std::string> TemporaryFolder::Names() const {
  std::vector<std::string> Names;
  for (const auto& Entry : std::filesystem::directory_iterator(path_)) Names.push_back(Entry.path().filename());
  // Sorted because directory order is unspecified; tests compare against fixed lists.
  std::sort(Names.begin(), Names.end());
  return Names;
}

TinyDisk::TinyDisk() {
  // The && means mounting is tried only as root; mounted_ stays false otherwise.
  mounted_ = ::geteuid() == 0 && ::mount("none", folder_.Path().c_str(), "tmpfs", 0, "size=8k,mode=0777") == 0;
}

TinyDisk::~TinyDisk() {
  // MNT_DETACH detaches even while a file on the disk is still open.
  if (mounted_) ::umount2(folder_.Path().c_str(), MNT_DETACH);
}

void TinyDisk::Fill() const {
  const int Fd = ::open((folder_ / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const std::string Zeros(512, '\0');
  // Writes 512-byte blocks until a write fails or writes nothing.
  while (::write(Fd, Zeros.data(), Zeros.size()) > 0) {
  }
  // A page may be left partly free: fill it byte by byte.
  while (::write(Fd, Zeros.data(), 1) > 0) {
  }
  ::close(Fd);
}

bool FileExists(const std::string& Path) { return ::access(Path.c_str(), F_OK) == 0; }

std::string ReadWholeFile(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

// chmod runs after the stream is closed, so the mode is exact regardless of umask and also applies
// to a file that already existed.
void WriteWholeFile(const std::string& Path, const std::string& Bytes, mode_t Mode) {
  { std::ofstream(Path, std::ios::binary | std::ios::trunc) << Bytes; }
  ::chmod(Path.c_str(), Mode);
}

// Reads whitespace-separated hex values until a token is not hex; each value is cast to one byte.
std::string FromHex(const std::string& Hex) {
  std::istringstream In(Hex);
  std::string Bytes;
  unsigned Byte = 0;
  while (In >> std::hex >> Byte) Bytes.push_back(static_cast<char>(Byte));
  return Bytes;
}

std::string InChildProcess(const std::function<std::string()>& Body) {
  int Pipe[2];
  if (::pipe(Pipe) != 0) throw std::runtime_error("pipe failed");
  const pid_t Child = ::fork();
  // In the child: Body's result, or an exception's text, goes to the pipe, then _exit skips the
  // atexit handlers and static destructors the parent also owns.
  if (Child == 0) {
    ::close(Pipe[0]);
    std::string Result;
    try {
      Result = Body();
    } catch (const std::exception& Error) {
      Result = std::string("unexpected exception: ") + Error.what();
    }
    [[maybe_unused]] const auto Written = ::write(Pipe[1], Result.data(), Result.size());
    ::_exit(0);
  }
  ::close(Pipe[1]);
  std::string Result;
  char Chunk[256];
  // Reads until end of file, which comes once the child exits and its write end closes; the parent
  // closed its own write end for this reason.
  for (ssize_t Got; (Got = ::read(Pipe[0], Chunk, sizeof Chunk)) > 0;) Result.append(Chunk, static_cast<std::size_t>(Got));
  ::close(Pipe[0]);
  int Status = 0;
  ::waitpid(Child, &Status, 0);
  // A child killed by a signal wrote nothing or part of its result, so the signal number is
  // appended to tell this apart.
  if (!WIFEXITED(Status)) Result += "[child ended by signal " + std::to_string(WTERMSIG(Status)) + "]";
  return Result;
}

// calls_ counts only calls of the chosen step, thanks to &&; with Nth 2 the first such call passes
// (calls_ 1), the second fails, later ones pass again. Step::None matches no call.
bool FailingFileSystem::Fails(Step Called) { return Called == step_ && ++calls_ == nth_; }

int FailingFileSystem::CreateTemporary(const std::string& Prefix, std::string& Path, int& Fd) {
  return Fails(Step::CreateTemporary) ? errno_ : FileSystem::CreateTemporary(Prefix, Path, Fd);
}
int FailingFileSystem::Open(const std::string& Path, int Flags, mode_t Mode, int& Fd) {
  return Fails(Step::Open) ? errno_ : FileSystem::Open(Path, Flags, Mode, Fd);
}
int FailingFileSystem::Write(int Fd, const void* Data, std::size_t Size) {
  // Every size is recorded, including that of a write made to fail; Written gets only bytes the
  // real write accepted.
  WriteSizes.push_back(Size);
  if (Fails(Step::Write)) return errno_;
  const int Error = FileSystem::Write(Fd, Data, Size);
  if (Error == 0) Written.append(static_cast<const char*>(Data), Size);
  return Error;
}
int FailingFileSystem::Sync(int Fd) { return Fails(Step::Sync) ? errno_ : FileSystem::Sync(Fd); }
int FailingFileSystem::SetMode(int Fd, mode_t Mode) {
  return Fails(Step::SetMode) ? errno_ : FileSystem::SetMode(Fd, Mode);
}
int FailingFileSystem::Close(int Fd) {
  // A close that fails has still let the descriptor go.
  const int Error = FileSystem::Close(Fd);
  return Fails(Step::Close) ? errno_ : Error;
}
int FailingFileSystem::Rename(const std::string& From, const std::string& To) {
  return Fails(Step::Rename) ? errno_ : FileSystem::Rename(From, To);
}

}  // namespace lorvanta::testing
