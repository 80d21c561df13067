// The installer package rule: disk images and installer packages the user downloaded or keeps in
// the usual document folders.
#include <sys/stat.h>

#include <CleanupKit/Detail/PathGateRules.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane::PathGate {

bool isSafeInstallerPackageTrashPath(std::string_view path, const std::optional<std::string>& home,
                                     const std::optional<std::string>& sharedRoot,
                                     const PlatformContext& context) {
  if (Detail::hasNulByte(path)) {
    return false;
  }
  const std::string judgedHome = Detail::gateHome(home, context);
  const Detail::GatePath judged = Detail::gatePath(path);
  if (judged.lexical != judged.resolved) {
    return false;
  }
  const std::optional<std::string> extension = Detail::pathExtension(judged.resolved);
  if (!extension || !isSupportedInstallerExtension(*extension)) {
    return false;
  }
  const std::vector<std::string> secret = secretHardBlockPrefixes(judgedHome, context);
  if (isUnderComponentPrefixes(judged.lexical, secret) ||
      isUnderComponentPrefixes(judged.resolved, secret) ||
      Detail::isProtectedMedia(judged.resolved, judgedHome, context) ||
      Detail::isTrashStructure(judged, judgedHome, context) ||
      !FileSystem::exists(judged.resolved)) {
    return false;
  }
  // A status that cannot be read proves nothing either way; the forms already agree.
  struct stat status {};
  if (::lstat(judged.lexical.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
    return false;
  }
  std::vector<std::string> roots;
  for (const std::string_view folder : {"/Downloads", "/Desktop", "/Documents"}) {
    roots.push_back(standardizeOnly(Detail::homeEntry(judgedHome, folder)));
  }
  if (sharedRoot) {
    roots.push_back(standardizeOnly(*sharedRoot));
  }
  for (const std::string& root : roots) {
    if (!root.empty() && Path::isStrictlyUnder(judged.resolved, root)) {
      return true;
    }
  }
  return false;
}

}  // namespace corvane::PathGate
