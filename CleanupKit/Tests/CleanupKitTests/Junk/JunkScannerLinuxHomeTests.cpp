// A full junk scan of a Linux desktop's home: the XDG cache, config and data folders outside the
// home, a Downloads folder named in another language by user-dirs.dirs, Chrome and Edge profiles,
// the stores the cache listing must leave alone, live sockets in the temporary folder, packages
// of every kind and large key and mail stores. Each category must hold exactly what a Linux user
// would expect, and nothing that is never offered may appear anywhere.
#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <map>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <CleanupKit/Execution/TrashExecutor.hpp>
#include <CleanupKit/Junk/LargeFileScanner.hpp>
#include <CleanupTestSupport/QuietScanEnvironment.hpp>
#include <TestSupport/ScopedEnvironment.hpp>

#include "GuardTestSupport.hpp"
#include "JunkScannerFixture.hpp"

namespace corvane {
namespace {

using testing::JunkScannerFixture;
using testing::ScanRecord;
using testing::ScopedEnvironment;
using testing::sorted;
using testing::sortedPaths;

constexpr std::uint64_t mebibyte = 1024 * 1024;

// A file of `bytes` logical bytes that allocates nothing.
void sparseFile(const std::string& path, std::uint64_t bytes) {
  JunkScannerFixture::dataFile(path, 0);
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(bytes)), 0) << path;
}

// A listening Unix socket at `path`, as an ssh agent or a session bus leaves one.
void socketAt(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof(address.sun_path)) << path;
  path.copy(address.sun_path, path.size());
  const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(descriptor, 0);
  ASSERT_EQ(::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0)
      << path;
  ::close(descriptor);
}

// The usage tree of `rootPath` with logical sizes in place of allocated ones, so that sparse files
// stand for large ones without costing disk.
DiskUsageSnapshot logicalTree(const std::string& rootPath) {
  DiskUsageSnapshot snapshot{.rootPath = rootPath};
  std::function<std::uint64_t(const std::string&)> visit = [&](const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
      return std::uint64_t{0};
    }
    DiskUsageNode node{.path = path,
                       .isDirectory = S_ISDIR(status.st_mode),
                       .isSymbolicLink = S_ISLNK(status.st_mode)};
    if (node.isDirectory) {
      for (const std::string& name :
           FileSystem::contentsOfDirectory(path).valueOr(std::vector<std::string>{})) {
        const std::string child = Path::appendingComponent(path, name);
        node.allocatedBytes += visit(child);
        node.children.push_back(child);
      }
    } else if (S_ISREG(status.st_mode)) {
      node.allocatedBytes = static_cast<std::uint64_t>(status.st_size);
    }
    const std::uint64_t bytes = node.allocatedBytes;
    snapshot.nodes.insertOrAssign(std::move(node));
    return bytes;
  };
  visit(rootPath);
  return snapshot;
}

class JunkScannerLinuxHomeTests : public ::testing::Test {
 protected:
  JunkScannerFixture machine;
  std::string home = machine.home();
  std::string cache = machine.root.makeFolder("xdg/cache");
  std::string config = machine.root.makeFolder("xdg/config");
  std::string data = machine.root.makeFolder("xdg/data");
  std::string downloads = machine.home("Téléchargements");

  void SetUp() override {
    // The machine of a user whose XDG folders lie outside the home.
    const ScopedEnvironment homeVariable("HOME", home);
    const ScopedEnvironment cacheVariable("XDG_CACHE_HOME", cache);
    const ScopedEnvironment configVariable("XDG_CONFIG_HOME", config);
    const ScopedEnvironment dataVariable("XDG_DATA_HOME", data);
    const ScopedEnvironment temporaryVariable("TMPDIR", machine.root.makeFolder("user-tmp"));
    const ScopedEnvironment systemVariable("CORVANE_SYSTEM_ROOT", machine.root / "system");
    machine.root.writeFile("xdg/config/user-dirs.dirs",
                           "XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n"
                           "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n");
    PlatformContext context = PlatformContext::fromEnvironment();
    context.clock = machine.context.clock;
    machine.context = std::move(context);
    ASSERT_EQ(machine.context.downloadsDirectory, downloads);
    ASSERT_EQ(machine.context.userTrashFolder(), data + "/Trash/files");
  }

