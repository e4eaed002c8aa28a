#pragma once
// The system calls behind writing and replacing files, as one seam: the program uses
// the real ones, tests substitute a file system that fails or records a chosen step.
// Every call returns 0 on success and an errno value on failure.

#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace lorvanta {

class FileSystem {
public:
  virtual ~FileSystem() = default;

  // The process's real file system.
  static FileSystem& System();

  // Creates a new file with a unique name made of Prefix (a path) and six more
  // characters, open for writing with mode 0600; Path receives its name.
  virtual int CreateTemporary(const std::string& Prefix, std::string& Path, int& Fd);
  // Opens a file or folder (open(2) flags and mode).
  virtual int Open(const std::string& Path, int Flags, mode_t Mode, int& Fd);
  // How long Lock waits for another program to let go of a lock: long enough for any
  // store of a small file, even on a slow disk; a lock held longer belongs to a program
  // that hangs (stopped, or on a network file system out of reach).
  static constexpr std::chrono::seconds kLockWait{5};
  // Takes the advisory lock of an open file or folder (flock(2)), exclusive or shared,
  // waiting at most kLockWait for it (EWOULDBLOCK then); it lasts until the descriptor
  // is closed.
  virtual int Lock(int Fd, bool Shared);
  // Writes all Size bytes, going on after partial writes and interruptions.
  virtual int Write(int Fd, const void* Data, std::size_t Size);
  // The same at a place in the file, leaving the file offset alone (pwrite(2)).
  virtual int WriteAt(int Fd, const void* Data, std::size_t Size, off_t Offset);
  // The whole content of an open file, from its start.
  virtual int Read(int Fd, std::string& Content);
  // Has the file system set aside the blocks for the first Length bytes of an open
  // file without changing its length or content (fallocate(2) with KEEP_SIZE), so that
  // writing them later cannot find the disk full. EOPNOTSUPP where the file system
  // cannot (ext4 on a file in the old block-map layout, NFS before version 4.2, FAT).
  virtual int Reserve(int Fd, off_t Length);
  // Sets an open file's length, cutting or extending it.
  virtual int Truncate(int Fd, off_t Length);
  // Flushes a file's or a folder's data and metadata to the disk (fsync(2)).
  virtual int Sync(int Fd);
  virtual int SetMode(int Fd, mode_t Mode);
  virtual int SetOwner(int Fd, uid_t Owner, gid_t Group);
  virtual int Close(int Fd);
  virtual int Rename(const std::string& From, const std::string& To);
  virtual int Remove(const std::string& Path);
  // stat(2) of the file a path names, following links; lstat(2), not following the
  // last one; fstat(2) of an open file.
  virtual int Status(const std::string& Path, struct stat& Info);
  virtual int LinkStatus(const std::string& Path, struct stat& Info);
  virtual int StatusOf(int Fd, struct stat& Info);
  // The text of a symbolic link.
  virtual int ReadLink(const std::string& Path, std::string& Target);
  // The names in a folder, without "." and "..".
  virtual int ListFolder(const std::string& Path, std::vector<std::string>& Names);
};

}  // namespace lorvanta
