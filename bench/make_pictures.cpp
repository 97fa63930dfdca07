// Writes natural-looking test pictures for the whole-process benchmark:
//   make_pictures KIND OUTDIR WIDTH HEIGHT [DEPTH...]
// creates OUTDIR/KIND_WIDTHxHEIGHT_DEPTH.bmp for each DEPTH (default 1, 4, 8, 16, 24 and 32).
// KIND "scene" (support/scene.hpp) is a landscape with hard-edged objects and a little noise;
// indexed depths use ordered dithering (1 and 4 bits) or an adaptive 252-colour cube plus greys
// (8 bits). KIND "plasma" (support/plasma.hpp) is a smooth fractal with Gaussian noise; indexed
// depths use the standard palettes with Floyd-Steinberg error diffusion, as image editors write
// them. Both are the same function of (x, y) at every size and every run.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "korvel/korvel.hpp"
#include "support/plasma.hpp"
#include "support/scene.hpp"

namespace {

using korvel::PixelBgra;
using korvel::bench::Clamp;
using korvel::bench::Scene;
using Picture = PixelBgra (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t);

// 4x4 Bayer matrix, centred on 0.
double Bayer(std::int32_t x, std::int32_t y) {
  static const int kMatrix[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  return (kMatrix[y & 3][x & 3] + 0.5) / 16.0 - 0.5;
}

// The scene with its own 8-bit palette and ordered dithering at the indexed depths.
bool FillScene(korvel::BitmapImage& image) {
  const std::int32_t width = image.Width(), height = image.Height(), depth = image.BitDepth();
  if (depth == 8) {
    std::int32_t i = 0;
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 7; ++g)
        for (int b = 0; b < 6; ++b, ++i)
          (void)image.SetPaletteEntry(
              i, PixelBgra{static_cast<std::uint8_t>(b * 51), static_cast<std::uint8_t>(g * 42),
                           static_cast<std::uint8_t>(r * 51), 0});
    for (; i < 256; ++i) {
      const auto grey = static_cast<std::uint8_t>(64 + (i - 252) * 40);
      (void)image.SetPaletteEntry(i, PixelBgra{grey, grey, grey, 0});
    }
  }
  // Dither step: half the distance between neighbouring palette levels.
  const double step = depth == 1 ? 255.0 : depth == 4 ? 128.0 : depth == 8 ? 45.0 : 0.0;
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      PixelBgra p = Scene(x, y, width, height);
      if (step > 0.0) {
        const double d = Bayer(x, y) * step;
        if (depth == 1) {  // dither the brightness, not each channel
          const double grey = (p.blue + p.green + p.red) / 3.0 + d;
          p.blue = p.green = p.red = grey >= 128.0 ? 255 : 0;
        } else {
          p = PixelBgra{Clamp(p.blue + d), Clamp(p.green + d), Clamp(p.red + d), p.alpha};
        }
      }
      if (!image.StorePixel(x, y, p)) return false;
    }
  }
  return true;
}

// The plasma with the depth's standard palette and Floyd-Steinberg error diffusion, so that
// indexed pictures carry fine-grained noise instead of the scene's regular dither pattern.
bool FillPlasma(korvel::BitmapImage& image) {
  const std::int32_t width = image.Width(), height = image.Height();
  const bool indexed = image.HasPalette();
  korvel::PaletteMatcher matcher(image);
  // Error carried to this row and the next, three channels per pixel, one pixel of margin.
  std::vector<double> here(3 * (std::size_t(width) + 2)), next(here.size());
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      PixelBgra p = korvel::bench::Plasma(x, y, width, height);
      if (indexed) {
        double* e = &here[3 * (std::size_t(x) + 1)];
        const double want[3] = {p.blue + e[0], p.green + e[1], p.red + e[2]};
        const PixelBgra got = image.PaletteEntry(
            matcher.IndexOf(PixelBgra{Clamp(want[0]), Clamp(want[1]), Clamp(want[2]), 0}));
        const double have[3] = {double(got.blue), double(got.green), double(got.red)};
        for (int c = 0; c < 3; ++c) {
          const double error = want[c] - have[c];
          e[3 + c] += error * 7 / 16;
          next[3 * std::size_t(x) + c] += error * 3 / 16;
          next[3 * (std::size_t(x) + 1) + c] += error * 5 / 16;
          next[3 * (std::size_t(x) + 2) + c] += error / 16;
        }
        p = got;
      }
      if (!image.StorePixel(x, y, p)) return false;
    }
    here.swap(next);
    std::fill(next.begin(), next.end(), 0.0);
  }
  return true;
}

bool Write(const std::string& kind, const std::string& dir, std::int32_t width, std::int32_t height,
           std::int32_t depth) {
  korvel::BitmapImage image;
  if (!image.ChangeBitDepth(depth) || !image.Resize(width, height)) return false;
  image.SetResolutionDpi(300, 300);
  if (!(kind == "scene" ? FillScene(image) : FillPlasma(image))) return false;
  const std::string path = dir + "/" + kind + "_" + std::to_string(width) + "x" +
                           std::to_string(height) + "_" + std::to_string(depth) + ".bmp";
  if (!image.SaveToFile(path.c_str())) {
    std::fprintf(stderr, "make_pictures: cannot write %s\n", path.c_str());
    return false;
  }
  std::printf("%s\n", path.c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string kind = argc > 1 ? argv[1] : "";
  if (argc < 5 || (kind != "scene" && kind != "plasma")) {
    std::fprintf(stderr, "usage: make_pictures scene|plasma OUTDIR WIDTH HEIGHT [DEPTH...]\n");
    return 2;
  }
  const long width = std::strtol(argv[3], nullptr, 10), height = std::strtol(argv[4], nullptr, 10);
  if (width < 1 || height < 1 || width > 65536 || height > 65536) {
    std::fprintf(stderr, "make_pictures: WIDTH and HEIGHT must be 1 to 65536\n");
    return 2;
  }
  std::vector<std::int32_t> depths;
  for (int i = 5; i < argc; ++i) {
    const long depth = std::strtol(argv[i], nullptr, 10);
    if (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32) {
      std::fprintf(stderr, "make_pictures: DEPTH must be 1, 4, 8, 16, 24 or 32\n");
      return 2;
    }
    depths.push_back(static_cast<std::int32_t>(depth));
  }
  if (depths.empty()) depths = {1, 4, 8, 16, 24, 32};
  for (std::int32_t depth : depths) {
    if (!Write(kind, argv[2], static_cast<std::int32_t>(width), static_cast<std::int32_t>(height),
               depth)) {
      return 1;
    }
  }
  return 0;
}
