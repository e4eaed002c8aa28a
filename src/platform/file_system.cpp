#include "platform/file_system.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <vector>

namespace lorvanta {

FileSystem& FileSystem::System() {
  static FileSystem Real;
  return Real;
}

int FileSystem::CreateTemporary(const std::string& Prefix, std::string& Path, int& Fd) {
  std::vector<char> Template(Prefix.begin(), Prefix.end());
  for (char C : std::string_view("XXXXXX")) Template.push_back(C);
  Template.push_back('\0');
  Fd = ::mkostemp(Template.data(), O_CLOEXEC);
  if (Fd < 0) return errno;
  Path.assign(Template.data());
  return 0;
}

int FileSystem::Open(const std::string& Path, int Flags, mode_t Mode, int& Fd) {
  Fd = ::open(Path.c_str(), Flags | O_CLOEXEC, Mode);
  return Fd < 0 ? errno : 0;
}

int FileSystem::Write(int Fd, const void* Data, std::size_t Size) {
  const char* Bytes = static_cast<const char*>(Data);
  while (Size > 0) {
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

int FileSystem::Sync(int Fd) { return ::fsync(Fd) != 0 ? errno : 0; }

int FileSystem::SetMode(int Fd, mode_t Mode) { return ::fchmod(Fd, Mode) != 0 ? errno : 0; }

int FileSystem::Close(int Fd) { return ::close(Fd) != 0 ? errno : 0; }

int FileSystem::Rename(const std::string& From, const std::string& To) {
  return std::rename(From.c_str(), To.c_str()) != 0 ? errno : 0;
}

int FileSystem::Remove(const std::string& Path) { return ::unlink(Path.c_str()) != 0 ? errno : 0; }

int FileSystem::Status(const std::string& Path, struct stat& Info) {
  return ::stat(Path.c_str(), &Info) != 0 ? errno : 0;
}

int FileSystem::CheckWritable(const std::string& Path) {
  return ::faccessat(AT_FDCWD, Path.c_str(), W_OK, AT_EACCESS) != 0 ? errno : 0;
}

int FileSystem::ResolvePath(const std::string& Path, std::string& Resolved) {
  char* Real = ::realpath(Path.c_str(), nullptr);
  if (Real == nullptr) return errno;
  Resolved.assign(Real);
  std::free(Real);
  return 0;
}

}  // namespace lorvanta
