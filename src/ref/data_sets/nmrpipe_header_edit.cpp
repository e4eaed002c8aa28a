/*
 * Reads and writes single 32-bit float values of an NMRPipe header held in File.New, touching no
 * other byte. Each call first checks the header's length and takes the byte order from the
 * FDFLTORDER mark, reversing the four bytes when the file was written in the other order. A write
 * rounds the double to a float, stores it only when it differs from the old value, and records
 * both values as their shortest text in File.Changes.
 */
#include "ref/data_sets/nmrpipe_header_edit.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/core/utf8.h"
#include "ref/data_sets/parameter_file.h"

namespace lorvanta::ref {
namespace {

[[noreturn]] void Fail(const std::string& Message) { throw EDataSetError(FromUtf8(Message)); }

constexpr std::size_t kValueBytes = 4;

std::uint32_t BitsAt(const std::string& Bytes, std::size_t Index) {
  std::uint32_t Bits = 0;
  // Index counts 4-byte values, so value 66 starts at byte 264; only Swapped checks the length,
  // and that check covers only an Index below 512.
  std::memcpy(&Bits, Bytes.data() + Index * kValueBytes, kValueBytes);
  return Bits;
}

// Whether the file's floats are in the other byte order than this machine's.
bool Swapped(const FileRewrite& File) {
  if (File.New.size() < kNmrPipeHeaderValues * kValueBytes)
    Fail(File.Path + ": is not an NMRPipe file: it is shorter than its 2048-byte header");
  const std::uint32_t Mark = BitsAt(File.New, kNmrPipeByteOrderIndex);
  if (std::bit_cast<float>(Mark) == kNmrPipeByteOrderMark) return false;
  // A mark that reads 2.345 only with its four bytes reversed means the file came from a machine
  // of the other byte order.
  if (std::bit_cast<float>(__builtin_bswap32(Mark)) == kNmrPipeByteOrderMark) return true;
  Fail(File.Path + ": is not an NMRPipe file: FDFLTORDER is 2.345 in neither byte order");
}

// The shortest text that reads back as the float.
std::string FloatText(float Value) {
  char Text[64];
  const std::to_chars_result Written = std::to_chars(Text, Text + sizeof Text, Value);
  return std::string(Text, Written.ptr);
}

}  // namespace

float NmrPipeValue(const FileRewrite& File, std::size_t Index) {
  const bool Swap = Swapped(File);
  const std::uint32_t Bits = BitsAt(File.New, Index);
  return std::bit_cast<float>(Swap ? __builtin_bswap32(Bits) : Bits);
}

void SetNmrPipeValue(FileRewrite& File, std::size_t Index, std::string_view Key, double Value) {
  const float Old = NmrPipeValue(File, Index);
  const auto New = static_cast<float>(Value);
  // A Value whose float is infinite or NaN is refused, and the message shows the double as it was
  // given.
  if (!std::isfinite(New)) {
    char Text[64];
    const std::to_chars_result Written = std::to_chars(Text, Text + sizeof Text, Value);
    Fail(File.Path + ": " + std::string(Key) + ": " + std::string(Text, Written.ptr) +
         " is beyond the range of a 32-bit float");
  }
  // The comparison is between floats, so a Value that rounds to the float already stored writes no
  // byte and records no change.
  if (New == Old) return;
  const std::uint32_t Bits = std::bit_cast<std::uint32_t>(New);
  const std::uint32_t Stored = Swapped(File) ? __builtin_bswap32(Bits) : Bits;
  std::memcpy(File.New.data() + Index * kValueBytes, &Stored, kValueBytes);
  File.Changes.push_back({std::string(Key), FloatText(Old), FloatText(New)});
}

}  // namespace lorvanta::ref
