// The exported function end to end on any bytes. The last four bytes give the threshold and the
// byte before them where the target is: a file of its own, or the source itself by the same
// path, a hard link or a symbolic link. Pallisk must answer 1 exactly when the source is refused,
// and then create nothing and leave the source as it was; otherwise 999 and a target that loads
// back, is as long as its header says and matches, byte for byte, what loading the same bytes
// from memory, WhitenFlatAreas and SaveToFile produce.
//   Fuzz:   cmake --preset fuzz && cmake --build --preset fuzz &&
//           build/fuzz/fuzz/pallisk_fuzzer build/fuzz/corpus/pallisk fuzz/corpus samples
//   Replay: ctest --preset release -R FuzzReplay.pallisk
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "fuzz/support/expected_load.hpp"
#include "fuzz/support/fuzz_support.hpp"
#include "korvel/bmp/load_status.hpp"
#include "korvel/image/bitmap_image.hpp"
#include "korvel/ops/whiten_flat_areas.hpp"
#include "korvel/pallisk.h"

namespace {

// KorvelPathChar: char16_t here, wchar_t on Windows.
std::basic_string<KorvelPathChar> Wide(const std::string& path) {
  return std::basic_string<KorvelPathChar>(path.begin(), path.end());
}

std::uint32_t Le32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 4; i-- > 0;) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

// Makes `target` name the source file itself as `mode` says (0: a file of its own, 1: the same
// path, 2: a hard link, 3: a symbolic link) and answers the path to pass as the target. Where the
// system refuses a link, and on Windows, whose links the replay under Wine cannot rely on, the
// same path stands in for it.
std::string PlaceTarget(std::uint8_t mode, const std::string& source, const std::string& target) {
  std::error_code error;
  std::filesystem::remove(target, error);
  if (mode == 0) return target;
#ifndef _WIN32
  if (mode == 2) std::filesystem::create_hard_link(source, target, error);
  if (mode == 3) std::filesystem::create_symlink(source, target, error);
#else
  mode = 1;
#endif
  return mode == 1 || error ? source : target;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvel;
  static const std::string source = fuzz::ScratchPath("source.bmp");
  static const std::string target = fuzz::ScratchPath("target.bmp");
  static const std::string expected = fuzz::ScratchPath("expected.bmp");
  fuzz::TailBytes tail(data, size);
  const std::int32_t threshold = tail.Int32();
  const auto mode = static_cast<std::uint8_t>(tail.Byte() % 4);
  const std::size_t fileSize = tail.FrontSize();
  fuzz::WriteBytes(source, data, fileSize);
  const std::string out = PlaceTarget(mode, source, target);

  const std::int32_t answer = Pallisk(Wide(source).c_str(), Wide(out).c_str(), threshold);

  BitmapImage image;
  const LoadStatus status = image.Load(data, fileSize);
  KORVEL_FUZZ_CHECK(status == fuzz::PredictLoad(data, fileSize).status);
  if (status != LoadStatus::kLoaded) {
    KORVEL_FUZZ_CHECK(answer == 1);
    KORVEL_FUZZ_CHECK(mode != 0 || !fuzz::Exists(target));
    KORVEL_FUZZ_CHECK(fuzz::ReadBytes(source) ==
                      std::string(reinterpret_cast<const char*>(data), fileSize));
    return 0;
  }
  KORVEL_FUZZ_CHECK(answer == 999);

  // Whitening only ever turns blue, green and red to 255, keeping alpha.
  const BitmapImage loaded(image);
  WhitenFlatAreas(image, threshold);
  for (std::int32_t c = 0; c < image.Width(); ++c) {
    for (std::int32_t r = 0; r < image.Height(); ++r) {
      const PixelBgra now = image.PixelValue(c, r), old = loaded.PixelValue(c, r);
      KORVEL_FUZZ_CHECK(now == old || now == (PixelBgra{255, 255, 255, old.alpha}));
    }
  }
  KORVEL_FUZZ_CHECK(image.SaveToFile(expected.c_str()));
  const std::string written = fuzz::ReadBytes(out);
  KORVEL_FUZZ_CHECK(written == fuzz::ReadBytes(expected));
  KORVEL_FUZZ_CHECK(written.size() >= 54 && Le32(written, 2) == written.size());

  BitmapImage back;
  KORVEL_FUZZ_CHECK(back.Load(out.c_str()) == LoadStatus::kLoaded);
  KORVEL_FUZZ_CHECK(back.Width() == loaded.Width() && back.Height() == loaded.Height());
  KORVEL_FUZZ_CHECK(back.BitDepth() == loaded.BitDepth());
  return 0;
}
