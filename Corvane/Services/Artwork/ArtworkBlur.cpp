/*
 * Blurs an image in place by approximating a Gaussian with three box blurs, each run along the
 * rows and then the columns. A running sum makes the cost per pixel independent of the radius.
 * Without a tint all four premultiplied channels are blurred; with one, only the alpha channel is,
 * and the pixels are rebuilt from the tint's colour. Images in another format are left untouched.
 */
#include "Services/Artwork/ArtworkBlur.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace corvane {
namespace {

// Half widths of three box blurs whose sequence has about the standard deviation `sigma`.
std::array<int, 3> boxRadii(double sigma) {
  // Box widths must be odd to have a centre pixel, so the ideal width is bracketed by two odd
  // ones. For sigma 2 it is about 4.12, giving 3 and 5; `wanted` is 1.5, rounded to 2, so the
  // widths are 3, 3, 5 and the radii 1, 1, 2.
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

// One box blur of radius `radius` along a line of `count` pixels `stride` apart, each of the
// `Channels` lowest channels on its own; pixels beyond the ends count as transparent.
template <int Channels, typename Pixel>
void blurLine(Pixel* pixels, int count, int stride, int radius, std::vector<Pixel>& scratch) {
  // The line is copied first because results overwrite it while the window still needs the
  // original values. Callers reuse the buffer between lines.
  scratch.resize(count);
  for (int index = 0; index < count; ++index) {
    scratch[index] = pixels[static_cast<std::ptrdiff_t>(index) * stride];
  }
  const int width = 2 * radius + 1;
  std::array<int, Channels> sums{};
  const auto add = [&](int index, int sign) {
    if (index < 0 || index >= count) {
      return;
    }
    const auto pixel = static_cast<std::uint32_t>(scratch[index]);
    for (int channel = 0; channel < Channels; ++channel) {
      sums[channel] += sign * static_cast<int>((pixel >> (8 * channel)) & 0xFF);
    }
  };
  for (int index = -radius; index <= radius; ++index) {
    add(index, 1);
  }
  for (int index = 0; index < count; ++index) {
    std::uint32_t value = 0;
    for (int channel = 0; channel < Channels; ++channel) {
      // Adding half the width rounds to nearest: with width 3, a sum of 10 gives 3 and 11 gives 4.
      // The divisor stays the full width at the ends, so edges fade out.
      const int mean = (sums[channel] + width / 2) / width;
      value |= static_cast<std::uint32_t>(std::clamp(mean, 0, 255)) << (8 * channel);
    }
    pixels[static_cast<std::ptrdiff_t>(index) * stride] = static_cast<Pixel>(value);
    // Slides the window one pixel on: with radius 1 at index 0, -1 leaves and 2 enters.
    add(index - radius, -1);
    add(index + radius + 1, 1);
  }
}

// `stride` counts pixels, not bytes, and may exceed `width` when rows are padded.
template <int Channels, typename Pixel>
void blurPlane(Pixel* pixels, int width, int height, int stride, double sigma) {
  std::vector<Pixel> scratch;
  for (const int radius : boxRadii(sigma)) {
    if (radius <= 0) {
      continue;
    }
    for (int row = 0; row < height; ++row) {
      blurLine<Channels>(pixels + static_cast<std::ptrdiff_t>(row) * stride, width, 1, radius,
                         scratch);
    }
    for (int column = 0; column < width; ++column) {
      blurLine<Channels>(pixels + column, height, stride, radius, scratch);
    }
  }
}

}  // namespace

void blurArtworkImage(QImage& image, double sigma, std::optional<QColor> tint) {
  if (sigma < 0.25 || image.isNull() || image.format() != QImage::Format_ARGB32_Premultiplied) {
    return;
  }
  if (!tint) {
    blurPlane<4>(reinterpret_cast<std::uint32_t*>(image.bits()), image.width(), image.height(),
                 static_cast<int>(image.bytesPerLine() / 4), sigma);
    return;
  }
  // A quarter of the work: the coverage alone, coloured afterwards.
  QImage coverage = image.convertToFormat(QImage::Format_Alpha8);
  blurPlane<1>(coverage.bits(), coverage.width(), coverage.height(),
               static_cast<int>(coverage.bytesPerLine()), sigma);
  const QRgb colour = tint->rgba();
  for (int row = 0; row < image.height(); ++row) {
    const uchar* alpha = coverage.constScanLine(row);
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
    for (int column = 0; column < image.width(); ++column) {
      const int a = alpha[column];
      // The format is premultiplied, so each component is scaled by coverage: red 200 at alpha 128
      // becomes 100. The tint's own alpha is not applied.
      line[column] =
          qRgba(qRed(colour) * a / 255, qGreen(colour) * a / 255, qBlue(colour) * a / 255, a);
    }
  }
}

}  // namespace corvane
