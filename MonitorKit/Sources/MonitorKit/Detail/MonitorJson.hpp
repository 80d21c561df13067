// The strict field readers that the JSON forms of the kit's values and records are written with.
// Kept out of public headers so nlohmann/json stays private. A missing key or a value of the
// wrong type throws nlohmann::json's exceptions, which decodeJSON turns into errors.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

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
// The Boolean under `key` of an object; throws when it is missing or not true or false.
[[nodiscard]] bool booleanAt(const nlohmann::json& json, const char* key);
// The value under `key`, or nothing when the key is missing or holds null.
[[nodiscard]] const nlohmann::json* presentValue(const nlohmann::json& json, const char* key);
// Throws unless `json` is an object.
void requireObject(const nlohmann::json& json);

// The whole number under `key` in the range of Integer (a float counts when it is whole); throws
// for anything else.
template <typename Integer>
[[nodiscard]] Integer integerAt(const nlohmann::json& json, const char* key) {
  const nlohmann::json& value = json.at(key);
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number <= static_cast<std::uint64_t>(std::numeric_limits<Integer>::max())) {
      return static_cast<Integer>(number);
    }
  } else if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    if (number >= static_cast<std::int64_t>(std::numeric_limits<Integer>::min()) &&
        (number < 0 || static_cast<std::uint64_t>(number) <=
                           static_cast<std::uint64_t>(std::numeric_limits<Integer>::max()))) {
      return static_cast<Integer>(number);
    }
  } else if (value.is_number_float()) {
    const double number = value.get<double>();
    if (std::isfinite(number) && std::trunc(number) == number &&
        number >= static_cast<double>(std::numeric_limits<Integer>::min()) &&
        number < static_cast<double>(std::numeric_limits<Integer>::max())) {
      return static_cast<Integer>(number);
    }
  }
  throw nlohmann::json::type_error::create(
      302, std::string(key) + " must be a whole number in range", &json);
}

// The list under `key`, each element decoded as a T; throws when it is missing or not a list.
template <typename T>
[[nodiscard]] std::vector<T> listAt(const nlohmann::json& json, const char* key) {
  const nlohmann::json& value = json.at(key);
  if (!value.is_array()) {
    throw nlohmann::json::type_error::create(302, std::string(key) + " must be a list", &json);
  }
  return value.get<std::vector<T>>();
}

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
