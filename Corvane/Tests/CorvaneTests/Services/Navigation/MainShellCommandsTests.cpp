// The window menu's command table: titles, shortcuts and enabled states for each state of the
// guide and route, and what each command does, in order (bringing the window forward first).
#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <PlatformKit/Clock.hpp>
#include <PlatformKit/MainQueue.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/UserDefaults.hpp>

#include "App/ShellCommandEntry.hpp"
#include "Services/Navigation/MainShellCommands.hpp"

namespace corvane {
namespace {

using ::testing::ElementsAre;

// Returns a reference into the table passed in. It is valid only as long as that table, so a call
// on a temporary table may use the result only within the same expression.
const ShellCommand& find(const std::vector<ShellCommand>& table, std::string_view id) {
  const auto found =
      std::find_if(table.begin(), table.end(), [id](const auto& entry) { return entry.id == id; });
  EXPECT_NE(found, table.end()) << id;
  return *found;
}

// The callbacks and the notification observers write into one shared events list, which lets a
// test compare the order of window, notification and other actions directly.
class MainShellCommandsTests : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes before any table is built, since the expected titles are the English ones. A failure
    // here ends SetUp and the test body does not run.
    ASSERT_TRUE(UserDefaults::standard().set("app.language", "en").hasValue());
    for (const char* name :
         {"Corvane.OpenCommandPalette", "Corvane.RefreshCurrentRoute", "Corvane.FocusSearch"}) {
      observers.push_back(notifications.addObserver(name, [this](const Notification& posted) {
        // Records the route at the moment of posting, which shows whether a page switch happened
        // before the notification or after it.
        events.push_back("post " + posted.name + " on " + std::string(rawValue(navigator.route())));
      }));
    }
  }

  // The commands work on the fixture's own navigator, notification center and queue through
  // pointers, so the returned object must not outlive the fixture. Quitting, opening a URL and the
  // other outside effects only leave an entry in events.
  MainShellCommands makeCommands() {
    return MainShellCommands(
        {.navigator = &navigator,
         .notifications = &notifications,
         .mainQueue = &queue,
         .openMainWindow = [this] { events.push_back("window"); },
         .showAbout = [this] { events.push_back("about"); },
         .replayGuide = [this] { events.push_back("guide"); },
         .openURL = [this](const std::string& url) { events.push_back("open " + url); },
         .quit = [this] { events.push_back("quit"); },
         .toggleStatusPanel =
             [this](CommandTrigger trigger) {
               events.push_back(trigger == CommandTrigger::pointer ? "panel at pointer"
                                                                   : "panel at window");
             }});
  }

  // Declared before queue, whose initializer takes this clock.
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  MainQueue queue{clock};
  NotificationCenter notifications;
  AppNavigator navigator;
  std::vector<std::string> events;
  // Declared last and so destroyed first, while the navigator and the events that the observers
  // use still exist.
  std::vector<Connection> observers;
};

