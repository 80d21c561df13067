// The path gate's tables, verbatim and in their fixed order, built afresh from the home text on
// every call. Absolute entries are looked up under the context's system root. Each place of the
// original platform keeps its row; where Linux keeps the same thing elsewhere, that row follows
// (a folder of the XDG data folder, a localized user folder, the XDG cache or config folder).
#include <algorithm>
#include <initializer_list>

#include <CleanupKit/Detail/PathGateRules.hpp>
#include <CleanupKit/Junk/BrowserCleanupCatalog.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <CleanupKit/PathRules/PathResolutionMemo.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/SecretFolders.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane::Detail {
namespace {

// Builds the raw allow and block lists of the path gates as ordered lists of path text, by joining
// fixed suffixes to the judged home and by looking up absolute paths and user folders in the
// context. The lists build on each other: the secret folders start the sensitive and the uninstall
// blocks, the sensitive blocks start the scan blocks, and the junk list starts the Trash list.
// Entries are mostly not standardised or resolved here, so they have to be prepared before they
// are compared with a path. Some secret entries depend on what exists on disk at the time of the
// call.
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

// Where Linux keeps elsewhere what the home's `suffix` folder holds (a localized Downloads, an
// XDG cache folder other than the home's ".cache"), after that folder's row.
void appendCounterpart(std::vector<std::string>& entries, const UserFolders& folders,
                       std::string_view suffix) {
  // Adds nothing when the lookup gives no counterpart, so a home with the usual folders gets no
  // extra rows.
  if (std::optional<std::string> counterpart = folders.counterpartOf(suffix)) {
    entries.push_back(std::move(*counterpart));
  }
}

// The localized Documents, Desktop, Downloads and Pictures folders, where they differ from the
// English ones.
std::vector<std::string> localizedPersonalFolders(const std::string& home,
                                                  const PlatformContext& context) {
  const UserFolders folders = context.userFolders(home);
  std::vector<std::string> entries;
  // Gives between zero and four rows. If only the desktop has moved, say to "/home/u/Bureau", that
  // is the single row returned.
  for (const std::string_view suffix : {"/Documents", "/Desktop", "/Downloads", "/Pictures"}) {
    appendCounterpart(entries, folders, suffix);
  }
  return entries;
}

}  // namespace

// Keeps the order of the lists and any repeated entries. The lists are copied, as the elements of
// an initializer list are const and cannot be moved from.
std::vector<std::string> concatenated(std::initializer_list<std::vector<std::string>> lists) {
  std::vector<std::string> entries;
  for (const std::vector<std::string>& list : lists) {
    append(entries, list);
  }
  return entries;
}

// Only an absent home falls back to the context's. A home given as empty text is used as it is,
// and "/Documents" joined to it would then name a folder at the root.
std::string gateHome(const std::optional<std::string>& home, const PlatformContext& context) {
  return home ? *home : context.homeDirectory;
}

// Joins the texts without adding a separator, so the suffix must begin with a slash. A home that
// ends in one yields a double slash, as in "/home/u//.npm", which is left for the later
// standardising.
std::string homeEntry(std::string_view home, std::string_view suffix) {
  std::string entry(home);
  entry += suffix;
  return entry;
}

// Any error counts as not present, not only a missing entry. The status comes through the
// resolution memo.
bool isPresent(const std::string& path) {
  return PathResolutionMemo::linkStatus(path).error == 0;
}

// Works on a copy, so the caller's context keeps the folders of its own home.
PlatformContext contextForHome(const std::string& home, const PlatformContext& context) {
  PlatformContext judged = context;
  judged.adoptUserFolders(context.userFolders(home));
  return judged;
}

