#include "ref/line_reader.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

namespace lorvanta::ref {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

LineReader::LineReader(int Descriptor, std::size_t BlockSize)
    : descriptor_(Descriptor), block_size_(BlockSize), block_(static_cast<char*>(std::malloc(BlockSize))) {
  if (block_ == nullptr) throw std::bad_alloc();
  begin_ = end_ = block_;
  // A pipe that holds more lets its writer run ahead: the reader finds it empty, and
  // waits for the writer to be scheduled again, far less often. Not a pipe: no matter.
  fcntl(Descriptor, F_SETPIPE_SZ, kPipeSize);
}

LineReader::~LineReader() {
  std::free(block_);
  std::free(long_);
}

std::optional<LineReader::Line> LineReader::Buffered() {
  for (;;) {
    if (after_cr_ && begin_ != end_) {
      if (*begin_ == '\n') ++begin_;
      after_cr_ = false;
    }
    if (begin_ == end_) {
      if (!ended_ || !gathering_) return std::nullopt;
      const Line Last = Gathered();
      // An input of a byte-order mark alone holds no line.
      if (Last.Kept && Last.Size == 0) return std::nullopt;
      return Last;
    }
    // The first CR or LF. The next LF is kept, so that a block of lines that end at a
    // lone CR is not searched to its end for each of them.
    if (next_lf_ == nullptr || next_lf_ < begin_) {
      next_lf_ = static_cast<const char*>(std::memchr(begin_, '\n', static_cast<std::size_t>(end_ - begin_)));
      if (next_lf_ == nullptr) next_lf_ = end_;
    }
    const char* Stop = static_cast<const char*>(std::memchr(begin_, '\r', static_cast<std::size_t>(next_lf_ - begin_)));
    if (Stop == nullptr) Stop = next_lf_;
    if (Stop == end_) {
      Gather(begin_, end_);
      begin_ = end_;
      continue;
    }
    Line Result{};
    if (gathering_) {
      Gather(begin_, Stop);
      Result = Gathered();
    } else {
      Result = {std::string_view(begin_, static_cast<std::size_t>(Stop - begin_)),
                static_cast<std::uint64_t>(Stop - begin_), true};
      if (at_start_ && Result.Text.starts_with(kByteOrderMark)) {
        Result.Text.remove_prefix(kByteOrderMark.size());
        Result.Size = Result.Text.size();
      }
      at_start_ = false;
    }
    begin_ = Stop + 1;
    // The LF of a CR LF may still be unread, at the start of the next block.
    if (*Stop == '\r') after_cr_ = true;
    return Result;
  }
}

void LineReader::Gather(const char* From, const char* To) {
  const auto Size = static_cast<std::size_t>(To - From);
  if (!gathering_) {
    gathering_ = true;
    dropping_ = false;
    long_size_ = 0;
    dropped_size_ = 0;
  }
  const std::size_t Needed = long_size_ + Size;
  if (!dropping_ && Needed > long_capacity_) {
    // Growing by half keeps the buffer within one and a half times the line; a large
    // buffer is remapped by realloc, not copied, so old and new are never held at once.
    std::size_t Wanted = std::max(Needed, long_capacity_ + long_capacity_ / 2);
    void* Grown = std::realloc(long_, Wanted);
    if (Grown == nullptr && Wanted > Needed) Grown = std::realloc(long_, Wanted = Needed);
    if (Grown == nullptr) {
      // No memory for this line: give back what it took and count the rest of it.
      dropping_ = true;
      dropped_size_ = long_size_;
      std::free(long_);
      long_ = nullptr;
      long_size_ = long_capacity_ = 0;
    } else {
      long_ = static_cast<char*>(Grown);
      long_capacity_ = Wanted;
    }
  }
  if (dropping_) {
    dropped_size_ += Size;
  } else if (Size != 0) {
    std::memcpy(long_ + long_size_, From, Size);
    long_size_ += Size;
  }
}

LineReader::Line LineReader::Gathered() {
  gathering_ = false;
  const bool First = at_start_;
  at_start_ = false;
  if (dropping_) return {std::string_view(), dropped_size_, false};
  std::string_view Text(long_, long_size_);
  if (First && Text.starts_with(kByteOrderMark)) Text.remove_prefix(kByteOrderMark.size());
  return {Text, Text.size(), true};
}

bool LineReader::Ready() const {
  pollfd Poll{descriptor_, POLLIN, 0};
  // A failing poll says nothing: the read will tell.
  return poll(&Poll, 1, 0) != 0;
}

void LineReader::Fill() {
  for (;;) {
    const ssize_t Count = read(descriptor_, block_, block_size_);
    if (Count > 0) {
      begin_ = block_;
      end_ = block_ + Count;
      next_lf_ = nullptr;
      return;
    }
    if (Count < 0 && errno == EINTR) continue;
    if (Count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A descriptor left non-blocking by whoever opened it: wait as a blocking one would.
      pollfd Poll{descriptor_, POLLIN, 0};
      if (poll(&Poll, 1, -1) >= 0 || errno == EINTR) continue;
    }
    ended_ = true;
    failed_ = Count < 0;
    return;
  }
}

}  // namespace lorvanta::ref
