// The Library and container passes of the orphan scanner and the owner test of a Library entry.
#include <algorithm>

#include <CleanupKit/Apps/AppOwnership.hpp>
#include <CleanupKit/Apps/ContainerOwnershipScanner.hpp>
#include <CleanupKit/Apps/Detail/CliDataOrphanRules.hpp>
#include <CleanupKit/Apps/Detail/OrphanRules.hpp>
#include <CleanupKit/Apps/OrphanScanner.hpp>
#include <CleanupKit/Model/CleanupRiskPolicy.hpp>
#include <CleanupKit/Model/ComposedTitles.hpp>
#include <CleanupKit/Model/ProductIdentity.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane::OrphanScanner {
namespace {

// The evidence lines of the matching container record are appended directly to this sentence.
constexpr std::string_view libraryExplanationHead = "目录标识与原应用归属记录一致。";
constexpr std::string_view libraryIfCleaned =
    "进废纸篓可还原。从不进「勾选低风险」。游戏/大软件本体请去「软件」页。";
constexpr std::string_view containerIfCleaned =
    "可能含游戏资源、存档、设置或账号状态。默认不勾；进入安全预览后由用户逐项确认，移入废纸篓可还原"
    "。";
constexpr std::string_view evidenceSeparator = "；";

// Puts the separator between lines, so "a" and "b" give "a；b" and no lines give an empty text. The
// test looks at the text built so far, so an empty first line leaves no separator at the front.
std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    if (!text.empty()) {
      text += evidenceSeparator;
    }
    text += line;
  }
  return text;
}

// Callers may pass an empty function, and calling an empty `std::function` throws, so it is tested
// first. No check means not cancelled.
bool cancelled(const CancellationCheck& isCancelled) {
  return isCancelled && isCancelled();
}

}  // namespace

std::optional<ContainerOwnership> libraryOrphanOwner(
    std::string_view name, std::string_view path, const std::vector<InstalledApp>& installed,
    const std::vector<ContainerOwnership>& containerOwnership) {
  const std::string lowered = Text::lowercased(name);
  // The inner call removes ".plist" first, then the outer one ".savedstate", spelled in lower case
  // because the name already is. "com.Acme.Notes.savedState" becomes "com.acme.notes", the form
  // the record identifiers are compared in.
  const std::string key(
      Detail::droppingSuffix(Detail::droppingSuffix(lowered, ".plist"), ".savedstate"));
  // A record without an identifier, or with any confidence other than `verifiedOrphan`, cannot own
  // an entry. If several records match, the first one supplies the evidence.
  const auto owner = std::find_if(
      containerOwnership.begin(), containerOwnership.end(), [&](const ContainerOwnership& record) {
        return record.confidence == ContainerOwnershipConfidence::verifiedOrphan &&
               record.bundleID && Text::lowercased(*record.bundleID) == key;
      });
  // A matching record is not enough: each of these tests can still reject the entry, and an
  // installed application that owns it outweighs the orphan record. The shape is tested on the
  // stripped key, while the other two rules get the entry's real name and path. The missing record
  // is tested first, which spares the remaining work for entries that match nothing.
  if (owner == containerOwnership.end() || !AppOwnership::looksLikeReverseDNS(key) ||
      CleanupRiskPolicy::shouldNeverListAsOrphan(name, path) ||
      AppOwnership::isOwnedByInstalled(name, path, installed, std::nullopt)) {
    return std::nullopt;
  }
  return *owner;
}

