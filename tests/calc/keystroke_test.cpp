// What each numeric field keeps of a typed character.

#include <gtest/gtest.h>

#include <set>

#include "calc/calc.h"

namespace lorvanta {
namespace {

struct KeyCase {
  char16_t Key;
  char16_t Reference;    // kept by RefOmega0Edit, RefValueEdit and RefShiftEdit
  char16_t Observation;  // kept by ObsOmega0Edit
};

TEST(KeystrokeFilters, KeepTheseCharacters) {
  const KeyCase Cases[] = {
      {0, 0, 0},
      {1, 0, 0},
      {3, 0, 0},  // Ctrl+C
      {8, 8, 8},  // backspace
      {9, 0, 0},
      {13, 0, 13},  // Enter: only the measurement's carrier keeps it, and calculates
      {22, 0, 0},   // Ctrl+V
      {24, 0, 0},   // Ctrl+X
      {26, 0, 0},
      {27, 0, 0},
      {u' ', 0, 0},
      {u'+', 0, 0},
      {u',', 0, 0},
      {u'-', u'-', 0},
      {u'.', u'.', u'.'},
      {u'/', 0, 0},
      {u'0', u'0', u'0'},
      {u'9', u'9', u'9'},
      {u':', 0, 0},
      {u'E', 0, 0},
      {u'e', 0, 0},
      {u'\u3002', 0, 0},  // ideographic full stop
  };
  for (const KeyCase& Case : Cases) {
    SCOPED_TRACE(static_cast<int>(Case.Key));
    EXPECT_EQ(FilterReferenceFieldKey(Case.Key), Case.Reference);
    EXPECT_EQ(FilterObservationFieldKey(Case.Key), Case.Observation);
    EXPECT_EQ(FilterResultFieldKey(Case.Key), 0);
  }
  for (char16_t FullWidthDigit = u'\uFF10'; FullWidthDigit <= u'\uFF19'; ++FullWidthDigit) {
    SCOPED_TRACE(static_cast<int>(FullWidthDigit));
    EXPECT_EQ(FilterReferenceFieldKey(FullWidthDigit), 0);
    EXPECT_EQ(FilterObservationFieldKey(FullWidthDigit), 0);
    EXPECT_EQ(FilterResultFieldKey(FullWidthDigit), 0);
  }
}

TEST(KeystrokeFilters, KeepExactlyTheirCharactersOfAllCodeUnits) {
  const std::set<char16_t> Reference = {8, u'-', u'.', u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7', u'8', u'9'};
  const std::set<char16_t> Observation = {13, 8, u'.', u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7', u'8', u'9'};
  for (unsigned Code = 0; Code <= 0xFFFF; ++Code) {
    const auto Key = static_cast<char16_t>(Code);
    ASSERT_EQ(FilterReferenceFieldKey(Key), Reference.contains(Key) ? Key : 0) << Code;
    ASSERT_EQ(FilterObservationFieldKey(Key), Observation.contains(Key) ? Key : 0) << Code;
    ASSERT_EQ(FilterResultFieldKey(Key), 0) << Code;
  }
}

}  // namespace
}  // namespace lorvanta
