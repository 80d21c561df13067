// The verification and the scan of command-line tool data leftovers.
#include <algorithm>
#include <set>

#include <CleanupKit/Apps/AppDataMatchers.hpp>
#include <CleanupKit/Apps/CliDataOrphans.hpp>
#include <CleanupKit/Apps/Detail/CliDataOrphanRules.hpp>
#include <CleanupKit/Apps/Detail/OrphanRules.hpp>
#include <CleanupKit/Model/ComposedTitles.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane::OrphanScanner {
namespace {

constexpr std::string_view explanationHead =
    "「软件 → CLI 工具」里卸程序时未勾选的数据/会话目录（如 ";
constexpr std::string_view explanationTail = "）。可能含登录与历史。";
constexpr std::string_view ifCleanedText = "进废纸篓可还原。默认不勾；确认不再需要再清。";
// The desktop application shares the ".kimi" folder with the command-line tool.
constexpr std::string_view kimiKey = "kimi";

CleanableItem makeToolDataItem(std::string name, std::string path, const std::string& appName,
                               std::uint64_t bytes) {
  // Has to be built before the next statement moves `name` away.
  std::string whatIsIt = std::string(explanationHead) + name + std::string(explanationTail);
  return Detail::makeOrphanItem({.name = std::move(name),
                                 .path = std::move(path),
                                 .appName = appName,
                                 .displayTitle = std::string(ComposedTitles::cliDataHead) + appName,
                                 .whatIsIt = std::move(whatIsIt),
                                 .ifCleaned = std::string(ifCleanedText)},
                                bytes);
}

// Only the first program that exists matters: it proves the tool present.
bool hasProgramOnDisk(const CliTool& tool) {
  return std::any_of(tool.programPaths.begin(), tool.programPaths.end(),
                     [](const std::string& program) { return FileSystem::exists(program); });
}

// Both sides are standardised, so different spellings of the same location still match.
bool listsDataFolder(const CliTool& tool, const std::string& standardized) {
  return std::any_of(tool.dataDirs.begin(), tool.dataDirs.end(), [&](const CliDataDir& folder) {
    return Path::standardize(folder.path) == standardized;
  });
}

// A tool that claims the folder, or whose names contain the folder's key: its programs or agents
// could still use the folder even when it does not list it.
bool isRelated(const CliTool& tool, const std::vector<CliTool>& claimants, const std::string& key) {
  // Tools are compared by value, so an entry equal to a claimant counts as one.
  if (std::find(claimants.begin(), claimants.end(), tool) != claimants.end()) {
    return true;
  }
  // The token has to contain the key, not the other way round: for ".codex" the key is "codex",
  // and a tool with the token "codex-cli" is related.
  const std::set<std::string> tokens = Detail::ownershipTokens(tool);
  return std::any_of(tokens.begin(), tokens.end(), [&](const std::string& token) {
    return token.find(key) != std::string::npos;
  });
}

// Runs through a chain of refusals and answers true only at the end. The path must be a known data
// folder that a tool of the inventory lists; then all related tools are collected, and one that
// may still be in use, or one file of theirs not provably gone, is enough to keep the folder.
// Claimants are gathered first because `isRelated` needs them.
bool isVerified(std::string_view path, const std::vector<CliTool>& tools, std::string_view home,
                const PlatformContext& context) {
  if (tools.empty() || !isCLIDataRoot(path, home, context)) {
    return false;
  }
  const std::string standardized = Path::standardize(path);
  // The two forms differ when the path leads through a link; the folder really meant would then
  // lie elsewhere, so it is refused.
  if (PathGate::normalize(path) != standardized) {
    return false;
  }
  std::vector<CliTool> claimants;
  std::copy_if(tools.begin(), tools.end(), std::back_inserter(claimants),
               [&](const CliTool& tool) { return listsDataFolder(tool, standardized); });
  if (claimants.empty()) {
    return false;
  }
  // Drops the leading dot: ".kimi" becomes "kimi". The token comparison and the special case at
  // the end both use this form.
  const std::string key = Text::lowercased(Path::lastComponent(standardized).substr(1));
  std::vector<const CliTool*> related;
  for (const CliTool& tool : tools) {
    if (isRelated(tool, claimants, key)) {
      related.push_back(&tool);
    }
  }
  // A tool that lists no programs counts as in use. It would add nothing to the set of programs
  // checked below, and its absence would seem proven without any evidence.
  const auto isStillInUse = [](const CliTool* tool) {
    return tool->isProtected || tool->programPaths.empty() ||
           std::any_of(tool->agents.begin(), tool->agents.end(),
                       [](const CliLaunchAgentInfo& agent) { return agent.running; });
  };
  if (std::any_of(related.begin(), related.end(), isStillInUse)) {
    return false;
  }
  // Stricter than a failed `exists`: a path that cannot be judged, such as one on an external
  // volume, does not count as absent.
  const auto isAbsent = [&](const std::string& candidate) {
    return Detail::isProvablyAbsent(candidate, context);
  };
  // A set, so that a program listed by several related tools is examined once.
  std::set<std::string> programs;
  for (const CliTool* tool : related) {
    programs.insert(tool->programPaths.begin(), tool->programPaths.end());
  }
  if (!std::all_of(programs.begin(), programs.end(), isAbsent)) {
    return false;
  }
  for (const CliTool* tool : related) {
    for (const CliLaunchAgentInfo& agent : tool->agents) {
      // An agent that is not running can still be loaded again from its file, so the file must be
      // gone as well.
      if (!isAbsent(agent.plistPath)) {
        return false;
      }
    }
  }
  // The desktop application need not appear in the inventory, so its own folders stand in as
  // evidence that it is still used. One of them left behind keeps ".kimi".
  if (key == kimiKey) {
    const std::string support = std::string(home) + "/Library/Application Support";
    return isAbsent(support + "/kimi-desktop") && isAbsent(support + "/kimi");
  }
  return true;
}

// The last checks before an item is offered: still there, verified, accepted by the Trash gate
// and large enough. Answers the size of an offered folder.
std::optional<std::uint64_t> offeredSize(const std::string& path, const std::vector<CliTool>& tools,
                                         std::string_view home, const SizeMeasure& measureSize,
                                         const PlatformContext& context) {
  // The measurement comes last because it may walk a large tree; a folder that fails a check is
  // never measured.
  if (!FileSystem::exists(path) || !isVerified(path, tools, home, context) ||
      !PathGate::isSafeToTrash(path, std::string(home), context)) {
    return std::nullopt;
  }
  const std::uint64_t bytes = measureSize(path);
  // The minimum itself is enough: 65,536 bytes are offered, 65,535 are not.
  return bytes >= minimumOrphanBytes ? std::optional(bytes) : std::nullopt;
}

}  // namespace