std::vector<CleanableItem> scanLibraryOrphans(
    const std::vector<InstalledApp>& installed, const std::vector<CliTool>& cliInventory,
    const std::vector<ContainerOwnership>& containerOwnership, std::string_view home,
    const ProgressHandler& onProgress, const SizeMeasure& measureSize,
    const CancellationCheck& isCancelled) {
  const SizeMeasure measure = measureSize ? measureSize : standardSizeMeasure(isCancelled);
  // Built once for the whole pass, because every entry that finds an owner is compared with the
  // same tokens.
  const std::set<std::string> active = Detail::activeCLIOwnershipTokens(cliInventory, home);
  std::vector<CleanableItem> items;
  for (const std::string& root : Detail::allowedRoots(home)) {
    const Result<std::vector<std::string>> names = FileSystem::contentsOfDirectory(root);
    // A folder that is missing or cannot be read is passed over, and the remaining roots are still
    // scanned.
    if (!names) {
      continue;
    }
    for (const std::string& name : *names) {
      // Asked before each entry, so cancelling keeps the items already found and leaves all later
      // roots unread.
      if (cancelled(isCancelled)) {
        return items;
      }
      if (name.starts_with('.') || name.starts_with("com.apple.") ||
          ProductIdentity::isOwnIdentifier(name)) {
        continue;
      }
      const std::string path = Path::appendingComponent(root, name);
      if (onProgress) {
        onProgress(name);
      }
      // Drops entries outside the allowed roots, and those that may not be listed, before the
      // container records are searched. `libraryOrphanOwner` repeats the second test because it
      // can also be called on its own.
      if (!Detail::isStrictlyUnderAllowedRoot(path, home) ||
          CleanupRiskPolicy::shouldNeverListAsOrphan(name, path)) {
        continue;
      }
      const std::optional<ContainerOwnership> owner =
          libraryOrphanOwner(name, path, installed, containerOwnership);
      // A present tool that claims the entry keeps it off the list even when a verified-orphan
      // container matches its name.
      if (!owner || Detail::isOwnedByActiveCLI(name, path, active)) {
        continue;
      }
      // Measuring comes last because it may walk a whole folder tree; entries rejected above cost
      // no walk. An entry of exactly `minimumOrphanBytes` is kept.
      const std::uint64_t bytes = measure(path);
      if (bytes < minimumOrphanBytes) {
        continue;
      }
      const std::string friendly = Detail::friendlyName(name);
      // The title shows the friendly name, while `name` keeps the entry's name as it is on disk.
      items.push_back(Detail::makeOrphanItem(
          {.name = name,
           .path = path,
           .appName = friendly,
           .displayTitle = std::string(ComposedTitles::orphanLibraryHead) + friendly,
           .whatIsIt = std::string(libraryExplanationHead) + joined(owner->evidence),
           .ifCleaned = std::string(libraryIfCleaned)},
          bytes));
    }
  }
  return items;
}

std::vector<CleanableItem> scanContainerOrphans(
    const std::vector<InstalledApp>& installed, std::string_view home,
    const std::optional<std::vector<ContainerOwnership>>& containerOwnership,
    const ProgressHandler& onProgress, const SizeMeasure& measureSize,
    const CancellationCheck& isCancelled, const PlatformContext& context) {
  const SizeMeasure measure = measureSize ? measureSize : standardSizeMeasure(isCancelled);
  // A list that is present but empty means there are no containers and is not scanned again.
  // `home`, `installed` and `context` matter just for the fresh scan; with records given they have
  // no effect.
  const std::vector<ContainerOwnership> records =
      containerOwnership ? *containerOwnership
                         : ContainerOwnershipScanner::scan(home, installed, isCancelled, context);
  std::vector<CleanableItem> items;
  for (const ContainerOwnership& record : records) {
    if (cancelled(isCancelled)) {
      return items;
    }
    // Any weaker confidence is passed over before progress is reported or anything is measured.
    if (record.confidence != ContainerOwnershipConfidence::verifiedOrphan) {
      continue;
    }
    // Reports the folder's name from the path, which can differ from the identifier used as the
    // item's label.
    if (onProgress) {
      onProgress(Path::lastComponent(record.path));
    }
    const std::uint64_t bytes = measure(record.path);
    if (bytes < minimumOrphanBytes) {
      continue;
    }
    // An empty identifier would give the item no name at all.
    const std::string label = record.bundleID && !record.bundleID->empty()
                                  ? *record.bundleID
                                  : Path::lastComponent(record.path);
    items.push_back(Detail::makeOrphanItem(
        {.name = label,
         .path = record.path,
         .appName = label,
         .displayTitle = std::string(ComposedTitles::orphanContainerHead) + label,
         .whatIsIt = joined(record.evidence),
         .ifCleaned = std::string(containerIfCleaned)},
        bytes));
  }
  return items;
}

}  // namespace corvane::OrphanScanner
