#include "platform/file_replacement.h"

#include <sys/stat.h>

#include <cerrno>

namespace lorvanta {
namespace {

// The permission bits a newly created file gets from open(2) with mode 0666.
mode_t NewFileMode() {
  const mode_t Mask = ::umask(0);
  ::umask(Mask);
  return 0666 & ~Mask;
}

std::string FolderPrefix(const std::string& Target) {
  const auto Slash = Target.rfind('/');
  const std::string Folder = Slash == std::string::npos ? std::string() : Target.substr(0, Slash + 1);
  const std::string Name = Slash == std::string::npos ? Target : Target.substr(Slash + 1);
  // Hidden, and named after the file it replaces, should a crash ever leave one behind.
  return Folder + "." + Name + ".";
}

}  // namespace

int FileReplacement::Begin(const std::string& Path) {
  Abandon();
  target_ = Path;
  struct stat Info {};
  if (const int Error = files_.Status(Path, Info); Error == 0) {
    if (S_ISDIR(Info.st_mode)) return EISDIR;
    if (const int Resolved = files_.ResolvePath(Path, target_); Resolved != 0) return Resolved;
    if (const int Denied = files_.CheckWritable(target_); Denied != 0) return Denied;
    mode_ = Info.st_mode & 07777;
  } else if (Error == ENOENT) {
    mode_ = NewFileMode();
  } else {
    return Error;
  }
  return files_.CreateTemporary(FolderPrefix(target_), temporary_, fd_);
}

int FileReplacement::Write(const void* Data, std::size_t Size) { return files_.Write(fd_, Data, Size); }

int FileReplacement::Commit() {
  int Error = files_.Sync(fd_);
  if (Error == 0) Error = files_.SetMode(fd_, mode_);
  if (Error == 0) {
    Error = files_.Close(fd_);
    fd_ = -1;  // closed even when close reports an error
  }
  if (Error == 0) Error = files_.Rename(temporary_, target_);
  if (Error != 0) {
    Abandon();
    return Error;
  }
  temporary_.clear();
  return 0;
}

void FileReplacement::Abandon() {
  if (fd_ >= 0) {
    files_.Close(fd_);
    fd_ = -1;
  }
  if (!temporary_.empty()) {
    files_.Remove(temporary_);
    temporary_.clear();
  }
}

int ReplaceFile(const std::string& Path, std::string_view Content, FileSystem& Files) {
  FileReplacement Replacement(Files);
  int Error = Replacement.Begin(Path);
  if (Error == 0) Error = Replacement.Write(Content.data(), Content.size());
  if (Error == 0) Error = Replacement.Commit();
  return Error;
}

}  // namespace lorvanta
