/*
 * Decides ownership by comparing fully resolved paths with the program roots of a tool. The roots
 * are computed anew from disk in each check of an agent or a link, so evidence that went stale
 * since the inventory removes its root at once. A program path that yields no root just drops out,
 * and with no roots left both checks refuse. Agents must also pass tests of folder, file, label
 * and program before the roots are consulted.
 */
#include <algorithm>
#include <optional>
#include <unistd.h>

#include <sys/stat.h>

#include <CleanupKit/CliTools/CliAgentDefinition.hpp>
#include <CleanupKit/CliTools/CliOwnershipBoundary.hpp>
#include <CleanupKit/CliTools/CliToolEnvironment.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane::CliOwnershipBoundary {
namespace {

using UninstallFileBoundary::Failure;
using UninstallFileBoundary::Outcome;
using UninstallFileBoundary::Snapshot;

Failure ownerChanged(const CliLaunchAgentInfo& agent) {
  return Failure{std::string(agentOwnerChanged), agent.plistPath, std::nullopt, std::nullopt};
}

// lstat says the path is a symbolic link; an unreadable path is no link.
bool isLink(std::string_view path) {
  const std::string text(path);
  struct stat status {};
  return ::lstat(text.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

std::optional<std::string> rootOf(std::string_view programPath, const CliTool& tool,
                                  const std::vector<std::string>& bins, std::string_view home) {
  // The evidence map is keyed by standardized paths, so the lookup below finds an entry only after
  // the same standardizing.
  const std::string standardized = Path::standardizingPath(programPath, home);
  // If a shared folder became a root, every command inside it would pass as this tool's.
  if (std::ranges::find(bins, standardized) != bins.end()) {
    return std::nullopt;
  }
  const auto evidence = tool.manualEntryEvidence.find(standardized);
  const bool hasEvidence = evidence != tool.manualEntryEvidence.end();
  // Stale evidence rules the path out wherever it lies, before its location is looked at. A path
  // without evidence goes on to the location tests.
  if (hasEvidence && !evidence->second.stillMatches()) {
    return std::nullopt;
  }
  if (std::ranges::any_of(
          bins, [&](const std::string& bin) { return Path::isStrictlyUnder(standardized, bin); })) {
    // A command entry in a shared folder counts only on evidence, and only as a file: links
    // there are judged by `validateShim`.
    if (!hasEvidence || evidence->second.source.item.kind != S_IFREG) {
      return std::nullopt;
    }
    return evidence->second.resolvedPath;
  }
  // Resolving a link here would turn whatever it points to into a root of the tool.
  if (isLink(programPath)) {
    return std::nullopt;
  }
  return PathGate::normalize(programPath);
}

// The extension of the last path component ("" for ".plist" itself).
std::string pathExtension(std::string_view path) {
  const std::string name = Path::lastComponent(path);
  const std::size_t dot = name.rfind('.');
  // With the last dot deciding, "com.example.agent.plist" gives "plist"; a name without a dot
  // gives the empty text.
  return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot + 1);
}

}  // namespace

std::vector<std::string> binRoots(std::string_view home) {
  // Both folders are standardized against the same home as the program paths, because they are
  // compared as text.
  return {Path::standardizingPath(Path::appendingComponent(home, ".local/bin"), home),
          Path::standardizingPath(Path::appendingComponent(home, "bin"), home)};
}

std::vector<std::string> programRoots(const CliTool& tool, std::string_view home) {
  const std::vector<std::string> bins = binRoots(home);
  std::vector<std::string> roots;
  for (const std::string& programPath : tool.programPaths) {
    if (std::optional<std::string> root = rootOf(programPath, tool, bins, home)) {
      roots.push_back(std::move(*root));
    }
  }
  return roots;
}

Outcome<Snapshot> validateAgent(const CliLaunchAgentInfo& agent, const CliTool& tool,
                                std::string_view home, const PlatformContext& context) {
  // Only the parent folder is resolved through links, on both sides of the comparison, so a home
  // folder reached through a link still matches. The file itself is not resolved, which leaves a
  // linked agent file to be refused by the kind test below. The parent must be equal, so a file in
  // a subfolder is refused too.
  const std::string path = Path::standardize(agent.plistPath);
  const std::string parent = FileSystem::resolvingSymlinks(Path::deletingLastComponent(path));
  const std::string extension = pathExtension(path);
  const bool isPropertyList =
      parent == FileSystem::resolvingSymlinks(CliToolEnvironment::launchAgentsFolder(home));
  const bool isUnit =
      !isPropertyList &&
      parent == FileSystem::resolvingSymlinks(CliToolEnvironment::systemdUserFolder(context, home));
  if (!(isPropertyList && extension == CliAgentDefinition::propertyListExtension) &&
      !(isUnit && extension == CliAgentDefinition::systemdUnitExtension)) {
    return Unexpected(ownerChanged(agent));
  }
  // Taken before the definition is read and validated again after the match, so the content being
  // judged lies between two looks at the same file.
  Outcome<Snapshot> snapshot = UninstallFileBoundary::snapshot(agent.plistPath);
  if (!snapshot) {
    return Unexpected(snapshot.error());
  }
  if (snapshot->item.kind != S_IFREG || snapshot->item.owner != ::getuid()) {
    return Unexpected(ownerChanged(agent));
  }
  const std::optional<CliAgentDefinition> definition = CliAgentDefinition::read(path, home);
  if (!definition) {
    return Unexpected(ownerChanged(agent));
  }
  // A property list carries its label inside the file, a unit takes it from the file name. A
  // missing label is an empty optional, which compares unequal to the agent's label and so
  // refuses.
  const std::optional<std::string> label =
      isPropertyList ? definition->label : CliAgentDefinition::unitLabel(path);
  if (label != agent.label) {
    return Unexpected(ownerChanged(agent));
  }
  const std::optional<std::string> program = definition->firstProgram();
  // A relative program would depend on a search path or working folder, so it cannot be tied to a
  // root.
  if (!program || !program->starts_with('/')) {
    return Unexpected(ownerChanged(agent));
  }
  const std::vector<std::string> roots = programRoots(tool, home);
  // One candidate under one root is enough. With the root "/home/a/.codex", a candidate resolving
  // to "/home/a/.codex/bin/run" matches, and the file is validated once more before its snapshot
  // is handed out.
  for (const std::string& candidate : definition->programCandidates()) {
    const std::string resolved = PathGate::normalize(candidate);
    for (const std::string& root : roots) {
      if (Path::isEqualOrUnder(resolved, root)) {
        if (!UninstallFileBoundary::validate(*snapshot)) {
          return Unexpected(ownerChanged(agent));
        }
        return snapshot;
      }
    }
  }
  return Unexpected(ownerChanged(agent));
}

bool validateShim(std::string_view shim, const CliTool& tool, std::string_view home) {
  // A plain file is refused here even when it is the tool's own program; such entries count
  // through their evidence in `programRoots`.
  if (!isLink(shim)) {
    return false;
  }
  const std::string target = PathGate::normalize(shim);
  return std::ranges::any_of(programRoots(tool, home), [&](const std::string& root) {
    return Path::isEqualOrUnder(target, root);
  });
}

}  // namespace corvane::CliOwnershipBoundary
