/*
 * Settles where home, data, settings, cache, temporary, application and system folders lie, and
 * derives further paths from those fields. The environment route fixes the home folder first, then
 * the system root and temporary folder, fills every folder with its default and finally overwrites
 * those defaults with accepted values. That order matters: the data folder comes before the
 * configuration and cache folders, which are judged against it, and the configuration folder comes
 * before user-dirs.dirs, which is read from it. A missing or refused value leaves the earlier
 * default standing.
 */
#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>

#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/PlatformContext.hpp>
#include <PlatformKit/UserDatabase.hpp>

namespace corvane {
namespace {

// user-dirs.dirs is a few lines; anything larger is not one.
constexpr std::size_t userDirsFileLimit = 64 * 1024;

// A relative value counts as unset, and so does an empty one, whose first character is the
// terminating NUL and not "/".
std::optional<std::string> environmentPath(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') {
    return std::nullopt;
  }
  return Path::standardize(value);
}

// Falls back to "/" when there is no entry or its home is not absolute, so the result is an
// absolute path in every case.
std::string userDatabaseHome() {
  const std::optional<UserEntry> user = currentUserEntry();
  return user && user->home.starts_with('/') ? Path::standardize(user->home) : "/";
}

// $TMPDIR is trusted only when it cannot widen what counts as temporary: an absolute, existing
// folder that is neither "/" nor the home folder nor one of its ancestors.
std::string temporaryDirectoryFor(const std::string& home) {
  // The last test asks whether the home lies in the candidate, not the reverse: with home
  // "/home/u", both "/home" and "/home/u" are refused while "/home/u/tmp" passes. "/" needs its
  // own test because isEqualOrUnder lets it hold only itself.
  const std::optional<std::string> candidate = environmentPath("TMPDIR");
  if (!candidate || *candidate == "/" || !FileSystem::isDirectory(*candidate) ||
      Path::isEqualOrUnder(home, *candidate)) {
    return "/tmp";
  }
  return *candidate;
}

// An XDG variable's folder when it may stand for that folder (see `UserFolders::isAcceptable`).
std::optional<std::string> acceptedFolder(const char* variable, const std::string& home,
                                          std::string_view dataFolder) {
  // The value is judged as written and standardised only once it is accepted.
  const char* value = std::getenv(variable);
  if (value == nullptr || !UserFolders::isAcceptable(value, home, dataFolder)) {
    return std::nullopt;
  }
  return Path::standardize(value);
}

// The user folders that `configFolder`/user-dirs.dirs names and may stand for them; the others
// keep their defaults.
void applyUserDirs(PlatformContext& context) {
  // The path is built from configHome, so this must run after that folder is final. When the file
  // cannot be read, every folder keeps the value it has.
  const Result<std::string> text = FileSystem::readRegularFile(
      Path::appendingComponent(context.configHome, "user-dirs.dirs"), userDirsFileLimit);
  if (!text) {
    return;
  }
  const std::map<std::string, std::string> values =
      UserFolders::parseUserDirs(*text, context.homeDirectory);
  // The pointers lead straight into `context`, so an accepted value replaces the default in place;
  // a name absent from the file leaves its field untouched.
  const std::pair<const char*, std::string*> folders[] = {
      {"XDG_DOWNLOAD_DIR", &context.downloadsDirectory},
      {"XDG_DESKTOP_DIR", &context.desktopDirectory},
      {"XDG_DOCUMENTS_DIR", &context.documentsDirectory},
      {"XDG_PICTURES_DIR", &context.picturesDirectory},
      {"XDG_MUSIC_DIR", &context.musicDirectory},
      {"XDG_VIDEOS_DIR", &context.videosDirectory},
  };
  for (const auto& [name, folder] : folders) {
    const auto found = values.find(name);
    if (found != values.end() &&
        UserFolders::isAcceptable(found->second, context.homeDirectory, context.dataHome)) {
      *folder = Path::standardize(found->second);
    }
  }
}

// Needs homeDirectory and systemRoot to be set already. The home's own folder does not go through
// systemPath: with root "/fix" and home "/home/u" the first two entries are "/fix/Applications"
// and "/home/u/Applications".
std::vector<std::string> applicationRootsFor(const PlatformContext& context) {
  return {context.systemPath("/Applications"),
          Path::appendingComponent(context.homeDirectory, "Applications"),
          context.systemPath("/Users/Shared"), context.systemPath("/System/Applications")};
}

}  // namespace

