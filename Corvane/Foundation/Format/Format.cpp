/*
 * Turns numbers and times into display text along two routes. Byte counts and rates are computed
 * by plain functions, with the language passed in where words are needed. Clock times and
 * durations go through the shared `Formatter`, which takes the locale from the `Localizer`, finds
 * a pattern for a skeleton, and formats with a cached ICU object. The cache is the shared state:
 * every access holds `formatterLock_`, which is not recursive, so no method may call another
 * locking one while holding it. Durations do not touch the cache.
 */
#include "Foundation/Format/Format.hpp"

#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <utility>

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include <PlatformKit/ByteCountFormatter.hpp>

namespace corvane {
namespace {

constexpr std::int64_t secondsPerMinute = 60;
constexpr std::int64_t secondsPerHour = 3600;
constexpr std::int64_t secondsPerDay = 86400;

// 2^63 as a double: the first value beyond the signed 64-bit range.
constexpr double int64Bound = 9223372036854775808.0;

// Converting a double outside the integer's range is undefined in C++, so the limits are tested
// first. The upper test uses >= because 2^63 itself no longer fits, while -2^63 does and goes on
// to the cast.
std::int64_t clampedToInt64(double value) {
  if (std::isnan(value)) {
    return 0;
  }
  if (value >= int64Bound) {
    return std::numeric_limits<std::int64_t>::max();
  }
  if (value < -int64Bound) {
    return std::numeric_limits<std::int64_t>::min();
  }
  return static_cast<std::int64_t>(value);
}

ByteCountFormatter::Language wordsOf(AppLanguage language) {
  return language == AppLanguage::english ? ByteCountFormatter::Language::english
                                          : ByteCountFormatter::Language::simplifiedChinese;
}

std::string byteText(std::optional<double> byteCount, ByteCountFormatter::CountStyle style,
                     AppLanguage language) {
  // Infinity prints as missing here and is never clamped; only finite counts reach the limits in
  // `clampedToInt64`.
  if (!byteCount || !std::isfinite(*byteCount)) {
    return std::string(Format::missingValue);
  }
  const double clamped = std::max(*byteCount, 0.0);
  return ByteCountFormatter::string(clampedToInt64(clamped), style, wordsOf(language));
}

std::string fixed(double value, int decimals) {
  // The largest double has 309 digits before the point, so it fits together with a sign, the point
  // and the one decimal at most asked for here; many more decimals would need a larger buffer.
  char buffer[400];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return std::string(buffer, result.ptr);
}

bool sameLocalDay(Clock::WallTime first, Clock::WallTime second) {
  const std::time_t firstTime = std::chrono::system_clock::to_time_t(first);
  const std::time_t secondTime = std::chrono::system_clock::to_time_t(second);
  std::tm firstDay{};
  std::tm secondDay{};
  if (localtime_r(&firstTime, &firstDay) == nullptr ||
      localtime_r(&secondTime, &secondDay) == nullptr) {
    return false;
  }
  // The year is compared too, since the same day number in two different years would otherwise
  // match; a failed conversion counts as another day.
  return firstDay.tm_year == secondDay.tm_year && firstDay.tm_yday == secondDay.tm_yday;
}

}  // namespace

namespace Format {

std::string bytes(std::optional<double> byteCount, AppLanguage language) {
  return byteText(byteCount, ByteCountFormatter::CountStyle::file, language);
}

std::string memoryBytes(std::optional<double> byteCount, AppLanguage language) {
  return byteText(byteCount, ByteCountFormatter::CountStyle::memory, language);
}

// Stays in integers instead of going through `byteText`: a double holds every whole number exactly
// only up to 2^53.
std::string fileBytes(std::uint64_t byteCount, AppLanguage language) {
  return ByteCountFormatter::clampedString(byteCount, ByteCountFormatter::CountStyle::file,
                                           wordsOf(language));
}

std::string rate(std::optional<double> bytesPerSecond) {
  if (!bytesPerSecond || !std::isfinite(*bytesPerSecond) || *bytesPerSecond < 0) {
    return std::string(missingValue);
  }
  const double value = *bytesPerSecond;
  if (value < 1024) {
    return fixed(value, 0) + " B/s";
  }
  // The unit follows from the size: 1536 is past 1024 and prints as 1536 / 1024 = "1.5 KB/s";
  // 2147483648 has no larger unit to go to and prints as "2048.0 MB/s".
  if (value < 1024.0 * 1024.0) {
    return fixed(value / 1024.0, 1) + " KB/s";
  }
  return fixed(value / (1024.0 * 1024.0), 1) + " MB/s";
}

std::string timeHM(Clock::WallTime date) {
  return Formatter::shared().timeHM(date);
}

std::string shortTime(Clock::WallTime date) {
  return Formatter::shared().shortTime(date);
}

std::string mediumTime(Clock::WallTime date) {
  return Formatter::shared().mediumTime(date);
}

std::string abbreviatedDateShortTime(Clock::WallTime date) {
  return Formatter::shared().abbreviatedDateShortTime(date);
}

std::string abbreviatedDateTime(Clock::WallTime date) {
  return Formatter::shared().abbreviatedDateTime(date);
}

std::string dayTime(Clock::WallTime date) {
  return Formatter::shared().dayTime(date, std::chrono::system_clock::now());
}

std::string stableDuration(std::optional<Clock::WallTime> since, Clock::WallTime now) {
  return Formatter::shared().stableDuration(since, now);
}

std::string uptime(double seconds) {
  return Formatter::shared().uptime(seconds);
}

}  // namespace Format

// ICU date formatters by pattern and locale identifier. ICU formatters are not safe for
// concurrent use, so every use happens under the formatter lock.
class Formatter::DateFormatters {
 public:
  // Returns null when ICU rejects the pattern or locale; nothing is stored then, so the next call
  // tries again. The map keeps ownership and never erases, so the pointer stays good, but it may
  // be used only under the formatter lock.
  icu::SimpleDateFormat* find(std::string_view pattern, const std::string& locale) {
    const auto key = std::make_pair(std::string(pattern), locale);
    if (const auto found = formatters_.find(key); found != formatters_.end()) {
      return found->second.get();
    }
    UErrorCode status = U_ZERO_ERROR;
    auto formatter = std::make_unique<icu::SimpleDateFormat>(
        icu::UnicodeString::fromUTF8(
            icu::StringPiece(pattern.data(), static_cast<int32_t>(pattern.size()))),
        icu::Locale::forLanguageTag(locale, status), status);
    // ICU calls do nothing once `status` holds a failure, so this one test covers both the locale
    // and the formatter.
    if (U_FAILURE(status)) {
      return nullptr;
    }
    return formatters_.emplace(key, std::move(formatter)).first->second.get();
  }

