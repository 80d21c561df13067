/*
 * Looks fields up by key and checks their JSON type before converting them. The required readers
 * use at, which throws for a missing key, while the optional ones use find and treat a missing key
 * and null alike.
 */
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
  // A present value still goes through textAt, so a number here throws rather than counting as
  // missing.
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
  // The pointer refers into `json` and must not outlive it.
  return found == json.end() || found->is_null() ? nullptr : &*found;
}

// On a list, find reports no key, so the optional readers would see only missing fields; this
// check makes it an error.
void requireObject(const nlohmann::json& json) {
  if (!json.is_object()) {
    throw nlohmann::json::type_error::create(302, "an object is required", &json);
  }
}

}  // namespace corvane
