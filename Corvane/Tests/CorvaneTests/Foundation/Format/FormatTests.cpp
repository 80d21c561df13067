/*
 * Pins down the exact texts shown for byte counts, rates, durations and times. Format's functions
 * need no fixture: the byte counts take a language as an argument, and values that cannot be shown
 * become a dash. Formatter takes its words from the fixture's localizer and follows its language,
 * so the same object gives other texts after setLanguage. Times are built in the machine's local
 * time zone and compared with fixed strings.
 */
#include <chrono>
#include <clocale>
#include <cmath>
#include <ctime>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <TestSupport/CommaDecimalLocale.hpp>

#include "App/ApplicationSetup.hpp"
#include "Foundation/Format/Format.hpp"
#include "Tests/CorvaneTests/Support/AppTestSupport.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using testing::LanguageFixture;

// The text for a value that is absent or not finite.
const std::string dash = "\u2014";

// File style counts in thousands, memory style in 1024s: 1'000'000 bytes are 1 MB as a file but
// 1'000'000 / 1024 = 976.6, shown as 977 KB, as memory. A negative finite count reads as zero,
// while negative infinity gives the dash.
TEST(FormatTests, ByteCountsInFileAndMemoryStyle) {
  EXPECT_EQ(Format::bytes(std::nullopt), dash);
  EXPECT_EQ(Format::bytes(std::nan("")), dash);
  EXPECT_EQ(Format::bytes(std::numeric_limits<double>::infinity()), dash);
  EXPECT_EQ(Format::memoryBytes(-std::numeric_limits<double>::infinity()), dash);
  const AppLanguage english = AppLanguage::english;
  const AppLanguage chinese = AppLanguage::chinese;
  EXPECT_EQ(Format::bytes(-5, english), "Zero KB");
  EXPECT_EQ(Format::bytes(0, english), "Zero KB");
  EXPECT_EQ(Format::bytes(0, chinese), "零 KB");
  EXPECT_EQ(Format::bytes(999, chinese), "999 字节");
  EXPECT_EQ(Format::bytes(1'000'000, chinese), "1 MB");
  EXPECT_EQ(Format::memoryBytes(1'048'576, english), "1 MB");
  EXPECT_EQ(Format::memoryBytes(1'000'000, english), "977 KB");
  EXPECT_EQ(Format::memoryBytes(0, chinese), "零 KB");
  EXPECT_EQ(Format::fileBytes(0, chinese), "零 KB");
  EXPECT_EQ(Format::fileBytes(1, english), "1 byte");
  // The largest unsigned value, about 18.4 EB, is cut to the largest signed one, 9.22 EB.
  EXPECT_EQ(Format::fileBytes(std::numeric_limits<std::uint64_t>::max(), english), "9.22 EB");
  // Beyond the signed 64-bit range the count is clamped rather than overflowing.
  EXPECT_EQ(Format::bytes(1e30, english), Format::bytes(9.2233720368547758e18, english));
}

TEST(FormatTests, RatesSwitchUnitsAt1024WithoutALargerUnitThanMegabytes) {
  struct Case {
    std::optional<double> value;
    std::string expected;
  };
  // The unit is chosen before rounding: 1023.6 is below 1024, so it stays in bytes and rounds to
  // "1024 B/s", and 1'048'575 / 1024 = 1023.999 gives "1024.0 KB/s". Above megabytes the number
  // just grows: 5 * 1024 = 5120.
  const std::vector<Case> cases = {
      {0, "0 B/s"},
      {1023.4, "1023 B/s"},
      {1023.6, "1024 B/s"},
      {1024, "1.0 KB/s"},
      {1536, "1.5 KB/s"},
      {1'048'575, "1024.0 KB/s"},
      {1'048'576, "1.0 MB/s"},
      {5.0 * 1024 * 1024 * 1024, "5120.0 MB/s"},
      {-1, dash},
      {std::nullopt, dash},
      {std::nan(""), dash},
      {std::numeric_limits<double>::infinity(), dash},
  };
  for (const Case& testCase : cases) {
    EXPECT_EQ(Format::rate(testCase.value), testCase.expected)
        << (testCase.value ? std::to_string(*testCase.value) : "none");
  }
}

