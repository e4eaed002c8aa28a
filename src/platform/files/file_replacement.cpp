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

// The name of the recovery copy of a file written in place: the temporary files' stem
// and "old", shorter than a temporary file's name, so the removal of stale temporary
// files spares it.
std::string RecoveryName(const std::string& Name) { return TemporaryStem(Name) + "old"; }

// Opens the folder that Prefix names ("" for the current one) and takes its lock,
// exclusive or shared, into Fd; Locked tells whether there is one. A folder the user
// may not read, or on a file system without locks, gives 0 and no lock; a lock held
// longer than FileSystem::kLockWait gives EWOULDBLOCK and no descriptor.
int LockFolder(FileSystem& Files, const std::string& Prefix, bool Shared, int& Fd, bool& Locked) {
  const std::string Folder = Prefix.empty() ? std::string(".") : Prefix;
  Locked = false;
  for (;;) {
    if (const int Error = Files.Open(Folder, O_RDONLY | O_DIRECTORY, 0, Fd); Error != 0) {
      Fd = -1;
      return Error == EACCES ? 0 : Error;  // a folder we may not read is used unlocked
    }
    if (const int Error = Files.Lock(Fd, Shared); Error == EWOULDBLOCK) {
      Files.Close(Fd);
      Fd = -1;
      return Error;
    } else if (Error != 0) {
      return 0;  // a file system without locks (NFS folders)
    }
    // The path may name another folder by now, if this one was moved away while we
    // waited; the names below are looked up through the path.
    struct stat Held {};
    struct stat Named {};
    if (Files.StatusOf(Fd, Held) == 0 && Files.Status(Folder, Named) == 0 && Held.st_dev == Named.st_dev &&
        Held.st_ino == Named.st_ino) {
      Locked = true;
      return 0;
    }
    Files.Close(Fd);
  }
}

// The content of the regular file at Path. With LockLinks, a file with several hard
// links is read under its own shared lock, which writers through its other names take;
// EWOULDBLOCK, with the content, when that was held longer than FileSystem::kLockWait.
int ReadRegularFile(FileSystem& Files, const std::string& Path, std::string& Content, bool LockLinks = false) {
  int Fd = -1;
  // O_NONBLOCK: a pipe in the file's place must not hold the program until a writer comes.
  if (const int Error = Files.Open(Path, O_RDONLY | O_NONBLOCK, 0, Fd); Error != 0) return Error;
  struct stat Info {};
  int Error = Files.StatusOf(Fd, Info);
  // A folder, or a device or pipe that might never end, is no file to read whole.
  if (Error == 0 && !S_ISREG(Info.st_mode)) Error = S_ISDIR(Info.st_mode) ? EISDIR : EINVAL;
  const bool Waited = Error == 0 && LockLinks && Info.st_nlink > 1 && Files.Lock(Fd, true) == EWOULDBLOCK;
  if (Error == 0) Error = Files.Read(Fd, Content);
  Files.Close(Fd);
  return Error == 0 && Waited ? EWOULDBLOCK : Error;
}

// Writes Content over an open file of OldLength bytes in place, in the steps 2 to 4 of
// the header. Changed tells whether a failure came after the file's old bytes began to
// change; before that, the file is as it was.
int WriteOver(FileSystem& Files, int Fd, std::string_view Content, off_t OldLength, bool& Changed) {
  Changed = false;
  const auto Length = static_cast<off_t>(Content.size());
  if (const int Error = Files.Reserve(Fd, Length); Error == EOPNOTSUPP && Length > OldLength) {
    const int Claimed = Files.WriteAt(Fd, Content.data() + OldLength,
                                      Content.size() - static_cast<std::size_t>(OldLength), OldLength);
    if (Claimed != 0) {
      // Cut back to the old length, which a failure of the cut itself leaves longer.
      Changed = Files.Truncate(Fd, OldLength) != 0;
      return Claimed;
    }
  } else if (Error != 0 && Error != EOPNOTSUPP) {
    return Error;
  }  // else reserved, or no longer than before: the old blocks serve
  Changed = true;
  int Error = Files.WriteAt(Fd, Content.data(), Content.size(), 0);
  if (Error == 0) Error = Files.Truncate(Fd, Length);
  if (Error == 0) Error = Files.Sync(Fd);
  return Error;
}

