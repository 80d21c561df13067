// The JSON form of property values used by the defaults file. JSON has no bytes, dates or
// distinction between a dictionary and a tagged value, so those are written as one-member
// objects: {"$data": "<base64>"}, {"$date": <seconds since 1970>} and, for a dictionary whose
// only key starts with "$", {"$dictionary": {...}}.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <PlatformKit/PlatformError.hpp>
#include <PlatformKit/PropertyValue.hpp>

namespace corvane::Detail {

[[nodiscard]] std::string encodePropertyJson(const PropertyValue::Dictionary& values);
// Members whose JSON has no property form (null, mixed arrays) are skipped.
[[nodiscard]] Result<PropertyValue::Dictionary> decodePropertyJson(std::string_view text);

}  // namespace corvane::Detail
