/*
 * Maps paths in a home folder to the Flatpak or Snap application they belong to, and applications
 * back to their folders, caches and display names. Ownership is decided from the path's form:
 * `place` splits a path into the application and what lies inside its folder, and both `owner` and
 * `isInCacheFolder` build on it. `cacheFolders` instead looks at the disk and returns just real
 * folders, not links. `SandboxedAppNames` remembers where desktop entries are when it is built and
 * reads the entries themselves at each request.
 */
#include <algorithm>

#include <sys/stat.h>

#include <CleanupKit/Apps/SandboxedAppFolders.hpp>
#include <PlatformKit/DesktopEntry.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/FlatpakInstallations.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/SnapInstallations.hpp>

namespace corvane {
namespace {

// 1,048,576 bytes, the limit passed along when a desktop entry is read, so that an oversized file
// is not loaded whole.
constexpr std::size_t largestDesktopEntry = 1 << 20;

// Uses `lstat`, so a link does not count as a folder even when it points to one.
bool isRealFolder(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// A snap's revision folder: "1234", or "x1" for a snap installed from a local file.
bool isRevision(std::string_view name) {
  // Removes one "x" at most: "x1" leaves "1" and passes, while "xx1" leaves "x1" and fails. The
  // test for an empty rest is needed because `all_of` is true for no characters, which would let a
  // bare "x" through.
  if (name.starts_with('x')) {
    name.remove_prefix(1);
  }
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char character) {
    return character >= '0' && character <= '9';
  });
}

// The components of `path` below `root`, when it lies strictly inside it.
std::optional<std::vector<std::string>> componentsBelow(std::string_view path,
                                                        const std::string& root) {
  // The path is standardized here but `root` is taken as given, so the caller must pass it in the
  // same form for the prefix to match.
  const std::string standardized = Path::standardize(path);
  if (!Path::isStrictlyUnder(standardized, root)) {
    return std::nullopt;
  }
  std::vector<std::string> components;
  // Skips the root and the slash after it. For the root "/home/u/snap", 12 characters long,
  // "/home/u/snap/foo/common" leaves "foo/common" from position 13, which splits into "foo" and
  // "common".
  std::string_view rest = std::string_view(standardized).substr(root.size() + 1);
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    components.emplace_back(rest.substr(0, slash));
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
  }
  return components;
}

// The application and the components of `path` inside its folder.
struct Placed {
  SandboxedApp app;
  std::vector<std::string> inside;
};

// Tries the Flatpak root, then the Snap root. The result is empty when the path lies in neither,
// is one of the roots itself, or has a first component that is no valid id for that kind.
std::optional<Placed> place(std::string_view path, std::string_view home) {
  const std::string standardizedHome = Path::standardize(home);
  for (const SandboxedApp::Kind kind : {SandboxedApp::Kind::flatpak, SandboxedApp::Kind::snap}) {
    const bool isFlatpak = kind == SandboxedApp::Kind::flatpak;
    const std::string root = isFlatpak ? SandboxedAppFolders::flatpakRoot(standardizedHome)
                                       : SandboxedAppFolders::snapRoot(standardizedHome);
    std::optional<std::vector<std::string>> components = componentsBelow(path, root);
    if (!components) {
      continue;
    }
    // There is a first component to read, because `componentsBelow` accepts just paths strictly
    // inside the root.
    const std::string& id = components->front();
    // Ends the search instead of trying the other kind: neither root lies inside the other, so a
    // path found under one cannot be under both.
    if (isFlatpak ? !FlatpakInstallations::isValidApplicationId(id)
                  : !SnapInstallations::isValidInstanceName(id)) {
      return std::nullopt;
    }
    Placed placed{{kind, id}, {}};
    // Leaves out the id itself: "~/snap/foo/common/.cache" gives the id "foo" and the inside parts
    // "common" and ".cache". For the application's own folder `inside` is empty.
    placed.inside.assign(components->begin() + 1, components->end());
    return placed;
  }
  return std::nullopt;
}

// An entry that cannot be read or parsed, or has an empty name, gives nothing, so the caller can
// go on to its next candidate.
std::optional<std::string> nameInEntry(const std::string& path) {
  const Result<std::string> text = FileSystem::readFile(path, largestDesktopEntry);
  if (!text) {
    return std::nullopt;
  }
  const std::optional<DesktopEntry> entry = DesktopEntry::parse(*text, {}, path);
  if (!entry || entry->name.empty()) {
    return std::nullopt;
  }
  return entry->name;
}

}  // namespace

