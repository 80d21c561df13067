// The import half of the pet pack store: what runs on the worker, from the archive to the pack
// folder moved into place.
#include <QImageReader>
#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <stdio.h>
#include <unistd.h>

#include <sys/stat.h>

#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Text.hpp>
#include <PlatformKit/UUID.hpp>
#include <PlatformKit/UniqueFd.hpp>

#include "Services/Pet/PetPackGrid.hpp"
#include "Services/Pet/PetPackStore.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

Unexpected<PetPackFailure> refuse(PetPackError error) {
  return Unexpected<PetPackFailure>(error);
}
Unexpected<PetPackFailure> refuse(PlatformError error) {
  return Unexpected<PetPackFailure>(std::move(error));
}

// Removes a working folder when the import leaves, whatever the outcome, unless released.
class FolderRemoval {
 public:
  explicit FolderRemoval(std::string path) : path_(std::move(path)) {}
  FolderRemoval(const FolderRemoval&) = delete;
  FolderRemoval& operator=(const FolderRemoval&) = delete;
  // An empty path is the released state. Errors are dropped because a destructor has no way to
  // report them, so a folder that cannot be removed stays behind.
  ~FolderRemoval() {
    if (!path_.empty()) {
      std::error_code ignored;
      fs::remove_all(path_, ignored);
    }
  }
  // Call this once the folder has been moved away, since its old path is no longer the import's to
  // delete.
  void release() { path_.clear(); }

 private:
  std::string path_;
};

// mkdir fails when the name already exists, even as a link, so success means a new, empty folder
// that only this user can enter.
Status makePrivateFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) != 0) {
    return Unexpected(PlatformError::posix(errno, "mkdir"));
  }
  return {};
}

// The first item below `folder`, walking each folder's entries in name order and never through
// a link, for which `matches` holds.
template <typename Match>
std::optional<std::string> findFile(const std::string& folder, const Match& matches) {
  auto names = FileSystem::contentsOfDirectory(folder);
  // An unreadable folder and a link both count as holding no match, and the search goes on
  // elsewhere.
  if (!names || FileSystem::isSymbolicLink(folder)) {
    return std::nullopt;
  }
  // Directory order is arbitrary; sorting makes the same archive give the same file each time. The
  // search goes deep at each name in turn, so "a/pet.json" is found before a "pet.json" beside
  // "a".
  std::sort(names->begin(), names->end());
  for (const std::string& name : *names) {
    const std::string path = folder + "/" + name;
    if (matches(name)) {
      return path;
    }
    struct stat status {};
    // lstat does not follow links, so a linked folder is not entered and the walk cannot run in
    // circles.
    if (::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
      if (auto found = findFile(path, matches)) {
        return found;
      }
    }
  }
  return std::nullopt;
}

std::optional<std::string> findFileNamed(const std::string& name, const std::string& folder) {
  return findFile(folder, [&](const std::string& candidate) { return candidate == name; });
}

// Ignores case, so ".json" finds "Cat.JSON". The second test in the match is needed for a file
// named just ".json", which has no extension by the rules of std::filesystem.
std::optional<std::string> findFileWithSuffix(std::string_view suffix, const std::string& folder) {
  std::string bare = Text::lowercased(suffix);
  while (bare.starts_with('.')) {
    bare.erase(0, 1);
  }
  while (bare.ends_with('.')) {
    bare.pop_back();
  }
  const std::string lowerSuffix = Text::lowercased(suffix);
  return findFile(folder, [&](const std::string& name) {
    const std::string lower = Text::lowercased(name);
    const std::string extension = fs::path(lower).extension().string();
    return (!extension.empty() && extension.substr(1) == bare) || lower.ends_with(lowerSuffix);
  });
}

// O_EXCL makes this fail on an existing file instead of overwriting it. A failed write can leave
// part of the file, which goes when the caller's working folder is removed.
Status writeNewFile(const std::string& path, std::string_view bytes) {
  const UniqueFd file(
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!file) {
    return Unexpected(PlatformError::posix(errno, "open"));
  }
  return FileSystem::writeAll(file.get(), bytes);
}

// Steps from the extracted archive to the manifest that will be installed and its sheet.
struct Chosen {
  PetPackManifest manifest;
  // A path inside the extraction folder, valid only until that folder is removed.
  std::string sheet;
};

