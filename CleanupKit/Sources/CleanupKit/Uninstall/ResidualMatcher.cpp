/*
 * Gathers candidate rows for one application and hands them to `filterSubpaths`. Each step offers
 * paths to one collector, which drops repeats by resolved form, so the order of the steps decides
 * which kind and note a location keeps: exact names first, then source data and channel folders,
 * then the folder scan, and last the containers known by metadata and the media libraries. The two
 * folder tables drive the exact and the scanned steps, and a base folder the context lacks just
 * drops its table rows. Cancelling ends the scan and skips the steps after it.
 */
#include <array>
#include <optional>
#include <string>
#include <unordered_set>

#include <CleanupKit/Apps/AppOwnership.hpp>
#include <CleanupKit/Apps/MatchingString.hpp>
#include <CleanupKit/Detail/AppFolderBase.hpp>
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
// The desktop applications' own rows carry the interface's text keys.
constexpr std::string_view appDataFolderNote = "uninstall.note.app_data_folder";
constexpr std::string_view launcherNote = "uninstall.note.launcher";

using Detail::AppFolderBase;

// The folders scanned entry by entry, in this order: a Library folder, then the Linux folders
// that keep the same data. A Linux folder gives its entries its own kind; in the Library the path
// decides. Flatpak and autostart entries are named by identifiers, so names claim none there.
struct SearchRoot {
  AppFolderBase base;
  std::string_view relative;
  // When absent, `kindFor` picks the kind from the entry's full path.
  std::optional<ResidualKind> kind = std::nullopt;
  // When true, the entry is tested against the bundle identifier alone and the sensitivity plays
  // no part.
  bool byIdentifierAlone = false;
  // Compared with the raw entry name, case included: with ".plist", an entry ending in ".PLIST" is
  // passed over.
  std::string_view requiredSuffix = "";
};

// The count must match the rows: a larger one leaves value-initialised entries without a relative
// folder, and such an entry means scanning the base folder itself.
constexpr std::array<SearchRoot, 17> searchRoots = {{
    {AppFolderBase::home, "Library/Caches"},
    {AppFolderBase::cache, "", ResidualKind::cache},
    {AppFolderBase::home, "Library/Logs"},
    {AppFolderBase::state, "", ResidualKind::logs},
    {AppFolderBase::home, "Library/Saved Application State"},
    {AppFolderBase::home, "Library/HTTPStorages"},
    {AppFolderBase::home, "Library/WebKit"},
    {AppFolderBase::home, "Library/Preferences", std::nullopt, false, ".plist"},
    {AppFolderBase::home, "Library/Application Support"},
    {AppFolderBase::data, "", ResidualKind::support},
    {AppFolderBase::config, "", ResidualKind::support},
    {AppFolderBase::home, "Library/Containers"},
    {AppFolderBase::flatpakApps, "", ResidualKind::containers, true},
    {AppFolderBase::home, "Library/Group Containers"},
    {AppFolderBase::home, "Library/LaunchAgents"},
    {AppFolderBase::autostart, "", ResidualKind::other, true, ".desktop"},
    {AppFolderBase::home, "Library/Application Scripts"},
}};

// A file or folder named by the bundle identifier B (with `suffix`) or by the name N, directly
// inside `folder` of `base`. A Linux row follows the Library row it stands for.
struct ExactCandidate {
  AppFolderBase base;
  std::string_view folder;
  // Picks the key: the application's name when true, its bundle identifier when false.
  bool byName;
  std::string_view suffix;
  ResidualKind kind;
  std::string_view note;
};

