// The orphan scanner's Library folders, claim test, titles and the shared item fields.
#include <algorithm>
#include <array>

#include <CleanupKit/Apps/Detail/OrphanRules.hpp>
#include <CleanupKit/Model/CleanupRiskPolicy.hpp>
#include <CleanupKit/Model/ItemExplainer.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/Text.hpp>
#include <PlatformKit/UUID.hpp>

namespace corvane::OrphanScanner::Detail {
namespace {

// Shorter tokens ("ai", "cli") would claim unrelated entries.
constexpr std::size_t minimumClaimTokenCharacters = 4;

}  // namespace

// CrashReporter is listed before Application Support, the folder that contains it, so the nested
// folder is searched first.
std::vector<std::string> allowedRoots(std::string_view home) {
  static constexpr std::array<std::string_view, 8> suffixes = {
      "/Library/Caches",
      "/Library/Logs",
      "/Library/Saved Application State",
      "/Library/HTTPStorages",
      "/Library/WebKit",
      "/Library/Application Support/CrashReporter",
      "/Library/Application Support",
      "/Library/Preferences",
  };
  std::vector<std::string> roots;
  roots.reserve(suffixes.size());
  for (const std::string_view suffix : suffixes) {
    roots.push_back(std::string(home) + std::string(suffix));
  }
  return roots;
}

bool isStrictlyUnderAllowedRoot(std::string_view path, std::string_view home) {
  const std::string lowered = Text::lowercased(path);
  const std::vector<std::string> roots = allowedRoots(home);
  return std::any_of(roots.begin(), roots.end(), [&](const std::string& root) {
    // The added slash keeps "/Library/CachesOld" from matching "/Library/Caches". The test is
    // purely textual and resolves neither links nor "..", so the path should arrive in standard
    // form. The CrashReporter folder itself passes, because it lies inside Application Support.
    return lowered.starts_with(Text::lowercased(root) + "/");
  });
}

bool isOwnedByActiveCLI(std::string_view name, std::string_view path,
                        const std::set<std::string>& tokens) {
  if (tokens.empty()) {
    return false;
  }
  // Tokens are compared as they are and so must already be lower case. Matching is by substring:
  // "kimi" claims "com.foo.Kimi-helper", while "cli" is too short to claim anything. A broad match
  // errs towards treating an entry as owned.
  const std::string haystack =
      Text::lowercased(name) + " " + Text::lowercased(Path::lastComponent(path));
  return std::any_of(tokens.begin(), tokens.end(), [&](const std::string& token) {
    return Text::characterCount(token) >= minimumClaimTokenCharacters &&
           haystack.find(token) != std::string::npos;
  });
}

std::string friendlyName(std::string_view name) {
  std::string_view rest = name;
  // At most one suffix is removed: "a.savedState.plist" becomes "a.savedState".
  // "com.foo.Bar.plist" loses its ending first and then gives "Bar"; in the other order, "plist"
  // would be taken for the last part.
  if (rest.ends_with(".plist")) {
    rest = droppingSuffix(rest, ".plist");
  } else {
    rest = droppingSuffix(rest, ".savedState");
  }
  // Unlike the explainer's labels, "io." names keep their whole name here.
  if (!rest.starts_with("com.") && !rest.starts_with("org.") && !rest.starts_with("net.")) {
    return std::string(rest);
  }
  return ItemExplainer::humanizeBundle(rest);
}

CleanableItem makeOrphanItem(OrphanItemFields fields, std::uint64_t bytes) {
  CleanableItem item;
  item.id = UUID().uuidString();
  // Must read `fields.path` before it is moved into the item below; afterwards the string no
  // longer holds a dependable value.
  item.isDirectory = FileSystem::isDirectory(fields.path);
  item.name = std::move(fields.name);
  item.path = std::move(fields.path);
  item.bytes = bytes;
  item.sizeIsLowerBound = false;
  item.category = CleanupCategory::orphans;
  item.isSelected = false;
  item.appName = std::move(fields.appName);
  item.parentPath = std::nullopt;
  item.displayTitle = std::move(fields.displayTitle);
  item.whatIsIt = std::move(fields.whatIsIt);
  item.ifCleaned = std::move(fields.ifCleaned);
  item.risk = CleanupRisk::caution;
  // Stays last because the policy receives the whole item, so each field it might look at, such as
  // category and risk, has to be set by now.
  item.isLowRiskBulkEligible = CleanupRiskPolicy::isLowRiskBulkEligible(item);
  return item;
}

}  // namespace corvane::OrphanScanner::Detail
