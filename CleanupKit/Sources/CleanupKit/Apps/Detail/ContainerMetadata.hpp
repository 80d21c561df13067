// Reading the evidence a container folder carries about its owner: the metadata property list the
// container manager writes into it and the extended attribute it sets on it. Whatever cannot be
// read is simply absent.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <PlatformKit/PropertyValue.hpp>

namespace corvane::Detail {

// The container manager's attribute naming a container's owner. Linux keeps attributes set by
// users in the "user." namespace.
inline constexpr std::string_view containerIdentifierAttribute =
    "user.com.apple.containermanager.identifier";

// Every non-empty text stored under a key spelled `key` in any letter case, at any depth of
// `value`, in plain text order and without duplicates.
[[nodiscard]] std::vector<std::string> stringValues(std::string_view key,
                                                    const PropertyValue& value);

// The container's metadata property list as a dictionary; an empty one when the file is missing,
// unreadable, too large or not a dictionary.
[[nodiscard]] PropertyValue::Dictionary metadataDictionary(std::string_view containerPath);

// The extended attribute `name` of `path` (links followed) as text, with control characters
// trimmed from both ends; nothing when it is missing, empty, unreadable or not UTF-8.
[[nodiscard]] std::optional<std::string> xattrString(std::string_view path, std::string_view name);

}  // namespace corvane::Detail
