/*
 * Keeps the list of packs in step with the folders on disk, and the selected id in step with the
 * defaults. `reload` rebuilds the list from the folders; removal and import finish their work on
 * disk first and then go through it. `setActivePackId` is the one place that writes the selection,
 * both the stored value and the member. One operation can emit `changed` several times, so
 * listeners must cope with repeats.
 */
#include "Services/Pet/PetPackStore.hpp"

#include <algorithm>
#include <filesystem>

#include <CleanupKit/Execution/UninstallFileBoundary.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Text.hpp>
#include <PlatformKit/UserDefaults.hpp>

#include "Services/Pet/PetPackFrameCache.hpp"
#include "Services/Pet/PetPackGrid.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

PlatformError fileError(int code, std::string_view path) {
  return PlatformError{std::string(PlatformError::fileDomain), code, std::string(path), nullptr};
}

// A known errno becomes a POSIX error with the failure's description added in brackets; without
// one the result is an unknown write error carrying the description.
PlatformError asPlatformError(const UninstallFileBoundary::Failure& failure) {
  if (failure.errorNumber) {
    PlatformError error =
        PlatformError::posix(*failure.errorNumber, failure.operation.value_or(""));
    error.message += " (" + failure.description() + ")";
    return error;
  }
  return fileError(PlatformError::fileWriteUnknown, failure.description());
}

// Any failed step gives nothing, so one broken folder is left out and the rest are still listed.
std::optional<PetPack> listedPack(const std::string& folder) {
  const auto text = FileSystem::readRegularFile(folder + "/pet.json", PetPackManifest::readLimit);
  if (!text) {
    return std::nullopt;
  }
  auto manifest = PetPackManifest::decode(*text);
  if (!manifest) {
    return std::nullopt;
  }
  const std::string name =
      manifest->spritesheetPath.empty() ? "spritesheet.png" : manifest->spritesheetPath;
  // An absolute name replaces the folder here, and the containment test below refuses it.
  const std::string sheet = (fs::path(folder) / name).lexically_normal().string();
  // Normalising has already folded ".." away: "../b/x.png" in /r/a is tested as /r/b/x.png, not as
  // a path that merely starts with the folder.
  if (!FileSystem::exists(sheet) || !PetPackGrid::isURLUnder(sheet, folder)) {
    return std::nullopt;
  }
  auto resolved = PetPackGrid::resolvedForListing(std::move(*manifest), sheet);
  if (!resolved) {
    return std::nullopt;
  }
  return PetPack{std::move(*resolved), folder, sheet};
}

}  // namespace

// The stored id is taken over before listing, so that `reload` can drop it when its pack is gone.
PetPackStore::PetPackStore(Environment environment) : environment_(std::move(environment)) {
  if (auto stored = environment_.defaults.string(activeIdKey)) {
    setActivePackId(*stored);
  }
  reload();
}

PetPackStore& PetPackStore::shared() {
  static PetPackStore store(Environment{PlatformContext::shared(), UserDefaults::standard(),
                                        PetPackFrameCache::shared()});
  return store;
}

// The id is not checked against the listed packs; for an unlisted one `activePack` answers null.
void PetPackStore::setActivePackId(std::optional<std::string> id) {
  if (id) {
    (void)environment_.defaults.set(activeIdKey, *id);
  } else {
    (void)environment_.defaults.remove(activeIdKey);
  }
  // Assigned before the signal, so listeners already read the new id.
  activePackId_ = std::move(id);
  changed.emit();
}

// The pointer goes into `packs_` and is invalid after the next `reload`. If two packs share an id,
// the first in listing order wins.
const PetPack* PetPackStore::activePack() const {
  if (!activePackId_) {
    return nullptr;
  }
  const auto found = std::find_if(packs_.begin(), packs_.end(), [&](const PetPack& pack) {
    return pack.manifest.id == *activePackId_;
  });
  return found == packs_.end() ? nullptr : &*found;
}

std::string PetPackStore::rootPath() const {
  if (environment_.context.dataHome.empty()) {
    return {};
  }
  return environment_.context.productDataFolder() + "/PetPacks";
}

