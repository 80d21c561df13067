// The general Trash gate: fixed refusals first, then the allow lists and the narrow rules, in
// their fixed order; the first decisive step answers.
#include <algorithm>

#include <CleanupKit/CliTools/CliToolEnvironment.hpp>
#include <CleanupKit/Detail/PathGateRules.hpp>
#include <CleanupKit/Junk/WallpaperCleanupPolicy.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane::PathGate {
namespace {

bool isExactRoot(const Detail::GatePath& judged, const Detail::GateTables& tables) {
  const std::vector<std::string>& roots = tables.exactRoots();
  return std::any_of(roots.begin(), roots.end(), [&](const std::string& root) {
    return judged.loweredLexical == root || judged.loweredResolved == root;
  });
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

// A launch agent's property list directly in the home's LaunchAgents folder.
bool isLaunchAgentPropertyList(const Detail::GatePath& judged, const std::string& home) {
  return judged.lexical.ends_with(".plist") &&
         isDirectEntryOf(judged, Detail::homeEntry(home, "/Library/LaunchAgents"));
}

// A systemd user unit directly in the user unit folder of the judged home.
bool isSystemdUserUnit(const Detail::GatePath& judged, const std::string& home,
                       const PlatformContext& context) {
  return judged.lexical.ends_with(".service") &&
         isDirectEntryOf(judged, CliToolEnvironment::systemdUserFolder(context, home));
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
  const std::shared_ptr<const Detail::GateTables> tables =
      Detail::GateTables::of(Detail::gateHome(home, context), context);
  const std::string& judgedHome = tables->home();
  const Detail::GatePath judged = Detail::gatePath(path);
  if (Detail::isProtectedMedia(judged.resolved, *tables) ||
      Detail::isProtectedMedia(judged.lexical, *tables) || isExactRoot(judged, *tables) ||
      Detail::isTrashStructure(judged, *tables) || tables->secret().holdsEitherForm(judged) ||
      isBrowserCredentialPath(judged.resolved) || isBrowserCredentialPath(path)) {
    return false;
  }
  if (Detail::underAllowedPrefix(judged, tables->trashToolData(), *tables)) {
    return true;
  }
  if (WallpaperCleanupPolicy::isManagedResourcePath(path, judgedHome)) {
    return WallpaperCleanupPolicy::isSafeToTrash(path, judgedHome);
  }
  // The rules below only accept (a secret place, refused above, is all the launch agent and
  // program rules would hold back), so their order cannot change the answer: the large-file rule,
  // which may walk a whole folder, comes last.
  if (Detail::isInstallerPackageInRoots(judged, *tables, context.systemPath("/Users/Shared"))) {
    return true;
  }
  // Only the path as written counts here: a link elsewhere that leads into these folders is not
  // one of their entries.
  if (isLaunchAgentPropertyList(judged, judgedHome) ||
      isSystemdUserUnit(judged, judgedHome, context) || isUserProgram(judged, judgedHome)) {
    return !tables->secret().holdsEitherForm(judged);
  }
  return Detail::underAllowedPrefix(judged, tables->trash(), *tables) ||
         Detail::isAllowedLargeFile(judged, *tables);
}

}  // namespace corvane::PathGate
