#include "Views/Scan/TexturedQuad.hpp"

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

// Where along one axis the covering quad starts and ends, in points and as fractions of the
// whole quad's length.
struct Span {
  double first;
  double last;
  double firstFraction;
  double lastFraction;
};

// The texel boundaries along one axis of a quad from `start` over `length` around `from`..`to`.
// The quad's own far edge is kept exactly rather than rebuilt from a texel count.
Span wholeTexels(double start, double length, double texelLength, double from, double to) {
  const double count = std::round(length / texelLength);
  const double low = std::max(0.0, std::floor((from - start) / texelLength) - 1);
  const double high = std::min(count, std::ceil((to - start) / texelLength) + 1);
  if (high >= count) {
    return {start + low * texelLength, start + length, low * texelLength / length, 1};
  }
  return {start + low * texelLength, start + high * texelLength, low * texelLength / length,
          high * texelLength / length};
}

}  // namespace

std::optional<TexturedQuad> TexturedQuad::covering(const QRectF& region, QSize texels) const {
  const QRectF inside = region.intersected(rect);
  if (inside.isEmpty() || texels.isEmpty() || source.isEmpty()) {
    return std::nullopt;
  }
  const double texelWidth = rect.width() / (source.width() * texels.width());
  const double texelHeight = rect.height() / (source.height() * texels.height());
  const Span across =
      wholeTexels(rect.left(), rect.width(), texelWidth, inside.left(), inside.right());
  const Span down =
      wholeTexels(rect.top(), rect.height(), texelHeight, inside.top(), inside.bottom());
  return TexturedQuad{
      QRectF(QPointF(across.first, down.first), QPointF(across.last, down.last)),
      QRectF(QPointF(source.left() + across.firstFraction * source.width(),
                     source.top() + down.firstFraction * source.height()),
             QPointF(source.left() + across.lastFraction * source.width(),
                     source.top() + down.lastFraction * source.height())),
  };
}

}  // namespace corvane
