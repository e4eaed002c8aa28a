#pragma once
// The system calls behind writing and replacing files, as one seam: the program uses
// the real ones, tests substitute a file system that fails a chosen step.
// Every call returns 0 on success and an errno value on failure.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>

namespace lorvanta {

class FileSystem {
public:
  virtual ~FileSystem() = default;

  // The process's real file system.
  static FileSystem& System();

  // Creates a new file with a unique name beginning with Prefix (a path), open for
  // writing with mode 0600; Path receives its name.
  virtual int CreateTemporary(const std::string& Prefix, std::string& Path, int& Fd);
  // Opens an existing or new file for writing (open(2) flags and mode).
  virtual int Open(const std::string& Path, int Flags, mode_t Mode, int& Fd);
  // Writes all Size bytes, going on after partial writes and interruptions.
  virtual int Write(int Fd, const void* Data, std::size_t Size);
  virtual int Sync(int Fd);
  virtual int SetMode(int Fd, mode_t Mode);
  virtual int Close(int Fd);
  virtual int Rename(const std::string& From, const std::string& To);
  virtual int Remove(const std::string& Path);
  // stat(2) of the file a path names, following links.
  virtual int Status(const std::string& Path, struct stat& Info);
  // Whether the calling user may write to the file or folder (faccessat with the
  // effective ids).
  virtual int CheckWritable(const std::string& Path);
  // The path with every symbolic link resolved; the file must exist.
  virtual int ResolvePath(const std::string& Path, std::string& Resolved);
};

}  // namespace lorvanta