// The identifier "org.example.Tool" with the suffix ".plist" gives
// Library/Preferences/org.example.Tool.plist. Where two rows lead to the same path, the earlier
// one wins: if name and identifier are equal, the config folder's entry stays `preferences` and
// the later by-name `support` row is dropped.
constexpr std::array<ExactCandidate, 21> exactCandidates = {{
    {AppFolderBase::home, "Library/Caches", false, "", ResidualKind::cache, "应用缓存，可重建"},
    {AppFolderBase::cache, "", false, "", ResidualKind::cache, "应用缓存，可重建"},
    {AppFolderBase::home, "Library/Logs", false, "", ResidualKind::logs, "应用日志"},
    {AppFolderBase::state, "", false, "", ResidualKind::logs, "应用日志"},
    {AppFolderBase::home, "Library/Saved Application State", false, ".savedState",
     ResidualKind::savedState, "窗口恢复状态"},
    {AppFolderBase::home, "Library/HTTPStorages", false, "", ResidualKind::cache, "网络存储缓存"},
    {AppFolderBase::home, "Library/WebKit", false, "", ResidualKind::cache, "WebKit 数据"},
    {AppFolderBase::home, "Library/Preferences", false, ".plist", ResidualKind::preferences,
     "偏好设置 · 默认保留"},
    {AppFolderBase::config, "", false, "", ResidualKind::preferences, "偏好设置 · 默认保留"},
    {AppFolderBase::home, "Library/Application Support", false, "", ResidualKind::support,
     "应用支持文件 · 默认保留"},
    {AppFolderBase::data, "", false, "", ResidualKind::support, "应用支持文件 · 默认保留"},
    {AppFolderBase::home, "Library/Application Support", true, "", ResidualKind::support,
     "应用支持文件（按名）· 默认保留"},
    {AppFolderBase::data, "", true, "", ResidualKind::support, "应用支持文件（按名）· 默认保留"},
    {AppFolderBase::config, "", true, "", ResidualKind::support, "应用支持文件（按名）· 默认保留"},
    {AppFolderBase::home, "Library/Containers", false, "", ResidualKind::containers,
     "沙盒容器 · 默认保留"},
    {AppFolderBase::flatpakApps, "", false, "", ResidualKind::containers, "沙盒容器 · 默认保留"},
    {AppFolderBase::home, "Library/Group Containers", false, "", ResidualKind::containers,
     "组容器 · 默认保留"},
    {AppFolderBase::home, "Library/LaunchAgents", false, ".plist", ResidualKind::other,
     "用户 LaunchAgent · 默认保留"},
    {AppFolderBase::autostart, "", false, ".desktop", ResidualKind::other,
     "用户 LaunchAgent · 默认保留"},
    {AppFolderBase::home, "Library/Application Scripts", false, "", ResidualKind::other,
     "Application Scripts · 默认保留"},
    {AppFolderBase::home, "Library/Caches/com.apple.nsurlsessiond/Downloads", false, "",
     ResidualKind::cache, "NSURLSession 下载缓存"},
}};

// The media libraries of three system applications, chosen by exact identifier.
struct ExternalLibrary {
  // Compared case-sensitively and in full, so an identifier that merely starts with one of these
  // gets no library.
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

// The length of a UUID text: 32 hexadecimal digits and 4 hyphens.
constexpr std::size_t containerNameCharacters = 36;

// Fragments match case-sensitively and end in a slash, so the entry has to lie below the named
// folder. Library/LaunchAgents and Library/Application Scripts appear in no fragment, so their
// entries normally come out as `other`.
ResidualKind kindFor(std::string_view path) {
  for (const auto& [fragment, kind] : kindFragments) {
    if (path.find(fragment) != std::string_view::npos) {
      return kind;
    }
  }
  return ResidualKind::other;
}

// The switch has no default, which lets a compiler warn when a new kind is not handled.
// `appBundle` and `mediaLibrary` are listed for that completeness; neither the root table nor
// `kindFor` yields them for a scanned entry.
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
  // The fragments are stored in lower case, so the path is lowered before the search; a fragment
  // written with a capital letter would never match.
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
  // Only the application's side has a trailing version stripped; the entry's name is normalised as
  // it stands.
  const std::string appKey = cvNormalizedForMatching(cvStrippingTrailingVersion(app.name));
  const std::string folderKey = cvNormalizedForMatching(entryName);
  // Equality alone is not enough: two names that both reduce to a generic token would otherwise
  // claim each other's folders.
  return !AppOwnership::isGenericToken(appKey) && !AppOwnership::isGenericToken(folderKey) &&
         appKey == folderKey;
}