  // The locale's pattern for `skeleton`, found once per skeleton and locale.
  std::optional<std::string> bestPattern(std::string_view skeleton, const std::string& locale) {
    const auto key = std::make_pair(std::string(skeleton), locale);
    if (const auto found = patterns_.find(key); found != patterns_.end()) {
      return found->second;
    }
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icu::Locale::forLanguageTag(locale, status),
                                                      status));
    if (U_FAILURE(status)) {
      return std::nullopt;
    }
    const icu::UnicodeString pattern =
        generator->getBestPattern(icu::UnicodeString::fromUTF8(icu::StringPiece(
                                      skeleton.data(), static_cast<int32_t>(skeleton.size()))),
                                  status);
    if (U_FAILURE(status)) {
      return std::nullopt;
    }
    std::string text;
    pattern.toUTF8String(text);
    return patterns_.emplace(key, std::move(text)).first->second;
  }

  [[nodiscard]] std::size_t size() const { return formatters_.size(); }

 private:
  std::map<std::pair<std::string, std::string>, std::string> patterns_;
  std::map<std::pair<std::string, std::string>, std::unique_ptr<icu::SimpleDateFormat>> formatters_;
};

Formatter::Formatter(Localizer& localizer)
    : localizer_(localizer), dateFormatters_(std::make_unique<DateFormatters>()) {}

// Defined here because unique_ptr needs the complete `DateFormatters` to delete it, and the header
// only declares that class.
Formatter::~Formatter() = default;

Formatter& Formatter::shared() {
  static Formatter formatter(Localizer::shared());
  return formatter;
}

std::string Formatter::formatDate(std::string_view pattern, Clock::WallTime date) {
  // The locale is read before the lock: the localizer takes locks of its own.
  const InterfaceLocale locale = localizer_.locale();
  const auto milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
  std::lock_guard lock(formatterLock_);
  icu::SimpleDateFormat* formatter = dateFormatters_->find(pattern, locale.identifier);
  if (formatter == nullptr) {
    return std::string(Format::missingValue);
  }
  icu::UnicodeString text;
  formatter->format(static_cast<UDate>(milliseconds), text);
  std::string out;
  text.toUTF8String(out);
  return out;
}

