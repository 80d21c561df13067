// The general Trash gate: fixed refusals first, then the allow lists and the narrow rules, in
// their fixed order; the first decisive step answers.
#include <algorithm>
#include <array>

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

// The path as written is a direct child of the folder whose standardised and resolved forms are
// `folder` (in either form), and its parent resolves to the folder itself: the entry may be a
// link, but the way to it may not leave the folder.
bool isDirectEntryOf(const Detail::GatePath& judged, const std::array<std::string, 2>& folder) {
  const auto& [lexicalFolder, resolvedFolder] = folder;
  const auto isDirectChild = [&](const std::string& root) {
    return Path::isStrictlyUnder(judged.lexical, root) &&
           judged.lexical.find('/', root.size() + 1) == std::string::npos;
  };
  return (isDirectChild(lexicalFolder) || isDirectChild(resolvedFolder)) &&
         normalize(Path::deletingLastComponent(judged.lexical)) == resolvedFolder;
}

bool isDirectEntryOf(const Detail::GatePath& judged, const std::string& folder) {
  std::string lexicalFolder = standardizeOnly(folder);
  std::string resolvedFolder = normalize(lexicalFolder);
  return isDirectEntryOf(judged, {std::move(lexicalFolder), std::move(resolvedFolder)});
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
bool isUserProgram(const Detail::GatePath& judged, const Detail::GateTables& tables) {
  const std::array<std::array<std::string, 2>, 2>& folders = tables.programFolders();
  return std::any_of(folders.begin(), folders.end(),
                     [&](const auto& folder) { return isDirectEntryOf(judged, folder); });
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
  // The credential names of the path itself are those of its resolved form.
  if (Detail::isEitherFormProtectedMedia(judged, *tables) || isExactRoot(judged, *tables) ||
      Detail::isTrashStructure(judged, *tables) || tables->secret().holdsEitherForm(judged) ||
      Detail::isBrowserCredentialName(judged.resolvedAgain()) ||
      (judged.resolved != judged.resolvedAgain() &&
       Detail::isBrowserCredentialName(judged.resolved))) {
    return false;
  }
  const bool sensitive = tables->sensitive().holdsEitherForm(judged);
  if (Detail::underAllowedPrefix(judged, tables->trashToolData(), sensitive)) {
    return true;
  }
  if (Detail::isSandboxedAppCache(judged, *tables)) {
    return !sensitive;
  }
  if (WallpaperCleanupPolicy::isManagedResourcePath(path, judgedHome)) {
    return WallpaperCleanupPolicy::isSafeToTrash(path, judgedHome);
  }
  // The rules below only accept (a secret place, refused above, is all the launch agent and
  // program rules would hold back), so their order cannot change the answer: the large-file rule,
  // which may walk a whole folder, comes last.
  if (Detail::isInstallerPackageInRoots(judged, *tables, tables->sharedFolder())) {
    return true;
  }
  // Only the path as written counts here: a link elsewhere that leads into these folders is not
  // one of their entries.
  if (isLaunchAgentPropertyList(judged, judgedHome) ||
      isSystemdUserUnit(judged, judgedHome, context) || isUserProgram(judged, *tables)) {
    return !tables->secret().holdsEitherForm(judged);
  }
  return Detail::underAllowedPrefix(judged, tables->trash(), sensitive) ||
         Detail::isAllowedLargeFile(judged, *tables);
}

}  // namespace corvane::PathGate