PetPackOutcome<Chosen> choose(const std::string& zipPath, const std::string& extraction) {
  // A pet.json at any depth comes before every other .json file, which serves only as a fallback.
  auto manifestPath = findFileNamed("pet.json", extraction);
  if (!manifestPath) {
    manifestPath = findFileWithSuffix(".json", extraction);
  }
  if (!manifestPath) {
    return refuse(PetPackError::invalidManifest);
  }
  const auto text = FileSystem::readRegularFile(*manifestPath, PetPackManifest::readLimit);
  auto manifest = text ? PetPackManifest::decode(*text) : std::nullopt;
  if (!manifest) {
    return refuse(PetPackError::invalidManifest);
  }
  // A blank id is replaced by the archive's name, so "cat.zip" installs as "cat"; that name must
  // pass the same checks as a stated id.
  const std::string raw = Text::trimmingWhitespaceAndNewlines(manifest->id).empty()
                              ? fs::path(zipPath).stem().string()
                              : manifest->id;
  const auto id = PetPackGrid::sanitizedPackId(raw);
  // A hidden id would install a folder that the listing never shows.
  if (!id || id->starts_with('.')) {
    return refuse(PetPackError::invalidManifest);
  }
  manifest->id = *id;
  if (manifest->displayName.empty()) {
    manifest->displayName = *id;
  }
  const std::string manifestFolder = fs::path(*manifestPath).parent_path().string();
  const std::string wanted =
      manifest->spritesheetPath.empty() ? "spritesheet.png" : manifest->spritesheetPath;
  // Only the last part of the stated path counts: "art/sheet.png" is looked for as "sheet.png"
  // beside the manifest.
  std::string component = fs::path(wanted).filename().string();
  if (component.empty() || component == "." || component == ".." ||
      component.find('/') != std::string::npos) {
    return refuse(PetPackError::missingSpritesheet);
  }
  std::string sheet = manifestFolder + "/" + component;
  // Links are resolved for this test, so a sheet that is a link leading out of the extraction
  // folder is refused before anything reads it.
  if (!PetPackGrid::isURLUnder(sheet, extraction)) {
    return refuse(PetPackError::missingSpritesheet);
  }
  // When the named sheet is absent, the first .png at or below the manifest's folder stands in. It
  // may sit in a subfolder, so its location is checked again and its name is taken over.
  if (!FileSystem::exists(sheet)) {
    const auto found = findFileWithSuffix(".png", manifestFolder);
    if (!found || !PetPackGrid::isURLUnder(*found, extraction)) {
      return refuse(PetPackError::missingSpritesheet);
    }
    sheet = *found;
    component = fs::path(sheet).filename().string();
  }
  // The bare name is recorded because the installed sheet sits directly beside pet.json.
  manifest->spritesheetPath = component;
  // Comes last because inferring a grid needs the sheet that was finally chosen.
  auto resolved = PetPackGrid::resolvedForImport(std::move(*manifest), sheet);
  if (!resolved) {
    return refuse(PetPackError::invalidManifest);
  }
  return Chosen{std::move(*resolved), sheet};
}

// The pixel count is checked first, so an oversized sheet is turned away before Qt opens it.
PetPackOutcome<void> checkSheet(const std::string& sheet, const PetArchiveLimits& limits) {
  if (auto sized = PetArchiveExtractor::validateImageMegapixels(sheet, limits); !sized) {
    return sized;
  }
  // A sheet that the frame cache could never decode (a HEIC one here) is no sheet.
  QImageReader reader(QString::fromStdString(sheet));
  if (!reader.canRead()) {
    return refuse(PetPackError::importFailed);
  }
  return {};
}

}  // namespace

