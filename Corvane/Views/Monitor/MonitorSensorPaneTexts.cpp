/*
 * Sorts sensor readings into up to three cards and formats their rows. sensorsPane() classifies
 * each reading by its unit and passes each non-empty set to group(), which builds the title, count
 * and rows. Without readings it fills only the two empty-card texts.
 */
#include "Views/Monitor/MonitorSensorPaneTexts.hpp"

#include <algorithm>
#include <cctype>

#include "Foundation/Localization/L10n.hpp"
#include "Views/Monitor/MonitorReadings.hpp"

namespace corvane::MonitorSensorPaneTexts {
namespace {

// The sampler's group words in the interface language; "CPU" and "GPU" read alike in both.
std::string groupTitle(const std::string& group) {
  if (group == "System") {
    return L10n::string("monitor.sensors.group_system");
  }
  if (group == "Fans") {
    return L10n::string("monitor.sensors.fan_title");
  }
  return group;
}

// `temperature` decides both the decimals and the colouring: 48.34 in "°C" reads "48.3 °C", while
// 1234.6 in "rpm" reads "1235 rpm" in the label colour.
SensorGroup group(std::string_view titleKey, const std::vector<SensorReading>& readings,
                  bool temperature) {
  SensorGroup made;
  made.title = L10n::string(titleKey);
  const auto count = static_cast<std::int64_t>(readings.size());
  made.count = L10n::formatCounted("monitor.sensors.count", count, {count});
  for (const SensorReading& reading : readings) {
    const std::string value =
        MonitorReadings::plain(temperature ? "%.1f" : "%.0f", reading.value) + " " + reading.unit;
    made.rows.push_back({.key = reading.key,
                         .name = reading.name,
                         .detail = groupTitle(reading.group) + " · " + reading.key,
                         .value = value,
                         .tint = temperature ? temperatureTint(reading.value) : MonitorTint::Label,
                         .separator = reading.key != readings.back().key});
  }
  return made;
}

}  // namespace

// The bare "C" must match exactly, so a longer unit that merely contains the letter is not taken
// for a temperature.
bool isTemperature(const SensorReading& reading) {
  return reading.unit.find("°") != std::string::npos || reading.unit == "C";
}

bool isFan(const SensorReading& reading) {
  std::string lower = reading.unit;
  // The character is taken as unsigned because std::tolower is undefined for negative values,
  // which bytes outside ASCII can be.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char character) { return std::tolower(character); });
  return lower == "rpm";
}

// Both limits are inclusive: 74.96 keeps the label colour although its row reads "75.0", 75 gives
// a warning and 90 gives danger. A NaN fails both comparisons and gets the label colour.
MonitorTint temperatureTint(double celsius) {
  if (celsius >= 90) {
    return MonitorTint::Danger;
  }
  return celsius >= 75 ? MonitorTint::Warning : MonitorTint::Label;
}

SensorsPane sensorsPane(const std::vector<SensorReading>& sensors, bool available) {
  SensorsPane pane;
  if (sensors.empty()) {
    pane.emptyTitle =
        L10n::string(available ? "monitor.sensors.empty_title" : "monitor.sensors.no_smc_title");
    pane.emptyBody =
        L10n::string(available ? "monitor.sensors.empty_body" : "monitor.sensors.no_smc_body");
    return pane;
  }
  std::vector<SensorReading> fans;
  std::vector<SensorReading> temperatures;
  std::vector<SensorReading> others;
  // Each reading lands in exactly one list, and the temperature test comes first. Appending keeps
  // the incoming order within a list.
  for (const SensorReading& reading : sensors) {
    if (isTemperature(reading)) {
      temperatures.push_back(reading);
    } else if (isFan(reading)) {
      fans.push_back(reading);
    } else {
      others.push_back(reading);
    }
  }
  if (!fans.empty()) {
    pane.groups.push_back(group(textKey("monitor.sensors.fan_title"), fans, false));
  }
  if (!temperatures.empty()) {
    pane.groups.push_back(group(textKey("monitor.sensors.temp_group"), temperatures, true));
  }
  if (!others.empty()) {
    pane.groups.push_back(group(textKey("monitor.sensors.other_title"), others, false));
  }
  return pane;
}

}  // namespace corvane::MonitorSensorPaneTexts