namespace SandboxedAppFolders {

std::string flatpakRoot(std::string_view home) {
  return Path::appendingComponent(home, ".var/app");
}

std::string snapRoot(std::string_view home) {
  return Path::appendingComponent(home, "snap");
}

std::string folderOf(const SandboxedApp& app, std::string_view home) {
  return Path::appendingComponent(
      app.kind == SandboxedApp::Kind::flatpak ? flatpakRoot(home) : snapRoot(home), app.id);
}

std::optional<SandboxedApp> owner(std::string_view path, std::string_view home) {
  std::optional<Placed> placed = place(path, home);
  if (!placed) {
    return std::nullopt;
  }
  // The explicit move is needed to avoid a copy, since a member reached through the optional is
  // not moved from by itself on return.
  return std::move(placed->app);
}

// Returns the cache folders that exist now: at most one for Flatpak; for Snap the one in "common"
// first, then those of the revisions. The list is empty if the application's folder is missing or
// a link.
std::vector<std::string> cacheFolders(const SandboxedApp& app, std::string_view home) {
  const std::string folder = folderOf(app, home);
  std::vector<std::string> caches;
  if (!isRealFolder(folder)) {
    return caches;
  }
  // Checks both levels, because a link in place of the holder or of the cache would lead to a
  // folder somewhere else.
  const auto addIfThere = [&caches](std::string_view holder, std::string_view name) {
    const std::string holderPath(holder);
    const std::string cache = Path::appendingComponent(holderPath, name);
    if (isRealFolder(holderPath) && isRealFolder(cache)) {
      caches.push_back(cache);
    }
  };
  if (app.kind == SandboxedApp::Kind::flatpak) {
    addIfThere(folder, "cache");
    return caches;
  }
  addIfThere(Path::appendingComponent(folder, "common"), ".cache");
  std::vector<std::string> revisions =
      FileSystem::contentsOfDirectory(folder).valueOr(std::vector<std::string>{});
  // Keeps revision folders such as "12" or "x1". "common" goes too, having been handled above, so
  // it is not listed twice.
  std::erase_if(revisions, [](const std::string& name) { return !isRevision(name); });
  // Sorted as text, not as numbers, so "10" comes before "9"; the aim is a repeatable order.
  std::sort(revisions.begin(), revisions.end());
  for (const std::string& revision : revisions) {
    addIfThere(Path::appendingComponent(folder, revision), ".cache");
  }
  return caches;
}

// True for a cache folder itself and for anything below it. It goes by the path's form, so unlike
// `cacheFolders` it does not ask whether the folder exists or is a link.
bool isInCacheFolder(std::string_view path, std::string_view home) {
  const std::optional<Placed> placed = place(path, home);
  if (!placed) {
    return false;
  }
  const std::vector<std::string>& inside = placed->inside;
  if (placed->app.kind == SandboxedApp::Kind::flatpak) {
    return !inside.empty() && inside[0] == "cache";
  }
  // Needs two parts before `inside[1]` may be read. "~/snap/foo/12/.cache/a" passes, while
  // "~/snap/foo/12" and "~/snap/foo/12/data" do not.
  return inside.size() >= 2 && (inside[0] == "common" || isRevision(inside[0])) &&
         inside[1] == ".cache";
}

// Reads the installations afresh at each call. For many applications it is cheaper to read them
// once and ask `mayHold` on the result, as the orphan scan does.
bool mayBeInstalled(const SandboxedApp& app, const PlatformContext& context) {
  return app.kind == SandboxedApp::Kind::flatpak
             ? FlatpakInstallations::readAll(context).mayHold(app.id)
             : SnapInstallations::read(context).mayHold(app.id);
}

}  // namespace SandboxedAppFolders

// Fixes the folders to search when the object is built; a Flatpak installation added later is not
// seen by it. The installations keep the order in which they were read, and `of` searches them in
// that order.
SandboxedAppNames::SandboxedAppNames(const PlatformContext& context)
    : snapEntries_(SnapInstallations::foldersFor(context).desktopApplications) {
  for (const FlatpakInstallation& installation :
       FlatpakInstallations::readAll(context).installations) {
    flatpakEntries_.push_back(installation.exportedApplications());
  }
}

std::string SandboxedAppNames::of(const SandboxedApp& app) const {
  if (app.kind == SandboxedApp::Kind::flatpak) {
    // The first installation with a usable entry supplies the name; one whose entry is missing or
    // has no name is passed over.
    for (const std::string& entries : flatpakEntries_) {
      if (std::optional<std::string> name =
              nameInEntry(Path::appendingComponent(entries, app.id + ".desktop"))) {
        return *name;
      }
    }
    // With no usable entry the last part of the id serves as the name, "Maps" for
    // "org.gnome.Maps".
    return app.id.substr(app.id.rfind('.') + 1);
  }
  std::vector<std::string> names =
      FileSystem::contentsOfDirectory(snapEntries_).valueOr(std::vector<std::string>{});
  // A snap can have several entries, so sorting makes the choice among them the same each time.
  std::sort(names.begin(), names.end());
  for (const std::string& entry : names) {
    // The underscore ends the snap's name: for "foo", "foo_foo.desktop" matches but
    // "foobar_foobar.desktop" does not.
    if (entry.starts_with(app.id + "_") && entry.ends_with(".desktop")) {
      if (std::optional<std::string> name =
              nameInEntry(Path::appendingComponent(snapEntries_, entry))) {
        return *name;
      }
    }
  }
  // Reached when no entry gave a name, which includes an entries folder that cannot be read.
  return app.id;
}

}  // namespace corvane
