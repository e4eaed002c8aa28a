#pragma once
// The exception tree through which every failure of the program travels.
// Messages are UTF-16, as the user sees them; what() gives the same text in UTF-8.

#include <exception>
#include <string>
#include <utility>

namespace lorvanta {

class Exception : public std::exception {
public:
  explicit Exception(std::u16string Message);
  std::u16string Message() const { return message_; }
  const char* what() const noexcept override { return utf8_.c_str(); }

private:
  std::u16string message_;
  std::string utf8_;
};

// A text that is not a number.
class EConvertError : public Exception {
public:
  using Exception::Exception;
};

// Floating-point faults of the calculation.
class EMathError : public Exception {
public:
  using Exception::Exception;
};
class EInvalidOp : public EMathError {
public:
  using EMathError::EMathError;
};
class EZeroDivide : public EMathError {
public:
  using EMathError::EMathError;
};
class EOverflow : public EMathError {
public:
  using EMathError::EMathError;
};

// A value of the settings file that could not be written.
class EIniFileException : public Exception {
public:
  using Exception::Exception;
};

// A failed step of the text-file writer; ErrorCode is the system error number behind it.
class EInOutError : public Exception {
public:
  EInOutError(std::u16string Message, int ErrorCode) : Exception(std::move(Message)), ErrorCode(ErrorCode) {}
  const int ErrorCode;
};

}  // namespace lorvanta
