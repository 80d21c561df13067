// The path gate's tables, verbatim and in their fixed order, built afresh from the home text on
// every call. Absolute entries are looked up under the context's system root.
#include <algorithm>
#include <initializer_list>

#include <CleanupKit/Detail/PathGateRules.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane::Detail {
namespace {

std::vector<std::string> homeEntries(std::string_view home,
                                     std::initializer_list<std::string_view> suffixes) {
  std::vector<std::string> entries;
  entries.reserve(suffixes.size());
  for (const std::string_view suffix : suffixes) {
    entries.push_back(homeEntry(home, suffix));
  }
  return entries;
}

void appendSystemEntries(std::vector<std::string>& entries, const PlatformContext& context,
                         std::initializer_list<std::string_view> absolutePaths) {
  for (const std::string_view absolute : absolutePaths) {
    entries.push_back(context.systemPath(absolute));
  }
}

void append(std::vector<std::string>& entries, const std::vector<std::string>& more) {
  entries.insert(entries.end(), more.begin(), more.end());
}

}  // namespace

std::vector<std::string> concatenated(std::initializer_list<std::vector<std::string>> lists) {
  std::vector<std::string> entries;
  for (const std::vector<std::string>& list : lists) {
    append(entries, list);
  }
  return entries;
}

std::string gateHome(const std::optional<std::string>& home, const PlatformContext& context) {
  return home ? *home : context.homeDirectory;
}

std::string homeEntry(std::string_view home, std::string_view suffix) {
  std::string entry(home);
  entry += suffix;
  return entry;
}

PlatformContext contextForHome(const std::string& home, const PlatformContext& context) {
  PlatformContext judged = context;
  judged.homeDirectory = PathGate::standardizeOnly(home);
  return judged;
}

std::string gateTemporaryDirectory(const std::string& home, const PlatformContext& context) {
  const std::string fallback = context.systemPath("/tmp");
  const std::string temporary = PathGate::standardizeOnly(context.temporaryDirectory);
  if (!temporary.starts_with('/')) {
    return fallback;
  }
  const std::vector<std::string> homes = {
      PathGate::standardizeOnly(home), PathGate::normalize(home),
      PathGate::standardizeOnly(context.homeDirectory), PathGate::normalize(context.homeDirectory)};
  for (const std::string& form : {temporary, PathGate::normalize(temporary)}) {
    const bool holdsAHome = std::any_of(homes.begin(), homes.end(), [&](const std::string& h) {
      return Path::isEqualOrUnder(h, form);
    });
    if (form == "/" || holdsAHome) {
      return fallback;
    }
  }
  return temporary;
}

std::vector<std::string> dockerAllowPrefixes(const std::string& home) {
  return homeEntries(home, {
                               "/Library/Containers/com.docker.docker/Data/cache",
                               "/Library/Containers/com.docker.docker/Data/log",
                               "/Library/Containers/com.docker.docker/Data/tmp",
                               "/Library/Group Containers/group.com.docker/Caches",
                               "/.docker/cli-plugins/.cache",
                               "/.docker/buildx/cache",
                           });
}

std::vector<std::string> aiAllowPrefixes(const std::string& home) {
  return homeEntries(home, {
                               "/.ollama",
                               "/.lmstudio",
                               "/Library/WebKit/com.electron.ollama",
                               "/Library/Saved Application State/com.electron.ollama.savedState",
                           });
}

std::vector<std::string> junkAllowPrefixes(const std::string& home,
                                           const PlatformContext& context) {
  std::vector<std::string> entries =
      homeEntries(home, {"/Library/Caches", "/Library/Logs", "/Library/Developer"});
  // The home's ".Trash" stands for the freedesktop Trash folder of that home.
  entries.push_back(context.userTrashFolder(home));
  append(entries, homeEntries(home, {"/.npm", "/.cache", "/Library/pnpm",
                                     "/Library/Application Support/CrashReporter"}));
  appendSystemEntries(entries, context,
                      {"/Library/Caches", "/Library/Logs", "/private/var/log", "/var/log",
                       "/private/var/tmp", "/var/tmp", "/private/tmp", "/tmp",
                       "/opt/homebrew/Library/Caches", "/usr/local/Homebrew/Library/Caches"});
  entries.push_back(gateTemporaryDirectory(home, context));
  return entries;
}