TEST_F(MainShellCommandsTests, TitlesShortcutsAndMenusInOrder) {
  const std::vector<ShellCommand> table = MainShellCommands::commands({});
  std::vector<std::string> rows;
  for (const ShellCommand& command : table) {
    // Joins id, title and shortcut into one text, so a row ending in a bar, such as the one for
    // about, has no shortcut.
    rows.push_back(command.id + "|" + command.title + "|" + command.shortcut);
  }
  // The page shortcuts count along the page order and not the declaration order, which gives the
  // disk map Ctrl+4 and software Ctrl+5.
  EXPECT_THAT(rows, ElementsAre("about|About Corvane|", "settings|Settings…|Ctrl+,",
                                "quit|Quit Corvane|Ctrl+Q", "palette|Command Palette…|Ctrl+K",
                                "refresh|Refresh Page|Ctrl+R", "search|Search Software|Ctrl+F",
                                "vavavo|Show or Hide Assistant|Ctrl+Shift+M",
                                "statusPanel|Status Panel|", "page.diagnostic|Health|Ctrl+1",
                                "page.cleanup|Cleanup|Ctrl+2", "page.aiTools|AI Tools|Ctrl+3",
                                "page.diskMap|Disk Map|Ctrl+4", "page.software|Software|Ctrl+5",
                                "page.monitor|Monitor|Ctrl+6", "page.settings|Settings|Ctrl+7",
                                "monitor.previous|Previous Monitor Tab|Ctrl+[",
                                "monitor.next|Next Monitor Tab|Ctrl+]", "guide|Usage Guide|"));
  EXPECT_EQ(find(table, "settings").menu, ShellMenu::application);
  EXPECT_EQ(find(table, "page.diagnostic").menu, ShellMenu::navigation);
  EXPECT_EQ(find(table, "guide").menu, ShellMenu::help);
  EXPECT_TRUE(find(table, "page.diagnostic").separatorBefore);
  EXPECT_TRUE(find(table, "monitor.previous").separatorBefore);
  EXPECT_FALSE(find(table, "page.cleanup").separatorBefore);
  // F5 refreshes as Ctrl+R does; no other command has a second key.
  for (const ShellCommand& command : table) {
    EXPECT_EQ(command.alternateShortcut, command.id == "refresh" ? "F5" : "") << command.id;
  }
}

// The QML entry must carry the same values as the command it is made from. The menu is the one
// field checked here that changes type, so one command from each of the three menus is tried.
TEST_F(MainShellCommandsTests, QmlReadsEachCommandWithItsMenuAsAnEnumeration) {
  using Menu = ShellCommandsObject::Menu;
  const std::vector<ShellCommand> table = MainShellCommands::commands({});
  const std::vector<std::pair<std::string_view, Menu>> cases{{"settings", Menu::Application},
                                                             {"page.diagnostic", Menu::Navigation},
                                                             {"guide", Menu::Help}};
  for (const auto& [id, menu] : cases) {
    // Refers into table, which is a named variable here so that the reference stays valid through
    // the checks.
    const ShellCommand& command = find(table, id);
    const ShellCommandEntry entry = ShellCommandEntry::from(command);
    EXPECT_EQ(entry.menu, menu) << id;
    EXPECT_EQ(entry.id.toStdString(), command.id);
    EXPECT_EQ(entry.title.toStdString(), command.title);
    EXPECT_EQ(entry.shortcut.toStdString(), command.shortcut);
    EXPECT_EQ(entry.separatorBefore, command.separatorBefore) << id;
  }
  EXPECT_EQ(ShellCommandEntry::from(find(table, "refresh")).alternateShortcut,
            QStringLiteral("F5"));
}

// The command is left out of the table entirely when the address is missing, not just disabled.
// When present it comes after the guide, as the last entry.
TEST_F(MainShellCommandsTests, TheWebSiteIsOfferedOnlyWithAnAddress) {
  const auto without = MainShellCommands::commands({});
  EXPECT_TRUE(std::none_of(without.begin(), without.end(),
                           [](const auto& command) { return command.id == "website"; }));
  const auto with = MainShellCommands::commands({.websiteURL = "https://example.test/corvane/"});
  EXPECT_EQ(with.back().id, "website");
  EXPECT_EQ(with.back().menu, ShellMenu::help);
  EXPECT_TRUE(with.back().enabled);
}

