/*
 * Checks the conversion between clock times and seconds counted from 2001, including input that is
 * not finite, and the step back by calendar days.
 */
#include <chrono>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include <MonitorKit/MonitorTime.hpp>

namespace corvane {
namespace {

using namespace std::chrono;

TEST(MonitorTimeTests, DatesAreSecondsSinceTheStartOf2001) {
  // 978,307,200 is the Unix time of 1 January 2001, 00:00 UTC. The value 1.5 is exact in binary,
  // so plain equality works below.
  const Clock::WallTime start2001{seconds(978'307'200)};
  EXPECT_EQ(secondsSinceReferenceDate(start2001), 0.0);
  EXPECT_EQ(secondsSinceReferenceDate(start2001 + milliseconds(1500)), 1.5);
  EXPECT_EQ(dateFromReferenceSeconds(-1.5), start2001 - milliseconds(1500));
  EXPECT_EQ(dateFromReferenceSeconds(std::nan("")), std::nullopt);
  EXPECT_EQ(dateFromReferenceSeconds(std::numeric_limits<double>::infinity()), std::nullopt);
  // Any finite number gives a usable date, however far out.
  const auto far = dateFromReferenceSeconds(1e300);
  ASSERT_TRUE(far.has_value());
  EXPECT_GT(*far, start2001);
}

TEST(MonitorTimeTests, CalendarDaysKeepTheClockTime) {
  const Clock::WallTime now = Clock::WallTime(seconds(1'700'000'000)) + milliseconds(250);
  const auto earlier = calendarDaysBefore(now, 30);
  ASSERT_TRUE(earlier.has_value());
  const auto gap = duration_cast<hours>(now - *earlier).count();
  // A daylight saving change within the 30 days can shorten or lengthen the gap by an hour, so 719
  // to 721 hours are accepted.
  EXPECT_TRUE(gap >= 30 * 24 - 1 && gap <= 30 * 24 + 1) << gap;
  EXPECT_EQ((now - *earlier) % seconds(1), nanoseconds(0)) << "the fraction of a second stays";
  EXPECT_EQ(calendarDaysBefore(now, 0), now);
}

}  // namespace
}  // namespace corvane
