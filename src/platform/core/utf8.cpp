#include "platform/core/utf8.h"

#include <optional>

namespace lorvanta {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& Out, char32_t C) {
  if (C < 0x80) {
    Out += static_cast<char>(C);
  } else if (C < 0x800) {
    Out += static_cast<char>(0xC0 | (C >> 6));
    Out += static_cast<char>(0x80 | (C & 0x3F));
  } else if (C < 0x10000) {
    Out += static_cast<char>(0xE0 | (C >> 12));
    Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (C & 0x3F));
  } else {
    Out += static_cast<char>(0xF0 | (C >> 18));
    Out += static_cast<char>(0x80 | ((C >> 12) & 0x3F));
    Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (C & 0x3F));
  }
}

}  // namespace

void AppendUtf16(std::u16string& Out, char32_t C) {
  if (C < 0x10000) {
    Out += static_cast<char16_t>(C);
  } else {
    C -= 0x10000;
    Out += static_cast<char16_t>(0xD800 + (C >> 10));
    Out += static_cast<char16_t>(0xDC00 + (C & 0x3FF));
  }
}

std::string ToUtf8(std::u16string_view Text) {
  std::string Out;
  Out.reserve(Text.size());
  for (std::size_t I = 0; I < Text.size(); ++I) {
    char32_t C = Text[I];
    if (IsHighSurrogate(C) && I + 1 < Text.size() && IsLowSurrogate(Text[I + 1])) {
      C = 0x10000 + ((C - 0xD800) << 10) + (Text[I + 1] - 0xDC00);
      ++I;
    } else if (IsHighSurrogate(C) || IsLowSurrogate(C)) {
      C = kReplacement;
    }
    AppendUtf8(Out, C);
  }
  return Out;
}

namespace {

// The byte sequence at Bytes[I]: how many bytes it takes, and its code point, or
// nothing when it is malformed or overlong, an encoded surrogate or beyond U+10FFFF.
struct Sequence {
  std::size_t Length;
  std::optional<char32_t> CodePoint;
};

Sequence SequenceAt(std::string_view Bytes, std::size_t I) {
  const auto Lead = static_cast<unsigned char>(Bytes[I]);
  if (Lead < 0x80) return {1, Lead};
  // Length and smallest code point of the sequence this lead byte opens.
  std::size_t Length = 0;
  char32_t Min = 0;
  char32_t C = 0;
  if (Lead >= 0xC2 && Lead <= 0xDF) {
    Length = 2, Min = 0x80, C = Lead & 0x1F;
  } else if (Lead >= 0xE0 && Lead <= 0xEF) {
    Length = 3, Min = 0x800, C = Lead & 0x0F;
  } else if (Lead >= 0xF0 && Lead <= 0xF4) {
    Length = 4, Min = 0x10000, C = Lead & 0x07;
  }
  std::size_t Taken = 1;
  while (Length != 0 && Taken < Length && I + Taken < Bytes.size() &&
         (static_cast<unsigned char>(Bytes[I + Taken]) & 0xC0) == 0x80) {
    C = (C << 6) | (static_cast<unsigned char>(Bytes[I + Taken]) & 0x3F);
    ++Taken;
  }
  if (Length == 0 || Taken < Length || C < Min || C > 0x10FFFF || (C >= 0xD800 && C <= 0xDFFF)) {
    return {Taken, std::nullopt};
  }
  return {Taken, C};
}

}  // namespace

std::u16string FromUtf8(std::string_view Bytes) {
  std::u16string Out;
  Out.reserve(Bytes.size());
  for (std::size_t I = 0; I < Bytes.size();) {
    const Sequence S = SequenceAt(Bytes, I);
    AppendUtf16(Out, S.CodePoint.value_or(kReplacement));
    I += S.Length;
  }
  return Out;
}

bool IsUtf8(std::string_view Bytes) {
  for (std::size_t I = 0; I < Bytes.size();) {
    if (static_cast<unsigned char>(Bytes[I]) < 0x80) {
      ++I;
      continue;
    }
    const Sequence S = SequenceAt(Bytes, I);
    if (!S.CodePoint) return false;
    I += S.Length;
  }
  return true;
}

}  // namespace lorvanta
