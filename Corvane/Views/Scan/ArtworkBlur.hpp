// Softening of artwork images: three box blurs in a row, which come close to a Gaussian blur.
#pragma once

#include <QImage>

namespace corvane {

// Blurs `image` (premultiplied ARGB32) in place with a Gaussian-like kernel of standard
// deviation `sigma` pixels; nothing happens below a quarter pixel.
void blurArtworkImage(QImage& image, double sigma);

}  // namespace corvane
