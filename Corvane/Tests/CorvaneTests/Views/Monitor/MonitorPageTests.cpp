// The monitor page's C++ side: the process menu's items for bundles, desktop entries and plain
// processes, what its items hand on, the owner map of the command-line tools, the page model's
// interval, owners and process focus.
#include <gtest/gtest.h>

#include <PlatformKit/UserDefaults.hpp>

#include "Services/Navigation/AppNavigator.hpp"
#include "Views/Components/MonitorProcessMenu.hpp"
#include "Views/Monitor/MonitorPageModel.hpp"
#include "Views/Monitor/MonitorProcessActions.hpp"

namespace corvane {
namespace {

using Item = MonitorProcessMenu::Item;

// Builds the application record that the fixture's lookup returns. Only pid 100 gets a name; for
// the others it stays empty, which the software test needs to see the row's own name used for pid
// 300.
RunningApplication application(std::int32_t pid, std::optional<std::string> bundlePath,
                               std::optional<std::string> identifier = std::nullopt) {
  RunningApplication made;
  made.processIdentifier = pid;
  made.bundlePath = std::move(bundlePath);
  made.bundleIdentifier = std::move(identifier);
  made.localizedName = pid == 100 ? "Editor" : "";
  return made;
}

// pid 100: an application bundle that may be quit; 200: a listed desktop application that may
// be quit; 250: a desktop entry hidden from menus; 300: a bundle the quit rules refuse; others:
// plain processes.
MonitorProcessMenu::Context fixtureContext(std::vector<std::int32_t>* lookups = nullptr) {
  // The pointer is captured by value, so the vector it points to must outlive the context. With
  // the default null pointer nothing is recorded.
  return {.application = [lookups](std::int32_t pid) -> std::optional<RunningApplication> {
            if (lookups != nullptr) {
              lookups->push_back(pid);
            }
            switch (pid) {
              case 100:
                return application(100, "/opt/Editor.app", "org.example.Editor");
              case 200: {
                RunningApplication viewer =
                    application(200, "/usr/share/applications/org.example.Viewer.desktop",
                                "org.example.Viewer");
                // For a desktop application bundlePath holds the .desktop file. The program file
                // is kept separately, and it is the one that reveal hands on.
                viewer.executablePath = "/usr/bin/viewer";
                return viewer;
              }
              case 250: {
                RunningApplication helper =
                    application(250, "/usr/share/applications/helper.desktop", "helper");
                helper.executablePath = "/usr/libexec/helper";
                // The accessory policy stands for an entry hidden from menus. Such a process gets
                // no reveal, software or quit item and looks like a plain process in the menu.
                helper.activationPolicy = RunningApplication::ActivationPolicy::accessory;
                return helper;
              }
              case 300:
                // Has neither an identifier nor a place in isSafeToQuit, so its menu lacks quit
                // and a software request for it can go by path alone.
                return application(300, "/opt/Daemon.app");
              default:
                return std::nullopt;
            }
          },
          .isSafeToQuit = [](std::int64_t pid) { return pid == 100 || pid == 200; }};
}

TEST(MonitorProcessMenuTests, TheItemsFollowTheProcess) {
  std::vector<std::int32_t> lookups;
  const MonitorProcessMenu::Context context = fixtureContext(&lookups);
  // Without a pid there is just the name to copy. With one, the divider and copyPID are present
  // even when no application is found, as for 412. 1 << 33 is 8'589'934'592, which does not fit
  // the 32-bit lookup; cut down to 32 bits it would become 0 and name another process.
  const struct {
    std::optional<std::int64_t> pid;
    std::vector<Item> expected;
  } cases[] = {
      {std::nullopt, {Item::copyName}},
      {100, {Item::reveal, Item::software, Item::quit, Item::divider, Item::copyPID}},
      {200, {Item::reveal, Item::software, Item::quit, Item::divider, Item::copyPID}},
      {250, {Item::divider, Item::copyPID}},
      {300, {Item::reveal, Item::software, Item::divider, Item::copyPID}},
      {412, {Item::divider, Item::copyPID}},
      {std::int64_t{1} << 33, {Item::divider, Item::copyPID}},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(MonitorProcessMenu::items(test.pid, context), test.expected) << test.pid.value_or(-1);
  }
  // Compares the whole list, so it also shows that items() looks up a pid once and that a row
  // without a pid causes no lookup.
  EXPECT_EQ(lookups, (std::vector<std::int32_t>{100, 200, 250, 300, 412}))
      << "an identifier beyond 32 bits is never looked up";
}

TEST(MonitorProcessMenuTests, TheQuitRequestAndTheCopiedText) {
  const TovikAction action = MonitorProcessMenu::quitAction(412, "worker");
  EXPECT_EQ(action.kind, TovikAction::Kind::quitProcess);
  EXPECT_EQ(action.title, "worker");
  EXPECT_EQ(action.detail, "PID 412");
  EXPECT_EQ(action.processPID, 412);
  // A quit request identifies its target by the pid alone; the fields for applications, bundles
  // and metrics have to stay unset.
  EXPECT_FALSE(action.appName || action.bundleID || action.appPath || action.processName ||
               action.metric);
  EXPECT_TRUE(UUID::fromString(action.id).has_value());
  // Two requests for the same process get different ids, so they can be told apart.
  EXPECT_NE(MonitorProcessMenu::quitAction(412, "worker").id, action.id);
  EXPECT_EQ(MonitorProcessMenu::copyPIDText("worker", 412), "worker (PID 412)");
}

TEST(MonitorProcessMenuTests, RevealAndSoftwareGoToTheBundleOrTheDesktopApplication) {
  // The menu title below is compared with literal English text, so the language is set in the
  // shared defaults and removed again at the end.
  EXPECT_TRUE(UserDefaults::standard().set("app.language", "en").hasValue());
  AppNavigator navigator;
  std::vector<std::string> revealed;
  // Reveal requests are collected in a list instead of opening a file manager. The callback holds
  // a reference to revealed, which is declared first and so outlives actions.
  MonitorProcessActions actions(fixtureContext(), navigator,
                                [&](const std::string& path) { revealed.push_back(path); });
  const QVariantList menu = actions.menu(100);
  // The five entries are reveal, software, quit, divider and copyPID, which puts the divider at
  // index 3. The test stops on another size because the indexing below depends on it.
  ASSERT_EQ(menu.size(), 5);
  EXPECT_EQ(menu[0].toMap()["title"].toString(), QStringLiteral("Show in Files"));
  EXPECT_EQ(menu[0].toMap()["symbol"].toString(), QStringLiteral("folder"));
  EXPECT_EQ(menu[3].toMap()["item"].toString(), QStringLiteral("divider"));
  // An invalid QVariant is how a row without a pid arrives here; it leads to the same menu as
  // std::nullopt.
  EXPECT_EQ(actions.menu(QVariant()).at(0).toMap()["item"].toString(), QStringLiteral("copyName"));

  actions.trigger(QStringLiteral("reveal"), 100, QStringLiteral("editor-bin"));
  actions.trigger(QStringLiteral("reveal"), 200, QStringLiteral("viewer"));
  // Triggering reveal for the hidden entry must do nothing, even though the menu does not offer
  // it. Three triggers therefore leave two paths.
  actions.trigger(QStringLiteral("reveal"), 250, QStringLiteral("helper"));
  EXPECT_EQ(revealed, (std::vector<std::string>{"/opt/Editor.app", "/usr/bin/viewer"}))
      << "a desktop application shows its program file";
  actions.trigger(QStringLiteral("software"), 200, QStringLiteral("viewer"));
  // The request is taken from the navigator before the next trigger, so that the second check sees
  // the one for pid 300.
  const auto viewer = navigator.consumeSoftwareFocus();
  ASSERT_TRUE(viewer);
  EXPECT_EQ(viewer->bundleID, "org.example.Viewer") << "found by its desktop file id";
  actions.trigger(QStringLiteral("software"), 300, QStringLiteral("daemon"));
  const auto focus = navigator.consumeSoftwareFocus();
  ASSERT_TRUE(focus);
  EXPECT_EQ(focus->path, "/opt/Daemon.app");
  EXPECT_EQ(focus->bundleID, std::nullopt);
  // The application's name is empty for pid 300, so the name passed to trigger is used.
  EXPECT_EQ(focus->name, "daemon") << "the row's name when the application has none";
  EXPECT_EQ(MonitorProcessActions::copyPIDText(QStringLiteral("worker"), 412),
            QStringLiteral("worker (PID 412)"));
  (void)UserDefaults::standard().remove("app.language");
}

CliTool tool(std::string name, std::vector<std::string> paths) {
  CliTool made;
  made.displayName = std::move(name);
  made.programPaths = std::move(paths);
  return made;
}

TEST(MonitorPageModelTests, TheOwnerMapKeepsTheFirstToolForAPath) {
  // The first and third tool both list /usr/local/bin/claude, and the earlier one keeps it; the
  // third still gets its other path. A tool without paths adds no entry.
  const auto owners = MonitorPageModel::ownerMap(
      {tool("Claude Code", {"/usr/local/bin/claude", "/opt/claude/bin/claude"}), tool("Empty", {}),
       tool("Other", {"/usr/local/bin/claude", "/usr/bin/other"})});
  EXPECT_EQ(owners, (std::map<std::string, std::string>{{"/opt/claude/bin/claude", "Claude Code"},
                                                        {"/usr/bin/other", "Other"},
                                                        {"/usr/local/bin/claude", "Claude Code"}}));
  EXPECT_TRUE(MonitorPageModel::ownerMap({}).empty());
}

// A page model over fake services and a navigator of its own.
class MonitorPageModelFixture : public ::testing::Test {
 protected:
  // The callbacks capture the fixture and the model is given pointers to its signals and
  // navigator. The model must therefore be gone before the fixture, which holds because the tests
  // keep it in a local variable.
  std::unique_ptr<MonitorPageModel> makeModel() {
    return std::make_unique<MonitorPageModel>(
        MonitorPageModel::Source{.refreshInterval = [this] { return interval; },
                                 .setRefreshInterval =
                                     [this](int seconds) {
                                       // Stands in for the service: seconds below 1 become 1, and
                                       // a signal goes out only when the value really changes. The
                                       // new value is stored before the signal, so a listener that
                                       // reads the interval back gets it.
                                       const int clamped = std::max(seconds, 1);
                                       if (clamped != interval) {
                                         interval = clamped;
                                         intervalChanged.emit(clamped);
                                       }
                                     },
                                 .refreshIntervalChanged = &intervalChanged,
                                 .cliTools = [this] { return tools; },
                                 .softwareChanged = &softwareChanged,
                                 .replaceOwners =
                                     [this](const std::map<std::string, std::string>& owners) {
                                       // Keeps a copy of each map handed over, so the tests can
                                       // count the publications as well as read them.
                                       published.push_back(owners);
                                     },
                                 .navigator = &navigator});
  }

