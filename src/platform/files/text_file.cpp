/*
 * Buffers text converted to a code page and sends it to one target picked by Rewrite. An empty
 * path writes to standard output. An existing path that is neither a regular file nor a folder,
 * such as a pipe or device, is opened and written in place. Any other path goes through a
 * FileReplacement that Close commits. Failures never throw where they happen: they set a
 * per-thread pending code that CheckInOutError throws as EInOutError and clears. The expected
 * order is Assign, Rewrite, then Write or WriteLine, then Close. Assign and Rewrite release any
 * earlier target first, which drops bytes still buffered.
 */
#include "platform/files/text_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/core/exception.h"
#include "platform/core/utf8.h"
#include "platform/files/code_page.h"

namespace lorvanta {
namespace {

// Fail overwrites this, so only the latest failure since the last CheckInOutError is kept.
thread_local int PendingCode = 0;

// The run-time's codes for a path that cannot name a file, a file that is not open and
// an output that cannot be opened; the system's for a character no name may hold.
constexpr int InvalidFileNameCode = 3;
constexpr int FileNotOpenCode = 103;
constexpr int FileNotOpenForOutputCode = 105;
constexpr int InvalidNameCharacterCode = 123;
constexpr std::size_t MaxPathLength = 259;

void Fail(int Code) { PendingCode = Code; }

// True for u"C:\\a.txt" or u"d:", false for u"1:x" or u"C". Rewrite rejects such paths.
bool StartsWithDriveLetter(std::u16string_view Path) {
  return Path.size() >= 2 && Path[1] == u':' &&
         ((Path[0] >= u'A' && Path[0] <= u'Z') || (Path[0] >= u'a' && Path[0] <= u'z'));
}

bool HoldsUnpairedSurrogate(std::u16string_view Path) {
  for (std::size_t I = 0; I < Path.size(); ++I) {
    // A high surrogate followed by a low one is a valid pair and is skipped as a whole. A lone
    // surrogate, or a high surrogate at the end, cannot turn into UTF-8 faithfully.
    if (IsHighSurrogate(Path[I]) && I + 1 < Path.size() && IsLowSurrogate(Path[I + 1]))
      ++I;
    else if (IsHighSurrogate(Path[I]) || IsLowSurrogate(Path[I]))
      return true;
  }
  return false;
}

// Writing to a pipe whose reader has gone raises SIGPIPE, which would end the program
// with the user's input unsaved; the write's EPIPE is the failure to report instead.
int WriteWithoutBrokenPipeSignal(FileSystem& Files, int Fd, const char* Data, std::size_t Size) {
  sigset_t BrokenPipe;
  sigset_t Previous;
  sigemptyset(&BrokenPipe);
  sigaddset(&BrokenPipe, SIGPIPE);
  // SIGPIPE is blocked for this thread only, so a broken pipe leaves the signal pending instead of
  // delivering it.
  pthread_sigmask(SIG_BLOCK, &BrokenPipe, &Previous);
  const int Error = Files.Write(Fd, Data, Size);
  if (Error == EPIPE) {
    const timespec Now{};
    // The pending SIGPIPE is taken off with a zero timeout before the old mask comes back.
    // Otherwise, unblocking it would deliver the signal right then.
    sigtimedwait(&BrokenPipe, nullptr, &Now);
  }
  pthread_sigmask(SIG_SETMASK, &Previous, nullptr);
  return Error;
}

}  // namespace

int InOutErrorCode(int Errno) {
  switch (Errno) {
    case ENOENT:
    case ENOTDIR: return 3;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return 5;
    case EMFILE:
    case ENFILE: return 4;
    case ENOMEDIUM: return 21;
    case ETXTBSY: return 32;
    case EWOULDBLOCK: return 33;
    case EINVAL:
    case EILSEQ: return 123;
    case ENOSPC:
    case EDQUOT: return 112;
    case EPIPE: return 109;
    case ENXIO:
    case ENODEV: return 55;
    case EBUSY: return 170;
    case EFBIG: return 223;
    case ENAMETOOLONG: return 206;
    case ELOOP: return 1921;
    case EIO: return 1117;
    case EINTR: return 995;
    case ENETDOWN:
    case ENETUNREACH: return 1231;
    // Values not listed come back unchanged, so an unmapped errno becomes the code itself.
    default: return Errno;
  }
}

std::u16string InOutErrorMessage(int Code) {
  switch (Code) {
    case 2: return u"ファイルが見つかりません";
    case 3: return u"ファイル名の指定が間違っています";
    case 4: return u"開かれたファイルが多すぎます。";
    case 5: return u"ファイルへのアクセスが拒否されました";
    case 100: return u"ファイルの末尾以降を読み取りました";
    case 101: return u"ディスクがいっぱいです";
    case 106: return u"入力値が数値ではありません";
    default: {
      // Codes without their own text become the prefix plus the decimal number, for example 112
      // gives u"I/O エラー 112". The digits are ASCII, so widening each char to char16_t is exact.
      const std::string Digits = std::to_string(Code);
      return u"I/O エラー " + std::u16string(Digits.begin(), Digits.end());
    }
  }
}

int PendingInOutError() { return PendingCode; }

void CheckInOutError() {
  // The code is cleared before the throw, so each failure is raised once.
  const int Code = std::exchange(PendingCode, 0);
  if (Code != 0) throw EInOutError(InOutErrorMessage(Code), Code);
}

TextFile::TextFile(FileSystem& Files) : files_(Files) {}

TextFile::~TextFile() { Release(); }

void TextFile::Assign(std::u16string_view Path) {
  Release();
  // The path is cut at its first NUL, so u"a.txt\0b" becomes u"a.txt". The code page read here is
  // the one Write uses for all later text. A path that is too long is still stored, and Rewrite
  // checks it again.
  path_.assign(Path.substr(0, Path.find(u'\0')));
  code_page_ = AnsiCodePage();
  if (path_.size() > MaxPathLength) Fail(InvalidFileNameCode);
}

void TextFile::Rewrite() {
  Release();
  if (path_.size() > MaxPathLength || StartsWithDriveLetter(path_)) return Fail(InvalidFileNameCode);
  if (HoldsUnpairedSurrogate(path_)) return Fail(InvalidNameCharacterCode);

  struct stat Info {};
  if (path_.empty()) {
    // Standard output must be open for writing. fstat tells whether it is a character device,
    // which gets flushed at each line. Close and Release never close this descriptor.
    const int Flags = ::fcntl(STDOUT_FILENO, F_GETFL);
    if (Flags < 0 || (Flags & O_ACCMODE) == O_RDONLY || ::fstat(STDOUT_FILENO, &Info) != 0)
      return Fail(FileNotOpenForOutputCode);
    target_ = Target::StandardOutput;
    fd_ = STDOUT_FILENO;
    character_device_ = S_ISCHR(Info.st_mode);
    return;
  }

  const std::string Name = ToUtf8(path_);
  // Status follows links. A missing path, a regular file or a folder takes the replacement route
  // below.
  if (files_.Status(Name, Info) == 0 && !S_ISREG(Info.st_mode) && !S_ISDIR(Info.st_mode)) {
    // Not waiting for a reader: a pipe that nobody reads fails at once instead of
    // holding the window; the writes themselves then block as usual.
    if (const int Error = files_.Open(Name, O_WRONLY | O_NONBLOCK, 0, fd_); Error != 0) {
      fd_ = -1;
      return Fail(InOutErrorCode(Error));
    }
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    target_ = Target::InPlace;
    character_device_ = S_ISCHR(Info.st_mode);
    return;
  }
  auto Replacement = std::make_unique<FileReplacement>(files_);
  if (const int Error = Replacement->Begin(Name); Error != 0) return Fail(InOutErrorCode(Error));
  // The replacement is kept only after Begin succeeds. A failed Rewrite therefore leaves target_
  // None, and later writes fail with FileNotOpenCode.
  replacement_ = std::move(Replacement);
  target_ = Target::Replacement;
  character_device_ = false;
}

void TextFile::Write(std::u16string_view Piece) {
  if (target_ == Target::None) return Fail(FileNotOpenCode);
  Add(ToCodePage(Piece, code_page_));
}

void TextFile::WriteLine() {
  if (target_ == Target::None) return Fail(FileNotOpenCode);
  Add("\r\n");
  // On a terminal or other character device, each line goes out at once.
  if (character_device_) WriteOut();
}

void TextFile::Close() {
  if (target_ == Target::None) return Fail(FileNotOpenCode);
  // Commit happens only when the last flush succeeded. Otherwise the replacement is dropped
  // uncommitted. An error from closing is reported only when the flush succeeded, so it never
  // overwrites the earlier failure.
  const bool WrittenOut = WriteOut();
  if (target_ == Target::Replacement) {
    if (WrittenOut) {
      if (const int Error = replacement_->Commit(); Error != 0) Fail(InOutErrorCode(Error));
    }
    replacement_.reset();
  } else if (target_ == Target::InPlace) {
    if (const int Error = files_.Close(fd_); Error != 0 && WrittenOut) Fail(InOutErrorCode(Error));
  }
  fd_ = -1;
  target_ = Target::None;
}

void TextFile::Add(std::string_view Bytes) {
  while (!Bytes.empty()) {
    const std::size_t Taken = std::min(Bytes.size(), buffer_.size() - buffered_);
    std::memcpy(buffer_.data() + buffered_, Bytes.data(), Taken);
    buffered_ += Taken;
    Bytes.remove_prefix(Taken);
    // Once the buffer fills it is written out. If that write fails, the rest of Bytes is dropped
    // and the failure stays pending.
    if (buffered_ == buffer_.size() && !WriteOut()) return;
  }
}

bool TextFile::WriteOut() {
  if (buffered_ == 0) return true;
  const int Error = target_ == Target::Replacement
                        ? replacement_->Write(buffer_.data(), buffered_)
                        : WriteWithoutBrokenPipeSignal(files_, fd_, buffer_.data(), buffered_);
  // The buffer empties even on failure, so those bytes are lost and never retried.
  buffered_ = 0;
  if (Error != 0) Fail(InOutErrorCode(Error));
  return Error == 0;
}

void TextFile::Release() {
  replacement_.reset();
  // Unlike Close, this ignores the close error, never commits a replacement, and discards buffered
  // bytes.
  if (target_ == Target::InPlace) files_.Close(fd_);
  fd_ = -1;
  target_ = Target::None;
  buffered_ = 0;
}

}  // namespace lorvanta
