// The squarified layout: the properties every input must keep (tiles inside, no overlap, areas
// adding up, last rows reaching the far edges, order independence), rejected rectangles and
// weights, and the ordering rules.
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Views/DiskMap/DiskTreemapLayout.hpp"

namespace corvane {
namespace {

// Runs the layout over weight lists and rectangles and checks the tiles it returns. Most tests
// build their input with items(), which names each weight by its position, so the weight at index
// 3 becomes "item3" and a tile can be traced back to it. layoutCases() feeds the two property
// tests, one on geometry and one on input order. The remaining tests use small inputs of their own
// for rejected values, ordering and extreme ratios.
std::vector<DiskTreemapItem> items(const std::vector<double>& weights) {
  std::vector<DiskTreemapItem> made;
  for (std::size_t index = 0; index < weights.size(); ++index) {
    made.push_back({"item" + std::to_string(index), weights[index]});
  }
  return made;
}

double area(const DiskTreemapRect& frame) {
  return frame.width * frame.height;
}

// The strict comparisons let tiles share an edge. A tile with no width overlaps nothing: at x 5
// inside a tile from 0 to 10 the test reads 5 < 5.
bool overlap(const DiskTreemapRect& a, const DiskTreemapRect& b) {
  return std::max(a.x, b.x) < std::min(a.x + a.width, b.x + b.width) &&
         std::max(a.y, b.y) < std::min(a.y + a.height, b.y + b.height);
}

struct LayoutCase {
  std::string name;
  std::vector<double> weights;
  DiskTreemapRect rect;
};

std::vector<LayoutCase> layoutCases() {
  std::vector<double> spread;
  for (int index = 0; index < 400; ++index) {
    // Weights run from 1 at index 0 to 7e12 at index 90. The pattern repeats every 91 items (13
    // times 7), so 400 items also contain equal weights, whose order depends on the ids.
    spread.push_back(std::pow(10.0, (index % 13)) * (1 + index % 7));
  }
  std::vector<double> equal(100, 4096);
  std::vector<double> decaying;
  for (int index = 0; index < 60; ++index) {
    // Falls from 1e12 to about 0.025 at index 59, for a rectangle over twelve times as wide as it
    // is high.
    decaying.push_back(1e12 / std::pow(1.7, index));
  }
  return {
      {"single", {42}, {10, 20, 300, 200}},
      {"two equal, square", {5, 5}, {0, 0, 100, 100}},
      {"wide", {6, 6, 4, 3, 2, 2, 1}, {0, 0, 600, 400}},
      {"tall", {6, 6, 4, 3, 2, 2, 1}, {0, 0, 400, 600}},
      {"twelve orders", spread, {-50, 7.5, 1280.25, 719.75}},
      {"equal hundred", equal, {0, 0, 977, 613}},
      {"decaying", decaying, {3, 3, 1000, 80}},
      {"tiny rect", {3, 2, 1}, {0, 0, 1e-3, 2e-3}},
      {"far origin", {9, 1, 1, 1}, {1e9, 1e9, 640, 480}},
      {"one huge and one byte", {1e12, 1}, {0, 0, 1000, 1000}},
  };
}

TEST(DiskTreemapLayoutTests, TilesFillTheRectangleWithoutOverlap) {
  for (const LayoutCase& testCase : layoutCases()) {
    SCOPED_TRACE(testCase.name);
    const DiskTreemapRect& rect = testCase.rect;
    const std::vector<DiskTreemapTile> tiles =
        DiskTreemapLayout::layout(items(testCase.weights), rect);
    ASSERT_EQ(tiles.size(), testCase.weights.size());
    // The far edges are compared exactly, without a tolerance, so a layout that sums rounded
    // widths and ends one bit short or beyond fails.
    const double maxX = rect.x + rect.width;
    const double maxY = rect.y + rect.height;
    double total = 0;
    bool reachesMaxX = false;
    bool reachesMaxY = false;
    for (const DiskTreemapTile& tile : tiles) {
      EXPECT_GE(tile.frame.width, 0);
      EXPECT_GE(tile.frame.height, 0);
      EXPECT_GE(tile.frame.x, rect.x);
      EXPECT_GE(tile.frame.y, rect.y);
      EXPECT_LE(tile.frame.x + tile.frame.width, maxX);
      EXPECT_LE(tile.frame.y + tile.frame.height, maxY);
      reachesMaxX = reachesMaxX || tile.frame.x + tile.frame.width == maxX;
      reachesMaxY = reachesMaxY || tile.frame.y + tile.frame.height == maxY;
      total += area(tile.frame);
    }
    // The tolerance grows with the rectangle: 1000 by 1000 allows an error of 0.001.
    EXPECT_NEAR(total, area(rect), area(rect) * 1e-9);
    EXPECT_TRUE(reachesMaxX && reachesMaxY);
    // The last tile in layout order must end in the far corner, not merely touch one of the two
    // edges.
    const DiskTreemapTile& last = tiles.back();
    EXPECT_EQ(last.frame.x + last.frame.width, maxX);
    EXPECT_EQ(last.frame.y + last.frame.height, maxY);
    // The pair check is quadratic. The largest case has exactly 400 tiles, which makes 79,800
    // pairs, so raising that case's size would drop its overlap check.
    if (tiles.size() <= 400) {
      for (std::size_t a = 0; a < tiles.size(); ++a) {
        for (std::size_t b = a + 1; b < tiles.size(); ++b) {
          ASSERT_FALSE(overlap(tiles[a].frame, tiles[b].frame))
              << tiles[a].id << " " << tiles[b].id;
        }
      }
    }
  }
}

TEST(DiskTreemapLayoutTests, ShuffledInputGivesIdenticalBits) {
  for (const LayoutCase& testCase : layoutCases()) {
    SCOPED_TRACE(testCase.name);
    const std::vector<DiskTreemapItem> ordered = items(testCase.weights);
    std::vector<DiskTreemapItem> shuffled = ordered;
    // The fixed seed gives the same shuffle on each run with a given standard library, so a
    // failure can be repeated. Each id moves together with its weight, which keeps ties between
    // equal weights decidable.
    std::mt19937 generator(7);
    std::shuffle(shuffled.begin(), shuffled.end(), generator);
    const std::vector<DiskTreemapTile> expected = DiskTreemapLayout::layout(ordered, testCase.rect);
    const std::vector<DiskTreemapTile> actual = DiskTreemapLayout::layout(shuffled, testCase.rect);
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t index = 0; index < actual.size(); ++index) {
      EXPECT_EQ(actual[index].id, expected[index].id);
      // Bits are compared because == takes 0.0 and -0.0 as equal.
      EXPECT_EQ(std::bit_cast<std::uint64_t>(actual[index].frame.x),
                std::bit_cast<std::uint64_t>(expected[index].frame.x));
      EXPECT_EQ(std::bit_cast<std::uint64_t>(actual[index].frame.y),
                std::bit_cast<std::uint64_t>(expected[index].frame.y));
      EXPECT_EQ(std::bit_cast<std::uint64_t>(actual[index].frame.width),
                std::bit_cast<std::uint64_t>(expected[index].frame.width));
      EXPECT_EQ(std::bit_cast<std::uint64_t>(actual[index].frame.height),
                std::bit_cast<std::uint64_t>(expected[index].frame.height));
    }
  }
}

TEST(DiskTreemapLayoutTests, UnusableRectanglesAndWeightsGiveNothing) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Besides empty, negative and non-finite sides, the list holds rectangles whose arithmetic
  // breaks down: 1e16 + 1 rounds back to 1e16, so the far edge equals the near one; 1e200 times
  // 1e200 overflows the area; 1e308 + 1e308 overflows the far edge.
  const std::vector<DiskTreemapRect> rects = {
      {0, 0, 0, 10},    {0, 0, 10, 0},    {0, 0, -5, 10},       {0, 0, 10, -5},
      {1e16, 0, 1, 10}, {0, 1e16, 10, 1}, {nan, 0, 10, 10},     {0, inf, 10, 10},
      {0, 0, inf, 10},  {0, 0, 10, nan},  {0, 0, 1e200, 1e200}, {1e308, 0, 1e308, 1}};
  for (const DiskTreemapRect& rect : rects) {
    EXPECT_TRUE(DiskTreemapLayout::layout(items({1, 2, 3}), rect).empty())
        << rect.x << " " << rect.y << " " << rect.width << " " << rect.height;
  }
  EXPECT_TRUE(DiskTreemapLayout::layout({}, {0, 0, 10, 10}).empty());
  EXPECT_TRUE(
      DiskTreemapLayout::layout(items({0, -0.0, -3, inf, -inf, nan}), {0, 0, 10, 10}).empty());
  // Only the qualifying weights get tiles.
  const std::vector<DiskTreemapTile> mixed = DiskTreemapLayout::layout(
      items({0, 5, nan, std::numeric_limits<double>::denorm_min()}), {0, 0, 10, 10});
  // Positive and finite is enough: the smallest positive double still gets its tile, after the 5.
  ASSERT_EQ(mixed.size(), 2u);
  EXPECT_EQ(mixed[0].id, "item1");
  EXPECT_EQ(mixed[1].id, "item3");
}

