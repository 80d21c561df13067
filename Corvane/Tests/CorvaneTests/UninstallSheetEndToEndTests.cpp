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
#include <CleanupKit/CliTools/CliUninstallExecutor.hpp>
#include <CleanupKit/Detail/BackgroundTasks.hpp>
#include <CleanupKit/Uninstall/UninstallExecutor.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/PropertyList.hpp>
#include <PlatformKit/PropertyValue.hpp>

#include "SoftwarePageFixture.hpp"

namespace corvane::testing {
namespace {

// Drives the software page's sheet models down to executors that work on a temporary home, then
// checks both the models and the disk. Each test lays out its files, gives the page an app or a
// tool, installs the callbacks that sheetServices() builds around the two executors, and then
// requests a sheet. The sheets finish their work later, so the tests pump events until the phase
// they need is reached. The guard made here answers idle to both of its questions, so AI tools
// running on the host have no say in the outcome.
AIToolCleanupGuard quietGuard() {
  return AIToolCleanupGuard([](AITool) { return AIToolCleanupActivity::idle; },
                            [](const std::string&) { return AIToolCleanupActivity::idle; });
}

class UninstallSheetEndToEndTests : public SoftwarePageFixture {
 protected:
  // Replaces the context before a test body runs, because sheetServices() and trash() read it
  // later. The home and system roots both lie inside the temporary directory.
  UninstallSheetEndToEndTests() {
    context = PlatformContext::forHome(machine / "home", machine / "system");
    context.dataHome = machine / "home/.local/share";
    context.clock = clock;
    // EXPECT is used because an ASSERT macro returns from its function, which a constructor does
    // not allow.
    EXPECT_TRUE(FileSystem::createDirectories(context.homeDirectory, 0755).hasValue());
  }

  // Makes new executors on each call and returns callbacks that capture the fixture and look the
  // executors up when they run. The fixture must therefore outlive the sheets, and a second call
  // would swap the executors under callbacks handed out earlier.
  SoftwarePageModel::SheetServices sheetServices() {
    UninstallExecutor::Configuration configuration =
        UninstallExecutor::Configuration::live(context);
    configuration.aiToolCleanupGuard = quietGuard();
    // The coordinator and the notification center are passed by address and shared by both
    // executors. They are declared before the executors, so they are destroyed after them.
    configuration.coordinator = &leases;
    configuration.notificationCenter = &notifications;
    appExecutor = std::make_unique<UninstallExecutor>(configuration);
    CliToolEnvironment environment = CliToolEnvironment::forContext(context);
    // This `which` prints nothing and fails, so a lookup through it cannot find a program
    // installed on the host.
    environment.whichPath = machine.writeFile("bin/which", "#!/bin/sh\nexit 1\n");
    ::chmod(environment.whichPath.c_str(), 0755);
    // Names the script that the npm test writes; the application test leaves this path without a
    // file.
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
                      // The executor returns its result directly, so the call is wrapped in a task
                      // and `done` is called from inside it. The tool, options and callback are
                      // captured by value because the task can outlast this call. The stop token
                      // is not passed on, so a stop request does not cut an uninstall short.
                      runs.start([this, tool, options, done](const std::stop_token&) {
                        done(toolExecutor->uninstall(tool, options));
                      });
                    },
                .reveal = [](const std::string&) {}},
    };
  }

  [[nodiscard]] std::string trash() const { return context.userTrashFolder(); }
  // Info files sit in a folder beside the one that holds the trashed items: "Foo.app" has its
  // record at "info/Foo.app.trashinfo" under their common parent.
  [[nodiscard]] std::string trashInfo(const std::string& name) const {
    return std::filesystem::path(trash()).parent_path() / "info" / (name + ".trashinfo");
  }
  // Delivers pending deleteLater() requests at once; the null receiver means for whichever objects
  // have one. Without it a closed sheet could still exist when a test checks that it is gone.
  static void dropClosedSheets() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Declared before the other members here, so the files outlast the executors and the tasks that
  // use them.
  TemporaryDirectory machine = TemporaryDirectory::withoutProductName("uninstall-sheet-");
  ResourceMutationCoordinator leases;
  NotificationCenter notifications;
  std::unique_ptr<UninstallExecutor> appExecutor;
  std::unique_ptr<CliUninstallExecutor> toolExecutor;
  // Built from `machine`, so it has to stay declared after it.
  std::string npm = machine / "bin/npm";
  // Declared last: a tool run still under way ends before the executors go.
  Detail::BackgroundTasks runs;
};

