// The path gate's rules for the folders Flatpak and Snap applications keep in the home, which the
// scan gate otherwise blocks whole: their caches, and a leftover of an application that is gone.
#include <CleanupKit/Apps/SandboxedAppFolders.hpp>
#include <CleanupKit/Detail/PathGateRules.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane::Detail {

bool isReachedFromHomeWithoutLinks(const GatePath& judged, const GateTables& tables) {
  const std::string lexicalHome = PathGate::standardizeOnly(tables.home());
  const std::string resolvedHome = PathGate::normalize(lexicalHome);
  return Path::isStrictlyUnder(judged.lexical, lexicalHome) &&
         Path::isStrictlyUnder(judged.resolved, resolvedHome) &&
         std::string_view(judged.resolved).substr(resolvedHome.size()) ==
             std::string_view(judged.lexical).substr(lexicalHome.size());
}

bool isSandboxedAppCache(const GatePath& judged, const GateTables& tables) {
  return SandboxedAppFolders::isInCacheFolder(judged.lexical,
                                              PathGate::standardizeOnly(tables.home())) &&
         isReachedFromHomeWithoutLinks(judged, tables);
}

}  // namespace corvane::Detail
