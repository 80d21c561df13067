// The installer package rule: disk images, installer packages and Linux packages the user
// downloaded or keeps in the usual document folders.
#include <algorithm>

#include <sys/stat.h>

#include <CleanupKit/Detail/PathGateRules.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane {

namespace Detail {

bool isInstallerPackageInRoots(const GatePath& judged, const GateTables& tables,
                               std::optional<std::string_view> sharedRoot) {
  using PathGate::isFileOnlyInstallerExtension;
  using PathGate::isSupportedInstallerExtension;
  if (judged.lexical != judged.resolved) {
    return false;
  }
  const std::optional<std::string> extension = pathExtension(judged.resolved);
  if (!extension || !isSupportedInstallerExtension(*extension)) {
    return false;
  }
  if (tables.secret().holdsEitherForm(judged) || isResolvedFormProtectedMedia(judged, tables) ||
      isTrashStructure(judged, tables) || !FileSystem::exists(judged.resolved)) {
    return false;
  }
  // A status that cannot be read proves nothing either way; the forms already agree. A Linux
  // package is a file, never a folder so named.
  struct stat status {};
  const bool hasStatus = ::lstat(judged.lexical.c_str(), &status) == 0;
  if ((hasStatus && S_ISLNK(status.st_mode)) ||
      (isFileOnlyInstallerExtension(*extension) && !(hasStatus && S_ISREG(status.st_mode)))) {
    return false;
  }
  const auto holds = [&judged](const std::string& root) {
    return !root.empty() && Path::isStrictlyUnder(judged.resolved, root);
  };
  const std::vector<std::string>& roots = tables.installerRoots();
  return std::any_of(roots.begin(), roots.end(), holds) ||
         (sharedRoot && holds(PathGate::standardizeOnly(*sharedRoot)));
}

}  // namespace Detail

namespace PathGate {

bool isSafeInstallerPackageTrashPath(std::string_view path, const std::optional<std::string>& home,
                                     const std::optional<std::string>& sharedRoot,
                                     const PlatformContext& context) {
  if (Detail::hasNulByte(path)) {
    return false;
  }
  const std::shared_ptr<const Detail::GateTables> tables =
      Detail::GateTables::of(Detail::gateHome(home, context), context);
  return Detail::isInstallerPackageInRoots(
      Detail::gatePath(path), *tables,
      sharedRoot ? std::optional<std::string_view>(*sharedRoot) : std::nullopt);
}

}  // namespace PathGate
}  // namespace corvane
