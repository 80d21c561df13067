#include <algorithm>
#include <set>

#include <CleanupKit/Junk/BrowserCleanupCatalog.hpp>
#include <CleanupKit/Junk/FirefoxProfiles.hpp>
#include <CleanupKit/PathRules/PathResolutionMemo.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane::BrowserCleanupCatalog {
namespace {

using Kind = BrowserDataKind;

struct Store {
  Kind kind;
  std::string_view detail;
  // Relative to the entry's folder; each forms one path of the entry.
  std::vector<std::string_view> names;
};

const std::vector<Store>& safariStores() {
  static const std::vector<Store> stores = {
      {Kind::cache, "webCache", {"/Library/Caches/com.apple.Safari"}},
      {Kind::siteData, "browserStorage", {"/Library/WebKit/com.apple.Safari"}},
      {Kind::siteData, "browserStorage", {"/Library/HTTPStorages/com.apple.Safari"}},
      {Kind::history,
       "history",
       {"/Library/Safari/History.db", "/Library/Safari/History.db-wal",
        "/Library/Safari/History.db-shm"}},
      {Kind::history, "historyIndex", {"/Library/Safari/HistoryIndex.sk"}},
      {Kind::history, "recentTabs", {"/Library/Safari/RecentlyClosedTabs.plist"}},
      {Kind::history, "topSites", {"/Library/Safari/TopSites.db"}},
      {Kind::history, "lastSession", {"/Library/Safari/LastSession.plist"}},
      {Kind::downloads, "downloads", {"/Library/Safari/Downloads.plist"}},
      {Kind::siteData, "siteStorage", {"/Library/Safari/LocalStorage"}},
      {Kind::siteData, "siteStorage", {"/Library/Safari/Databases"}},
      {Kind::siteData, "siteStorage", {"/Library/Safari/IndexedDB"}},
  };
  return stores;
}

// Per profile inside a cache root.
const std::vector<Store>& cacheRootProfileStores() {
  static const std::vector<Store> stores = {
      {Kind::cache, "webCache", {"/Cache"}},
      {Kind::cache, "codeCache", {"/Code Cache"}},
      {Kind::cache, "imageCache", {"/image_cache"}},
      {Kind::cache, "graphicsCache", {"/GPUCache"}},
      {Kind::siteData, "browserStorage", {"/Storage"}},
  };
  return stores;
}

// Per profile inside a data root.
const std::vector<Store>& dataRootProfileStores() {
  static const std::vector<Store> stores = {
      {Kind::cache, "webCache", {"/Cache"}},
      {Kind::cache, "codeCache", {"/Code Cache"}},
      {Kind::cache, "graphicsCache", {"/GPUCache"}},
      {Kind::cache, "graphicsCache", {"/DawnCache"}},
      {Kind::cache, "graphicsCache", {"/DawnGraphiteCache"}},
      {Kind::cache, "graphicsCache", {"/DawnWebGPUCache"}},
      {Kind::cache, "graphicsCache", {"/GrShaderCache"}},
      {Kind::cache, "graphicsCache", {"/ShaderCache"}},
      {Kind::siteData, "serviceWorkerStorage", {"/Service Worker/CacheStorage"}},
      {Kind::history, "history", {"/History", "/History-journal", "/History-wal", "/History-shm"}},
      {Kind::history, "visitedLinks", {"/Visited Links"}},
      {Kind::history,
       "topSites",
       {"/Top Sites", "/Top Sites-journal", "/Top Sites-wal", "/Top Sites-shm"}},
      {Kind::downloads, "downloads", {"/DownloadMetadata"}},
      {Kind::downloads, "downloads", {"/Download Service"}},
      {Kind::siteData, "siteStorage", {"/Local Storage"}},
      {Kind::siteData, "siteStorage", {"/Session Storage"}},
      {Kind::siteData, "siteStorage", {"/IndexedDB"}},
      {Kind::siteData, "siteStorage", {"/File System"}},
      {Kind::siteData, "siteStorage", {"/Service Worker/Database"}},
  };
  return stores;
}

// Per Firefox profile inside its installation's cache folder: the network cache, the startup
// cache of compiled scripts and the page thumbnails. Its history shares places.sqlite with the
// bookmarks, so no history entry is offered.
const std::vector<Store>& firefoxProfileStores() {
  static const std::vector<Store> stores = {
      {Kind::cache, "webCache", {"/cache2"}},
      {Kind::cache, "codeCache", {"/startupCache"}},
      {Kind::cache, "imageCache", {"/thumbnails"}},
  };
  return stores;
}

// Browser-wide caches directly inside a data root.
constexpr std::array<std::string_view, 5> browserWideCaches = {
    "ShaderCache", "GrShaderCache", "GraphiteDawnCache", "component_crx_cache",
    "extensions_crx_cache"};

// Where a folder of the tables lies: the home text followed by the original platform's path; a
// folder of the XDG cache or config folder, where the browsers keep their data on Linux; or a
// Linux folder below the home (a Flatpak's or a Snap's).
struct Folder {
  enum class Base { home, cache, config, linuxHome } base = Base::home;
  std::string_view path;

