/*
 * Converts a sensor reading to and from a JSON object; jsonText reaches to_json through nlohmann's
 * lookup by argument type, and fromJSON leaves parsing and error handling to decodeJSON.
 */
#include <MonitorKit/Detail/MonitorJson.hpp>
#include <MonitorKit/Hardware/Detail/HardwareJson.hpp>
#include <MonitorKit/Hardware/SensorReading.hpp>

namespace corvane {

void to_json(nlohmann::json& json, const SensorReading& reading) {
  json = nlohmann::json{{"key", reading.key},
                        {"name", reading.name},
                        {"value", reading.value},
                        {"unit", reading.unit},
                        {"group", reading.group}};
}

void from_json(const nlohmann::json& json, SensorReading& reading) {
  reading = SensorReading{textAt(json, "key"), textAt(json, "name"), numberAt(json, "value"),
                          textAt(json, "unit"), textAt(json, "group")};
}

std::string SensorReading::jsonText() const {
  // Without the replace handler, invalid UTF-8 in a text would make dump throw.
  return nlohmann::json(*this).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Result<SensorReading> SensorReading::fromJSON(std::string_view text) {
  return decodeJSON<SensorReading>(text);
}

}  // namespace corvane
