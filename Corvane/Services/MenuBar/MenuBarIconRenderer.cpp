/*
 * Paints the tray picture in black with varying opacity, leaving the final colour to `tinted`.
 * `renderPack` chooses between the cached silhouette and a row of chips, each chip being a label,
 * a percentage and a bar on a track. Shapes are given in points counted from the bottom left and
 * flipped by `fromBottom` or by the drawing helpers; the image's device pixel ratio then scales
 * them to pixels. Fractions are clamped before they reach `drawChip`, which relies on that for the
 * bar's length.
 */
#include "Services/MenuBar/MenuBarIconRenderer.hpp"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace corvane::MenuBarIconRenderer {
namespace {

constexpr double iconHeight = 18;
// Two points wider than the track, which leaves one point free on either side of it.
constexpr double chipWidth = 34;
constexpr double chipSpacing = 5;
constexpr double trackWidth = 32;
constexpr double trackHeight = 1.5;

double clampedFraction(double value) {
  // NaN fails every comparison and would pass through `std::min`, so it is tested by name;
  // positive infinity becomes 1.
  if (std::isnan(value) || value < 0) {
    return 0;
  }
  return std::min(value, 1.0);
}

// The drawings are laid out with the origin at the bottom left; Qt's is at the top left.
QRectF fromBottom(double x, double y, double width, double height, double canvasHeight) {
  // The track at y 0.5 and 1.5 high on an 18-point canvas gets its top at 16.
  return {x, canvasHeight - y - height, width, height};
}

QImage blankImage(double widthPoints, double heightPoints) {
  QImage image(static_cast<int>(std::lround(widthPoints * pixelsPerPoint)),
               static_cast<int>(std::lround(heightPoints * pixelsPerPoint)),
               QImage::Format_ARGB32_Premultiplied);
  // A new `QImage` holds uninitialised pixels, so it has to be cleared before anything is painted
  // over it.
  image.fill(Qt::transparent);
  image.setDevicePixelRatio(pixelsPerPoint);
  return image;
}

QColor black(double opacity) {
  QColor color(Qt::black);
  color.setAlphaF(static_cast<float>(opacity));
  return color;
}

void drawText(QPainter& painter, const QString& text, const QFont& font, double originX, double y,
              double canvasHeight, const QColor& color) {
  painter.setFont(font);
  painter.setPen(color);
  const QFontMetricsF metrics(font);
  // Centres the text in the chip's 34 points, whatever width the font gives it.
  const double x = originX + (chipWidth - metrics.horizontalAdvance(text)) / 2;
  // The point is the bottom of the line, as the layout counts from the bottom.
  painter.drawText(QPointF(x, canvasHeight - y - metrics.descent()), text);
}

void drawChip(QPainter& painter, const QString& label, double value, double originX) {
  QFont labelFont;
  labelFont.setPixelSize(7);
  labelFont.setWeight(QFont::DemiBold);
  drawText(painter, label, labelFont, originX, 10, iconHeight, black(0.85));

  QFont valueFont(QStringLiteral("monospace"));
  valueFont.setStyleHint(QFont::Monospace);
  valueFont.setPixelSize(11);
  valueFont.setWeight(QFont::Medium);
  drawText(painter, QString::asprintf("%.0f%%", value * 100), valueFont, originX, 0, iconHeight,
           black(1));

  painter.setPen(Qt::NoPen);
  painter.setBrush(black(0.18));
  painter.drawRoundedRect(fromBottom(originX + 1, 0.5, trackWidth, trackHeight, iconHeight), 0.75,
                          0.75);
  // The bar goes over the track from the same left edge, so the uncovered track shows the
  // remainder.
  painter.setBrush(black(0.92));
  painter.drawRoundedRect(
      fromBottom(originX + 1, 0.5, chipBarWidth(value), trackHeight, iconHeight), 0.75, 0.75);
}

void drawHalfBodySilhouette(QPainter& painter, const QRectF& rect, double canvasHeight) {
  // The figure fills the largest centred square less a 4 percent margin on each side. For 18
  // points, `g` is 0.72 and `h` is 16.56; `box` and `point` then take fractions of `h`.
  const double s = std::min(rect.width(), rect.height());
  const double g = 0.04 * s;
  const double h = s - 2 * g;
  const double X = rect.x() + (rect.width() - s) / 2 + g;
  const double Y = rect.y() + (rect.height() - s) / 2 + g;
  auto box = [&](double x, double y, double w, double hh) {
    return fromBottom(X + x * h, Y + y * h, w * h, hh * h, canvasHeight);
  };
  auto point = [&](double x, double y) { return QPointF(X + x * h, canvasHeight - (Y + y * h)); };

  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::black);
  // Starts below zero on purpose of the layout: on 18 points the lower edge falls about 0.27
  // points under the canvas and is cut off.
  painter.drawRoundedRect(box(0.16, -0.06, 0.68, 0.34), 0.2 * h, 0.16 * h);
  painter.drawEllipse(box(0.06, 0.12, 0.88, 0.82));

