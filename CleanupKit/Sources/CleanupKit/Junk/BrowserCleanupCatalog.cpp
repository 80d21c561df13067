#include <algorithm>

#include <CleanupKit/Junk/BrowserCleanupCatalog.hpp>
#include <PlatformKit/FileSystem.hpp>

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

// Browser-wide caches directly inside a data root.
constexpr std::array<std::string_view, 5> browserWideCaches = {
    "ShaderCache", "GrShaderCache", "GraphiteDawnCache", "component_crx_cache",
    "extensions_crx_cache"};

struct ChromiumRoot {
  BrowserBrand brand;
  std::string_view dataRoot;
  std::vector<std::string_view> cacheRoots;
};

const std::vector<ChromiumRoot>& chromiumRoots() {
  static const std::vector<ChromiumRoot> roots = {
      {BrowserBrand::chrome,
       "/Library/Application Support/Google/Chrome",
       {"/Library/Caches/Google/Chrome"}},
      {BrowserBrand::edge,
       "/Library/Application Support/Microsoft Edge",
       {"/Library/Caches/Microsoft Edge", "/Library/Caches/com.microsoft.edgemac"}},
      {BrowserBrand::edge, "/Library/Application Support/com.microsoft.edgemac", {}},
  };
  return roots;
}

constexpr std::array<std::string_view, 6> excludedCacheRoots = {
    "/Library/Caches/com.apple.Safari", "/Library/Caches/CloudKit/com.apple.Safari",
    "/Library/Caches/Google/Chrome",    "/Library/Caches/Google/Chrome Beta",
    "/Library/Caches/Microsoft Edge",   "/Library/Caches/com.microsoft.edgemac",
};

constexpr std::array<std::string_view, 7> browserDataRoots = {
    "/Library/WebKit/com.apple.Safari",
    "/Library/HTTPStorages/com.apple.Safari",
    "/Library/Safari",
    "/Library/Application Support/Google/Chrome",
    "/Library/Application Support/Google/Chrome Beta",
    "/Library/Application Support/Microsoft Edge",
    "/Library/Application Support/com.microsoft.edgemac",
};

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

void appendChromiumRoot(std::vector<Spec>& specs, const ChromiumRoot& root, std::string_view home) {
  for (const std::string_view cacheRoot : root.cacheRoots) {
    const std::string folder = joined(home, cacheRoot);
    for (const std::string& profile : profileNames(folder)) {
      appendStores(specs, cacheRootProfileStores(), root.brand, folder + "/" + profile, profile);
    }
  }
  const std::string dataRoot = joined(home, root.dataRoot);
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

}  // namespace

std::vector<Spec> specs(std::string_view home) {
  std::vector<Spec> result;
  appendStores(result, safariStores(), BrowserBrand::safari, std::string(home), std::nullopt);
  for (const ChromiumRoot& root : chromiumRoots()) {
    appendChromiumRoot(result, root, home);
  }
  return result;
}

std::vector<std::string> userCacheExcludedRoots(std::string_view home) {
  std::vector<std::string> roots;
  for (const std::string_view root : excludedCacheRoots) {
    roots.push_back(joined(home, root));
  }
  return roots;
}

std::vector<std::string> allowedPathPrefixes(std::string_view home) {
  std::vector<std::string> prefixes = userCacheExcludedRoots(home);
  for (const std::string_view root : browserDataRoots) {
    prefixes.push_back(joined(home, root));
  }
  return prefixes;
}

}  // namespace corvane::BrowserCleanupCatalog