std::string Formatter::timeHM(Clock::WallTime date) {
  return formatDate("HH:mm", date);
}

std::string Formatter::shortTime(Clock::WallTime date) {
  // In an ICU skeleton `j` stands for the locale's preferred hour form, so the same text gives a
  // 12-hour or a 24-hour clock.
  return formatSkeleton("jmm", date);
}

std::string Formatter::mediumTime(Clock::WallTime date) {
  return formatSkeleton("jmmss", date);
}

std::string Formatter::abbreviatedDateShortTime(Clock::WallTime date) {
  return formatSkeleton("yMMMdjmm", date);
}

std::string Formatter::abbreviatedDateTime(Clock::WallTime date) {
  return formatSkeleton("yMMMdjmmss", date);
}

std::string Formatter::abbreviatedDate(Clock::WallTime date) {
  return formatSkeleton("yMMMd", date);
}

// Works in two steps, pattern then text, and takes the lock for each. The inner scope must end
// before `formatDate` runs, because that locks the same mutex and would deadlock.
std::string Formatter::formatSkeleton(std::string_view skeleton, Clock::WallTime date) {
  const InterfaceLocale locale = localizer_.locale();
  std::optional<std::string> pattern;
  {
    std::lock_guard lock(formatterLock_);
    pattern = dateFormatters_->bestPattern(skeleton, locale.identifier);
  }
  return pattern ? formatDate(*pattern, date) : std::string(Format::missingValue);
}

std::string Formatter::dayTime(Clock::WallTime date, Clock::WallTime now) {
  if (sameLocalDay(date, now)) {
    return localizer_.format("format.today_time", {timeHM(date)});
  }
  return formatDate("MM-dd HH:mm", date);
}

std::string Formatter::stableDuration(std::optional<Clock::WallTime> since, Clock::WallTime now) {
  if (!since) {
    return std::string(Format::missingValue);
  }
  // Cut to whole seconds: 59.9 s counts as 59. A start later than `now` gives zero or a negative
  // number and so reads as under a minute.
  const std::int64_t elapsed =
      std::chrono::duration_cast<std::chrono::seconds>(now - *since).count();
  if (elapsed < secondsPerMinute) {
    return localizer_.string("format.under_1m");
  }
  return durationFrom(elapsed);
}

std::string Formatter::uptime(double seconds) {
  // NaN becomes 0, and it and negative values fall into the one-minute case below; 119.9 becomes
  // 119 and prints as 1 minute.
  const std::int64_t whole = clampedToInt64(std::trunc(seconds));
  if (whole < secondsPerMinute) {
    return localizer_.format("format.minutes", {1});
  }
  return durationFrom(whole);
}

// At most two units: hours and minutes, or days and hours; never minutes beside days.
std::string Formatter::durationFrom(std::int64_t seconds) {
  // Callers have dealt with anything under 60, which would print as zero minutes here.
  if (seconds < secondsPerHour) {
    return localizer_.format("format.minutes", {seconds / secondsPerMinute});
  }
  if (seconds < secondsPerDay) {
    // 3725 leaves 125, so 1 hour and 2 minutes; 3630 leaves 30, less than a minute, so the hours
    // stand alone.
    const std::int64_t rest = seconds % secondsPerHour;
    if (rest >= secondsPerMinute) {
      return localizer_.format("format.hours_mins",
                               {seconds / secondsPerHour, rest / secondsPerMinute});
    }
    return localizer_.format("format.hours", {seconds / secondsPerHour});
  }
  // 90000 leaves 3600, so 1 day and 1 hour; 88000 leaves 1600, under an hour, so it prints as 1
  // day and the 26 minutes are dropped.
  const std::int64_t rest = seconds % secondsPerDay;
  if (rest >= secondsPerHour) {
    return localizer_.format("format.days_hours", {seconds / secondsPerDay, rest / secondsPerHour});
  }
  return localizer_.format("format.days", {seconds / secondsPerDay});
}

std::size_t Formatter::dateFormatterCount() {
  std::lock_guard lock(formatterLock_);
  return dateFormatters_->size();
}

}  // namespace corvane
