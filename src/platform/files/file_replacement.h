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
// after Begin and writes it back changed loses no other writer's change; Begin waits
// for another writer at most FileSystem::kLockWait, then fails with EWOULDBLOCK. A
// folder that the user may not read, or whose file system has no such locks, is written
// without it.
// Under the lock no other writer can be at work in the folder, so the temporary files
// of this file that a killed writer left there are removed. A temporary file is named
// ".lorvanta-" + 8 hexadecimal digits of the file's name + "-" + 6 random characters,
// 25 bytes whatever the file's own name, so any name the folder allows can be replaced.
//
// Written in place instead, keeping the file's identity: a file with more than one
// hard link (a replacement would give only this name the new content), and a file
// that the user may write in a folder that refuses a new file or in which the new file
// could not take the old one's owner and group. Write only gathers the new content;
// Commit changes the file, in steps that each keep what the one before made safe:
//   1. A recovery copy of the old content is made beside the file, by the same
//      replacement as above (".lorvanta-" + the 8 digits + "-old"), when the folder
//      is locked and takes a new file. While it exists, a kill at any later step costs
//      nothing: the next Begin of this file puts the copy's content back before it
//      goes on, and ReadWholeFile reads the copy instead of the file. A full disk
//      fails here, before the file is touched.
//   2. The new length is reserved (FileSystem::Reserve), so that the write cannot
//      find the disk full halfway: a full disk fails here, the file still untouched.
//      Where the file system reserves nothing, the part of the new content beyond the
//      old length is written first instead, which claims the same blocks; when that
//      fails, the file is cut back to its old length, its old bytes never changed.
//   3. The new content is written with one pwrite at offset 0, then the file is cut to
//      the new length: a file never shrinks before its new content is in it.
//   4. The file is flushed to the disk, then the recovery copy removed.
// A failure at step 3 or 4 puts the old content back (and keeps the recovery copy when
// even that fails). Without a recovery copy (a folder that takes no new file, or an old
// file the user may not read), steps 2 to 4 remain: a kill after the pwrite of a new
// content shorter than the old, and before the cut, leaves the new content followed by
// the old one's last bytes; without a reservation, a kill after the part beyond the
// old length is written leaves the old content followed by it; and a kill during a
// pwrite of more than a page (4 KiB) may leave part of it written; a power loss before
// step 4 ends may leave any mix of the two on the disk. On a copy-on-write file system
// (btrfs) even old blocks take new space when overwritten, so a full disk may still
// fail the pwrite; the old content is then put back. Readers never see the steps:
// Begin to Commit holds the lock that ReadWholeFile shares.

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
  // the old file.
  void Abandon();
  // The file's content as it stands under the replacement's lock (ENOENT when there is
  // none yet), for a writer that changes part of it; ReadWholeFile would wait for the
  // lock this replacement holds.
  int ReadOld(std::string& Content);

private:
  int BeginExisting(const struct stat& Info);
  // Removes this file's stale temporary files, when the folder is locked.
  void RemoveStaleTemporaries();
  // Creates the new content's temporary file, after removing stale ones.
  int CreateTemporary();
  // Takes the opened old file to write in place.
  int WriteInPlace(int Fd);
  // Puts the content of a recovery copy that a killed writer left back into the file,
  // when there is one that may be written, and removes the copy.
  int Recover(bool FileWritable);
  int MakeRecoveryCopy(const std::string& Old);
  int CommitInPlace();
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
  // The new content of a file written in place, gathered until Commit.
  std::string pending_;
  mode_t mode_ = 0;
};

// Reads the whole content of the regular file at Path (links followed) as a
// FileReplacement of it leaves it, old or new, never in between: under the shared lock
// of its folder (and of the file itself when it has several hard links), so that a
// replacement in progress is waited for, and from the recovery copy when an in-place
// write was killed. 0, or the errno value of the read (ENOENT when there is no file,
// EISDIR for a folder, EINVAL for a device or pipe). EWOULDBLOCK, with Content read all
// the same, when a lock was held longer than FileSystem::kLockWait: the file was read
// as it stood.
int ReadWholeFile(const std::string& Path, std::string& Content, FileSystem& Files = FileSystem::System());

}  // namespace lorvanta
