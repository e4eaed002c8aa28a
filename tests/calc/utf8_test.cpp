// Conversions between UTF-16 texts and UTF-8 bytes, checked against glibc's iconv for
// every code point and by table for every kind of malformed input.

#include <gtest/gtest.h>

#include <iconv.h>

#include <string>

#include "platform/core/utf8.h"

namespace lorvanta {
namespace {

// Every code point from U+0000 to U+10FFFF but the surrogates, in order, as UTF-16.
std::u16string AllCodePoints() {
  std::u16string Text;
  for (char32_t C = 0; C <= 0x10FFFF; ++C) {
    if (C >= 0xD800 && C <= 0xDFFF) continue;
    if (C < 0x10000) {
      Text += static_cast<char16_t>(C);
    } else {
      Text += static_cast<char16_t>(0xD800 + ((C - 0x10000) >> 10));
      Text += static_cast<char16_t>(0xDC00 + ((C - 0x10000) & 0x3FF));
    }
  }
  return Text;
}

// The same text encoded by glibc's converter.
std::string IconvUtf8(const std::u16string& Text) {
  const iconv_t Converter = iconv_open("UTF-8", "UTF-16LE");
  EXPECT_NE(Converter, reinterpret_cast<iconv_t>(-1));
  std::string In(reinterpret_cast<const char*>(Text.data()), Text.size() * 2);
  std::string Out(Text.size() * 4, '\0');
  char* InPointer = In.data();
  char* OutPointer = Out.data();
  std::size_t InLeft = In.size();
  std::size_t OutLeft = Out.size();
  EXPECT_NE(iconv(Converter, &InPointer, &InLeft, &OutPointer, &OutLeft), static_cast<std::size_t>(-1));
  iconv_close(Converter);
  Out.resize(Out.size() - OutLeft);
  return Out;
}

TEST(Utf8, EveryCodePointRoundTripsAndMatchesIconv) {
  const std::u16string Text = AllCodePoints();
  const std::string Bytes = ToUtf8(Text);
  EXPECT_TRUE(Bytes == IconvUtf8(Text));
  EXPECT_TRUE(FromUtf8(Bytes) == Text);
}

TEST(Utf8, UnpairedSurrogatesBecomeReplacementCharacters) {
  const struct {
    std::u16string Text;
    std::u16string Written;  // what the UTF-8 reads back as
  } Cases[] = {
      {u"a\xD800", u"a\uFFFD"},
      {u"\xD800z", u"\uFFFDz"},
      {u"\xDC00", u"\uFFFD"},
      {u"\xDC00\xD800", u"\uFFFD\uFFFD"},  // low before high is no pair
      {u"\xD800\xD800\xDC00", u"\uFFFD\U00010000"},
      {u"\xDBFF\xDFFF\xDFFF", u"\U0010FFFF\uFFFD"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(::testing::PrintToString(Case.Text));
    EXPECT_EQ(FromUtf8(ToUtf8(Case.Text)), Case.Written);
  }
}

TEST(Utf8, MalformedBytesBecomeReplacementCharacters) {
  const struct {
    std::string Bytes;
    std::u16string Text;
  } Cases[] = {
      // Overlong forms of "/" and of NUL.
      {"\xC0\xAF", u"\uFFFD\uFFFD"},
      {"\xC1\xBF", u"\uFFFD\uFFFD"},
      {"\xE0\x80\xAF", u"\uFFFD"},
      {"\xF0\x80\x80\xAF", u"\uFFFD"},
      {std::string("\xC0\x80", 2), u"\uFFFD\uFFFD"},
      // Truncated sequences, at the end and before another character, which survives.
      {"\xC3", u"\uFFFD"},
      {"\xE2\x82", u"\uFFFD"},
      {"\xF0\x9F\x98", u"\uFFFD"},
      {"\xE2\x82" "A", u"\uFFFDA"},
      {"\xF0\x9F" "\xC3\xA9", u"\uFFFD\u00E9"},
      // Encoded surrogates, alone and as a pair.
      {"\xED\xA0\x80", u"\uFFFD"},
      {"\xED\xBF\xBF", u"\uFFFD"},
      {"\xED\xA0\xBD\xED\xB8\x80", u"\uFFFD\uFFFD"},
      // Beyond U+10FFFF, and lead bytes that open no sequence.
      {"\xF4\x90\x80\x80", u"\uFFFD"},
      {"\xF5\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"\xF8\x88\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"\xFE\xFF", u"\uFFFD\uFFFD"},
      // Lone continuation bytes.
      {"\x80", u"\uFFFD"},
      {"\xBF" "A", u"\uFFFDA"},
      {"a\x80\x80z", u"a\uFFFD\uFFFDz"},
      // The limits of the valid forms, for contrast.
      {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"\xEF\xBF\xBD", u"\uFFFD"},
      {"\xED\x9F\xBF", u"\uD7FF"},
      {"\xEE\x80\x80", u"\uE000"},
      {"\xC2\x80", u"\u0080"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(::testing::PrintToString(Case.Bytes));
    EXPECT_EQ(FromUtf8(Case.Bytes), Case.Text);
  }
}

}  // namespace
}  // namespace lorvanta
