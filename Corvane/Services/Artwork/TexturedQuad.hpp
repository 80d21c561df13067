// A rectangle drawn with a rectangle of a texture, and the smaller one that draws the same pixels
// where only part of the texture holds anything.
#pragma once

#include <QRectF>
#include <QSize>
#include <optional>

namespace corvane {

struct TexturedQuad {
  // Where the quad lies, in item points.
  QRectF rect;
  // The part of the texture stretched over `rect`, in normalised texture coordinates.
  QRectF source;

  // The part of this quad that covers `region` (in item points) in whole texels of a texture
  // `texels` in size, with one texel more on every side so that rounding at its edges never
  // drops a pixel; the whole quad where that reaches its edges. Every point keeps its texture
  // coordinate. None when `region` misses the quad or either has no area.
  [[nodiscard]] std::optional<TexturedQuad> covering(const QRectF& region, QSize texels) const;

  friend bool operator==(const TexturedQuad&, const TexturedQuad&) = default;
};

}  // namespace corvane