TEST(FormatTests, NumbersKeepTheFullStopUnderACommaDecimalLocale) {
  const testing::CommaDecimalLocale comma(LC_ALL);
  // Without an active comma locale the checks below would pass and prove nothing, so the test
  // fails instead.
  ASSERT_TRUE(comma.isActive()) << "no de_DE.UTF-8 locale could be installed or built";

  // These two must hold under the comma locale by themselves; the byte count is checked only after
  // prepareProcess has run.
  EXPECT_EQ(Format::rate(1536), "1.5 KB/s");
  EXPECT_EQ(FormatText::fill("%.1f", {1.5}), "1.5");
  // What Qt does at start-up is undone by the application's own set-up, so byte counts are
  // written with a full stop too.
  ApplicationSetup::prepareProcess();
  EXPECT_EQ(Format::bytes(1'500'000), "1.5 MB");
}

const char* const formatTable = R"(
"format.today_time" = "Today %@";
"format.under_1m" = "<1m";
"format.minutes" = "%dm";
"format.hours" = "%dh";
"format.hours_mins" = "%dh %dm";
"format.days" = "%dd";
"format.days_hours" = "%dd %dh";
)";

class FormatterTests : public ::testing::Test {
 protected:
  // Sets the language explicitly, so the expected texts do not depend on the machine's own.
  FormatterTests() { fixture.setLanguage("en"); }

  // Goes through mktime, so the given hour is local time in whatever zone the test runs. The tm
  // fields count years from 1900 and months from 0: December 2024 is 124 and 11.
  static Clock::WallTime localTime(int year, int month, int day, int hour, int minute) {
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    // Minus one lets mktime work out whether daylight saving time applies on that day.
    parts.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&parts));
  }

  // The Chinese table has only the minutes text, so any other text asked for in Chinese shows the
  // fallback to English.
  LanguageFixture fixture{
      testing::Tables{{"en", formatTable}, {"zh-Hans", "\"format.minutes\" = \"%d 分\";"}}};
  // Built from the fixture's localizer, so it has to stay declared after the fixture.
  Formatter formatter{fixture.localizer};
  Clock::WallTime now = localTime(2024, 12, 15, 12, 0);
};

