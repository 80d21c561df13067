/*
 * Converts process identities, top process rows and disk activity records to and from nlohmann
 * JSON. The library finds each to_json and from_json by the record's type, so a record that holds
 * others, such as DiskActivity, reaches their functions through the brace lists when writing and
 * through get and listAt when reading. Readers fill the target field by field and report bad input
 * by throwing, so a throw partway leaves the fields set so far changed.
 */
#include <cstdint>
#include <string>

#include <MonitorKit/Detail/ProcessJson.hpp>

namespace corvane {
namespace {

[[noreturn]] void fail(const nlohmann::json& json, const char* key, const char* expected) {
  // 302 is the library's own id for a value of the wrong type, so handlers of type_error treat
  // this like the errors it raises itself. With key "sampledAt" the text reads "sampledAt must be
  // a finite number".
  throw nlohmann::json::type_error::create(302, std::string(key) + " must be " + expected, &json);
}

}  // namespace

void to_json(nlohmann::json& json, const MonitoredProcessIdentity& identity) {
  json = nlohmann::json{{"pid", identity.pid},
                        {"startSeconds", identity.startSeconds},
                        {"startMicroseconds", identity.startMicroseconds},
                        {"executable", identity.executable},
                        {"ownerName", identity.ownerName}};
  // An absent path or bundle ID leaves its key out instead of writing null.
  if (identity.appPath) {
    json["appPath"] = *identity.appPath;
  }
  if (identity.bundleID) {
    json["bundleID"] = *identity.bundleID;
  }
}

void from_json(const nlohmann::json& json, MonitoredProcessIdentity& identity) {
  requireObject(json);
  identity.pid = integerAt<std::int32_t>(json, "pid");
  identity.startSeconds = integerAt<std::uint64_t>(json, "startSeconds");
  identity.startMicroseconds = integerAt<std::uint64_t>(json, "startMicroseconds");
  identity.executable = textAt(json, "executable");
  identity.appPath = optionalTextAt(json, "appPath");
  identity.bundleID = optionalTextAt(json, "bundleID");
  identity.ownerName = textAt(json, "ownerName");
}

void to_json(nlohmann::json& json, const TopProcess& process) {
  json = nlohmann::json{{"pid", process.pid}, {"name", process.name}, {"usage", process.usage}};
  if (process.identity) {
    json["identity"] = *process.identity;
  }
}

void from_json(const nlohmann::json& json, TopProcess& process) {
  requireObject(json);
  process.pid = integerAt<std::int32_t>(json, "pid");
  process.name = textAt(json, "name");
  process.usage = numberAt(json, "usage");
  // Uses find because at would throw on a missing key. A missing key and an explicit null both
  // give no identity; any other value must decode as a full one or the nested reader's exception
  // passes through.
  const auto identity = json.find("identity");
  process.identity = identity == json.end() || identity->is_null()
                         ? std::nullopt
                         : std::optional(identity->get<MonitoredProcessIdentity>());
}

void to_json(nlohmann::json& json, const DeviceDiskActivity& device) {
  json = nlohmann::json{{"id", device.id}, {"name", device.name}};
  if (device.rate) {
    json["rate"] = *device.rate;
  }
}

void from_json(const nlohmann::json& json, DeviceDiskActivity& device) {
  requireObject(json);
  device.id = integerAt<std::uint64_t>(json, "id");
  device.name = textAt(json, "name");
  const auto rate = json.find("rate");
  device.rate =
      rate == json.end() || rate->is_null() ? std::nullopt : std::optional(rate->get<IORate>());
}

void to_json(nlohmann::json& json, const ProcessDiskActivity& process) {
  json = nlohmann::json{{"identity", process.identity}, {"rate", process.rate}};
}

void from_json(const nlohmann::json& json, ProcessDiskActivity& process) {
  requireObject(json);
  // Both keys are required here: at throws out_of_range when one is missing, unlike the optional
  // rate of a device row.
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
  // The time is checked before any field is assigned, so a rejected sampledAt leaves the target as
  // it was.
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
