/*
 * Pins how a raw double becomes a fraction between 0 and 1 and a percentage text. Work progress
 * and gauges clamp finite values alike but part on the rest: progress turns NaN and both
 * infinities into 0, while a gauge turns NaN and positive infinity into 1.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Views/Components/CVFraction.hpp"

namespace corvane {
namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

TEST(CVFractionTests, WorkProgressCountsWhatIsNotFiniteAsNothingDone) {
  struct Case {
    double value;
    double fraction;
    std::string percentage;
  };
  const std::vector<Case> cases = {
      {0, 0, "0%"},
      {1, 1, "100%"},
      {1.7, 1, "100%"},
      {-0.2, 0, "0%"},
      {notANumber, 0, "0%"},
      {std::numeric_limits<double>::infinity(), 0, "0%"},
      {-std::numeric_limits<double>::infinity(), 0, "0%"},
      // Truncated, not rounded: 0.29 × 100 is just under 29 in double precision.
      {0.999, 0.999, "99%"},
      {0.29, 0.29, "28%"},
      {0.5, 0.5, "50%"},
  };
  for (const Case& testCase : cases) {
    // The comparison is exact, so a value already in range must come back unaltered, and a NaN
    // that leaked through would fail because it equals nothing.
    EXPECT_EQ(CVFraction::workProgress(testCase.value), testCase.fraction) << testCase.value;
    EXPECT_EQ(CVFraction::percentage(testCase.value), testCase.percentage) << testCase.value;
  }
}

TEST(CVFractionTests, GaugesShowNotANumberAsFull) {
  EXPECT_EQ(CVFraction::gauge(-0.2), 0);
  EXPECT_EQ(CVFraction::gauge(0.25), 0.25);
  EXPECT_EQ(CVFraction::gauge(1), 1);
  EXPECT_EQ(CVFraction::gauge(1.7), 1);
  EXPECT_EQ(CVFraction::gauge(notANumber), 1);
  EXPECT_EQ(CVFraction::gauge(std::numeric_limits<double>::infinity()), 1);
  EXPECT_EQ(CVFraction::gauge(-std::numeric_limits<double>::infinity()), 0);
}

}  // namespace
}  // namespace corvane
