#include "Services/Artwork/TexturedQuad.hpp"

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

// Where along one axis the covering quad starts and ends, as fractions of the whole quad's
// length, which place its points and its texture coordinates alike.
struct Span {
  double first;
  double last;
};

// The texel boundaries along one axis of a quad `length` long around `from`..`to` (measured from
// its start). The quad's own far edge stays exact rather than rebuilt from a texel count.
Span wholeTexels(double length, double texelLength, double from, double to) {
  const double count = std::round(length / texelLength);
  const double low = std::max(0.0, std::floor(from / texelLength) - 1);
  const double high = std::min(count, std::ceil(to / texelLength) + 1);
  return {low * texelLength / length, high >= count ? 1.0 : high * texelLength / length};
}

}  // namespace

std::optional<TexturedQuad> TexturedQuad::covering(const QRectF& region, QSize texels) const {
  const QRectF inside = region.intersected(rect);
  if (inside.isEmpty() || texels.isEmpty() || source.isEmpty()) {
    return std::nullopt;
  }
  const double texelWidth = rect.width() / (source.width() * texels.width());
  const double texelHeight = rect.height() / (source.height() * texels.height());
  const Span across = wholeTexels(rect.width(), texelWidth, inside.left() - rect.left(),
                                  inside.right() - rect.left());
  const Span down = wholeTexels(rect.height(), texelHeight, inside.top() - rect.top(),
                                inside.bottom() - rect.top());
  const auto part = [&](const QRectF& whole) {
    return QRectF(QPointF(whole.left() + across.first * whole.width(),
                          whole.top() + down.first * whole.height()),
                  QPointF(whole.left() + across.last * whole.width(),
                          whole.top() + down.last * whole.height()));
  };
  return TexturedQuad{part(rect), part(source)};
}

}  // namespace corvane