  [[nodiscard]] std::string in(const std::string& folder, std::string_view relative) const {
    return Path::appendingComponent(folder, relative);
  }
  // A folder holding one file of 16 KiB.
  std::string folderAt(const std::string& path) const {
    return JunkScannerFixture::dataFolder(path);
  }
  std::string fileAt(const std::string& path, std::size_t bytes = 16384) const {
    return JunkScannerFixture::dataFile(path, bytes);
  }
  std::string fileAt(const std::string& path, std::string_view content) const {
    JunkScannerFixture::dataFile(path, 0);
    EXPECT_TRUE(FileSystem::writeAtomically(path, content, 0644).hasValue()) << path;
    return path;
  }

  ScanRecord scan() {
    JunkScanner::Environment environment = JunkScanner::Environment::defaults(machine.context);
    const JunkScanner::Environment fixture = machine.environment();
    environment.coordinator = fixture.coordinator;
    environment.captureProcessSnapshot = fixture.captureProcessSnapshot;
    testing::withoutInventories(environment);
    environment.largeFiles = [](const PlatformContext& context,
                                const CancellationToken& cancellation, const MeasuredFolders&) {
      const LargeFileScanResult report = LargeFileScanner::scanReport(
          [](const std::string& root, const DiskScanBudget&, const std::function<bool()>&) {
            return logicalTree(root);
          },
          cancellation, context);
      return JunkScanner::Report{report.items, report.isPartial};
    };
    JunkScanner scanner(std::move(environment));
    return machine.scan(scanner);
  }
};

