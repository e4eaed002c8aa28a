#pragma once
// A regular file read in pieces, for formats whose files hold far more data than the
// parameters read from them: a JEOL Delta file's header and parameter section, the
// first bytes that tell what a file is. Only the pieces asked for are read, so a file
// of any size costs no more than they do.

#include <cstddef>
#include <cstdint>
#include <string>

namespace lorvanta::ref {

class FilePieces {
 public:
  // Opens Path; raises EDataSetError "PATH: cannot open: <reason>",
  // "PATH: is not a regular file".
  explicit FilePieces(const std::string& Path);
  ~FilePieces();
  FilePieces(const FilePieces&) = delete;
  FilePieces& operator=(const FilePieces&) = delete;

  // The size the file had when it was opened.
  std::uint64_t Size() const { return Size_; }

  // The Count bytes from Offset on, fewer where the file ends before (none from an
  // Offset at or beyond the end); raises EDataSetError "PATH: cannot read: <reason>".
  std::string Read(std::uint64_t Offset, std::size_t Count) const;

 private:
  std::string Path_;
  int Descriptor_ = -1;
  std::uint64_t Size_ = 0;
};

}  // namespace lorvanta::ref
