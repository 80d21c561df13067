/*
 * Checks the two UTC time texts of ScanDumpFile, which leave out fractions of a second.
 */
#include <chrono>

#include <gtest/gtest.h>

#include <PlatformKit/ScanDumpFile.hpp>

namespace corvane {
namespace {

TEST(ScanDumpFileTests, DatesInUTCToTheWholeSecond) {
  const Clock::WallTime morning =
      Clock::WallTime(std::chrono::seconds(1'740'816'930)) + std::chrono::milliseconds(999);
  // The time is 30.999 seconds past the minute; rounding would print 31.
  EXPECT_EQ(ScanDumpFile::utcInternetDateTime(morning), "2025-03-01T08:15:30Z");
  EXPECT_EQ(ScanDumpFile::utcDescription(morning), "2025-03-01 08:15:30 +0000");
  // Before 1970 the fraction still goes toward the earlier second.
  const Clock::WallTime early =
      Clock::WallTime(std::chrono::seconds(-1)) + std::chrono::milliseconds(500);
  // -0.5 s belongs to second -1; cutting toward zero would give midnight of 1970-01-01.
  EXPECT_EQ(ScanDumpFile::utcInternetDateTime(early), "1969-12-31T23:59:59Z");
}

}  // namespace
}  // namespace corvane
