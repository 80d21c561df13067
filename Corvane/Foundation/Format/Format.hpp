// The one place where pages turn byte counts, transfer rates, clock times and elapsed times into
// text, so every page prints a quantity the same way. Missing or unusable values print as an em
// dash. Any thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <PlatformKit/Clock.hpp>

#include "Foundation/Localization/AppLanguage.hpp"
#include "Foundation/Localization/L10n.hpp"

namespace corvane {

namespace Format {

// Shown for a missing, not-a-number or infinite value.
inline constexpr std::string_view missingValue = "\u2014";

// File style (1,000 bytes to the kilobyte): "Zero KB", "12 KB", "1.5 MB", in the words of
// `language` ("零 KB", "999 字节"). Negative counts print as zero; counts beyond the largest
// signed 64-bit integer as that integer.
[[nodiscard]] std::string bytes(std::optional<double> byteCount,
                                AppLanguage language = currentAppLanguage());
// Memory style (1,024 bytes to the kilobyte).
[[nodiscard]] std::string memoryBytes(std::optional<double> byteCount,
                                      AppLanguage language = currentAppLanguage());
// File style for a count that may exceed the signed 64-bit range (clamped to it), exactly.
[[nodiscard]] std::string fileBytes(std::uint64_t byteCount,
                                    AppLanguage language = currentAppLanguage());
// "512 B/s", "1.5 KB/s", "12.0 MB/s" in units of 1,024, never a larger unit; the missing value for
// a negative rate. Always a full stop as decimal point, whatever the process locale.
[[nodiscard]] std::string rate(std::optional<double> bytesPerSecond);

}  // namespace Format

// The formats that depend on the interface language: clock times in its locale and durations
// from its format texts. Date formatters are made once per locale and used under one lock.
class Formatter {
 public:
  // `localizer` must outlive the formatter.
  explicit Formatter(Localizer& localizer);
  Formatter(const Formatter&) = delete;
  Formatter& operator=(const Formatter&) = delete;
  ~Formatter();

  [[nodiscard]] static Formatter& shared();

  // "HH:mm" on a 24-hour clock, in the local time zone.
  [[nodiscard]] std::string timeHM(Clock::WallTime date);
  // Hours and minutes as the interface locale writes them, with its day-period marker where it
  // uses one ("9:05 PM", "21:05"), in the local time zone.
  [[nodiscard]] std::string shortTime(Clock::WallTime date);
  // Hours, minutes and seconds as the interface locale writes them ("9:05:07 PM", "21:05:07").
  [[nodiscard]] std::string mediumTime(Clock::WallTime date);
  // The locale's abbreviated date with `shortTime` ("Dec 15, 2024, 9:05 PM",
  // "2024年12月15日 21:05").
  [[nodiscard]] std::string abbreviatedDateShortTime(Clock::WallTime date);
  // The same with `mediumTime`.
  [[nodiscard]] std::string abbreviatedDateTime(Clock::WallTime date);
  // The locale's date with an abbreviated month and no time ("Dec 15, 2024", "2024年12月15日").
  [[nodiscard]] std::string abbreviatedDate(Clock::WallTime date);
  // "format.today_time" filled with `timeHM(date)` when `date` falls on the same local calendar
  // day as `now`, else "MM-dd HH:mm" (no year).
  [[nodiscard]] std::string dayTime(Clock::WallTime date, Clock::WallTime now);
  // How long before `now` `since` was: under a minute, minutes, hours and minutes, hours, days
  // and hours, or days (at most two units); the missing value without a start.
  [[nodiscard]] std::string stableDuration(std::optional<Clock::WallTime> since,
                                           Clock::WallTime now);
  // Like `stableDuration`, but never under one minute. Not-a-number counts as zero and values
  // beyond the 64-bit range are clamped.
  [[nodiscard]] std::string uptime(double seconds);

  // The number of date formatters made so far (one per pattern and locale).
  [[nodiscard]] std::size_t dateFormatterCount();

 private:
  class DateFormatters;

  [[nodiscard]] std::string formatDate(std::string_view pattern, Clock::WallTime date);
  // The same for the locale's best pattern of an ICU skeleton.
  [[nodiscard]] std::string formatSkeleton(std::string_view skeleton, Clock::WallTime date);
  [[nodiscard]] std::string durationFrom(std::int64_t seconds);

  Localizer& localizer_;
  std::mutex formatterLock_;
  std::unique_ptr<DateFormatters> dateFormatters_;
};

namespace Format {

// The shared formatter's language-dependent formats.
[[nodiscard]] std::string timeHM(Clock::WallTime date);
[[nodiscard]] std::string shortTime(Clock::WallTime date);
[[nodiscard]] std::string mediumTime(Clock::WallTime date);
[[nodiscard]] std::string abbreviatedDateShortTime(Clock::WallTime date);
[[nodiscard]] std::string abbreviatedDateTime(Clock::WallTime date);
// Today is judged against the system clock.
[[nodiscard]] std::string dayTime(Clock::WallTime date);
[[nodiscard]] std::string stableDuration(std::optional<Clock::WallTime> since, Clock::WallTime now);
[[nodiscard]] std::string uptime(double seconds);

}  // namespace Format
}  // namespace corvane
