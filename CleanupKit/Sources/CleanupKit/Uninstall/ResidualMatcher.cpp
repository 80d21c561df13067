#include <array>
#include <optional>
#include <string>
#include <unordered_set>

#include <CleanupKit/Apps/AppOwnership.hpp>
#include <CleanupKit/Apps/MatchingString.hpp>
#include <CleanupKit/Detail/PathComponent.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <CleanupKit/Uninstall/ResidualMatcher.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/Text.hpp>
#include <PlatformKit/UUID.hpp>

namespace corvane::ResidualMatcher {
namespace {

constexpr std::string_view bundleNote = "主程序包 · 卸掉后应用不可用（默认勾选 · 进废纸篓）";
constexpr std::string_view channelNote = "通道专属数据 · 默认保留";
constexpr std::string_view metadataContainerNote = "沙盒容器（metadata 归属）· 默认保留";

// The Library folders scanned entry by entry, in this order.
constexpr std::array<std::string_view, 11> searchRoots = {"Library/Caches",
                                                          "Library/Logs",
                                                          "Library/Saved Application State",
                                                          "Library/HTTPStorages",
                                                          "Library/WebKit",
                                                          "Library/Preferences",
                                                          "Library/Application Support",
                                                          "Library/Containers",
                                                          "Library/Group Containers",
                                                          "Library/LaunchAgents",
                                                          "Library/Application Scripts"};

// A file or folder named by the bundle identifier B (with `suffix`) or by the name N, directly
// inside `folder` of the home.
struct ExactCandidate {
  std::string_view folder;
  bool byName;
  std::string_view suffix;
  ResidualKind kind;
  std::string_view note;
};

constexpr std::array<ExactCandidate, 13> exactCandidates = {{
    {"Library/Caches", false, "", ResidualKind::cache, "应用缓存，可重建"},
    {"Library/Logs", false, "", ResidualKind::logs, "应用日志"},
    {"Library/Saved Application State", false, ".savedState", ResidualKind::savedState,
     "窗口恢复状态"},
    {"Library/HTTPStorages", false, "", ResidualKind::cache, "网络存储缓存"},
    {"Library/WebKit", false, "", ResidualKind::cache, "WebKit 数据"},
    {"Library/Preferences", false, ".plist", ResidualKind::preferences, "偏好设置 · 默认保留"},
    {"Library/Application Support", false, "", ResidualKind::support, "应用支持文件 · 默认保留"},
    {"Library/Application Support", true, "", ResidualKind::support,
     "应用支持文件（按名）· 默认保留"},
    {"Library/Containers", false, "", ResidualKind::containers, "沙盒容器 · 默认保留"},
    {"Library/Group Containers", false, "", ResidualKind::containers, "组容器 · 默认保留"},
    {"Library/LaunchAgents", false, ".plist", ResidualKind::other, "用户 LaunchAgent · 默认保留"},
    {"Library/Application Scripts", false, "", ResidualKind::other,
     "Application Scripts · 默认保留"},
    {"Library/Caches/com.apple.nsurlsessiond/Downloads", false, "", ResidualKind::cache,
     "NSURLSession 下载缓存"},
}};

// The media libraries of three system applications, chosen by exact identifier.
struct ExternalLibrary {
  std::string_view bundleID;
  std::string_view relative;
  std::string_view note;
};

constexpr std::array<ExternalLibrary, 5> externalLibraries = {{
    {"com.apple.Music", "Music/Music Library.musiclibrary", "音乐资料库 · 默认保留"},
    {"com.apple.Music", "Music/Music", "音乐媒体目录 · 默认保留"},
    {"com.apple.TV", "Movies/TV", "Apple TV 媒体库 · 默认保留"},
    {"com.apple.TV", "Movies/Videos", "视频媒体目录 · 默认保留"},
    {"com.apple.Photos", "Pictures/Photos Library.photoslibrary", "照片图库 · 默认保留"},
}};

// The kind of a scanned entry: the first fragment the full path contains decides.
constexpr std::array<std::pair<std::string_view, ResidualKind>, 9> kindFragments = {{
    {"/Library/Caches/", ResidualKind::cache},
    {"/Library/Logs/", ResidualKind::logs},
    {"/Saved Application State/", ResidualKind::savedState},
    {"/HTTPStorages/", ResidualKind::cache},
    {"/WebKit/", ResidualKind::cache},
    {"/Library/Preferences/", ResidualKind::preferences},
    {"/Library/Containers/", ResidualKind::containers},
    {"/Group Containers/", ResidualKind::containers},
    {"/Application Support/", ResidualKind::support},
}};

// Roots where only the identifier attributes an entry, never the name.
constexpr std::array<std::string_view, 4> identifierOnlyFragments = {
    "/library/containers/", "/library/group containers/", "/library/application scripts/",
    "/library/launchagents/"};

constexpr std::size_t containerNameCharacters = 36;

ResidualKind kindFor(std::string_view path) {
  for (const auto& [fragment, kind] : kindFragments) {
    if (path.find(fragment) != std::string_view::npos) {
      return kind;
    }
  }
  return ResidualKind::other;
}

std::string_view scannedNote(ResidualKind kind) {
  switch (kind) {
    case ResidualKind::cache:
      return "缓存 · 可重建";
    case ResidualKind::logs:
      return "日志";
    case ResidualKind::support:
      return "支持文件 · 默认保留";
    case ResidualKind::preferences:
      return "偏好设置 · 默认保留";
    case ResidualKind::savedState:
      return "窗口恢复状态";
    case ResidualKind::containers:
      return "容器 · 可能含用户数据 · 默认保留";
    case ResidualKind::appBundle:
    case ResidualKind::mediaLibrary:
    case ResidualKind::other:
      break;
  }
  return "关联文件 · 默认保留";
}

bool isIdentifierOnlyRoot(std::string_view path) {
  const std::string lowered = Text::lowercased(path);
  for (const std::string_view fragment : identifierOnlyFragments) {
    if (lowered.find(fragment) != std::string::npos) {
      return true;
    }
  }
  return false;
}

// The name rule: the application's name without its version and the entry's name give the same
// key, long enough and not a common word.
bool namesMatch(const InstalledApp& app, std::string_view entryName) {
  const std::string appKey = cvNormalizedForMatching(cvStrippingTrailingVersion(app.name));
  const std::string folderKey = cvNormalizedForMatching(entryName);
  return !AppOwnership::isGenericToken(appKey) && !AppOwnership::isGenericToken(folderKey) &&
         appKey == folderKey;
}

// Whether the Library entry `name` at `path` is attributed to `app`.
bool admitsEntry(const InstalledApp& app, std::string_view name, std::string_view path,
                 ResidualMatchSensitivity sensitivity) {
  if (AppOwnership::folderBelongs(app, name, path, {})) {
    return true;
  }
  if (sensitivity == ResidualMatchSensitivity::strict) {
    return false;
  }
  if (const std::optional<std::string> parent = cvBaseBundleIdentifier(app.bundleIdentifier)) {
    if (AppOwnership::bundleIDMatches(name, *parent)) {
      return true;
    }
  }
  if (isIdentifierOnlyRoot(path) || AppOwnership::looksLikeReverseDNS(name) ||
      AppOwnership::vendorMegaFolderNames().contains(Text::lowercased(name))) {
    return false;
  }
  return namesMatch(app, name);
}

// Gathers the rows of one run; every location is considered once, by its resolved form.
class RowCollector {
 public:
  explicit RowCollector(const InstalledApp& app) : appPath_(app.path) {
    rows_.emplace_back(UUID().uuidString(), app.path, ResidualKind::appBundle, app.bytes, true,
                       std::string(bundleNote));
    seen_.insert(PathGate::normalize(app.path));
  }

