// An application bundle's own description: the dictionary of "X.app/Contents/Info.plist" (XML or
// binary). Bundles come from anywhere, so the read is bounded and refuses anything but a regular
// file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <PlatformKit/PropertyValue.hpp>

namespace corvane::BundleInfo {

// Info.plists larger than this are not read.
inline constexpr std::size_t maximumInfoPlistBytes = 8 * 1024 * 1024;

// The dictionary of bundlePath/Contents/Info.plist; nothing when the file is missing, not a
// regular file, too large, malformed or not a dictionary.
[[nodiscard]] std::optional<PropertyValue::Dictionary> infoDictionary(std::string_view bundlePath);

// The text under `key` when it is a text that is not empty.
[[nodiscard]] std::optional<std::string> text(const PropertyValue::Dictionary& info,
                                              std::string_view key);

// The Boolean under `key` as bundles write it: true, a non-zero integer, or the text "YES",
// "true" or "1" (any case); anything else, or nothing, is false.
[[nodiscard]] bool flag(const PropertyValue::Dictionary& info, std::string_view key);

}  // namespace corvane::BundleInfo