// The temporary directory ends up in the junk and Trash allow lists, where everything below an
// entry may be accepted. It is therefore used only if it is absolute and contains neither home;
// otherwise the system's "/tmp" takes its place.
std::string gateTemporaryDirectory(const std::string& home, const PlatformContext& context) {
  const std::string fallback = context.systemPath("/tmp");
  const std::string temporary = PathGate::standardizeOnly(context.temporaryDirectory);
  if (!temporary.starts_with('/')) {
    return fallback;
  }
  // The judged home and the context's own home may differ, and each may be reached through links,
  // so all four spellings are protected.
  const std::vector<std::string> homes = {
      PathGate::standardizeOnly(home), PathGate::normalize(home),
      PathGate::standardizeOnly(context.homeDirectory), PathGate::normalize(context.homeDirectory)};
  for (const std::string& form : {temporary, PathGate::normalize(temporary)}) {
    const bool holdsAHome = std::any_of(homes.begin(), homes.end(), [&](const std::string& h) {
      // Asks whether a home lies at or below the temporary directory. With the home "/home/u",
      // both "/home" and "/home/u" are turned down, while "/home/u/tmp" is kept because the home
      // is not inside it.
      return Path::isEqualOrUnder(h, form);
    });
    if (form == "/" || holdsAHome) {
      return fallback;
    }
  }
  // Returns the unresolved form, although both were checked; the prepared tables resolve it again
  // for their own comparison.
  return temporary;
}

// Lists only cache, log and temporary folders, never the whole container. The container rows lie
// inside places that scanBlockPrefixes blocks whole, so they have to stay this narrow.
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

// The first two rows are the tools' entire home folders, so everything the tools keep there is
// covered, not just caches.
std::vector<std::string> aiAllowPrefixes(const std::string& home) {
  return homeEntries(home, {
                               "/.ollama",
                               "/.lmstudio",
                               "/Library/WebKit/com.electron.ollama",
                               "/Library/Saved Application State/com.electron.ollama.savedState",
                           });
}

// These rows serve as the junk list and also open the Trash list, so a row added here widens both.
std::vector<std::string> junkAllowPrefixes(const std::string& home,
                                           const PlatformContext& context) {
  const UserFolders folders = context.userFolders(home);
  std::vector<std::string> entries = homeEntries(home, {"/Library/Caches", "/Library/Logs"});
  entries.push_back(Path::appendingComponent(folders.data, "xorg"));
  entries.push_back(homeEntry(home, "/Library/Developer"));
  // The home's ".Trash" stands for the freedesktop Trash folder of that home.
  entries.push_back(context.userTrashFolder(home));
  append(entries, homeEntries(home, {"/.npm", "/.cache"}));
  appendCounterpart(entries, folders, "/.cache");
  entries.push_back(homeEntry(home, "/Library/pnpm"));
  entries.push_back(Path::appendingComponent(folders.data, "pnpm/store"));
  entries.push_back(homeEntry(home, "/Library/Application Support/CrashReporter"));
  // Log and temporary folders appear with and without "/private" because macOS links "/var" and
  // "/tmp" into it, and a path may arrive in either spelling.
  appendSystemEntries(entries, context,
                      {"/Library/Caches", "/Library/Logs", "/private/var/log", "/var/log",
                       "/private/var/tmp", "/var/tmp", "/private/tmp", "/tmp",
                       "/opt/homebrew/Library/Caches", "/usr/local/Homebrew/Library/Caches"});
  // When the temporary directory is turned down, this repeats the "/tmp" row above, which does not
  // change what the list covers.
  entries.push_back(gateTemporaryDirectory(home, context));
  return entries;
}

std::vector<std::string> trashAllowPrefixes(const std::string& home,
                                            const PlatformContext& context) {
  std::vector<std::string> entries = junkAllowPrefixes(home, context);
  // Some rows lie inside others: the two com.electron.ollama rows fall under the wider WebKit and
  // Saved Application State rows. Removing only the narrow ones would not take those folders off
  // the list.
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
  // Starting from the sensitive blocks means that whatever is sensitive is blocked for the scan as
  // well, without being listed again.
  std::vector<std::string> entries = PathGate::sensitiveHardBlockPrefixes(home, context);
  append(entries, homeEntries(home, {"/Library/Containers", "/Library/Group Containers",
                                     "/Library/Application Scripts"}));
  appendSystemEntries(entries, context, {"/Applications"});
  // Settings and per-application containers are never junk, whatever caches they hold; the
  // browsers' own folders in there come through the first allow list.
  entries.push_back(homeEntry(home, "/.config"));
  appendCounterpart(entries, context.userFolders(home), "/.config");
  // Blocks the Flatpak and Snap folders whole. Their caches are recognised separately by
  // isSandboxedAppCache.
  append(entries, homeEntries(home, {"/.var/app", "/snap"}));
  return entries;
}

}  // namespace corvane::Detail

