/*
 * Pairs the aerial videos and thumbnails on disk by asset id and offers those the wallpaper store
 * does not protect. `scan` first makes sure that the store and the manifest can be read, then lets
 * `unusedAssetFiles` gather the files, and each of them must pass the same `isSafeToTrash` that
 * callers can ask about a single path. The manifest supplies only display names; protection comes
 * from the store alone.
 */
#include <algorithm>
#include <map>

#include <sys/stat.h>

#include <CleanupKit/Junk/Detail/WallpaperStore.hpp>
#include <CleanupKit/Junk/WallpaperCleanupPolicy.hpp>
#include <CleanupKit/Model/ComposedTitles.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/Text.hpp>
#include <PlatformKit/UUIDSource.hpp>

namespace corvane::WallpaperCleanupPolicy {
namespace {

constexpr std::string_view wallpaperFolder = "/Library/Application Support/com.apple.wallpaper";

// The extension is in lower case and without its dot, because both users compare it with lowered
// text.
struct ManagedFolder {
  std::string_view name;
  std::string_view extension;
};

// Videos before thumbnails, so an asset's video becomes its primary path.
constexpr std::array<ManagedFolder, 2> managedFolders = {
    {{"videos", "mov"}, {"thumbnails", "png"}}};

// Standardized, so that it can serve as a text prefix of paths standardized the same way.
std::string aerialRoot(std::string_view home) {
  return Path::standardize(std::string(home) + std::string(wallpaperFolder) + "/aerials");
}

std::string storePath(std::string_view home) {
  return std::string(home) + std::string(wallpaperFolder) + "/Store/Index.plist";
}

// The position of the dot that starts the extension of a file name; a name whose only dot is its
// first character (".mov") has no extension.
std::optional<std::size_t> extensionDot(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) {
    return std::nullopt;
  }
  return dot;
}

// An asset's id: the file name without its extension.
std::string assetId(std::string_view path) {
  // "videos/A1.mov" and "thumbnails/A1.png" both give "A1", which is what joins the two files into
  // one asset and what the protected ids are compared with.
  const std::string name = Path::lastComponent(path);
  return name.substr(0, extensionDot(name).value_or(name.size()));
}

// The size of a regular file at `path`; nothing for anything else or when it cannot be read.
std::optional<std::uint64_t> regularFileSize(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(info.st_size);
}

// The downloaded files of one asset, in the order they were found.
struct AssetFiles {
  std::string id;
  std::vector<std::string> paths;
  std::uint64_t bytes = 0;
};

// Groups the files by asset id. The map holds positions in `assets` and not pointers, since the
// vector may move its elements as it grows. A video A1.mov of 300 bytes and a thumbnail A1.png of
// 20 become one asset of 320 bytes with the video's path first.
std::vector<AssetFiles> unusedAssetFiles(std::string_view home, const std::string& root) {
  std::vector<AssetFiles> assets;
  std::map<std::string, std::size_t, std::less<>> indexById;
  for (const ManagedFolder& folder : managedFolders) {
    const std::string folderPath = root + "/" + std::string(folder.name);
    Result<std::vector<std::string>> names = FileSystem::contentsOfDirectory(folderPath);
    if (!names) {
      continue;
    }
    // Sorting makes the order of the assets independent of the order in which the folder is
    // listed.
    std::sort(names->begin(), names->end());
    const std::string suffix = "." + std::string(folder.extension);
    for (const std::string& name : *names) {
      if (!Text::lowercased(name).ends_with(suffix)) {
        continue;
      }
      const std::string path = folderPath + "/" + name;
      // This is where files of protected assets drop out. The store is read again for each file
      // that gets this far, so a choice changed during the scan counts for the files still to
      // come.
      if (!FileSystem::exists(path) || !isSafeToTrash(path, home)) {
        continue;
      }
      const std::optional<std::uint64_t> size = regularFileSize(path);
      // Tested before the asset is registered, so no asset exists without a path; `makeItem`
      // relies on that when it takes the first one.
      if (!size || *size == 0) {
        continue;
      }
      std::string id = assetId(path);
      // `assets.size()` is the position the following `push_back` fills. The map copies the id as
      // its key, which leaves `id` free to be moved afterwards.
      const auto [entry, isNew] = indexById.try_emplace(id, assets.size());
      if (isNew) {
        assets.push_back(AssetFiles{std::move(id), {}, 0});
      }
      AssetFiles& asset = assets[entry->second];
      asset.paths.push_back(path);
      asset.bytes += *size;
    }
  }
  return assets;
}

// Needs at least one path in `asset`. The first becomes the item's path and the remaining ones are
// moved into the extra paths, so none appears twice.
CleanableItem makeItem(AssetFiles asset, const std::string& name, UUIDSource& ids,
                       const PlatformContext& context) {
  CleanableItem::Parameters parameters;
  parameters.id = ids.next().uuidString();
  parameters.name = name;
  parameters.path = asset.paths.front();
  parameters.bytes = asset.bytes;
  parameters.category = CleanupCategory::wallpaper;
  parameters.appName = "macOS";
  parameters.displayTitle = std::string(ComposedTitles::wallpaperHead) + name;
  parameters.whatIsIt = "未在当前壁纸或轮播设置中使用的 Aerial 视频/缩略图";
  parameters.ifCleaned = "当前正在使用的壁纸不会列入；macOS 以后需要时可重新下载";
  parameters.risk = CleanupRisk::rebuild;
  parameters.extraPaths.assign(std::make_move_iterator(asset.paths.begin() + 1),
                               std::make_move_iterator(asset.paths.end()));
  return CleanableItem::make(std::move(parameters), context);
}

}  // namespace

