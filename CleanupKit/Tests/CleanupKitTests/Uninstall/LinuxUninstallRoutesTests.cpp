// Each way a desktop application leaves, end to end: the preview's rows, the plan, the run and
// the Trash. AppImages and home installs move to the Trash; a Flatpak and a snap are removed by
// stand-in `flatpak` and `snap` programs that record their argument vectors; a Debian package,
// installed with dpkg into the fixture's own database, by PackageKit served on a private bus.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <CleanupKit/Apps/LinuxAppCatalog.hpp>
#include <CleanupKit/Uninstall/ManagedAppRemoval.hpp>
#include <CleanupKit/Uninstall/ResidualPreview.hpp>
#include <CleanupTestSupport/LinuxAppFixture.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/UserDefaults.hpp>
#include <TestSupport/FakePackageKit.hpp>

#include "ImmutableFlag.hpp"
#include "SoftwareServiceTestSupport.hpp"
#include "UninstallExecutorFixture.hpp"

namespace corvane::testing {
namespace {

using Strings = std::vector<std::string>;

// The tests share one path: lay files out through desktop or root, read the applications with
// listed(), take their rows with allRows(), let removal() make a plan, then pass all three to
// uninstall() or the plan straight to run(). Everything lives under the one temporary root, so a
// path built by home(), data() or desktop.system() names the same file for the test and for the
// code it drives.
class LinuxUninstallRoutesTests : public SoftwareServiceFixture {
 protected:
  [[nodiscard]] std::string home(std::string_view relative) const {
    return machine.apps.homePath(relative);
  }
  [[nodiscard]] std::string data(std::string_view relative) const {
    return machine.apps.context.dataHome + "/" + std::string(relative);
  }
  // The desktop's applications by identifier, from the fixture's folders.
  [[nodiscard]] std::map<std::string, InstalledApp> listed() const {
    // An entry is listed when it lies in one of these four folders: the user's own, the system's,
    // the user's Flatpak exports and snapd's. A test that adds an application elsewhere has to
    // extend this list, or looking up its identifier finds nothing.
    std::vector<std::string> folders = {data("applications"),
                                        desktop.system("/usr/share/applications"),
                                        data("flatpak/exports/share/applications"),
                                        desktop.system("/var/lib/snapd/desktop/applications")};
    const LinuxAppCatalog::Sources sources{
        std::make_shared<DesktopEntryIndex>(std::move(folders), Strings{"/nonexistent"}), {"en"}};
    std::map<std::string, InstalledApp> apps;
    for (InstalledApp& app : LinuxAppCatalog::applications(sources, {}, machine.apps.context)) {
      // The identifier is copied into the key before the application is moved into the value,
      // because a pair builds its first member first. When two applications share an identifier,
      // emplace keeps the first and drops the second.
      apps.emplace(app.bundleIdentifier, std::move(app));
    }
    return apps;
  }
  // Every row of the preview, selected.
  [[nodiscard]] std::vector<ResidualItem> allRows(const InstalledApp& app) const {
    std::vector<ResidualItem> rows = ResidualPreview::findResiduals(app, {}, machine.apps.context);
    for (ResidualItem& row : rows) {
      // A row with a retention reason stays unselected, so this is the widest choice a user could
      // make and not literally every row.
      row.isSelected = !row.retentionReason;
    }
    return rows;
  }
  // A stand-in program in the fixture's bin folder that records its arguments one per line, runs
  // `effect` and exits with `status`.
  std::string standIn(const std::string& name, const std::string& effect, int status = 0) const {
    // The log appears when the program first runs, so a missing log is how the tests prove that a
    // command was never started. It lies beside the bin folder, not in it.
    const std::string log = root / (name + ".args");
    // The shell's printf repeats its format for each argument, and the quoted "$@" keeps an
    // argument with spaces on one line. The arguments are recorded before the effect runs, and the
    // redirection truncates, so the log holds the latest run. The final exit fixes the status
    // whatever the effect returned.
    root.writeFile("bin/" + name,
                   "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + log + "'\n" + effect + "\nexit " +
                       std::to_string(status) + "\n",
                   0755);
    return log;
  }
  [[nodiscard]] Strings recorded(const std::string& log) const {
    Strings lines;
    std::ifstream file(log);
    // A log that does not exist fails to open and gives an empty list, the same as an empty file.
    for (std::string line; std::getline(file, line);) {
      lines.push_back(line);
    }
    return lines;
  }
  // Each call makes a new object, so planning and running share no state except the plan handed
  // over, and a run has to find out again what is installed. Programs come from the fixture's bin
  // folder and running processes from its proc folder, which keeps the machine's own out of the
  // answer. Tests of packages pass the address of their private bus.
  [[nodiscard]] std::shared_ptr<const ManagedAppRemoval> removal(std::string bus = {}) const {
    return std::make_shared<const ManagedAppRemoval>(
        ManagedAppRemoval::Settings{{root / "bin"}, std::move(bus), root / "proc"},
        machine.apps.context);
  }
  CleanupResult uninstall(const InstalledApp& app, const std::vector<ResidualItem>& rows,
                          const RemovalPlan& plan,
                          const std::shared_ptr<const ManagedAppRemoval>& remover) {
    UninstallExecutor executor(machine.configuration());
    std::optional<CleanupResult> result;
    // The result arrives through a callback, so the local executor and result must stay alive
    // until it has been delivered; the pump below keeps this function from returning before then.
    service().uninstall(app, rows, plan, remover, false, executor,
                        [&result](CleanupResult delivered) { result = std::move(delivered); });
    // This is an EXPECT because a fatal assertion cannot be used in a function that returns a
    // value. If no result arrives in time, the test fails here and the caller gets an empty
    // result.
    EXPECT_TRUE(pumpUntil([&result] { return result.has_value(); }));
    return result.value_or(CleanupResult{});
  }
  void installNotes(std::string priority = "optional") const {
    DebianPackageSpec notes{.name = "notes",
                            .version = "1.2-3",
                            .priority = std::move(priority),
                            .installedSizeKiB = 40};
    // The launcher makes the package show up in listed() as "notes"; the program is what the
    // session check later finds in use. The 40 KiB above are the size the plan is expected to
    // report.
    notes.files = {
        {"/usr/share/applications/notes.desktop", LinuxAppFixture::entry("Notes", "notes")},
        {"/usr/bin/notes", "#!/bin/sh\n"}};
    desktop.installPackage(notes);
  }

