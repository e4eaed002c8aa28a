/*
 * Implements the real FileSystem by wrapping one POSIX call per method and turning a failure into
 * the errno value it left, or 0 on success. Descriptors made by CreateTemporary and Open always
 * carry O_CLOEXEC. Write, WriteAt, Read and Reserve retry after EINTR, and the writes loop over
 * partial results until every byte is out. Lock polls a non-blocking flock until a deadline
 * instead of blocking. System hands every caller the same instance.
 */
#include "platform/files/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>
#include <string_view>
#include <vector>

namespace lorvanta {

// The instance is built on the first call and shared by every caller after it.
FileSystem& FileSystem::System() {
  static FileSystem Real;
  return Real;
}

int FileSystem::CreateTemporary(const std::string& Prefix, std::string& Path, int& Fd) {
  // mkostemp needs a writable, NUL-terminated buffer ending in six "X" and overwrites them in
  // place, so a string literal or c_str() will not do. For example, Prefix "/tmp/p." gives
  // "/tmp/p.XXXXXX", and those six characters are then replaced. Path changes only on success.
  std::vector<char> Template(Prefix.begin(), Prefix.end());
  for (char C : std::string_view("XXXXXX")) Template.push_back(C);
  Template.push_back('\0');
  Fd = ::mkostemp(Template.data(), O_CLOEXEC);
  if (Fd < 0) return errno;
  Path.assign(Template.data());
  return 0;
}

int FileSystem::Open(const std::string& Path, int Flags, mode_t Mode, int& Fd) {
  // O_CLOEXEC is added to whatever the caller passes, so the descriptor does not pass on to
  // programs started with exec.
  Fd = ::open(Path.c_str(), Flags | O_CLOEXEC, Mode);
  return Fd < 0 ? errno : 0;
}

int FileSystem::Lock(int Fd, bool Shared) {
  // Asked for again and again rather than waited for, since flock(2) has no time limit:
  // first every millisecond, as the stores this waits for take a few, then less often.
  const auto Deadline = std::chrono::steady_clock::now() + kLockWait;
  // Pauses run 1, 2, 4, 8, 16 and 32 ms, which is 63 ms in all, then 50 ms each. A 5 s wait
  // therefore makes about a hundred tries. The last try can come up to one pause after the
  // deadline.
  auto Pause = std::chrono::milliseconds(1);
  while (::flock(Fd, (Shared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    // Only EWOULDBLOCK means another holder. Any other error, such as a bad descriptor, returns at
    // once without waiting.
    if (errno != EWOULDBLOCK) return errno;
    if (std::chrono::steady_clock::now() >= Deadline) return EWOULDBLOCK;
    std::this_thread::sleep_for(Pause);
    Pause = std::min(Pause * 2, std::chrono::milliseconds(50));
  }
  return 0;
}

int FileSystem::Write(int Fd, const void* Data, std::size_t Size) {
  const char* Bytes = static_cast<const char*>(Data);
  while (Size > 0) {
    // write(2) may take fewer bytes than asked, so the loop advances past what it took. A Size of
    // 0 makes no call at all.
    const ssize_t Written = ::write(Fd, Bytes, Size);
    if (Written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    Bytes += Written;
    Size -= static_cast<std::size_t>(Written);
  }
  return 0;
}

int FileSystem::WriteAt(int Fd, const void* Data, std::size_t Size, off_t Offset) {
  const char* Bytes = static_cast<const char*>(Data);
  while (Size > 0) {
    const ssize_t Written = ::pwrite(Fd, Bytes, Size, Offset);
    if (Written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    Bytes += Written;
    Size -= static_cast<std::size_t>(Written);
    Offset += Written;
  }
  return 0;
}

int FileSystem::Read(int Fd, std::string& Content) {
  Content.clear();
  char Buffer[65536];
  for (off_t Offset = 0;;) {
    // pread from offset 0 reads the whole file wherever the descriptor's offset stands, and leaves
    // that offset alone. After EINTR the same offset is read again. A result of 0 marks the end.
    const ssize_t Got = ::pread(Fd, Buffer, sizeof Buffer, Offset);
    if (Got < 0 && errno == EINTR) continue;
    if (Got < 0) return errno;
    if (Got == 0) return 0;
    Content.append(Buffer, static_cast<std::size_t>(Got));
    Offset += Got;
  }
}

int FileSystem::Reserve(int Fd, off_t Length) {
  if (Length == 0) return 0;  // fallocate refuses an empty range
  // FALLOC_FL_KEEP_SIZE allocates blocks but leaves st_size as it was. Only EINTR is retried.
  while (::fallocate(Fd, FALLOC_FL_KEEP_SIZE, 0, Length) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

int FileSystem::Truncate(int Fd, off_t Length) { return ::ftruncate(Fd, Length) != 0 ? errno : 0; }

int FileSystem::Sync(int Fd) { return ::fsync(Fd) != 0 ? errno : 0; }

int FileSystem::SetMode(int Fd, mode_t Mode) { return ::fchmod(Fd, Mode) != 0 ? errno : 0; }

int FileSystem::SetOwner(int Fd, uid_t Owner, gid_t Group) { return ::fchown(Fd, Owner, Group) != 0 ? errno : 0; }

int FileSystem::Close(int Fd) { return ::close(Fd) != 0 ? errno : 0; }

int FileSystem::Rename(const std::string& From, const std::string& To) {
  return std::rename(From.c_str(), To.c_str()) != 0 ? errno : 0;
}

int FileSystem::Remove(const std::string& Path) { return ::unlink(Path.c_str()) != 0 ? errno : 0; }

int FileSystem::Status(const std::string& Path, struct stat& Info) {
  return ::stat(Path.c_str(), &Info) != 0 ? errno : 0;
}

int FileSystem::LinkStatus(const std::string& Path, struct stat& Info) {
  return ::lstat(Path.c_str(), &Info) != 0 ? errno : 0;
}

int FileSystem::StatusOf(int Fd, struct stat& Info) { return ::fstat(Fd, &Info) != 0 ? errno : 0; }

int FileSystem::ReadLink(const std::string& Path, std::string& Target) {
  // A link's text may be as long as a path; its length is not known in advance.
  std::vector<char> Buffer(256);
  for (;;) {
    const ssize_t Length = ::readlink(Path.c_str(), Buffer.data(), Buffer.size());
    if (Length < 0) return errno;
    // readlink(2) adds no NUL and cuts silently, so a result that fills the buffer may be cut.
    // Only a shorter result is taken; otherwise the buffer doubles through 256, 512, 1024 and so
    // on.
    if (static_cast<std::size_t>(Length) < Buffer.size()) {
      Target.assign(Buffer.data(), static_cast<std::size_t>(Length));
      return 0;
    }
    Buffer.resize(Buffer.size() * 2);
  }
}

int FileSystem::ListFolder(const std::string& Path, std::vector<std::string>& Names) {
  DIR* Folder = ::opendir(Path.c_str());
  if (Folder == nullptr) return errno;
  // Names is cleared only once the folder has opened, so a failed opendir leaves the caller's list
  // untouched.
  Names.clear();
  // readdir returns null both at the end and on error. errno, cleared here, is the only way to
  // tell the two apart.
  errno = 0;
  while (const dirent* Entry = ::readdir(Folder)) {
    const std::string_view Name(Entry->d_name);
    if (Name != "." && Name != "..") Names.emplace_back(Name);
  }
  // errno is saved before closedir can change it. A failure of closedir itself is not reported.
  const int Error = errno;
  ::closedir(Folder);
  return Error;
}

}  // namespace lorvanta
