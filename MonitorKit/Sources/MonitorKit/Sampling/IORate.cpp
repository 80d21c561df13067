/*
 * Converts a rate pair to and from JSON; the text functions rely on the two conversion functions,
 * which the JSON library finds through the namespace of the type.
 */
#include <MonitorKit/Detail/MonitorJson.hpp>
#include <MonitorKit/Sampling/Detail/IORateJson.hpp>
#include <MonitorKit/Sampling/IORate.hpp>

namespace corvane {

void to_json(nlohmann::json& json, const IORate& rate) {
  json = nlohmann::json{{"read", rate.read}, {"write", rate.write}};
}

void from_json(const nlohmann::json& json, IORate& rate) {
  rate = IORate{numberAt(json, "read"), numberAt(json, "write")};
}

std::string IORate::jsonText() const {
  return nlohmann::json(*this).dump();
}

Result<IORate> IORate::fromJSON(std::string_view text) {
  return decodeJSON<IORate>(text);
}

}  // namespace corvane