  // The order of these two members matters: desktop is built from machine.apps, and machine from
  // the base class's root, so each must exist before the next.
  UninstallFixture machine{root};
  LinuxAppFixture desktop{machine.apps};
};

TEST_F(LinuxUninstallRoutesTests, AnAppImageAndAHomeInstallGoToTheTrashWithTheirOwnFiles) {
  // The file name carries a version, yet the application is looked up below as "Obsidian", and its
  // settings folder is matched by that name as well.
  LinuxAppFixture::writeAppImage(home("Downloads/Obsidian-1.4.16.AppImage"), 4096);
  const std::string obsidianData = root.writeFile("home/.config/Obsidian/obsidian.json", "{}");
  const std::string tool = home(".local/opt/tool/bin/tool");
  // The launcher names a program two levels down, but the expected removal is the whole folder
  // .local/opt/tool. The icon and the cache folder belong to it by the name "tool"; other.png lies
  // in the same icon folder to show that its neighbours are left alone.
  root.writeFile("home/.local/opt/tool/bin/tool", "#!/bin/sh\n", 0755);
  const std::string launcher = root.writeFile("home/.local/share/applications/tool.desktop",
                                              LinuxAppFixture::entry("Tool", tool, "Icon=tool\n"));
  const std::string icon = root.writeFile("home/.local/share/icons/hicolor/48x48/apps/tool.png");
  const std::string otherIcon =
      root.writeFile("home/.local/share/icons/hicolor/48x48/apps/other.png");
  const std::string toolData = root.writeFile("home/.cache/tool/state", "x");

  // The list is read once, before anything moves, so the second application is removed using what
  // was known before the first one went.
  const std::map<std::string, InstalledApp> apps = listed();
  for (const auto& [id, expected] : std::vector<std::pair<std::string, Strings>>{
           {"Obsidian", {home("Downloads/Obsidian-1.4.16.AppImage"), home(".config/Obsidian")}},
           {"tool", {home(".local/opt/tool"), launcher, icon, home(".cache/tool")}}}) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(apps.contains(id));
    const InstalledApp& app = apps.at(id);
    EXPECT_EQ(ManagedAppRemoval::routeFor(app), RemovalRoute::trash);
    const std::vector<ResidualItem> rows = allRows(app);
    const CleanupResult result = uninstall(app, rows, removal()->plan(app, {}), removal());
    EXPECT_TRUE(result.errors.empty()) << ::testing::PrintToString(result.errors);
    Strings moved = result.trashedPaths;
    Strings want = expected;
    // Both lists are sorted because this test checks which paths moved, not in which order.
    std::sort(moved.begin(), moved.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(moved, want);
    for (const std::string& path : expected) {
      EXPECT_FALSE(FileSystem::exists(path)) << path;
    }
  }
  EXPECT_TRUE(FileSystem::exists(otherIcon)) << "another application's icon stays";
  EXPECT_TRUE(FileSystem::exists(machine.trashFolder() + "/Obsidian-1.4.16.AppImage"));
}

// An application folder directly in /opt that no package owns moves to the Trash; where the user
// may not change /opt, the privileged helper (here a stand-in for root) moves it, asked with the
// folder's own identities, and its data follows once it is gone.
TEST_F(LinuxUninstallRoutesTests, AnUnpackagedFolderInOptGoesToTheHelperWhenTheUserMayNot) {
  const std::string toolbox = desktop.system("/opt/toolbox");
  root.writeFile("system/opt/toolbox/bin/toolbox", "#!/bin/sh\n", 0755);
  root.writeFile("system/usr/share/applications/toolbox.desktop",
                 LinuxAppFixture::entry("Toolbox", toolbox + "/bin/toolbox"));
  const std::string settings = root.writeFile("home/.config/toolbox/settings.ini", "x");
  const std::map<std::string, InstalledApp> apps = listed();
  ASSERT_TRUE(apps.contains("toolbox"));
  const InstalledApp& app = apps.at("toolbox");
  EXPECT_EQ(app.path, toolbox);
  // The route is already privilegedTrash while /opt can still be changed, so it follows from where
  // the folder lies and not from a failed attempt to move it.
  EXPECT_EQ(ManagedAppRemoval::routeFor(app), RemovalRoute::privilegedTrash);
  const std::vector<ResidualItem> rows = allRows(app);

  // The immutable attribute stops even root from taking an entry out of the folder, which
  // permission bits would not do, and setting it needs root anyway. The pointer lets the helper's
  // answer drop the guard early; on any other way out its destructor clears the attribute so the
  // fixture can be deleted.
  auto immutable = std::make_unique<ImmutableGuard>(desktop.system("/opt"));
  if (!immutable->isSet()) {
    GTEST_SKIP() << "the file system refuses the immutable attribute";
  }
  const std::string destination = root.makeFolder("helper") + "/toolbox";
  machine.helper->answer = [&](const UninstallRequest& request) {
    immutable.reset();
    return RecordingHelperClient::moveTo(request, destination);
  };
  const CleanupResult result = uninstall(app, rows, removal()->plan(app, {}), removal());
  ASSERT_EQ(machine.helper->requests.size(), 1u) << ::testing::PrintToString(result.errors);
  const UninstallRequest& request = machine.helper->requests.front();
  EXPECT_EQ(request.sourcePath, toolbox);
  struct stat status {};
  ASSERT_EQ(::lstat(destination.c_str(), &status), 0);
  // The source is gone by now, so its identity is read at the destination: a rename within one
  // file system keeps the inode. A match shows that the request named this very folder and not
  // just its path.
  EXPECT_EQ(request.expectedItem.inode, status.st_ino);
  EXPECT_TRUE(result.errors.empty()) << ::testing::PrintToString(result.errors);
  // Order counts here: the application comes first and its data after it. The list gives the place
  // each item came from, not the helper's destination.
  EXPECT_EQ(result.trashedPaths, (Strings{toolbox, home(".config/toolbox")}));
  EXPECT_FALSE(FileSystem::exists(settings));
}

TEST_F(LinuxUninstallRoutesTests, AFlatpakAndASnapAreRemovedByTheirCommandsThenTheirDataMoves) {
  desktop.deployFlatpak(data("flatpak"), "org.example.Maps", 4096);
  desktop.installSnap("hello", "29", 4096, "2.10");
  const std::string mapsData = root.writeFile("home/.var/app/org.example.Maps/data/tiles", "x");
  const std::string helloData = root.writeFile("home/snap/hello/common/state", "x");
  // The effect deletes the deployment and its exports as the real command would. Without it the
  // application would still be there after the command, and its data is meant to move only once
  // the application has gone.
  const std::string flatpakLog =
      standIn("flatpak", "rm -rf '" + data("flatpak/app/org.example.Maps") + "' '" +
                             data("flatpak/exports") + "'");
  const std::string snapLog = standIn("snap", "rm -rf '" + desktop.system("/snap/hello") + "'");

  const std::map<std::string, InstalledApp> apps = listed();
  const InstalledApp& maps = apps.at("org.example.Maps");
  const RemovalPlan mapsPlan = removal()->plan(maps, {});
  EXPECT_EQ(mapsPlan.route, RemovalRoute::flatpak);
  EXPECT_FALSE(mapsPlan.isRefused());
  CleanupResult result = uninstall(maps, allRows(maps), mapsPlan, removal());
  // The whole argument vector is compared. The Flatpak was deployed in the user's data folder,
  // hence --user, and the full ref with architecture and branch leaves no doubt about which
  // installation is meant.
  EXPECT_EQ(recorded(flatpakLog), (Strings{"uninstall", "--user", "--noninteractive",
                                           "app/org.example.Maps/x86_64/stable"}));
  EXPECT_TRUE(result.errors.empty()) << ::testing::PrintToString(result.errors);
  // The application counts as succeeded but not as trashed, since its own command deleted it; the
  // trashed list holds just the data folder.
  EXPECT_EQ(result.succeededPaths.front(), maps.path);
  EXPECT_EQ(result.trashedPaths, Strings{home(".var/app/org.example.Maps")});
  EXPECT_FALSE(FileSystem::exists(mapsData));

  // snapd names a launcher after the snap and the application in it, joined by an underscore, so
  // the application hello of the snap hello becomes "hello_hello".
  const InstalledApp& hello = apps.at("hello_hello");
  const RemovalPlan helloPlan = removal()->plan(hello, {});
  // The plan's command begins with the program's full path, while the log compared below holds the
  // arguments alone, because "$@" leaves the program out.
  EXPECT_EQ(helloPlan.command, (Strings{root / "bin/snap", "remove", "hello"}));
  result = uninstall(hello, allRows(hello), helloPlan, removal());
  EXPECT_EQ(recorded(snapLog), (Strings{"remove", "hello"}));
  EXPECT_TRUE(result.errors.empty()) << ::testing::PrintToString(result.errors);
  EXPECT_EQ(result.trashedPaths, Strings{home("snap/hello")});
  EXPECT_TRUE(FileSystem::exists(machine.trashFolder() + "/hello/common/state"));
}

TEST_F(LinuxUninstallRoutesTests, AFailedCommandKeepsTheDataAndNamesItsOwnRefusals) {
  desktop.installSnap("hello", "29", 4096, "2.10");
  const std::string helloData = root.writeFile("home/snap/hello/common/state", "x");
  standIn("snap", "echo 'error: snap \"hello\" has running apps' >&2", 1);
  const InstalledApp hello = listed().at("hello_hello");
  const CleanupResult result =
      uninstall(hello, allRows(hello), removal()->plan(hello, {}), removal());
  EXPECT_EQ(result.errors, (Strings{"command_failed:" + hello.path,
                                    "uninstall_data_preserved:" + home("snap/hello")}));
  EXPECT_TRUE(FileSystem::exists(helloData));
  EXPECT_TRUE(result.trashedPaths.empty());

  // No snap program at all, and a name the command must never be given.
  ::unlink((root / "bin/snap").c_str());
  // The program is looked up while planning, so its absence shows as a refusal before any run
  // starts.
  EXPECT_EQ(removal()->plan(hello, {}).refusal, "command_missing");
  InstalledApp forged = hello;
  forged.source.reference = "hello; rm -rf ~";
  // The program is still missing here, so this answer also shows that the reference is checked
  // before the program is looked for; otherwise the refusal would be "command_missing" again.
  EXPECT_EQ(removal()->plan(forged, {}).refusal, "invalid_reference");
  InstalledApp forgedFlatpak = hello;
  forgedFlatpak.source = AppSource{AppSourceKind::flatpak,
                                   "app/org.x.Y/../../x86_64/stable",
                                   "org.x.Y",
                                   FlatpakScope::system,
                                   {}};
  // Split at the slashes this ref has six parts, two of them "..", where a proper one has four:
  // app, identifier, architecture and branch.
  EXPECT_EQ(removal()->plan(forgedFlatpak, {}).refusal, "invalid_reference");
}

TEST_F(LinuxUninstallRoutesTests, APackageIsSimulatedThenRemovedThroughPackageKit) {
  installNotes();
  const std::string notesData = root.writeFile("home/.config/notes/notes.conf", "x");
  const FakePackageKit packageKit(Removal::succeed);
  const InstalledApp notes = listed().at("notes");
  const RemovalPlan plan = removal(packageKit.address())->plan(notes, {});
  EXPECT_EQ(plan.route, RemovalRoute::packageManager);
  EXPECT_FALSE(plan.isRefused()) << plan.refusal << " " << plan.refusalDetail;
  // The second package comes from the fake's simulation; the test installed only "notes" with
  // dpkg.
  EXPECT_EQ(plan.packages, (Strings{"notes", "notes-plugins"}));
  // 40 KiB times 1024 gives 40960 bytes, all from "notes". The package dpkg does not know adds
  // nothing to the sum.
  EXPECT_EQ(plan.packageBytes, 40U * 1024) << "the packages dpkg knows";

  const CleanupResult result =
      uninstall(notes, allRows(notes), plan, removal(packageKit.address()));
  EXPECT_TRUE(result.errors.empty()) << ::testing::PrintToString(result.errors);
  EXPECT_EQ(result.succeededPaths.front(), notes.path);
  EXPECT_EQ(result.trashedPaths, Strings{home(".config/notes")});
  const std::vector<RemoveCall> calls = packageKit.removeCalls();
  ASSERT_FALSE(calls.empty());
  // Simulations carry a non-zero flag and the real removal carries none, so the last call must
  // have flags 0.
  EXPECT_EQ(calls.back().flags, 0U) << "the real removal after the simulations";
  EXPECT_FALSE(calls.back().autoremove);
}

TEST_F(LinuxUninstallRoutesTests, PackagesTheSystemOrTheSessionNeedsAreRefused) {
  installNotes("required");
  // No fake PackageKit runs in this test. The package differs from the one in the test before by
  // its priority alone, so the refusal rests on what dpkg's database says.
  EXPECT_EQ(removal()->plan(listed().at("notes"), {}).refusal, "package_protected");
  EXPECT_FALSE(listed().at("notes").canTrashAppBundle) << "never offered on the page either";
}

TEST_F(LinuxUninstallRoutesTests, ThePlanRefusesWhatItCannotDoAndTheRunChecksAgain) {
  installNotes();
  const InstalledApp notes = listed().at("notes");
  {
    // The running session uses the package's program.
    const FakePackageKit packageKit(Removal::succeed);
    // The removal object reads processes from the fixture's proc folder, so this link makes
    // process 4242 appear to run the package's program. It is deleted at the end of the block, or
    // the plans below would be refused for the same reason.
    root.makeLink("proc/4242/exe", desktop.system("/usr/bin/notes"));
    const RemovalPlan plan = removal(packageKit.address())->plan(notes, {});
    EXPECT_EQ(plan.refusal, "package_session");
    EXPECT_EQ(plan.refusalDetail, "notes");
    ::unlink((root / "proc/4242/exe").c_str());
  }
  {
    // No PackageKit: the command to run instead, and nothing runs.
    const FakePackageKit::EmptyBus bus;
    const RemovalPlan plan = removal(bus.address())->plan(notes, {});
    EXPECT_EQ(plan.refusal, "package_manager_missing");
    EXPECT_EQ(plan.command, (Strings{"sudo", "apt", "remove", "notes"}));
    // A refused plan still carries a command, but as advice for the user; run() must fail on it
    // rather than carry it out.
    EXPECT_FALSE(removal(bus.address())->run(notes, plan, {}));
  }
  {
    // polkit refuses: the data stays.
    const FakePackageKit packageKit(Removal::refuse);
    const std::string notesData = root.writeFile("home/.config/notes/notes.conf", "x");
    const CleanupResult result =
        uninstall(notes, allRows(notes), removal(packageKit.address())->plan(notes, {}),
                  removal(packageKit.address()));
    // The run's own code gets the prefix "uninstall_" in the result, followed by the path it
    // concerns. Each selected data row that was kept gets an entry of its own.
    EXPECT_EQ(result.errors, (Strings{"uninstall_package_not_authorized:" + notes.path,
                                      "uninstall_data_preserved:" + home(".config/notes")}));
    EXPECT_TRUE(FileSystem::exists(notesData));
  }
  {
    // The package went between the preview and the removal.
    const FakePackageKit packageKit(Removal::succeed);
    const RemovalPlan plan = removal(packageKit.address())->plan(notes, {});
    ASSERT_FALSE(plan.isRefused());
    // This block has to stay last, because the ones before it need the package installed.
    desktop.removePackage("notes");
    const auto ran = removal(packageKit.address())->run(notes, plan, {});
    ASSERT_FALSE(ran);
    EXPECT_EQ(ran.error().code, "package_missing");
    EXPECT_TRUE(packageKit.removeCalls().size() == 1) << "only the plan's simulation ran";
  }
}

// A removal that now takes another package than the simulation the user saw stops before
// anything is removed and names the new set; a failed and a cancelled transaction keep the data.
TEST_F(LinuxUninstallRoutesTests, APackageRunStopsWhenItsSetChangedOrTheTransactionFails) {
  installNotes();
  const std::string notesData = root.writeFile("home/.config/notes/notes.conf", "x");
  const InstalledApp notes = listed().at("notes");
  // Counts the calls that would really remove something. Planning and the check before a removal
  // also reach the fake, but as simulations with a flag set.
  const auto realRemovals = [](const FakePackageKit& packageKit) {
    const std::vector<RemoveCall> calls = packageKit.removeCalls();
    return std::count_if(calls.begin(), calls.end(),
                         [](const RemoveCall& call) { return call.flags == 0; });
  };
  {
    FakePackageKit packageKit(Removal::succeed);
    const RemovalPlan plan = removal(packageKit.address())->plan(notes, {});
    ASSERT_EQ(plan.packages, (Strings{"notes", "notes-plugins"}));
    // The extra package is added after the plan was made, so the plan holds two names while the
    // run's own simulation returns three. Adding it earlier would put it in the plan and leave no
    // difference to detect.
    packageKit.alsoRemoves("notes-sync");
    const CleanupResult result =
        uninstall(notes, allRows(notes), plan, removal(packageKit.address()));
    EXPECT_EQ(result.errors, (Strings{"uninstall_package_set_changed:" + notes.path,
                                      "uninstall_data_preserved:" + home(".config/notes")}));
    ASSERT_FALSE(result.failures.empty());
    EXPECT_EQ(result.failures.front().path, notes.path);
    EXPECT_EQ(result.failures.front().detail, "notes, notes-plugins, notes-sync");
    EXPECT_EQ(realRemovals(packageKit), 0) << "only simulations ran";
    EXPECT_TRUE(FileSystem::exists(notesData));
  }
  {
    const FakePackageKit packageKit(Removal::fail);
    const CleanupResult result =
        uninstall(notes, allRows(notes), removal(packageKit.address())->plan(notes, {}),
                  removal(packageKit.address()));
    EXPECT_EQ(result.errors, (Strings{"uninstall_package_failed:" + notes.path,
                                      "uninstall_data_preserved:" + home(".config/notes")}));
    EXPECT_EQ(result.cleanedCount, 0);
    // The set was unchanged, so the real removal was asked for once and failed there, not in a
    // simulation.
    EXPECT_EQ(realRemovals(packageKit), 1);
    EXPECT_TRUE(FileSystem::exists(notesData));
  }
  {
    // The transaction waits for the administrator; stopping the run cancels it.
    const FakePackageKit packageKit(Removal::holdUntilCancelled);
    const RemovalPlan plan = removal(packageKit.address())->plan(notes, {});
    CancellationSource stop;
    // run() blocks this thread, so another one has to stop it. It waits until the fake has
    // received the real removal, at most 500 times 10 ms, or 5 seconds; stopping sooner could end
    // the run during its simulation, and the count of 1 below would fail. It asks for the stop
    // even when the wait runs out, so the test does not hang.
    std::jthread canceller([&stop, &packageKit, &realRemovals](const std::stop_token&) {
      for (int wait = 0; wait < 500 && realRemovals(packageKit) == 0; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      stop.request_stop();
    });
    const auto ran = removal(packageKit.address())->run(notes, plan, stop.get_token());
    ASSERT_FALSE(ran);
    EXPECT_EQ(ran.error().code, "cancelled");
    EXPECT_EQ(realRemovals(packageKit), 1);
  }
}

// Just before flatpak or snap runs, the application must still be installed as it was listed:
// one removed in the meantime runs no command at all.
TEST_F(LinuxUninstallRoutesTests, AFlatpakOrSnapGoneSinceThePlanRunsNoCommand) {
  desktop.deployFlatpak(data("flatpak"), "org.example.Maps", 4096);
  desktop.installSnap("hello", "29", 4096, "2.10");
  const std::string mapsData = root.writeFile("home/.var/app/org.example.Maps/data/tiles", "x");
  // The empty effect leaves the log as the only trace of a run, which is what the checks below
  // look for.
  const std::string flatpakLog = standIn("flatpak", "");
  const std::string snapLog = standIn("snap", "");
  const std::map<std::string, InstalledApp> apps = listed();
  const InstalledApp& maps = apps.at("org.example.Maps");
  const InstalledApp& hello = apps.at("hello_hello");
  const RemovalPlan mapsPlan = removal()->plan(maps, {});
  const RemovalPlan helloPlan = removal()->plan(hello, {});
  ASSERT_FALSE(mapsPlan.isRefused());
  ASSERT_FALSE(helloPlan.isRefused());

  // Both plans were accepted while the applications were installed. Each is now taken away
  // differently: the Flatpak loses its deployment, the snap its folder under /var/lib/snapd/snaps.
  std::filesystem::remove_all(data("flatpak/app/org.example.Maps"));
  std::filesystem::remove_all(desktop.system("/var/lib/snapd/snaps"));
  const CleanupResult mapsResult = uninstall(maps, allRows(maps), mapsPlan, removal());
  EXPECT_EQ(mapsResult.errors,
            (Strings{"uninstall_app_not_installed:" + maps.path,
                     "uninstall_data_preserved:" + home(".var/app/org.example.Maps")}));
  EXPECT_TRUE(FileSystem::exists(mapsData));
  // Calling run() directly shows the bare code, without the prefix and the data rows that
  // uninstall() adds.
  const auto ranHello = removal()->run(hello, helloPlan, {});
  ASSERT_FALSE(ranHello);
  EXPECT_EQ(ranHello.error().code, "app_not_installed");
  EXPECT_FALSE(FileSystem::exists(flatpakLog)) << "flatpak never ran";
  EXPECT_FALSE(FileSystem::exists(snapLog)) << "snap never ran";

  // A plan for another ref than the one installed now is no plan for this application.
  InstalledApp otherBranch = maps;
  // The application is deployed again so that it is installed and the plan is accepted; what
  // remains to fail is the ref alone.
  desktop.deployFlatpak(data("flatpak"), "org.example.Maps", 4096);
  RemovalPlan stale = removal()->plan(otherBranch, {});
  // The ref is the last argument of the command. Changing its branch from stable to beta makes the
  // plan differ from the installed application, and run() must notice this before it starts the
  // program.
  stale.command.back() = "app/org.example.Maps/x86_64/beta";
  const auto ranStale = removal()->run(otherBranch, stale, {});
  ASSERT_FALSE(ranStale);
  EXPECT_EQ(ranStale.error().code, "app_not_installed");
  EXPECT_FALSE(FileSystem::exists(flatpakLog));
}

}  // namespace
}  // namespace corvane::testing
