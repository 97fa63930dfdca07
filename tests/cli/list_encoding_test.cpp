// Lists of names as Windows tools write them: UTF-8 with a byte-order mark, UTF-16 in either
// byte order. Run: ctest --preset release -R ListDecoder
#include "cli/list_encoding.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/cli/cli_fixture.hpp"

namespace korvel::cli {
namespace {

struct Decoded {
  std::string text;
  std::string problem;
};

Decoded Decode(const std::string& bytes, bool utf8Only = false) {
  std::FILE* file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  if (file == nullptr) return {};
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::rewind(file);
  ListDecoder decoder(file, utf8Only);
  Decoded out;
  for (int c; (c = decoder.Get()) != EOF;) out.text += static_cast<char>(c);
  out.problem = decoder.Problem();
  std::fclose(file);
  return out;
}

// "a\n" and U+00E9, U+6771, U+1F600 as UTF-16 units in either byte order.
std::string Utf16(const std::u16string& text, bool littleEndian) {
  std::string bytes = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
  for (const char16_t unit : text) {
    const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
    bytes += littleEndian ? std::string{low, high} : std::string{high, low};
  }
  return bytes;
}

TEST(ListDecoder, ReadsUtf8WithOrWithoutAMarkAndUtf16InEitherOrder) {
  const std::u16string names = u"a.bmp\r\ncaf\u00E9.bmp\n\u6771\xD83D\xDE00.bmp\n";
  const std::string utf8 = "a.bmp\r\ncaf\xC3\xA9.bmp\n\xE6\x9D\xB1\xF0\x9F\x98\x80.bmp\n";
  struct Case {
    const char* what;
    std::string bytes;
    std::string want;
  };
  const Case cases[] = {
      {"UTF-8", utf8, utf8},
      {"UTF-8 with a mark", "\xEF\xBB\xBF" + utf8, utf8},
      {"UTF-16, little-endian", Utf16(names, true), utf8},
      {"UTF-16, big-endian", Utf16(names, false), utf8},
      {"UTF-16 NUL-separated", Utf16(std::u16string(u"a\0b", 3), true), std::string("a\0b", 3)},
      {"empty", "", ""},
      {"only a UTF-8 mark", "\xEF\xBB\xBF", ""},
      {"only a UTF-16 mark", "\xFF\xFE", ""},
      // What looks like the start of a mark, and is not one, is a name's bytes.
      {"a cut UTF-8 mark", "\xEF\xBB", "\xEF\xBB"},
      {"not quite a UTF-8 mark",
       "\xEF\xBB"
       "a\n",
       "\xEF\xBB"
       "a\n"},
      {"one byte of a UTF-16 mark", "\xFF", "\xFF"},
      {"Latin-1 bytes",
       "\xFE"
       "a\n",
       "\xFE"
       "a\n"},
      {"a mark later is a name's", "a\n\xEF\xBB\xBF", "a\n\xEF\xBB\xBF"},
  };
  for (const Case& c : cases) {
    const Decoded decoded = Decode(c.bytes);
    EXPECT_EQ(decoded.text, c.want) << c.what;
    EXPECT_EQ(decoded.problem, "") << c.what;
  }
}

TEST(ListDecoder, BrokenUtf16StopsWithAReason) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string readFirst;
    std::string problem;
  };
  const Case cases[] = {
      {"half a unit at the end", Utf16(u"ab", true) + "c", "ab", "half a character"},
      {"a high surrogate alone",
       Utf16(u"a\xD800"
             u"b",
             true),
       "a", "lone surrogate at unit 3"},
      {"a low surrogate alone", Utf16(u"a\xDC00", false), "a", "lone surrogate at unit 2"},
      {"a high surrogate at the end", Utf16(u"a\xD800", true), "a", "lone surrogate at unit 2"},
  };
  for (const Case& c : cases) {
    const Decoded decoded = Decode(c.bytes);
    EXPECT_EQ(decoded.text, c.readFirst) << c.what;
    EXPECT_NE(decoded.problem.find(c.problem), std::string::npos)
        << c.what << ": " << decoded.problem;
  }
}

