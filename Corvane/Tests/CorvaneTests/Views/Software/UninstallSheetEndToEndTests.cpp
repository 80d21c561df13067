// The uninstall sheets from the software page down to the real engines over a fixture home: an
// application bundle with residual data moved to the freedesktop Trash with its info files, and
// a tool that a fake npm installed removed while its unselected data folder stays.
#include <QCoreApplication>
#include <QEvent>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <CleanupKit/Apps/AppInventory.hpp>
#include <CleanupKit/CliTools/CliDataDirs.hpp>
#include <CleanupKit/CliTools/CliUninstallExecutor.hpp>
#include <CleanupKit/Uninstall/UninstallExecutor.hpp>
#include <CleanupTestSupport/TrashClient.hpp>
#include <PlatformKit/BackgroundTasks.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/PropertyList.hpp>
#include <PlatformKit/PropertyValue.hpp>

#include "SoftwarePageFixture.hpp"

namespace corvane::testing {
namespace {

// Runs the uninstall sheets from the page model down to real executors that act on a temporary
// home, then checks both the sheet's report and the files on disk. The fixture wires the page's
// service callbacks to an application executor and a tool executor that share one coordinator,
// with a shell script standing in for npm. Each test lists its subject with the service, opens the
// sheet by path or id, confirms, and pumps until the done view. Finishing the sheet then clears
// the target, and the sheet object goes once deferred deletions are run.
AIToolCleanupGuard quietGuard() {
  return AIToolCleanupGuard([](AITool) { return AIToolCleanupActivity::idle; },
                            [](const std::string&) { return AIToolCleanupActivity::idle; });
}

class UninstallSheetEndToEndTests : public SoftwarePageFixture {
 protected:
  // Home and system folders both lie under the temporary machine folder, so the executors work on
  // the fixture and not on the account running the tests.
  UninstallSheetEndToEndTests() {
    context = PlatformContext::forHome(machine / "home", machine / "system");
    context.dataHome = machine / "home/.local/share";
    context.clock = clock;
    EXPECT_TRUE(FileSystem::createDirectories(context.homeDirectory, 0755).hasValue());
  }

  // Builds both executors afresh and returns callbacks that use them through this fixture. It must
  // run before a sheet is opened, and not while a run is under way, because a second call replaces
  // the executors.
  SoftwarePageModel::SheetServices sheetServices() {
    UninstallExecutor::Configuration configuration =
        UninstallExecutor::Configuration::live(context);
    // The guard answers idle for every tool and path, so an AI tool that happens to run on the
    // test machine cannot hold up the cleanup.
    configuration.aiToolCleanupGuard = quietGuard();
    configuration.coordinator = &leases;
    configuration.notificationCenter = &notifications;
    appExecutor = std::make_unique<UninstallExecutor>(configuration);
    CliToolEnvironment environment = CliToolEnvironment::forContext(context);
    // This "which" finds nothing and exits with 1, so programs installed on the test machine do
    // not leak into the tool run.
    environment.whichPath = machine.writeFile("bin/which", "#!/bin/sh\nexit 1\n");
    ::chmod(environment.whichPath.c_str(), 0755);
    // Points at the script that npmRemoving() writes; the path is known before the file exists.
    environment.systemNpmPath = npm;
    environment.loginShellPath = "/bin/sh";
    toolExecutor = std::make_unique<CliUninstallExecutor>(
        CliUninstallExecutor::Configuration{.environment = environment,
                                            .coordinator = &leases,
                                            .notificationCenter = &notifications,
                                            .aiToolCleanupGuard = quietGuard()});
    return {
        .app = {.residuals =
                    [this](const InstalledApp& app, const std::function<bool()>& isCancelled) {
                      return service().residuals(app, isCancelled);
                    },
                .uninstall =
                    [this](const InstalledApp& app, const std::vector<ResidualItem>& items,
                           bool force, std::function<void(CleanupResult)> completion) {
                      // The executor is looked up when the uninstall starts, not when the callback
                      // is made, so it must still be alive then.
                      service().uninstall(app, items, force, *appExecutor, std::move(completion));
                    },
                .reveal = [](const std::string&) {},
                .openFolder = [](const std::string&) {},
                .applicationsFolder = context.systemPath("/Applications") + "/",
                .trashFolder = context.userTrashFolder(),
                .realUid = ::getuid,
                .helper = {.synchronize = [] {},
                           .state = [] { return UninstallHelperAccess::State::notRegistered; },
                           .enable = [] { return std::optional<std::string>(); },
                           .disable = [] { return std::optional<std::string>(); }}},
        .cli = {.run =
                    [this](const CliTool& tool, const CliUninstallOptions& options,
                           std::function<void(CliUninstallResult)> done) {
                      // The tool uninstall blocks until it is finished, so it runs as a background
                      // task. Tool, options and completion are captured by value because the
                      // references end when this callback returns. The stop token is not used: a
                      // started run goes on to its end.
                      runs.start([this, tool, options, done](const std::stop_token&) {
                        done(toolExecutor->uninstall(tool, options));
                      });
                    },
                .reveal = [](const std::string&) {}},
    };
  }

