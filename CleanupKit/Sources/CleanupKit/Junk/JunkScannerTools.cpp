// The junk scanner's browser and Homebrew steps: browser data from the browser catalog, judged
// per brand against the scan's process view, and the Homebrew cache folders including the one
// Homebrew itself reports.
#include <CleanupKit/CliTools/CliToolEnvironment.hpp>
#include <CleanupKit/Junk/BrowserCleanupCatalog.hpp>
#include <CleanupKit/Junk/Detail/ElapsedTimeSum.hpp>
#include <CleanupKit/Junk/Detail/SizePipeline.hpp>
#include <CleanupKit/Junk/JunkScanner.hpp>
#include <CleanupKit/Model/CleanupRiskPolicy.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/ProcessRunner.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane {

namespace {

// Compared with the sum over all paths of one catalog entry, not with each path.
constexpr std::uint64_t smallestBrowserEntry = 512;
constexpr std::uint64_t brewMinimumBytes = 4096;

// The quiet command variables without the user's own Homebrew settings, which could move the
// cache elsewhere.
ProcessRunner::Environment brewVariables(const PlatformContext& context) {
  ProcessRunner::Environment variables = CliToolEnvironment::inheritedVariables();
  // Erased before quietVariables builds on the set, so nothing that call adds is stripped again.
  std::erase_if(variables,
                [](const auto& variable) { return variable.first.starts_with("HOMEBREW_"); });
  return CliToolEnvironment::quietVariables(context, std::move(variables));
}

}  // namespace

// Works in two passes over the catalog. The first picks the allowed paths and queues them for
// measuring; the second takes the sizes back in the same order and builds one item per catalog
// entry.
std::vector<CleanableItem> JunkScanner::scanBrowsers() {
  const PlatformContext& context = environment_.context;
  std::set<BrowserBrand> blocked;
  for (const BrowserBrand brand : allCases<BrowserBrand>()) {
    // Every state other than idle blocks the brand. A blocked brand is still measured and listed
    // further down, only marked as in use.
    if (browserGuard().processState()(brand) != BrowserCleanupActivity::idle) {
      blocked.insert(brand);
    }
  }
  // The gates first, in catalog order, while the kept paths are measured beside them.
  std::vector<BrowserCleanupCatalog::Spec> specs =
      BrowserCleanupCatalog::specs(context.userFolders());
  std::size_t pathCount = 0;
  for (const BrowserCleanupCatalog::Spec& spec : specs) {
    pathCount += spec.paths.size();
  }
  // The count taken before the gates is an upper bound for what can be queued. Passing false keeps
  // the step's time limit from stopping the measuring threads, and the second pass relies on that
  // because it reads a size for every kept path.
  Detail::SizePipeline sizes = sizePipeline(pathCount, false);
  // Holds pointers into specs, so that vector must not grow or be reordered until the second pass
  // is over.
  std::vector<std::pair<BrowserCleanupCatalog::Spec*, std::vector<std::string>>> accepted;
  for (BrowserCleanupCatalog::Spec& spec : specs) {
    const Detail::ElapsedTimeSum building(itemTimes_.building);
    // Cookies and passwords are dropped before their paths are looked at, so they are neither
    // measured nor offered by this step.
    if (spec.kind == BrowserDataKind::cookies || spec.kind == BrowserDataKind::passwords) {
      continue;
    }
    std::vector<std::string> kept;
    for (std::string& path : spec.paths) {
      if (FileSystem::exists(path) && PathGate::isPathAllowedForScan(path, home(), context) &&
          PathGate::isSafeToTrash(path, home(), context)) {
        // Queued before the move, which leaves path without its value. Each queued path is also
        // kept, and this pairing is what lets the sizes be matched by position later.
        sizes.add(path);
        kept.push_back(std::move(path));
      }
    }
    if (!kept.empty()) {
      accepted.emplace_back(&spec, std::move(kept));
    }
  }
  const std::vector<std::optional<DiskUsageScanner::CountedAllocatedSum>> measured =
      finishSizes(sizes);
  std::vector<CleanableItem> items;
  // Runs on across all accepted entries and is not reset. If the first entry kept two paths and
  // the second three, they read sizes 0 to 1 and 2 to 4.
  std::size_t next = 0;
  for (auto& [specPointer, kept] : accepted) {
    const Detail::ElapsedTimeSum building(itemTimes_.building);
    BrowserCleanupCatalog::Spec& spec = *specPointer;
    std::uint64_t bytes = 0;
    bool anyIncomplete = false;
    for (std::size_t index = 0; index < kept.size(); ++index, ++next) {
      const DiskUsageScanner::CountedAllocatedSum& size = *measured[next];
      anyIncomplete = anyIncomplete || !size.isComplete;
      bytes += size.allocatedBytes;
    }
    // Set before the minimum is checked, so an entry that looks too small only because its
    // measuring was cut short still marks the step partial.
    stepIsPartial_ = stepIsPartial_ || anyIncomplete;
    if (bytes < smallestBrowserEntry) {
      continue;
    }
    const bool isBlocked = blocked.contains(spec.brand);
    const std::string brandName(displayName(spec.brand));
    const std::string name = brandName + " · " + std::string(title(spec.kind));
    CleanableItem::Parameters parameters;
    parameters.id = itemIDs_.next().uuidString();
    parameters.name = name;
    parameters.displayTitle = name;
    // kept is not empty here, since entries without an allowed path were not accepted. The first
    // path becomes the item's main path and the others go along as extra paths.
    parameters.path = kept.front();
    parameters.extraPaths.assign(kept.begin() + 1, kept.end());
    parameters.bytes = bytes;
    parameters.sizeIsLowerBound = anyIncomplete;
    parameters.category = CleanupCategory::browsers;
    parameters.appName = brandName;
    parameters.whatIsIt = std::string(what(spec.kind));
    parameters.ifCleaned =
        isBlocked ? std::string("cleanup_blocked:inUse") : std::string(effect(spec.kind));
    // A blocked brand gets the skip risk in place of the one for its data kind, matching the
    // in-use text set just above.
    parameters.risk = isBlocked ? CleanupRisk::skip : risk(spec.kind);
    parameters.browserKind = spec.kind;
    parameters.browserDetail = spec.detail;
    parameters.browserProfile = spec.profile;
    items.push_back(CleanableItem::make(std::move(parameters), context));
  }
  return items;
}

