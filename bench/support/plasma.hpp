// A second kind of benchmark picture, unlike the scene: a smooth plasma fractal (six octaves of
// value noise, so no hard edges anywhere) coloured through a cyclic palette, with strong Gaussian
// sensor noise on every channel. Where the scene is flat almost everywhere, here the noise alone
// decides, at random, whether a pixel is whitened at threshold 30 (about two in three are). The
// same function of (x, y) at every size, like the scene.
#pragma once

#include <cmath>
#include <cstdint>

#include "support/scene.hpp"

namespace korvel::bench {

// Smoothly interpolated random values on the integer lattice, in [0, 1).
inline double ValueNoise(double x, double y, std::uint32_t seed) {
  const double fx = std::floor(x), fy = std::floor(y);
  const auto ix = static_cast<std::uint32_t>(static_cast<std::int64_t>(fx));
  const auto iy = static_cast<std::uint32_t>(static_cast<std::int64_t>(fy));
  const auto at = [seed](std::uint32_t cx, std::uint32_t cy) {
    return Hash(cx ^ seed * 0x27D4EB2Du, cy) * (1.0 / 4294967296.0);
  };
  const double tx = x - fx, ty = y - fy;
  const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  const double top = at(ix, iy) + sx * (at(ix + 1, iy) - at(ix, iy));
  const double bottom = at(ix, iy + 1) + sx * (at(ix + 1, iy + 1) - at(ix, iy + 1));
  return top + sy * (bottom - top);
}

// Six octaves from 3 to 96 lattice cells across the picture's height, in [0, 1).
inline double Fractal(double u, double v, std::uint32_t seed) {
  double sum = 0, amplitude = 0.5, frequency = 3;
  for (int octave = 0; octave < 6; ++octave, amplitude *= 0.5, frequency *= 2) {
    sum += amplitude * ValueNoise(u * frequency, v * frequency, seed + octave);
  }
  return sum / (1 - 1.0 / 64);
}

// A standard normal deviate from the pixel's position (Box-Muller on two hashes).
inline double Gaussian(std::int32_t x, std::int32_t y, std::uint32_t channel) {
  const auto ux = static_cast<std::uint32_t>(x), uy = static_cast<std::uint32_t>(y);
  const double a = (Hash(ux, uy ^ channel * 0x9E3779B9u) + 1.0) / 4294967297.0;
  const double b = Hash(ux ^ 0x5bd1e995u, uy + channel) / 4294967296.0;
  return std::sqrt(-2 * std::log(a)) * std::cos(6.283185307179586 * b);
}

// Takes the width only to share the scene's signature.
inline PixelBgra Plasma(std::int32_t x, std::int32_t y, std::int32_t /*width*/,
                        std::int32_t height) {
  const double u = (x + 0.5) / height, v = (y + 0.5) / height;  // square cells at any aspect
  const double hue = 6.283185307179586 * Fractal(u, v, 1) * 2.5;
  const double light = 0.55 + 0.6 * (Fractal(u, v, 7) - 0.5);
  // Brightness is the sum of three channels: differences of two pixels spread by 12 * sqrt(6).
  const double sigma = 12.0;
  return PixelBgra{Clamp(light * (128 + 110 * std::cos(hue + 4.2)) + sigma * Gaussian(x, y, 0)),
                   Clamp(light * (128 + 110 * std::cos(hue + 2.1)) + sigma * Gaussian(x, y, 1)),
                   Clamp(light * (128 + 110 * std::cos(hue)) + sigma * Gaussian(x, y, 2)), 255};
}

}  // namespace korvel::bench