  // A fake npm that logs its arguments and, asked to uninstall, removes `package`; answers the
  // log's path.
  std::string npmRemoving(const std::string& package) {
    const std::string log = machine / "npm.log";
    // The script logs its arguments before acting, so a call can be checked even if it removes
    // nothing. Both paths stand in single quotes, which copes with spaces but not with a quote in
    // a path. The final "exit 0" is needed because the test on the first argument is false for
    // other commands and would otherwise become the script's status.
    machine.writeFile("bin/npm", "#!/bin/sh\necho \"$@\" >> '" + log +
                                     "'\n[ \"$1\" = uninstall ] && rm -rf '" + package +
                                     "'\nexit 0\n");
    ::chmod(npm.c_str(), 0755);
    // Callers that only need the removal may ignore the path.
    return log;
  }

  // The command-line sheet for `tool` once the software service lists it; null when it does not
  // open.
  CliUninstallSheetModel* openToolSheet(const CliTool& tool) {
    installTools({tool});
    bool listed = false;
    // The request below names the tool by its id alone, so the service must have listed it first;
    // the callback marks that moment.
    service().refreshCLI(true, [&listed] { listed = true; });
    if (!pumpUntil([&] { return listed; })) {
      return nullptr;
    }
    // The services go in before the request, since the sheet it opens works through them.
    model().setSheetServices(sheetServices());
    model().requestCliUninstall(QString::fromStdString(tool.id));
    return model().cliSheet();
  }

  // Confirms and runs the sheet; whether it reached its done view.
  bool confirmAndRun(CliUninstallSheetModel& sheet) {
    // The order matters: ask for confirmation, confirm, then run. A refused confirmation ends here
    // with false and nothing is run.
    sheet.requestConfirm();
    if (!sheet.confirm()) {
      return false;
    }
    sheet.run();
    // The tool run ends on a background thread, so the done view appears only through pumping.
    return pumpUntil([&] { return sheet.phase() == CliUninstallSheetModel::Done; });
  }

