// The JSON forms of the monitor's shared values, for the encoders and decoders of the kit's
// records (history, disk activity). Kept out of public headers so nlohmann/json stays private.
// Decoding is strict: a missing key or a value of the wrong type throws nlohmann::json's
// exceptions, which the record decoders turn into errors.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include <MonitorKit/GPUInfo.hpp>
#include <MonitorKit/IORate.hpp>
#include <MonitorKit/RAMUsage.hpp>
#include <MonitorKit/SensorReading.hpp>
#include <PlatformKit/PlatformError.hpp>

namespace corvane {

inline constexpr std::string_view jsonErrorDomain = "json";

// The number under `key` of an object; throws when it is missing or not a number (a boolean is
// not one).
[[nodiscard]] double numberAt(const nlohmann::json& json, const char* key);
// The text under `key` of an object; throws when it is missing or not a text.
[[nodiscard]] std::string textAt(const nlohmann::json& json, const char* key);
// The text under `key`, nothing when the key is missing or holds null; throws for another value.
[[nodiscard]] std::optional<std::string> optionalTextAt(const nlohmann::json& json,
                                                        const char* key);

void to_json(nlohmann::json& json, const IORate& rate);
void from_json(const nlohmann::json& json, IORate& rate);

// Written as its raw text; any other text fails.
void to_json(nlohmann::json& json, MemoryPressure pressure);
void from_json(const nlohmann::json& json, MemoryPressure& pressure);

// `text` decoded as a T through its from_json; a parse or decoding failure becomes an error of
// the "json" domain.
template <typename T>
[[nodiscard]] Result<T> decodeJSON(std::string_view text) {
  try {
    return nlohmann::json::parse(text).get<T>();
  } catch (const nlohmann::json::exception& error) {
    return Unexpected(PlatformError{std::string(jsonErrorDomain), error.id, error.what(), nullptr});
  }
}

void to_json(nlohmann::json& json, const SensorReading& reading);
void from_json(const nlohmann::json& json, SensorReading& reading);

// Absent fields are left out; on reading, missing and null mean absent.
void to_json(nlohmann::json& json, const GPUInfo& gpu);
void from_json(const nlohmann::json& json, GPUInfo& gpu);

}  // namespace corvane
