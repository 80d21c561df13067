/*
 * Picks the endpoint a build uses and checks the installed helper on disk. The check resolves the
 * root first, then demands that the helper's path below it holds no links, and last walks from the
 * helper up to "/" testing owner and mode. Nothing is stored, so a result describes the files only
 * as they were during the call.
 */
#include <climits>
#include <cstdlib>
#include <optional>

#include <sys/stat.h>

#include <UninstallHelperIPC/UninstallHelperTrust.hpp>

namespace corvane::UninstallHelperTrust {
namespace {

Unexpected<UninstallHelperFailure> failure(std::string_view code) {
  return Unexpected(UninstallHelperFailure{std::string(code)});
}

std::optional<std::string> realPath(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) {
    return std::nullopt;
  }
  return std::string(resolved);
}

// 022 is the write bit of the group and of others: 0775 gives 020 and counts as writable, 0755
// gives 0.
bool writableByOthers(const struct stat& status) {
  return (status.st_mode & 022) != 0;
}

}  // namespace

UninstallHelperEndpoint current(Role /*role*/) {
#ifdef CORVANE_DEVELOPMENT_BUILD
  return endpoint(true);
#else
  return endpoint(false);
#endif
}

UninstallHelperEndpoint endpoint(bool development) {
  return UninstallHelperEndpoint::forBase(development ? UninstallHelperEndpoint::developmentBase
                                                      : UninstallHelperEndpoint::productionBase);
}

std::string installationRoot(std::string_view programPath) {
  std::string root(programPath);
  // A path that runs out of folders stays at "/": "/corvane" becomes "/" in the first round and
  // again in the second.
  for (int level = 0; level < 2; ++level) {
    const std::size_t slash = root.rfind('/');
    root = slash == std::string::npos || slash == 0 ? std::string("/") : root.substr(0, slash);
  }
  return root;
}

Expected<void, UninstallHelperFailure> validateBundledHelper(std::string_view root) {
  const std::optional<std::string> resolvedRoot = realPath(std::string(root));
  if (!resolvedRoot) {
    return failure(UninstallHelperFailure::configurationMissing);
  }
  // A root of "/" adds nothing here; otherwise the path would begin with "//" and never equal its
  // resolved form below.
  const std::string helper = (*resolvedRoot == "/" ? std::string() : *resolvedRoot) + "/" +
                             std::string(helperExecutableInRoot);
  struct stat status {};
  // The root is already resolved, so a difference means a link at or below it, in "libexec" or the
  // helper itself.
  if (realPath(helper) != helper || ::lstat(helper.c_str(), &status) != 0 ||
      !S_ISREG(status.st_mode)) {
    return failure(UninstallHelperFailure::configurationMissing);
  }
  if ((status.st_mode & S_IXUSR) == 0 || status.st_uid != 0 || writableByOthers(status)) {
    return failure(UninstallHelperFailure::signatureInvalid);
  }
  // Whoever may write to a folder on the way, its owner included, could put another program in
  // the helper's place.
  std::string folder = helper;
  // The first round cuts off the helper's own name, and "/" is still tested before the loop ends:
  // "/usr/libexec", "/usr", "/".
  while (folder != "/") {
    const std::size_t slash = folder.rfind('/');
    folder = slash == 0 ? std::string("/") : folder.substr(0, slash);
    if (::lstat(folder.c_str(), &status) != 0 || status.st_uid != 0 || writableByOthers(status)) {
      return failure(UninstallHelperFailure::signatureInvalid);
    }
  }
  return {};
}

}  // namespace corvane::UninstallHelperTrust
