// The reading of UTF-8 bytes against the reading of the UTF-16 text they decode to:
// the same value to the last bit, or a failure where ParseDecimal raises, for every
// kind of separator (ASCII, two and three UTF-8 bytes, NUL, a lone surrogate).

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "calc/calc.h"
#include "calc_test_support.h"
#include "platform/core/utf8.h"

namespace lorvanta {
namespace {

using testing::HexText;
using testing::WithSeparator;

const char16_t kSeparators[] = {u'.', u',', u'\u066B', u'\u3002', u'\0', static_cast<char16_t>(0xD800)};

// "failure" or the value's bits, as ParseDecimal gives them for the decoded text.
std::string ByUtf16(const std::string& Bytes, char16_t Separator) {
  try {
    return HexText(ParseDecimal(FromUtf8(Bytes), WithSeparator(Separator)));
  } catch (const EConvertError&) {
    return "failure";
  }
}

std::string ByUtf8(const std::string& Bytes, char16_t Separator) {
  const std::optional<long double> Value = TryParseDecimalUtf8(Bytes, WithSeparator(Separator));
  return Value ? HexText(*Value) : "failure";
}

void ExpectSameReading(const std::string& Bytes) {
  for (const char16_t Separator : kSeparators) {
    ASSERT_EQ(ByUtf8(Bytes, Separator), ByUtf16(Bytes, Separator))
        << ::testing::PrintToString(Bytes) << " separator U+" << std::hex << static_cast<unsigned>(Separator);
  }
}

TEST(ParseDecimalUtf8, ReadsAsTheDecodedText) {
  using namespace std::string_literals;
  const std::string Texts[] = {
      "150.0", "37.8", "  12.5 ", "-0", "1e5", "1E+05", "2.5e-3", ".5", "1.", "", " ", "-", ".", "1,5", "1,000",
      "1\u066B5", "1\u30025", "1\xD9", "1\xD9\xAB", "1\xD9\xAB" "5e2", "1\xAB", "1\xD9\xAB\xAB", "1\xE3\x80\x82" "5",
      "1\xE3\x80", "12\0" "34"s, "\0" "1"s, "1e4999", "1e-4999", "1e5000", "7e29", "123456789012345678901",
      "1\xEF\xBF\xBD", "\xEF\xBB\xBF" "1", "1\xC0\xAE" "5", "1\xE0\x80\xAE" "5", "\t1", "1 e5", "0x10", "INF",
      "\xEF\xBC\x91",
  };
  for (const std::string& Text : Texts) ExpectSameReading(Text);
}

// Random texts from the characters of the syntax, the separators' bytes alone and in
// sequence, and bytes that are not UTF-8.
TEST(ParseDecimalUtf8, GeneratedTextsReadAsTheDecodedText) {
  const std::vector<std::string> Pieces = {
      "0", "1", "5", "9", "9", "7", ".", ",", "e", "E", "-", "+", " ", std::string(1, '\0'), "\xD9\xAB", "\xD9",
      "\xAB", "\xE3\x80\x82", "\xE3\x80", "\x82", "\xFF", "\x80", "\xC3\xA9", "\xED\xA0\x80", "x",
  };
  std::mt19937 Random(1601);
  std::uniform_int_distribution<std::size_t> Piece(0, Pieces.size() - 1);
  std::uniform_int_distribution<int> Length(0, 24);
  for (int Sample = 0; Sample < 20000; ++Sample) {
    std::string Text;
    for (int Count = Length(Random); Count > 0; --Count) Text += Pieces[Piece(Random)];
    ExpectSameReading(Text);
  }
}

}  // namespace
}  // namespace lorvanta
