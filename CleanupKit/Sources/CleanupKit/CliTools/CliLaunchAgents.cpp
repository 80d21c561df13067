/*
 * Collects launch agent files from two folders, pairs each with its running state and hands it to
 * at most one tool. The files are read first and the running labels fetched once after that, since
 * each agent record needs its running flag before it is attached. A matched agent is appended to
 * its tool. An unmatched one may be turned into a new tool and merged into the same map, where it
 * takes part in matching the files that follow.
 */
#include <algorithm>
#include <vector>

#include <CleanupKit/CliTools/CliAgentDefinition.hpp>
#include <CleanupKit/CliTools/CliDataDirs.hpp>
#include <CleanupKit/CliTools/CliLaunchAgents.hpp>
#include <CleanupKit/CliTools/CliOwnershipBoundary.hpp>
#include <CleanupKit/CliTools/CliToolNaming.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane::CliToolInventory {
namespace {

// One agent file as read.
struct AgentFile {
  std::string label;
  std::string path;
  CliAgentDefinition definition;
};

// Gives nothing when the folder cannot be listed, and an empty list when it can be listed but
// holds no readable agent. The caller gives up early only when both folders give nothing.
std::optional<std::vector<AgentFile>> agentFilesIn(const std::string& folder,
                                                   std::string_view extension,
                                                   std::string_view home) {
  Result<std::vector<std::string>> names = FileSystem::contentsOfDirectory(folder);
  if (!names) {
    return std::nullopt;
  }
  // Directory order is not fixed. Sorting keeps the result repeatable, which matters because an
  // earlier file can create the tool that claims a later one.
  std::sort(names->begin(), names->end());
  const std::string suffix = "." + std::string(extension);
  std::vector<AgentFile> files;
  for (const std::string& name : *names) {
    if (!name.ends_with(suffix)) {
      continue;
    }
    const std::string path = Path::appendingComponent(folder, name);
    std::optional<CliAgentDefinition> definition = CliAgentDefinition::read(path, home);
    if (!definition) {
      continue;
    }
    // Used when the definition carries no label of its own: the file name without its suffix.
    const std::string fileLabel = name.substr(0, name.size() - suffix.size());
    std::string label = definition->label.value_or(fileLabel);
    files.push_back({std::move(label), path, std::move(*definition)});
  }
  return files;
}

MutableTool orphanAgentTool(const AgentFile& file, const CliLaunchAgentInfo& agent) {
  MutableTool tool;
  tool.id = "agent:" + file.label;
  tool.displayName = shortAgentName(file.label);
  tool.channel = CliToolChannel::manual;
  // With the whole label as package id, a later agent whose text holds that label as a separate
  // word is matched to this tool by `matchesAgent`.
  tool.packageId = file.label;
  if (std::optional<std::string> program = file.definition.ownProgram()) {
    tool.programPaths = {std::move(*program)};
  }
  tool.agents = {agent};
  tool.isProtected = isProtected(file.label, tool.displayName);
  tool.detail = file.path;
  return tool;
}

}  // namespace

void attachLaunchAgents(ToolMap& tools, const CliToolEnvironment& environment,
                        const CancellationCheck& isCancelled) {
  const PlatformContext& context = environment.context;
  const std::string& home = context.homeDirectory;
  std::optional<std::vector<AgentFile>> propertyLists =
      agentFilesIn(CliToolEnvironment::launchAgentsFolder(home),
                   CliAgentDefinition::propertyListExtension, home);
  std::optional<std::vector<AgentFile>> units =
      agentFilesIn(CliToolEnvironment::systemdUserFolder(context, home),
                   CliAgentDefinition::systemdUnitExtension, home);
  if (!propertyLists && !units) {
    return;
  }
  std::vector<AgentFile> files = std::move(propertyLists).value_or(std::vector<AgentFile>{});
  if (units) {
    files.insert(files.end(), std::make_move_iterator(units->begin()),
                 std::make_move_iterator(units->end()));
  }
  // With no answer on what runs, every agent counts as running: its data is then never taken
  // for an orphan's, and stopping an agent that was not running does no harm.
  const std::optional<std::set<std::string>> running =
      launchctlRunningLabels(environment, isCancelled);
  for (const AgentFile& file : files) {
    const CliLaunchAgentInfo agent{file.label, file.path,
                                   !running || running->contains(file.label)};
    const std::string hay = agentText(file.label, file.definition.firstProgram(), file.path, home);
    // Rebuilt for each file, since the merge below can add a tool while the loop over the files
    // runs. Once the keys are sorted, the lowest matching key wins when several tools would claim
    // the agent.
    std::vector<std::string> keys;
    keys.reserve(tools.size());
    for (const auto& entry : tools) {
      keys.push_back(entry.first);
    }
    std::sort(keys.begin(), keys.end());
    const auto claimant = std::ranges::find_if(keys, [&](const std::string& key) {
      const MutableTool& tool = tools.at(key);
      if (tool.standaloneKey) {
        return CliOwnershipBoundary::validateAgent(agent, tool.toCliTool(), home, context)
            .hasValue();
      }
      return matchesAgent(hay, toolText(tool), tool.packageId);
    });
    if (claimant != keys.end()) {
      tools.at(*claimant).agents.push_back(agent);
    } else if (shouldSurfaceOrphanAgent(file.label, file.definition.firstProgram())) {
      merge(orphanAgentTool(file, agent), tools);
    }
  }
}

}  // namespace corvane::CliToolInventory
