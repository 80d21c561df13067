/*
 * Derives the header's texts and tint from the score total, and its temperature from the
 * snapshot's sensors. Text and tint are chosen separately from the same total and share the
 * boundary at 85, so the two must be changed together. A total of 70, for example, gives the ok
 * text in orange.
 */
#include "Views/MenuBar/Panel/PanelHeader.hpp"

#include <QString>
#include <algorithm>
#include <cmath>

#include "Foundation/Localization/L10n.hpp"
#include "Views/MenuBar/Panel/PanelRows.hpp"

namespace corvane::PanelHeader {

std::string_view statusKey(std::optional<std::int64_t> total, Clock::WallTime now,
                           Clock::WallTime openedAt) {
  if (!total) {
    return PanelRows::graceKey(now, openedAt);
  }
  if (*total >= 85) {
    return textKey("diag.status.good");
  }
  if (*total >= 65) {
    return textKey("diag.status.ok");
  }
  if (*total >= 40) {
    return textKey("diag.status.tight");
  }
  return textKey("diag.status.attention");
}

ScoreTint tint(std::optional<std::int64_t> total) {
  if (!total) {
    return ScoreTint::secondary;
  }
  return *total < 85 ? ScoreTint::orange : ScoreTint::green;
}

std::string joinReasons(const std::vector<std::string>& texts, AppLanguage language) {
  const std::string separator = language == AppLanguage::english ? ", " : "、";
  std::string joined;
  for (const std::string& text : texts) {
    // Tests the joined text, not the position, so empty texts at the start leave no leading
    // separator.
    if (!joined.empty()) {
      joined += separator;
    }
    joined += text;
  }
  return joined;
}

std::optional<std::string> temperature(std::string_view group, const MonitorSnapshot& snapshot,
                                       Clock::WallTime now) {
  if (!snapshot.sensorsAreFresh(now)) {
    return std::nullopt;
  }
  std::optional<double> hottest;
  for (const SensorReading& sensor : snapshot.sensors) {
    if (sensor.group == group && sensor.unit == "°C" && std::isfinite(sensor.value)) {
      // The first match seeds the maximum. Starting from 0 would report a group whose only reading
      // is -5 as 0.
      hottest = std::max(hottest.value_or(sensor.value), sensor.value);
    }
  }
  if (!hottest) {
    return std::nullopt;
  }
  return QString::asprintf("%.0f°C", *hottest).toStdString();
}

}  // namespace corvane::PanelHeader