bool isManagedResourcePath(std::string_view path, std::string_view home) {
  const std::string standardized = Path::standardize(path);
  const std::string root = aerialRoot(home);
  // Every managed folder lies in the root: most paths asked about are elsewhere.
  if (!Path::isStrictlyUnder(standardized, root)) {
    return false;
  }
  for (const ManagedFolder& folder : managedFolders) {
    // The closing slash keeps a sibling such as "videos2" from matching.
    const std::string folderPrefix = root + "/" + std::string(folder.name) + "/";
    if (!standardized.starts_with(folderPrefix)) {
      continue;
    }
    const std::string_view rest = std::string_view(standardized).substr(folderPrefix.size());
    const std::optional<std::size_t> dot = extensionDot(rest);
    // The first matching folder decides, so a ".png" among the videos is refused. A slash in the
    // rest means a deeper file, which is refused too, and `dot` is tested before it is
    // dereferenced.
    return !rest.empty() && rest.find('/') == std::string_view::npos && dot &&
           Text::lowercased(rest.substr(*dot + 1)) == folder.extension;
  }
  return false;
}

bool isSafeToTrash(std::string_view path, std::string_view home) {
  // The text test comes first, so a path outside the managed folders is refused without touching
  // the disk. Resolving links must leave the path as it was, otherwise the file would be reached
  // through one.
  if (!isManagedResourcePath(path, home) ||
      PathGate::normalize(path) != PathGate::standardizeOnly(path) || !FileSystem::exists(path)) {
    return false;
  }
  const std::optional<Detail::WallpaperProtection> protection =
      Detail::readWallpaperProtection(storePath(home));
  // A store that could not be read gives no protection value, and that counts as a refusal.
  return protection && !protection->shufflesAerials &&
         !protection->protectedAssetIds.contains(assetId(path));
}

std::vector<CleanableItem> scan(const PlatformContext& context) {
  const std::string& home = context.homeDirectory;
  const std::string root = aerialRoot(home);
  if (!FileSystem::exists(root)) {
    return {};
  }
  const std::optional<Detail::WallpaperProtection> protection =
      Detail::readWallpaperProtection(storePath(home));
  if (!protection) {
    return {};
  }
  // Without a readable manifest nothing is offered, although `isSafeToTrash` does not consult it.
  const std::optional<std::vector<Detail::AerialAsset>> manifest =
      Detail::readAerialManifest(root + "/manifest/entries.json");
  if (!manifest || protection->shufflesAerials) {
    return {};
  }
  std::map<std::string, std::string, std::less<>> labels;
  for (const Detail::AerialAsset& asset : *manifest) {
    labels.try_emplace(asset.id, asset.label);  // the first label of a repeated id wins
  }

  std::vector<CleanableItem> items;
  UUIDSource ids;
  for (AssetFiles& asset : unusedAssetFiles(home, root)) {
    const auto label = labels.find(asset.id);
    // Copied before `asset` is moved in the next line; an id the manifest does not list serves as
    // its own name.
    const std::string name = label != labels.end() ? label->second : asset.id;
    items.push_back(makeItem(std::move(asset), name, ids, context));
  }
  // Equal sizes fall back to the path, which keeps the order the same from one scan to the next.
  std::sort(items.begin(), items.end(), [](const CleanableItem& left, const CleanableItem& right) {
    return left.bytes != right.bytes ? left.bytes > right.bytes : left.path < right.path;
  });
  return items;
}

}  // namespace corvane::WallpaperCleanupPolicy
