/*
 * Turns the printed output of brew and uv into tool records. For Homebrew, one listing is followed
 * by a prefix command for each formula that passes the filters. For uv, one listing from the login
 * shell is parsed into tools and commands, and each tool's folder is then looked up separately.
 * Both scans stop with no records when their program is not found, and a printed folder is used
 * only if it starts with a slash.
 */
#include <CleanupKit/CliTools/CliPackageDiscovery.hpp>
#include <CleanupKit/CliTools/CliToolNaming.hpp>
#include <CleanupKit/Detail/OwnershipText.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/KernelText.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane::CliToolInventory {
namespace {

// The name comes from a command's output and is joined onto a folder: it must stay one entry
// directly inside that folder.
bool isSinglePathComponent(std::string_view name) {
  // The explicit length 2 keeps the null character in the search set; built from the bare literal,
  // the view would end before it. A null would cut the path short in system calls, and a slash
  // would let a name such as "../x" leave the folder.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// Fills the fields that both channels share and leaves paths, size, commands and detail to the
// caller. The channel prefix keeps the ids apart when brew and uv both have a package of the same
// name. The display name must be set before the protection test, which reads it.
MutableTool packageRecord(CliToolChannel channel, std::string_view name) {
  MutableTool record;
  record.id = std::string(rawValue(channel)) + ":" + std::string(name);
  record.displayName = friendlyName(name);
  record.channel = channel;
  record.packageId = std::string(name);
  record.isProtected = isProtected(name, record.displayName);
  return record;
}

}  // namespace

std::vector<MutableTool> scanBrew(bool computeSize, const CliToolEnvironment& environment,
                                  const CancellationCheck& isCancelled) {
  const std::optional<std::string> brew = which("brew", environment, isCancelled);
  if (!brew) {
    return {};
  }
  const std::optional<std::string> listing =
      runCapture({*brew, "list", "--formula"}, 20, environment, isCancelled);
  if (!listing) {
    return {};
  }
  std::vector<MutableTool> records;
  for (const std::string_view line : Detail::splitDroppingEmpty(*listing, '\n')) {
    // Filtering comes first because every formula that passes costs a process of its own, with up
    // to 5 seconds of waiting.
    if (isNoisyBrewFormula(line) || !isInterestingBrewFormula(line)) {
      continue;
    }
    const std::string formula(line);
    const std::optional<std::string> output =
        runCapture({*brew, "--prefix", formula}, 5, environment, isCancelled);
    if (!output) {
      continue;
    }
    const std::string prefix = Text::trimmingWhitespaceAndNewlines(*output);
    if (!prefix.starts_with('/')) {
      continue;
    }
    // Homebrew normally answers with a link in its "opt" folder that leads to the versioned
    // folder. Resolving it makes the size, the program path and the detail refer to the real
    // folder.
    const std::string resolved = FileSystem::resolvingSymlinks(prefix);
    MutableTool record = packageRecord(CliToolChannel::brew, formula);
    record.programPaths = {resolved};
    record.programBytes = computeSize ? measuredSize(resolved, isCancelled) : 0;
    // The formula's name serves as its command name; the prefix is not searched for executables.
    record.bins = {formula};
    record.detail = resolved;
    records.push_back(std::move(record));
  }
  return records;
}

// For "black 24.1", "- black", "- blackd", "ruff 0.4", "- ruff" the second heading stores black
// with two commands, and the flush after the loop stores ruff with one.
std::vector<UvToolListing> parseUvToolList(std::string_view output) {
  std::vector<UvToolListing> tools;
  UvToolListing current;
  // Runs at each new heading and once after the last line, without which the final tool would be
  // lost. The reset gives the next tool an empty command list after the move.
  const auto flush = [&] {
    if (!current.name.empty()) {
      tools.push_back(std::move(current));
    }
    current = UvToolListing{};
  };
  for (const std::string_view rawLine : Detail::splitDroppingEmpty(output, '\n')) {
    const std::string_view line = KernelText::trimmed(rawLine);
    if (line.starts_with("- ")) {
      const std::string_view command = KernelText::trimmed(line.substr(2));
      // A command line before the first heading belongs to no tool and is ignored.
      if (!current.name.empty() && !command.empty()) {
        current.commands.emplace_back(command);
      }
    } else if (!line.empty()) {
      flush();
      // Without a space, find returns npos and the whole line becomes the name.
      current.name = std::string(line.substr(0, line.find(' ')));
    }
  }
  flush();
  return tools;
}

std::string uvToolEnvPath(std::string_view name, const CliToolEnvironment& environment,
                          const CancellationCheck& isCancelled) {
  if (!isSinglePathComponent(name)) {
    return {};
  }
  const std::string candidate = Path::appendingComponent(
      Path::appendingComponent(environment.context.homeDirectory, ".local/share/uv/tools"), name);
  // Trying the usual folder first spares a login shell for each tool found there.
  if (FileSystem::exists(candidate)) {
    return candidate;
  }
  const std::optional<std::string> output =
      runLoginShell("uv tool dir 2>/dev/null", 8, environment, isCancelled);
  if (!output) {
    return {};
  }
  const std::string toolsFolder = Text::trimmingWhitespaceAndNewlines(*output);
  if (!toolsFolder.starts_with('/')) {
    return {};
  }
  std::string path = Path::appendingComponent(toolsFolder, name);
  return FileSystem::exists(path) ? path : std::string();
}

std::vector<MutableTool> scanUvTools(bool computeSize, const CliToolEnvironment& environment,
                                     const CancellationCheck& isCancelled) {
  // Only a gate: the path found is not used, and the login shell below looks up uv by itself.
  if (!which("uv", environment, isCancelled)) {
    return {};
  }
  const std::string listing =
      runLoginShell("uv tool list 2>/dev/null", 15, environment, isCancelled).value_or("");
  std::vector<MutableTool> records;
  for (UvToolListing& tool : parseUvToolList(listing)) {
    const std::string folder = uvToolEnvPath(tool.name, environment, isCancelled);
    MutableTool record = packageRecord(CliToolChannel::uv, tool.name);
    // Unlike a formula without a prefix, a tool without a folder still gets a record, just with no
    // program path or measured size.
    if (!folder.empty()) {
      record.programPaths = {folder};
      record.programBytes = computeSize ? measuredSize(folder, isCancelled) : 0;
    }
    record.bins =
        tool.commands.empty() ? std::vector<std::string>{tool.name} : std::move(tool.commands);
    record.detail = folder;
    records.push_back(std::move(record));
  }
  return records;
}

}  // namespace corvane::CliToolInventory
