/*
 * Tells package folders from ordinary ones, by name first and by looking inside only when the name
 * does not settle it. Lookups go through the caller's open descriptor, and an answer that cannot
 * be had is passed on as nothing and not as false.
 */
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string>

#include <sys/stat.h>

#include <CleanupKit/Junk/PackageFolder.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane::PackageFolder {
namespace {

enum class Presence { present, absent, unknown };

// Looks at `relative` inside `parentDescriptor` without following its last component.
Presence presence(int parentDescriptor, const std::string& relative, struct stat& status) {
  if (::fstatat(parentDescriptor, relative.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
    return Presence::present;
  }
  // Only these two errors prove that the entry is not there; any other, such as a denied
  // permission, leaves the question open.
  return errno == ENOENT || errno == ENOTDIR ? Presence::absent : Presence::unknown;
}

}  // namespace

bool hasBundleExtension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  // "Photos.PhotosLibrary" gives "photoslibrary" and matches, while ".app" has its only dot at 0
  // and does not.
  if (dot == std::string_view::npos || dot == 0) {
    return false;
  }
  const std::string extension = Text::lowercased(name.substr(dot + 1));
  return std::find(bundleExtensions.begin(), bundleExtensions.end(), extension) !=
         bundleExtensions.end();
}

std::optional<bool> isPackage(int parentDescriptor, std::string_view name) {
  if (hasBundleExtension(name)) {
    return true;
  }
  const std::string contents = std::string(name) + "/Contents";
  struct stat status {};
  switch (presence(parentDescriptor, contents, status)) {
    case Presence::absent:
      return false;
    case Presence::unknown:
      return std::nullopt;
    case Presence::present:
      break;
  }
  if (!S_ISDIR(status.st_mode)) {
    return false;
  }
  switch (presence(parentDescriptor, contents + "/Info.plist", status)) {
    case Presence::present:
      return true;
    case Presence::absent:
      return false;
    case Presence::unknown:
      break;
  }
  return std::nullopt;
}

}  // namespace corvane::PackageFolder
