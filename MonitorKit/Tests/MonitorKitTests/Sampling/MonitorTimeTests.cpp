/*
 * Checks the conversions between wall-clock dates and seconds counted from the start of 2001, the
 * age arithmetic built on them, and the freshness rule that compares an age with a limit. Much of
 * it concerns the edges: distantPast stands for a date that is never fresh, finite input is
 * clamped, and differences too large for the clock become infinities. The last test covers
 * stepping back by calendar days.
 */
#include <chrono>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include <MonitorKit/Sampling/MonitorTime.hpp>

namespace corvane {
namespace {

using namespace std::chrono;

TEST(MonitorTimeTests, DatesAreSecondsSinceTheStartOf2001) {
  const Clock::WallTime start2001{seconds(978'307'200)};
  EXPECT_EQ(secondsSinceReferenceDate(start2001), 0.0);
  EXPECT_EQ(secondsSinceReferenceDate(start2001 + milliseconds(1500)), 1.5);
  EXPECT_EQ(dateFromReferenceSeconds(-1.5), start2001 - milliseconds(1500));
  EXPECT_EQ(dateFromReferenceSeconds(std::nan("")), std::nullopt);
  EXPECT_EQ(dateFromReferenceSeconds(std::numeric_limits<double>::infinity()), std::nullopt);
  // Any finite number gives a usable date, however far out.
  const auto far = dateFromReferenceSeconds(1e300);
  // Stops the test here on an empty result, since the next line dereferences it.
  ASSERT_TRUE(far.has_value());
  EXPECT_GT(*far, start2001);
}

TEST(MonitorTimeTests, DistantPastIsNeverFreshAndItsAgeIsWellDefined) {
  const Clock::WallTime now = Clock::WallTime(seconds(1'765'000'000));
  EXPECT_FALSE(isWithinLimit(distantPast, 15, now));
  // The age is about 5.29e9 s: 4.5e9 before 2001 plus roughly 0.79e9 after it. That exceeds even
  // this limit, so plain comparison is enough to refuse it.
  EXPECT_FALSE(isWithinLimit(distantPast, 1e9, now));
  // The age of distantPast fits the clock's nanoseconds for any date the monitor can hold.
  EXPECT_GT(secondsBetween(distantPast, now), 5e9);
  // Far negative input is clamped to distantPast, which makes it the earliest date the conversion
  // yields.
  EXPECT_EQ(dateFromReferenceSeconds(-1e300), distantPast);
  const Clock::WallTime latest = *dateFromReferenceSeconds(1e300);
  EXPECT_TRUE(std::isfinite(secondsBetween(distantPast, latest)));
  // Dates the clock holds but the monitor never makes saturate instead of overflowing.
  EXPECT_EQ(secondsBetween(Clock::WallTime::min(), Clock::WallTime::max()),
            std::numeric_limits<double>::infinity());
  EXPECT_EQ(secondsBetween(Clock::WallTime::max(), Clock::WallTime::min()),
            -std::numeric_limits<double>::infinity());
  EXPECT_FALSE(isWithinLimit(Clock::WallTime::min(), 1e300, Clock::WallTime::max()));
}

TEST(MonitorTimeTests, DistantPastReadsBackExactlyAndIsNeverFresh) {
  EXPECT_EQ(secondsSinceReferenceDate(distantPast), -4.5e9);
  EXPECT_EQ(dateFromReferenceSeconds(secondsSinceReferenceDate(distantPast)), distantPast);
  // Plain clock arithmetic with it stays in range, even for a date late this century.
  const Clock::WallTime late = referenceDate + hours(24 * 365 * 99);
  // The gap is 4.5e9 + 3.122e9, about 7.62e9 s, below the 9.22e9 s that 64-bit nanoseconds can
  // hold. An overflow would show up as a negative gap.
  EXPECT_GT(late - distantPast, Clock::Duration::zero());
  EXPECT_GT(late - distantPast, hours(24 * 365 * 240));
  EXPECT_FALSE(isWithinLimit(distantPast, 1e300, late)) << "whatever the limit";
  EXPECT_FALSE(isWithinLimit(distantPast - seconds(1), 1e300, late));
  // The age is far below 1e300 in all three checks, so the refusals above come from the date
  // itself. The cut-off includes distantPast and ends within a second after it.
  EXPECT_TRUE(isWithinLimit(distantPast + seconds(1), 1e300, late));
}

TEST(MonitorTimeTests, FreshnessAcceptsAnAgeUpToTheLimitAndRefusesTheFuture) {
  const Clock::WallTime at = Clock::WallTime(seconds(1'765'000'000));
  const double nan = std::nan("");
  const double infinity = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    Clock::WallTime sampledAt;
    double limit;
    bool fresh;
  };
  // A limit must be finite and above zero to accept anything here, and the edge is exact to one
  // nanosecond.
  const Case cases[] = {
      {"age equal to the limit", at - seconds(15), 15, true},
      {"age just over the limit", at - seconds(15) - nanoseconds(1), 15, false},
      {"sampled at the moment asked", at, 15, true},
      {"sampled one second later", at + seconds(1), 15, false},
      {"limit zero", at, 0, false},
      {"negative limit", at, -1, false},
      {"infinite limit", at - seconds(1), infinity, false},
      {"limit not a number", at - seconds(1), nan, false},
      {"fractional limit", at - milliseconds(1500), 1.5, true},
  };
  for (const Case& item : cases) {
    EXPECT_EQ(isWithinLimit(item.sampledAt, item.limit, at), item.fresh) << item.name;
  }
}

TEST(MonitorTimeTests, CalendarDaysKeepTheClockTime) {
  const Clock::WallTime now = Clock::WallTime(seconds(1'700'000'000)) + milliseconds(250);
  const auto earlier = calendarDaysBefore(now, 30);
  ASSERT_TRUE(earlier.has_value());
  // Thirty calendar days can be 719, 720 or 721 hours, because a daylight saving change may fall
  // between the two dates.
  const auto gap = duration_cast<hours>(now - *earlier).count();
  EXPECT_TRUE(gap >= 30 * 24 - 1 && gap <= 30 * 24 + 1) << gap;
  EXPECT_EQ((now - *earlier) % seconds(1), nanoseconds(0)) << "the fraction of a second stays";
  EXPECT_EQ(calendarDaysBefore(now, 0), now);
}

}  // namespace
}  // namespace corvane
