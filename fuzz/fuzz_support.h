#pragma once
// What the fuzz targets share: turning bytes into field texts, running a call under a
// caller's floating-point environment and checking that the environment comes back
// unchanged with every exception flag clear, and reporting a broken property.

#include <xmmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace lorvanta::fuzz {

// A byte of the input as a UTF-16 code unit: ASCII as it is, the upper half as one of
// the characters that look like parts of a number but are not.
inline char16_t CodeUnit(std::uint8_t Byte) {
  static constexpr char16_t kLookAlikes[16] = {
      u'\uFF10', u'\uFF11', u'\uFF15', u'\uFF19',  // full-width 0, 1, 5, 9
      u'\uFF0E', u'\uFF0C', u'\uFF0B', u'\uFF0D',  // full-width . , + -
      u'\uFF25', u'\u3000', u'\u00A0', u'\u2212',  // full-width E, ideographic space, no-break space, minus
      u'\u0660', u'\u066B', char16_t{0xD800}, u'\uFFFF'};  // Arabic zero and separator, lone surrogate, non-character
  return Byte < 0x80 ? static_cast<char16_t>(Byte) : kLookAlikes[Byte & 0x0F];
}

inline std::u16string Text(const std::uint8_t* Data, std::size_t Size) {
  std::u16string Result;
  Result.reserve(Size);
  for (std::size_t I = 0; I < Size; ++I) Result += CodeUnit(Data[I]);
  return Result;
}

// Environments a caller might have set: the calculation's own, other precisions and
// rounding directions, flush to zero, and unmasked traps, which would fire on any
// exception flag the call left behind.
struct CallerEnvironment {
  std::uint16_t ControlWord;
  std::uint32_t Mxcsr;
};
inline constexpr CallerEnvironment kCallerEnvironments[] = {
    {0x037F, 0x1F80},  // 64-bit precision, to nearest, all masked
    {0x0A7F, 0x3F80},  // 53-bit precision, x87 upwards, SSE downwards
    {0x0C7F, 0xFFC0},  // 24-bit precision, towards zero, flush to zero and denormals are zero
    {0x0372, 0x1900},  // invalid, division by zero and overflow unmasked in both units
};
inline constexpr std::size_t kCallerEnvironmentCount = std::size(kCallerEnvironments);

// The state found after a call: control words, and the exception flags of both units.
struct FoundEnvironment {
  std::uint16_t ControlWord;
  std::uint16_t StatusWord;
  std::uint32_t Mxcsr;
};

// The program's own environment, in which the harness does its checking.
inline constexpr CallerEnvironment kHarnessEnvironment = kCallerEnvironments[0];

inline void Install(const CallerEnvironment& Environment) {
  asm volatile("fnclex" ::: "memory");
  asm volatile("fldcw %0" : : "m"(Environment.ControlWord) : "memory");
  _mm_setcsr(Environment.Mxcsr);
}

// Reads without waiting, so that a pending unmasked x87 exception does not fire here,
// then puts the harness environment back.
inline FoundEnvironment TakeBack() {
  FoundEnvironment Found{};
  asm volatile("fnstcw %0" : "=m"(Found.ControlWord) : : "memory");
  asm volatile("fnstsw %0" : "=m"(Found.StatusWord) : : "memory");
  Found.Mxcsr = _mm_getcsr();
  Install(kHarnessEnvironment);
  return Found;
}

[[noreturn]] inline void Fail(const char* Target, const std::string& What, const std::uint8_t* Data, std::size_t Size) {
  std::fprintf(stderr, "%s: %s\ninput (%zu bytes):", Target, What.c_str(), Size);
  for (std::size_t I = 0; I < Size; ++I) std::fprintf(stderr, " %02X", Data[I]);
  std::fprintf(stderr, "\n");
  std::abort();
}

// The environment must come back exactly as the caller set it, with no flag raised.
inline void CheckEnvironment(const char* Target, const CallerEnvironment& Caller, const FoundEnvironment& Found,
                             const std::uint8_t* Data, std::size_t Size) {
  constexpr std::uint16_t kX87Flags = 0x003F;
  constexpr std::uint32_t kMxcsrFlags = 0x003F;
  char What[160];
  if (Found.ControlWord != Caller.ControlWord || (Found.Mxcsr & ~kMxcsrFlags) != Caller.Mxcsr ||
      (Found.StatusWord & kX87Flags) != 0 || (Found.Mxcsr & kMxcsrFlags) != 0) {
    std::snprintf(What, sizeof What,
                  "environment not restored: control word %04X (caller %04X), status %04X, MXCSR %08X (caller %08X)",
                  Found.ControlWord, Caller.ControlWord, Found.StatusWord, Found.Mxcsr, Caller.Mxcsr);
    Fail(Target, What, Data, Size);
  }
}

inline std::string Printable(std::u16string_view Text) {
  std::string Result;
  for (const char16_t C : Text) {
    if (C >= 0x20 && C < 0x7F) {
      Result += static_cast<char>(C);
    } else {
      char Code[8];
      std::snprintf(Code, sizeof Code, "\\u%04X", static_cast<unsigned>(C));
      Result += Code;
    }
  }
  return Result;
}

}  // namespace lorvanta::fuzz
