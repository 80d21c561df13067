// The JSON forms shared by the request, the result and the journal, with the width and sign of
// every integer checked on reading.
#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include <UninstallHelperCore/UninstallFileIdentity.hpp>
#include <UninstallHelperCore/UninstallRequest.hpp>

namespace corvane::Detail {

// Objects keep their keys in the order they are written.
using Json = nlohmann::ordered_json;

// The integer in `value` when it is a JSON integer that fits `Integer`; nothing for any other
// value (a fraction, a number out of range, a text).
template <std::integral Integer>
[[nodiscard]] std::optional<Integer> integerValue(const Json& value) {
  using Limits = std::numeric_limits<Integer>;
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(Limits::max())) {
      return std::nullopt;
    }
    return static_cast<Integer>(number);
  }
  if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    if (number < 0
            ? !Limits::is_signed || number < static_cast<std::int64_t>(Limits::min())
            : static_cast<std::uint64_t>(number) > static_cast<std::uint64_t>(Limits::max())) {
      return std::nullopt;
    }
    return static_cast<Integer>(number);
  }
  return std::nullopt;
}

// The text under `key` of the object `object`; nothing when missing or not a text.
[[nodiscard]] std::optional<std::string> textMember(const Json& object, std::string_view key);

[[nodiscard]] Json identityJson(const UninstallFileIdentity& identity);
[[nodiscard]] std::optional<UninstallFileIdentity> identityFromJson(const Json& value);

[[nodiscard]] Json requestJson(const UninstallRequest& request);
[[nodiscard]] std::optional<UninstallRequest> requestFromJson(const Json& value);

// The one JSON object that `text` holds; nothing for anything else.
[[nodiscard]] std::optional<Json> parseObject(std::string_view text);
// `value` as compact JSON; nothing when a text in it is not valid UTF-8.
[[nodiscard]] std::optional<std::string> compactText(const Json& value);

}  // namespace corvane::Detail
