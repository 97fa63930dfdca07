// Uses the installed toolkit and Pallisk from C++: consumer_cpp SOURCE.bmp TARGET.bmp
// Whitens a small picture with the toolkit, then runs Pallisk on SOURCE into TARGET and loads
// the result back. Built and run by ctest -R InstalledPackage and by the Debian package check.
#include <korvel/pallisk.h>
#include <korvel/korvel.hpp>

#include <cstdio>
#include <string>

namespace {

std::basic_string<KorvelPathChar> Widen(const std::string& ascii) {
  return std::basic_string<KorvelPathChar>(ascii.begin(), ascii.end());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  korvel::BitmapImage image;
  if (!image.Resize(3, 2)) return 1;
  if (!image.StorePixel(0, 0, korvel::PixelBgra{0, 0, 0, 255})) return 1;
  korvel::WhitenFlatAreas(image, 10);
  // Black above white differs by 765 and keeps its colour; everything else turns white.
  const korvel::PixelBgra kept = image.PixelValue(0, 0);
  if (kept.blue != 0 || kept.green != 0 || kept.red != 0) {
    std::fprintf(stderr, "have (%d, %d, %d) at (0, 0), want black\n", kept.blue, kept.green,
                 kept.red);
    return 1;
  }

  const std::int32_t answer = Pallisk(Widen(argv[1]).c_str(), Widen(argv[2]).c_str(), 30);
  if (answer != 999) {
    std::fprintf(stderr, "Pallisk: have %d, want 999\n", static_cast<int>(answer));
    return 1;
  }
  korvel::BitmapImage whitened;
  if (whitened.Load(argv[2]) != korvel::LoadStatus::kLoaded) {
    std::fprintf(stderr, "%s: Pallisk's target does not load\n", argv[2]);
    return 1;
  }
  return 0;
}
