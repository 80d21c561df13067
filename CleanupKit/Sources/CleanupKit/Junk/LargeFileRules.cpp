/*
 * Decides which large files and folders stay out of the offer and turns the remaining ones into
 * cleanable items. The constructor resolves the home, the scan roots and the folders owned by
 * other tools once, so the later checks only compare paths against them. The scanner asks
 * `shouldSkip` and `isScanRoot` for each candidate while it collects, and calls `makeItem` only
 * for the largest ones left after pruning and sorting.
 */
#include <algorithm>
#include <array>

#include <CleanupKit/Apps/AppDataLocations.hpp>
#include <CleanupKit/Junk/Detail/LargeFileRules.hpp>
#include <CleanupKit/Junk/InstallerPackageScanner.hpp>
#include <CleanupKit/Junk/LargeFileScanner.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane::Detail {
namespace {

// Written in lower case because `shouldSkip` searches the lowered path. The first two need a slash
// on both sides, so they match what lies inside those folders and not the folders themselves; the
// last two match anywhere, even in the middle of a name.
constexpr std::array<std::string_view, 4> skippedPathParts = {"/library/caches/", "/library/logs/",
                                                              "mobile documents", "clouddocs"};

constexpr std::string_view ifCleanedText = "进废纸篓可还原。可能是个人文件/项目，默认不勾。";

}  // namespace

bool isModelRuntimeRoot(std::string_view rootName) {
  // Such a root may be offered as a whole: the scanner adds the root node itself as a candidate
  // for these names.
  return rootName == ".ollama" || rootName == ".lmstudio";
}

LargeFileRules::LargeFileRules(const PlatformContext& context)
    : context_(context),
      home_(Path::standardize(context.homeDirectory)),
      resolvedHome_(PathGate::normalize(context.homeDirectory)),
      applicationSupport_(
          Path::standardize(context.homeDirectory + "/Library/Application Support")),
      // The Trash folder's parent holds the Trash's own bookkeeping beside it; nothing in there
      // is a large file of the user's.
      trashHolder_(PathGate::normalize(Path::deletingLastComponent(context.userTrashFolder()))) {
  // The model-runtime roots stay out of this list, otherwise `isScanRoot` would reject the very
  // root nodes the scanner adds for them.
  for (const LargeFileScanner::Root& root : LargeFileScanner::roots(context)) {
    if (!isModelRuntimeRoot(root.name)) {
      scanRoots_.push_back(PathGate::normalize(root.path));
    }
  }
  // Installed Flatpak applications, container storage and pnpm's home belong to their owners.
  for (const std::string_view name : {"flatpak", "containers", "docker", "pnpm"}) {
    ownedData_.push_back(
        PathGate::normalize(Path::appendingComponent(context.userFolders().data, name)));
  }
}

bool LargeFileRules::shouldSkip(const std::string& path) const {
  if (InstallerPackageScanner::isInstallerPackagePath(path)) {
    return true;
  }
  const std::string lowerName = Text::lowercased(Path::lastComponent(path));
  if (lowerName == "node_modules" || lowerName == ".git") {
    return true;
  }
  const std::string lowerPath = Text::lowercased(path);
  if (std::any_of(skippedPathParts.begin(), skippedPathParts.end(), [&](std::string_view part) {
        return lowerPath.find(part) != std::string::npos;
      })) {
    return true;
  }
  if (lowerName.ends_with(".photoslibrary") ||
      AppDataLocations::isUnderAllowedRoot(path, context_)) {
    return true;
  }
  // Application Support is refused only as a whole, so its children can still be offered. The
  // Trash's parent is refused in both directions, because moving a folder that contains it would
  // take the Trash along: with a holder of /h/a/b, the paths /h/a, /h/a/b and /h/a/b/c are all
  // skipped.
  const std::string resolved = PathGate::normalize(path);
  return resolved == applicationSupport_ || Path::isEqualOrUnder(resolved, trashHolder_) ||
         Path::isStrictlyUnder(trashHolder_, resolved) ||
         std::any_of(ownedData_.begin(), ownedData_.end(),
                     [&](const std::string& root) { return Path::isEqualOrUnder(resolved, root); });
}

bool LargeFileRules::isScanRoot(const std::string& path) const {
  const std::string resolved = PathGate::normalize(path);
  return std::find(scanRoots_.begin(), scanRoots_.end(), resolved) != scanRoots_.end();
}

std::optional<CleanableItem> LargeFileRules::makeItem(const std::string& path, std::uint64_t bytes,
                                                      bool isDirectory, bool isPartial,
                                                      UUIDSource& ids) const {
  // The scan's figures may be out of date by now, so the disk and the gate are asked again. A
  // refused candidate is not replaced by the next smaller one, so the result can hold fewer items
  // than were examined.
  if (!FileSystem::exists(path) || !PathGate::isSafeToTrash(path, std::nullopt, context_)) {
    return std::nullopt;
  }
  const std::string name = Path::lastComponent(path);
  const std::string kind = isDirectory ? "文件夹" : "文件";
  std::string relative = path;
  // The scanner passes normalized paths, which lie under the resolved home when the home is
  // reached through a link, so both spellings are tried. With the home "/home/a" (7 characters),
  // "/home/a/Movies/x.mkv" is cut at 8 and gives "Movies/x.mkv"; a path under neither home is
  // shown in full.
  for (const std::string* home : {&home_, &resolvedHome_}) {
    if (Path::isStrictlyUnder(path, *home)) {
      relative = path.substr(home->size() + 1);
      break;
    }
  }
  const std::string parent = Path::deletingLastComponent(path);
  CleanableItem::Parameters parameters{
      .id = ids.next().uuidString(),
      .name = name,
      .path = path,
      .bytes = bytes,
      .category = CleanupCategory::largeAppData,
      .appName = Path::lastComponent(parent),
      .displayTitle = name + " · " + kind,
      .whatIsIt = "按体积发现的大" + kind + "（≥约 100MB）。" + relative,
      .ifCleaned = std::string(ifCleanedText),
      .risk = CleanupRisk::caution,
      .parentPath = parent,
      .extraPaths = {},
      .sizeIsLowerBound = isPartial,
      .isDirectory = isDirectory,
  };
  return CleanableItem::make(std::move(parameters), context_);
}

}  // namespace corvane::Detail
