// The commands of the window menu: About and Settings, the navigation menu (palette, refresh,
// search, chat, the status panel, the seven pages, the monitor tabs) and the Help items, with their
// titles, shortcuts and enabled states, and what each does. Shortcuts written with the Command key
// use Ctrl. Plain C++; the window menu and the keyboard shortcuts are built from `commands()`.
//
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <PlatformKit/MainQueue.hpp>
#include <PlatformKit/NotificationCenter.hpp>

#include "Foundation/Localization/AppLanguage.hpp"
#include "Services/Navigation/AppNavigator.hpp"
#include "Services/Navigation/CommandTrigger.hpp"

namespace corvane {

// The three notifications of the commands, posted with no object and no user information.
inline constexpr std::string_view openCommandPaletteNotification = "Corvane.OpenCommandPalette";
inline constexpr std::string_view refreshCurrentRouteNotification = "Corvane.RefreshCurrentRoute";
inline constexpr std::string_view focusSearchNotification = "Corvane.FocusSearch";

enum class ShellMenu { application, navigation, help };

struct ShellCommand {
  // Stable identifier: "about", "settings", "quit", "palette", "refresh", "search", "vavavo",
  // "statusPanel", "page.<route>", "monitor.previous", "monitor.next", "guide", "website".
  std::string id;
  ShellMenu menu = ShellMenu::application;
  // Localized title.
  std::string title;
  // A key sequence in Qt's portable form ("Ctrl+K", "Ctrl+Shift+M"); empty for none.
  std::string shortcut;
  // A second sequence for the same command, the desktop's usual key for it ("F5"); empty for none.
  // Not shown in the menu.
  std::string alternateShortcut;
  bool enabled = true;
  // The action first brings the main window forward (reopening it when closed).
  bool windowFirst = false;
  // A separator stands before the command in its menu.
  bool separatorBefore = false;
  bool operator==(const ShellCommand&) const = default;
};

// What the enabled states and the table depend on.
struct ShellCommandState {
  // The first-run guide is on screen.
  bool guidePresented = false;
  AppRoute route = AppRoute::diagnostic;
  // The product web site's address; the web-site command is left out while it is empty.
  std::string websiteURL;
};

class MainShellCommands {
 public:
  struct Environment {
    AppNavigator* navigator = nullptr;
    NotificationCenter* notifications = nullptr;
    MainQueue* mainQueue = nullptr;
    // Brings the main window forward, reopening it when closed.
    std::function<void()> openMainWindow;
    std::function<void()> showAbout;
    std::function<void()> replayGuide;
    std::function<void(const std::string& url)> openURL;
    // Asks the application to quit (it waits for the monitor history's last record).
    std::function<void()> quit;
    // Opens the status panel (the tray item's panel) from the window, or closes it when shown.
    std::function<void(CommandTrigger)> toggleStatusPanel;
  };

  // Every member of `environment` is set and outlives the commands.
  explicit MainShellCommands(Environment environment);

  // The command table in menu order: About, Settings and Quit, the navigation menu, the Help
  // items.
  [[nodiscard]] static std::vector<ShellCommand> commands(const ShellCommandState& state);
  // "Navigate" in English, otherwise "导航".
  [[nodiscard]] static std::string navigationMenuTitle(AppLanguage language);

  // Runs the command `id` as the table says, chosen as `trigger` says; false, doing nothing, when
  // it is unknown or disabled in `state`.
  bool perform(std::string_view id, const ShellCommandState& state,
               CommandTrigger trigger = CommandTrigger::keyboard);

  // Moves the navigator's monitor tab by `delta` places, wrapping; the route stays.
  void stepMonitorTab(int delta);

 private:
  void post(std::string_view name);

  Environment environment_;
};

}  // namespace corvane
