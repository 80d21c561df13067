// A colour with one value for the light and one for the dark appearance, each a 24-bit sRGB
// value and an opacity. Views resolve it against the appearance they are drawn in.
#pragma once

#include <cstdint>

namespace corvane {

struct Rgba {
  double red = 0;    // 0...1, sRGB
  double green = 0;  // 0...1
  double blue = 0;   // 0...1
  double alpha = 1;  // 0...1
  bool operator==(const Rgba&) const = default;
};

struct AdaptiveColor {
  std::uint32_t light = 0;  // 0xRRGGBB in the low 24 bits
  std::uint32_t dark = 0;
  double lightAlpha = 1;
  double darkAlpha = 1;

  // The dark value and opacity for a dark appearance, the light ones otherwise.
  [[nodiscard]] constexpr Rgba resolved(bool darkAppearance) const {
    const std::uint32_t value = darkAppearance ? dark : light;
    return Rgba{static_cast<double>((value >> 16) & 0xFF) / 255.0,
                static_cast<double>((value >> 8) & 0xFF) / 255.0,
                static_cast<double>(value & 0xFF) / 255.0, darkAppearance ? darkAlpha : lightAlpha};
  }
};

// The one factory of adaptive colours; only the theme's tokens call it.
[[nodiscard]] constexpr AdaptiveColor adaptive(std::uint32_t light, std::uint32_t dark,
                                               double lightAlpha = 1, double darkAlpha = 1) {
  return AdaptiveColor{light, dark, lightAlpha, darkAlpha};
}

}  // namespace corvane
