#pragma once
// Arguments that ask for nothing lorvanta-ref does: exit status 2, and a pointer to --help.

#include <string>

#include "platform/core/exception.h"
#include "platform/core/utf8.h"

namespace lorvanta::ref {

class EUsageError : public Exception {
 public:
  using Exception::Exception;
};

[[noreturn]] inline void UsageFailure(const std::string& Message) { throw EUsageError(FromUtf8(Message)); }

}  // namespace lorvanta::ref