TEST_F(FormatterTests, StableDurationShowsAtMostTwoUnits) {
  struct Case {
    Clock::Duration elapsed;
    std::string expected;
  };
  // Units are cut off, not rounded, and a zero second unit is left out: 3659 s is 1 h 0 min 59 s
  // and reads "1h". 200'000 s is 2 days and 27'200 s, so "2d 7h" with the remaining minutes
  // dropped. A start in the future counts as under a minute.
  const std::vector<Case> cases = {
      {59'900ms, "<1m"}, {-3s, "<1m"},    {60s, "1m"},        {3599s, "59m"},
      {3600s, "1h"},     {3659s, "1h"},   {3660s, "1h 1m"},   {86399s, "23h 59m"},
      {86400s, "1d"},    {89'999s, "1d"}, {90'000s, "1d 1h"}, {200'000s, "2d 7h"},
  };
  for (const Case& testCase : cases) {
    EXPECT_EQ(formatter.stableDuration(now - testCase.elapsed, now), testCase.expected)
        << std::chrono::duration_cast<std::chrono::milliseconds>(testCase.elapsed).count();
  }
  EXPECT_EQ(formatter.stableDuration(std::nullopt, now), dash);
}

TEST_F(FormatterTests, UptimeIsNeverUnderAMinute) {
  EXPECT_EQ(formatter.uptime(5), "1m");
  EXPECT_EQ(formatter.uptime(-3), "1m");
  EXPECT_EQ(formatter.uptime(59.99), "1m");
  EXPECT_EQ(formatter.uptime(125), "2m");
  EXPECT_EQ(formatter.uptime(7200), "2h");
  EXPECT_EQ(formatter.uptime(90'061), "1d 1h");
  EXPECT_EQ(formatter.uptime(std::nan("")), "1m");
  // Infinity is cut to the largest signed 64-bit number of seconds: after 106751991167300 whole
  // days 55'807 s remain, which is 15 hours.
  EXPECT_EQ(formatter.uptime(std::numeric_limits<double>::infinity()), "106751991167300d 15h");
}

TEST_F(FormatterTests, DayTimeSaysTodayOrGivesMonthAndDay) {
  EXPECT_EQ(formatter.timeHM(localTime(2024, 12, 15, 9, 5)), "09:05");
  EXPECT_EQ(formatter.timeHM(localTime(2024, 12, 15, 21, 40)), "21:40");
  EXPECT_EQ(formatter.dayTime(localTime(2024, 12, 15, 9, 5), now), "Today 09:05");
  // Today means the same calendar date, not the last 24 hours: this time is barely 12 hours before
  // now. The next two lines show that the year counts as well, though it is not printed, and that
  // midnight tomorrow is no longer today.
  EXPECT_EQ(formatter.dayTime(localTime(2024, 12, 14, 23, 59), now), "12-14 23:59");
  EXPECT_EQ(formatter.dayTime(localTime(2023, 12, 15, 9, 5), now), "12-15 09:05");
  EXPECT_EQ(formatter.dayTime(localTime(2024, 12, 16, 0, 0), now), "12-16 00:00");
}

TEST_F(FormatterTests, ShortTimeIsTheLocalesClock) {
  const std::string english = formatter.shortTime(localTime(2024, 12, 15, 21, 40));
  // Checks only the two ends, so the kind of space before PM does not matter here; the next test
  // expects it exactly.
  EXPECT_TRUE(english.starts_with("9:40") && english.ends_with("PM")) << english;
  EXPECT_EQ(formatter.timeHM(localTime(2024, 12, 15, 21, 40)), "21:40");
  // The Chinese locale keeps a 24-hour clock.
  fixture.setLanguage("zh-Hans");
  // The hour is padded to two digits here, as the 09:05 below shows, unlike the English 9:40.
  EXPECT_EQ(formatter.shortTime(localTime(2024, 12, 15, 21, 40)), "21:40");
  EXPECT_EQ(formatter.shortTime(localTime(2024, 12, 15, 9, 5)), "09:05");
}

TEST_F(FormatterTests, TimesWithSecondsAndAbbreviatedDatesFollowTheLanguage) {
  // The seconds are added apart because localTime works in whole minutes; 7 also shows the padding
  // to "07".
  const Clock::WallTime evening = localTime(2024, 12, 15, 21, 40) + 7s;
  const struct {
    const char* language;
    std::string medium;
    std::string dateShort;
    std::string dateMedium;
    std::string dateOnly;
  } cases[] = {
      {"en", "9:40:07\u202FPM", "Dec 15, 2024, 9:40\u202FPM", "Dec 15, 2024, 9:40:07\u202FPM",
       "Dec 15, 2024"},
      {"zh-Hans", "21:40:07", "2024年12月15日 21:40", "2024年12月15日 21:40:07", "2024年12月15日"},
  };
  for (const auto& test : cases) {
    fixture.setLanguage(test.language);
    EXPECT_EQ(formatter.mediumTime(evening), test.medium) << test.language;
    EXPECT_EQ(formatter.abbreviatedDateShortTime(evening), test.dateShort) << test.language;
    EXPECT_EQ(formatter.abbreviatedDateTime(evening), test.dateMedium) << test.language;
    EXPECT_EQ(formatter.abbreviatedDate(evening), test.dateOnly) << test.language;
  }
}

TEST_F(FormatterTests, EachLanguageGetsItsOwnFormatterAndFallsBackForMissingTexts) {
  (void)formatter.timeHM(now);
  (void)formatter.dayTime(now - 48h, now);
  // One formatter for the plain time and one for month and day; the day 48 hours back is used so
  // that dayTime does not take its "Today" branch.
  EXPECT_EQ(formatter.dateFormatterCount(), 2u);
  fixture.setLanguage("zh-Hans");
  EXPECT_EQ(formatter.timeHM(localTime(2024, 12, 15, 9, 5)), "09:05");
  // The same kind of time needs another formatter in Chinese, which is added beside the English
  // ones.
  EXPECT_EQ(formatter.dateFormatterCount(), 3u);
  EXPECT_EQ(formatter.uptime(120), "2 分");
  EXPECT_EQ(formatter.uptime(7200), "2h");  // no Chinese text: the English one
  fixture.setLanguage("en");
  (void)formatter.timeHM(now);
  // Back in English the earlier formatter is found again: switching languages neither empties the
  // store nor makes it grow with each switch.
  EXPECT_EQ(formatter.dateFormatterCount(), 3u);
}

}  // namespace
}  // namespace corvane
