/*
 * Converts process identities and top process rows to and from JSON through the to_json and
 * from_json overloads that nlohmann/json finds by argument type. A row embeds its identity through
 * the identity overloads, so both forms stay in step.
 */
#include <cstdint>
#include <string>

#include <MonitorKit/Processes/Detail/ProcessJson.hpp>

namespace corvane {

void to_json(nlohmann::json& json, const MonitoredProcessIdentity& identity) {
  json = nlohmann::json{{"pid", identity.pid},
                        {"startSeconds", identity.startSeconds},
                        {"startMicroseconds", identity.startMicroseconds},
                        {"executable", identity.executable},
                        {"ownerName", identity.ownerName}};
  // Absent optionals are left out rather than written as null.
  if (identity.appPath) {
    json["appPath"] = *identity.appPath;
  }
  if (identity.bundleID) {
    json["bundleID"] = *identity.bundleID;
  }
}

// Fields are assigned one by one, so an exception midway leaves the earlier ones already
// overwritten.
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
  // A missing key and an explicit null both mean no identity. Any other value must decode fully,
  // or the whole row fails with it.
  const auto identity = json.find("identity");
  process.identity = identity == json.end() || identity->is_null()
                         ? std::nullopt
                         : std::optional(identity->get<MonitoredProcessIdentity>());
}

}  // namespace corvane
