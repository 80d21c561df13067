/*
 * Answers questions about an application bundle from its Info.plist, which BundleInfo reads and
 * parses. The identifier and icon lookups each load the dictionary anew and take their text
 * through one typed accessor, so a missing key and a value of another kind end alike, in nothing.
 * Nothing is cached between calls.
 */
#include <sys/stat.h>

#include <CleanupKit/Apps/AppBundle.hpp>
#include <CleanupKit/Detail/PathComponent.hpp>
#include <PlatformKit/BundleInfo.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane::AppBundle {
namespace {

bool isRegularFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

std::optional<PropertyValue::Dictionary> infoDictionary(std::string_view bundlePath) {
  return BundleInfo::infoDictionary(bundlePath);
}

bool canOpen(std::string_view bundlePath) {
  return FileSystem::isDirectory(bundlePath);
}

std::optional<std::string> infoString(const PropertyValue::Dictionary& info, std::string_view key) {
  const auto entry = info.find(key);
  if (entry == info.end() || entry->second.string() == nullptr) {
    return std::nullopt;
  }
  return *entry->second.string();
}

std::optional<std::string> declaredIdentifier(std::string_view bundlePath) {
  const std::optional<PropertyValue::Dictionary> info = infoDictionary(bundlePath);
  if (!info) {
    return std::nullopt;
  }
  std::optional<std::string> identifier = infoString(*info, "CFBundleIdentifier");
  // An empty identifier is dropped here because infoString passes empty text through as a value.
  if (!identifier || identifier->empty()) {
    return std::nullopt;
  }
  return identifier;
}

std::optional<std::string> iconFilePath(std::string_view bundlePath) {
  const std::optional<PropertyValue::Dictionary> info = infoDictionary(bundlePath);
  if (!info) {
    return std::nullopt;
  }
  const std::optional<std::string> named = infoString(*info, "CFBundleIconFile");
  if (!named) {
    return std::nullopt;
  }
  std::string name = *named;
  // The name is checked before it is joined to the path, so that a separator in it can't redirect
  // the lookup.
  if (!Detail::isPlainComponent(name)) {
    return std::nullopt;
  }
  if (name.find('.') == std::string::npos) {
    name += ".icns";
  }
  std::string icon =
      Path::appendingComponent(Path::appendingComponent(bundlePath, "Contents/Resources"), name);
  // The property list may name an icon the bundle doesn't hold, so the path is returned only once
  // the file is found.
  if (!isRegularFile(icon)) {
    return std::nullopt;
  }
  return icon;
}

}  // namespace corvane::AppBundle