std::vector<CleanableItem> JunkScanner::scanBrew() {
  const PlatformContext& context = environment_.context;
  // Linuxbrew keeps its downloads in the XDG cache folder.
  std::vector<std::string> candidates = {home() + "/Library/Caches/Homebrew",
                                         Path::appendingComponent(context.cacheHome, "Homebrew"),
                                         context.systemPath("/opt/homebrew/Library/Caches"),
                                         context.systemPath("/usr/local/Homebrew/Library/Caches"),
                                         context.systemPath("/Library/Caches/Homebrew")};
  std::optional<std::string> brewBin;
  // The first executable in the configured order wins; later ones are not asked even if its answer
  // turns out to be unusable.
  for (const std::string& executable : environment_.brewExecutables) {
    if (FileSystem::isExecutableFile(executable)) {
      brewBin = executable;
      break;
    }
  }
  if (brewBin) {
    if (const std::optional<std::string> reported = runBrewCachePath(*brewBin)) {
      const std::string resolved = FileSystem::resolvingSymlinks(*reported);
      bool inside = false;
      bool equal = false;
      for (const std::string& candidate : candidates) {
        const std::string root = FileSystem::resolvingSymlinks(candidate);
        equal = equal || resolved == root;
        inside = inside || Path::isStrictlyUnder(resolved, root);
      }
      // The reported path is added only when it lies strictly inside a known cache root.
      // /Library/Caches/Homebrew/downloads would be added, /Library/Caches/Homebrew is already a
      // candidate, and a path outside all the roots is ignored, so the command's output cannot
      // widen the scan.
      if (inside && !equal) {
        candidates.push_back(*reported);
      }
    }
  }
  std::vector<Target> targets;
  for (std::string& candidate : candidates) {
    targets.push_back(Target::atPath(std::move(candidate), brewMinimumBytes));
  }
  return collect(CleanupCategory::brew, std::move(targets));
}

// A failed run and blank output both give no value, and scanBrew then carries on with its fixed
// candidates.
std::optional<std::string> JunkScanner::runBrewCachePath(const std::string& brewBin) const {
  ProcessRunner::Outcome outcome = ProcessRunner::runSync(
      {brewBin, "--cache"}, brewVariables(environment_.context), std::nullopt,
      environment_.brewTimeout, ProcessOutputLimits(8 << 20, 1 << 20), cancellationPoll());
  if (!outcome || !outcome->succeeded()) {
    return std::nullopt;
  }
  // The command ends its output with a newline, which would otherwise become part of the path and
  // spoil the comparison with the known roots.
  std::string path = Text::trimmingWhitespaceAndNewlines(outcome->stdoutString());
  if (path.empty()) {
    return std::nullopt;
  }
  return path;
}

}  // namespace corvane