  int interval = 2;
  Signal<int> intervalChanged;
  std::vector<CliTool> tools = {tool("Tool", {"/usr/bin/tool"})};
  Signal<SoftwareService::Property> softwareChanged;
  std::vector<std::map<std::string, std::string>> published;
  AppNavigator navigator;
};

TEST_F(MonitorPageModelFixture, OwnersArePublishedAtOnceAndOnEachToolChange) {
  auto model = makeModel();
  // Creating the model publishes the owners once, without waiting for a signal.
  ASSERT_EQ(published.size(), 1U);
  EXPECT_EQ(published[0].at("/usr/bin/tool"), "Tool");
  softwareChanged.emit(SoftwareService::Property::apps);
  EXPECT_EQ(published.size(), 1U) << "only a change of the tools counts";
  // Emptying the list has no effect by itself; the model reads the tools again when the cliTools
  // signal arrives.
  tools.clear();
  softwareChanged.emit(SoftwareService::Property::cliTools);
  ASSERT_EQ(published.size(), 2U);
  EXPECT_TRUE(published[1].empty()) << "an empty tool list empties the registry";
  // The signal outlives the model here, so the emit below shows that the model's connection ended
  // with it.
  model.reset();
  softwareChanged.emit(SoftwareService::Property::cliTools);
  EXPECT_EQ(published.size(), 2U) << "not after the page went";
}

TEST_F(MonitorPageModelFixture, TheIntervalIsTheServicesAndTheFocusGoesWithThePage) {
  // The focus is set before the page model exists, because creating the model must leave it in
  // place for the page to use.
  navigator.setMonitorFocusPID(412);
  navigator.setMonitorFocusName("worker");
  auto model = makeModel();
  EXPECT_EQ(model->refreshInterval(), 2) << "an interval of 2 s is shown as it is";
  int announced = 0;
  // The lambda refers to a local counter. Resetting the model below ends the connection while the
  // counter still exists.
  QObject::connect(model.get(), &MonitorPageModel::refreshIntervalChanged,
                   [&announced] { ++announced; });
  model->setRefreshInterval(5);
  EXPECT_EQ(model->refreshInterval(), 5);
  // The fake service sends no signal for an unchanged value, and the model must not announce one
  // by itself.
  model->setRefreshInterval(5);
  EXPECT_EQ(announced, 1) << "the same choice again changes nothing";
  EXPECT_EQ(navigator.monitorFocusPID(), 412);
  // Destroying the model clears both the pid and the name, so an old focus does not reach the next
  // page.
  model.reset();
  EXPECT_EQ(navigator.monitorFocusPID(), std::nullopt);
  EXPECT_EQ(navigator.monitorFocusName(), std::nullopt);
}

}  // namespace
}  // namespace corvane
