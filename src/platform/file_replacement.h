#pragma once
// Replacing a file's whole content so that a failure never leaves it half written:
// the new content goes to a temporary file in the same folder, is flushed to the disk,
// takes the old file's permission bits and is then renamed over the old file. Until
// that rename the old file stays exactly as it was; a failed or abandoned replacement
// leaves no temporary file behind.
//
//   FileReplacement Replacement;
//   int Error = Replacement.Begin("/home/nmr/Shift.txt");   // 0 or an errno value
//   if (Error == 0) Error = Replacement.Write(Bytes.data(), Bytes.size());
//   if (Error == 0) Error = Replacement.Commit();
//   // on any error the destructor abandons the replacement

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace lorvanta {

class FileReplacement {
public:
  explicit FileReplacement(FileSystem& Files = FileSystem::System()) : files_(Files) {}
  ~FileReplacement() { Abandon(); }
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Starts replacing the regular file at Path, or creating it when there is none; a
  // symbolic link is followed, so the file it names is replaced and the link stays.
  // An existing file that the user may not write is not replaced (EACCES, EROFS, ...),
  // even where the folder would allow a rename over it; a folder in the file's place
  // gives EISDIR; a missing or unwritable folder gives the error of creating the
  // temporary file (ENOENT, EACCES, ...).
  int Begin(const std::string& Path);
  int Write(const void* Data, std::size_t Size);
  // Flushes, sets the permission bits (the old file's, or 0666 less the umask for a new
  // file), closes and renames. After a failure the replacement is abandoned.
  int Commit();
  // Closes and removes the temporary file; nothing happens to the old file.
  void Abandon();

private:
  FileSystem& files_;
  std::string target_;
  std::string temporary_;
  int fd_ = -1;
  mode_t mode_ = 0;
};

// The whole replacement in one call: 0 or the errno value of the first failing step.
int ReplaceFile(const std::string& Path, std::string_view Content, FileSystem& Files = FileSystem::System());

}  // namespace lorvanta