// Whether an error of making a file says that the folder takes none, rather than that
// the disk is full or failing.
bool RefusesNewFile(int Error) { return Error == EACCES || Error == EPERM || Error == EROFS; }

}  // namespace

int FileReplacement::Begin(const std::string& Path) {
  Abandon();
  struct stat Info {};
  int Found = 0;
  for (int Attempt = 0;; ++Attempt) {
    if (const int Error = ResolveLinks(files_, Path, target_); Error != 0) return Error;
    prefix_ = FolderPrefixOf(target_);
    if (const int Error = LockFolder(files_, prefix_, false, folder_fd_, folder_locked_); Error != 0) return Error;
    // Looked at again under the lock: another writer may have made the file meanwhile.
    Found = files_.LinkStatus(target_, Info);
    if (Found != 0 || !S_ISLNK(Info.st_mode)) break;
    // Someone put a link in the file's place while we waited: follow it.
    Abandon();
    if (Attempt == kMaxLinks) return ELOOP;
  }
  if (Found != 0 && Found != ENOENT) return Found;
  // A file with no write bit for anyone is refused below, and not written even to undo.
  const bool Writable = Found == 0 && S_ISREG(Info.st_mode) && (Info.st_mode & 0222) != 0;
  if (const int Error = Recover(Writable); Error != 0) return Error;
  if (Found == ENOENT) {
    mode_ = NewFileMode();
    return CreateTemporary();
  }
  return BeginExisting(Info);
}

