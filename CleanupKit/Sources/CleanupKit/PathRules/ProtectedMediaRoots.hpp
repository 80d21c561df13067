// The user's media libraries that no cleanup, large-file or uninstall path may ever touch: the
// music library, the TV and video folders under Movies, and the photo library (also under its
// Simplified Chinese name); on Linux the library databases of Rhythmbox and Shotwell in the XDG
// data folder.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <PlatformKit/PlatformContext.hpp>

namespace corvane::ProtectedMediaRoots {

// Appended to the home folder, in this order. Compared byte for byte: the last one is the photo
// library's name on a Simplified Chinese system, 36 bytes of UTF-8.
inline constexpr std::array<std::string_view, 6> suffixes = {
    "/Music/Music",   "/Music/Music Library.musiclibrary",      "/Movies/TV",
    "/Movies/Videos", "/Pictures/Photos Library.photoslibrary", "/Pictures/照片图库.photoslibrary",
};

// The music library's row, which Rhythmbox's follows.
inline constexpr std::string_view musicLibrarySuffix = "/Music/Music Library.musiclibrary";

// Linux's music and photo libraries, folders of the XDG data folder: Rhythmbox's follows the
// music library, Shotwell's the photo libraries.
inline constexpr std::string_view musicLibraryFolder = "rhythmbox";
inline constexpr std::string_view photoLibraryFolder = "shotwell";

// The six roots for the context's home folder, in the order of `suffixes`, each Linux library
// that exists after its counterpart.
[[nodiscard]] std::vector<std::string> list(const PlatformContext& context);

// `path` is one of the roots or lies inside one, after resolving links on both sides; a root that
// is itself a link protects its target. Exact case. Reads the file system on every call.
[[nodiscard]] bool contains(std::string_view path, const PlatformContext& context);

}  // namespace corvane::ProtectedMediaRoots
