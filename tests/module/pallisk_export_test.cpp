// Drives the exported Pallisk of the built shared library, found by name as a host finds it.
// Run: ctest --preset release -R PalliskExport
#include "korvel/pallisk.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "korvel/bmp/headers.hpp"
#include "korvel/image/bitmap_image.hpp"
#include "korvel/ops/whiten_flat_areas.hpp"
#include "support/bmp_builder.hpp"
#include "support/pallisk_library.hpp"
#include "support/temp_dir.hpp"

namespace korvel {
namespace {

using test::PalliskFunction;
using test::WidePath;

// ASCII, or UTF-16 code units given as char16_t.
[[maybe_unused]] WidePath Wide(const std::u16string& text) {
  return WidePath(text.begin(), text.end());
}
using test::Wide;

using test::Row24;

const PixelBgra kBlack{0, 0, 0, 0};
const PixelBgra kGrey{100, 100, 100, 0};
const PixelBgra kWhiteOpaque{255, 255, 255, 0};

// 2 x 2, 24 bits: black above white in the left column, grey above grey in the right.
std::string TwoByTwo() {
  test::BmpBuilder b;
  b.biWidth = 2;
  b.biHeight = 2;
  b.pixelData = Row24({kWhiteOpaque, kGrey}) + Row24({kBlack, kGrey});
  return b.Build();
}

class PalliskExport : public testing::Test {
 protected:
  static void SetUpTestSuite() { pallisk_ = test::LoadPallisk(&loadError_); }
  void SetUp() override { ASSERT_NE(pallisk_, nullptr) << loadError_; }

  std::int32_t Call(const WidePath* source, const WidePath* target, std::int32_t threshold) {
    return pallisk_(source ? source->c_str() : nullptr, target ? target->c_str() : nullptr,
                    threshold);
  }
  std::int32_t Call(const std::string& source, const std::string& target, std::int32_t threshold) {
    const WidePath s = Wide(source), t = Wide(target);
    return Call(&s, &t, threshold);
  }
  // What the library's own pipeline writes for `bytes`.
  std::string Expected(const std::string& bytes, std::int32_t threshold) {
    const std::string in = dir_.File("expected-in.bmp"), out = dir_.File("expected-out.bmp");
    test::WriteFileBytes(in, bytes);
    BitmapImage image;
    EXPECT_TRUE(image.LoadFromFile(in.c_str()));
    WhitenFlatAreas(image, threshold);
    EXPECT_TRUE(image.SaveToFile(out.c_str()));
    return test::ReadFileBytes(out);
  }

