/*
 * Maps kernel-style pressure levels to named cases and stores a case in JSON as its raw string,
 * which decoding looks up again.
 */
#include <string>

#include <MonitorKit/Detail/MonitorJson.hpp>
#include <MonitorKit/Memory/Detail/MemoryPressureJson.hpp>
#include <MonitorKit/Memory/RAMUsage.hpp>

namespace corvane {

MemoryPressureInfo MemoryPressureInfo::forLevel(int level) {
  switch (level) {
    case 1:
      return {level, MemoryPressure::normal};
    case 2:
      return {level, MemoryPressure::warning};
    case 4:
      return {level, MemoryPressure::critical};
    default:
      return {level, MemoryPressure::unknown};
  }
}

void to_json(nlohmann::json& json, MemoryPressure pressure) {
  json = std::string(rawValue(pressure));
}

void from_json(const nlohmann::json& json, MemoryPressure& pressure) {
  // A non-string and a string without a matching case both end up empty here, so one throw covers
  // both and `pressure` stays untouched on failure.
  const std::optional<MemoryPressure> decoded =
      json.is_string() ? fromRaw<MemoryPressure>(json.get<std::string>()) : std::nullopt;
  if (!decoded) {
    throw nlohmann::json::type_error::create(302, "not a memory pressure", &json);
  }
  pressure = *decoded;
}

}  // namespace corvane
