// The known tool data folders, the claim tokens of a tool and the proof of absence.
#include <algorithm>
#include <array>
#include <cerrno>

#include <sys/stat.h>

#include <CleanupKit/Apps/Detail/CliDataOrphanRules.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane::OrphanScanner::Detail {
namespace {

// A text shorter than this says nothing about a tool; pieces need one more character.
constexpr std::size_t minimumNameCharacters = 3;
constexpr std::size_t minimumPieceCharacters = 4;

// Length is counted in characters rather than bytes, so non-ASCII names are held to the same
// limit.
void insertPieces(const std::vector<std::string>& pieces, std::set<std::string>& tokens) {
  for (const std::string& piece : pieces) {
    if (Text::characterCount(piece) >= minimumPieceCharacters) {
      tokens.insert(piece);
    }
  }
}

// "@tools/foo-runner" has the base "foo-runner", which is inserted whole. Its pieces give
// "runner", while "foo" is too short. The pieces of the whole text add "@tools/foo".
void insertTokensOf(std::string_view text, std::set<std::string>& tokens) {
  const std::string lowered = Text::lowercased(text);
  if (Text::characterCount(lowered) < minimumNameCharacters) {
    return;
  }
  const std::vector<std::string> slashParts = Text::nonEmptyPieces(lowered, "/");
  // A text made only of slashes has no parts and stands for itself.
  const std::string base = slashParts.empty() ? lowered : slashParts.back();
  if (Text::characterCount(base) >= minimumNameCharacters) {
    tokens.insert(base);
  }
  // The separators differ: dots split only the base, and spaces split only the whole text.
  insertPieces(Text::nonEmptyPieces(base, "-_."), tokens);
  insertPieces(Text::nonEmptyPieces(lowered, " -_"), tokens);
}

// Mount roots of removable and network volumes: a program there may merely be unplugged.
std::vector<std::string> externalVolumeRoots(const PlatformContext& context) {
  static constexpr std::array<std::string_view, 5> roots = {"/Volumes", "/Network", "/media",
                                                            "/mnt", "/run/media"};
  std::vector<std::string> result(roots.begin(), roots.end());
  // Under a system root both forms are kept, giving ten entries, so a path is recognised with or
  // without that root.
  if (!context.systemRoot.empty()) {
    for (const std::string_view root : roots) {
      result.push_back(context.systemPath(root));
    }
  }
  return result;
}

}  // namespace

const std::vector<CliDataFingerprint>& cliDataFingerprints() {
  static const std::vector<CliDataFingerprint> fingerprints = {
      {{"openclaw"}, ".openclaw", "OpenClaw"}, {{"codex"}, ".codex", "Codex"},
      {{"claude"}, ".claude", "Claude Code"},  {{"kimi"}, ".kimi", "Kimi CLI"},
      {{"gemini"}, ".gemini", "Gemini CLI"},   {{"aider"}, ".aider", "Aider"},
      {{"grok"}, ".grok", "Grok CLI"},
  };
  return fingerprints;
}

std::set<std::string> ownershipTokens(const CliTool& tool) {
  std::set<std::string> tokens;
  insertTokensOf(tool.packageId, tokens);
  insertTokensOf(tool.displayName, tokens);
  for (const std::string& bin : tool.bins) {
    insertTokensOf(bin, tokens);
  }
  return tokens;
}

std::set<std::string> activeCLIOwnershipTokens(const std::vector<CliTool>& tools,
                                               std::string_view home) {
  std::set<std::string> tokens;
  for (const CliTool& tool : tools) {
    // One surviving program is enough. A tool with no recorded program paths counts as not present
    // and claims nothing.
    const bool isPresent =
        std::any_of(tool.programPaths.begin(), tool.programPaths.end(),
                    [](const std::string& program) { return FileSystem::exists(program); });
    if (isPresent) {
      tokens.merge(ownershipTokens(tool));
    }
  }
  const std::string support = std::string(home) + "/Library/Application Support";
  // Checked apart from `tools`, so the claim holds even when no such command-line tool is listed.
  if (FileSystem::exists(support + "/kimi-desktop") || FileSystem::exists(support + "/kimi")) {
    tokens.insert("kimi");
  }
  return tokens;
}

bool isProvablyAbsent(std::string_view path, const PlatformContext& context) {
  // These tests must precede `lstat`. A NUL would cut the C string short and test another path,
  // and a program on an unplugged volume, such as "/Volumes/Tools/bin/foo", would also fail with
  // ENOENT. A path that changes when standardized or resolved is refused.
  if (!path.starts_with('/') || path.find('\0') != std::string_view::npos ||
      PathGate::isUnderComponentPrefixes(path, externalVolumeRoots(context)) ||
      Path::standardize(path) != path || PathGate::normalize(path) != path) {
    return false;
  }
  struct stat status {};
  // A dangling link still counts as present, since `lstat` looks at the link itself.
  if (::lstat(std::string(path).c_str(), &status) == 0) {
    return false;
  }
  // `errno` belongs to the call just above, so no other call may be placed between them.
  return errno == ENOENT;
}

}  // namespace corvane::OrphanScanner::Detail
