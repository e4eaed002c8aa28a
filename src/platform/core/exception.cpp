#include "platform/core/exception.h"

#include "platform/core/utf8.h"

namespace lorvanta {

Exception::Exception(std::u16string Message) : message_(std::move(Message)), utf8_(ToUtf8(message_)) {}

}  // namespace lorvanta
