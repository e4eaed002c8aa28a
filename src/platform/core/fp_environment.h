#pragma once
// The x87 floating-point environment that the calculation is defined in: 64-bit
// significand, round to nearest with ties to even. Division by zero, invalid
// operation and overflow are detected by the calculation itself (it tests divisors
// and stored values), so every exception stays masked and nothing ever traps.

#include <xmmintrin.h>

#include <cfenv>
#include <cstdint>
#include <limits>

namespace lorvanta {

static_assert(std::numeric_limits<long double>::digits == 64,
              "the calculation needs the x87 80-bit extended format (64-bit significand)");

// x87 control word: all six exceptions masked (bits 0-5), precision control 64 bits
// (bits 8-9 = 11), rounding control to nearest (bits 10-11 = 00).
inline constexpr std::uint16_t kCalculationControlWord = 0x037F;
// SSE control and status (MXCSR), which the double comparisons use: all exceptions
// masked, round to nearest, subnormals kept (no flush to zero, no denormals-are-zero).
inline constexpr std::uint32_t kCalculationMxcsr = 0x1F80;

std::uint16_t GetX87ControlWord() noexcept;
void SetX87ControlWord(std::uint16_t ControlWord) noexcept;

// Puts the calling thread into the calculation's environment; called at start-up.
void SetCalculationFpEnvironment() noexcept;

// Clears every x87 and SSE exception flag. It tests them first, inline: clearing costs
// far more than testing on some processors, and the flags are mostly clear already.
inline void ClearFpExceptionFlags() noexcept {
  constexpr unsigned kFlags = 0x3F;  // the six exception flags, in both status words
  std::uint16_t X87Status = 0;
  asm volatile("fnstsw %0" : "=a"(X87Status));
  if ((X87Status & kFlags) != 0 || (_mm_getcsr() & kFlags) != 0) std::feclearexcept(FE_ALL_EXCEPT);
}

// Whether the calling thread is inside a ScopedCalculationFpEnvironment. The depth is
// read inline by the reading of every number, so it is a plain thread-local counter.
extern constinit thread_local int tCalculationFpEnvironmentDepth;
inline bool InCalculationFpEnvironment() noexcept { return tCalculationFpEnvironmentDepth != 0; }

// Clears the exception flags when it goes out of scope, normally or by an exception;
// inside a ScopedCalculationFpEnvironment it leaves them to that scope.
struct FpExceptionFlagsClearedOnExit {
  FpExceptionFlagsClearedOnExit() = default;
  ~FpExceptionFlagsClearedOnExit() {
    if (!InCalculationFpEnvironment()) ClearFpExceptionFlags();
  }
  FpExceptionFlagsClearedOnExit(const FpExceptionFlagsClearedOnExit&) = delete;
  FpExceptionFlagsClearedOnExit& operator=(const FpExceptionFlagsClearedOnExit&) = delete;
};

// Runs a piece of work in the calculation's environment whatever the caller had set,
// and on leaving, normally or by an exception, clears every x87 and SSE exception
// flag and gives the caller back its x87 control word and its MXCSR control bits.
//
// Scopes nest: one inside another on the same thread (the calculation's own, inside a
// caller's that holds the environment for a run of calculations) neither switches nor
// clears, so that a batch pays for the switch once instead of per call. The flags of
// the calculations inside are cleared when the outermost scope ends. Inside a scope the
// caller leaves the control words alone: the calculations rely on them.
//   {
//     const ScopedCalculationFpEnvironment Batch;        // enters, once
//     for (...) Results.push_back(ComputeCenterPPM(...));  // no switch of their own
//   }                                                     // leaves, once, flags clear
class ScopedCalculationFpEnvironment {
public:
  ScopedCalculationFpEnvironment() noexcept;
  ~ScopedCalculationFpEnvironment();
  ScopedCalculationFpEnvironment(const ScopedCalculationFpEnvironment&) = delete;
  ScopedCalculationFpEnvironment& operator=(const ScopedCalculationFpEnvironment&) = delete;

private:
  std::uint16_t saved_control_word_ = 0;  // the caller's, when this scope is the outermost
  std::uint32_t saved_mxcsr_ = 0;
};

}  // namespace lorvanta