// Where names are text (Windows), a list in an ANSI code page would name files that are not
// there: it stops at its first byte that is not UTF-8, after the names before it.
TEST(ListDecoder, WhereNamesAreTextOnlyUtf8Passes) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string readFirst;
    std::string at;  // empty: the whole list is read
  };
  const Case cases[] = {
      {"UTF-8 of every length", "a\xC3\xA9\xE6\x9D\xB1\xF0\x9F\x98\x80\n",
       "a\xC3\xA9\xE6\x9D\xB1\xF0\x9F\x98\x80\n", ""},
      {"UTF-8 after its mark",
       "\xEF\xBB\xBF"
       "caf\xC3\xA9\n",
       "caf\xC3\xA9\n", ""},
      {"code page 1252", "a.bmp\ncaf\xE9.bmp\n", "a.bmp\ncaf", "at byte 11)"},
      {"code page 1252 after a UTF-8 mark",
       "\xEF\xBB\xBF"
       "caf\xE9",
       "caf", "at byte 8)"},
      {"a sequence cut by the newline", "\xC3\n", "", "at byte 2)"},
      {"a sequence cut by the end", "ab\xE6\x9D", "ab", "at byte 5)"},
      {"an overlong slash", "\xC0\xAF", "", "at byte 1)"},
      {"an overlong three-byte form", "\xE0\x80\xAF", "", "at byte 2)"},
      {"an encoded surrogate", "\xED\xA0\x80", "", "at byte 2)"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "", "at byte 2)"},
      {"a lone continuation byte", "a\x80", "a", "at byte 2)"},
  };
  for (const Case& c : cases) {
    const Decoded decoded = Decode(c.bytes, true);
    // A cut sequence's first bytes are handed on; the name they start is never used.
    EXPECT_EQ(decoded.text.substr(0, c.readFirst.size()), c.readFirst) << c.what;
    if (c.at.empty()) {
      EXPECT_EQ(decoded.text, c.readFirst) << c.what;
      EXPECT_EQ(decoded.problem, "") << c.what;
    } else {
      EXPECT_NE(decoded.problem.find("neither UTF-8 nor UTF-16"), std::string::npos) << c.what;
      EXPECT_NE(decoded.problem.find(c.at), std::string::npos) << c.what << ": " << decoded.problem;
    }
    // Where names are bytes, the same list passes whole.
    EXPECT_EQ(Decode(c.bytes, false).problem, "") << c.what;
  }
}

// The command reads such lists: every name of a list in each encoding is written.
TEST(ListDecoder, TheCommandReadsEachEncoding) {
  test::TempDir dir;
  std::filesystem::create_directory(dir.File("in"));
  const std::string source = dir.File("in/caf\xC3\xA9.bmp");
  test::WriteFileBytes(source, test::NoiseBmp(24, 4, 3));
  std::u16string wideSource;
  for (const char c : dir.File("in/caf")) wideSource += static_cast<char16_t>(c);
  wideSource += u"\u00E9.bmp\r\n";
  struct Case {
    const char* what;
    std::string list;
  };
  const Case cases[] = {
      {"UTF-8 with a mark", "\xEF\xBB\xBF" + source + "\r\n"},
      {"UTF-16, little-endian", Utf16(wideSource, true)},
      {"UTF-16, big-endian", Utf16(wideSource, false)},
  };
  for (const Case& c : cases) {
    const std::string out = dir.File("out");
    std::filesystem::remove_all(out);
    test::WriteFileBytes(dir.File("list.txt"), c.list);
    const test::CliRun run = test::RunCli({"--out-dir", out, "--list", dir.File("list.txt"), "30"});
    EXPECT_EQ(run.status, 0) << c.what << ": " << run.err;
    // A UTF-8 name, which Windows' std::filesystem takes only through u8path.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::u8path(out + "/caf\xC3\xA9.bmp")))
        << c.what;
  }
}

}  // namespace
}  // namespace korvel::cli
