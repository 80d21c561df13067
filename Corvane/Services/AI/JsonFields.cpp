/*
 * Funnels the typed reads through one lookup that treats absent and null alike, then checks the
 * JSON type. A mismatch sets a flag that is not cleared again, so a caller can read several
 * members and ask `isValid()` once afterwards.
 */
#include "Services/AI/JsonFields.hpp"

#include <cmath>
#include <limits>

namespace corvane {

const nlohmann::json* JsonFields::member(std::string_view key) const {
  const auto found = object_.find(key);
  return found == object_.end() || found->is_null() ? nullptr : &*found;
}

std::optional<std::string> JsonFields::text(std::string_view key) {
  const nlohmann::json* value = member(key);
  if (value == nullptr) {
    return std::nullopt;
  }
  if (!value->is_string()) {
    valid_ = false;
    return std::nullopt;
  }
  return value->get<std::string>();
}

std::optional<std::int64_t> JsonFields::integer(std::string_view key) {
  const nlohmann::json* value = member(key);
  if (value == nullptr) {
    return std::nullopt;
  }
  // Comes before the signed test because the library counts unsigned numbers as integers too.
  // 9223372036854775808, one above the signed maximum, falls through to the invalid case.
  if (value->is_number_unsigned()) {
    const auto number = value->get<std::uint64_t>();
    if (number <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return static_cast<std::int64_t>(number);
    }
  } else if (value->is_number_integer()) {
    return value->get<std::int64_t>();
  } else if (value->is_number_float()) {
    // A JSON number written with a fraction part still counts when it is whole ("5.0").
    const double number = value->get<double>();
    // The bound lies just under 2^63, so the cast cannot overflow; 5.5 fails the first test.
    if (std::trunc(number) == number && std::abs(number) < 9.2e18) {
      return static_cast<std::int64_t>(number);
    }
  }
  valid_ = false;
  return std::nullopt;
}

// The pointer leads into the caller's object and is good only while that object lives unchanged.
const nlohmann::json* JsonFields::array(std::string_view key) {
  const nlohmann::json* value = member(key);
  if (value != nullptr && !value->is_array()) {
    valid_ = false;
    return nullptr;
  }
  return value;
}

}  // namespace corvane
