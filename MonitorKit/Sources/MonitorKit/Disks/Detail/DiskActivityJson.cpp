/*
 * Converts disk activity readings, with their device and process rows, to and from nlohmann JSON.
 * The reading's functions handle its own fields and let the library call the row functions for
 * each element of the two lists; process rows in turn use the identity and rate conversions from
 * the included headers. Failures leave as exceptions.
 */
#include <optional>
#include <string>

#include <MonitorKit/Detail/MonitorJson.hpp>
#include <MonitorKit/Disks/Detail/DiskActivityJson.hpp>
#include <MonitorKit/Processes/Detail/ProcessJson.hpp>
#include <MonitorKit/Sampling/Detail/IORateJson.hpp>
#include <MonitorKit/Sampling/MonitorTime.hpp>

namespace corvane {
namespace {

// Builds an error for a value that was found but cannot be used. The JSON node is passed along so
// the library can add its position when its diagnostics are enabled.
[[noreturn]] void fail(const nlohmann::json& json, const char* key, const char* expected) {
  throw nlohmann::json::type_error::create(302, std::string(key) + " must be " + expected, &json);
}

}  // namespace

void to_json(nlohmann::json& json, const DeviceDiskActivity& device) {
  json = nlohmann::json{{"id", device.id}, {"name", device.name}};
  // A disk without a rate is written with id and name only, which keeps "not measured" apart from
  // a measured rate of zero.
  if (device.rate) {
    json["rate"] = *device.rate;
  }
}

void from_json(const nlohmann::json& json, DeviceDiskActivity& device) {
  requireObject(json);
  device.id = integerAt<std::uint64_t>(json, "id");
  device.name = textAt(json, "name");
  // Reads back both forms of "no rate": no key at all, or null.
  const auto rate = json.find("rate");
  device.rate =
      rate == json.end() || rate->is_null() ? std::nullopt : std::optional(rate->get<IORate>());
}

void to_json(nlohmann::json& json, const ProcessDiskActivity& process) {
  json = nlohmann::json{{"identity", process.identity}, {"rate", process.rate}};
}

void from_json(const nlohmann::json& json, ProcessDiskActivity& process) {
  requireObject(json);
  process.identity = json.at("identity").get<MonitoredProcessIdentity>();
  process.rate = json.at("rate").get<IORate>();
}

void to_json(nlohmann::json& json, const DiskActivity& activity) {
  json = nlohmann::json{{"sampledAt", secondsSinceReferenceDate(activity.sampledAt)},
                        {"devices", activity.devices},
                        {"processes", activity.processes},
                        {"readableProcesses", activity.readableProcesses},
                        {"unavailableProcesses", activity.unavailableProcesses}};
}

void from_json(const nlohmann::json& json, DiskActivity& activity) {
  requireObject(json);
  // A number can be present and still not convert to a time, hence the second check after
  // numberAt.
  const std::optional<Clock::WallTime> sampledAt =
      dateFromReferenceSeconds(numberAt(json, "sampledAt"));
  if (!sampledAt) {
    fail(json, "sampledAt", "a finite number");
  }
  activity.sampledAt = *sampledAt;
  activity.devices = listAt<DeviceDiskActivity>(json, "devices");
  activity.processes = listAt<ProcessDiskActivity>(json, "processes");
  activity.readableProcesses = integerAt<int>(json, "readableProcesses");
  activity.unavailableProcesses = integerAt<int>(json, "unavailableProcesses");
}

}  // namespace corvane
