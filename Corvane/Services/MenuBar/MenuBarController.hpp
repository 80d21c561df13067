// The application's item in the desktop's tray: its icon (the silhouette or the chosen chips),
// its tooltip and the panel a click opens. It follows the monitor snapshot but redraws only when
// the whole percentages or the chosen chips change, and tells the monitor which readings the item
// needs and whether the panel is open. Where the desktop has no tray the preference is kept,
// nothing shows and the monitor is asked for no readings; the same panel then opens from the main
// window (its menu and the command palette), as it does with a tray. Main thread only.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <PlatformKit/Clock.hpp>
#include <PlatformKit/Signal.hpp>
#include <PlatformKit/UserDefaults.hpp>

#include "Services/MenuBar/MenuBarMonitor.hpp"
#include "Services/MenuBar/MenuBarStatusItem.hpp"
#include "Services/Navigation/AppRoute.hpp"
#include "Services/Navigation/CommandTrigger.hpp"

namespace corvane {

// What the panel is opened with.
struct MenuBarPanelRequest {
  int height = 728;
  // The tray icon's place, when known; else the panel goes to `topRight` or the pointer.
  std::optional<QRect> anchor;
  // Where the panel's top right corner goes, for a panel at the main window's top right.
  std::optional<QPoint> topRight;
  // Closes the panel and shows the page (and the monitor tab, when given) in the main window.
  std::function<void(AppRoute, std::optional<MonitorTab>)> navigate;
};

struct MenuBarEnvironment {
  UserDefaults* defaults = nullptr;
  std::shared_ptr<const Clock> clock;
  std::unique_ptr<MenuBarMonitor> monitor;
  // A new item in the tray; null when the desktop has none.
  std::function<std::unique_ptr<MenuBarStatusItem>()> makeItem;
  // Calls the action every interval until the connection goes.
  std::function<Connection(std::chrono::seconds, std::function<void()>)> repeat;
  // The available height of the screen showing `anchor` (else of the one under the pointer).
  std::function<std::optional<double>(std::optional<QRect> anchor)> availableScreenHeight;
  // Shows the panel; null when it could not be shown.
  std::function<std::unique_ptr<MenuBarPanel>(MenuBarPanelRequest)> openPanel;
  // Sets the route, closes the mascot chat, sets the tab when given and raises the main window.
  std::function<void(AppRoute, std::optional<MonitorTab>)> showPage;
  // The main window's frame on the screen while it is shown.
  std::function<std::optional<QRect>()> mainWindowFrame;

  // The standard defaults, the system clock, the shared monitor, `QSystemTrayIcon` when the
  // desktop has a tray, Qt timers and screens, and the shell's navigator and window router.
  [[nodiscard]] static MenuBarEnvironment application();
};

class MenuBarController {
 public:
  static constexpr const char* enabledKey = "corvane.menubar.enabled";
  static constexpr const char* showCPUKey = "corvane.menubar.showCPU";
  static constexpr const char* showRAMKey = "corvane.menubar.showRAM";
  static constexpr auto freshnessInterval = std::chrono::seconds(5);
  // Between a panel at the window's top right and the window's right edge.
  static constexpr int windowPanelInset = 12;
  // The main window's title band, which such a panel leaves free.
  static constexpr int windowTitleBand = 48;
  static inline const QString baseToolTip = QStringLiteral("Corvane · Mr. Tovik");

  explicit MenuBarController(MenuBarEnvironment environment);
  MenuBarController(const MenuBarController&) = delete;
  MenuBarController& operator=(const MenuBarController&) = delete;
  ~MenuBarController();

  // The application's controller, created on first use; lives for the whole process.
  [[nodiscard]] static MenuBarController& shared();

  // Installs the item unless the stored preference is a Boolean false, and stores the Boolean it
  // settled on.
  void restoreFromDefaults();
  // Applies changed chip preferences and redraws at once; never installs or removes the item.
  void refreshFromDefaults();
  void install();
  void uninstall();
  // The item's click: closes a shown panel, else opens one.
  void togglePanel();
  // The main window's "Status Panel", with or without an item: closes a shown panel, else opens
  // one under the pointer when chosen with it, at the window's top right (below its title band)
  // when chosen from the keyboard, or under the pointer when the window's frame is unknown.
  void toggleWindowPanel(CommandTrigger trigger);
  void closePanel();

  // Replaces how panels are shown (the views install theirs once their engine exists).
  void setPanelOpener(std::function<std::unique_ptr<MenuBarPanel>(MenuBarPanelRequest)> opener) {
    environment_.openPanel = std::move(opener);
  }

  [[nodiscard]] bool isInstalled() const { return item_ != nullptr; }
  [[nodiscard]] bool isPanelOpen() const { return panel_ != nullptr; }
  [[nodiscard]] bool isTicking() const { return freshnessTimer_.isConnected(); }
  [[nodiscard]] const std::string& lastSignature() const { return lastSignature_; }
  [[nodiscard]] const QString& toolTip() const { return toolTip_; }
  [[nodiscard]] const QImage& image() const { return image_; }

  // The panel's height for a screen's available height: 36 less, kept in 360...728; 728 unknown.
  [[nodiscard]] static int panelHeight(std::optional<double> availableHeight);
  // "-" for nothing, else the whole percent, halves away from zero.
  [[nodiscard]] static std::string bucket(std::optional<double> fraction);

 private:
  using Reading = std::pair<std::optional<double>, std::optional<double>>;

  [[nodiscard]] bool showCPU() const;
  [[nodiscard]] bool showRAM() const;
  [[nodiscard]] Reading currentReading(const MonitorSnapshot& snapshot, bool cpu, bool ram) const;
  void installSnapshotSubscription();
  void refresh();
  [[nodiscard]] std::string signature(std::optional<double> cpu, std::optional<double> ram) const;
  void navigate(AppRoute route, std::optional<MonitorTab> tab);
  // Opens a panel for `request`, as high as the screen showing `screenOf` (else the pointer's)
  // allows, with the navigation that closes it.
  void openPanel(MenuBarPanelRequest request, std::optional<QRect> screenOf);
  void panelDidClose(const MenuBarPanel* panel);

  MenuBarEnvironment environment_;
  std::unique_ptr<MenuBarStatusItem> item_;
  std::unique_ptr<MenuBarPanel> panel_;
  Connection cancellable_;
  Connection freshnessTimer_;
  std::optional<std::pair<std::string, std::string>> lastDelivered_;
  std::string lastSignature_;
  QString toolTip_;
  QImage image_;
  // Lets callbacks handed out (the panel's navigate action) notice the controller is gone.
  std::shared_ptr<MenuBarController*> self_;
};

}  // namespace corvane
