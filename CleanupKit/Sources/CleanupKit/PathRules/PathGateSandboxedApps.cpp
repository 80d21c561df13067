// The path gate's rules for the folders Flatpak and Snap applications keep in the home, which the
// scan gate otherwise blocks whole: their caches, and a leftover of an application that is gone.
#include <CleanupKit/Apps/SandboxedAppFolders.hpp>
#include <CleanupKit/Detail/PathGateRules.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane::Detail {

bool isReachedFromHomeWithoutLinks(const GatePath& judged, const GateTables& tables) {
  const GateTables::SandboxedAppRoots& prepared = tables.sandboxedAppRoots();
  return Path::isStrictlyUnder(judged.lexical, prepared.lexicalHome) &&
         Path::isStrictlyUnder(judged.resolved, prepared.resolvedHome) &&
         std::string_view(judged.resolved).substr(prepared.resolvedHome.size()) ==
             std::string_view(judged.lexical).substr(prepared.lexicalHome.size());
}

bool isSandboxedAppCache(const GatePath& judged, const GateTables& tables) {
  const GateTables::SandboxedAppRoots& prepared = tables.sandboxedAppRoots();
  // Most questions concern neither folder: they need no closer look.
  if (!Path::isStrictlyUnder(judged.lexical, prepared.roots[0]) &&
      !Path::isStrictlyUnder(judged.lexical, prepared.roots[1])) {
    return false;
  }
  return SandboxedAppFolders::isInCacheFolder(judged.lexical, prepared.lexicalHome) &&
         isReachedFromHomeWithoutLinks(judged, tables);
}

}  // namespace corvane::Detail