// The guide outranks the route: while it is shown, only the four commands in always are enabled,
// even on the monitor page.
TEST_F(MainShellCommandsTests, EnabledStatesFollowTheGuideAndTheRoute) {
  struct Case {
    bool guide;
    AppRoute route;
    std::vector<std::string> enabled;
  };
  // With an address the table has 19 commands: these 4, the 13 in navigation and the 2 that step
  // through the monitor tabs. A new command has to be added to one of these groups, or this test
  // fails.
  const std::vector<std::string> always = {"about", "quit", "guide", "website"};
  const std::vector<std::string> navigation = {
      "settings",      "palette",         "refresh",      "search",       "vavavo",
      "statusPanel",   "page.diagnostic", "page.cleanup", "page.aiTools", "page.diskMap",
      "page.software", "page.monitor",    "page.settings"};
  // Takes the first list by value because it extends and sorts it. The result is sorted so that it
  // can be compared with the sorted list of enabled ids, whatever the table's order.
  auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    std::sort(a.begin(), a.end());
    return a;
  };
  const std::vector<Case> cases = {
      {false, AppRoute::cleanup, join(always, navigation)},
      {false, AppRoute::monitor,
       join(join(always, navigation), {"monitor.previous", "monitor.next"})},
      {true, AppRoute::monitor, join(always, {})},
      {true, AppRoute::settings, join(always, {})},
  };
  for (const Case& c : cases) {
    std::vector<std::string> enabled;
    // The address is given in every case, since website would otherwise be missing from the table
    // and from the enabled ids.
    for (const ShellCommand& command : MainShellCommands::commands(
             {.guidePresented = c.guide, .route = c.route, .websiteURL = "https://e.test/"})) {
      if (command.enabled) {
        enabled.push_back(command.id);
      }
    }
    std::sort(enabled.begin(), enabled.end());
    EXPECT_EQ(enabled, c.enabled) << "guide " << c.guide << " on " << rawValue(c.route);
  }
}

// The language is an argument, so the Chinese title comes out although the stored app language is
// English.
TEST_F(MainShellCommandsTests, TheNavigationMenuIsEnglishOnlyForEnglish) {
  EXPECT_EQ(MainShellCommands::navigationMenuTitle(AppLanguage::english), "Navigate");
  EXPECT_EQ(MainShellCommands::navigationMenuTitle(AppLanguage::chinese), "导航");
}

// Two commands lead to the settings page, but only settings brings the window forward first;
// page.settings changes the route and nothing else.
TEST_F(MainShellCommandsTests, PagesByPositionAndOnlyWindowFirstCommandsBringTheWindowBack) {
  MainShellCommands commands = makeCommands();
  EXPECT_TRUE(commands.perform("page.diskMap", {}));
  EXPECT_EQ(navigator.route(), AppRoute::diskMap);
  EXPECT_EQ(find(MainShellCommands::commands({}), "page.diskMap").shortcut, "Ctrl+4");
  EXPECT_EQ(find(MainShellCommands::commands({}), "page.software").shortcut, "Ctrl+5");
  EXPECT_TRUE(commands.perform("page.settings", {}));
  EXPECT_EQ(navigator.route(), AppRoute::settings);
  EXPECT_TRUE(events.empty()) << "Ctrl+7 does not bring a closed window back";

  // Leaves the settings page first, as the route check after the command would otherwise pass
  // without any change.
  navigator.setRoute(AppRoute::cleanup);
  EXPECT_TRUE(commands.perform("settings", {}));
  EXPECT_EQ(navigator.route(), AppRoute::settings);
  EXPECT_THAT(events, ElementsAre("window"));
}

// The window comes forward and the route changes at once, while the notification is put on the
// main queue. The route recorded with it must therefore already be software.
TEST_F(MainShellCommandsTests, SearchSwitchesToSoftwareAndPostsOnTheNextTurn) {
  MainShellCommands commands = makeCommands();
  navigator.setRoute(AppRoute::cleanup);
  ASSERT_TRUE(commands.perform("search", {.route = AppRoute::cleanup}));
  EXPECT_EQ(navigator.route(), AppRoute::software);
  EXPECT_THAT(events, ElementsAre("window")) << "the notification waits for the next turn";
  // Runs the queued work by hand, standing in for the next turn of the main loop.
  queue.drain();
  EXPECT_THAT(events, ElementsAre("window", "post Corvane.FocusSearch on software"));
}

