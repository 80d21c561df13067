// The application's services behind the settings page.
#include "Views/Settings/SettingsPageEnvironment.hpp"

#include <QCoreApplication>

#include <MonitorKit/Network/PublicAddressServices.hpp>
#include <MonitorKit/Service/MonitorService.hpp>
#include <PlatformKit/Clock.hpp>

#include "Services/MenuBar/MenuBarController.hpp"
#include "Services/MenuBar/TrayStatusItem.hpp"
#include "Services/Update/AppUpdateController.hpp"

#ifndef CORVANE_SUPPORT_EMAIL
// A definition given by the build wins; this fallback lets current() compile without one.
#define CORVANE_SUPPORT_EMAIL ""
#endif

namespace corvane {

// The pointers are borrowed from shared instances and stay owned by them. The callbacks reach
// their service again at each call, so status, snapshot and time are current, while the plain
// values below are copies taken once, here.
SettingsPageEnvironment SettingsPageEnvironment::current() {
  SettingsPageEnvironment environment;
  environment.defaults = &UserDefaults::standard();
  environment.notifications = &NotificationCenter::shared();
  environment.systemLanguage = [] { return systemPreferredAppLanguage(); };
  environment.loginStatus = [] { return LaunchAtLogin::status(LaunchAtLogin::current()); };
  environment.setLaunchAtLogin = [](bool enabled) { return LaunchAtLogin::setEnabled(enabled); };
  environment.setMenuBarInstalled = [](bool installed) {
    if (installed) {
      MenuBarController::shared().install();
    } else {
      MenuBarController::shared().uninstall();
    }
  };
  environment.refreshMenuBar = [] { MenuBarController::shared().refreshFromDefaults(); };
  environment.menuBarPanelShown = [] { return MenuBarController::shared().isPanelOpen(); };
  environment.toggleMenuBarPanel = [] {
    MenuBarController& controller = MenuBarController::shared();
    // Without an installed item there is no tray icon to open under, so the panel is toggled from
    // the window.
    if (controller.isInstalled()) {
      controller.togglePanel();
    } else {
      controller.toggleWindowPanel(CommandTrigger::pointer);
    }
  };
  environment.trayAvailable = [] { return TrayStatusItem::isAvailable(); };
  environment.snapshot = [] { return MonitorService::shared().snapshot(); };
  environment.now = [] { return Clock::WallTime::clock::now(); };
  // Read once per environment, which lets the page model offer its availability property as
  // CONSTANT.
  environment.publicAddressAvailable = PublicAddressServices::configured().isAvailable();
  environment.applyPublicIPLookup = [](bool enabled) {
    MonitorService::shared().applyPublicIPLookupPreference(enabled);
  };
  // The application version has to be set on QCoreApplication before this runs; a later change
  // does not reach the page.
  environment.version = QCoreApplication::applicationVersion().toStdString();
  environment.supportEmail = CORVANE_SUPPORT_EMAIL;
  environment.website = AppUpdateController::officialWebsiteURL();
  environment.helper = UninstallHelperAccess::live();
  // Must not stay null: the page model's constructor dereferences it to build the helper panel.
  environment.queue = &MainQueue::shared();
  environment.assistant = AssistantSettingsEnvironment::current();
  return environment;
}

}  // namespace corvane
