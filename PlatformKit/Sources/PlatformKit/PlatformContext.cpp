#include <cstdio>
#include <cstdlib>

#include <PlatformKit/Detail/UserDatabase.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/PlatformContext.hpp>

namespace corvane {
namespace {

std::optional<std::string> environmentPath(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') {
    return std::nullopt;
  }
  return Path::standardize(value);
}

std::string userDatabaseHome() {
  const std::optional<Detail::UserEntry> user = Detail::currentUserEntry();
  return user && user->home.starts_with('/') ? Path::standardize(user->home) : "/";
}

// $TMPDIR is trusted only when it cannot widen what counts as temporary: an absolute, existing
// folder that is neither "/" nor the home folder nor one of its ancestors.
std::string temporaryDirectoryFor(const std::string& home) {
  const std::optional<std::string> candidate = environmentPath("TMPDIR");
  if (!candidate || *candidate == "/" || !FileSystem::isDirectory(*candidate) ||
      Path::isEqualOrUnder(home, *candidate)) {
    return "/tmp";
  }
  return *candidate;
}

std::vector<std::string> applicationRootsFor(const PlatformContext& context) {
  return {context.systemPath("/Applications"),
          Path::appendingComponent(context.homeDirectory, "Applications"),
          context.systemPath("/Users/Shared"), context.systemPath("/System/Applications")};
}

}  // namespace

std::string PlatformContext::userTrashFolder(std::optional<std::string_view> home) const {
  const std::string owner = home ? Path::standardize(*home) : Path::standardize(homeDirectory);
  if (owner == Path::standardize(homeDirectory)) {
    return Path::appendingComponent(dataHome, "Trash/files");
  }
  return Path::appendingComponent(owner, ".local/share/Trash/files");
}

std::string PlatformContext::systemPath(std::string_view absolutePath) const {
  std::string path = Path::standardize(absolutePath);
  for (const std::string_view linked : {"/private/var", "/private/tmp", "/private/etc"}) {
    if (Path::isEqualOrUnder(path, linked)) {
      path.erase(0, std::string_view("/private").size());
      break;
    }
  }
  if (systemRoot.empty()) {
    return path;
  }
  return path == "/" ? Path::standardize(systemRoot)
                     : Path::appendingComponent(Path::standardize(systemRoot), path);
}

std::string PlatformContext::productDataFolder() const {
  return Path::appendingComponent(dataHome, productFolderName);
}

std::string PlatformContext::bundleDataFolder() const {
  return Path::appendingComponent(dataHome, bundleIdentifier);
}

PlatformContext PlatformContext::forHome(std::string home, std::string systemRoot,
                                         std::string temporaryDirectory) {
  PlatformContext context;
  context.homeDirectory = Path::standardize(home);
  context.systemRoot = std::move(systemRoot);
  context.temporaryDirectory = Path::standardize(temporaryDirectory);
  context.dataHome = Path::appendingComponent(context.homeDirectory, ".local/share");
  context.configHome = Path::appendingComponent(context.homeDirectory, ".config");
  context.cacheHome = Path::appendingComponent(context.homeDirectory, ".cache");
  context.applicationRoots = applicationRootsFor(context);
  context.clock = std::make_shared<SystemClock>();
  return context;
}

Expected<std::string, std::string> PlatformContext::systemRootNamed(std::string_view value) {
  const std::string shown = "\"" + std::string(value) + "\"";
  if (!value.starts_with('/')) {
    return Unexpected(shown + " is not an absolute path");
  }
  const std::string root = Path::standardize(value);
  if (!FileSystem::isDirectory(root)) {
    return Unexpected(shown + " is not an existing folder");
  }
  return root == "/" ? std::string() : root;
}

PlatformContext PlatformContext::fromEnvironment() {
  const std::string home = environmentPath("HOME").value_or(userDatabaseHome());
  std::string systemRoot;
  const std::string variable(systemRootVariable);
  if (const char* value = std::getenv(variable.c_str()); value != nullptr && value[0] != '\0') {
    Expected<std::string, std::string> named = systemRootNamed(value);
    if (named) {
      systemRoot = std::move(named).value();
    } else {
      std::fprintf(stderr, "corvane: %s ignored: %s; system folders are read from \"/\"\n",
                   variable.c_str(), named.error().c_str());
    }
  }
  PlatformContext context = forHome(home, std::move(systemRoot), temporaryDirectoryFor(home));
  context.dataHome = environmentPath("XDG_DATA_HOME").value_or(context.dataHome);
  context.configHome = environmentPath("XDG_CONFIG_HOME").value_or(context.configHome);
  context.cacheHome = environmentPath("XDG_CACHE_HOME").value_or(context.cacheHome);
  return context;
}

const PlatformContext& PlatformContext::shared() {
  static const PlatformContext context = fromEnvironment();
  return context;
}

}  // namespace corvane
