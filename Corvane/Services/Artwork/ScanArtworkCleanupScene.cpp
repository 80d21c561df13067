// The cleanup scene: a tray holding three fanned documents, over which a magnifying glass glides
// in a figure-eight (one cycle every 2.4 s) while a scan bar sweeps inside its lens.
#include "Services/Artwork/ScanArtworkSceneSupport.hpp"

namespace corvane::ScanArtworkDetail {
namespace {

struct Document {
  const char* role;
  double x;
  double y;
  double degrees;
  QColor fill;
  QColor header;
};

// Adds one document as a page, a header and three text lines. The parts are laid out around the
// origin and given one shared transform, so the whole page sways and tilts as one piece.
void addDocument(std::vector<ArtworkShape>& shapes, const Document& document, QSizeF size, double u,
                 const ScanArtworkPalette& palette, double lineWidth) {
  const double w = size.width();
  const double h = size.height();
  const double cw = 0.34 * w;
  const double ch = 0.52 * h;
  // `x` and `y` are shares of the scene, counted from (0.48, 0.22): a `y` of 0.18 puts the page's
  // centre at 0.40h.
  const QTransform place = translatedRotated(
      QPointF((document.x + 0.48) * w, (document.y + 0.22) * h), document.degrees);
  const double left = -cw / 2;
  const double top = -ch / 2;
  const std::string role = document.role;
  std::vector<ArtworkShape> parts;
  parts.push_back(roundedRect(role, QRectF(left, top, cw, ch), std::max(0.045 * u, 4.0),
                              document.fill, stroke(palette.hairline, lineWidth)));
  // The lower limits here and for the lines keep these bars visible when the artwork is very
  // small.
  const double headerHeight = std::max(0.09 * ch, 2.2);
  parts.push_back(roundedRect(role + ".header",
                              QRectF(left + 0.14 * cw, top + 0.15 * ch, 0.42 * cw, headerHeight),
                              headerHeight / 2, document.header));
  const double lineHeight = std::max(0.055 * ch, 1.6);
  // Each pair is the line's top as a share of the page height and its length as a share of the
  // page width; the last line is shorter, like the end of a paragraph.
  const std::pair<double, double> lines[] = {{0.36, 0.70}, {0.52, 0.70}, {0.68, 0.48}};
  int index = 0;
  for (const auto& [y, width] : lines) {
    parts.push_back(roundedRect(role + ".line" + std::to_string(index++),
                                QRectF(left + 0.14 * cw, top + y * ch, width * cw, lineHeight), 1.5,
                                palette.rule));
  }
  for (ArtworkShape& part : parts) {
    part.transform = place;
    shapes.push_back(std::move(part));
  }
}

}  // namespace

std::vector<ArtworkShape> cleanupScene(const ScanArtworkInputs& inputs,
                                       const ScanArtworkPalette& palette) {
  const auto [w, h, u] = measures(inputs.size);
  const bool dark = inputs.isDark;
  const double lw = inputs.compact ? 1.25 : 1.6;
  // One angle drives the whole scene, so documents, lens and scan bars move in step. Reduced
  // motion holds it at 0.36 pi, where `s` is about 0.90 and the lens stands right of the middle.
  const double theta = inputs.reduceMotion ? 0.36 * pi : 2 * pi * frac(inputs.elapsed / 2.4);
  const double s = std::sin(theta);
  // This equals 0.5 - s * s, so the lens height follows from `s` alone: 0.50h in the middle of its
  // path and 0.40h at both ends.
  const double q = 0.5 * std::cos(2 * theta);

  std::vector<ArtworkShape> shapes;
  shapes.reserve(32);
  // The list order is the painting order, from back to front: shadow, back of the tray, documents,
  // front of the tray, magnifier.
  shapes.push_back(ellipse("shadow", QRectF(0.14 * w, 0.78 * h, 0.72 * w, 0.11 * h),
                           rgb(0, 0, 0, dark ? 0.28 : 0.07)));
  const QRectF trayBack(0.13 * w, 0.44 * h, 0.74 * w, 0.40 * h);
  shapes.push_back(
      roundedRect("tray.back", trayBack, 0.07 * u, palette.trayFill, stroke(palette.trayEdge, lw)));
  const double inset = 0.045 * u;
  shapes.push_back(roundedRect("tray.well", trayBack.adjusted(inset, inset, -inset, -inset),
                               std::max(0.07 * u - 3, 4.0), palette.trayWell));

  // The outer pages shift and tilt a little around their fanned positions: the left one turns
  // between -5.5 and -10.5 degrees, the right one between 5 and 9. The middle page moves with the
  // lens and, through the absolute value, rises by 0.025h at both ends of the path.
  const Document documents[] = {
      {"document.backLeft", -0.1 - 0.025 * s, 0.18, -2.5 * s - 8, palette.cardAltFill,
       withOpacity(palette.emerald, 0.7)},
      {"document.middle", 0.035 * s, 0.13 - 0.025 * std::abs(s), 3 * s + 1.5, palette.paper,
       withOpacity(palette.accent, 0.82)},
      {"document.right", 0.1 - 0.02 * s, 0.19, 7 - 2 * s, palette.cardAltFill,
       withOpacity(palette.emerald, 0.7)},
  };
  for (const Document& document : documents) {
    addDocument(shapes, document, inputs.size, u, palette, lw);
  }

  // It shares the lower edge of the tray's back, 0.84h, and its top at 0.66h is where an untilted
  // outer page ends (centre 0.40h plus half of 0.52h), so the pages seem to stand behind it.
  shapes.push_back(roundedRect("tray.front", QRectF(0.13 * w, 0.66 * h, 0.74 * w, 0.18 * h),
                               0.07 * u, palette.trayFill, stroke(palette.trayEdge, lw)));

  const double radius = (inputs.compact ? 0.175 : 0.165) * u;
  const QPointF centre((0.5 + 0.17 * s) * w, (0.45 + 0.1 * q) * h);
  const double thickness = std::max(0.3 * radius, 3.5);
  // The handle is drawn upright from 0.88 to 1.80 radii from the origin, then turned about the
  // lens centre by 32 to 44 degrees. Starting inside the radius leaves no gap at the rim, which is
  // painted over the joint.
  ArtworkShape handle = roundedRect("magnifier.handle",
                                    QRectF(-thickness / 2, 0.88 * radius, thickness, 0.92 * radius),
                                    thickness / 2, dark ? rgb(148, 163, 184) : rgb(71, 85, 105));
  handle.transform = translatedRotated(centre, 6 * s + 38);
  shapes.push_back(std::move(handle));
  shapes.push_back(
      circle("magnifier.glass", centre, radius, withOpacity(palette.accent, dark ? 0.20 : 0.13)));

  // The clip is 2 pixels smaller than the glass, so the corners of the bars are cut off before
  // they reach the rim.
  QPainterPath lens;
  lens.addEllipse(centre, radius - 2, radius - 2);
  // The bar's top runs from 28% to 72% of the lens height as `s` goes from -1 to 1. It turns back
  // together with the lens and never jumps.
  const double barY = (centre.y() - radius) + 2 * radius * (0.28 + 0.22 * (s + 1));
  // A margin of 0.32 radius on the left and a width of 1.36 leave the same 0.32 on the right, so
  // the bar is centred.
  const double barX = centre.x() - radius + 0.32 * radius;
  ArtworkShape bar = roundedRect("magnifier.scanBar",
                                 QRectF(barX, barY, 1.36 * radius, std::max(0.18 * radius, 2.2)), 2,
                                 withOpacity(palette.accent, 0.85));
  bar.clip = lens;
  shapes.push_back(std::move(bar));
  ArtworkShape secondBar = roundedRect(
      "magnifier.secondBar",
      QRectF(barX, barY + std::max(0.3 * radius, 4.0), 0.92 * radius, std::max(0.13 * radius, 1.8)),
      1.5, withOpacity(palette.emerald, 0.8));
  secondBar.clip = lens;
  shapes.push_back(std::move(secondBar));

  ArtworkShape glint;
  glint.role = "magnifier.glint";
  glint.kind = ArtworkShape::Kind::arc;
  glint.rect =
      QRectF(centre.x() - 0.74 * radius, centre.y() - 0.74 * radius, 1.48 * radius, 1.48 * radius);
  glint.startDegrees = 205;
  glint.sweepDegrees = 55;
  glint.stroke = ArtworkStroke{
      rgb(255, 255, 255, dark ? 0.45 : 0.75), std::max(lw, 1.5), Qt::RoundCap, Qt::MiterJoin, {}};
  shapes.push_back(std::move(glint));
  // The rim has no fill and comes last, so it covers the ends of the other parts without hiding
  // the inside of the lens.
  shapes.push_back(circle("magnifier.rim", centre, radius, std::nullopt,
                          stroke(palette.accent, inputs.compact ? 2.0 : 2.5)));
  return shapes;
}

}  // namespace corvane::ScanArtworkDetail
