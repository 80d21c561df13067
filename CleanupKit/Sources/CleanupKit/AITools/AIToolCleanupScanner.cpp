/*
 * Builds the fixed lists of folders in which the AI tools keep caches and installed versions, and
 * tells whether a path runs through real folders only. The lists are made from the home and config
 * folders and say where to look, not what exists; only the config folder's applications are probed
 * on disk. The link test stands apart from the lists: the executor uses it when it revalidates a
 * resource and when it puts one back.
 */
#include <sys/stat.h>

#include <CleanupKit/AITools/AIToolCleanupScanner.hpp>
#include <CleanupKit/AITools/Detail/AIToolScanSteps.hpp>
#include <CleanupKit/Detail/PathChecks.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane::AIToolCleanupScanner {
namespace {

constexpr std::string_view separator = Detail::titleSeparator;

}  // namespace

std::vector<CacheTarget> cacheTargets(const UserFolders& folders) {
  const std::string base = folders.home + "/";
  std::vector<CacheTarget> targets;
  // Adds the target unseen, so a path in the result may not exist.
  const auto add = [&](AITool tool, const std::string& relative, std::string name) {
    targets.push_back(CacheTarget{tool, base + relative, std::move(name)});
  };
  // Linux keeps an Electron application's data in the XDG config folder; a folder of an
  // application that was never run there adds nothing.
  const auto addOnLinux = [&](AITool tool, const std::string& folder, const std::string& cache,
                              std::string name) {
    // The probe looks at the application's folder, not at the cache inside it, so an existing
    // application adds its targets even when a given cache is missing.
    const std::string application = Path::appendingComponent(folders.config, folder);
    struct stat status {};
    if (::lstat(application.c_str(), &status) == 0) {
      targets.push_back(
          CacheTarget{tool, Path::appendingComponent(application, cache), std::move(name)});
    }
  };
  const std::vector<std::string> browserCaches = {"Cache", "Code Cache", "GPUCache",
                                                  "DawnGraphiteCache", "DawnWebGPUCache"};

  // Three profiles with two caches each give six targets, for instance
  // Library/Caches/Codex/Default/Code Cache.
  for (const std::string profile :
       {"Default", "Default/Partitions/codex-browser-app", "codex-browser-app"}) {
    for (const std::string cache : {"Cache", "Code Cache"}) {
      add(AITool::codex, "Library/Caches/Codex/" + profile + "/" + cache,
          "Codex" + std::string(separator) + profile + std::string(separator) + cache);
    }
  }
  const std::vector<std::pair<AITool, std::string>> electronApps = {
      {AITool::cursor, "Cursor"},
      {AITool::claude, "Claude"},
      {AITool::antigravity, "Antigravity"},
      {AITool::lmstudio, "LM Studio"}};
  // The folder and the title come from different sources: Claude's data lies in a folder named
  // "Claude", while its title starts with the display name "Claude Code".
  for (const auto& [tool, folder] : electronApps) {
    for (const std::string& cache : browserCaches) {
      add(tool, "Library/Application Support/" + folder + "/" + cache,
          std::string(name(tool)) + std::string(separator) + cache);
    }
    for (const std::string& cache : browserCaches) {
      addOnLinux(tool, folder, cache, std::string(name(tool)) + std::string(separator) + cache);
    }
  }
  // These two caches belong to Cursor alone, so they stay out of the list shared by the Electron
  // applications.
  for (const std::string cache : {"CachedData", "CachedExtensionVSIXs"}) {
    add(AITool::cursor, "Library/Application Support/Cursor/" + cache,
        "Cursor" + std::string(separator) + cache);
  }
  for (const std::string cache : {"CachedData", "CachedExtensionVSIXs"}) {
    addOnLinux(AITool::cursor, "Cursor", cache, "Cursor" + std::string(separator) + cache);
  }
  // This browser profile lies below .gemini but is attributed to Antigravity, so it is
  // Antigravity's activity that matters for it.
  for (const std::string& cache : browserCaches) {
    add(AITool::antigravity, ".gemini/antigravity-browser-profile/Default/" + cache,
        "Antigravity" + std::string(separator) + cache);
  }
  add(AITool::opencode, ".cache/opencode", "OpenCode cache");
  add(AITool::gemini, ".cache/gemini", "Gemini cache");
  add(AITool::kimi, ".cache/kimi", "Kimi cache");
  // Titles may repeat, as here and for the Ollama caches; the path is what tells such targets
  // apart.
  add(AITool::kimi, "Library/Caches/kimi", "Kimi cache");
  add(AITool::ollama, ".ollama/logs", "Ollama logs");
  add(AITool::ollama, "Library/Caches/ollama", "Ollama cache");
  add(AITool::ollama, "Library/Caches/com.electron.ollama", "Ollama cache");
  add(AITool::lmstudio, ".lmstudio/server-logs", "LM Studio server logs");
  return targets;
}

std::vector<CacheTarget> cacheTargets(std::string_view home) {
  UserFolders folders = UserFolders::defaultsFor(home);
  // Puts back the caller's own spelling of the home, so that targets below it start with exactly
  // that text; the other folders keep their defaults.
  folders.home = std::string(home);
  return cacheTargets(folders);
}

// Pairs each tool's folder of versions with the path of its command in .local/bin. Nothing is read
// from disk.
std::vector<VersionTarget> versionTargets(std::string_view home) {
  const std::string base(home);
  return {{AITool::claude, base + "/.local/share/claude/versions", base + "/.local/bin/claude"},
          {AITool::cursor, base + "/.local/share/cursor-agent/versions",
           base + "/.local/bin/cursor-agent"},
          {AITool::copilot, base + "/.copilot/pkg/universal", base + "/.local/bin/copilot"}};
}

std::string physicalPath(std::string_view path) {
  return Path::standardize(path);
}

bool isPhysical(std::string_view path) {
  if (!corvane::Detail::isConfinedAbsolutePath(path)) {
    return false;
  }
  const std::string physical = physicalPath(path);
  std::string prefix;
  // Checks each prefix in turn, /a and then /a/b, because lstat refuses to follow only the last
  // component: a single call on the full path would miss a link higher up. A component that is
  // missing or cannot be read also answers false, so the path must exist.
  for (const std::string_view component : corvane::Detail::literalComponents(physical)) {
    prefix += "/";
    prefix += component;
    struct stat status {};
    if (::lstat(prefix.c_str(), &status) != 0 || S_ISLNK(status.st_mode)) {
      return false;
    }
  }
  return true;
}

}  // namespace corvane::AIToolCleanupScanner