std::vector<std::string> trashAllowPrefixes(const std::string& home,
                                            const PlatformContext& context) {
  std::vector<std::string> entries = junkAllowPrefixes(home, context);
  append(entries,
         homeEntries(home, {
                               "/Library/Saved Application State",
                               "/Library/HTTPStorages",
                               "/Library/WebKit",
                               "/.docker/cli-plugins/.cache",
                               "/.docker/buildx/cache",
                               "/Library/WebKit/com.electron.ollama",
                               "/Library/Saved Application State/com.electron.ollama.savedState",
                               "/Library/Containers/com.docker.docker/Data/cache",
                               "/Library/Containers/com.docker.docker/Data/log",
                               "/Library/Containers/com.docker.docker/Data/tmp",
                               "/Library/Group Containers/group.com.docker/Caches",
                           }));
  return entries;
}

std::vector<std::string> scanBlockPrefixes(const std::string& home,
                                           const PlatformContext& context) {
  std::vector<std::string> entries = PathGate::sensitiveHardBlockPrefixes(home, context);
  append(entries, homeEntries(home, {"/Library/Containers", "/Library/Group Containers",
                                     "/Library/Application Scripts"}));
  appendSystemEntries(entries, context, {"/Applications"});
  return entries;
}

}  // namespace corvane::Detail

namespace corvane::PathGate {

bool isSupportedInstallerExtension(std::string_view extension) {
  const std::string lowered = Text::lowercased(extension);
  return std::find(supportedExtensions.begin(), supportedExtensions.end(), lowered) !=
         supportedExtensions.end();
}

std::vector<std::string> secretHardBlockPrefixes(const std::optional<std::string>& home,
                                                 const PlatformContext& context) {
  std::vector<std::string> entries = Detail::homeEntries(
      Detail::gateHome(home, context), {"/Library/Keychains", "/Library/Mail", "/Library/Messages",
                                        "/Library/Mobile Documents", "/.ssh", "/.aws", "/.gnupg"});
  Detail::appendSystemEntries(entries, context,
                              {"/System", "/usr/bin", "/usr/sbin", "/bin", "/sbin"});
  return entries;
}

std::vector<std::string> personalDataHardBlockPrefixes(const std::optional<std::string>& home,
                                                       const PlatformContext& context) {
  return Detail::homeEntries(
      Detail::gateHome(home, context),
      {"/Documents", "/Desktop", "/Downloads", "/Pictures", "/Library/Preferences"});
}

std::vector<std::string> sensitiveHardBlockPrefixes(const std::optional<std::string>& home,
                                                    const PlatformContext& context) {
  std::vector<std::string> entries = secretHardBlockPrefixes(home, context);
  Detail::append(entries, personalDataHardBlockPrefixes(home, context));
  return entries;
}

std::vector<std::string> uninstallHardBlockPrefixes(const std::optional<std::string>& home,
                                                    const PlatformContext& context) {
  std::vector<std::string> entries = secretHardBlockPrefixes(home, context);
  Detail::append(entries,
                 Detail::homeEntries(Detail::gateHome(home, context),
                                     {"/Documents", "/Desktop", "/Downloads", "/Pictures"}));
  return entries;
}

std::vector<std::string> cliDataAllowPrefixes(const std::optional<std::string>& home,
                                              const PlatformContext& context) {
  return Detail::homeEntries(
      Detail::gateHome(home, context),
      {"/.openclaw", "/.codex", "/.claude", "/.kimi", "/.kimi-code", "/.local/share/opencode",
       "/.config/opencode", "/.gemini", "/.aider", "/.grok", "/.hermes"});
}

}  // namespace corvane::PathGate