  // The minimum keeps the line visible at small sizes: on 18 points 0.07 of `h` is only 1.16, so
  // 1.6 is used.
  QPen stalk(Qt::black, std::max(0.07 * h, 1.6));
  stalk.setCapStyle(Qt::RoundCap);
  painter.setPen(stalk);
  painter.drawLine(point(0.5, 0.88), point(0.5, 0.94));
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(box(0.39, 0.9, 0.22, 0.16));

  const QRectF visor = box(0.2, 0.38, 0.6, 0.32);
  const double visorRadius = 0.13 * h;
  painter.save();
  // Erases the visor's area from the body instead of painting on it. The opaque brush makes the
  // hole fully transparent, and the restore brings back normal painting for the eyes and the
  // outline.
  painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
  painter.drawRoundedRect(visor, visorRadius, visorRadius);
  painter.restore();

  painter.drawEllipse(box(0.28, 0.46, 0.16, 0.16));
  painter.drawEllipse(box(0.56, 0.46, 0.16, 0.16));
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(Qt::black, std::max(0.045 * h, 1.0)));
  painter.drawRoundedRect(visor, visorRadius, visorRadius);
}

}  // namespace

double chipBarWidth(double value) {
  // Half load gives 16 points; 2 percent would give 0.64 and is raised to 1.5, as wide as the bar
  // is high.
  return std::max(value * trackWidth, trackHeight);
}

QImage drawHalfBodyTemplate(double side) {
  int pixels = static_cast<int>(std::lround(side * pixelsPerPoint));
  // A side of 18 gives exactly 54 pixels. A side of 10 would give 30, gets 54 as well, and so ends
  // with a ratio of 5.4 instead of 3.
  if (pixels < 55) {
    pixels = 54;
  }
  QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) {
    return blankImage(side, side);
  }
  image.fill(Qt::transparent);
  // The bitmap holds `pixels` pixels on `side` points, whatever rounding made of it.
  image.setDevicePixelRatio(pixels / side);
  QPainter painter(&image);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
  drawHalfBodySilhouette(painter, QRectF(0, 0, side, side), side);
  return image;
}

QImage renderPack(std::optional<double> cpu, std::optional<double> ram) {
  // The silhouette never changes, so it is drawn once (main thread only).
  static QImage cachedBrand;
  std::vector<std::pair<QString, double>> chips;
  if (cpu) {
    chips.emplace_back(QStringLiteral("CPU"), clampedFraction(*cpu));
  }
  if (!ram && chips.empty()) {
    if (!cachedBrand.isNull() &&
        std::abs(cachedBrand.deviceIndependentSize().width() - iconHeight) <= 0.5) {
      // `QImage` shares its pixels until written to, so a caller that paints on its copy leaves
      // the cached one unchanged.
      return cachedBrand;
    }
    cachedBrand = drawHalfBodyTemplate(iconHeight);
    return cachedBrand;
  }
  if (ram) {
    chips.emplace_back(QStringLiteral("MEM"), clampedFraction(*ram));
  }
  const auto count = static_cast<double>(chips.size());
  // Two points of margin at each end: one chip makes 38 points, two make 77. The chips start at 2
  // and 41.
  QImage image = blankImage(chipWidth * count + chipSpacing * (count - 1) + 4, iconHeight);
  QPainter painter(&image);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  for (std::size_t i = 0; i < chips.size(); ++i) {
    drawChip(painter, chips[i].first, chips[i].second,
             2 + (chipWidth + chipSpacing) * static_cast<double>(i));
  }
  return image;
}

QImage tinted(const QImage& image, const QColor& color) {
  QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&result);
  // The fill is multiplied by the alpha already there, so an opaque colour keeps the drawing's
  // opacity. Painting detaches `result` from `image`, which stays as it was.
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(QRectF(QPointF(0, 0), result.deviceIndependentSize()), color);
  return result;
}

}  // namespace corvane::MenuBarIconRenderer
