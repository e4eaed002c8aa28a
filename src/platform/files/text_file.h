#pragma once
// Text-file output in the ANSI code page with CR LF line ends, in five steps that never
// raise: a step that fails stores an I/O error code in the thread's pending code, and
// the caller's check turns that into an EInOutError.
//
//   TextFile Report;
//   Report.Assign(u"/home/nmr/Shift.txt");  CheckInOutError();
//   Report.Rewrite();                        CheckInOutError();
//   Report.Write(u"150.0");  Report.Write(u" MHz");
//   Report.WriteLine();                      CheckInOutError();
//   Report.Close();                          CheckInOutError();
//
// Where the text goes:
// - A regular file, or one yet to be made, is replaced as a whole through
//   FileReplacement (platform/files/file_replacement.h): the bytes go to a temporary file in
//   the same folder and Close renames it over the old file, so until a Close succeeds
//   the old file keeps its content; a TextFile destroyed before that (a check raised)
//   removes the temporary file. An existing file the user may not write, or with no
//   write bit for anyone, is refused (code 5) and kept, a running program too (code
//   32). A file with several hard links, or in a folder that refuses a new file, is
//   written in place at Close, as FileReplacement tells, old or new content whole.
// - Any other existing file (a character device such as /dev/null or /dev/full, a
//   FIFO) is opened and written in place.
// - The empty path is the process's standard output, when descriptor 1 is open for
//   writing (code 105 otherwise); Close leaves it open.
// Bytes are gathered in a 128-byte buffer that is written out whenever it is full, at
// Close, and for a character device also at every line end. A failed write discards the
// buffer and the rest of the piece; later pieces are still written. Writing to or
// closing a file that is not open fails with code 103.

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/files/file_replacement.h"
#include "platform/files/file_system.h"

namespace lorvanta {

// The I/O error code for an errno value of a failed file operation; the codes are the
// Windows system error numbers of the same situations:
//   ENOENT, ENOTDIR                        3   a folder on the path is missing
//   EACCES, EPERM, EROFS, EISDIR           5   no permission, read-only, a folder
//   EMFILE, ENFILE                         4   too many open files
//   ENOMEDIUM                             21   no medium in the drive
//   ETXTBSY                               32   the file is a running program
//   EWOULDBLOCK                           33   another program holds the file's lock
//   EINVAL, EILSEQ                       123   a name the file system refuses (FAT)
//   ENOSPC, EDQUOT                       112   the disk or the quota is full
//   EPIPE                                109   the pipe's reader has gone
//   ENXIO, ENODEV                         55   the device is not there
//   EBUSY                                170   the resource is busy
//   EFBIG                                223   the file is too large
//   ENAMETOOLONG                         206   a name is too long
//   ELOOP                               1921   too many symbolic links
//   EIO                                 1117   an I/O device error
//   EINTR                                995   the operation was interrupted
//   ENETDOWN, ENETUNREACH               1231   a network file system is out of reach
// Any other errno value is used as it is.
int InOutErrorCode(int Errno);

// The text of an EInOutError for a code:
//   2   "ファイルが見つかりません"             3   "ファイル名の指定が間違っています"
//   4   "開かれたファイルが多すぎます。"       5   "ファイルへのアクセスが拒否されました"
//   100 "ファイルの末尾以降を読み取りました"   101 "ディスクがいっぱいです"
//   106 "入力値が数値ではありません"           any other: "I/O エラー <code>"
std::u16string InOutErrorMessage(int Code);

// The calling thread's pending I/O error code: 0, or the code of the last failed step.
int PendingInOutError();
// Raises EInOutError(InOutErrorMessage(code), code) when a code is pending, clearing it.
void CheckInOutError();

class TextFile {
public:
  explicit TextFile(FileSystem& Files = FileSystem::System());
  // An open file is let go: a replacement is abandoned, a device closed.
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // Binds the path, up to its first NUL, and the process's ANSI code page. More than
  // 259 code units fail with code 3.
  void Assign(std::u16string_view Path);
  // Opens the bound path for writing. A path that starts with a drive letter and a
  // colon fails with code 3, one holding an unpaired surrogate with code 123, before
  // anything is touched; a relative path is taken from the current directory.
  void Rewrite();
  // Converts the piece to the code page on its own and adds it to the buffer.
  void Write(std::u16string_view Piece);
  // Adds CR LF.
  void WriteLine();
  // Writes out the buffer, then closes (for a replacement: flushes and renames). A
  // failed write-out gives the write's code, and the old file stays.
  void Close();

private:
  enum class Target { None, Replacement, InPlace, StandardOutput };

  void Add(std::string_view Bytes);
  // Writes out the buffer; false after a failure, whose code is then pending.
  bool WriteOut();
  void Release();

  FileSystem& files_;
  std::u16string path_;
  int code_page_ = 0;
  Target target_ = Target::None;
  std::unique_ptr<FileReplacement> replacement_;
  int fd_ = -1;
  bool character_device_ = false;
  std::array<char, 128> buffer_{};
  std::size_t buffered_ = 0;
};

}  // namespace lorvanta
