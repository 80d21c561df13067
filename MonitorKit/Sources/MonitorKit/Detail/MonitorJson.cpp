#include <string>

#include <MonitorKit/Detail/MonitorJson.hpp>

namespace corvane {

double numberAt(const nlohmann::json& json, const char* key) {
  const nlohmann::json& value = json.at(key);
  if (!value.is_number()) {
    throw nlohmann::json::type_error::create(302, std::string(key) + " must be a number", &json);
  }
  return value.get<double>();
}

std::string textAt(const nlohmann::json& json, const char* key) {
  const nlohmann::json& value = json.at(key);
  if (!value.is_string()) {
    throw nlohmann::json::type_error::create(302, std::string(key) + " must be a text", &json);
  }
  return value.get<std::string>();
}

std::optional<std::string> optionalTextAt(const nlohmann::json& json, const char* key) {
  const auto found = json.find(key);
  if (found == json.end() || found->is_null()) {
    return std::nullopt;
  }
  return textAt(json, key);
}

bool booleanAt(const nlohmann::json& json, const char* key) {
  const nlohmann::json& value = json.at(key);
  if (!value.is_boolean()) {
    throw nlohmann::json::type_error::create(302, std::string(key) + " must be true or false",
                                             &json);
  }
  return value.get<bool>();
}

const nlohmann::json* presentValue(const nlohmann::json& json, const char* key) {
  const auto found = json.find(key);
  return found == json.end() || found->is_null() ? nullptr : &*found;
}

void requireObject(const nlohmann::json& json) {
  if (!json.is_object()) {
    throw nlohmann::json::type_error::create(302, "an object is required", &json);
  }
}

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

}  // namespace corvane