TEST(DiskTreemapLayoutTests, OrderAndRowDirection) {
  const std::vector<DiskTreemapTile> single = DiskTreemapLayout::layout(items({7}), {2, 3, 40, 50});
  ASSERT_EQ(single.size(), 1u);
  EXPECT_EQ(single[0].frame, (DiskTreemapRect{2, 3, 40, 50}));

  const std::vector<DiskTreemapTile> equal =
      DiskTreemapLayout::layout({{"b", 1}, {"a", 1}, {"c", 2}}, {0, 0, 30, 10});
  ASSERT_EQ(equal.size(), 3u);
  // The heavier "c" comes first; "a" and "b" weigh the same, so their ids decide, although "b" was
  // given first.
  EXPECT_EQ(equal[0].id, "c");
  EXPECT_EQ(equal[1].id, "a");
  EXPECT_EQ(equal[2].id, "b");
  // Byte order: upper case before lower case, "Z" before "a".
  const std::vector<DiskTreemapTile> bytes =
      DiskTreemapLayout::layout({{"a", 1}, {"Z", 1}, {"\xC3\xA9", 1}}, {0, 0, 30, 10});
  // The bytes must compare as unsigned: as a signed char 0xC3 is negative and would sort before
  // "Z".
  EXPECT_EQ(bytes[0].id, "Z");
  EXPECT_EQ(bytes[1].id, "a");
  EXPECT_EQ(bytes[2].id, "\xC3\xA9");

  // Wide (and square): the first row is a column at the left edge; tall: a strip at the top.
  for (const DiskTreemapRect rect :
       {DiskTreemapRect{0, 0, 200, 100}, DiskTreemapRect{0, 0, 100, 100}}) {
    // The 8 holds 80% of the weight. In 200 by 100 that is an area of 16,000, so at the full
    // height of 100 its column is 160 wide; in the square it is 80 wide.
    const std::vector<DiskTreemapTile> wide = DiskTreemapLayout::layout(items({8, 1, 1}), rect);
    EXPECT_EQ(wide[0].frame.x, 0);
    EXPECT_EQ(wide[0].frame.y, 0);
    EXPECT_EQ(wide[0].frame.height, 100);
  }
  const std::vector<DiskTreemapTile> tall =
      DiskTreemapLayout::layout(items({8, 1, 1}), {0, 0, 100, 200});
  EXPECT_EQ(tall[0].frame.width, 100);
  EXPECT_EQ(tall[0].frame.y, 0);
}

