// The general Trash gate: fixed refusals first, then the allow lists and the narrow rules, in
// their fixed order; the first decisive step answers.
#include <algorithm>

#include <CleanupKit/Detail/PathGateRules.hpp>
#include <CleanupKit/Junk/BrowserCleanupCatalog.hpp>
#include <CleanupKit/Junk/WallpaperCleanupPolicy.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane::PathGate {
namespace {

// Top folders of the machine and the home that are never moved as a whole, lower-cased, each in
// both forms. Paths inside them go on to the other steps.
std::vector<std::string> exactRoots(const std::string& home, const PlatformContext& context) {
  std::vector<std::string> roots;
  const auto add = [&roots](const std::string& root) {
    for (const std::string& form : {standardizeOnly(root), normalize(root)}) {
      roots.push_back(Text::lowercased(form));
    }
  };
  for (const std::string_view absolute : {"/", "/System", "/Users"}) {
    add(context.systemPath(absolute));
  }
  add(home);
  for (const std::string_view suffix :
       {"/Library", "/Documents", "/Desktop", "/Downloads", "/Pictures", "/Movies", "/Music"}) {
    add(Detail::homeEntry(home, suffix));
  }
  for (const std::string_view absolute : {"/Library", "/Applications"}) {
    add(context.systemPath(absolute));
  }
  return roots;
}

bool isExactRoot(const Detail::GatePath& judged, const std::string& home,
                 const PlatformContext& context) {
  const std::vector<std::string> roots = exactRoots(home, context);
  const std::string lexical = Text::lowercased(judged.lexical);
  const std::string resolved = Text::lowercased(judged.resolved);
  return std::any_of(roots.begin(), roots.end(),
                     [&](const std::string& root) { return lexical == root || resolved == root; });
}

// The path as written is a direct child of `folder` (in either of the folder's forms), and its
// parent resolves to the folder itself: the entry may be a link, but the way to it may not leave
// the folder.
bool isDirectEntryOf(const Detail::GatePath& judged, const std::string& folder) {
  const std::string lexicalFolder = standardizeOnly(folder);
  const std::string resolvedFolder = normalize(lexicalFolder);
  const auto isDirectChild = [&](const std::string& root) {
    return Path::isStrictlyUnder(judged.lexical, root) &&
           judged.lexical.find('/', root.size() + 1) == std::string::npos;
  };
  return (isDirectChild(lexicalFolder) || isDirectChild(resolvedFolder)) &&
         normalize(Path::deletingLastComponent(judged.lexical)) == resolvedFolder;
}

bool isSecretInEitherForm(const Detail::GatePath& judged, const std::string& home,
                          const PlatformContext& context) {
  const std::vector<std::string> secret = secretHardBlockPrefixes(home, context);
  return isUnderComponentPrefixes(judged.lexical, secret) ||
         isUnderComponentPrefixes(judged.resolved, secret);
}

// A launch agent's property list directly in the home's LaunchAgents folder.
bool isLaunchAgentPropertyList(const Detail::GatePath& judged, const std::string& home) {
  return judged.lexical.ends_with(".plist") &&
         isDirectEntryOf(judged, Detail::homeEntry(home, "/Library/LaunchAgents"));
}

// A program directly in the home's ".local/bin" or "bin".
bool isUserProgram(const Detail::GatePath& judged, const std::string& home) {
  return isDirectEntryOf(judged, Detail::homeEntry(home, "/.local/bin")) ||
         isDirectEntryOf(judged, Detail::homeEntry(home, "/bin"));
}

}  // namespace

bool isSafeToTrash(std::string_view path, const std::optional<std::string>& home,
                   const PlatformContext& context) {
  if (Detail::hasNulByte(path)) {
    return false;
  }
  const std::string judgedHome = Detail::gateHome(home, context);
  const Detail::GatePath judged = Detail::gatePath(path);
  if (Detail::isProtectedMedia(judged.resolved, judgedHome, context) ||
      Detail::isProtectedMedia(judged.lexical, judgedHome, context) ||
      isExactRoot(judged, judgedHome, context) ||
      Detail::isTrashStructure(judged, judgedHome, context) ||
      isSecretInEitherForm(judged, judgedHome, context) ||
      isBrowserCredentialPath(judged.resolved) || isBrowserCredentialPath(path)) {
    return false;
  }
  const std::vector<std::string> toolData = Detail::concatenated(
      {Detail::dockerAllowPrefixes(judgedHome), Detail::aiAllowPrefixes(judgedHome),
       cliDataAllowPrefixes(judgedHome, context),
       BrowserCleanupCatalog::allowedPathPrefixes(judgedHome)});
  if (Detail::underAllowedPrefix(path, toolData, judgedHome, context)) {
    return true;
  }
  if (WallpaperCleanupPolicy::isManagedResourcePath(path, judgedHome)) {
    return WallpaperCleanupPolicy::isSafeToTrash(path, judgedHome);
  }
  if (isSafeInstallerPackageTrashPath(path, judgedHome, context.systemPath("/Users/Shared"),
                                      context) ||
      isAllowedLargeFileTrashPath(path, judgedHome, context)) {
    return true;
  }
  // Only the path as written counts here: a link elsewhere that leads into these folders is not
  // one of their entries.
  if (isLaunchAgentPropertyList(judged, judgedHome) || isUserProgram(judged, judgedHome)) {
    return !isSecretInEitherForm(judged, judgedHome, context);
  }
  return Detail::underAllowedPrefix(path, Detail::trashAllowPrefixes(judgedHome, context),
                                    judgedHome, context);
}

}  // namespace corvane::PathGate
