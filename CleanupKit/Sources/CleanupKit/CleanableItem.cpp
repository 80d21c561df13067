/*
 * Derives what is shown and compared for one cleanable item: its distinct paths, a path shortened
 * against the home, a short title, a size text and a hash. The title is built on the home-relative
 * path, so both standardise paths in the same way.
 */
#include <algorithm>
#include <limits>
#include <unordered_set>

#include <CleanupKit/CleanableItem.hpp>
#include <PlatformKit/ByteCountFormatter.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Hashing.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane {

// Paths are compared by their symlink-resolved form but returned as they were written. The item's
// own path goes first, so when an extra path resolves to the same place, the extra is the one
// dropped.
std::vector<std::string> CleanableItem::allPaths() const {
  std::vector<std::string> paths;
  std::unordered_set<std::string> seenKeys;
  auto keep = [&](const std::string& entry) {
    if (seenKeys.insert(FileSystem::resolvingSymlinks(entry)).second) {
      paths.push_back(entry);
    }
  };
  keep(path);
  for (const std::string& extra : extraPaths) {
    keep(extra);
  }
  return paths;
}

std::string CleanableItem::homeRelativePath(const PlatformContext& context) const {
  const std::string& homeText = context.homeDirectory;
  const std::string home = Path::standardizingPath(homeText, homeText);
  const std::string standardized = Path::standardizingPath(path, homeText);
  if (standardized == home) {
    return "~";
  }
  if (Path::isStrictlyUnder(standardized, home)) {
    return "~/" + standardized.substr(home.size() + 1);
  }
  return standardized;
}

// Shows the last two components, so that items with equal folder names can be told apart:
// "~/Library/Caches/Foo" gives "Caches/Foo", and "/opt/tool" outside the home gives "opt/tool".
// The home itself and the root leave no component to show and fall back to `name`.
std::string CleanableItem::pathIdentityTitle(const PlatformContext& context) const {
  std::string relative = homeRelativePath(context);
  if (relative == "~") {
    return name;
  }
  if (relative.starts_with("~/")) {
    relative.erase(0, 2);
  }
  std::vector<std::string> parts;
  for (std::string& component : Path::components(relative)) {
    if (component != "/") {
      parts.push_back(std::move(component));
    }
  }
  if (parts.empty()) {
    return name;
  }
  if (parts.size() == 1) {
    return parts.front();
  }
  return parts[parts.size() - 2] + "/" + parts.back();
}

std::string CleanableItem::formattedSize() const {
  // The formatter is given a signed count, so sizes above 2^63 - 1 are cut to that value; a plain
  // cast would turn them negative.
  constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  const auto clamped = static_cast<std::int64_t>(std::min(bytes, largest));
  const std::string text =
      ByteCountFormatter::string(clamped, ByteCountFormatter::CountStyle::file);
  return sizeIsLowerBound ? "≥ " + text : text;
}

}  // namespace corvane

// Equal items must give equal hashes, so a field that equality ignores must not be added here. The
// selection takes part, so ticking an item changes its hash.
std::size_t std::hash<corvane::CleanableItem>::operator()(
    const corvane::CleanableItem& item) const noexcept {
  using corvane::hashCombine;
  std::size_t seed = 0;
  hashCombine(seed, item.id);
  hashCombine(seed, item.name);
  hashCombine(seed, item.path);
  hashCombine(seed, item.bytes);
  hashCombine(seed, item.sizeIsLowerBound);
  hashCombine(seed, item.category);
  hashCombine(seed, item.isSelected);
  hashCombine(seed, item.appName);
  hashCombine(seed, item.parentPath);
  hashCombine(seed, item.displayTitle);
  hashCombine(seed, item.whatIsIt);
  hashCombine(seed, item.ifCleaned);
  hashCombine(seed, item.risk);
  for (const std::string& extra : item.extraPaths) {
    hashCombine(seed, extra);
  }
  hashCombine(seed, item.extraPaths.size());
  hashCombine(seed, item.browserKind);
  hashCombine(seed, item.browserDetail);
  hashCombine(seed, item.browserProfile);
  hashCombine(seed, item.isDirectory);
  hashCombine(seed, item.isLowRiskBulkEligible);
  return seed;
}
