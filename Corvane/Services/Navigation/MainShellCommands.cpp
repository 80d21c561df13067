/*
 * Builds the window menu's command table from a small state value and runs commands by identifier.
 * `perform` builds the same table again for the state it is given, so what a menu shows as
 * disabled is also refused when it arrives through a shortcut. An accepted command first opens the
 * main window if its entry says so, then changes the navigator, posts a notification or calls a
 * function of the environment. Nothing is remembered between calls except that environment.
 */
#include "Services/Navigation/MainShellCommands.hpp"

#include <algorithm>

#include "Foundation/Localization/L10n.hpp"

namespace corvane {

MainShellCommands::MainShellCommands(Environment environment)
    : environment_(std::move(environment)) {}

std::vector<ShellCommand> MainShellCommands::commands(const ShellCommandState& state) {
  // While the guide is shown, only About, Quit, the guide itself and the web site stay enabled.
  const bool free = !state.guidePresented;
  std::vector<ShellCommand> table = {
      {.id = "about", .menu = ShellMenu::application, .title = L10n::string("menu.about")},
      {.id = "settings",
       .menu = ShellMenu::application,
       .title = L10n::string("menu.settings"),
       .shortcut = "Ctrl+,",
       .enabled = free,
       .windowFirst = true},
      // The platform's own Quit item, which the application menu keeps.
      {.id = "quit",
       .menu = ShellMenu::application,
       .title = L10n::string("menu.quit"),
       .shortcut = "Ctrl+Q"},
      {.id = "palette",
       .menu = ShellMenu::navigation,
       .title = L10n::string("menu.command_palette"),
       .shortcut = "Ctrl+K",
       .enabled = free,
       .windowFirst = true},
      {.id = "refresh",
       .menu = ShellMenu::navigation,
       .title = L10n::string("menu.refresh_page"),
       .shortcut = "Ctrl+R",
       .alternateShortcut = "F5",
       .enabled = free,
       .windowFirst = true},
      {.id = "search",
       .menu = ShellMenu::navigation,
       .title = L10n::string("menu.focus_search"),
       .shortcut = "Ctrl+F",
       .enabled = free,
       .windowFirst = true},
      {.id = "vavavo",
       .menu = ShellMenu::navigation,
       .title = L10n::string("menu.toggle_vavavo"),
       .shortcut = "Ctrl+Shift+M",
       .enabled = free,
       .windowFirst = true},
      {.id = "statusPanel",
       .menu = ShellMenu::navigation,
       .title = L10n::string("menu.status_panel"),
       .enabled = free},
  };
  // Identifier, title and shortcut come from the same `pageOrder` element, so reordering that
  // array moves the shortcuts too. Index 3 is the disk map: "page.diskMap" with Ctrl+4. Only the
  // first page gets a separator, which sets the group off from the commands above.
  for (std::size_t index = 0; index < pageOrder.size(); ++index) {
    const AppRoute route = pageOrder[index];
    table.push_back({.id = "page." + std::string(rawValue(route)),
                     .menu = ShellMenu::navigation,
                     .title = title(route),
                     .shortcut = "Ctrl+" + std::to_string(index + 1),
                     .enabled = free,
                     .separatorBefore = index == 0});
  }
  // Stepping through the tabs needs the monitor page to be the current route, besides the guide
  // being closed.
  const bool onMonitor = free && state.route == AppRoute::monitor;
  table.push_back({.id = "monitor.previous",
                   .menu = ShellMenu::navigation,
                   .title = L10n::string("menu.monitor_prev"),
                   .shortcut = "Ctrl+[",
                   .enabled = onMonitor,
                   .windowFirst = true,
                   .separatorBefore = true});
  table.push_back({.id = "monitor.next",
                   .menu = ShellMenu::navigation,
                   .title = L10n::string("menu.monitor_next"),
                   .shortcut = "Ctrl+]",
                   .enabled = onMonitor,
                   .windowFirst = true});
  table.push_back({.id = "guide",
                   .menu = ShellMenu::help,
                   .title = L10n::string("guide.menu"),
                   .windowFirst = true});
  // With an empty address the entry is absent rather than disabled, so `perform` then treats
  // "website" as an unknown identifier.
  if (!state.websiteURL.empty()) {
    table.push_back(
        {.id = "website", .menu = ShellMenu::help, .title = L10n::string("settings.website")});
  }
  return table;
}

std::string MainShellCommands::navigationMenuTitle(AppLanguage language) {
  return language == AppLanguage::english ? "Navigate" : "导航";
}

bool MainShellCommands::perform(std::string_view id, const ShellCommandState& state,
                                CommandTrigger trigger) {
  // `id` is matched against the freshly built table, so a new command needs both an entry there
  // and a branch below. An entry without a branch would do nothing and still return true.
  const std::vector<ShellCommand> table = commands(state);
  const auto command =
      std::find_if(table.begin(), table.end(), [id](const auto& entry) { return entry.id == id; });
  if (command == table.end() || !command->enabled) {
    return false;
  }
  // Comes before the action, so that the notifications and route changes below are issued after
  // the request to open the window.
  if (command->windowFirst) {
    environment_.openMainWindow();
  }
  AppNavigator& navigator = *environment_.navigator;
  if (id == "about") {
    environment_.showAbout();
  } else if (id == "quit") {
    environment_.quit();
  } else if (id == "settings") {
    navigator.setRoute(AppRoute::settings);
  } else if (id == "palette") {
    post(openCommandPaletteNotification);
  } else if (id == "refresh") {
    post(refreshCurrentRouteNotification);
  } else if (id == "search") {
    if (navigator.route() != AppRoute::software) {
      navigator.setRoute(AppRoute::software);
    }
    // The software page must be shown before it is asked to focus its field.
    environment_.mainQueue->post([notifications = environment_.notifications] {
      // The closure holds a copy of the notification center's pointer instead of `this`, so the
      // queued call doesn't depend on this object still existing, only on the center.
      notifications->post(std::string(focusSearchNotification));
    });
  } else if (id == "vavavo") {
    navigator.setAssistantPanelOpen(!navigator.assistantPanelOpen());
  } else if (id == "statusPanel") {
    environment_.toggleStatusPanel(trigger);
  } else if (id.starts_with("page.")) {
    // Dereferenced without a check because the identifier was found in the table, where page
    // entries are made from raw values of routes. Dropping the five characters of "page." turns
    // "page.diskMap" into "diskMap", which maps back to its route.
    navigator.setRoute(*fromRaw<AppRoute>(id.substr(5)));
  } else if (id == "monitor.previous") {
    stepMonitorTab(-1);
  } else if (id == "monitor.next") {
    stepMonitorTab(1);
  } else if (id == "guide") {
    environment_.replayGuide();
  } else if (id == "website") {
    environment_.openURL(state.websiteURL);
  }
  return true;
}

// Public and without the enabled check of `perform`: a direct caller moves the tab whatever the
// route is or whether the guide is shown.
void MainShellCommands::stepMonitorTab(int delta) {
  AppNavigator& navigator = *environment_.navigator;
  navigator.setMonitorTab(steppedMonitorTab(navigator.monitorTab(), delta));
}

void MainShellCommands::post(std::string_view name) {
  environment_.notifications->post(std::string(name));
}

}  // namespace corvane