TEST(DiskTreemapLayoutTests, ExtremeWeightRatios) {
  const std::vector<DiskTreemapTile> spread =
      DiskTreemapLayout::layout(items({1e12, 1}), {0, 0, 1000, 1000});
  ASSERT_EQ(spread.size(), 2u);
  // One part in 1e12 of an area of 1e6 is about 1e-6, small but not zero.
  EXPECT_GT(area(spread[1].frame), 0);

  // 1e-320 / 1e300 underflows: a zero tile after every other, at the cursor.
  const std::vector<DiskTreemapTile> underflow = DiskTreemapLayout::layout(
      {{"tiny", 1e-320}, {"big", 1e300}, {"mid", 1e299}}, {0, 0, 100, 50});
  ASSERT_EQ(underflow.size(), 3u);
  EXPECT_EQ(underflow[2].id, "tiny");
  EXPECT_EQ(underflow[2].frame.width, 0);
  EXPECT_EQ(underflow[2].frame.height, 0);
  // "mid" is the last tile with an area, so it has to close the far corner; the zero tile after it
  // cannot.
  EXPECT_EQ(underflow[1].frame.x + underflow[1].frame.width, 100);
  EXPECT_EQ(underflow[1].frame.y + underflow[1].frame.height, 50);
}

}  // namespace
}  // namespace corvane
