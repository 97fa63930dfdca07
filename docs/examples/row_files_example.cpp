// Row by row, for pictures larger than memory: a 24-bit copy with red and blue swapped.
// Built and run by ctest (-R DocExample) in a directory holding a copy of samples/harbour.bmp.
#include <korvel/korvel.hpp>

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

int main() {
  korvel::BmpRowReader reader;
  const korvel::LoadResult opened = reader.Open("harbour.bmp");
  if (opened.status != korvel::LoadStatus::kLoaded) {
    std::fprintf(stderr, "harbour.bmp: %s\n", korvel::Describe(opened.status));
    return 1;
  }
  korvel::BmpRowWriter writer;
  const korvel::SaveResult created =
      writer.Open("harbour-swapped.bmp", 24, reader.Width(), reader.Height());
  if (created.status != korvel::SaveStatus::kSaved) {
    std::fprintf(stderr, "harbour-swapped.bmp: %s\n", std::strerror(created.error));
    return 1;
  }
  std::vector<korvel::PixelBgra> row(static_cast<std::size_t>(reader.Width()));
  for (std::int32_t k = 0; k < reader.Height(); ++k) {  // bottom row first
    reader.ReadRow(row.data());  // false past short data: the row is then white
    for (korvel::PixelBgra& pixel : row) std::swap(pixel.red, pixel.blue);
    writer.WriteRow(row.data());
  }
  // A read the system failed (an I/O error, not short data) is only known at the end.
  if (reader.Close().status != korvel::LoadStatus::kLoaded) return 1;
  return writer.Close().status == korvel::SaveStatus::kSaved ? 0 : 1;
}
