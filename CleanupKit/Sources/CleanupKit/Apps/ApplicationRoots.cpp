/*
 * Pairs the context's application roots with depth limits and walks them in search of bundles.
 * `searchRoots` chooses the folders, `enumerate` reports the entries below one of them, and
 * callers can use `hasAppExtension` to recognise a bundle among those. What a root means is
 * decided by its position in the context's list alone.
 */
#include <algorithm>
#include <array>

#include <CleanupKit/Apps/ApplicationRoots.hpp>
#include <CleanupKit/Detail/TreeWalk.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane::ApplicationRoots {
namespace {

// This index and `depthLimits` follow the order of `PlatformContext::applicationRoots`; a change
// of that order has to be made here too.
constexpr std::size_t systemRootIndex = 3;
constexpr std::array<int, 4> depthLimits = {6, 6, 4, 6};

// Folders the platform shows as single documents; their contents are never searched.
constexpr std::array<std::string_view, 20> packageExtensions = {
    "app",  "appex",     "bundle",      "framework",     "plugin",       "kext",     "xpc",
    "pkg",  "mpkg",      "component",   "qlgenerator",   "mdimporter",   "prefpane", "saver",
    "rtfd", "xcodeproj", "xcworkspace", "photoslibrary", "musiclibrary", "tvlibrary"};

// Empty for a name without a dot, for one whose only dot comes first (".app") and for one that
// ends in a dot.
std::string extensionOf(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) {
    return {};
  }
  return std::string(name.substr(dot + 1));
}

// Ignores letter case, unlike `hasAppExtension`: "Foo.APP" is not entered, yet does not count as
// an application.
bool isPackageName(std::string_view name) {
  const std::string extension = Text::lowercased(extensionOf(name));
  return std::find(packageExtensions.begin(), packageExtensions.end(), extension) !=
         packageExtensions.end();
}

}  // namespace

std::vector<Root> searchRoots(const PlatformContext& context, bool includeSystem) {
  std::vector<Root> roots;
  // The smaller count keeps both lists in range; roots beyond the fourth are ignored.
  const std::size_t count = std::min(context.applicationRoots.size(), depthLimits.size());
  for (std::size_t index = 0; index < count; ++index) {
    const bool isSystem = index == systemRootIndex;
    if (!isSystem || includeSystem) {
      roots.push_back({context.applicationRoots[index], depthLimits[index], isSystem});
    }
  }
  return roots;
}

std::vector<std::string> standardPlaces(const PlatformContext& context) {
  std::vector<std::string> places;
  for (const Root& root : searchRoots(context, false)) {
    places.push_back(Path::standardize(root.path));
  }
  return places;
}

bool hasAppExtension(std::string_view path) {
  return extensionOf(Path::lastComponent(path)) == "app";
}

void enumerate(const Root& root, const std::function<Visit(const std::string& path)>& visit) {
  static_cast<void>(Detail::walkTree(root.path, true, [&](const Detail::TreeEntry& entry) {
    // The visitor sees an entry before the walk decides about its children, so bundles and entries
    // at the limit are still reported. With a limit of 4, a folder on level 4 is visited and its
    // contents are not.
    if (visit(entry.path) == Visit::stop) {
      return Detail::WalkStep::stop;
    }
    return entry.level >= root.depthLimit || isPackageName(entry.name)
               ? Detail::WalkStep::skipChildren
               : Detail::WalkStep::next;
  }));
}

}  // namespace corvane::ApplicationRoots