TEST_F(JunkScannerLinuxHomeTests, EachCategoryHoldsExactlyTheLinuxJunkAndNothingNeverOffered) {
  // Caches the listing offers, and what it leaves to other steps or never offers.
  const std::vector<std::string> caches = {
      folderAt(in(cache, "thumbnails")), folderAt(in(cache, "JetBrains")),
      folderAt(in(cache, "go-build")), folderAt(in(cache, "fontconfig")),
      folderAt(in(cache, "pip"))};
  const std::string yarn = folderAt(machine.home(".cache/yarn"));
  std::vector<std::string> neverOffered;
  for (const std::string_view name :
       {"huggingface", "torch", "lm-studio", "llama.cpp", "whisper", "tracker", "tracker3",
        "evolution", "obexd", "rclone", "sessions", "keyring-8QX2", "Claude", "com.openai.codex"}) {
    neverOffered.push_back(folderAt(in(cache, name)));
  }
  machine.root.makeLink("xdg/cache/models", in(cache, "huggingface"));
  neverOffered.push_back(in(cache, "models"));
  neverOffered.push_back(machine.root.makeFolder("xdg/cache/empty"));
  fileAt(in(cache, "ibus/settings.bin"));
  socketAt(in(cache, "ibus/ib"));
  neverOffered.push_back(in(cache, "ibus"));
  const std::string homebrew = folderAt(in(cache, "Homebrew"));
  // The product's own caches (Qt's and Mesa's shader caches, the QML cache, downloaded updates),
  // whatever the name.
  for (const std::string& own :
       {in(cache, "Corvane/qtshadercache-x86_64-little_endian-lp64"), in(cache, "Corvane/updates"),
        in(cache, "qtshadercache-x86_64-little_endian-lp64"), in(cache, "mesa_shader_cache"),
        in(cache, "mesa_shader_cache_db"), in(cache, "zir.oruziru.rod.dev"),
        machine.home("Library/Caches/zir.oruziru.rod")}) {
    neverOffered.push_back(folderAt(own));
  }
  machine.root.makeLink("xdg/cache/qml-cache", in(cache, "Corvane"));
  neverOffered.push_back(in(cache, "qml-cache"));
  neverOffered.push_back(in(cache, "Corvane"));

  // Browsers: Chrome's caches and history in both folders, Edge's cache, Chromium's, Brave's
  // and Vivaldi's alike; credentials never.
  const std::vector<std::string> browsers = {
      folderAt(in(cache, "google-chrome/Default/Cache")),
      folderAt(in(config, "google-chrome/Default/Code Cache")),
      fileAt(in(config, "google-chrome/Default/History")),
      folderAt(in(config, "microsoft-edge/Default/Cache")),
      folderAt(in(config, "chromium/Default/Cache")),
      folderAt(in(cache, "BraveSoftware/Brave-Browser/Default/Cache")),
      fileAt(in(config, "vivaldi/Profile 1/History"))};
  neverOffered.push_back(fileAt(in(config, "google-chrome/Default/Cookies")));
  neverOffered.push_back(fileAt(in(config, "google-chrome/Default/Login Data")));
  neverOffered.push_back(fileAt(in(config, "BraveSoftware/Brave-Browser/Default/Login Data")));
  // Firefox, from the package, the Flatpak and the Snap: the caches of each profile that
  // profiles.ini names, never the profile with its history and bookmarks, nor a cache folder
  // of no profile.
  fileAt(machine.home(".mozilla/firefox/profiles.ini"),
         "[Profile0]\nName=default-esr\nIsRelative=1\nPath=ab12.default-esr\n");
  neverOffered.push_back(fileAt(machine.home(".mozilla/firefox/ab12.default-esr/places.sqlite")));
  fileAt(machine.home(".var/app/org.mozilla.firefox/.mozilla/firefox/profiles.ini"),
         "[Profile0]\nPath=fp.default\n");
  fileAt(machine.home("snap/firefox/common/.mozilla/firefox/profiles.ini"),
         "[Profile0]\nPath=sn.default\n");
  const std::vector<std::string> firefox = {
      folderAt(in(cache, "mozilla/firefox/ab12.default-esr/cache2")),
      folderAt(in(cache, "mozilla/firefox/ab12.default-esr/startupCache")),
      folderAt(
          machine.home(".var/app/org.mozilla.firefox/cache/mozilla/firefox/fp.default/cache2")),
      folderAt(machine.home("snap/firefox/common/.cache/mozilla/firefox/sn.default/thumbnails"))};
  neverOffered.push_back(folderAt(in(cache, "mozilla/firefox/old.default/cache2")));
  neverOffered.push_back(folderAt(in(cache, "mozilla/firefox/ab12.default-esr/safebrowsing")));
  // Flatpak's and Snap's applications: their cache folders, named after the application; never
  // anything else of theirs, nor the product's own, nor Firefox's (its caches are the browser
  // step's).
  const std::vector<std::string> sandboxedCaches = {
      folderAt(machine.home(".var/app/org.example.App/cache")),
      folderAt(machine.home("snap/example/common/.cache")),
      folderAt(machine.home("snap/example/31/.cache"))};
  machine.root.makeLink("home/snap/example/current", "31");
  for (const std::string_view relative :
       {".var/app/org.example.App/config", ".var/app/org.example.App/data",
        ".var/app/org.example.App/.ld.so", "snap/example/31/.config", "snap/example/common/data",
        ".var/app/zir.oruziru.rod/cache", ".var/app/org.mozilla.firefox/cache/fontconfig"}) {
    neverOffered.push_back(folderAt(machine.home(relative)));
  }
  neverOffered.push_back(machine.home("snap/example/current"));
  // Both are installed; what removed applications left behind is a leftover, whole, while
  // settings and data in the XDG folders never are, whoever they once belonged to.
  machine.root.makeFolder("xdg/data/flatpak/app/org.example.App/x86_64/stable/0a1b/files");
  machine.root.makeLink("xdg/data/flatpak/app/org.example.App/x86_64/stable/active", "0a1b");
  fileAt(machine.system("/var/lib/snapd/snaps/example_31.snap"));
  fileAt(machine.home(".var/app/org.gone.Editor/data/a.db"), 90000);
  fileAt(machine.home("snap/oldtool/common/b.db"), 90000);
  neverOffered.push_back(fileAt(in(config, "org.gone.Editor/settings.ini"), 90000));
  neverOffered.push_back(fileAt(in(data, "oldtool/b.db"), 90000));
  // Chrome Beta has no entries, and settings and state are never junk, whatever they are called.
  for (const std::string& folder :
       {in(cache, "google-chrome-beta/Default/Cache"),
        in(config, "google-chrome-beta/Default/Cache"), in(config, "dconf"),
        machine.home(".local/state/wireplumber")}) {
    neverOffered.push_back(folderAt(folder));
  }

  // Logs, package caches and the Trash.
  const std::string xorgLog = fileAt(in(data, "xorg/Xorg.0.log"));
  const std::string npm = folderAt(machine.home(".npm"));
  const std::string pnpm = folderAt(in(data, "pnpm/store"));
  const std::string trashed = fileAt(in(data, "Trash/files/old-notes.txt"));

  // Packages: every Linux kind in the localized and the English folders, and what is not one.
  const std::vector<std::string> packages = {
      fileAt(in(downloads, "tool_1.0_amd64.deb")), fileAt(in(downloads, "tool-1.0.x86_64.RPM")),
      fileAt(in(downloads, "Example.flatpak")), fileAt(machine.home("Downloads/old.deb")),
      fileAt(machine.home("Desktop/Setup.dmg"))};
  for (const std::string_view name : {"Example.AppImage", "jest.snap", "Example.flatpakref",
                                      "src.tar.gz", "setup.run", "folder.deb/control"}) {
    neverOffered.push_back(fileAt(in(downloads, name)));
  }
  neverOffered.push_back(in(downloads, "folder.deb"));
  machine.root.makeLink("home/Téléchargements/link.deb", in(downloads, "tool_1.0_amd64.deb"));
  neverOffered.push_back(in(downloads, "link.deb"));

  // Large files in the user folders and the data folder; key and mail stores, installed
  // applications, container storage, pnpm's home and the music and photo libraries never are.
  const std::vector<std::string> large = {machine.home("Videos/film.mkv"),
                                          in(downloads, "disk.iso"), in(data, "game/big.pak")};
  for (const std::string& path : large) {
    sparseFile(path, 150 * mebibyte);
  }
  struct Store {
    std::string_view file;
    std::string_view neverOffered;  // the folder nothing may come from
  };
  for (const auto& [file, folder] : std::vector<Store>{
           {"keyrings/login.keyring", "keyrings"},
           {"kwalletd/kdewallet.kwl", "kwalletd"},
           {"evolution/mail/local/inbox", "evolution"},
           {"local-mail/inbox/cur/1", "local-mail"},
           {"geary/account/geary.db", "geary"},
           {"flatpak/repo/objects/big", "flatpak"},
           {"containers/storage/overlay/big", "containers"},
           {"docker/volumes/big", "docker"},
           // pnpm's store is offered whole as a package cache, never a file of pnpm's home.
           {"pnpm/global/5/big", "pnpm/global"},
           {"rhythmbox/rhythmdb.xml", "rhythmbox"},
           {"shotwell/data/photo.db", "shotwell"}}) {
    sparseFile(in(data, file), 150 * mebibyte);
    neverOffered.push_back(in(data, folder));
  }
  for (const std::string_view store :
       {".thunderbird/profile.default/ImapMail/inbox", ".pki/nssdb/cert9.db"}) {
    sparseFile(machine.home(store), 150 * mebibyte);
    neverOffered.push_back(machine.home(store.substr(0, store.find('/'))));
  }

  // Temporary folders: files, and the sockets of live sessions; journald's live store.
  const std::vector<std::string> temporary = {folderAt(machine.system("/tmp/build-cache")),
                                              fileAt(machine.system("/var/tmp/spool.tmp")),
                                              fileAt(machine.root / "user-tmp/download.part")};
  fileAt(machine.system("/tmp/ssh-XB12/agent.env"));
  socketAt(machine.system("/tmp/ssh-XB12/agent.1"));
  neverOffered.push_back(machine.system("/tmp/ssh-XB12"));
  socketAt(machine.system("/tmp/dbus-s1"));
  neverOffered.push_back(machine.system("/tmp/dbus-s1"));
  const std::string syslog = fileAt(machine.system("/var/log/syslog"));
  neverOffered.push_back(folderAt(machine.system("/var/log/journal/0123abcd")));
  neverOffered.push_back(machine.system("/var/log/journal"));

  const ScanRecord record = scan();

  std::vector<std::string> expectedCaches = caches;
  expectedCaches.push_back(yarn);
  expectedCaches.insert(expectedCaches.end(), sandboxedCaches.begin(), sandboxedCaches.end());
  EXPECT_EQ(sortedPaths(record, CleanupCategory::userCache), sorted(expectedCaches));
  EXPECT_EQ(sortedPaths(record, CleanupCategory::userLogs), std::vector<std::string>{xorgLog});
  std::vector<std::string> expectedBrowsers = browsers;
  expectedBrowsers.insert(expectedBrowsers.end(), firefox.begin(), firefox.end());
  EXPECT_EQ(sortedPaths(record, CleanupCategory::browsers), sorted(expectedBrowsers));
  EXPECT_EQ(sortedPaths(record, CleanupCategory::brew), std::vector<std::string>{homebrew});
  EXPECT_EQ(sortedPaths(record, CleanupCategory::node), sorted({npm, pnpm}));
  EXPECT_EQ(sortedPaths(record, CleanupCategory::installerPackages), sorted(packages));
  EXPECT_EQ(sortedPaths(record, CleanupCategory::largeAppData), sorted(large));
  EXPECT_EQ(sortedPaths(record, CleanupCategory::temp), sorted(temporary));
  EXPECT_EQ(sortedPaths(record, CleanupCategory::trash), std::vector<std::string>{trashed});
  EXPECT_EQ(sortedPaths(record, CleanupCategory::systemLogs), std::vector<std::string>{syslog});
  EXPECT_EQ(sortedPaths(record, CleanupCategory::orphans),
            sorted({machine.home(".var/app/org.gone.Editor"), machine.home("snap/oldtool")}));
  for (const CleanupCategory category : {CleanupCategory::xcode, CleanupCategory::aiApps,
                                         CleanupCategory::docker, CleanupCategory::wallpaper}) {
    EXPECT_TRUE(sortedPaths(record, category).empty()) << rawValue(category);
  }

  // Whole folders of the user are never an item, though things inside them can be.
  const std::vector<std::string> wholeFolders = {home,
                                                 machine.home(".var/app"),
                                                 machine.home(".var/app/org.example.App"),
                                                 machine.home("snap"),
                                                 machine.home("snap/example"),
                                                 cache,
                                                 config,
                                                 data,
                                                 machine.home(".local/state"),
                                                 downloads,
                                                 machine.home("Downloads"),
                                                 machine.home("Desktop"),
                                                 machine.home("Videos"),
                                                 in(data, "pnpm"),
                                                 machine.system("/var/log")};
  for (const CleanupCategoryGroup& group : record.handed) {
    for (const CleanableItem& item : group.items) {
      std::vector<std::string> itemPaths = item.extraPaths;
      itemPaths.push_back(item.path);
      for (const std::string& path : itemPaths) {
        for (const std::string& never : neverOffered) {
          EXPECT_FALSE(Path::isEqualOrUnder(path, never))
              << path << " in " << rawValue(group.category);
        }
        EXPECT_EQ(std::find(wholeFolders.begin(), wholeFolders.end(), path), wholeFolders.end())
            << path << " in " << rawValue(group.category);
      }
    }
  }
}

