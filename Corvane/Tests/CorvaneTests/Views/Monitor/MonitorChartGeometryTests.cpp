// The monitor charts' geometry: the single chart's last 60 values and clamping, the dual chart's
// common maximum, the triple chart's rescaling, and a canvas too small to draw in.
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "Views/Monitor/MonitorChartGeometry.hpp"

namespace corvane {
namespace {

using MonitorChartGeometry::Kind;
using MonitorChartGeometry::layout;

// The width makes the steps easy to follow: 60 values have 59 gaps, and 118 / 59 is 2 points per
// gap.
constexpr double w = 118;
constexpr double h = 110;

// The height of scaled value `s` with inset `e`.
double yOf(double s, double e) {
  // Screen y grows downwards, so 1 lands at e and 0 at h - e. With s = 0.5 and e = 5 the result is
  // 110 - (50 + 5) = 55, the middle.
  return h - (s * (h - 2 * e) + e);
}

// Of 75 values the first 15 fall away, so value n becomes point n - 15: the four odd values at 71
// to 74 are points 56 to 59, and the leftmost point shows 0.15.
TEST(MonitorChartGeometryTests, TheSingleChartShowsTheLast60ValuesClampedToTheUnitRange) {
  std::vector<double> values;
  for (int index = 0; index < 75; ++index) {
    values.push_back(index / 100.0);
  }
  values[71] = 1.3;
  values[72] = -0.2;
  values[73] = std::numeric_limits<double>::infinity();
  values[74] = std::numeric_limits<double>::quiet_NaN();
  const auto result = layout(Kind::single, {values}, w, h);
  ASSERT_TRUE(result);
  // Grid lines lie at quarters of the full height (27.5, 55 and 82.5) and take no account of the
  // inset used for the values.
  EXPECT_EQ(result->gridY, (std::vector<double>{h * 0.25, h * 0.5, h * 0.75}));
  const auto& line = result->lines.at(0);
  ASSERT_EQ(line.size(), 60U);
  EXPECT_DOUBLE_EQ(line.front().x, 0);
  EXPECT_DOUBLE_EQ(line.front().y, yOf(0.15, 5)) << "the oldest of the last 60 at the left";
  EXPECT_DOUBLE_EQ(line.back().x, w);
  EXPECT_DOUBLE_EQ(line[56].y, yOf(1, 5)) << "1.3 at the top";
  EXPECT_DOUBLE_EQ(line[57].y, yOf(0, 5)) << "-0.2 at the bottom";
  EXPECT_DOUBLE_EQ(line[58].y, yOf(0, 5)) << "infinity at the bottom";
  EXPECT_DOUBLE_EQ(line[59].y, yOf(0, 5)) << "not a number at the bottom";
  EXPECT_DOUBLE_EQ(line[1].x, w / 59);
}

TEST(MonitorChartGeometryTests, TheDualChartScalesBothLinesByTheirCommonMaximum) {
  // The maximum never drops below 1, which avoids a division by zero for idle traffic and keeps
  // tiny values from filling the chart.
  const auto zeros = layout(Kind::dual, {{0, 0, 0}, {0, 0}}, w, h);
  ASSERT_TRUE(zeros);
  EXPECT_EQ(zeros->maximum, 1);
  for (const auto& line : zeros->lines) {
    for (const auto& point : line) {
      EXPECT_DOUBLE_EQ(point.y, yOf(0, 4)) << "all-zero lines lie on the bottom inset";
    }
  }
  const auto small = layout(Kind::dual, {{0.5, 0.25}, {}}, w, h);
  EXPECT_DOUBLE_EQ(small->lines[0][0].y, yOf(0.5, 4)) << "below 1 against a maximum of 1";
  EXPECT_TRUE(small->lines[1].empty()) << "an empty series draws no line";

  // Sharing one maximum keeps the lines comparable: 500 against 2000 is 0.25 and lies at 110 -
  // (25.5 + 4) = 80.5. Each series is spread by its own count, so 60 and 10 values both end at the
  // right edge.
  std::vector<double> down(60, 500);
  std::vector<double> up(10, 100);
  up[4] = 2000;
  const auto traffic = layout(Kind::dual, {down, up}, w, h);
  EXPECT_EQ(traffic->maximum, 2000);
  EXPECT_DOUBLE_EQ(traffic->lines[1][4].y, yOf(1, 4)) << "the up peak touches the top inset";
  EXPECT_DOUBLE_EQ(traffic->lines[0][0].y, yOf(0.25, 4));
  EXPECT_DOUBLE_EQ(traffic->lines[0].back().x, w) << "both spread across the full width";
  EXPECT_DOUBLE_EQ(traffic->lines[1].back().x, w);
}

TEST(MonitorChartGeometryTests, TheTripleChartRescalesAllSeriesToTheLargestValue) {
  const auto unit = layout(Kind::triple, {{0.2, 0.8}, {0.5, 1}, {0, 0.4}}, w, h);
  EXPECT_EQ(unit->maximum, 1) << "fractions keep the 0…1 scale";
  EXPECT_DOUBLE_EQ(unit->lines[1][1].y, yOf(1, 5));
  // The largest value of all three series, 1.5, becomes the top. 0.75 / 1.5 is 0.5, so that point
  // lies in the middle, and both values of 1.5 touch the inset.
  const auto over = layout(Kind::triple, {{0.3, 1.5}, {0.75, 0.6}, {1.5, 0}}, w, h);
  EXPECT_EQ(over->maximum, 1.5);
  EXPECT_DOUBLE_EQ(over->lines[0][1].y, yOf(1, 5));
  EXPECT_DOUBLE_EQ(over->lines[1][0].y, yOf(0.5, 5));
  EXPECT_DOUBLE_EQ(over->lines[2][0].y, yOf(1, 5));
  EXPECT_TRUE(layout(Kind::triple, {{0.5}, {}, {}}, w, h)->lines[0].empty())
      << "one value draws no line";
}

// Both sides must be greater than 1. Every ordered comparison with a NaN is false, so the size
// check has to be one that such a width fails. At 1.5 by 1.5 there is a layout even without
// series.
TEST(MonitorChartGeometryTests, ACanvasOfOnePointOrLessDrawsNothing) {
  for (const Kind kind : {Kind::single, Kind::dual, Kind::triple}) {
    EXPECT_FALSE(layout(kind, {{0.1, 0.2}}, 1, 100));
    EXPECT_FALSE(layout(kind, {{0.1, 0.2}}, 100, 1));
    EXPECT_FALSE(layout(kind, {{0.1, 0.2}}, 0.5, 0.5));
    EXPECT_FALSE(layout(kind, {{0.1, 0.2}}, std::numeric_limits<double>::quiet_NaN(), 100));
    EXPECT_TRUE(layout(kind, {}, 1.5, 1.5)) << "the grid alone for no series";
  }
}

TEST(MonitorChartGeometryTests, ATrendPlacesTimedPointsWithOneLinePerSegment) {
  using MonitorChartGeometry::TrendPoint;
  // Time, value and segment number. The numbers jump from 0 to 2, and only the change counts, so
  // there are three lines for 0, 2 and 3.
  const std::vector<TrendPoint> points = {
      {100, 0, 0}, {105, 50, 0}, {110, 100, 0}, {130, 250, 2}, {135, 25, 3}};
  // The span runs from 100 to 140 with 100 as the top value and 120 selected. Time 105 is 5 / 40
  // of the width, or w / 8, and the selected time lies at w / 2. The value 250 is held at the top.
  const auto trend = MonitorChartGeometry::trendLayout(points, 100, 140, 100, 120, w, h);
  ASSERT_TRUE(trend);
  ASSERT_EQ(trend->lines.size(), 3U) << "a new line at every change of segment";
  EXPECT_EQ(trend->lines[0].size(), 3U);
  EXPECT_EQ(trend->lines[1].size(), 1U) << "a lone point keeps its mark";
  EXPECT_EQ(trend->marks.size(), 5U);
  EXPECT_DOUBLE_EQ(trend->marks[0].x, 0);
  EXPECT_DOUBLE_EQ(trend->marks[1].x, w / 8);
  EXPECT_DOUBLE_EQ(trend->marks[0].y, yOf(0, 5));
  EXPECT_DOUBLE_EQ(trend->marks[1].y, yOf(0.5, 5));
  EXPECT_DOUBLE_EQ(trend->marks[3].y, yOf(1, 5)) << "above the top is drawn at the top";
  ASSERT_TRUE(trend->ruleX);
  EXPECT_DOUBLE_EQ(*trend->ruleX, w / 2);

  // The rule appears only for a selection inside the span, both ends included. A NaN compares as
  // neither inside nor outside, so it has to come out as no rule.
  const struct {
    std::optional<double> selection;
    bool rule;
  } rules[] = {{std::nullopt, false},
               {99, false},
               {141, false},
               {std::numeric_limits<double>::quiet_NaN(), false},
               {140, true}};
  for (const auto& test : rules) {
    EXPECT_EQ(MonitorChartGeometry::trendLayout(points, 100, 140, 100, test.selection, w, h)
                  ->ruleX.has_value(),
              test.rule)
        << test.selection.value_or(-1);
  }
  // Start and end are equal and the top is 0, so both scales would divide by zero. The point goes
  // to the middle instead, and the value 1 is measured against a top of 1.
  const auto single = MonitorChartGeometry::trendLayout({{100, 1, 0}}, 100, 100, 0, 100, w, h);
  EXPECT_DOUBLE_EQ(single->marks[0].x, w / 2) << "one moment stands in the middle";
  EXPECT_DOUBLE_EQ(single->marks[0].y, yOf(1, 5)) << "a top of 0 counts as 1";
  EXPECT_FALSE(MonitorChartGeometry::trendLayout(points, 100, 140, 100, {}, 1, h));
}

// The reverse of the trend's x scale: start + x / w * (end - start), so w / 2 gives 100 + 0.5 * 40
// = 120. Positions beyond the edges are held at the ends, as a drag may leave the chart, and an
// empty span gives its start.
TEST(MonitorChartGeometryTests, APointerPositionMapsBackToATimeWithinTheSpan) {
  const struct {
    double x;
    double start;
    double end;
    double time;
  } cases[] = {{0, 100, 140, 100},   {w / 2, 100, 140, 120},  {w, 100, 140, 140},
               {-20, 100, 140, 100}, {w + 20, 100, 140, 140}, {w / 2, 100, 100, 100}};
  for (const auto& test : cases) {
    EXPECT_DOUBLE_EQ(MonitorChartGeometry::timeAt(test.x, test.start, test.end, w), test.time)
        << test.x;
  }
}

}  // namespace
}  // namespace corvane
