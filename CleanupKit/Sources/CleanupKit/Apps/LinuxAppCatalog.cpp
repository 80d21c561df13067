// Listing the desktop's applications and telling where each comes from.
#include <algorithm>
#include <array>
#include <set>

#include <CleanupKit/Apps/LinuxAppCatalog.hpp>
#include <PlatformKit/DpkgDatabase.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/FlatpakInstallations.hpp>
#include <PlatformKit/KernelText.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/PreferredLanguages.hpp>
#include <PlatformKit/SnapInstallations.hpp>
#include <PlatformKit/Text.hpp>
#include <PlatformKit/UserDefaults.hpp>

namespace corvane::LinuxAppCatalog {
namespace {

// The same dash that `appImageNameAndVersion` returns, so a missing version looks alike for every
// source.
constexpr std::string_view missingVersion = "—";
// The read limit for both the AppStream files and the snap manifests.
constexpr std::size_t maximumMetainfoBytes = 1024 * 1024;

// Home folders whose direct children are whole installed applications.
constexpr std::array<std::string_view, 4> homeInstallRoots = {"Applications", ".local/opt", "opt",
                                                              ".local/share/applications-bin"};

// Everything the classification reads once per listing.
struct Machine {
  // Held by reference, so the context must outlive this object; `applications` keeps both within
  // one call.
  const PlatformContext& context;
  // May be null, so each use tests it first; without it no entry is classed as a Debian package.
  std::shared_ptr<const DpkgDatabase> dpkg;
  FlatpakInstallations flatpaks;
  SnapInstallations snaps;

  explicit Machine(const PlatformContext& context)
      : context(context),
        dpkg(DpkgDatabase::current(context.systemPath("/var/lib/dpkg"))),
        flatpaks(FlatpakInstallations::read(context)),
        snaps(SnapInstallations::read(context)) {}