// The issue of a Firefox at work: its caches are held back while it runs (by its program or by
// its profile's lock link), and a file of them that a process holds open stops the move when the
// Trash run reaches it, through the real lsof.
TEST_F(JunkScannerLinuxHomeTests, ARunningFirefoxOrAFileItHoldsOpenKeepsItsCaches) {
  fileAt(machine.home(".mozilla/firefox/profiles.ini"), "[Profile0]\nPath=ab12.default-esr\n");
  const std::string profile = machine.root.makeFolder("home/.mozilla/firefox/ab12.default-esr");
  const std::string cache2 = folderAt(in(cache, "mozilla/firefox/ab12.default-esr/cache2"));
  const std::string entry = fileAt(cache2 + "/entries/3F2A");
  const std::string startup = folderAt(in(cache, "mozilla/firefox/ab12.default-esr/startupCache"));
  const std::string chrome = folderAt(in(cache, "google-chrome/Default/Cache"));
  const auto browserItem = [](const ScanRecord& record, const std::string& path) {
    const CleanableItem* item = record.item(CleanupCategory::browsers, path);
    EXPECT_NE(item, nullptr) << path;
    return item != nullptr ? *item : CleanableItem{};
  };

  machine.runningApplications = {{std::nullopt, "/usr/lib/firefox-esr/firefox-esr"}};
  ScanRecord record = scan();
  for (const std::string& path : {cache2, startup}) {
    EXPECT_EQ(browserItem(record, path).ifCleaned, "cleanup_blocked:inUse") << path;
    EXPECT_EQ(browserItem(record, path).risk, CleanupRisk::skip) << path;
  }
  EXPECT_EQ(browserItem(record, chrome).risk, CleanupRisk::rebuild);

  // Quit, but its lock link still names a running process that may be it (started under a name
  // the process listing does not know), then one that is not.
  machine.runningApplications.clear();
  {
    const std::optional<HelperProcess> unlisted = runCopyOfSleep(machine.root / "programs/firefox");
    ASSERT_TRUE(unlisted);
    ASSERT_EQ(::symlink(("127.0.1.1:+" + std::to_string(unlisted->pid())).c_str(),
                        (profile + "/lock").c_str()),
              0);
    EXPECT_EQ(browserItem(scan(), cache2).risk, CleanupRisk::skip) << "a live lock link";
    ASSERT_EQ(::unlink((profile + "/lock").c_str()), 0);
  }
  ASSERT_EQ(
      ::symlink(("127.0.1.1:+" + std::to_string(::getpid())).c_str(), (profile + "/lock").c_str()),
      0);
  EXPECT_EQ(browserItem(scan(), cache2).risk, CleanupRisk::rebuild) << "a number used again";
  ASSERT_EQ(::unlink((profile + "/lock").c_str()), 0);

  record = scan();
  CleanableItem held = browserItem(record, cache2);
  CleanableItem free = browserItem(record, startup);
  ASSERT_EQ(held.risk, CleanupRisk::rebuild);
  held.isSelected = true;
  free.isSelected = true;
  const std::optional<HelperProcess> holder = holdOpen(entry);
  ASSERT_TRUE(holder);
  ResourceMutationCoordinator leases;
  NotificationCenter center;
  TrashExecutor::Configuration configuration = TrashExecutor::Configuration::live(machine.context);
  // The run's process questions go to a table of one shell, whatever else this machine runs;
  // open files are asked of lsof.
  CleanupProbeSettings settings = patientProbeSettings();
  settings.procRoot = machine.root.makeFolder("proc");
  machine.root.makeLink("proc/300/exe", "/usr/bin/bash");
  configuration.browserCleanupGuard =
      BrowserCleanupGuard::live(settings).withUserFolders(machine.context.userFolders());
  configuration.coordinator = &leases;
  configuration.notificationCenter = &center;
  TrashExecutor executor(std::move(configuration));
  const CleanupResult result = executor.trash({held, free}).get();

  EXPECT_EQ(result.trashedPaths, std::vector<std::string>{startup});
  EXPECT_EQ(result.failedPaths, std::vector<std::string>{cache2});
  EXPECT_TRUE(FileSystem::exists(entry));
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_NE(result.errors.front().find(BrowserCleanupGuard::Refusal::openFiles), std::string::npos)
      << result.errors.front();
}