int FileReplacement::Recover(bool FileWritable) {
  // Only a writer that held the folder's lock makes a copy; under the lock now, no
  // writer is at work, so a copy is one that a killed writer left.
  if (!folder_locked_) return 0;
  const std::string Copy = prefix_ + RecoveryName(target_.substr(prefix_.size()));
  struct stat Info {};
  if (files_.LinkStatus(Copy, Info) != 0) return 0;
  std::string Saved;
  // A copy we may not read is another user's, whose write we cannot undo: the file
  // stays as that write left it.
  if (FileWritable && ReadRegularFile(files_, Copy, Saved) == 0) {
    int Fd = -1;
    if (const int Error = files_.Open(target_, O_WRONLY | O_NOCTTY, 0, Fd); Error != 0) return Error;
    struct stat Current {};
    int Error = files_.StatusOf(Fd, Current);
    // Readers through the file's other names hold its own lock.
    if (Error == 0 && files_.Lock(Fd, false) == EWOULDBLOCK) Error = EWOULDBLOCK;
    bool Changed = false;
    if (Error == 0) Error = WriteOver(files_, Fd, Saved, Current.st_size, Changed);
    files_.Close(Fd);
    if (Error != 0) return Error;  // the copy stays for the next attempt
  }
  if (const int Error = files_.Remove(Copy); Error != 0) return Error;
  return files_.Sync(folder_fd_);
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

void FileReplacement::RemoveStaleTemporaries() {
  // No other writer is at work in the folder: what bears this file's stem was left by
  // a writer that was killed.
  if (!folder_locked_) return;
  const std::string Stem = TemporaryStem(target_.substr(prefix_.size()));
  std::vector<std::string> Names;
  if (files_.ListFolder(prefix_.empty() ? std::string(".") : prefix_, Names) == 0) {
    for (const std::string& Name : Names) {
      if (Name.size() == Stem.size() + kRandomCharacters && Name.starts_with(Stem)) files_.Remove(prefix_ + Name);
    }
  }
}

int FileReplacement::CreateTemporary() {
  RemoveStaleTemporaries();
  return files_.CreateTemporary(prefix_ + TemporaryStem(target_.substr(prefix_.size())), temporary_, fd_);
}

int FileReplacement::WriteInPlace(int Fd) {
  fd_ = Fd;
  in_place_ = true;
  // Other writers and readers may reach the file through its other names, in other
  // folders. A file system without locks is written without one.
  if (const int Error = files_.Lock(fd_, false); Error == EWOULDBLOCK) return Error;
  return 0;
}

int FileReplacement::ReadOld(std::string& Content) { return ReadRegularFile(files_, target_, Content); }

int FileReplacement::Write(const void* Data, std::size_t Size) {
  if (in_place_) {
    pending_.append(static_cast<const char*>(Data), Size);
    return 0;
  }
  return files_.Write(fd_, Data, Size);
}

int FileReplacement::MakeRecoveryCopy(const std::string& Old) {
  const std::string Name = target_.substr(prefix_.size());
  const std::string Copy = prefix_ + RecoveryName(Name);
  std::string Temporary;
  int Fd = -1;
  RemoveStaleTemporaries();
  if (const int Error = files_.CreateTemporary(prefix_ + TemporaryStem(Name), Temporary, Fd); Error != 0) {
    return Error;
  }
  int Error = files_.Write(Fd, Old.data(), Old.size());
  // Readable by those who may read the file, who read the copy in its place; a file
  // system that keeps no modes leaves it as it is.
  if (Error == 0) files_.SetMode(Fd, mode_);
  if (Error == 0) Error = files_.Sync(Fd);
  if (const int Closed = files_.Close(Fd); Error == 0) Error = Closed;
  if (Error == 0) Error = files_.Rename(Temporary, Copy);
  if (Error == 0) {
    Error = files_.Sync(folder_fd_);
    if (Error == 0) return 0;
    Temporary = Copy;
  }
  files_.Remove(Temporary);
  return Error;
}

int FileReplacement::CommitInPlace() {
  struct stat Info {};
  if (const int Error = files_.StatusOf(fd_, Info); Error != 0) return Error;
  // The old content: for the recovery copy, and to put back after a failed write.
  std::string Old;
  const bool Readable = ReadOld(Old) == 0 && static_cast<off_t>(Old.size()) == Info.st_size;
  bool Copied = false;
  if (folder_locked_ && Readable) {
    const int Error = MakeRecoveryCopy(Old);
    if (Error != 0 && !RefusesNewFile(Error)) return Error;
    Copied = Error == 0;
  }
  bool Changed = false;
  const int Error = WriteOver(files_, fd_, pending_, Info.st_size, Changed);
  if (Error != 0 && Changed) {
    // The old content is put back; when that fails too, the copy stays for the next
    // reader and writer.
    struct stat Now {};
    bool Unused = false;
    if (!Readable || files_.StatusOf(fd_, Now) != 0 || WriteOver(files_, fd_, Old, Now.st_size, Unused) != 0) {
      return Error;
    }
  }
  if (Copied) files_.Remove(prefix_ + RecoveryName(target_.substr(prefix_.size())));
  return Error;
}

int FileReplacement::Commit() {
  int Error = 0;
  if (in_place_) {
    Error = CommitInPlace();
  } else {
    Error = files_.SetMode(fd_, mode_);
    if (Error == 0) Error = files_.Sync(fd_);
  }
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
  pending_.clear();
}

int ReadWholeFile(const std::string& Path, std::string& Content, FileSystem& Files) {
  std::string Target;
  if (const int Error = ResolveLinks(Files, Path, Target); Error != 0) return Error;
  const std::string Prefix = FolderPrefixOf(Target);
  int FolderFd = -1;
  bool Locked = false;
  const int Waited = LockFolder(Files, Prefix, true, FolderFd, Locked);
  if (Waited != 0 && Waited != EWOULDBLOCK) return Waited;
  const auto Done = [&](int Error) {
    if (FolderFd >= 0) Files.Close(FolderFd);
    return Error == 0 ? Waited : Error;
  };
  // A recovery copy: an in-place write was killed, and the file may hold anything
  // between its old and its new content; the copy holds the old one whole.
  if (Locked || Waited == EWOULDBLOCK) {
    const std::string Copy = Prefix + RecoveryName(Target.substr(Prefix.size()));
    struct stat Info {};
    if (Files.LinkStatus(Copy, Info) == 0 && ReadRegularFile(Files, Copy, Content) == 0) return Done(0);
  }
  return Done(ReadRegularFile(Files, Target, Content, true));
}

}  // namespace lorvanta