void PetPackStore::reload() {
  const std::string root = rootPath();
  std::vector<PetPack> listed;
  if (!root.empty()) {
    (void)FileSystem::createDirectories(root, 0700);
  }
  // A missing root is turned into a failed result, so it shares the branch for an unreadable
  // folder.
  const auto names = root.empty() ? Result<std::vector<std::string>>(Unexpected(PlatformError{}))
                                  : FileSystem::contentsOfDirectory(root);
  if (!names) {
    // This path returns before the selection check: a folder that can't be read empties the list
    // but keeps the stored selection.
    packs_.clear();
    changed.emit();
    return;
  }
  std::vector<std::string> ordered = *names;
  // Directory order is unspecified. Sorting by folder name first, then stably by display name,
  // gives a fixed order: folders "a" and "b" that both show "Cat" stay a, b.
  std::sort(ordered.begin(), ordered.end());
  for (const std::string& name : ordered) {
    const std::string folder = root + "/" + name;
    // An import builds its pack here under a hidden name, which must not be listed half done.
    if (name.starts_with('.') || !FileSystem::isDirectory(folder)) {
      continue;
    }
    if (auto pack = listedPack(folder)) {
      listed.push_back(std::move(*pack));
    }
  }
  std::stable_sort(listed.begin(), listed.end(), [](const PetPack& left, const PetPack& right) {
    return Text::localizedStandardCompare(left.manifest.displayName, right.manifest.displayName) <
           0;
  });
  packs_ = std::move(listed);
  // Must follow the assignment to `packs_`, which `activePack` searches.
  if (activePackId_ && activePack() == nullptr) {
    setActivePackId(std::nullopt);
  }
  changed.emit();
}

void PetPackStore::selectPack(std::string_view id) {
  const bool listed = std::any_of(packs_.begin(), packs_.end(),
                                  [&](const PetPack& pack) { return pack.manifest.id == id; });
  if (listed) {
    setActivePackId(std::string(id));
  }
}

Status PetPackStore::removePack(std::string_view id) {
  // The cleaned id names the folder and can differ from the given one, so the selection is
  // compared with both further down.
  const auto accepted = PetPackGrid::sanitizedPackId(id);
  if (!accepted) {
    return Unexpected(fileError(fileReadInvalidFileName, id));
  }
  const std::string root = rootPath();
  const std::string target = root + "/" + *accepted;
  // Tested before existence, so a target outside the root gets the same refusal whether or not it
  // exists.
  if (!root.empty() && !PetPackGrid::isURLUnder(target, root)) {
    return Unexpected(fileError(PlatformError::fileReadNoPermission, target));
  }
  if (root.empty() || !FileSystem::exists(target)) {
    return Unexpected(fileError(PlatformError::fileNoSuchFile, target));
  }
  const auto snapshot = UninstallFileBoundary::snapshot(target);
  if (!snapshot) {
    return Unexpected(asPlatformError(snapshot.error()));
  }
  const auto moved = UninstallFileBoundary::move(*snapshot, std::nullopt, environment_.context);
  if (!moved) {
    return Unexpected(asPlatformError(moved.error()));
  }
  // Cached frames and the selection are touched only after the move has succeeded; the returns
  // above leave them alone.
  environment_.frames.forget(*accepted, target);
  // `reload` alone would keep the selection if another folder carried the same manifest id.
  if (activePackId_ && (*activePackId_ == *accepted || *activePackId_ == id)) {
    setActivePackId(std::nullopt);
  }
  reload();
  return {};
}

// A failed preparation is handed back unchanged, with no reload and no signal.
PetPackOutcome<PetPack> PetPackStore::finishImport(PetPackOutcome<PetPack> prepared) {
  if (!prepared) {
    return prepared;
  }
  const std::string id = prepared->manifest.id;
  environment_.frames.forget(id, prepared->directory);
  // Listing comes first, so listeners told of the new selection can find its pack.
  reload();
  setActivePackId(id);
  // Answers the pack as `reload` listed it, not as prepared. If the listing left it out, the
  // import counts as failed.
  if (const PetPack* pack = activePack()) {
    return *pack;
  }
  return Unexpected(PetPackFailure(PetPackError::importFailed));
}

PetPackOutcome<PetPack> PetPackStore::importZip(const std::string& zipPath, std::stop_token stop) {
  return finishImport(prepareAndInstall(zipPath, rootPath(),
                                        environment_.context.temporaryDirectory, std::move(stop),
                                        environment_.limits));
}

}  // namespace corvane