  // Adds a row for `path` when its resolved form is new, it exists and it is not the bundle. A
  // missing path stays seen.
  void offer(const std::string& path, ResidualKind kind, std::string_view note) {
    if (!seen_.insert(PathGate::normalize(path)).second || !FileSystem::exists(path) ||
        path == appPath_) {
      return;
    }
    rows_.emplace_back(UUID().uuidString(), path, kind, quickSize(path), std::nullopt,
                       std::string(note));
  }

  [[nodiscard]] std::vector<ResidualItem> result() && { return filterSubpaths(std::move(rows_)); }

 private:
  std::string appPath_;
  std::unordered_set<std::string> seen_;
  std::vector<ResidualItem> rows_;
};

void offerExactCandidates(const InstalledApp& app, const std::string& home,
                          RowCollector& collector) {
  for (const ExactCandidate& candidate : exactCandidates) {
    const std::string& key = candidate.byName ? app.name : app.bundleIdentifier;
    if (!Detail::isPlainComponent(key)) {
      continue;
    }
    const std::optional<std::string> path = Detail::confinedChildPath(
        Path::appendingComponent(home, candidate.folder), key + std::string(candidate.suffix));
    if (path) {
      collector.offer(*path, candidate.kind, candidate.note);
    }
  }
}

// False when the scan was cancelled.
bool scanRoots(const InstalledApp& app, ResidualMatchSensitivity sensitivity,
               const std::string& home, const CancellationCheck& isCancelled,
               RowCollector& collector) {
  for (const std::string_view relative : searchRoots) {
    const std::string root = Path::appendingComponent(home, relative);
    const Result<std::vector<std::string>> names = FileSystem::contentsOfDirectory(root);
    if (!names) {
      continue;
    }
    for (const std::string& name : *names) {
      if (isCancelled && isCancelled()) {
        return false;
      }
      const std::string full = root + "/" + name;
      if (name.starts_with('.') || !admitsEntry(app, name, full, sensitivity) ||
          (root.ends_with("/Preferences") && !name.ends_with(".plist"))) {
        continue;
      }
      const ResidualKind kind = kindFor(full);
      collector.offer(full, kind, scannedNote(kind));
    }
  }
  return true;
}

// The UUID-named containers whose metadata names `bundleID` exactly.
std::vector<std::string> metadataContainers(std::string_view bundleID, const std::string& home) {
  std::vector<std::string> paths;
  const std::string containers = Path::appendingComponent(home, "Library/Containers");
  const Result<std::vector<std::string>> names = FileSystem::contentsOfDirectory(containers);
  if (!names) {
    return paths;
  }
  for (const std::string& name : *names) {
    if (Text::characterCount(name) != containerNameCharacters ||
        name.find('-') == std::string::npos) {
      continue;
    }
    std::string folder = Path::appendingComponent(containers, name);
    if (AppOwnership::containerMetadataIdentifier(folder) == bundleID) {
      paths.push_back(std::move(folder));
    }
  }
  return paths;
}

}  // namespace

std::vector<ResidualItem> findResiduals(const InstalledApp& app,
                                        ResidualMatchSensitivity sensitivity,
                                        const CancellationCheck& isCancelled,
                                        const PlatformContext& context) {
  const std::string& home = context.homeDirectory;
  RowCollector collector(app);
  offerExactCandidates(app, home, collector);
  for (const std::string& path :
       AppOwnership::channelRelatedPaths(app.bundleIdentifier, app.path, home)) {
    collector.offer(path, ResidualKind::support, channelNote);
  }
  if (!scanRoots(app, sensitivity, home, isCancelled, collector)) {
    return std::move(collector).result();
  }
  for (const std::string& path : metadataContainers(app.bundleIdentifier, home)) {
    collector.offer(path, ResidualKind::containers, metadataContainerNote);
  }
  for (const ExternalLibrary& library : externalLibraries) {
    if (library.bundleID == app.bundleIdentifier) {
      collector.offer(Path::appendingComponent(home, library.relative), ResidualKind::mediaLibrary,
                      library.note);
    }
  }
  return std::move(collector).result();
}

}  // namespace corvane::ResidualMatcher