TEST_F(UninstallSheetEndToEndTests, AnApplicationAndItsDataGoToTheTrashFromTheSoftwarePage) {
  const std::string bundle = machine.makeFolder("home/Applications/Foo.app/Contents");
  // The identifier ties the bundle to its data: the cache and support folders below are named
  // "com.example.foo" too.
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

  std::optional<InstalledApp> loaded = AppInventory::loadApp(
      appPath, true, 10, [] { return false; }, context);
  ASSERT_TRUE(loaded.has_value());
  // requestUninstall() is given just a path, so the page must already hold the app, and the
  // services must be set before the sheet is made.
  publish({*loaded});
  model().setSheetServices(sheetServices());
  model().requestUninstall(QString::fromStdString(appPath));
  UninstallSheetModel* sheet = model().appSheet();
  ASSERT_NE(sheet, nullptr);

  sheet->start();
  ASSERT_TRUE(pumpUntil([&] { return sheet->phase() == UninstallSheetModel::Preview; }));
  std::vector<std::string> paths;
  for (const ResidualItem& item : sheet->items()) {
    paths.push_back(item.path);
    EXPECT_TRUE(item.isSelected) << item.path;
  }
  // The comparison covers order as well as content: the bundle comes first, then the cache, then
  // the support folder.
  EXPECT_EQ(paths, (std::vector<std::string>{appPath, cache, support}));
  EXPECT_FALSE(sheet->showsHelperPanel());

  sheet->requestConfirm();
  sheet->confirmMove();
  ASSERT_TRUE(pumpUntil([&] { return sheet->phase() == UninstallSheetModel::Done; }));
  ASSERT_TRUE(sheet->result().has_value());
  // Comparing with an empty list, instead of asking whether it is empty, prints the messages when
  // the check fails.
  EXPECT_EQ(sheet->result()->errors, std::vector<std::string>{});
  EXPECT_EQ(sheet->outcome(), UninstallSheetModel::Complete);
  EXPECT_EQ(sheet->bundleTone(), 1);
  EXPECT_TRUE(sheet->keptLine().isEmpty());
  for (const std::string& moved : paths) {
    const std::string name = std::filesystem::path(moved).filename();
    EXPECT_FALSE(std::filesystem::exists(moved)) << moved;
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(trash()) / name)) << name;
    // An unreadable or missing info file becomes an empty string, so the two searches below fail
    // with the item's name.
    const std::string info = FileSystem::readFile(trashInfo(name)).valueOr(std::string());
    EXPECT_NE(info.find("[Trash Info]"), std::string::npos) << name;
    EXPECT_NE(info.find("Path="), std::string::npos) << name;
  }

  // Finishing clears the target and leaves the app recorded as cleaned, but the sheet object lasts
  // until the deferred deletion below. `sheet` must not be used after that.
  sheet->finish();
  EXPECT_FALSE(model().targetApp().has_value());
  EXPECT_TRUE(service().isAppCleaned(*loaded));
  dropClosedSheets();
  EXPECT_EQ(model().appSheet(), nullptr);
}

TEST_F(UninstallSheetEndToEndTests, AToolThatAFakeNpmInstalledIsRemovedAndItsDataStays) {
  const std::string prefix = machine.makeFolder("home/.npm-global");
  const std::string package = machine.makeFolder("home/.npm-global/lib/node_modules/faketool");
  machine.writeFile("home/.npm-global/lib/node_modules/faketool/package.json", "{}");
  const std::string log = machine / "npm.log";
  // The script logs its arguments on each call and deletes the package only when the first one is
  // "uninstall". The closing exit 0 is needed because the bracket test would otherwise make other
  // calls report failure.
  machine.writeFile("bin/npm", "#!/bin/sh\necho \"$@\" >> '" + log +
                                   "'\n[ \"$1\" = uninstall ] && rm -rf '" + package +
                                   "'\nexit 0\n");
  ::chmod(npm.c_str(), 0755);
  const std::string data = machine.makeFolder("home/.config/faketool");
  machine.writeFile("home/.config/faketool/config", "x");

  // The sizes match the files written above: "{}" is 2 bytes and "x" is 1. The data folder is
  // listed apart from the program paths, which lets it be kept.
  CliTool tool{.id = "npm:faketool",
               .displayName = "faketool",
               .channel = CliToolChannel::npm,
               .packageId = "faketool",
               .programPaths = {package},
               .programBytes = 2,
               .dataDirs = {{.path = data, .bytes = 1}}};
  installTools({tool});
  bool listed = false;
  // The refresh reports back later, so the test waits for the flag before it asks for the tool by
  // its id.
  service().refreshCLI(true, [&listed] { listed = true; });
  ASSERT_TRUE(pumpUntil([&] { return listed; }));
  model().setSheetServices(sheetServices());
  model().requestCliUninstall(QStringLiteral("npm:faketool"));
  CliUninstallSheetModel* sheet = model().cliSheet();
  ASSERT_NE(sheet, nullptr);

  sheet->shown();
  EXPECT_TRUE(sheet->uninstallProgram());
  EXPECT_TRUE(sheet->selectedData().empty());
  // The preview leaves out the prefix, which the logged command further down does contain.
  EXPECT_EQ(sheet->commandPreview().toStdString(), "npm uninstall -g faketool");
  sheet->requestConfirm();
  // Confirming and running are separate steps: confirm() says whether it was accepted, and run()
  // then starts the uninstall.
  ASSERT_TRUE(sheet->confirm());
  sheet->run();
  ASSERT_TRUE(pumpUntil([&] { return sheet->phase() == CliUninstallSheetModel::Done; }));
  ASSERT_TRUE(sheet->result().has_value());
  EXPECT_EQ(sheet->result()->errors, std::vector<std::string>{});
  EXPECT_TRUE(sheet->result()->programUninstalled);
  EXPECT_EQ(sheet->outcome(), CliUninstallSheetModel::Succeeded);
  // The prefix is the folder above "lib/node_modules", so npm is pointed at the installation that
  // holds this package.
  EXPECT_NE(FileSystem::readFile(log)
                .valueOr(std::string())
                .find("uninstall -g faketool --prefix " + prefix),
            std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(package));
  EXPECT_TRUE(std::filesystem::exists(data)) << "unselected data stays";

  sheet->finish();
  EXPECT_FALSE(model().targetTool().has_value());
  EXPECT_TRUE(service().isCLIToolCleaned(tool));
  dropClosedSheets();
  EXPECT_EQ(model().cliSheet(), nullptr);
}

}  // namespace
}  // namespace corvane::testing