  [[nodiscard]] std::string trash() const { return context.userTrashFolder(); }
  // In the freedesktop layout the trashed files and their info files lie in sibling folders, hence
  // the step to the parent. For "opencode" this gives "info/opencode.trashinfo".
  [[nodiscard]] std::string trashInfo(const std::string& name) const {
    return std::filesystem::path(trash()).parent_path() / "info" / (name + ".trashinfo");
  }
  static void dropClosedSheets() {
    // Qt holds back objects released with deleteLater() until an event loop handles them. No loop
    // runs here, so their deletion is sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  TemporaryDirectory machine = TemporaryDirectory::withoutProductName("uninstall-sheet-");
  // Declared above the executors, which hold its address, so it is destroyed after them. The same
  // goes for the notification center.
  ResourceMutationCoordinator leases;
  NotificationCenter notifications;
  std::unique_ptr<UninstallExecutor> appExecutor;
  std::unique_ptr<CliUninstallExecutor> toolExecutor;
  // Initialised from the machine folder, which therefore has to be declared earlier.
  std::string npm = machine / "bin/npm";
  // Declared last: a tool run still under way ends before the executors go.
  BackgroundTasks runs;
};

TEST_F(UninstallSheetEndToEndTests, AnApplicationAndItsDataGoToTheTrashFromTheSoftwarePage) {
  const std::string bundle = machine.makeFolder("home/Applications/Foo.app/Contents");
  // The identifier written here is also the name of the cache and support folders below; that
  // match is what ties them to the application.
  const Result<std::string> plist =
      PropertyList::serialize(PropertyValue(PropertyValue::Dictionary{
                                  {"CFBundleIdentifier", std::string("com.example.foo")},
                                  {"CFBundleName", std::string("Foo")}}),
                              PropertyList::Format::xml);
  ASSERT_TRUE(plist.hasValue());
  machine.writeFile("home/Applications/Foo.app/Contents/Info.plist", *plist);
  const std::string appPath = machine / "home/Applications/Foo.app";
  const std::string cache = machine.makeFolder("home/Library/Caches/com.example.foo");
  machine.writeFile("home/Library/Caches/com.example.foo/blob", "cached");
  const std::string support =
      machine.makeFolder("home/Library/Application Support/com.example.foo");
  machine.writeFile("home/Library/Application Support/com.example.foo/state", "state");

  // Loading through the inventory takes the identifier from the property list on disk instead of
  // from a hand-filled record.
  std::optional<InstalledApp> loaded = AppInventory::loadApp(
      appPath, true, 10, [] { return false; }, context);
  ASSERT_TRUE(loaded.has_value());
  // The page finds the application by its path, so it has to be published before the request.
  publish({*loaded});
  model().setSheetServices(sheetServices());
  model().requestUninstall(QString::fromStdString(appPath));
  UninstallSheetModel* sheet = model().appSheet();
  ASSERT_NE(sheet, nullptr);

  // Starting the sheet looks for residual data; the preview phase means that the list is ready.
  sheet->start();
  ASSERT_TRUE(pumpUntil([&] { return sheet->phase() == UninstallSheetModel::Preview; }));
  std::vector<std::string> paths;
  for (const ResidualItem& item : sheet->items()) {
    paths.push_back(item.path);
    EXPECT_TRUE(item.isSelected) << item.path;
  }
  // The whole list is compared, so this fixes the order, bundle first, and also proves that
  // nothing else in the home was picked up.
  EXPECT_EQ(paths, (std::vector<std::string>{appPath, cache, support}));
  // The panel stays hidden although the helper is not registered, as this bundle lies in the
  // user's own folder.
  EXPECT_FALSE(sheet->showsHelperPanel());

  sheet->requestConfirm();
  sheet->confirmMove();
  ASSERT_TRUE(pumpUntil([&] { return sheet->phase() == UninstallSheetModel::Done; }));
  ASSERT_TRUE(sheet->result().has_value());
  // Comparing with an empty list, rather than asking whether it is empty, prints the error texts
  // when the test fails.
  EXPECT_EQ(sheet->result()->errors, std::vector<std::string>{});
  EXPECT_EQ(sheet->outcome(), UninstallSheetModel::Complete);
  EXPECT_EQ(sheet->bundleTone(), CVTone::Tone::Success);
  EXPECT_TRUE(sheet->keptLine().isEmpty());
  for (const std::string& moved : paths) {
    // The cache and support folders share the name "com.example.foo", so both passes look at the
    // same Trash entry and info file. That each of them left its place is shown by its own
    // original path being gone.
    const std::string name = std::filesystem::path(moved).filename();
    EXPECT_FALSE(std::filesystem::exists(moved)) << moved;
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(trash()) / name)) << name;
    // An info file that cannot be read becomes an empty text, which the two checks below then
    // report.
    const std::string info = FileSystem::readFile(trashInfo(name)).valueOr(std::string());
    EXPECT_NE(info.find("[Trash Info]"), std::string::npos) << name;
    EXPECT_NE(info.find("Path="), std::string::npos) << name;
  }

