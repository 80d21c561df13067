/*
 * Prepares numbers and lists for display: byte counts are brought into the signed 64-bit range
 * before they reach the byte formatter, and list parts are joined by interface language.
 */
#include "Services/Diagnostic/Detail/DiagnosticText.hpp"

#include <algorithm>
#include <limits>

#include <PlatformKit/SaturatingConversion.hpp>

#include "Foundation/Format/Format.hpp"

namespace corvane::DiagnosticText {

std::string fileBytes(std::uint64_t count) {
  // The clamp works on the integer, before the conversion to double, so a count above the signed
  // maximum is cut to that maximum first.
  return Format::bytes(static_cast<double>(
      std::min<std::uint64_t>(count, std::numeric_limits<std::int64_t>::max())));
}

std::string fileBytes(double count) {
  return Format::bytes(static_cast<double>(saturatingInt64(count)));
}

std::string memoryBytes(double count) {
  return Format::memoryBytes(static_cast<double>(saturatingInt64(count)));
}

std::string percentMetric(double percent) {
  return FormatText::fill("%.0f%%", {percent});
}

std::string joinedForLanguage(const std::vector<std::string>& parts, Localizer& localizer) {
  const std::string_view separator =
      localizer.language().current() == AppLanguage::english ? ", " : "\u3001";
  std::string joined;
  for (std::size_t index = 0; index < parts.size(); ++index) {
    // The separator goes before each part but the first, so an empty list gives an empty string
    // and a single part stands alone.
    if (index > 0) {
      joined += separator;
    }
    joined += parts[index];
  }
  return joined;
}

}  // namespace corvane::DiagnosticText
