/*
 * Reads a bundle's Info.plist and finds the icon file it names. Each failure on the way, from an
 * unreadable file to a missing key, gives nothing, so a caller can't tell the causes apart. The
 * icon lookup parses the property list afresh on each call.
 */
#include <sys/stat.h>

#include <CleanupKit/AppBundle.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/PropertyList.hpp>

namespace corvane::AppBundle {
namespace {

bool isPlainFileName(std::string_view name) {
  // The explicit length 2 keeps the NUL in the searched set; as a plain C string it would end
  // after the slash.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

bool isRegularFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

std::optional<PropertyValue::Dictionary> infoDictionary(std::string_view bundlePath) {
  const Result<std::string> bytes = FileSystem::readRegularFile(
      Path::appendingComponent(bundlePath, "Contents/Info.plist"), maximumInfoPlistBytes);
  if (!bytes) {
    return std::nullopt;
  }
  const Result<PropertyValue> plist = PropertyList::parse(*bytes);
  if (!plist || plist->dictionary() == nullptr) {
    return std::nullopt;
  }
  return *plist->dictionary();
}

std::optional<std::string> iconFilePath(std::string_view bundlePath) {
  const std::optional<PropertyValue::Dictionary> info = infoDictionary(bundlePath);
  if (!info) {
    return std::nullopt;
  }
  const auto entry = info->find("CFBundleIconFile");
  if (entry == info->end() || entry->second.string() == nullptr) {
    return std::nullopt;
  }
  std::string name = *entry->second.string();
  if (!isPlainFileName(name)) {
    return std::nullopt;
  }
  // Any dot counts as an extension: "AppIcon" becomes "AppIcon.icns", while "AppIcon.v2" stays as
  // it is.
  if (name.find('.') == std::string::npos) {
    name += ".icns";
  }
  std::string icon =
      Path::appendingComponent(Path::appendingComponent(bundlePath, "Contents/Resources"), name);
  if (!isRegularFile(icon)) {
    return std::nullopt;
  }
  return icon;
}

}  // namespace corvane::AppBundle
