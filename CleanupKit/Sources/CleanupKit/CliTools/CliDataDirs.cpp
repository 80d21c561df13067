/*
 * Matches a fixed table of known data folders against the working collection of tools, one row at
 * a time. A row whose folder exists yields one folder record, which is copied into each tool that
 * owns it; owners are found by comparing the row's keys with a tool's package id or with its
 * joined text. When no tool owns the folder, a new tool is built from it and stored in the same
 * collection, so a later row can be claimed by that new tool.
 */
#include <algorithm>

#include <CleanupKit/CliTools/CliDataDirs.hpp>
#include <CleanupKit/CliTools/CliToolNaming.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane::CliToolInventory {
namespace {

bool owns(const MutableTool& tool, const DataDirFingerprint& row) {
  if (tool.standaloneKey) {
    const std::string packageId = Text::lowercased(tool.packageId);
    return std::ranges::any_of(
        row.keys, [&](std::string_view key) { return Text::lowercased(key) == packageId; });
  }
  // A key may sit inside a longer word here: the key "grok" also matches a command named "mygrok".
  // A standalone tool gets no such leeway, as its whole package id must equal a key.
  const std::string text = toolText(tool);
  return std::ranges::any_of(row.keys, [&](std::string_view key) {
    return text.find(Text::lowercased(key)) != std::string::npos;
  });
}

MutableTool orphanDataTool(const DataDirFingerprint& row, const CliDataDir& folder) {
  const std::string name = Path::lastComponent(row.relativePath);
  MutableTool tool;
  tool.id = "data:" + std::string(row.relativePath);
  tool.displayName = friendlyName(name.starts_with('.') ? name.substr(1) : name);
  tool.channel = CliToolChannel::manual;
  tool.packageId = name;
  tool.dataDirs = {folder};
  tool.detail = folder.path;
  return tool;
}

}  // namespace

const std::vector<DataDirFingerprint>& dataDirFingerprints() {
  static const std::vector<DataDirFingerprint> table = {
      {{"openclaw"}, ".openclaw", "agent data"},
      {{"@openai/codex", "codex"}, ".codex", "sessions / auth"},
      {{"@anthropic-ai/claude-code", "claude-code", "claude"}, ".claude", "sessions / settings"},
      {{"kimi-cli", "kimi"}, ".kimi", "sessions"},
      {{"kimi-cli", "kimi"}, ".kimi-code", "sessions / settings"},
      {{"opencode"}, ".local/share/opencode", "sessions / settings"},
      {{"opencode"}, ".config/opencode", "config"},
      {{"@google/gemini-cli", "gemini-cli", "gemini"}, ".gemini", "config"},
      {{"aider"}, ".aider", "config"},
      {{"grok", "grok-cli", "xai"}, ".grok", "auth / sessions / downloads"},
      {{"hermes"}, ".hermes", "gateway / sessions"},
  };
  return table;
}

std::string toolText(const CliTool& tool) {
  std::string text = tool.packageId + " " + tool.displayName + " ";
  for (std::size_t index = 0; index < tool.bins.size(); ++index) {
    if (index > 0) {
      text += ' ';
    }
    text += tool.bins[index];
  }
  return Text::lowercased(text);
}

void attachDataDirs(ToolMap& tools, bool computeSize, std::string_view home,
                    const CancellationCheck& isCancelled) {
  for (const DataDirFingerprint& row : dataDirFingerprints()) {
    const std::string path = Path::appendingComponent(home, row.relativePath);
    if (!FileSystem::exists(path)) {
      continue;
    }
    const CliDataDir folder{path, computeSize ? measuredSize(path, isCancelled) : 0,
                            std::string(row.riskNote)};
    bool claimed = false;
    for (auto& [key, tool] : tools) {
      if (!owns(tool, row)) {
        continue;
      }
      claimed = true;
      if (std::ranges::none_of(tool.dataDirs,
                               [&](const CliDataDir& held) { return held.path == path; })) {
        tool.dataDirs.push_back(folder);
      }
    }
    // The insert waits until the loop over `tools` is done, so the map does not change while it is
    // being walked. With both kimi folders present and unclaimed, the first row stores
    // "data:.kimi" with package id ".kimi"; the next row finds its key "kimi" in that tool's text
    // and adds ".kimi-code" to it.
    if (!claimed) {
      MutableTool orphan = orphanDataTool(row, folder);
      // Copied first, because the next line moves the orphan away, id included.
      std::string key = orphan.id;
      tools.insert_or_assign(std::move(key), std::move(orphan));
    }
  }
}

}  // namespace corvane::CliToolInventory