  [[nodiscard]] bool isLinux() const { return base != Base::home; }
  [[nodiscard]] std::string in(const UserFolders& folders) const {
    switch (base) {
      case Base::home:
      case Base::linuxHome:
        return folders.home + std::string(path);
      case Base::cache:
        return Path::appendingComponent(folders.cache, path);
      case Base::config:
        return Path::appendingComponent(folders.config, path);
    }
    return {};
  }
};

constexpr Folder inHome(std::string_view path) {
  return {Folder::Base::home, path};
}
constexpr Folder inCache(std::string_view name) {
  return {Folder::Base::cache, name};
}
constexpr Folder inConfig(std::string_view name) {
  return {Folder::Base::config, name};
}
constexpr Folder inLinuxHome(std::string_view path) {
  return {Folder::Base::linuxHome, path};
}

struct ChromiumRoot {
  BrowserBrand brand;
  Folder dataRoot;
  std::vector<Folder> cacheRoots;
};

// Each Linux browser's folders follow the original platform's.
const std::vector<ChromiumRoot>& chromiumRoots() {
  static const std::vector<ChromiumRoot> roots = {
      {BrowserBrand::chrome,
       inHome("/Library/Application Support/Google/Chrome"),
       {inHome("/Library/Caches/Google/Chrome")}},
      {BrowserBrand::chrome, inConfig("google-chrome"), {inCache("google-chrome")}},
      {BrowserBrand::edge,
       inHome("/Library/Application Support/Microsoft Edge"),
       {inHome("/Library/Caches/Microsoft Edge"), inHome("/Library/Caches/com.microsoft.edgemac")}},
      {BrowserBrand::edge, inConfig("microsoft-edge"), {inCache("microsoft-edge")}},
      {BrowserBrand::edge, inHome("/Library/Application Support/com.microsoft.edgemac"), {}},
      {BrowserBrand::chromium, inConfig("chromium"), {inCache("chromium")}},
      {BrowserBrand::brave,
       inConfig("BraveSoftware/Brave-Browser"),
       {inCache("BraveSoftware/Brave-Browser")}},
      {BrowserBrand::vivaldi, inConfig("vivaldi"), {inCache("vivaldi")}},
  };
  return roots;
}

// Firefox's and Brave's folders of the XDG cache folder are excluded whole: the cache listing
// sees "mozilla" and "BraveSoftware", not the browser folders inside them.
constexpr std::array<Folder, 15> excludedCacheRoots = {
    inHome("/Library/Caches/com.apple.Safari"),
    inHome("/Library/Caches/CloudKit/com.apple.Safari"),
    inHome("/Library/Caches/Google/Chrome"),
    inCache("google-chrome"),
    inHome("/Library/Caches/Google/Chrome Beta"),
    inCache("google-chrome-beta"),
    inHome("/Library/Caches/Microsoft Edge"),
    inCache("microsoft-edge"),
    inHome("/Library/Caches/com.microsoft.edgemac"),
    inCache("mozilla"),
    inLinuxHome("/.var/app/org.mozilla.firefox/cache/mozilla"),
    inLinuxHome("/snap/firefox/common/.cache/mozilla"),
    inCache("chromium"),
    inCache("BraveSoftware"),
    inCache("vivaldi"),
};

// Firefox has none: only its caches are offered, never what its profiles hold.
constexpr std::array<Folder, 13> browserDataRoots = {
    inHome("/Library/WebKit/com.apple.Safari"),
    inHome("/Library/HTTPStorages/com.apple.Safari"),
    inHome("/Library/Safari"),
    inHome("/Library/Application Support/Google/Chrome"),
    inConfig("google-chrome"),
    inHome("/Library/Application Support/Google/Chrome Beta"),
    inConfig("google-chrome-beta"),
    inHome("/Library/Application Support/Microsoft Edge"),
    inConfig("microsoft-edge"),
    inHome("/Library/Application Support/com.microsoft.edgemac"),
    inConfig("chromium"),
    inConfig("BraveSoftware/Brave-Browser"),
    inConfig("vivaldi"),
};

bool isThere(const std::string& path) {
  return PathResolutionMemo::linkStatus(path).error == 0;
}

// A Linux folder counts once it is there, a link counting as itself; one of the XDG config or
// cache folder once the browser has run: its folder of either (both are named alike) is there,
// and then all its rows count. An original folder always counts. A scan step prepares several
// tables from these rows: its memo asks the disk once.
bool counts(const Folder& folder, const UserFolders& folders) {
  switch (folder.base) {
    case Folder::Base::home:
      return true;
    case Folder::Base::linuxHome:
      return isThere(folder.in(folders));
    case Folder::Base::cache:
    case Folder::Base::config:
      return isThere(Path::appendingComponent(folders.config, folder.path)) ||
             isThere(Path::appendingComponent(folders.cache, folder.path));
  }
  return false;
}

// The folders of `table` for `folders` that count.
template <std::size_t size>
std::vector<std::string> foldersOf(const std::array<Folder, size>& table,
                                   const UserFolders& folders) {
  std::vector<std::string> paths;
  for (const Folder& folder : table) {
    if (counts(folder, folders)) {
      paths.push_back(folder.in(folders));
    }
  }
  return paths;
}

std::string joined(std::string_view first, std::string_view second) {
  std::string text(first);
  text += second;
  return text;
}

bool isProfileName(std::string_view name) {
  return name == "Default" || name.starts_with("Profile ") || name == "Guest Profile" ||
         name == "System Profile";
}

// The profile folders browsers create directly inside `folder`, in byte order ("Profile 10"
// before "Profile 2"); none when the folder cannot be listed.
std::vector<std::string> profileNames(const std::string& folder) {
  Result<std::vector<std::string>> names = FileSystem::contentsOfDirectory(folder);
  if (!names) {
    return {};
  }
  std::erase_if(*names, [](const std::string& name) { return !isProfileName(name); });
  std::sort(names->begin(), names->end());
  return std::move(*names);
}

void appendStores(std::vector<Spec>& specs, const std::vector<Store>& stores, BrowserBrand brand,
                  const std::string& folder, const std::optional<std::string>& profile) {
  for (const Store& store : stores) {
    Spec spec{brand, store.kind, std::string(store.detail), profile, {}};
    for (const std::string_view name : store.names) {
      spec.paths.push_back(joined(folder, name));
    }
    specs.push_back(std::move(spec));
  }
}

void appendChromiumRoot(std::vector<Spec>& specs, const ChromiumRoot& root,
                        const UserFolders& folders) {
  const std::string dataRoot = root.dataRoot.in(folders);
  // A Linux browser that has never run adds nothing, not even its browser-wide caches.
  if (!counts(root.dataRoot, folders)) {
    return;
  }
  for (const Folder& cacheRoot : root.cacheRoots) {
    const std::string folder = cacheRoot.in(folders);
    for (const std::string& profile : profileNames(folder)) {
      appendStores(specs, cacheRootProfileStores(), root.brand, folder + "/" + profile, profile);
    }
  }
  for (const std::string& profile : profileNames(dataRoot)) {
    appendStores(specs, dataRootProfileStores(), root.brand, dataRoot + "/" + profile, profile);
  }
  for (const std::string_view name : browserWideCaches) {
    const std::string_view detail =
        name.find("cache") != std::string_view::npos ? "componentCache" : "graphicsCache";
    specs.push_back(Spec{root.brand,
                         Kind::cache,
                         std::string(detail),
                         std::nullopt,
                         {dataRoot + "/" + std::string(name)}});
  }
}

// The folders of the home text as given (the original tables concatenate it), the Linux folders
// at their defaults below it.
UserFolders foldersOfHome(std::string_view home) {
  UserFolders folders = UserFolders::defaultsFor(home);
  folders.home = std::string(home);
  return folders;
}

// The caches of each Firefox profile with a relative path, installation by installation, each
// installation's profiles in byte order; a cache folder two installations share is listed once.
void appendFirefoxProfiles(std::vector<Spec>& specs, const UserFolders& folders) {
  std::set<std::string> listed;
  for (const FirefoxProfiles::Installation& installation :
       FirefoxProfiles::installations(folders)) {
    std::vector<std::string> names;
    for (FirefoxProfiles::Profile& profile : FirefoxProfiles::read(installation.profilesFolder)) {
      if (profile.isRelative) {
        names.push_back(std::move(profile.path));
      }
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      const std::string folder = Path::appendingComponent(installation.cacheFolder, name);
      if (listed.insert(folder).second) {
        appendStores(specs, firefoxProfileStores(), BrowserBrand::firefox, folder, name);
      }
    }
  }
}

}  // namespace

