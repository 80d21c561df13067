// What the sensors tab shows: the readings split into fans, temperatures and the rest, in the
// snapshot's order and whatever their age, with hot temperatures coloured; or, without readings,
// one card that tells a source that delivered nothing from one that could not be opened.
#pragma once

#include <string>
#include <vector>

#include <MonitorKit/Hardware/SensorReading.hpp>

#include "Views/Monitor/MonitorPaneTexts.hpp"

namespace corvane::MonitorSensorPaneTexts {

struct SensorRow {
  std::string key;
  std::string name;
  // Group " · " key.
  std::string detail;
  std::string value;
  MonitorTint tint = MonitorTint::Label;
  // A hairline follows every row but those with the card's last key.
  bool separator = false;
  bool operator==(const SensorRow&) const = default;
};

struct SensorGroup {
  std::string title;
  // The card's own number of readings.
  std::string count;
  std::vector<SensorRow> rows;
  bool operator==(const SensorGroup&) const = default;
};

struct SensorsPane {
  // Fans, then temperatures, then the others; a group without readings is left out.
  std::vector<SensorGroup> groups;
  // Only without readings: the empty card's texts, chosen by the source's availability.
  std::string emptyTitle;
  std::string emptyBody;
};

// A unit containing "°" or exactly "C".
[[nodiscard]] bool isTemperature(const SensorReading& reading);
// A unit that reads "rpm" in any letter case.
[[nodiscard]] bool isFan(const SensorReading& reading);
// Danger from 90, warning from 75, else the label colour, on the unrounded value.
[[nodiscard]] MonitorTint temperatureTint(double celsius);

[[nodiscard]] SensorsPane sensorsPane(const std::vector<SensorReading>& sensors, bool available);

}  // namespace corvane::MonitorSensorPaneTexts