  // `path` as the machine's packages name it: without the system root.
  [[nodiscard]] std::string machinePath(const std::string& path) const {
    // The cut leaves the slash after the root in place: with the root "/mnt/disk",
    // "/mnt/disk/usr/bin/tool" becomes "/usr/bin/tool". A path outside the root is returned
    // unchanged.
    if (context.systemRoot.empty() || !Path::isStrictlyUnder(path, context.systemRoot)) {
      return path;
    }
    return path.substr(context.systemRoot.size());
  }
};

// The first `<release version="...">` of an AppStream file: the newest release.
std::optional<std::string> metainfoVersion(const std::string& deployment, const std::string& id) {
  // Up to four files are tried, both folders for ".metainfo.xml" before either for ".appdata.xml".
  // One that cannot be read or has no usable version only passes the turn to the next.
  for (const char* suffix : {".metainfo.xml", ".appdata.xml"}) {
    for (const char* folder : {"files/share/metainfo/", "files/share/appdata/"}) {
      const Result<std::string> text = FileSystem::readRegularFile(
          Path::appendingComponent(deployment, std::string(folder) + id + suffix),
          maximumMetainfoBytes);
      if (!text) {
        continue;
      }
      const std::size_t release = text->find("<release ");
      const std::size_t key =
          release == std::string::npos ? std::string::npos : text->find("version=\"", release);
      const std::size_t close = text->find('>', release);
      // The attribute has to start before the tag's closing ">". Otherwise the search has run on
      // into a later element, whose version would be taken for this release's. With no release at
      // all, `key` is npos and the file is skipped.
      if (key == std::string::npos || key > close) {
        continue;
      }
      // 9 is the length of `version="`, so `start` is the first character of the value. For
      // `version="1.4.2"` with `key` at 20, the value runs from 29 up to the quote at 34.
      const std::size_t start = key + 9;
      const std::size_t end = text->find('"', start);
      // An empty value, an unclosed one or one of 64 or more bytes is not taken as a version, and
      // the next candidate file is tried.
      if (end != std::string::npos && end > start && end - start < 64) {
        return text->substr(start, end - start);
      }
    }
  }
  return std::nullopt;
}

std::optional<std::string> snapVersion(const InstalledSnap& snap) {
  const std::string folder = snap.currentFolder();
  if (folder.empty()) {
    return std::nullopt;
  }
  const Result<std::string> manifest = FileSystem::readRegularFile(
      Path::appendingComponent(folder, "meta/snap.yaml"), maximumMetainfoBytes);
  return manifest ? SnapInstallations::versionInManifest(*manifest) : std::nullopt;
}

// The folder or file an uninstall moves for a program installed into the home: the program's
// folder directly in one of the install roots, else the program file itself.
std::string homeInstallTarget(const std::string& program, const std::string& home) {
  // With the home "/home/u", "/home/u/.local/opt/tool/bin/tool" gives "/home/u/.local/opt/tool". A
  // program lying directly in a root has no further slash, so the result is that file and never
  // the root itself. "/home/u/bin/tool" is under no root and is returned whole.
  for (const std::string_view root : homeInstallRoots) {
    const std::string folder = Path::appendingComponent(home, root);
    if (Path::isStrictlyUnder(program, folder)) {
      const std::string_view rest = std::string_view(program).substr(folder.size() + 1);
      return Path::appendingComponent(folder, rest.substr(0, rest.find('/')));
    }
  }
  return program;
}

// Every classification ends here, which keeps new records alike: both sizes 0, `pending`, and not
// a system location. `entry` is null for an AppImage found by searching folders; its icon, program
// and desktop entry path then stay empty. The entry's path has to go into `source` before that is
// moved into the record.
InstalledApp record(std::string name, std::string identifier, std::string path, std::string version,
                    bool canTrash, AppSource source, const DesktopEntryIndex::Application* entry) {
  InstalledApp app(std::move(name), std::move(identifier), std::move(path), std::move(version), 0,
                   0, false, canTrash, AppSizeState::pending);
  if (entry != nullptr) {
    source.desktopEntryPath = entry->entry.path;
    app.icon = entry->entry.icon;
    app.program = entry->program.value_or("");
  }
  app.source = std::move(source);
  return app;
}

std::optional<InstalledApp> flatpakApp(const Machine& machine,
                                       const DesktopEntryIndex::Application& entry,
                                       std::string name) {
  // The first installation whose export folder holds the entry decides. If it no longer has the
  // application, the entry is dropped without asking the other installations.
  for (const FlatpakInstallation& installation : machine.flatpaks.installations) {
    if (!Path::isStrictlyUnder(entry.entry.path, installation.exportedApplications())) {
      continue;
    }
    // An exported entry is named by its application id, or by the id and an action suffix.
    std::string id = entry.entry.id;
    std::optional<FlatpakApplication> application = machine.flatpaks.current(id, installation);
    // Cuts one dotted part at a time until an installed application matches:
    // "org.example.Editor.new-window" is tried first, then "org.example.Editor". It gives up once
    // an id without a dot has failed too.
    while (!application && id.find('.') != std::string::npos) {
      id = id.substr(0, id.rfind('.'));
      application = machine.flatpaks.current(id, installation);
    }
    if (!application) {
      return std::nullopt;  // an export left behind by a removed application
    }
    AppSource source{
        AppSourceKind::flatpak, application->ref(), application->id, installation.scope, {}};
    // The path is the application's own folder, not the deployment inside it, so all entries of
    // one application get the same path and `applications` can merge them.
    return record(std::move(name), entry.entry.id,
                  Path::appendingComponent(installation.path, "app/" + application->id),
                  metainfoVersion(application->deploymentPath, application->id)
                      .value_or(std::string(missingVersion)),
                  true, std::move(source), &entry);
  }
  return std::nullopt;
}

std::optional<InstalledApp> snapApp(const Machine& machine,
                                    const DesktopEntryIndex::Application& entry, std::string name) {
  // snapd names an entry "<instance>_<app>"; the longest instance name that fits wins.
  const InstalledSnap* snap = nullptr;
  for (const InstalledSnap& candidate : machine.snaps.snaps) {
    // The underscore belongs to the test, so a snap "foo" does not claim "foobar_app". With "foo"
    // and "foo_dev" both installed, "foo_dev_app" fits both and goes to "foo_dev". The pointer
    // refers into `machine.snaps`, so it holds only while `machine` lives.
    if (entry.entry.id.starts_with(candidate.name + "_") &&
        (snap == nullptr || candidate.name.size() > snap->name.size())) {
      snap = &candidate;
    }
  }
  if (snap == nullptr) {
    return std::nullopt;
  }
  // The mount folder is shared by all entries of the snap, which makes them one application in the
  // listing.
  return record(std::move(name), entry.entry.id, snap->mountFolder,
                snapVersion(*snap).value_or(std::string(missingVersion)), true,
                AppSource{AppSourceKind::snap, snap->name, {}, {}, {}}, &entry);
}

// Tries the package owner first, then an unowned folder under /opt, and last lists the entry as
// unmanaged. Lookups use the path without the system root, while the recorded path keeps it,
// because later steps open the path as recorded.
InstalledApp systemApp(const Machine& machine, const DesktopEntryIndex::Application& entry,
                       std::string name) {
  const std::string& id = entry.entry.id;
  const std::string machineEntry = machine.machinePath(entry.entry.path);
  if (machine.dpkg) {
    if (const std::optional<std::string> owner = machine.dpkg->ownerOf(machineEntry)) {
      // The owner can be known while its package record is not; the application is then listed
      // with the dash as version and cannot be removed.
      const DebianPackage* package = machine.dpkg->package(*owner);
      // A package the system needs is listed but never offered for removal.
      return record(std::move(name), id, entry.entry.path,
                    package != nullptr ? package->version : std::string(missingVersion),
                    package != nullptr && !package->isProtected(),
                    AppSource{AppSourceKind::debianPackage, *owner, {}, {}, {}}, &entry);
    }
  }
  // A program in a folder directly under /opt that no package owns.
  if (entry.program) {
    const std::string program = machine.machinePath(*entry.program);
    if (Path::isStrictlyUnder(program, "/opt")) {
      // 5 skips "/opt/": "/opt/tool/bin/run" leaves "tool/bin/run" and the folder "/opt/tool".
      const std::string_view rest = std::string_view(program).substr(5);
      const std::string folder = "/opt/" + std::string(rest.substr(0, rest.find('/')));
      // Without a further slash the program lies directly in /opt and has no folder of its own to
      // remove, so it ends as unmanaged. Ownership is asked for the folder, since that is what
      // would be moved.
      if (rest.find('/') != std::string_view::npos &&
          !(machine.dpkg && machine.dpkg->ownerOf(folder))) {
        return record(std::move(name), id, machine.context.systemPath(folder),
                      std::string(missingVersion), true,
                      AppSource{AppSourceKind::systemFolder, {}, {}, {}, {}}, &entry);
      }
    }
  }
  return record(std::move(name), id, entry.entry.path, std::string(missingVersion), false,
                AppSource{AppSourceKind::unmanaged, {}, {}, {}, {}}, &entry);
}

InstalledApp homeApp(const Machine& machine, const DesktopEntryIndex::Application& entry,
                     std::string name) {
  const std::string& home = machine.context.homeDirectory;
  const std::string program = entry.program.value_or("");
  // Tested before the home folders, because an AppImage is removed as a single file even when it
  // lies in one of the install roots. The program's path becomes the record's path, which lets the
  // later folder search recognise the same file and skip it.
  if (!program.empty() && isAppImage(program)) {
    std::string version = appImageNameAndVersion(Path::lastComponent(program)).second;
    return record(std::move(name), entry.entry.id, program, std::move(version), true,
                  AppSource{AppSourceKind::appImage, {}, {}, {}, {}}, &entry);
  }
  // A program of the home is moved with its folder; a launcher of anything else moves alone.
  const std::string target = !program.empty() && Path::isStrictlyUnder(program, home)
                                 ? homeInstallTarget(program, home)
                                 : entry.entry.path;
  return record(std::move(name), entry.entry.id, target, std::string(missingVersion), true,
                AppSource{AppSourceKind::homeInstall, {}, {}, {}, {}}, &entry);
}

// The entry's folder picks the source. Flatpak and snap exports are tested first and their answer
// is final: an export without its application yields nothing instead of falling through to
// `systemApp`, which would list it as unmanaged or under a package.
std::optional<InstalledApp> classify(const Machine& machine,
                                     const DesktopEntryIndex::Application& entry,
                                     const std::vector<std::string>& languages) {
  std::string name = entry.entry.localizedName(languages);
  if (!Text::isValidUTF8(name) || KernelText::trimmed(name).empty()) {
    name = entry.entry.id;  // a garbled Name must not reach the interface
  }
  // Reached with the id when the name was unusable; if the id is not valid UTF-8 either, there is
  // nothing to show and the entry is left out.
  if (!Text::isValidUTF8(name)) {
    return std::nullopt;
  }
  const std::string& path = entry.entry.path;
  if (std::any_of(machine.flatpaks.installations.begin(), machine.flatpaks.installations.end(),
                  [&](const FlatpakInstallation& installation) {
                    return Path::isStrictlyUnder(path, installation.exportedApplications());
                  })) {
    return flatpakApp(machine, entry, std::move(name));
  }
  if (Path::isStrictlyUnder(path, machine.snaps.folders.desktopApplications)) {
    return snapApp(machine, entry, std::move(name));
  }
  const std::string homeEntries =
      Path::appendingComponent(machine.context.dataHome, "applications");
  if (Path::isStrictlyUnder(path, homeEntries)) {
    return homeApp(machine, entry, std::move(name));
  }
  return systemApp(machine, entry, std::move(name));
}

// Follows the same rule as `usesEnglish` for the size texts; changing only one would mix languages
// on a screen. The stored "zh-Hans" becomes "zh-CN", the tag used to look up the entries' names.
std::vector<std::string> interfaceLanguages(const UserDefaults& defaults,
                                            const std::vector<std::string>& preferred) {
  const UserDefaults::Lookup<std::string> stored =
      defaults.string(InstalledApp::languageDefaultsKey);
  if (stored && *stored == "en") {
    return {"en"};
  }
  if (stored && *stored == "zh-Hans") {
    return {"zh-CN"};
  }
  // The interface speaks English or Simplified Chinese, as the size texts decide.
  return !preferred.empty() && Text::lowercased(preferred.front()).starts_with("en")
             ? std::vector<std::string>{"en"}
             : std::vector<std::string>{"zh-CN"};
}

}  // namespace

// The language is settled here and kept in the result, so a changed setting reaches the names only
// through new `Sources`.
Sources Sources::forContext(const PlatformContext& context, const UserDefaults& defaults) {
  return {DesktopEntryIndex::forContext(context),
          interfaceLanguages(defaults, PreferredLanguages::current())};
}

std::vector<InstalledApp> applications(const Sources& sources, const CancellationCheck& isCancelled,
                                       const PlatformContext& context) {
  std::vector<InstalledApp> apps;
  // Package, Flatpak and snap data are read once here and shared by all entries of this listing.
  const Machine machine(context);
  std::set<std::string, std::less<>> paths;
  // Without an index the listing still goes on to the AppImage folders.
  if (sources.index) {
    for (const DesktopEntryIndex::Application& entry : sources.index->applications()) {
      if (isCancelled && isCancelled()) {
        return apps;
      }
      // When several entries share a path, the first one found gives the record its name, icon and
      // program.
      std::optional<InstalledApp> app = classify(machine, entry, sources.languages);
      // Several entries of one Flatpak or snap, or of one program folder, are one application.
      if (app && paths.insert(app->path).second) {
        apps.push_back(std::move(*app));
      }
    }
  }
  // Comes after the entries, so an AppImage that a launcher starts keeps the launcher's name and
  // icon. A folder that cannot be listed is skipped.
  for (const std::string& folder : appImageFolders(context)) {
    const Result<std::vector<std::string>> names = FileSystem::contentsOfDirectory(folder);
    if (!names) {
      continue;
    }
    std::vector<std::string> sorted = *names;
    // Directory order is arbitrary; sorting gives the same list on each run.
    std::sort(sorted.begin(), sorted.end());
    for (const std::string& fileName : sorted) {
      if (isCancelled && isCancelled()) {
        return apps;
      }
      const std::string path = Path::appendingComponent(folder, fileName);
      // The name and path tests come first, so `isAppImage` opens only files that could still be
      // added.
      if (fileName.starts_with('.') || !Text::isValidUTF8(fileName) || paths.contains(path) ||
          !isAppImage(path)) {
        continue;
      }
      auto [name, version] = appImageNameAndVersion(fileName);
      paths.insert(path);
      // With no desktop entry to name it, the name from the file serves as identifier too.
      apps.push_back(record(name, name, path, std::move(version), true,
                            AppSource{AppSourceKind::appImage, {}, {}, {}, {}}, nullptr));
    }
  }
  return apps;
}

std::optional<InstalledApp> load(std::string_view path, bool computeSize, double timeLimit,
                                 const SizeEnvironment& environment, const Sources& sources,
                                 const CancellationCheck& isCancelled,
                                 const PlatformContext& context) {
  // Builds the whole listing and compares paths exactly, so a `path` spelled differently, with a
  // link or a trailing slash, is not found. If cancellation cuts the listing short, a listed
  // application can be missed as well.
  for (InstalledApp& app : applications(sources, isCancelled, context)) {
    if (app.path == path) {
      // Only the matching record is sized; otherwise it stays `pending`.
      if (computeSize) {
        measure(app, timeLimit, environment, isCancelled, context);
      }
      return std::move(app);
    }
  }
  return std::nullopt;
}

std::vector<std::string> appImageFolders(const PlatformContext& context) {
  const std::string& home = context.homeDirectory;
  std::vector<std::string> folders;
  for (std::string folder :
       {Path::appendingComponent(home, "Applications"),
        Path::appendingComponent(home, ".local/bin"), Path::appendingComponent(home, "Downloads"),
        context.downloadsDirectory, Path::appendingComponent(home, "Desktop"),
        context.desktopDirectory}) {
    // When the configured Downloads and Desktop folders carry the English names, the six
    // candidates shrink to four. An empty name is dropped, and so is one equal to the home, which
    // would otherwise have its top level searched.
    if (!folder.empty() && folder != home &&
        std::find(folders.begin(), folders.end(), folder) == folders.end()) {
      folders.push_back(std::move(folder));
    }
  }
  return folders;
}

}  // namespace corvane::LinuxAppCatalog
