#include "platform/files/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <vector>

namespace lorvanta {
namespace {

// As many links as the kernel follows in one path before it gives ELOOP.
constexpr int kMaxLinks = 40;
// The characters mkostemp puts after a temporary file's stem.
constexpr std::size_t kRandomCharacters = 6;

// The permission bits a newly created file gets from open(2) with mode 0666.
mode_t NewFileMode() {
  const mode_t Mask = ::umask(0);
  ::umask(Mask);
  return 0666 & ~Mask;
}

// The path up to and including its last "/"; empty for a name in the current folder.
std::string FolderPrefixOf(const std::string& Path) {
  const auto Slash = Path.rfind('/');
  return Slash == std::string::npos ? std::string() : Path.substr(0, Slash + 1);
}

// The path of the file that Path names once every symbolic link in its last step is
// followed, whether or not that file exists; a relative link is taken from the folder
// that holds it.
int ResolveLinks(FileSystem& Files, const std::string& Path, std::string& Resolved) {
  std::string Current = Path;
  for (int Links = 0;; ++Links) {
    struct stat Info {};
    const int Error = Files.LinkStatus(Current, Info);
    if (Error == ENOENT || (Error == 0 && !S_ISLNK(Info.st_mode))) {
      Resolved = Current;
      return 0;
    }
    if (Error != 0) return Error;
    if (Links == kMaxLinks) return ELOOP;
    std::string Text;
    if (const int Unreadable = Files.ReadLink(Current, Text); Unreadable != 0) return Unreadable;
    Current = Text.starts_with('/') ? Text : FolderPrefixOf(Current) + Text;
  }
}

// The start of the temporary files' names for a file name: fixed length, so that a
// name of 255 bytes can be replaced, and distinct for each file of a folder.
std::string TemporaryStem(const std::string& Name) {
  std::uint32_t Hash = 2166136261u;  // 32-bit FNV-1a
  for (const char C : Name) Hash = (Hash ^ static_cast<unsigned char>(C)) * 16777619u;
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string Stem = ".lorvanta-";
  for (int Shift = 28; Shift >= 0; Shift -= 4) Stem += kDigits[(Hash >> Shift) & 0xF];
  return Stem + "-";
}

}  // namespace

int FileReplacement::Begin(const std::string& Path) {
  Abandon();
  struct stat Info {};
  int Found = 0;
  for (int Attempt = 0;; ++Attempt) {
    if (const int Error = ResolveLinks(files_, Path, target_); Error != 0) return Error;
    prefix_ = FolderPrefixOf(target_);
    if (const int Error = LockFolder(); Error != 0) return Error;
    // Looked at again under the lock: another writer may have made the file meanwhile.
    Found = files_.LinkStatus(target_, Info);
    if (Found != 0 || !S_ISLNK(Info.st_mode)) break;
    // Someone put a link in the file's place while we waited: follow it.
    Abandon();
    if (Attempt == kMaxLinks) return ELOOP;
  }
  if (Found == ENOENT) {
    mode_ = NewFileMode();
    return CreateTemporary();
  }
  if (Found != 0) return Found;
  return BeginExisting(Info);
}

int FileReplacement::LockFolder() {
  const std::string Folder = prefix_.empty() ? std::string(".") : prefix_;
  for (;;) {
    int Fd = -1;
    if (const int Error = files_.Open(Folder, O_RDONLY | O_DIRECTORY, 0, Fd); Error != 0) {
      return Error == EACCES ? 0 : Error;  // a folder we may not read is written unlocked
    }
    folder_fd_ = Fd;
    if (files_.Lock(Fd) != 0) return 0;  // a file system without locks (NFS folders)
    // The path may name another folder by now, if this one was moved away while we
    // waited; the names below are looked up through the path.
    struct stat Locked {};
    struct stat Named {};
    if (files_.StatusOf(Fd, Locked) == 0 && files_.Status(Folder, Named) == 0 && Locked.st_dev == Named.st_dev &&
        Locked.st_ino == Named.st_ino) {
      folder_locked_ = true;
      return 0;
    }
    files_.Close(folder_fd_);
    folder_fd_ = -1;
  }
}

int FileReplacement::BeginExisting(const struct stat& Info) {
  if (S_ISDIR(Info.st_mode)) return EISDIR;
  if (!S_ISREG(Info.st_mode)) return EINVAL;
  // No write bit for anyone: a read-only file, which not even root replaces.
  if ((Info.st_mode & 0222) == 0) return EACCES;
  mode_ = Info.st_mode & 07777;
  // Opened for writing first, so that a running program (ETXTBSY), a file the user may
  // not write or a read-only file system refuses the replacement as it would refuse
  // writing in place.
  int Old = -1;
  if (const int Error = files_.Open(target_, O_WRONLY | O_NOCTTY, 0, Old); Error != 0) return Error;
  if (Info.st_nlink > 1) return WriteInPlace(Old);
  int Error = CreateTemporary();
  if (Error == EACCES || Error == EPERM) return WriteInPlace(Old);
  struct stat New {};
  if (Error == 0) Error = files_.StatusOf(fd_, New);
  if (Error == 0 && (New.st_uid != Info.st_uid || New.st_gid != Info.st_gid)) {
    Error = files_.SetOwner(fd_, Info.st_uid, Info.st_gid);
    if (Error == EPERM) {
      // Someone else's file, which would become ours: it stays theirs.
      DropTemporary();
      return WriteInPlace(Old);
    }
  }
  old_fd_ = Old;  // closed with the replacement's end
  return Error;
}

int FileReplacement::CreateTemporary() {
  const std::string Stem = TemporaryStem(target_.substr(prefix_.size()));
  if (folder_locked_) {
    // No other writer is at work in the folder: what bears this file's stem was left
    // by a writer that was killed.
    std::vector<std::string> Names;
    if (files_.ListFolder(prefix_.empty() ? std::string(".") : prefix_, Names) == 0) {
      for (const std::string& Name : Names) {
        if (Name.size() == Stem.size() + kRandomCharacters && Name.starts_with(Stem)) files_.Remove(prefix_ + Name);
      }
    }
  }
  return files_.CreateTemporary(prefix_ + Stem, temporary_, fd_);
}

int FileReplacement::WriteInPlace(int Fd) {
  fd_ = Fd;
  in_place_ = true;
  // Other writers may reach the file through its other names, in other folders.
  files_.Lock(fd_);
  return 0;
}

int FileReplacement::Write(const void* Data, std::size_t Size) {
  if (in_place_ && !cut_) {
    if (const int Error = files_.Truncate(fd_); Error != 0) return Error;
    cut_ = true;
  }
  return files_.Write(fd_, Data, Size);
}

int FileReplacement::Commit() {
  int Error = 0;
  if (in_place_) {
    if (!cut_) Error = files_.Truncate(fd_);
  } else {
    Error = files_.SetMode(fd_, mode_);
  }
  if (Error == 0) Error = files_.Sync(fd_);
  if (Error == 0) {
    Error = files_.Close(fd_);
    fd_ = -1;  // closed even when close reports an error
  }
  if (Error == 0 && !in_place_) {
    Error = files_.Rename(temporary_, target_);
    if (Error == 0) {
      temporary_.clear();
      // The rename changed the folder, which reaches the disk only when it is flushed.
      if (folder_fd_ >= 0) Error = files_.Sync(folder_fd_);
    }
  }
  Abandon();
  return Error;
}

void FileReplacement::DropTemporary() {
  if (fd_ >= 0) {
    files_.Close(fd_);
    fd_ = -1;
  }
  if (!temporary_.empty()) {
    files_.Remove(temporary_);
    temporary_.clear();
  }
}

void FileReplacement::Abandon() {
  DropTemporary();
  if (old_fd_ >= 0) {
    files_.Close(old_fd_);
    old_fd_ = -1;
  }
  if (folder_fd_ >= 0) {
    files_.Close(folder_fd_);  // releases the lock
    folder_fd_ = -1;
  }
  folder_locked_ = false;
  in_place_ = false;
  cut_ = false;
}

}  // namespace lorvanta
