/*
 * Builds cleanable items and derives the paths, titles and size text later read from them. `make`
 * fills in what the caller left absent and settles risk and bulk eligibility once, while the const
 * methods compute afresh from the stored fields on each call. The hash covers the same fields as
 * the defaulted equality, `isSelected` among them, so an item must not be changed while it is a
 * key in an unordered container.
 */
#include <algorithm>
#include <limits>
#include <unordered_set>

#include <CleanupKit/Model/CleanableItem.hpp>
#include <CleanupKit/Model/CleanupRiskPolicy.hpp>
#include <CleanupKit/Model/ItemExplainer.hpp>
#include <PlatformKit/ByteCountFormatter.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Hashing.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane {

// Everything that reads `given.name` and `given.path` runs before the moves below, which leave
// those strings unspecified.
CleanableItem CleanableItem::make(Parameters given, const PlatformContext& context) {
  ItemExplainer::Result explained = ItemExplainer::explain(
      given.name, given.path, given.category,
      given.appName ? std::optional<std::string_view>(*given.appName) : std::nullopt, context);
  const bool isDirectory =
      given.isDirectory ? *given.isDirectory : FileSystem::isDirectory(given.path);
  const CleanupRisk risk = CleanupRiskPolicy::refine(given.name, given.path, given.category,
                                                     given.risk.value_or(explained.risk));

  CleanableItem item;
  item.id = std::move(given.id);
  item.name = std::move(given.name);
  item.path = std::move(given.path);
  item.bytes = given.bytes;
  item.sizeIsLowerBound = given.sizeIsLowerBound;
  item.category = given.category;
  item.isSelected = false;
  item.appName = std::move(given.appName);
  item.parentPath = std::move(given.parentPath);
  // Only an absent text falls back to the explainer's; an empty string from the caller is kept.
  item.displayTitle = std::move(given.displayTitle).value_or(std::move(explained.title));
  item.whatIsIt = std::move(given.whatIsIt).value_or(std::move(explained.what));
  item.ifCleaned = std::move(given.ifCleaned).value_or(std::move(explained.effect));
  item.risk = risk;
  item.extraPaths = std::move(given.extraPaths);
  item.browserKind = given.browserKind;
  item.browserDetail = std::move(given.browserDetail);
  item.browserProfile = std::move(given.browserProfile);
  item.isDirectory = isDirectory;
  // Must follow the risk and category assignments: asked earlier, the policy would judge the
  // defaults, safe and userCache, and answer true.
  item.isLowRiskBulkEligible = CleanupRiskPolicy::isLowRiskBulkEligible(item);
  return item;
}

std::vector<std::string> CleanableItem::allPaths() const {
  std::vector<std::string> paths;
  std::unordered_set<std::string> seenKeys;
  auto keep = [&](const std::string& entry) {
    // The key is the resolved path but the stored entry is the text as written: if /a/link points
    // to /a/real, `path` "/a/link" is kept and an extra "/a/real" is dropped.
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
    // The extra 1 skips the slash after the home folder: with home "/Users/me" (9 characters),
    // "/Users/me/Library/Caches" is cut at 10 and gives "~/Library/Caches".
    return "~/" + standardized.substr(home.size() + 1);
  }
  return standardized;
}

std::string CleanableItem::pathIdentityTitle(const PlatformContext& context) const {
  std::string relative = homeRelativePath(context);
  if (relative == "~") {
    return name;
  }
  if (relative.starts_with("~/")) {
    relative.erase(0, 2);
  }
  std::vector<std::string> parts;
  // An absolute path yields a "/" component, which must not count as a part: "/private/var/log"
  // becomes "var/log", and "/" alone leaves no parts and falls back to `name`.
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
  // The formatter is given a signed count, so larger sizes are capped at the signed maximum; a
  // plain cast would turn them negative.
  constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  const auto clamped = static_cast<std::int64_t>(std::min(bytes, largest));
  const std::string text =
      ByteCountFormatter::string(clamped, ByteCountFormatter::CountStyle::file);
  return sizeIsLowerBound ? "≥ " + text : text;
}

}  // namespace corvane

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
  // Extra paths go in one by one in list order, as equality compares them, and their number
  // follows so that the list's length counts too.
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
