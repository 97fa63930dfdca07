// The sizes and sampling positions of bilinear rescaling, shared by the in-memory and the
// one-pass rescale.
#pragma once

#include <cstdint>
#include <optional>

namespace korvel::rescale_detail {

struct Size {
  std::int32_t width;
  std::int32_t height;
};

// The result's size for a mode already in upper case ('P', 'W', 'H' or 'F'), each side raised to
// at least 1; nullopt for another mode, or when a side or a product of mode P leaves int32.
std::optional<Size> RescaledSize(char mode, Size old, std::int32_t value);

struct Sample {
  std::int32_t whole;  // floor of the source position
  double fraction;     // in [0, 1)
};

// Result index i of newCount (i <= newCount - 2) mapped onto the source so that the first and the
// last coincide: the product first, then the quotient.
Sample SamplePosition(std::int32_t i, std::int32_t oldCount, std::int32_t newCount);

}  // namespace korvel::rescale_detail
