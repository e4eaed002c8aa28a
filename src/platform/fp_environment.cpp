#include "platform/fp_environment.h"

#include <cfenv>

namespace lorvanta {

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
}

ScopedCalculationFpEnvironment::ScopedCalculationFpEnvironment() noexcept
    : saved_control_word_(GetX87ControlWord()) {
  SetX87ControlWord(kCalculationControlWord);
}

ScopedCalculationFpEnvironment::~ScopedCalculationFpEnvironment() {
  // Flags first: restoring a control word that unmasks an exception whose flag is
  // still set would raise it at the next x87 instruction.
  std::feclearexcept(FE_ALL_EXCEPT);
  SetX87ControlWord(saved_control_word_);
}

}  // namespace lorvanta
