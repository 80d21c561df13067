// The JSON forms of the monitor's shared values, for the encoders and decoders of the kit's
// records (history, disk activity). Kept out of public headers so nlohmann/json stays private.
// Decoding is strict: a missing key or a value of the wrong type throws nlohmann::json's
// exceptions, which the record decoders turn into errors.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include <MonitorKit/IORate.hpp>
#include <MonitorKit/RAMUsage.hpp>
#include <PlatformKit/PlatformError.hpp>

namespace corvane {

inline constexpr std::string_view jsonErrorDomain = "json";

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

}  // namespace corvane
