/*
 * Blurs an image in place by running three box blurs, each along all rows and then all columns.
 * boxRadii turns the deviation into three radii, and blurLine does one line at a time, using a
 * scratch buffer shared by all the passes.
 */
#include "Views/Scan/ArtworkBlur.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace corvane {
namespace {

// Half widths of three box blurs whose sequence has about the standard deviation `sigma`.
std::array<int, 3> boxRadii(double sigma) {
  // Box widths must be odd to centre on a pixel. For sigma 2 the ideal is √17 ≈ 4.12, so lower
  // becomes 3 and upper 5; wanted is 1.5, rounded to 2, giving widths 3, 3, 5 and radii 1, 1, 2.
  const double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
  int lower = static_cast<int>(std::floor(ideal));
  if (lower % 2 == 0) {
    --lower;
  }
  const int upper = lower + 2;
  const double wanted =
      (12 * sigma * sigma - 3.0 * lower * lower - 12.0 * lower - 9) / (-4.0 * lower - 4);
  const int lowerCount = static_cast<int>(std::lround(wanted));
  std::array<int, 3> radii{};
  for (int pass = 0; pass < 3; ++pass) {
    radii[pass] = ((pass < lowerCount ? lower : upper) - 1) / 2;
  }
  return radii;
}

// One box blur of radius `radius` along a line of `count` pixels `stride` apart, each channel
// on its own; pixels beyond the ends count as transparent.
void blurLine(std::uint32_t* pixels, int count, int stride, int radius,
              std::vector<std::uint32_t>& scratch) {
  // The line is copied first because the window still needs original values of pixels already
  // overwritten.
  scratch.resize(count);
  for (int index = 0; index < count; ++index) {
    scratch[index] = pixels[static_cast<std::ptrdiff_t>(index) * stride];
  }
  const int width = 2 * radius + 1;
  std::array<int, 4> sums{};
  const auto add = [&](int index, int sign) {
    if (index < 0 || index >= count) {
      return;
    }
    const std::uint32_t pixel = scratch[index];
    for (int channel = 0; channel < 4; ++channel) {
      sums[channel] += sign * static_cast<int>((pixel >> (8 * channel)) & 0xFF);
    }
  };
  for (int index = -radius; index <= radius; ++index) {
    add(index, 1);
  }
  for (int index = 0; index < count; ++index) {
    std::uint32_t value = 0;
    for (int channel = 0; channel < 4; ++channel) {
      // The divisor stays the full width at the ends, so edges fade: with radius 1, an end pixel
      // in a line of 255s becomes (510 + 1) / 3 = 170.
      const int mean = (sums[channel] + width / 2) / width;
      value |= static_cast<std::uint32_t>(std::clamp(mean, 0, 255)) << (8 * channel);
    }
    pixels[static_cast<std::ptrdiff_t>(index) * stride] = value;
    // Sliding the window drops one pixel and adds one, so the cost per pixel doesn't grow with the
    // radius.
    add(index - radius, -1);
    add(index + radius + 1, 1);
  }
}

}  // namespace

void blurArtworkImage(QImage& image, double sigma) {
  if (sigma < 0.25 || image.isNull() || image.format() != QImage::Format_ARGB32_Premultiplied) {
    return;
  }
  const int width = image.width();
  const int height = image.height();
  // Rows are stepped by their stored length in pixels, which may exceed the width.
  const int stride = static_cast<int>(image.bytesPerLine() / 4);
  auto* pixels = reinterpret_cast<std::uint32_t*>(image.bits());
  std::vector<std::uint32_t> scratch;
  for (const int radius : boxRadii(sigma)) {
    if (radius <= 0) {
      continue;
    }
    for (int row = 0; row < height; ++row) {
      blurLine(pixels + static_cast<std::ptrdiff_t>(row) * stride, width, 1, radius, scratch);
    }
    for (int column = 0; column < width; ++column) {
      blurLine(pixels + column, height, stride, radius, scratch);
    }
  }
}

}  // namespace corvane