  // Finishing clears the target and leaves the application marked as cleaned in the service.
  sheet->finish();
  EXPECT_FALSE(model().targetApp().has_value());
  EXPECT_TRUE(service().isAppCleaned(*loaded));
  // The sheet pointer must not be used after this call, which may delete the object; the model
  // then answers null.
  dropClosedSheets();
  EXPECT_EQ(model().appSheet(), nullptr);
}

TEST_F(UninstallSheetEndToEndTests, AToolThatAFakeNpmInstalledIsRemovedAndItsDataStays) {
  const std::string prefix = machine.makeFolder("home/.npm-global");
  // The package sits where a global npm install puts it, under "lib/node_modules" of the prefix.
  const std::string package = machine.makeFolder("home/.npm-global/lib/node_modules/faketool");
  machine.writeFile("home/.npm-global/lib/node_modules/faketool/package.json", "{}");
  const std::string log = npmRemoving(package);
  const std::string data = machine.makeFolder("home/.config/faketool");
  machine.writeFile("home/.config/faketool/config", "x");

  // The sizes match the files written above: "{}" is two bytes and "x" is one.
  CliTool tool{.id = "npm:faketool",
               .displayName = "faketool",
               .channel = CliToolChannel::npm,
               .packageId = "faketool",
               .programPaths = {package},
               .programBytes = 2,
               .dataDirs = {{.path = data, .bytes = 1}}};
  CliUninstallSheetModel* sheet = openToolSheet(tool);
  ASSERT_NE(sheet, nullptr);

  // Without any choice by the user the program is selected and no data folder is, so data is
  // removed only when asked for.
  sheet->shown();
  EXPECT_TRUE(sheet->uninstallProgram());
  EXPECT_TRUE(sheet->selectedData().empty());
  EXPECT_EQ(sheet->commandPreview().toStdString(), "npm uninstall -g faketool");
  ASSERT_TRUE(confirmAndRun(*sheet));
  ASSERT_TRUE(sheet->result().has_value());
  EXPECT_EQ(sheet->result()->errors, std::vector<std::string>{});
  EXPECT_TRUE(sheet->result()->programUninstalled);
  EXPECT_EQ(sheet->outcome(), CliUninstallSheetModel::Succeeded);
  // The preview leaves the prefix out, but the command that runs names it. The tool record gives
  // only the package folder, and the expected prefix lies three levels above it, past
  // "lib/node_modules/faketool".
  EXPECT_NE(FileSystem::readFile(log)
                .valueOr(std::string())
                .find("uninstall -g faketool --prefix " + prefix),
            std::string::npos);
  // The fake npm did the removing, so this shows that the executor really called it with the
  // uninstall command.
  EXPECT_FALSE(std::filesystem::exists(package));
  EXPECT_TRUE(std::filesystem::exists(data)) << "unselected data stays";

  sheet->finish();
  EXPECT_FALSE(model().targetTool().has_value());
  // The service counts the tool as cleaned even though its data folder is still there.
  EXPECT_TRUE(service().isCLIToolCleaned(tool));
  dropClosedSheets();
  EXPECT_EQ(model().cliSheet(), nullptr);
}

// The data folders come from the tool inventory's own pass over the home, so the tool offers only
// folders a real machine would list; the one switched on moves to the Trash and comes back with a
// Trash client, the other stays.
TEST_F(UninstallSheetEndToEndTests, AToolsSelectedDataFolderGoesToTheTrashAndComesBack) {
  const std::string package = machine.makeFolder("home/.npm-global/lib/node_modules/opencode-ai");
  machine.writeFile("home/.npm-global/lib/node_modules/opencode-ai/package.json", "{}");
  // The log is not needed here; the script only has to remove the package.
  npmRemoving(package);
  const std::string sessions = machine.makeFolder("home/.local/share/opencode");
  machine.writeFile("home/.local/share/opencode/storage/session.json", "{\"id\":1}");
  const std::string settings = machine.makeFolder("home/.config/opencode");
  machine.writeFile("home/.config/opencode/opencode.json", "{}");

  CliToolInventory::ToolMap listed;
  // No data folders are filled in by hand, so those on the finished tool can only come from the
  // pass over the home below.
  CliToolInventory::MutableTool listing;
  listing.id = "npm:opencode-ai";
  listing.displayName = "opencode";
  listing.channel = CliToolChannel::npm;
  listing.packageId = "opencode-ai";
  listing.bins = {"opencode"};
  listing.programPaths = {package};
  listing.programBytes = 2;
  listed.emplace(listing.id, listing);
  CliToolInventory::attachDataDirs(listed, true, context.homeDirectory);
  const CliTool tool = listed.at("npm:opencode-ai");
  // Fatal because the next lines index both folders. Their order is fixed too: the shared data
  // folder comes before the settings.
  ASSERT_EQ(tool.dataDirs.size(), 2U);
  EXPECT_EQ(tool.dataDirs[0].path, sessions);
  EXPECT_EQ(tool.dataDirs[1].path, settings);
  CliUninstallSheetModel* sheet = openToolSheet(tool);
  ASSERT_NE(sheet, nullptr);

  sheet->shown();
  // Selected by path, after the sheet is shown and before it is confirmed.
  sheet->setDataSelected(QString::fromStdString(sessions), true);
  ASSERT_TRUE(confirmAndRun(*sheet));
  ASSERT_TRUE(sheet->result().has_value());
  EXPECT_EQ(sheet->result()->errors, std::vector<std::string>{});
  // The result names the original path, not the place in the Trash, and lists only the selected
  // folder.
  EXPECT_EQ(sheet->result()->trashedPaths, std::vector<std::string>{sessions});
  EXPECT_EQ(sheet->outcome(), CliUninstallSheetModel::Succeeded);
  EXPECT_FALSE(std::filesystem::exists(package));
  EXPECT_FALSE(std::filesystem::exists(sessions));
  EXPECT_TRUE(std::filesystem::exists(settings)) << "unselected data stays";
  const std::string info = FileSystem::readFile(trashInfo("opencode")).valueOr(std::string());
  EXPECT_NE(info.find("[Trash Info]"), std::string::npos) << info;
  // The closing newline makes the whole path match, so a longer path that merely starts the same
  // would fail. The plain comparison holds as long as the temporary path has no characters that
  // the Trash format escapes.
  EXPECT_NE(info.find("Path=" + sessions + "\n"), std::string::npos) << info;

  // The restore is checked only where a Trash client is installed; elsewhere the checks above
  // stand alone.
  if (hasTrashClient()) {
    // The client starts in the folder that held the data and offers what was trashed from there.
    // The input "0" picks the first entry, and the newline confirms it.
    const std::string restore = runTrashClient(
        "trash-restore", std::filesystem::path(sessions).parent_path(), context, "UTC", "0\n");
    // The file's content is compared, so the folder must come back with what was inside it. The
    // client's output is shown on failure.
    EXPECT_EQ(FileSystem::readFile(sessions + "/storage/session.json")
                  .valueOr(std::string("<not restored>")),
              "{\"id\":1}")
        << restore;
    // A completed restore also takes the info file away, so the Trash keeps no entry without its
    // data.
    EXPECT_FALSE(std::filesystem::exists(trashInfo("opencode")));
  }
  sheet->finish();
  dropClosedSheets();
}

}  // namespace
}  // namespace corvane::testing
