/*
 * Works out which snaps are installed from folder listings alone. Reading first groups revision
 * files by instance name and takes each snap's current revision from its mount folder's link, then
 * collects mount folders that have no revision file. A folder that cannot be listed clears
 * isComplete but does not stop the caller from getting a result, and mayHold then answers true for
 * every name.
 */
#include <algorithm>

#include <sys/stat.h>

#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/KernelText.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/SnapInstallations.hpp>

namespace corvane {
namespace {

constexpr std::string_view snapSuffix = ".snap";
constexpr std::size_t maximumNameLength = 40;
constexpr std::size_t maximumKeyLength = 10;

bool isLowerOrDigit(char character) {
  return (character >= 'a' && character <= 'z') || (character >= '0' && character <= '9');
}

// Lowercase letters, digits and single inner hyphens, with at least one letter: "7zip" passes,
// while "42", "-a" and "a--b" fail.
bool isValidSnapName(std::string_view name) {
  if (name.size() < 2 || name.size() > maximumNameLength || name.front() == '-' ||
      name.back() == '-' || name.find("--") != std::string_view::npos) {
    return false;
  }
  return std::all_of(
             name.begin(), name.end(),
             [](char character) { return isLowerOrDigit(character) || character == '-'; }) &&
         std::any_of(name.begin(), name.end(),
                     [](char character) { return character >= 'a' && character <= 'z'; });
}

// "1234" or "x1".
bool isValidRevision(std::string_view revision) {
  if (revision.starts_with('x')) {
    revision.remove_prefix(1);
  }
  // A lone "x" is empty by now and is refused.
  return !revision.empty() && std::all_of(revision.begin(), revision.end(), [](char character) {
    return character >= '0' && character <= '9';
  });
}

// The names in `folder`, sorted; nothing for a missing folder, an error for one that cannot be
// read.
Result<std::vector<std::string>> namesIn(const std::string& folder) {
  // A link counts as present even when its target is gone, so the listing below is tried and can
  // report an error instead of passing for "no snaps".
  if (!FileSystem::exists(folder) && !FileSystem::isSymbolicLink(folder)) {
    return std::vector<std::string>{};
  }
  Result<std::vector<std::string>> names = FileSystem::contentsOfDirectory(folder);
  // Textual order, so "foo_10.snap" comes before "foo_9.snap" and revisions are not in numeric
  // order.
  if (names) {
    std::sort(names->begin(), names->end());
  }
  return names;
}

// A revision's file: a regular file, or the link "snap try" leaves to a folder (which may be gone
// since; snapd keeps the snap all the same). A link to a file is none of snapd's.
bool isRevisionFile(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) {
    return false;
  }
  if (S_ISREG(status.st_mode)) {
    return true;
  }
  if (!S_ISLNK(status.st_mode)) {
    return false;
  }
  // Here stat follows the link; a failure is taken as a target that is gone, which still counts.
  return ::stat(path.c_str(), &status) != 0 || S_ISDIR(status.st_mode);
}

// /snap/<name> with its "current" link or a revision folder in it, or that cannot be listed.
bool isMountFolder(const std::string& folder) {
  if (FileSystem::isSymbolicLink(folder) || !FileSystem::isDirectory(folder)) {
    return false;
  }
  if (FileSystem::isSymbolicLink(Path::appendingComponent(folder, "current"))) {
    return true;
  }
  const Result<std::vector<std::string>> names = FileSystem::contentsOfDirectory(folder);
  // A folder that cannot be listed counts as a mount folder, so a snap is reported rather than
  // missed.
  return !names || std::any_of(names->begin(), names->end(),
                               [](const std::string& name) { return isValidRevision(name); });
}

}  // namespace

std::string InstalledSnap::currentFolder() const {
  return currentRevision ? Path::appendingComponent(mountFolder, "current") : std::string();
}

SnapInstallations::Folders SnapInstallations::foldersFor(const PlatformContext& context) {
  return {context.systemPath("/var/lib/snapd/snaps"), context.systemPath("/snap"),
          context.systemPath("/var/lib/snapd/desktop/applications")};
}

SnapInstallations SnapInstallations::read(const PlatformContext& context) {
  return read(foldersFor(context));
}

