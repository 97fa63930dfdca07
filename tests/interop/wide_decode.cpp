// Decodes one BMP file for the peer comparison of tests/interop/wide_peers_test.py, either with
// this library's wide reading ("ours"), its strict reading or stb_image, and writes the picture to
// standard output as a PAM file (RGB_ALPHA, top row first).
//   korvel_wide_decode ours|strict|stb FILE
// Exit status 0 with the picture; 1 with the reason on standard error when the file is refused.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_BMP
#include <stb_image.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "korvel/bmp/load_status.hpp"
#include "korvel/bmp/read_options.hpp"
#include "korvel/image/bitmap_image.hpp"
#include "korvel/ops/describe.hpp"

namespace {

int WritePam(int width, int height, const std::vector<unsigned char>& rgba) {
  std::printf("P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n", width,
              height);
  std::fwrite(rgba.data(), 1, rgba.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

int Ours(const char* path, korvel::Formats formats) {
  korvel::BitmapImage image;
  korvel::ReadOptions options;
  options.formats = formats;
  const korvel::LoadStatus status = image.Load(path, options).status;
  if (status != korvel::LoadStatus::kLoaded) {
    std::fprintf(stderr, "%s\n", korvel::Describe(status));
    return 1;
  }
  std::vector<unsigned char> rgba;
  rgba.reserve(std::size_t(image.Width()) * std::size_t(image.Height()) * 4);
  for (std::int32_t y = 0; y < image.Height(); ++y) {
    for (std::int32_t x = 0; x < image.Width(); ++x) {
      const korvel::PixelBgra p = image.PixelValue(x, y);
      rgba.insert(rgba.end(), {p.red, p.green, p.blue, p.alpha});
    }
  }
  return WritePam(image.Width(), image.Height(), rgba);
}

int Stb(const char* path) {
  int width = 0, height = 0, channels = 0;
  unsigned char* pixels = stbi_load(path, &width, &height, &channels, 4);
  if (pixels == nullptr) {
    std::fprintf(stderr, "%s\n", stbi_failure_reason());
    return 1;
  }
  const std::vector<unsigned char> rgba(pixels, pixels + std::size_t(width) * height * 4);
  stbi_image_free(pixels);
  return WritePam(width, height, rgba);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: korvel_wide_decode ours|strict|stb FILE\n");
    return 2;
  }
  if (std::strcmp(argv[1], "ours") == 0) return Ours(argv[2], korvel::Formats::kWide);
  if (std::strcmp(argv[1], "strict") == 0) return Ours(argv[2], korvel::Formats::kStrict);
  if (std::strcmp(argv[1], "stb") == 0) return Stb(argv[2]);
  std::fprintf(stderr, "unknown decoder %s\n", argv[1]);
  return 2;
}