namespace corvane::PathGate {

// The argument is lower-cased before the search, so any spelling of a listed extension matches as
// long as the table itself is written in lower case.
bool isSupportedInstallerExtension(std::string_view extension) {
  const std::string lowered = Text::lowercased(extension);
  return std::find(supportedExtensions.begin(), supportedExtensions.end(), lowered) !=
         supportedExtensions.end();
}

// For these extensions isInstallerPackageInRoots insists on a regular file whose status can be
// read; a folder with such a name is refused.
bool isFileOnlyInstallerExtension(std::string_view extension) {
  const std::string lowered = Text::lowercased(extension);
  return std::find(fileOnlyExtensions.begin(), fileOnlyExtensions.end(), lowered) !=
         fileOnlyExtensions.end();
}

std::vector<std::string> secretHardBlockPrefixes(const std::optional<std::string>& home,
                                                 const PlatformContext& context) {
  const std::string judgedHome = Detail::gateHome(home, context);
  std::vector<std::string> entries;
  // The home suffixes and system paths are listed whether or not they exist, so a folder created
  // later is already blocked.
  for (const std::string_view suffix : SecretFolders::homeSuffixes) {
    entries.push_back(Detail::homeEntry(judgedHome, suffix));
  }
  for (const std::string_view absolute : SecretFolders::systemPaths) {
    entries.push_back(context.systemPath(absolute));
  }
  const std::string data = context.userFolders(judgedHome).data;
  for (const std::string_view name : SecretFolders::dataFolderNames) {
    // Folders under the data folder, and the Linux home suffixes below, are listed only if they
    // are present now. Two calls can therefore return different lists when one of them appears or
    // goes in between.
    if (std::string entry = Path::appendingComponent(data, name); Detail::isPresent(entry)) {
      entries.push_back(std::move(entry));
    }
  }
  for (const std::string_view suffix : SecretFolders::linuxHomeSuffixes) {
    if (std::string entry = Detail::homeEntry(judgedHome, suffix); Detail::isPresent(entry)) {
      entries.push_back(std::move(entry));
    }
  }
  return entries;
}

// Holds the folders that are personal without being secret. sensitiveHardBlockPrefixes joins the
// two kinds, and the preferences folder comes in through this half.
std::vector<std::string> personalDataHardBlockPrefixes(const std::optional<std::string>& home,
                                                       const PlatformContext& context) {
  const std::string judgedHome = Detail::gateHome(home, context);
  std::vector<std::string> entries = Detail::homeEntries(
      judgedHome, {"/Documents", "/Desktop", "/Downloads", "/Pictures", "/Library/Preferences"});
  Detail::append(entries, Detail::localizedPersonalFolders(judgedHome, context));
  return entries;
}

std::vector<std::string> sensitiveHardBlockPrefixes(const std::optional<std::string>& home,
                                                    const PlatformContext& context) {
  std::vector<std::string> entries = secretHardBlockPrefixes(home, context);
  Detail::append(entries, personalDataHardBlockPrefixes(home, context));
  return entries;
}

// Differs from the sensitive list in one row: "/Library/Preferences" is left out, so this list
// does not block an application's preference files there.
std::vector<std::string> uninstallHardBlockPrefixes(const std::optional<std::string>& home,
                                                    const PlatformContext& context) {
  const std::string judgedHome = Detail::gateHome(home, context);
  std::vector<std::string> entries = secretHardBlockPrefixes(home, context);
  Detail::append(entries, Detail::homeEntries(
                              judgedHome, {"/Documents", "/Desktop", "/Downloads", "/Pictures"}));
  Detail::append(entries, Detail::localizedPersonalFolders(judgedHome, context));
  return entries;
}

// In the prepared tables these rows feed only trashToolData. One of them, "/.config/opencode",
// lies inside the settings folder that scanBlockPrefixes blocks.
std::vector<std::string> cliDataAllowPrefixes(const std::optional<std::string>& home,
                                              const PlatformContext& context) {
  return Detail::homeEntries(
      Detail::gateHome(home, context),
      {"/.openclaw", "/.codex", "/.claude", "/.kimi", "/.kimi-code", "/.local/share/opencode",
       "/.config/opencode", "/.gemini", "/.aider", "/.grok", "/.hermes"});
}

}  // namespace corvane::PathGate
