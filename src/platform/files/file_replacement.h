#pragma once
// Replacing a file's whole content so that a failure never leaves it half written:
// the new content goes to a temporary file in the same folder, is flushed to the disk,
// takes the old file's owner, group and permission bits and is then renamed over the
// old file, and the folder is flushed so that the rename outlives a power loss. Until
// that rename the old file stays exactly as it was; a failed or abandoned replacement
// leaves no temporary file behind.
//
//   FileReplacement Replacement;
//   int Error = Replacement.Begin("/home/nmr/Shift.txt");   // 0 or an errno value
//   if (Error == 0) Error = Replacement.Write(Bytes.data(), Bytes.size());
//   if (Error == 0) Error = Replacement.Commit();
//   // on any error the destructor abandons the replacement
//
// Two writers: from Begin to Commit or Abandon the replacement holds the exclusive
// advisory lock (flock) of the file's folder, so a writer that reads the old file
// after Begin and writes it back changed loses no other writer's change. A folder that
// the user may not read, or whose file system has no such locks, is written without it.
// Under the lock no other writer can be at work in the folder, so the temporary files
// of this file that a killed writer left there are removed. A temporary file is named
// ".lorvanta-" + 8 hexadecimal digits of the file's name + "-" + 6 random characters,
// 25 bytes whatever the file's own name, so any name the folder allows can be replaced.
//
// Written in place instead, keeping the file's identity: a file with more than one
// hard link (a replacement would give only this name the new content), and a file
// that the user may write in a folder that refuses a new file or in which the new file
// could not take the old one's owner and group. The file is cut to length 0 at the
// first Write (or at Commit), so until then it keeps its content; a failed write after
// that leaves only what was written, as a full disk does to any file written in place.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>

#include "platform/files/file_system.h"

namespace lorvanta {

class FileReplacement {
public:
  explicit FileReplacement(FileSystem& Files = FileSystem::System()) : files_(Files) {}
  ~FileReplacement() { Abandon(); }
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Starts replacing the regular file at Path, or creating it when there is none. A
  // symbolic link, and a chain of them, is followed, so the file the last link names
  // is replaced or, for a dangling link, created, and the links stay. An existing file
  // is first opened for writing, without truncating it, so that what refuses that
  // open refuses the replacement (EACCES, EROFS, ETXTBSY for a running program, ...),
  // even where the folder would allow a rename over it; a file with no write bit for
  // anyone is read-only even for root (EACCES). A folder in the file's place gives
  // EISDIR, any other kind of file EINVAL; a missing or unwritable folder gives the
  // error of opening it or of creating the temporary file (ENOENT, EACCES, ...).
  int Begin(const std::string& Path);
  int Write(const void* Data, std::size_t Size);
  // Flushes and closes the new content (for a replacement: with the old file's
  // permission bits, or 0666 less the umask for a new file), renames it and flushes
  // the folder; then releases the lock. After a failure the replacement is abandoned.
  int Commit();
  // Closes and removes the temporary file and releases the lock; nothing happens to
  // the old file, unless it is written in place and a Write has cut it.
  void Abandon();

private:
  int LockFolder();
  int BeginExisting(const struct stat& Info);
  // Removes this file's stale temporary files, when the folder is locked, and creates
  // a new one.
  int CreateTemporary();
  // Takes the opened old file to write in place.
  int WriteInPlace(int Fd);
  void DropTemporary();

  FileSystem& files_;
  // The file the path names after its links, and its folder's part of it ("" or
  // ending in "/").
  std::string target_;
  std::string prefix_;
  std::string temporary_;
  int folder_fd_ = -1;
  bool folder_locked_ = false;
  int fd_ = -1;
  // The old file, opened for writing to see that it may be written, while it is replaced.
  int old_fd_ = -1;
  bool in_place_ = false;
  bool cut_ = false;
  mode_t mode_ = 0;
};

}  // namespace lorvanta