  test::TempDir dir_;
  static inline PalliskFunction pallisk_ = nullptr;
  static inline std::string loadError_;
};

TEST_F(PalliskExport, WhitensAndWritesTheTarget) {
  const std::string source = dir_.File("in.bmp"), target = dir_.File("out.bmp");
  test::WriteFileBytes(source, TwoByTwo());
  ASSERT_EQ(Call(source, target, 764), 999);

  BitmapImage result;
  ASSERT_TRUE(result.LoadFromFile(target.c_str()));
  EXPECT_EQ(result.BitDepth(), 24);
  EXPECT_EQ(result.PixelValue(0, 0), kBlack);  // 765 apart from the white below
  EXPECT_EQ(result.PixelValue(1, 0), kWhiteOpaque);
  EXPECT_EQ(result.PixelValue(0, 1), kWhiteOpaque);
  EXPECT_EQ(result.PixelValue(1, 1), kWhiteOpaque);
  EXPECT_EQ(test::ReadFileBytes(target), Expected(TwoByTwo(), 764));
  EXPECT_EQ(test::ReadFileBytes(source), TwoByTwo());
}

TEST_F(PalliskExport, BelowZeroWritesTheSourceBackAtItsOwnDepth) {
  for (const std::int32_t depth : {1, 4, 8, 16, 24, 32}) {
    SCOPED_TRACE(testing::Message() << depth << " bits");
    BitmapImage original;
    ASSERT_TRUE(original.ChangeBitDepth(depth));
    ASSERT_TRUE(original.Resize(3, 2));
    original.SetResolutionDpi(150, 75);
    for (std::int32_t c = 0; c < 3; ++c) {
      for (std::int32_t r = 0; r < 2; ++r) {
        // Colours every depth carries exactly: palette entries, or multiples of 8.
        original.At(c, r) = original.HasPalette()
                                ? original.PaletteEntry((c + 2 * r) % original.ColorCount())
                                : PixelBgra{std::uint8_t(8 * c), std::uint8_t(16 * r), 248, 0};
      }
    }
    const std::string source = dir_.File("in.bmp"), target = dir_.File("out.bmp");
    ASSERT_TRUE(original.SaveToFile(source.c_str()));
    ASSERT_EQ(Call(source, target, -1), 999);
    EXPECT_EQ(test::ReadFileBytes(target), test::ReadFileBytes(source));
  }
}

TEST_F(PalliskExport, ASourceThatCannotBeLoadedAnswers1AndWritesNothing) {
  test::BmpBuilder huge;
  huge.biWidth = 16385;
  huge.biHeight = 16385;
  test::BmpBuilder topDown;
  topDown.biHeight = -1;
  topDown.pixelData = Row24({kBlack});
  struct Case {
    const char* name;
    std::string bytes;
    bool create;
  };
  const Case cases[] = {
      {"missing", "", false},
      {"empty", "", true},
      {"not a BMP", "MZ" + TwoByTwo().substr(2), true},
      {"more than 2^28 pixels", huge.Build(), true},
      {"top-down rows", topDown.Build(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string source = dir_.File("source.bmp"), target = dir_.File("target.bmp");
    if (c.create) test::WriteFileBytes(source, c.bytes);
    EXPECT_EQ(Call(source, target, 0), 1);
    EXPECT_FALSE(test::FileExists(target));
  }
}

TEST_F(PalliskExport, NullPaths) {
  const std::string source = dir_.File("in.bmp");
  test::WriteFileBytes(source, TwoByTwo());
  const WidePath wideSource = Wide(source), wideTarget = Wide(dir_.File("out.bmp"));
  EXPECT_EQ(Call(nullptr, &wideTarget, 0), 1);
  EXPECT_EQ(Call(nullptr, nullptr, 0), 1);
  EXPECT_EQ(Call(&wideSource, nullptr, 0), 999);
  EXPECT_FALSE(test::FileExists(dir_.File("out.bmp")));
  EXPECT_EQ(test::ReadFileBytes(source), TwoByTwo());
}

// Larger than any read-ahead buffer: the source's last rows are still unread when a target
// that is the source itself would be created.
std::string LargePicture() {
  test::BmpBuilder b;
  b.biWidth = 700;
  b.biHeight = 700;
  std::string rows;
  for (int r = 0; r < 700; ++r) {
    std::string row;
    for (int c = 0; c < 700; ++c) {
      const auto v = static_cast<char>((r / 50 + c / 70) % 3 * 100);
      row += std::string{v, v, v};
    }
    rows += row;
  }
  b.pixelData = rows;
  return b.Build();
}

TEST_F(PalliskExport, ATargetEqualToTheSourceReplacesIt) {
  for (const std::string& picture : {TwoByTwo(), LargePicture()}) {
    const std::string path = dir_.File("picture.bmp");
    test::WriteFileBytes(path, picture);
    ASSERT_EQ(Call(path, path, 0), 999);
    EXPECT_EQ(test::ReadFileBytes(path), Expected(picture, 0));
    EXPECT_NE(test::ReadFileBytes(path), picture);
  }
}

// Files of every depth with the shapes the row-by-row path must get right, each written exactly
// as the toolkit's own load, whiten and save write it.
TEST_F(PalliskExport, WritesWhatTheToolkitWritesForEveryKindOfSource) {
  const auto bytes = [](std::size_t count, unsigned seed) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += static_cast<char>((i * 37 + seed) % 7 * 40);
    return out;
  };
  struct Case {
    const char* name;
    test::BmpBuilder file;
  };
  std::vector<Case> cases;
  for (const std::uint16_t depth : std::initializer_list<std::uint16_t>{1, 4, 8, 16, 24, 32}) {
    test::BmpBuilder file;
    file.biBitCount = depth;
    file.biWidth = 7;
    file.biHeight = 5;
    if (depth <= 8) {  // a short palette: entries from 3 up are white, alpha 0
      file.palette = {{10, 20, 30, 1}, {10, 20, 30, 2}, {200, 190, 180, 3}};
    }
    if (depth == 16) {
      file.biCompression = 3;
      file.masks = {0xF800, 0x07E0, 0x001F};
    }
    const auto rowLength = std::size_t(RowLength(depth, file.biWidth));
    file.pixelData = bytes(rowLength * 5, depth);
    cases.push_back({"whole", file});
    file.pixelData.resize(rowLength * 2);
    cases.push_back({"cut between rows", file});
    file.pixelData.resize(rowLength * 2 + rowLength / 2 + 1);
    cases.push_back({"cut inside a row", file});
    file.biWidth = 1;
    file.biHeight = 1;
    cases.push_back({"one pixel", file});
  }
  const std::string source = dir_.File("in.bmp"), target = dir_.File("out.bmp");
  for (const Case& c : cases) {
    for (const std::int32_t threshold : {-1, 0, 40, 764, 765}) {
      SCOPED_TRACE(testing::Message()
                   << c.name << ", " << c.file.biBitCount << " bits, threshold " << threshold);
      test::WriteFileBytes(source, c.file.Build());
      ASSERT_EQ(Call(source, target, threshold), 999);
      EXPECT_EQ(test::ReadFileBytes(target), Expected(c.file.Build(), threshold));
    }
  }
}

#ifndef _WIN32
TEST_F(PalliskExport, ATargetThatIsTheSourceThroughALinkReplacesIt) {
  const std::string picture = LargePicture(), want = Expected(picture, 0);
  // The target is replaced by a new file, as the command replaces it: a symbolic link stays a
  // link to the file it names, which is replaced; a hard link's other name keeps the old file.
  struct Case {
    const char* name;
    int (*link)(const char* existing, const char* name);
    bool sourceReplaced;
  };
  const Case cases[] = {{"hard link", ::link, false}, {"symbolic link", ::symlink, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_.File("picture.bmp"), other = dir_.File("other.bmp");
    std::remove(other.c_str());
    test::WriteFileBytes(path, picture);
    ASSERT_EQ(c.link(path.c_str(), other.c_str()), 0);
    ASSERT_EQ(Call(path, other, 0), 999);
    EXPECT_EQ(test::ReadFileBytes(path), c.sourceReplaced ? want : picture);
    EXPECT_EQ(test::ReadFileBytes(other), want);
  }
}
#endif

TEST_F(PalliskExport, ATargetThatCannotBeWrittenStillAnswers999) {
  const std::string source = dir_.File("in.bmp");
  test::WriteFileBytes(source, TwoByTwo());
  EXPECT_EQ(Call(source, dir_.File("missing/out.bmp"), 0), 999);
  EXPECT_FALSE(test::FileExists(dir_.File("missing")));
  EXPECT_EQ(Call(source, "", 0), 999);
  if (test::FileExists("/dev/full")) {
    EXPECT_EQ(Call(source, "/dev/full", 0), 999);
  }
}

// A lone surrogate has no narrow form: once both became U+FFFD, so that "x<D800>" and "x<DC00>"
// were one file, and each overwrote the other's result or a real "x<FFFD>".
TEST_F(PalliskExport, NamesWithALoneSurrogateOpenNoFile) {
  const std::string source = dir_.File("in.bmp");
  test::WriteFileBytes(source, TwoByTwo());
  const std::filesystem::path folder(dir_.path());
  // The file the lone surrogates used to reach.
  const std::filesystem::path replacement = folder / std::filesystem::path(u"x\uFFFD.bmp");
  std::filesystem::copy_file(source, replacement);
  const auto bytesOf = [](const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string before = bytesOf(replacement);
  ASSERT_NE(before, Expected(TwoByTwo(), 0)) << "the fixture cannot show an overwrite";
  const auto filesIn = [](const std::filesystem::path& path) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(path)) ++count;
    return count;
  };
  const std::size_t files = filesIn(folder);
  const WidePath wideSource = Wide(source);
  const char16_t* const names[] = {u"x\xD800.bmp", u"x\xDC00.bmp", u"x\xDC00\xD800.bmp",
                                   u"x\xD800\xD800\xDC00.bmp"};
  for (std::size_t i = 0; i < std::size(names); ++i) {
    SCOPED_TRACE(testing::Message() << "name " << i);
    const WidePath wide = Wide(dir_.path() + "/") + Wide(std::u16string(names[i]));
    EXPECT_EQ(Call(&wide, &wideSource, 0), 1) << "as source";
    EXPECT_EQ(Call(&wideSource, &wide, 0), 999) << "as target";
    EXPECT_EQ(bytesOf(replacement), before) << "another name's file changed";
  }
  EXPECT_EQ(filesIn(folder), files) << "a target was written";
}

#ifndef _WIN32
// Elsewhere than Windows the narrow path is UTF-8.
TEST_F(PalliskExport, NonAsciiPathsReachTheDiskAsUtf8) {
  struct Case {
    const char* name;
    std::u16string wide;
    std::string onDisk;
  };
  const Case cases[] = {
      {"two- and three-byte characters", u"b\u00FCld-\u20AC.bmp", "b\xC3\xBCld-\xE2\x82\xAC.bmp"},
      {"a surrogate pair is one character", u"\xD83D\xDE00.bmp", "\xF0\x9F\x98\x80.bmp"},
      // 3 UTF-8 bytes for each UTF-16 unit: more than twice the wide length.
      {"longer in UTF-8 than twice the wide length", std::u16string(80, u'\u20AC') + u".bmp",
       [] {
         std::string s;
         for (int i = 0; i < 80; ++i) s += "\xE2\x82\xAC";
         return s + ".bmp";
       }()},
  };
  const std::string source = dir_.File("in.bmp");
  test::WriteFileBytes(source, TwoByTwo());
  const std::string want = Expected(TwoByTwo(), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // As target: the file appears under its UTF-8 name.
    const WidePath wideSource = Wide(source);
    const WidePath wideTarget = Wide(dir_.path() + "/") + Wide(c.wide);
    ASSERT_EQ(Call(&wideSource, &wideTarget, 0), 999);
    const std::string onDisk = dir_.File(c.onDisk);
    EXPECT_EQ(test::ReadFileBytes(onDisk), want);
    // As source: the UTF-8 name is found.
    const WidePath again = Wide(dir_.path() + "/again.bmp");
    EXPECT_EQ(Call(&wideTarget, &again, -1), 999);
    EXPECT_TRUE(test::FileExists(dir_.File("again.bmp")));
  }
}
#endif

}  // namespace
}  // namespace korvel
