/*
 * Works on the path's text without touching the disk, so a plain file named like a package is
 * classified as one too.
 */
#include "Views/DiskMap/Detail/DiskMapNames.hpp"

#include <algorithm>
#include <array>

#include <PlatformKit/Path.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane::DiskMapNames {

namespace {

constexpr std::array<std::string_view, 2> atomicDirectoryNames = {".git", "node_modules"};

// Entries must be lower case and without a dot, since they are compared with the lower-cased
// extension; "App" here would never match. The array size has to grow with the list.
constexpr std::array<std::string_view, 25> atomicPackageExtensions = {
    "app",        "framework",    "bundle",     "plugin",      "kext",       "systemextension",
    "appex",      "dsym",         "xcodeproj",  "xcworkspace", "playground", "photoslibrary",
    "tvlibrary",  "musiclibrary", "key",        "pages",       "numbers",    "rtfd",
    "savedstate", "qlgenerator",  "mdimporter", "prefpane",    "saver",      "wdgt",
    "xpc"};

}  // namespace

std::string title(std::string_view path) {
  return path == "/" ? std::string("/") : Path::lastComponent(path);
}

std::string lowercasedExtension(std::string_view path) {
  const std::string name = Path::lastComponent(path);
  const std::size_t dot = name.rfind('.');
  // A dot at position 0 marks a hidden name, not an extension. Otherwise the last dot counts:
  // "a.tar.gz" gives "gz", and "a." gives an empty text.
  if (dot == std::string::npos || dot == 0) {
    return {};
  }
  return Text::lowercased(std::string_view(name).substr(dot + 1));
}

bool isAtomicOverviewDirectory(std::string_view path) {
  const std::string name = Path::lastComponent(path);
  // Compared before any lower-casing, so "Node_Modules" doesn't match.
  if (std::ranges::find(atomicDirectoryNames, name) != atomicDirectoryNames.end()) {
    return true;
  }
  const std::string extension = lowercasedExtension(path);
  return !extension.empty() &&
         std::ranges::find(atomicPackageExtensions, extension) != atomicPackageExtensions.end();
}

}  // namespace corvane::DiskMapNames
