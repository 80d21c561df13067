// What counts as a package here: a folder that the file browser shows as one document (an
// application, a plug-in, a framework, an installer package, a media library), whose contents the
// scanners never search. Linux keeps no such flag, so the rule is the folder's bundle extension
// or the bundle layout ("Contents/Info.plist") inside it.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace corvane::PackageFolder {

// Lower-case extensions that make a folder a package by name alone.
inline constexpr std::array<std::string_view, 12> bundleExtensions = {
    "app", "appex", "bundle", "framework",     "plugin",       "kext",
    "xpc", "pkg",   "mpkg",   "photoslibrary", "musiclibrary", "rtfd"};

// The extension of `name` (after its last dot; a name whose only dot leads has none), in any
// letter case, is a bundle extension.
[[nodiscard]] bool hasBundleExtension(std::string_view name);

// Whether the folder `name` inside the open folder `parentDescriptor` is a package: its name has
// a bundle extension, or it holds a real folder "Contents" (not a link) with an entry
// "Info.plist". Nothing when that cannot be told because the folder or its "Contents" cannot be
// examined. The caller has already seen that `name` is a folder.
[[nodiscard]] std::optional<bool> isPackage(int parentDescriptor, std::string_view name);

}  // namespace corvane::PackageFolder
