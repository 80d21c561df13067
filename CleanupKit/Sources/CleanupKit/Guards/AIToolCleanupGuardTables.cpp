// What the AI tool guard knows about each tool: the folders it keeps data in and how its running
// programs are recognised.
#include <algorithm>
#include <array>

#include <CleanupKit/AITools/AIToolCleanupScanner.hpp>
#include <CleanupKit/Guards/AIToolCleanupGuard.hpp>
#include <CleanupKit/Guards/Detail/AIToolRoots.hpp>
#include <CleanupKit/Guards/Detail/GuardPaths.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <CleanupKit/PathRules/PathResolutionMemo.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane {
namespace {

// One tool's entry in the table below. The folder lists feed `aiToolRoots`, which turns them into
// absolute paths; the other three feed `matches`, which recognises a running program. An empty
// list is allowed and simply adds nothing.
struct ToolKnowledge {
  // Folders below the home folder.
  std::vector<std::string_view> roots;
  // The desktop application's folders on Linux: in the XDG config folder (its Application
  // Support folder) and in the XDG cache folder (its Caches folders).
  std::vector<std::string_view> linuxConfigFolders;
  std::vector<std::string_view> linuxCacheFolders;
  // Lower case throughout.
  std::vector<std::string_view> bundleIdentifiers;
  // Compared whole with the last path component of each whitespace-separated piece of a command,
  // so a name containing a space could never match here and belongs in `commandFragments`.
  std::vector<std::string_view> processNames;
  // Searched for anywhere in the lowered command line, so spaces are allowed. "/Applications/LM
  // Studio.app/Contents/MacOS/LM Studio" splits into pieces ending in "lm", "lm" and "studio",
  // none of them a process name, yet it contains "lm studio.app/".
  std::vector<std::string_view> commandFragments;
};

// Entries are found by position: the enumerator's value is the index, unchecked. A tool added to
// or moved within `AITool` needs its entry added or moved here as well. An entry left out at the
// end would be filled with empty lists, and its tool would then match no program.
const ToolKnowledge& knowledgeOf(AITool tool) {
  static const std::array<ToolKnowledge, 10> tools = {{
      {{".codex", "Library/Application Support/Codex", "Library/Caches/Codex",
        "Library/Caches/com.openai.codex"},
       {"Codex"},
       {"Codex", "com.openai.codex"},
       {"com.openai.codex"},
       {"codex", "codex-app-server"},
       {"codex.app/", "/@openai/codex/", "/.codex/", "/codex/bin/"}},
      {{".claude", ".local/share/claude", "Library/Application Support/Claude",
        "Library/Caches/Claude", "Library/Caches/com.anthropic.claude"},
       {"Claude"},
       {"Claude", "com.anthropic.claude"},
       {"com.anthropic.claude"},
       {"claude", "claude-code"},
       {"claude.app/", "/@anthropic-ai/claude-code/", "/.local/share/claude/versions/"}},
      {{".cursor", ".cursor-agent", ".local/share/cursor-agent",
        "Library/Application Support/Cursor", "Library/Caches/Cursor",
        "Library/Caches/com.todesktop.cursor"},
       {"Cursor"},
       {"Cursor", "com.todesktop.cursor"},
       {"com.todesktop.cursor"},
       {"cursor", "cursor-agent"},
       {"cursor.app/", "/.local/share/cursor-agent/versions/"}},
      {{".copilot"}, {}, {}, {}, {"copilot"}, {"/github-copilot/", "/.copilot/pkg/"}},
      {{"Library/Application Support/Antigravity", ".gemini/antigravity-browser-profile",
        "Library/Caches/Antigravity", "Library/Caches/com.google.antigravity"},
       {"Antigravity"},
       {"Antigravity", "com.google.antigravity"},
       {"com.google.antigravity"},
       {"antigravity"},
       {"antigravity.app/", "antigravity-browser-profile"}},
      {{".local/share/opencode", ".config/opencode"}, {}, {}, {}, {"opencode"}, {"/opencode/bin/"}},
      {{".kimi", ".kimi-code", "Library/Application Support/kimi",
        "Library/Application Support/kimi-desktop"},
       {"kimi", "kimi-desktop"},
       {},
       {"com.moonshot.kimi"},
       {"kimi", "kimi-code"},
       {"/kimi-cli/", "/kimi-code/"}},
      {{".gemini"},
       {},
       {},
       {},
       {"gemini"},
       {"/@google/gemini-cli/", "antigravity-browser-profile"}},
      {{".ollama", "Library/WebKit/com.electron.ollama",
        "Library/Saved Application State/com.electron.ollama.savedState"},
       {},
       {},
       {"com.electron.ollama"},
       {"ollama"},
       {"ollama.app/", "/ollama serve"}},
      {{".lmstudio", "Library/Application Support/LM Studio", "Library/Caches/LM Studio",
        "Library/Caches/ai.elementlabs.lmstudio"},
       {"LM Studio"},
       {"LM Studio", "ai.elementlabs.lmstudio"},
       {"ai.elementlabs.lmstudio", "com.lmstudio.app"},
       {"lms", "lmstudio"},
       {"lm studio.app/", "/lmstudio/"}},
  }};
  return tools[static_cast<std::size_t>(tool)];
}

bool contains(const std::vector<std::string_view>& list, std::string_view text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

bool isWhitespace(char character) {
  return character == ' ' || (character >= '\t' && character <= '\r');
}

}  // namespace

std::vector<AITool> AIToolCleanupGuard::affectedTools(std::string_view path,
                                                      std::string_view home) {
  return affectedTools(path, UserFolders::defaultsFor(home));
}

UserFolders AIToolCleanupGuard::physicalFolders(const UserFolders& folders) {
  UserFolders physical = folders;
  for (std::string* folder : {&physical.home, &physical.data, &physical.config, &physical.cache}) {
    *folder = AIToolCleanupScanner::physicalPath(PathGate::normalize(*folder));
  }
  return physical;
}

// The key must hold every folder the builder reads, or users with different folders would share
// one table. The default folders need no part in it because they follow from the home. The key
// uses the folders as given; links are resolved only when the table is built.
std::shared_ptr<const Detail::AIToolRoots> Detail::aiToolRoots(const UserFolders& folders) {
  const std::string key = PathResolutionMemo::preparedKey(
      "ai-tool-roots", {folders.home, folders.data, folders.config, folders.cache});
  return PathResolutionMemo::prepared<AIToolRoots>(key, [&] {
    const UserFolders physical = AIToolCleanupGuard::physicalFolders(folders);
    // The defaults count beside the user's own folders because an application may have written
    // there before or without the XDG setting. With the cache at "/data/cache", Codex gets both
    // "/data/cache/Codex" and the "Codex" folder in the home's default cache. Where the two are
    // the same the root is entered twice, which changes no answer.
    const UserFolders physicalDefaults =
        AIToolCleanupGuard::physicalFolders(UserFolders::defaultsFor(folders.home));
    AIToolRoots table;
    for (const AITool tool : allCases<AITool>()) {
      const ToolKnowledge& knowledge = knowledgeOf(tool);
      for (const std::string_view root : knowledge.roots) {
        table.roots.emplace_back(tool, physical.home + "/" + std::string(root));
      }
      for (const UserFolders* owner : {&physical, &physicalDefaults}) {
        for (const std::string_view folder : knowledge.linuxConfigFolders) {
          table.roots.emplace_back(tool, Path::appendingComponent(owner->config, folder));
        }
        for (const std::string_view folder : knowledge.linuxCacheFolders) {
          table.roots.emplace_back(tool, Path::appendingComponent(owner->cache, folder));
        }
      }
    }
    // Cache targets become roots too, so a path in one concerns its tool even if no folder listed
    // above covers it. The path is copied into `cacheTargets` first and moved into `roots` second;
    // the other way round would copy a moved-from string.
    for (AIToolCleanupScanner::CacheTarget& target : AIToolCleanupScanner::cacheTargets(physical)) {
      table.cacheTargets.push_back(target.path);
      table.roots.emplace_back(target.tool, std::move(target.path));
    }
    return table;
  });
}

// Compares two forms of the path with roots that are already physical. Overlap works in both
// directions, so a parent folder concerns every tool that keeps data below it.
// ".gemini/antigravity-browser-profile" in the home concerns both Antigravity, which lists it, and
// Gemini, which lists ".gemini".
std::vector<AITool> AIToolCleanupGuard::affectedTools(std::string_view path,
                                                      const UserFolders& folders) {
  const std::string physical = AIToolCleanupScanner::physicalPath(path);
  const std::string resolved = AIToolCleanupScanner::physicalPath(PathGate::normalize(path));
  const std::shared_ptr<const Detail::AIToolRoots> table = Detail::aiToolRoots(folders);
  // One pass over the roots serves every tool; the answer keeps the tools' declared order.
  std::array<bool, allCases<AITool>().size()> overlaps{};
  // Usually both forms are equal, and the second comparison for each root can then be left out.
  const bool resolvedDiffers = resolved != physical;
  for (const auto& [tool, root] : table->roots) {
    bool& found = overlaps[static_cast<std::size_t>(tool)];
    // Once a tool is found, the short circuit skips the path comparisons for its remaining roots.
    found = found || Detail::pathsOverlap(physical, root) ||
            (resolvedDiffers && Detail::pathsOverlap(resolved, root));
  }
  std::vector<AITool> affected;
  for (const AITool tool : allCases<AITool>()) {
    if (overlaps[static_cast<std::size_t>(tool)]) {
      affected.push_back(tool);
    }
  }
  return affected;
}

// Tries the cheapest evidence first and stops at the first hit. A program without a bundle
// identifier is judged by its command alone.
bool AIToolCleanupGuard::matches(AITool tool, const std::optional<std::string>& bundleID,
                                 std::string_view command) {
  const ToolKnowledge& knowledge = knowledgeOf(tool);
  if (bundleID && contains(knowledge.bundleIdentifiers, Text::lowercased(*bundleID))) {
    return true;
  }
  const std::string lowered = Text::lowercased(command);
  std::size_t start = 0;
  // Arguments count as well as the program, which finds tools started through an interpreter:
  // "node /usr/local/bin/gemini" gives the pieces "node" and "/usr/local/bin/gemini", and the last
  // component of the second is "gemini".
  while (start < lowered.size()) {
    while (start < lowered.size() && isWhitespace(lowered[start])) {
      ++start;
    }
    std::size_t end = start;
    while (end < lowered.size() && !isWhitespace(lowered[end])) {
      ++end;
    }
    // Trailing whitespace leaves an empty piece at the end, which is skipped.
    if (end > start &&
        contains(knowledge.processNames, Path::lastComponent(lowered.substr(start, end - start)))) {
      return true;
    }
    start = end;
  }
  // Catches helpers whose own name says nothing: "/opt/codex/bin/node server.js" has no piece
  // named after the tool but contains "/codex/bin/".
  return std::any_of(
      knowledge.commandFragments.begin(), knowledge.commandFragments.end(),
      [&](std::string_view fragment) { return lowered.find(fragment) != std::string::npos; });
}

}  // namespace corvane
