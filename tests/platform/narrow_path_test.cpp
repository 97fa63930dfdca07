// Run: ctest --preset release -R 'Utf16ToUtf8|NarrowPath'
#include "platform/narrow_path.hpp"

#include <gtest/gtest.h>

#include <string>

namespace korvel::platform {
namespace {

// The cases sit on each UTF-8 length boundary: 0x7F/0x80, 0x7FF/0x800 and 0xFFFF, then pairs as
// four bytes. An unpaired surrogate becomes EF BF BD and decoding goes on. In "two highs then a
// low", only the first high is replaced and the second pairs with the low.
TEST(Utf16ToUtf8, EncodesEveryLengthAndReplacesUnpairedSurrogates) {
  struct Case {
    const char* name;
    std::u16string in;
    std::string want;
  };
  const Case cases[] = {
      {"empty", u"", ""},
      {"ASCII", u"C:/a b.bmp", "C:/a b.bmp"},
      {"last one-byte", u"\x7F", "\x7F"},
      {"first two-byte", u"\x80", "\xC2\x80"},
      {"last two-byte", u"\x7FF", "\xDF\xBF"},
      {"first three-byte", u"\x800", "\xE0\xA0\x80"},
      {"euro sign", u"\x20AC", "\xE2\x82\xAC"},
      {"just below the surrogates", u"\xD7FF", "\xED\x9F\xBF"},
      {"just above the surrogates", u"\xE000", "\xEE\x80\x80"},
      {"last three-byte", u"\xFFFF", "\xEF\xBF\xBF"},
      {"first pair", u"\xD800\xDC00", "\xF0\x90\x80\x80"},
      {"emoji pair", u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
      {"last pair", u"\xDBFF\xDFFF", "\xF4\x8F\xBF\xBF"},
      {"high surrogate at the end", u"a\xD800", "a\xEF\xBF\xBD"},
      {"low surrogate alone", u"\xDC00z", "\xEF\xBF\xBDz"},
      {"high then ASCII", u"\xD800z", "\xEF\xBF\xBDz"},
      {"two highs then a low", u"\xD800\xD800\xDC00", "\xEF\xBF\xBD\xF0\x90\x80\x80"},
      {"low then high", u"\xDC00\xD800", "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf16ToUtf8(c.in.c_str()), c.want) << c.name;
  }
}

// Null and empty are kept apart: null gives a null pointer, while an empty input gives a real
// empty string.
TEST(NarrowPath, NullStaysNullAndEmptyStaysEmpty) {
  EXPECT_EQ(NarrowPath(nullptr).c_str(), nullptr);
  const KorvelPathChar empty[] = {0};
  const NarrowPath narrow(empty);
  ASSERT_NE(narrow.c_str(), nullptr);
  EXPECT_STREQ(narrow.c_str(), "");
}

// Where Utf16ToUtf8 replaces a lone surrogate, NarrowPath gives no path at all, and
// HasLoneSurrogate must agree with it case by case.
TEST(NarrowPath, ALoneSurrogateGivesNoPath) {
  struct Case {
    const char* name;
    std::u16string in;
    bool lone;
  };
  const Case cases[] = {
      {"high alone", u"a\xD800.bmp", true},
      {"low alone", u"a\xDC00.bmp", true},
      {"high at the very end", u"a\xDBFF", true},
      {"low before high", u"\xDC00\xD800", true},
      {"two highs then a low", u"\xD800\xD800\xDC00", true},
      {"a pair then a low", u"\xD83D\xDE00\xDC00", true},
      {"a pair", u"a\xD83D\xDE00.bmp", false},
      {"two pairs", u"\xD800\xDC00\xDBFF\xDFFF", false},
      {"just outside the surrogates", u"\xD7FF\xE000", false},
  };
  for (const Case& c : cases) {
    // The same UTF-16 cases are copied unit by unit into the path character type that NarrowPath
    // takes.
    const std::basic_string<KorvelPathChar> wide(c.in.begin(), c.in.end());
    EXPECT_EQ(HasLoneSurrogate(wide.c_str()), c.lone) << c.name;
    EXPECT_EQ(NarrowPath(wide.c_str()).c_str() == nullptr, c.lone) << c.name;
  }
}

#ifndef _WIN32
TEST(NarrowPath, IsUtf8NeverCutToTwiceTheWideLength) {
  // Three bytes per unit, and four per pair: both exceed (n + 1) x 2.
  std::u16string wide;
  std::string want;
  // Each repeat is 3 units and 7 bytes, so 500 repeats are 1500 units and 3500 bytes, past (1500 +
  // 1) x 2 = 3002.
  for (int i = 0; i < 500; ++i) {
    wide += u"\x20AC\xD83D\xDE00";
    want += "\xE2\x82\xAC\xF0\x9F\x98\x80";
  }
  const NarrowPath narrow(wide.c_str());
  EXPECT_EQ(std::string(narrow.c_str()), want);
}
#endif

}  // namespace
}  // namespace korvel::platform
