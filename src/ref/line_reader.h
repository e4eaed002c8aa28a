#pragma once
// The lines of lorvanta-ref's batch input, read from a file descriptor in large blocks.
//
// A line ends at LF, CR LF or a lone CR, or at the end of the input; a UTF-8 byte-order
// mark at the start of the input is no part of the first line. A line that lies within
// one block is handed out where it lies; only a line that runs over the end of a block
// is gathered, into a buffer that grows with it, so that memory follows the longest
// line: at most one and a half times it, plus the block. A line for which that buffer
// cannot grow is read to its end all the same and handed out as not kept, with its size,
// so that the lines after it are read as always.
//
//   "\xEF\xBB\xBF" "1\t2\r\n3\r4\n\n5"  ->  "1\t2", "3", "4", "", "5"
//
// Reading waits only in Fill. A caller that answers each line (a co-process that sends
// one line and waits) asks Ready first and writes out its answers when no input is ready.
//   for (;;) {
//     if (const std::optional<Line> Each = Reader.Buffered()) { ...; continue; }
//     if (Reader.Ended()) break;
//     if (!Reader.Ready()) ...flush...;
//     Reader.Fill();
//   }

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace lorvanta::ref {

class LineReader {
 public:
  // A pipe holds 64 KiB by default: one read takes what a fast writer has put there.
  static constexpr std::size_t kBlockSize = std::size_t{1} << 16;
  // The size asked for an input pipe: 1 MiB, what Linux grants any user by default
  // (/proc/sys/fs/pipe-max-size).
  static constexpr int kPipeSize = 1 << 20;

  struct Line {
    std::string_view Text;  // without its line end; valid until the next call of Buffered
    std::uint64_t Size;     // of the text in bytes, also when it was not kept
    bool Kept;              // false when there was no memory for it: Text is then empty
  };

  // Reads Descriptor, which stays open, BlockSize bytes at a time (kBlockSize but in
  // tests that put block ends everywhere).
  explicit LineReader(int Descriptor, std::size_t BlockSize = kBlockSize);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // The next line when the bytes read so far hold all of it, or when the input has ended
  // after it.
  std::optional<Line> Buffered();
  // Whether Fill would return without waiting.
  bool Ready() const;
  // Reads the next block, waiting for it; at the end of the input or on a read error
  // the input has ended.
  void Fill();
  // The input has ended, and Buffered has nothing more.
  bool Ended() const { return ended_ && begin_ == end_ && !gathering_; }
  // A read failed (the input ended there).
  bool Failed() const { return failed_; }

 private:
  // Appends bytes to the line being gathered, or counts them when it is not kept.
  void Gather(const char* From, const char* To);
  Line Gathered();

  int descriptor_;
  std::size_t block_size_;
  char* block_;
  const char* begin_ = nullptr;  // the bytes of the block not yet handed out
  const char* end_ = nullptr;
  const char* next_lf_ = nullptr;  // the first LF from begin_ on, or end_; nullptr when not yet sought
  char* long_ = nullptr;  // a line that runs over a block's end
  std::size_t long_size_ = 0;
  std::size_t long_capacity_ = 0;
  std::uint64_t dropped_size_ = 0;  // of a line without memory, so far
  bool gathering_ = false;
  bool dropping_ = false;
  bool after_cr_ = false;  // the last line ended at a CR: an LF that follows belongs to it
  bool at_start_ = true;   // the first line, which may begin with a byte-order mark
  bool ended_ = false;
  bool failed_ = false;
};

}  // namespace lorvanta::ref