// Whether the Library entry `name` at `path` is attributed to `app`.
bool admitsEntry(const InstalledApp& app, std::string_view name, std::string_view path,
                 ResidualMatchSensitivity sensitivity) {
  // The ownership rules come first and hold for both sensitivities. The weaker rules below can add
  // entries but never take one away.
  if (AppOwnership::folderBelongs(app, name, path, {})) {
    return true;
  }
  if (sensitivity == ResidualMatchSensitivity::strict) {
    return false;
  }
  // For an application whose identifier has a base identifier, entries named by that parent count
  // too. This runs before the exclusions below, so it also applies in the identifier-only roots.
  if (const std::optional<std::string> parent = cvBaseBundleIdentifier(app.bundleIdentifier)) {
    if (AppOwnership::bundleIDMatches(name, *parent)) {
      return true;
    }
  }
  // These exclusions guard the name rule only. A name shaped like an identifier must be claimed by
  // an identifier, and a vendor folder may hold the data of several applications, so a mere name
  // match would claim too much. The vendor set is asked with the lowered name.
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
    // The bundle row goes in without an existence test and takes its size from `app.bytes`, so no
    // size walk runs for it. Recording its resolved form in `seen_` keeps later steps from adding
    // the bundle a second time.
    rows_.emplace_back(UUID().uuidString(), app.path, ResidualKind::appBundle, app.bytes, true,
                       std::string(bundleNote));
    seen_.insert(PathGate::normalize(app.path));
  }

  // Adds a row for `path` when its resolved form is new, it exists and it is not the bundle. A
  // missing path stays seen.
  void offer(const std::string& path, ResidualKind kind, std::string_view note) {
    // The insertion comes first on purpose: a repeat is dropped before the file system is asked
    // whether it exists and before the costly size walk, so each resolved location is measured at
    // most once.
    if (!seen_.insert(PathGate::normalize(path)).second || !FileSystem::exists(path) ||
        path == appPath_) {
      return;
    }
    // Passing no selection leaves it to the kind's default. No step offers the `appBundle` kind,
    // so rows added here start unselected.
    rows_.emplace_back(UUID().uuidString(), path, kind, quickSize(path), std::nullopt,
                       std::string(note));
  }

  // Moves the rows out of the collector, hence the rvalue qualifier: call it once, as the last
  // use.
  [[nodiscard]] std::vector<ResidualItem> result() && { return filterSubpaths(std::move(rows_)); }

 private:
  std::string appPath_;
  // Resolved forms of the bundle and of each path offered so far, including those that produced no
  // row.
  std::unordered_set<std::string> seen_;
  std::vector<ResidualItem> rows_;
};

// The folder `relative` of `base`; empty when the context has no such folder.
std::string searchFolder(AppFolderBase base, std::string_view relative,
                         const PlatformContext& context) {
  // An empty base folder is returned unjoined, so that a relative name never stands alone as a
  // path; both callers skip an empty result.
  const std::string folder = Detail::appFolder(base, context);
  return folder.empty() || relative.empty() ? folder : Path::appendingComponent(folder, relative);
}

// A Linux folder's entries shared by every application never become one application's row.
bool isOwnEntry(AppFolderBase base, std::string_view name) {
  // Rows under the home base name a specific subfolder and are exempt; for other bases the whole
  // entry name, suffix included, is looked up.
  return base == AppFolderBase::home || !Detail::isSharedAppFolderEntry(name);
}

void offerExactCandidates(const InstalledApp& app, const PlatformContext& context,
                          RowCollector& collector) {
  for (const ExactCandidate& candidate : exactCandidates) {
    const std::string& key = candidate.byName ? app.name : app.bundleIdentifier;
    const std::string folder = searchFolder(candidate.base, candidate.folder, context);
    // The bare key is tested before the suffix is joined, so that a suffix cannot hide an
    // unsuitable key.
    if (!Detail::isPlainComponent(key) || folder.empty()) {
      continue;
    }
    const std::string name = key + std::string(candidate.suffix);
    if (!isOwnEntry(candidate.base, name)) {
      continue;
    }
    // No path comes back when the child cannot be confined to the folder; that candidate is then
    // skipped and the others go on.
    const std::optional<std::string> path = Detail::confinedChildPath(folder, name);
    if (path) {
      collector.offer(*path, candidate.kind, candidate.note);
    }
  }
}

