/*
 * Keeps one read-only descriptor open on a regular file for the object's lifetime and serves byte
 * ranges from it with pread, so reads at any offset share no file position. The constructor
 * refuses anything fstat does not report as a regular file and records the size once. The
 * destructor closes the descriptor.
 */
#include "ref/data_sets/file_pieces.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/core/utf8.h"
#include "ref/data_sets/parameter_file.h"

namespace lorvanta::ref {

FilePieces::FilePieces(const std::string& Path) : Path_(Path) {
  // Without O_NONBLOCK a FIFO would wait for a writer before it could be refused.
  Descriptor_ = open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (Descriptor_ < 0) throw EDataSetError(FromUtf8(Path + ": cannot open: " + std::strerror(errno)));
  struct stat Status {};
  // errno is taken at once, before close on the failure path can change it for the message.
  const int Error = fstat(Descriptor_, &Status) != 0 ? errno : 0;
  if (Error != 0 || !S_ISREG(Status.st_mode)) {
    close(Descriptor_);
    throw EDataSetError(FromUtf8(Error != 0 ? Path + ": cannot read: " + std::strerror(Error) : Path + ": is not a regular file"));
  }
  Size_ = static_cast<std::uint64_t>(Status.st_size);
}

FilePieces::~FilePieces() { close(Descriptor_); }

std::string FilePieces::Read(std::uint64_t Offset, std::size_t Count) const {
  std::string Bytes(Count, '\0');
  std::size_t Size = 0;
  while (Size < Count) {
    const std::uint64_t At = Offset + Size;
    // At < Offset catches wraparound of the 64-bit sum. Past INT64_MAX the position would not fit
    // a signed offset, so the loop stops with the bytes it has.
    if (At < Offset || At > static_cast<std::uint64_t>(INT64_MAX)) break;  // beyond any file
    const ssize_t Got = pread(Descriptor_, Bytes.data() + Size, Count - Size, static_cast<off_t>(At));
    if (Got < 0 && errno == EINTR) continue;
    if (Got < 0) throw EDataSetError(FromUtf8(Path_ + ": cannot read: " + std::strerror(errno)));
    // Zero means end of file; the resize below trims the unused zero padding.
    if (Got == 0) break;
    Size += static_cast<std::size_t>(Got);
  }
  Bytes.resize(Size);
  return Bytes;
}

}  // namespace lorvanta::ref