// Both homes are compared in standardised form, so "/home/u/" still counts as "/home/u" and gets
// the stored folders. Those describe this context's home alone, which is why a different home gets
// the defaults.
UserFolders PlatformContext::userFolders(std::optional<std::string_view> home) const {
  const std::string own = Path::standardize(homeDirectory);
  if (home && Path::standardize(*home) != own) {
    return UserFolders::defaultsFor(*home);
  }
  return UserFolders{
      .home = own,
      .data = dataHome,
      .config = configHome,
      .cache = cacheHome,
      .downloads = downloadsDirectory,
      .desktop = desktopDirectory,
      .documents = documentsDirectory,
      .pictures = picturesDirectory,
      .music = musicDirectory,
      .videos = videosDirectory,
  };
}

// Replaces homeDirectory too, but leaves applicationRoots as they are; forHome therefore computes
// the roots after this call.
void PlatformContext::adoptUserFolders(UserFolders folders) {
  homeDirectory = std::move(folders.home);
  dataHome = std::move(folders.data);
  configHome = std::move(folders.config);
  cacheHome = std::move(folders.cache);
  downloadsDirectory = std::move(folders.downloads);
  desktopDirectory = std::move(folders.desktop);
  documentsDirectory = std::move(folders.documents);
  picturesDirectory = std::move(folders.pictures);
  musicDirectory = std::move(folders.music);
  videosDirectory = std::move(folders.videos);
}

std::string PlatformContext::userTrashFolder(std::optional<std::string_view> home) const {
  // The own data folder, without copying all the others first: every item's texts ask.
  if (!home) {
    return Path::appendingComponent(dataHome, "Trash/files");
  }
  // A home that is passed explicitly but equals this context's own still yields dataHome, because
  // userFolders makes that comparison.
  return Path::appendingComponent(userFolders(home).data, "Trash/files");
}

std::string PlatformContext::systemPath(std::string_view absolutePath) const {
  // Resolving ".." before the prefix is added keeps the result below systemRoot: "/../etc" is
  // first turned into "/etc".
  std::string path = Path::standardize(absolutePath);
  for (const std::string_view linked : {"/private/var", "/private/tmp", "/private/etc"}) {
    if (Path::isEqualOrUnder(path, linked)) {
      // "/private/var/log" loses its first 8 characters and becomes "/var/log". The match ends at
      // a component boundary, so "/private/variant" stays whole.
      path.erase(0, std::string_view("/private").size());
      break;
    }
  }
  if (systemRoot.empty()) {
    return path;
  }
  // With root "/fix", "/var/log" becomes "/fix/var/log"; "/" is answered with the root itself, as
  // there is no component to append.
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
  // Kept as given, since systemPath standardises it on each use; empty means that no prefix is
  // added.
  context.systemRoot = std::move(systemRoot);
  context.temporaryDirectory = Path::standardize(temporaryDirectory);
  context.adoptUserFolders(UserFolders::defaultsFor(context.homeDirectory));
  // Comes last among the folders because it reads both the home folder and systemRoot from the
  // context.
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
  // "/" turns into the empty text, which systemPath takes as "no prefix".
  return root == "/" ? std::string() : root;
}

PlatformContext PlatformContext::fromEnvironment() {
  const std::string home = environmentPath("HOME").value_or(userDatabaseHome());
  std::string systemRoot;
  const std::string variable(systemRootVariable);
  // A variable that is set but empty counts as unset and causes no message.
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
  // The data folder holds secret places of its own, so it is settled before the others.
  context.dataHome = acceptedFolder("XDG_DATA_HOME", context.homeDirectory, {})
                         .value_or(std::move(context.dataHome));
  // std::move is only a cast here: value_or takes the default out of the field only when no folder
  // was accepted, and the assignment then puts it back.
  context.configHome = acceptedFolder("XDG_CONFIG_HOME", context.homeDirectory, context.dataHome)
                           .value_or(std::move(context.configHome));
  context.cacheHome = acceptedFolder("XDG_CACHE_HOME", context.homeDirectory, context.dataHome)
                          .value_or(std::move(context.cacheHome));
  // Has to follow configHome, where the file is looked up, and dataHome, which its folders are
  // judged against.
  applyUserDirs(context);
  return context;
}

const PlatformContext& PlatformContext::shared() {
  // A function-local static is initialised once even when threads race for it; changes to the
  // environment after that first call are not seen.
  static const PlatformContext context = fromEnvironment();
  return context;
}

}  // namespace corvane