// What the desktop's applications keep outside the XDG folders named by their desktop id: a
// Flatpak's ~/.var/app/<application id>, a snap's ~/snap/<name>, and the launcher and icons a
// home install or an AppImage put into the data folder.
void offerSourceData(const InstalledApp& app, const PlatformContext& context,
                     RowCollector& collector) {
  const std::string& home = context.homeDirectory;
  const AppSource& source = app.source;
  if (source.kind == AppSourceKind::flatpak && Detail::isPlainComponent(source.flatpakId)) {
    // If the exact candidates already offered this folder, the collector drops the repeat and the
    // earlier note stays.
    collector.offer(Path::appendingComponent(home, ".var/app/" + source.flatpakId),
                    ResidualKind::containers, appDataFolderNote);
  }
  if (source.kind == AppSourceKind::snap && Detail::isPlainComponent(source.reference)) {
    collector.offer(Path::appendingComponent(home, "snap/" + source.reference),
                    ResidualKind::containers, appDataFolderNote);
  }
  // From here on, only AppImages and home installs are handled. For other sources no launcher or
  // icon is offered by this function.
  if (source.kind != AppSourceKind::appImage && source.kind != AppSourceKind::homeInstall) {
    return;
  }
  const std::string data = Detail::appFolder(AppFolderBase::data, context);
  if (data.empty()) {
    return;
  }
  // The launcher must lie inside the user's own applications folder. A desktop entry such as
  // /usr/share/applications/tool.desktop is therefore never offered.
  if (Path::isStrictlyUnder(source.desktopEntryPath,
                            Path::appendingComponent(data, "applications"))) {
    collector.offer(source.desktopEntryPath, ResidualKind::other, launcherNote);
  }
  // `app.icon` can be a file path or a bare theme name. A path inside the data folder is offered
  // directly; a plain name goes on to the theme search below.
  if (Path::isStrictlyUnder(app.icon, data)) {
    collector.offer(app.icon, ResidualKind::other, launcherNote);
  }
  if (!Detail::isPlainComponent(app.icon)) {
    return;
  }
  // The theme icons it installed: icons/hicolor/<size>/apps/<name>.<png|svg|xpm>.
  const std::string hicolor = Path::appendingComponent(data, "icons/hicolor");
  // An unreadable or missing theme folder counts as an empty list, so no icons are offered. For
  // the size "48x48" and the icon "tool", the loop tries 48x48/apps/tool.png, then .svg, then
  // .xpm.
  const Result<std::vector<std::string>> sizes = FileSystem::contentsOfDirectory(hicolor);
  for (const std::string& size : sizes ? *sizes : std::vector<std::string>{}) {
    for (const char* extension : {".png", ".svg", ".xpm"}) {
      const std::string icon =
          Path::appendingComponent(hicolor, size + "/apps/" + app.icon + extension);
      // A size folder that is a link could lead outside the data folder, so icons reached through
      // it are left out.
      if (FileSystem::exists(icon) &&
          !FileSystem::isSymbolicLink(Path::appendingComponent(hicolor, size))) {
        collector.offer(icon, ResidualKind::other, launcherNote);
      }
    }
  }
}

// False when the scan was cancelled.
bool scanRoots(const InstalledApp& app, ResidualMatchSensitivity sensitivity,
               const PlatformContext& context, const CancellationCheck& isCancelled,
               RowCollector& collector) {
  for (const SearchRoot& searchRoot : searchRoots) {
    const std::string root = searchFolder(searchRoot.base, searchRoot.relative, context);
    if (root.empty()) {
      continue;
    }
    const Result<std::vector<std::string>> names = FileSystem::contentsOfDirectory(root);
    // A root that is missing or cannot be read is skipped, and the scan goes on with the next one.
    if (!names) {
      continue;
    }
    for (const std::string& name : *names) {
      // The function itself is tested first because calling an empty `std::function` throws.
      if (isCancelled && isCancelled()) {
        return false;
      }
      const std::string full = root + "/" + name;
      // Cheap name tests run before the ownership rules, which may need more work. Hidden entries
      // are passed over in every root.
      if (name.starts_with('.') || !name.ends_with(searchRoot.requiredSuffix) ||
          !isOwnEntry(searchRoot.base, name) ||
          !(searchRoot.byIdentifierAlone ? AppOwnership::bundleIDMatches(name, app.bundleIdentifier)
                                         : admitsEntry(app, name, full, sensitivity))) {
        continue;
      }
      const ResidualKind kind = searchRoot.kind.value_or(kindFor(full));
      // An entry the exact candidates already offered keeps its first kind: "org.example.Tool" in
      // the config folder was offered as `preferences`, so the `support` row made here is dropped.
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
    // A cheap filter on shape, so that metadata is read only for likely folders. An ordinary name
    // of 36 characters with a hyphen passes too; the metadata comparison decides.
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
  offerExactCandidates(app, context, collector);
  offerSourceData(app, context, collector);
  for (const std::string& path :
       AppOwnership::channelRelatedPaths(app.bundleIdentifier, app.path, home)) {
    collector.offer(path, ResidualKind::support, channelNote);
  }
  // A cancelled scan leaves out the metadata containers and the media libraries, so the result may
  // lack rows even from locations the scan never covers.
  if (!scanRoots(app, sensitivity, context, isCancelled, collector)) {
    return std::move(collector).result();
  }
  for (const std::string& path : metadataContainers(app.bundleIdentifier, home)) {
    collector.offer(path, ResidualKind::containers, metadataContainerNote);
  }
  // The loop does not stop at the first match, because one identifier can own several rows:
  // "com.apple.Music" has two.
  for (const ExternalLibrary& library : externalLibraries) {
    if (library.bundleID == app.bundleIdentifier) {
      collector.offer(Path::appendingComponent(home, library.relative), ResidualKind::mediaLibrary,
                      library.note);
    }
  }
  return std::move(collector).result();
}

}  // namespace corvane::ResidualMatcher
