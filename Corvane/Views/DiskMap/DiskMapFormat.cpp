/*
 * Turns byte counts held as doubles into display text. Sizes are first forced into the signed
 * 64-bit range and then formatted, with a lower-bound phrase around partial ones; shares are
 * clamped and handed to ICU. The short overloads fill in the shared localizer or the system
 * locale.
 */
#include "Views/DiskMap/DiskMapFormat.hpp"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

#include "Foundation/Format/Format.hpp"

namespace corvane::DiskMapFormat {
namespace {

// 2^63 as a double: the first value beyond the signed 64-bit range.
constexpr double int64Bound = 9223372036854775808.0;

// Converting a double outside the integer's range is undefined, so such values are caught before
// the cast. 12.9 gives 12 and -5 gives 0, while negative infinity counts as not finite and gives
// the maximum.
std::int64_t byteCount(double bytes) {
  if (!std::isfinite(bytes) || bytes >= int64Bound) {
    return std::numeric_limits<std::int64_t>::max();
  }
  return bytes < 0 ? 0 : static_cast<std::int64_t>(bytes);
}

}  // namespace

std::string size(double bytes, bool partial, Localizer& localizer) {
  const std::string text = Format::fileBytes(static_cast<std::uint64_t>(byteCount(bytes)),
                                             localizer.language().current());
  return partial ? localizer.format("diskmap.read_size", {text}) : text;
}

std::string size(double bytes, bool partial) {
  return size(bytes, partial, Localizer::shared());
}

std::string percent(double bytes, std::uint64_t total, const std::string& localeIdentifier) {
  if (total == 0) {
    return std::string(Format::missingValue);
  }
  double fraction = bytes / static_cast<double>(total);
  // NaN is replaced first because `std::clamp` would pass it through.
  fraction = std::isnan(fraction) ? 0 : std::clamp(fraction, 0.0, 1.0);
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<icu::NumberFormat> formatter(icu::NumberFormat::createPercentInstance(
      icu::Locale::forLanguageTag(localeIdentifier, status), status));
  if (U_FAILURE(status) || !formatter) {
    return std::string(Format::missingValue);
  }
  // Setting both limits fixes the digit count: 5 of 1000 is 0.005 and keeps one digit, 10 of 1000
  // is 0.01 and keeps none.
  const int digits = fraction < 0.01 ? 1 : 0;
  formatter->setMinimumFractionDigits(digits);
  formatter->setMaximumFractionDigits(digits);
  icu::UnicodeString text;
  formatter->format(fraction, text);
  std::string made;
  text.toUTF8String(made);
  return made;
}

std::string percent(double bytes, std::uint64_t total) {
  return percent(bytes, total, QLocale::system().bcp47Name().toStdString());
}

}  // namespace corvane::DiskMapFormat
