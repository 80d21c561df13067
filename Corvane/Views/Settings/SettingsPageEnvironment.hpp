// What the settings page's general, scan permission and about groups reach outside the page:
// the stored choices, the login item, the menu bar item, the monitor and the build's addresses.
// `current()` is the application's; tests hand in their own.
#pragma once

#include <functional>
#include <string>

#include <MonitorKit/Service/MonitorSnapshot.hpp>
#include <PlatformKit/MainQueue.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/UserDefaults.hpp>

#include "Foundation/Localization/AppLanguage.hpp"
#include "Services/DesktopIntegration/LaunchAtLogin.hpp"
#include "Views/Settings/AssistantSettingsEnvironment.hpp"
#include "Views/Software/UninstallHelperAccess.hpp"

namespace corvane {

struct SettingsPageEnvironment {
  // Must outlive the page.
  UserDefaults* defaults = nullptr;
  // Where the defaults post their changes; must outlive the page.
  NotificationCenter* notifications = nullptr;
  // The language the interface takes while none is chosen.
  std::function<AppLanguage()> systemLanguage;
  std::function<LaunchAtLoginStatus()> loginStatus;
  std::function<LaunchAtLoginResult(bool enabled)> setLaunchAtLogin;
  // Installs (true) or removes the menu bar item; never writes the stored switch.
  std::function<void(bool installed)> setMenuBarInstalled;
  std::function<void()> refreshMenuBar;
  std::function<bool()> menuBarPanelShown;
  // Opens or closes the panel: under the tray icon, or from the window where the item is not in
  // a tray.
  std::function<void()> toggleMenuBarPanel;
  // Whether the desktop shows tray icons at all.
  std::function<bool()> trayAvailable;
  std::function<MonitorSnapshot()> snapshot;
  std::function<Clock::WallTime()> now;
  // Whether this build can look up the public address at all.
  bool publicAddressAvailable = false;
  std::function<void(bool enabled)> applyPublicIPLookup;
  std::string version;
  std::string supportEmail;
  // The product web site; empty when the build has none.
  std::string website;
  // The privileged helper panel's client and the queue its readings come back on (must outlive
  // the page).
  UninstallHelperAccess helper;
  MainQueue* queue = nullptr;
  // The assistant section's services; without a local model manager the page has no assistant
  // section model.
  AssistantSettingsEnvironment assistant;

  [[nodiscard]] static SettingsPageEnvironment current();
};

}  // namespace corvane