SnapInstallations SnapInstallations::read(Folders folders) {
  SnapInstallations result;
  result.folders = std::move(folders);
  Result<std::vector<std::string>> names = namesIn(result.folders.snaps);
  if (!names) {
    result.isComplete = false;
    // Goes on with no files, so snaps that are still mounted end up in mountedWithoutFile.
    names = std::vector<std::string>{};
  }
  for (const std::string& fileName : *names) {
    if (!fileName.ends_with(snapSuffix)) {
      continue;
    }
    const std::string_view stem =
        std::string_view(fileName).substr(0, fileName.size() - snapSuffix.size());
    // The last underscore splits, because an instance name may hold one itself: "foo_dev_12.snap"
    // gives "foo_dev" and "12".
    const std::size_t underscore = stem.rfind('_');
    if (underscore == std::string_view::npos) {
      continue;
    }
    const std::string name(stem.substr(0, underscore));
    const std::string revision(stem.substr(underscore + 1));
    const std::string file = Path::appendingComponent(result.folders.snaps, fileName);
    if (!isValidInstanceName(name) || !isValidRevision(revision) || !isRevisionFile(file)) {
      continue;
    }
    auto known = std::find_if(result.snaps.begin(), result.snaps.end(),
                              [&](const InstalledSnap& snap) { return snap.name == name; });
    if (known == result.snaps.end()) {
      InstalledSnap snap;
      snap.name = name;
      snap.mountFolder = Path::appendingComponent(result.folders.mounts, name);
      // "current" is a link to the revision's folder name.
      const std::optional<std::string> current = FileSystem::destinationOfSymbolicLink(
          Path::appendingComponent(snap.mountFolder, "current"));
      // The link must hold a bare revision; a target with a slash in it leaves currentRevision
      // unset.
      if (current && isValidRevision(*current)) {
        snap.currentRevision = *current;
      }
      result.snaps.push_back(std::move(snap));
      // Adding an element may move the vector's storage, so the iterator is taken afresh.
      known = std::prev(result.snaps.end());
    }
    known->revisions.push_back({revision, file});
  }
  // File name order is not name order: "foo-bar_1.snap" sorts before "foo_1.snap" since '-'
  // precedes '_', yet "foo" precedes "foo-bar".
  std::sort(
      result.snaps.begin(), result.snaps.end(),
      [](const InstalledSnap& left, const InstalledSnap& right) { return left.name < right.name; });
  const Result<std::vector<std::string>> mounted = namesIn(result.folders.mounts);
  if (!mounted) {
    result.isComplete = false;
    return result;
  }
  for (const std::string& name : *mounted) {
    // Walks the sorted listing, so mountedWithoutFile comes out sorted, as the binary search in
    // mayHold requires.
    if (isValidInstanceName(name) && result.find(name) == nullptr &&
        isMountFolder(Path::appendingComponent(result.folders.mounts, name))) {
      result.mountedWithoutFile.push_back(name);
    }
  }
  return result;
}

const InstalledSnap* SnapInstallations::find(std::string_view name) const {
  const auto found = std::find_if(snaps.begin(), snaps.end(),
                                  [&](const InstalledSnap& snap) { return snap.name == name; });
  // Points into snaps, so it is valid only until that vector changes or is destroyed.
  return found == snaps.end() ? nullptr : &*found;
}

bool SnapInstallations::mayHold(std::string_view name) const {
  return !isComplete || find(name) != nullptr ||
         std::binary_search(mountedWithoutFile.begin(), mountedWithoutFile.end(), name);
}

// A snap name, optionally followed by an underscore and a key of 1 to 10 lowercase letters or
// digits. Splitting at the first underscore leaves a second one in the key, where it is refused:
// "foo_a_b" fails.
bool SnapInstallations::isValidInstanceName(std::string_view name) {
  const std::size_t underscore = name.find('_');
  if (underscore == std::string_view::npos) {
    return isValidSnapName(name);
  }
  const std::string_view key = name.substr(underscore + 1);
  return isValidSnapName(name.substr(0, underscore)) && !key.empty() &&
         key.size() <= maximumKeyLength && std::all_of(key.begin(), key.end(), isLowerOrDigit);
}

// Reads the first line that starts with "version:" at column zero, without parsing the rest as
// YAML.
std::optional<std::string> SnapInstallations::versionInManifest(std::string_view manifest) {
  while (!manifest.empty()) {
    const std::size_t end = manifest.find('\n');
    const std::string_view line = manifest.substr(0, end);
    // The last line may lack a newline; the whole remainder is then consumed, which ends the loop.
    manifest.remove_prefix(end == std::string_view::npos ? manifest.size() : end + 1);
    if (!line.starts_with("version:")) {
      continue;  // indented lines belong to nested keys
    }
    std::string_view value = KernelText::trimmed(line.substr(8));
    // The length test keeps a lone quote from being taken for a pair. A value of '1.2' in quotes
    // becomes 1.2; unmatched quotes stay.
    if (value.size() >= 2 && (value.front() == '\'' || value.front() == '"') &&
        value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    if (value.empty()) {
      // An empty value ends the search; later lines are not tried.
      return std::nullopt;
    }
    return std::string(value);
  }
  return std::nullopt;
}

}  // namespace corvane