SizeMeasure standardSizeMeasure(CancellationCheck isCancelled) {
  // The closure owns the cancellation check and can outlive this call. A cancelled walk reports
  // the bytes counted so far, which may put a large folder below the minimum.
  return [isCancelled = std::move(isCancelled)](const std::string& path) {
    return AppDataMatchers::directorySize(path, AppDataMatchers::standardFileCap, isCancelled);
  };
}

bool isCLIDataRoot(std::string_view path, std::string_view home, const PlatformContext& context) {
  const std::string standardized = Path::standardize(path);
  const std::vector<std::string> roots = PathGate::cliDataAllowPrefixes(std::string(home), context);
  return std::any_of(roots.begin(), roots.end(), [&](const std::string& root) {
    return Path::standardize(root) == standardized;
  });
}

bool isVerifiedCLIDataOrphan(std::string_view path,
                             const std::optional<std::vector<CliTool>>& cliInventory,
                             std::string_view home, const PlatformContext& context) {
  // The inventory is read only when present; an empty one is refused inside `isVerified`.
  return cliInventory && isVerified(path, *cliInventory, home, context);
}

// Two passes share `seen`: first the folders the inventory lists, then the fingerprint table. Both
// put each folder through `offeredSize` with the whole inventory, so a tool other than the one at
// hand can still keep it.
std::vector<CleanableItem> scanCLIDataOrphans(const std::vector<CliTool>& cliInventory,
                                              std::string_view home, const SizeMeasure& measureSize,
                                              const PlatformContext& context) {
  // Calling an empty `std::function` would throw, hence the replacement.
  const SizeMeasure measure = measureSize ? measureSize : standardSizeMeasure();
  std::set<std::string> seen;
  std::vector<CleanableItem> items;
  for (const CliTool& tool : cliInventory) {
    // Spares the full verification: a protected tool, or one with a program on disk, would have
    // its folders refused there anyway.
    if (tool.isProtected || hasProgramOnDisk(tool)) {
      continue;
    }
    for (const CliDataDir& folder : tool.dataDirs) {
      // The location is marked before it is checked, so a refused folder is not tried again for
      // another tool or in the second pass. The verdict does not depend on which tool lists it.
      if (!seen.insert(PathGate::normalize(folder.path)).second) {
        continue;
      }
      if (const auto bytes = offeredSize(folder.path, cliInventory, home, measure, context)) {
        items.push_back(makeToolDataItem(Path::lastComponent(folder.path), folder.path,
                                         tool.displayName, *bytes));
      }
    }
  }
  const std::set<std::string> active = Detail::activeCLIOwnershipTokens(cliInventory, home);
  for (const Detail::CliDataFingerprint& row : Detail::cliDataFingerprints()) {
    const std::string path = Path::appendingComponent(home, row.relative);
    if (!FileSystem::exists(path)) {
      continue;
    }
    // Containment again: the active token "codex-cli" rules out a row with the brand "codex".
    const auto containsBrand = [&](const std::string& token) {
      return std::any_of(row.brands.begin(), row.brands.end(), [&](const std::string& brand) {
        return token.find(brand) != std::string::npos;
      });
    };
    if (std::any_of(active.begin(), active.end(), containsBrand)) {
      continue;
    }
    const std::string normalized = PathGate::normalize(path);
    // A tool with a program on disk owns the location if it lists that folder or if one of its
    // tokens equals a brand exactly.
    const bool isOwnedByPresentTool =
        std::any_of(cliInventory.begin(), cliInventory.end(), [&](const CliTool& tool) {
          if (!hasProgramOnDisk(tool)) {
            return false;
          }
          const std::set<std::string> tokens = Detail::ownershipTokens(tool);
          return std::any_of(tool.dataDirs.begin(), tool.dataDirs.end(),
                             [&](const CliDataDir& folder) {
                               return PathGate::normalize(folder.path) == normalized;
                             }) ||
                 std::any_of(row.brands.begin(), row.brands.end(),
                             [&](const std::string& brand) { return tokens.contains(brand); });
        });
    // Ownership is tested first, so a location that is skipped as owned does not enter `seen`.
    if (isOwnedByPresentTool || !seen.insert(normalized).second) {
      continue;
    }
    if (const auto bytes = offeredSize(path, cliInventory, home, measure, context)) {
      items.push_back(makeToolDataItem(row.relative, path, row.title, *bytes));
    }
  }
  return items;
}

}  // namespace corvane::OrphanScanner