// Unpacks into one working folder, assembles the pack in a second one under the root, and shows it
// with a single rename at the end. Leaving earlier for any reason installs nothing, and the
// removal objects clear the working folders. Cancelling is looked at between the long steps and
// has no effect after the rename.
PetPackOutcome<PetPack> PetPackStore::prepareAndInstall(const std::string& zipPath,
                                                        const std::string& rootPath,
                                                        const std::string& temporaryFolder,
                                                        std::stop_token stop,
                                                        const PetArchiveLimits& limits) {
  if (stop.stop_requested()) {
    return Unexpected(PetPackFailure(PetPackCancelled{}));
  }
  struct stat status {};
  if (::stat(zipPath.c_str(), &status) != 0) {
    return refuse(PlatformError::posix(errno, "stat"));
  }
  // The sign is tested first because a negative size would turn into a huge number in the cast.
  if (status.st_size > 0 && static_cast<std::uint64_t>(status.st_size) > limits.archiveBytes) {
    return refuse(PetPackError::archiveTooLarge);
  }
  if (rootPath.empty() || temporaryFolder.empty()) {
    return refuse(PetPackError::importFailed);
  }
  if (auto made = FileSystem::createDirectories(rootPath, 0700); !made) {
    return refuse(made.error());
  }
  const std::string extraction = temporaryFolder + "/PetPackImport-" + UUID().uuidString();
  if (auto made = makePrivateFolder(extraction); !made) {
    return refuse(made.error());
  }
  // Created only once the folder exists, and never released, so the extraction also goes after a
  // successful import.
  const FolderRemoval extractionRemoval(extraction);

  // Measured on the steady clock, so a change of the system time cannot shorten or stretch it.
  // Only the extraction is held to this deadline.
  const auto deadline =
      std::chrono::steady_clock::now() +
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(limits.timeout);
  if (auto extracted = PetArchiveExtractor::extract(zipPath, extraction, deadline, stop, limits);
      !extracted) {
    return Unexpected(std::move(extracted).error());
  }
  if (stop.stop_requested()) {
    return Unexpected(PetPackFailure(PetPackCancelled{}));
  }
  auto chosen = choose(zipPath, extraction);
  if (!chosen) {
    return Unexpected(std::move(chosen).error());
  }
  if (auto checked = checkSheet(chosen->sheet, limits); !checked) {
    return Unexpected(checked.error());
  }
  PetPackManifest& manifest = chosen->manifest;
  const std::string destination = rootPath + "/" + manifest.id;
  if (!PetPackGrid::isURLUnder(destination, rootPath)) {
    return refuse(PetPackError::importFailed);
  }
  struct stat existing {};
  // lstat also sees a link whose target is gone, so such a name counts as taken.
  if (::lstat(destination.c_str(), &existing) == 0) {
    return refuse(PetPackError::packExists);
  }

  // Built inside the root so that the final rename stays on one file system, which the temporary
  // folder could not promise. The leading dot keeps the unfinished pack out of the listing.
  const std::string build = rootPath + "/.import-" + UUID().uuidString();
  if (auto made = makePrivateFolder(build); !made) {
    return refuse(made.error());
  }
  FolderRemoval buildRemoval(build);
  const std::string sheetName = fs::path(manifest.spritesheetPath).filename().string();
  const std::string manifestTarget = build + "/pet.json";
  const std::string sheetTarget = build + "/" + sheetName;
  if (sheetName.empty() || !PetPackGrid::isURLUnder(manifestTarget, build) ||
      !PetPackGrid::isURLUnder(sheetTarget, build) || sheetTarget == build) {
    return refuse(PetPackError::importFailed);
  }
  manifest.spritesheetPath = sheetName;
  if (auto written = writeNewFile(manifestTarget, manifest.encoded()); !written) {
    return refuse(written.error());
  }
  std::error_code copyError;
  // Without copy options an existing target is an error, so a sheet named "pet.json" fails here
  // and does not overwrite the manifest just written.
  fs::copy_file(chosen->sheet, sheetTarget, copyError);
  if (copyError) {
    return refuse(PlatformError::posix(copyError.value(), "copy_file"));
  }
  if (stop.stop_requested()) {
    return Unexpected(PetPackFailure(PetPackCancelled{}));
  }
  // RENAME_NOREPLACE covers a pack that appeared after the check above; a plain rename would
  // replace an empty folder of that name.
  if (::renameat2(AT_FDCWD, build.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) != 0) {
    return refuse(PlatformError::posix(errno, "renameat2"));
  }
  buildRemoval.release();
  // The paths name the final folder, since the build path no longer exists.
  return PetPack{manifest, destination, destination + "/" + sheetName};
}

}  // namespace corvane
