// Softening of artwork images: three box blurs in a row, which come close to a Gaussian blur.
#pragma once

#include <QColor>
#include <QImage>
#include <optional>

namespace corvane {

// Blurs `image` (premultiplied ARGB32) in place with a Gaussian-like kernel of standard
// deviation `sigma` pixels; nothing happens below a quarter pixel. With `tint`, the image is a
// silhouette in that one colour: only its coverage is blurred, and the result is in `tint`.
void blurArtworkImage(QImage& image, double sigma, std::optional<QColor> tint = std::nullopt);

}  // namespace corvane
