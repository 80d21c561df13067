// Arrow keys across treemap tiles: the table walks a hand-laid map in every direction (beam
// first, then the best lined-up centre, nothing past the edges), then the cases that only rounding,
// empty tiles and containers bring; the tile model applies it to headers and leaves.
#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Views/DiskMap/DiskTreemapNavigation.hpp"
#include "Views/DiskMap/DiskTreemapTileModel.hpp"

namespace corvane {
namespace {

using Direction = DiskTreemapNavigation::Direction;

// A  A  B      A (0,0,200,130)   B (200,0,100,60)
// A  A  C      C (200,60,100,70)
// D  E  F      D (0,130,120,70)  E (120,130,80,70)  F (200,130,100,70)
const std::vector<std::string> names{"A", "B", "C", "D", "E", "F"};
const std::vector<DiskTreemapRect> map{{0, 0, 200, 130},  {200, 0, 100, 60},  {200, 60, 100, 70},
                                       {0, 130, 120, 70}, {120, 130, 80, 70}, {200, 130, 100, 70}};

std::string step(const std::vector<DiskTreemapRect>& rects, std::size_t from, Direction direction,
                 const std::vector<std::string>& labels = names) {
  const std::optional<std::size_t> next = DiskTreemapNavigation::neighbour(rects, from, direction);
  return next ? labels.at(*next) : "-";
}

struct MoveCase {
  std::string from;
  Direction direction;
  std::string expected;
};

TEST(DiskTreemapNavigationTests, ArrowsReachTheNearestTileThatWay) {
  const std::vector<MoveCase> cases{
      // Two tiles in the beam: the one whose centre lines up best.
      {"A", Direction::right, "C"},
      {"A", Direction::down, "D"},
      {"B", Direction::left, "A"},
      {"C", Direction::left, "A"},
      {"B", Direction::down, "C"},
      {"C", Direction::up, "B"},
      {"C", Direction::down, "F"},
      {"D", Direction::up, "A"},
      {"E", Direction::up, "A"},
      {"D", Direction::right, "E"},
      {"E", Direction::right, "F"},
      {"F", Direction::left, "E"},
      {"F", Direction::up, "C"},
      {"E", Direction::left, "D"},
      // Nothing past the map's edges.
      {"A", Direction::left, "-"},
      {"A", Direction::up, "-"},
      {"B", Direction::up, "-"},
      {"B", Direction::right, "-"},
      {"F", Direction::right, "-"},
      {"F", Direction::down, "-"},
      {"D", Direction::down, "-"},
  };
  for (const MoveCase& move : cases) {
    const auto from =
        static_cast<std::size_t>(std::find(names.begin(), names.end(), move.from) - names.begin());
    EXPECT_EQ(step(map, from, move.direction), move.expected)
        << move.from << " " << static_cast<int>(move.direction);
  }
}

TEST(DiskTreemapNavigationTests, OutsideTheBeamTheNearestWins) {
  const std::vector<std::string> labels{"P", "Q", "R", "S", "T"};
  // Q lies down and right of P; R is nearer on x but far below.
  const std::vector<DiskTreemapRect> scattered{
      {0, 0, 50, 50}, {100, 100, 50, 50}, {60, 300, 50, 50}};
  EXPECT_EQ(step(scattered, 0, Direction::right, labels), "Q");
  EXPECT_EQ(step(scattered, 0, Direction::down, labels), "Q");
  EXPECT_EQ(step(scattered, 2, Direction::up, labels), "Q");
  EXPECT_EQ(step(scattered, 1, Direction::left, labels), "P");
  // A tile in the beam beats a nearer one beside it.
  const std::vector<DiskTreemapRect> beam{{0, 0, 100, 100}, {300, 0, 50, 100}, {110, 150, 20, 20}};
  EXPECT_EQ(step(beam, 0, Direction::right, labels), "Q");
}

TEST(DiskTreemapNavigationTests, RoundingEmptyTilesAndBadInput) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<std::string> labels{"U", "V", "W", "X", "Y"};
  // U reaches a third of a point into V; a sliver is no overlap, a real overlap is no neighbour.
  const std::vector<DiskTreemapRect> rects{
      {0, 0, 100.3, 50}, {100, 0, 100, 50}, {150, 0, 0, 50}, {nan, 0, 10, 10}, {40, 10, 100, 20}};
  EXPECT_EQ(step(rects, 0, Direction::right, labels), "V");
  EXPECT_EQ(step(rects, 1, Direction::left, labels), "U");
  // Y overlaps U and V, so neither lies beyond it.
  EXPECT_EQ(step(rects, 4, Direction::right, labels), "-");
  // Zero-size and non-finite tiles are neither reached nor a place to start from.
  EXPECT_EQ(step(rects, 2, Direction::right, labels), "-");
  EXPECT_EQ(step(rects, 3, Direction::right, labels), "-");
  EXPECT_EQ(step(rects, 5, Direction::right, labels), "-");
  EXPECT_EQ(step({}, 0, Direction::up, labels), "-");
}

DiskTreemapTileView tile(const std::string& id, DiskTreemapRect frame, bool container = false) {
  DiskTreemapTileView view;
  view.id = id;
  view.frame = frame;
  view.container = container;
  view.headerHeight = container ? 20 : 0;
  return view;
}

TEST(DiskTreemapNavigationTests, TheTileModelMovesBetweenHeadersAndLeaves) {
  DiskTreemapTileModel model;
  EXPECT_EQ(model.keyboardTile("/home"), QString());
  // A folder's container (its header strip takes the clicks) holding two leaves, and a file
  // beside it; then an empty tile.
  model.update({tile("/home/Videos", {0, 0, 300, 200}, true),
                tile("/home/Videos/a", {4, 20, 150, 176}),
                tile("/home/Videos/b", {154, 20, 142, 176}),
                tile("/home/z.zip", {300, 0, 100, 200}), tile("/home/empty", {400, 200, 0, 0})});
  EXPECT_EQ(model.tileBeside("/home/Videos", Qt::Key_Down), "/home/Videos/a");
  EXPECT_EQ(model.tileBeside("/home/Videos/b", Qt::Key_Up), "/home/Videos");
  EXPECT_EQ(model.tileBeside("/home/Videos/a", Qt::Key_Right), "/home/Videos/b");
  EXPECT_EQ(model.tileBeside("/home/Videos/b", Qt::Key_Right), "/home/z.zip");
  // The leaf that lines up beats the header strip a few points nearer.
  EXPECT_EQ(model.tileBeside("/home/z.zip", Qt::Key_Left), "/home/Videos/b");
  EXPECT_EQ(model.tileBeside("/home/Videos", Qt::Key_Left), QString());
  EXPECT_EQ(model.tileBeside("/home/Videos", Qt::Key_Home), QString());
  EXPECT_EQ(model.tileBeside("/nowhere", Qt::Key_Down), QString());
  EXPECT_EQ(model.indexOf("/home/z.zip"), 3);
  EXPECT_EQ(model.indexOf("/nowhere"), -1);
  // The Tab stop stays on a tile that is still there, else falls to the first.
  EXPECT_EQ(model.keyboardTile("/home/z.zip"), "/home/z.zip");
  EXPECT_EQ(model.keyboardTile("/home/empty"), "/home/Videos");
  EXPECT_EQ(model.keyboardTile(""), "/home/Videos");
}

}  // namespace
}  // namespace corvane