TEST_F(MainShellCommandsTests, NotificationsToggleAboutGuideWebSiteAndQuit) {
  MainShellCommands commands = makeCommands();
  const ShellCommandState state{.websiteURL = "https://example.test/corvane/"};
  // The order matters, because the expected events below are one list. The third window entry
  // belongs to vavavo, which opens the panel and posts nothing, while about, website and quit do
  // not raise the window.
  for (const char* id : {"palette", "refresh", "vavavo", "about", "guide", "website", "quit"}) {
    EXPECT_TRUE(commands.perform(id, state)) << id;
  }
  EXPECT_TRUE(navigator.assistantPanelOpen());
  // The queue is not drained in this test, so the palette and refresh notifications must be posted
  // directly within perform, unlike the one for search.
  EXPECT_THAT(events,
              ElementsAre("window", "post Corvane.OpenCommandPalette on diagnostic", "window",
                          "post Corvane.RefreshCurrentRoute on diagnostic", "window", "about",
                          "window", "guide", "open https://example.test/corvane/", "quit"));
  // The same command closes the panel again, so it toggles instead of only opening.
  ASSERT_TRUE(commands.perform("vavavo", state));
  EXPECT_FALSE(navigator.assistantPanelOpen());
}

// The panel stays where it opens: the window is not raised over it, and the way the command was
// chosen decides where it goes.
TEST_F(MainShellCommandsTests, TheStatusPanelOpensWhereTheCommandWasChosen) {
  MainShellCommands commands = makeCommands();
  // Without a trigger argument the panel is placed at the window; only an explicit pointer trigger
  // places it at the pointer.
  EXPECT_TRUE(commands.perform("statusPanel", {}));
  EXPECT_TRUE(commands.perform("statusPanel", {}, CommandTrigger::pointer));
  // While the guide is shown the command is refused before the callback runs, so events keeps just
  // two entries.
  EXPECT_FALSE(commands.perform("statusPanel", {.guidePresented = true}, CommandTrigger::pointer));
  EXPECT_THAT(events, ElementsAre("panel at window", "panel at pointer"));
  EXPECT_EQ(navigator.route(), AppRoute::diagnostic);
}

// Whether a step is allowed depends on the state passed to perform, while the step itself starts
// from the navigator's current tab. Going back from the dashboard, the first tab, wraps to
// history, and the next step returns.
TEST_F(MainShellCommandsTests, MonitorTabsStepOnlyOnTheMonitorPage) {
  MainShellCommands commands = makeCommands();
  EXPECT_FALSE(commands.perform("monitor.previous", {.route = AppRoute::cleanup}));
  EXPECT_EQ(navigator.monitorTab(), MonitorTab::dashboard);
  EXPECT_TRUE(events.empty()) << "a disabled command does nothing at all";

  navigator.setRoute(AppRoute::monitor);
  ASSERT_TRUE(commands.perform("monitor.previous", {.route = AppRoute::monitor}));
  EXPECT_EQ(navigator.monitorTab(), MonitorTab::history);
  ASSERT_TRUE(commands.perform("monitor.next", {.route = AppRoute::monitor}));
  EXPECT_EQ(navigator.monitorTab(), MonitorTab::dashboard);
  EXPECT_EQ(navigator.route(), AppRoute::monitor);
}

// The same rule that greys out the menu has to hold when a command is performed by id: perform
// returns false and changes neither the route nor the events.
TEST_F(MainShellCommandsTests, TheGuideDisablesEverythingButAboutGuideWebSiteAndQuit) {
  MainShellCommands commands = makeCommands();
  const ShellCommandState guide{.guidePresented = true, .websiteURL = "https://e.test/"};
  for (const char* id :
       {"settings", "palette", "refresh", "search", "vavavo", "statusPanel", "page.cleanup"}) {
    EXPECT_FALSE(commands.perform(id, guide)) << id;
  }
  // An id that is not in the table is refused in the same way as a disabled command, even without
  // the guide.
  EXPECT_FALSE(commands.perform("unknown", {}));
  EXPECT_EQ(navigator.route(), AppRoute::diagnostic);
  EXPECT_TRUE(events.empty());
  // Checked after the empty events list, because these two do run and leave entries of their own.
  EXPECT_TRUE(commands.perform("about", guide));
  EXPECT_TRUE(commands.perform("guide", guide));
}

}  // namespace
}  // namespace corvane
