#include "calc/calc.h"

namespace lorvanta {
namespace {

bool IsDigitKey(char16_t Key) { return Key >= u'0' && Key <= u'9'; }

}  // namespace

char16_t FilterReferenceFieldKey(char16_t Key) noexcept {
  return Key == kBackspaceKey || Key == u'-' || Key == u'.' || IsDigitKey(Key) ? Key : u'\0';
}

char16_t FilterObservationFieldKey(char16_t Key) noexcept {
  return Key == kEnterKey || Key == kBackspaceKey || Key == u'.' || IsDigitKey(Key) ? Key : u'\0';
}

char16_t FilterResultFieldKey(char16_t) noexcept { return u'\0'; }

}  // namespace lorvanta
