// The disk scene: a drive with a pulsing activity light, a dashed cable carrying a dot to a
// folder, and three documents bobbing in the folder in turn (one cycle every 2.2 s).
#include "Foundation/Symbols/SymbolCatalog.hpp"
#include "Services/Artwork/ScanArtworkSceneSupport.hpp"

namespace corvane::ScanArtworkDetail {

std::vector<ArtworkShape> diskScene(const ScanArtworkInputs& inputs,
                                    const ScanArtworkPalette& palette) {
  const auto [w, h, u] = measures(inputs.size);
  const bool dark = inputs.isDark;
  const bool compact = inputs.compact;
  const bool still = inputs.reduceMotion;
  const double lw = compact ? 1.3 : 1.6;
  // Reduced motion takes a fixed point of the cycle, so the same inputs give the same picture at
  // any time.
  const double phase = still ? 0.35 : frac(inputs.elapsed / 2.2);
  // A smooth pulse: 0 at the start of the cycle, 1 at half and 0 again at the end, so there is no
  // jump when the phase wraps.
  const double k = (1 - std::cos(2 * pi * phase)) / 2;

  std::vector<ArtworkShape> shapes;
  shapes.reserve(32);
  ArtworkShape cable;
  cable.role = "cable";
  cable.kind = ArtworkShape::Kind::line;
  // The cable is added first and reaches under its neighbours: the drive ends at 0.43w and the
  // folder begins at 0.52w, so no gap shows at either end.
  cable.line = QLineF(0.42 * w, 0.63 * h, 0.56 * w, 0.63 * h);
  cable.stroke =
      ArtworkStroke{palette.rule, compact ? 1.6 : 2.0, Qt::RoundCap, Qt::MiterJoin, {3, 3}};
  shapes.push_back(std::move(cable));
  if (!still) {
    // The dot moves at an even pace, at half phase 0.49w. Its jump back to the start happens
    // between two places behind the folder and the drive, both painted later.
    shapes.push_back(circle("dataDot", QPointF((0.42 + 0.14 * phase) * w, 0.63 * h),
                            compact ? 2.4 : 3.2, palette.accent));
  }

  const QRectF body(0.08 * w, 0.38 * h, 0.35 * w, 0.44 * h);
  const double bodyRadius = std::max(0.065 * u, 6.0);
  shapes.push_back(
      roundedRect("drive.body", body, bodyRadius, palette.trayFill, stroke(palette.hairline, lw)));
  const double insetX = 0.035 * u;
  const double insetY = 0.04 * u;
  shapes.push_back(roundedRect("drive.face", body.adjusted(insetX, insetY, -insetX, -insetY),
                               std::max(bodyRadius - 2, 4.0), palette.paper));
  // The size follows the shorter side of the drive, and the 0.62 share below puts the symbol's
  // centre 0.12 `d` above the middle.
  const double d = 0.38 * std::min(body.width(), body.height());
  shapes.push_back(symbol("drive.symbol", qString(symbolName("internaldrive")),
                          QRectF(body.center().x() - d / 2, body.center().y() - 0.62 * d, d, d),
                          ScanArtworkPalette::slate(dark, 0.7)));

  const QPointF lightCentre(body.right() - 0.075 * u, body.bottom() - 0.075 * u);
  const double lightRadius = compact ? 2.8 : 3.6;
  const QColor lightColour = inputs.isScanning ? palette.emerald : palette.accent;
  if (!still) {
    // The halo fades as it grows: from 1.4 light radii at opacity 0.28 to 2.5 radii at 0.14. It
    // comes before the light, which stays crisp on top.
    shapes.push_back(circle("drive.halo", lightCentre, (1.1 * k + 1.4) * lightRadius,
                            withOpacity(lightColour, (1 - 0.5 * k) * 0.28)));
  }
  shapes.push_back(circle("drive.light", lightCentre, lightRadius, lightColour));

  const QColor folderBack = dark ? rgb(37, 99, 235, 0.55) : rgb(96, 165, 250, 0.55);
  shapes.push_back(roundedRect("folder.tab", QRectF(0.52 * w, 0.22 * h, 0.16 * w, 0.12 * h),
                               std::max(0.035 * u, 3.0), folderBack));
  shapes.push_back(roundedRect("folder.back", QRectF(0.52 * w, 0.28 * h, 0.39 * w, 0.54 * h),
                               std::max(0.06 * u, 6.0), folderBack));

  const QColor colours[] = {palette.accent, palette.emerald, palette.amber};
  const double documentRadius = std::max(0.035 * u, 3.0);
  for (int index = 0; index < 3; ++index) {
    const double angle = still ? 0.8 * pi : 2 * pi * frac(0.22 * index + inputs.elapsed / 2.2);
    // Each document is 0.22 of a cycle, about 0.48 s, ahead of the one to its left, which makes a
    // wave. With reduced motion all three stand at the same height, about 0.90 of the full lift.
    const double lift = (1 - std::cos(angle)) / 2;
    // A page's top moves between 0.24h and 0.11h, so its lower edge stays between 0.58h and 0.45h.
    // That is below the folder front's top at 0.44h; a larger lift or a shorter page would show
    // the page's end. The pages are wider than their spacing, 0.13w against 0.095w, so each
    // overlaps the one before.
    const QRectF page((0.555 + 0.095 * index) * w, (0.24 - 0.13 * lift) * h, 0.13 * w, 0.34 * h);
    const std::string role = "document." + std::to_string(index);
    shapes.push_back(
        roundedRect(role, page, documentRadius, palette.paper, stroke(colours[index], lw)));
    // The 2 pixel margin keeps the page's coloured outline visible around the header.
    shapes.push_back(roundedRect(role + ".header",
                                 QRectF(page.left() + 2, page.top() + 2, page.width() - 4,
                                        std::max(0.28 * page.height(), 4.0)),
                                 std::max(documentRadius - 1, 2.0),
                                 withOpacity(colours[index], 0.82)));
  }

  // The front must follow the documents in the list, since it hides their lower ends and makes
  // them look as if they were inside the folder.
  shapes.push_back(roundedRect("folder.front", QRectF(0.52 * w, 0.44 * h, 0.39 * w, 0.38 * h),
                               std::max(0.06 * u, 6.0), rgb(59, 130, 246, dark ? 0.88 : 0.84),
                               stroke(rgb(255, 255, 255, 0.28), 1)));
  return shapes;
}

}  // namespace corvane::ScanArtworkDetail
