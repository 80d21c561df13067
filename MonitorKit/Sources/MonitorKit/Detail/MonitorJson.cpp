#include <chrono>
#include <cmath>
#include <string>

#include <MonitorKit/Detail/MonitorJson.hpp>

namespace corvane {
namespace {

// 2001-01-01 00:00:00 UTC in seconds of the Unix epoch.
constexpr std::chrono::seconds referenceDate{978'307'200};

double numberAt(const nlohmann::json& json, const char* key) {
  const nlohmann::json& value = json.at(key);
  if (!value.is_number()) {
    throw nlohmann::json::type_error::create(302, std::string(key) + " must be a number", &json);
  }
  return value.get<double>();
}

}  // namespace

void to_json(nlohmann::json& json, const IORate& rate) {
  json = nlohmann::json{{"read", rate.read}, {"write", rate.write}};
}

void from_json(const nlohmann::json& json, IORate& rate) {
  rate = IORate{numberAt(json, "read"), numberAt(json, "write")};
}

void to_json(nlohmann::json& json, MemoryPressure pressure) {
  json = std::string(rawValue(pressure));
}

void from_json(const nlohmann::json& json, MemoryPressure& pressure) {
  const std::optional<MemoryPressure> decoded =
      json.is_string() ? fromRaw<MemoryPressure>(json.get<std::string>()) : std::nullopt;
  if (!decoded) {
    throw nlohmann::json::type_error::create(302, "not a memory pressure", &json);
  }
  pressure = *decoded;
}

double referenceDateSeconds(Clock::WallTime date) {
  return std::chrono::duration<double>(date.time_since_epoch() - referenceDate).count();
}

Clock::WallTime dateFromReferenceSeconds(double seconds) {
  // Beyond this a date no longer fits the clock's 64-bit nanoseconds.
  constexpr double largestMagnitude = 9e9;
  if (!std::isfinite(seconds) || std::abs(seconds) > largestMagnitude) {
    throw nlohmann::json::out_of_range::create(406, "date out of range", nullptr);
  }
  return Clock::WallTime(referenceDate) +
         std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(seconds));
}

}  // namespace corvane