std::vector<Spec> specs(const UserFolders& folders) {
  std::vector<Spec> result;
  appendStores(result, safariStores(), BrowserBrand::safari, folders.home, std::nullopt);
  for (const ChromiumRoot& root : chromiumRoots()) {
    appendChromiumRoot(result, root, folders);
  }
  appendFirefoxProfiles(result, folders);
  return result;
}

std::vector<std::string> chromiumDataRoots(BrowserBrand brand, const UserFolders& folders) {
  std::vector<std::string> roots;
  for (const ChromiumRoot& root : chromiumRoots()) {
    if (root.brand == brand) {
      roots.push_back(root.dataRoot.in(folders));
    }
  }
  return roots;
}

std::vector<Spec> specs(std::string_view home) {
  return specs(foldersOfHome(home));
}

std::vector<std::string> userCacheExcludedRoots(const UserFolders& folders) {
  return foldersOf(excludedCacheRoots, folders);
}

std::vector<std::string> userCacheExcludedRoots(std::string_view home) {
  return userCacheExcludedRoots(foldersOfHome(home));
}

std::vector<std::string> allowedPathPrefixes(const UserFolders& folders) {
  std::vector<std::string> prefixes = userCacheExcludedRoots(folders);
  std::vector<std::string> dataRoots = foldersOf(browserDataRoots, folders);
  prefixes.insert(prefixes.end(), std::make_move_iterator(dataRoots.begin()),
                  std::make_move_iterator(dataRoots.end()));
  return prefixes;
}

std::vector<std::string> allowedPathPrefixes(std::string_view home) {
  return allowedPathPrefixes(foldersOfHome(home));
}

}  // namespace corvane::BrowserCleanupCatalog
