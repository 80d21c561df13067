/*
 * Builds the tool list from a map that lives for one call. Four discoveries yield records that are
 * merged into the map, two attach passes then work on the filled map, and the records that pass
 * the disk check become the result. The attach passes must therefore follow the discoveries, and
 * sorting comes last.
 */
#include <algorithm>

#include <CleanupKit/CliTools/CliDataDirs.hpp>
#include <CleanupKit/CliTools/CliLaunchAgents.hpp>
#include <CleanupKit/CliTools/CliManualDiscovery.hpp>
#include <CleanupKit/CliTools/CliPackageDiscovery.hpp>
#include <CleanupKit/CliTools/CliToolInventory.hpp>
#include <CleanupKit/CliTools/MutableTool.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane::CliToolInventory {
namespace {

std::vector<CliTool> presentTools(const ToolMap& tools) {
  std::vector<CliTool> present;
  present.reserve(tools.size());
  for (const auto& [key, record] : tools) {
    CliTool tool = record.toCliTool();
    if (isPresentOnDisk(tool)) {
      present.push_back(std::move(tool));
    }
  }
  return present;
}

}  // namespace

// One surviving path of the three kinds is enough, so a tool whose program is gone stays listed
// while a data folder remains. With all three lists empty the answer is false.
bool isPresentOnDisk(const CliTool& tool) {
  const std::string packageId = Text::lowercased(tool.packageId);
  if (packageId == "npm" || packageId == "corepack") {
    return false;
  }
  return std::ranges::any_of(tool.programPaths, FileSystem::exists) ||
         std::ranges::any_of(tool.dataDirs,
                             [](const CliDataDir& dir) { return FileSystem::exists(dir.path); }) ||
         std::ranges::any_of(tool.agents, [](const CliLaunchAgentInfo& agent) {
           return FileSystem::exists(agent.plistPath);
         });
}

// A later key counts only when the earlier ones tie, which gives the consistent ordering that
// sorting needs. A protected tool of 5 GB still follows an unprotected one of 0 bytes.
bool comesBefore(const CliTool& left, const CliTool& right) {
  if (left.isProtected != right.isProtected) {
    return !left.isProtected;
  }
  const std::uint64_t leftTotal = left.totalBytes();
  const std::uint64_t rightTotal = right.totalBytes();
  if (leftTotal != rightTotal) {
    return leftTotal > rightTotal;
  }
  return Text::localizedCaseInsensitiveCompare(left.displayName, right.displayName) < 0;
}

std::vector<CliTool> fetchAll(bool computeSize, const StageHandler& onStage,
                              const BatchHandler& onBatch, const CancellationCheck& isCancelled,
                              const CliToolEnvironment& environment) {
  // Calling an empty std::function throws, so its presence is tested first.
  const auto cancelled = [&] { return isCancelled && isCancelled(); };
  const auto report = [&](std::string_view token) {
    if (onStage) {
      onStage(token);
    }
  };
  ToolMap tools;
  if (cancelled()) {
    return {};
  }
  const std::string& home = environment.context.homeDirectory;
  const std::pair<std::string_view, std::function<std::vector<MutableTool>()>> stages[] = {
      {stageNpm, [&] { return scanNpmGlobals(computeSize, environment, isCancelled); }},
      {stageBrew, [&] { return scanBrew(computeSize, environment, isCancelled); }},
      {stageUv, [&] { return scanUvTools(computeSize, environment, isCancelled); }},
      {stageManual, [&] { return scanVendorHomeCLIs(computeSize, home, isCancelled); }},
  };
  for (const auto& [token, discover] : stages) {
    report(token);
    // The returned vector lives until the loop ends, so its records can be moved into the map.
    for (MutableTool& record : discover()) {
      if (cancelled()) {
        return {};
      }
      merge(std::move(record), tools);
    }
    if (onBatch) {
      // Built from the whole map, so a batch also covers the earlier stages and is not just an
      // increment.
      onBatch(presentTools(tools));
    }
    if (cancelled()) {
      return {};
    }
  }
  report(stageVerify);
  attachLaunchAgents(tools, environment, isCancelled);
  if (cancelled()) {
    return {};
  }
  attachDataDirs(tools, computeSize, home, isCancelled);
  if (cancelled()) {
    return {};
  }
  // Presence is tested afresh, because a path attached after the last batch can make a tool count
  // as present.
  std::vector<CliTool> result = presentTools(tools);
  std::stable_sort(result.begin(), result.end(), comesBefore);
  return result;
}

}  // namespace corvane::CliToolInventory
