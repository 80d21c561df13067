// Reading an application bundle's own description: the Info.plist of a "Foo.app" folder and the
// icon file it names. Bundles come from anywhere, so reads are bounded and names from the
// property list never lead outside the bundle.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <PlatformKit/BundleInfo.hpp>
#include <PlatformKit/PropertyValue.hpp>

namespace corvane::AppBundle {

// Info.plists larger than this are not read.
inline constexpr std::size_t maximumInfoPlistBytes = BundleInfo::maximumInfoPlistBytes;

// The dictionary of bundlePath/Contents/Info.plist (XML or binary); nothing when the file is
// missing, not a regular file, too large, malformed or not a dictionary.
[[nodiscard]] std::optional<PropertyValue::Dictionary> infoDictionary(std::string_view bundlePath);

// The bundle can be opened: a folder (links followed). A bundle without an Info.plist still opens;
// it just declares nothing.
[[nodiscard]] bool canOpen(std::string_view bundlePath);

// The text under `key` in `info`; nothing when the key is missing or holds another kind of value.
[[nodiscard]] std::optional<std::string> infoString(const PropertyValue::Dictionary& info,
                                                    std::string_view key);

// The bundle's declared identifier ("CFBundleIdentifier"); nothing when it declares none or an
// empty one.
[[nodiscard]] std::optional<std::string> declaredIdentifier(std::string_view bundlePath);

// The icon file that the bundle's "CFBundleIconFile" names, in Contents/Resources (".icns"
// added when the name has no extension); nothing when the key is missing, names more than one
// plain file name, or the file is not a regular file.
[[nodiscard]] std::optional<std::string> iconFilePath(std::string_view bundlePath);

}  // namespace corvane::AppBundle
