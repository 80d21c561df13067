// The software scene: a grid of six application tiles in which a highlight and a selection ring
// hop from tile to tile, one tile every 0.45 s.
#include "Foundation/Symbols/SymbolCatalog.hpp"
#include "Services/Artwork/ScanArtworkSceneSupport.hpp"

namespace corvane::ScanArtworkDetail {
namespace {

struct Tile {
  std::string_view symbol;
  QColor colour;
};

}  // namespace

// Works out from `elapsed` which tile is being left, which is next and how far the hop has come,
// then lays down the tray, the tiles and the ring in that order, each over the one before.
std::vector<ArtworkShape> softwareScene(const ScanArtworkInputs& inputs,
                                        const ScanArtworkPalette& palette) {
  const auto [w, h, u] = measures(inputs.size);
  const bool compact = inputs.compact;
  const bool still = inputs.reduceMotion;
  const double lw = compact ? 1.2 : 1.5;
  // Six hops of 0.45 s make a round of 2.7 s. At 1.0 s `steps` is about 2.22, so the hop goes from
  // tile 2 to tile 3 with a blend of about 0.13.
  const double steps = still ? 0.0 : 6 * frac(inputs.elapsed / 2.7);
  const int current = static_cast<int>(std::trunc(steps)) % 6;
  // Wraps, so tile 5 hands over to tile 0.
  const int next = (current + 1) % 6;
  const double blend = smoothstep(steps - std::floor(steps));
  // The tighter side decides the tile size: 300 by 100 gives 25.5 from the height, not 49.5 from
  // the width.
  const double base = std::min(0.255 * h, 0.165 * w);
  const double lift = compact ? 3.5 : 5.5;

  const Tile tiles[] = {
      {symbolName("app.badge"), palette.accent},
      {symbolName("hammer.fill"), rgb(99, 102, 241)},
      {symbolName("paintbrush.fill"), rgb(236, 72, 153)},
      {symbolName("terminal.fill"), palette.emerald},
      {symbolName("play.rectangle.fill"), palette.amber},
      {symbolName("gearshape.fill"), rgb(20, 184, 166)},
  };
  const auto column = [](int index) { return index % 3; };
  const auto row = [](int index) { return index / 3; };
  // Three columns and two rows: index 4 is column 1, row 1, centred at 0.50 of the width and 0.66
  // of the height.
  const auto centreX = [&](int index) { return (0.27 + 0.23 * column(index)) * w; };
  const auto centreY = [&](int index) { return (0.34 + 0.32 * row(index)) * h; };

  std::vector<ArtworkShape> shapes;
  shapes.reserve(32);
  shapes.push_back(roundedRect("tray", QRectF(0.1 * w, 0.14 * h, 0.8 * w, 0.72 * h),
                               std::max(0.07 * u, 7.0), palette.trayFill,
                               stroke(palette.trayEdge, lw)));
  for (int index = 0; index < 6; ++index) {
    double emphasis = 0;
    if (still) {
      // The fixed pose highlights the first tile in full.
      emphasis = index == 0 ? 1 : 0;
    } else if (index == current) {
      // The two shares add up to 1, so the highlight passes from one tile to the next without a
      // jump.
      emphasis = 1 - blend;
    } else if (index == next) {
      emphasis = blend;
    }
    const double side = base * (1 + 0.09 * emphasis);
    const QPointF centre(centreX(index), centreY(index) - emphasis * lift);
    const QRectF square(centre.x() - side / 2, centre.y() - side / 2, side, side);
    const std::string role = "tile." + std::to_string(index);
    // While the blend is between 0.25 and 0.75, both tiles have a coloured outline.
    const ArtworkStroke outline = emphasis > 0.25 ? stroke(tiles[index].colour, compact ? 1.6 : 2.0)
                                                  : stroke(palette.hairline, 1);
    shapes.push_back(roundedRect(role, square, 0.26 * side, palette.paper, outline));
    // The symbol's box is half the tile's side and shares its centre, so it grows and rises with
    // the tile.
    shapes.push_back(
        symbol(role + ".symbol", qString(tiles[index].symbol),
               QRectF(centre.x() - side / 4, centre.y() - side / 4, side / 2, side / 2),
               withOpacity(tiles[index].colour, 0.75 + 0.25 * emphasis)));
  }

  if (!still) {
    const double ringSide = 1.24 * base;
    // The ring slides straight between centres, so the hops from tile 2 to 3 and from 5 to 0 cross
    // the grid diagonally.
    const double x = centreX(current) + (centreX(next) - centreX(current)) * blend;
    // The ring rides highest in mid-hop: the full lift at a blend of 0.5, and 0.7 of it at either
    // end.
    const double y = centreY(current) + (centreY(next) - centreY(current)) * blend -
                     lift * (1 - 0.6 * std::abs(blend - 0.5));
    ArtworkStroke ring{withOpacity(palette.accent, inputs.isScanning ? 0.95 : 0.65),
                       compact ? 1.8 : 2.2,
                       Qt::FlatCap,
                       Qt::MiterJoin,
                       {}};
    if (!inputs.isScanning) {
      ring.dashes = {5, 3};
    }
    // A radius of 0.325 on a side of 1.24 is about 0.26 of the side, the same proportion as the
    // tiles' corners.
    shapes.push_back(roundedRect("ring",
                                 QRectF(x - ringSide / 2, y - ringSide / 2, ringSide, ringSide),
                                 0.325 * base, std::nullopt, ring));
  }
  return shapes;
}

}  // namespace corvane::ScanArtworkDetail