// A Flatpak's and a snap's caches carry the name their desktop entries give the application,
// and are held back while a process of that application runs.
TEST_F(JunkScannerLinuxHomeTests, ASandboxedApplicationsCachesAreNamedAfterItAndKeptWhileItRuns) {
  fileAt(in(data, "flatpak/exports/share/applications/org.gnome.Maps.desktop"),
         "[Desktop Entry]\nType=Application\nName=Maps\n");
  const std::string maps = folderAt(machine.home(".var/app/org.gnome.Maps/cache"));
  const std::string weather = folderAt(machine.home(".var/app/org.gnome.Weather/cache"));
  const std::string spotify = folderAt(machine.home("snap/spotify/common/.cache"));
  const auto cacheItem = [](const ScanRecord& record, const std::string& path) {
    const CleanableItem* item = record.item(CleanupCategory::userCache, path);
    EXPECT_NE(item, nullptr) << path;
    return item != nullptr ? *item : CleanableItem{};
  };

  ScanRecord record = scan();
  EXPECT_EQ(cacheItem(record, maps).appName, "Maps");
  EXPECT_EQ(cacheItem(record, weather).appName, "Weather");
  EXPECT_EQ(cacheItem(record, spotify).appName, "spotify");
  for (const std::string& path : {maps, weather, spotify}) {
    EXPECT_NE(cacheItem(record, path).risk, CleanupRisk::skip) << path;
    EXPECT_TRUE(cacheItem(record, path).isLowRiskBulkEligible) << path;
  }

  machine.sandboxedApplications = {{SandboxedApp::Kind::flatpak, "org.gnome.Maps"},
                                   {SandboxedApp::Kind::snap, "spotify"}};
  record = scan();
  for (const std::string& path : {maps, spotify}) {
    EXPECT_EQ(cacheItem(record, path).ifCleaned, "cleanup_blocked:inUse") << path;
    EXPECT_EQ(cacheItem(record, path).risk, CleanupRisk::skip) << path;
  }
  EXPECT_NE(cacheItem(record, weather).risk, CleanupRisk::skip);
}

TEST_F(JunkScannerLinuxHomeTests, LinuxPackagesAndTheirFolderNameTheLinuxKind) {
  fileAt(in(downloads, "tool_1.0_amd64.deb"));
  fileAt(machine.home("Desktop/Setup.dmg"));
  const ScanRecord record = scan();
  const CleanableItem* deb =
      record.item(CleanupCategory::installerPackages, in(downloads, "tool_1.0_amd64.deb"));
  const CleanableItem* dmg =
      record.item(CleanupCategory::installerPackages, machine.home("Desktop/Setup.dmg"));
  ASSERT_NE(deb, nullptr);
  ASSERT_NE(dmg, nullptr);
  EXPECT_EQ(deb->whatIsIt, "Linux DEB 安装包（不按体积筛选）");
  EXPECT_EQ(deb->parentPath, downloads);
  EXPECT_EQ(dmg->whatIsIt, "macOS DMG 安装包（不按体积筛选）");
}

}  // namespace
}  // namespace corvane
