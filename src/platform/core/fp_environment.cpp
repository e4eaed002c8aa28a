#include "platform/core/fp_environment.h"

#include <xmmintrin.h>

#include <cfenv>

namespace lorvanta {
namespace {

// MXCSR bits 0-5 are the exception flags; the rest is control.
constexpr std::uint32_t kMxcsrFlags = 0x003F;

}  // namespace

std::uint16_t GetX87ControlWord() noexcept {
  std::uint16_t ControlWord = 0;
  asm volatile("fnstcw %0" : "=m"(ControlWord));
  return ControlWord;
}

void SetX87ControlWord(std::uint16_t ControlWord) noexcept {
  asm volatile("fldcw %0" : : "m"(ControlWord));
}

void SetCalculationFpEnvironment() noexcept {
  std::feclearexcept(FE_ALL_EXCEPT);
  SetX87ControlWord(kCalculationControlWord);
  _mm_setcsr(kCalculationMxcsr);
}

constinit thread_local int tCalculationFpEnvironmentDepth = 0;

ScopedCalculationFpEnvironment::ScopedCalculationFpEnvironment() noexcept {
  if (tCalculationFpEnvironmentDepth++ != 0) return;
  saved_control_word_ = GetX87ControlWord();
  saved_mxcsr_ = _mm_getcsr();
  SetX87ControlWord(kCalculationControlWord);
  _mm_setcsr(kCalculationMxcsr);
}

ScopedCalculationFpEnvironment::~ScopedCalculationFpEnvironment() {
  if (--tCalculationFpEnvironmentDepth != 0) return;
  // Flags first: restoring a control word that unmasks an exception whose flag is
  // still set would raise it at the next x87 instruction.
  ClearFpExceptionFlags();
  SetX87ControlWord(saved_control_word_);
  _mm_setcsr(saved_mxcsr_ & ~kMxcsrFlags);
}

}  // namespace lorvanta
