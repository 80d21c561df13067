// One temperature or fan reading as the sensors pane and the history show it.
#pragma once

#include <string>
#include <string_view>

#include <PlatformKit/PlatformError.hpp>

namespace corvane {

struct SensorReading {
  // The four-character sensor key ("TC0P", "F0Ac"); identifies the reading.
  std::string key;
  // Display name from the key table, or "Fan " and the fan number counted from 1.
  std::string name;
  // Degrees Celsius for temperatures, revolutions per minute for fans.
  double value = 0;
  // "°C" or "RPM".
  std::string unit;
  // "CPU", "GPU", "System" or "Fans".
  std::string group;

  bool operator==(const SensorReading&) const = default;

  // {"key", "name", "value", "unit", "group"}.
  [[nodiscard]] std::string jsonText() const;
  // All five keys must be present with values of their types; anything else is an error of the
  // "json" domain.
  [[nodiscard]] static Result<SensorReading> fromJSON(std::string_view text);
};

}  // namespace corvane
