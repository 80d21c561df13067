/*
 * Keeps one tray item and at most one panel in step with the stored preferences and the monitor. A
 * published snapshot passes through `deliver`, which drops it while both buckets are unchanged,
 * and then through `refresh`, which compares a signature before it paints; a repeating timer calls
 * `refresh` directly. Both toggles meet in `openPanel`, while `closePanel` and `panelDidClose`
 * both end by telling the monitor that no panel is visible. `install` has to create the item
 * before it subscribes, because `refresh` does nothing without one.
 */
#include "Services/MenuBar/MenuBarController.hpp"

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "Services/MenuBar/MenuBarIconRenderer.hpp"

namespace corvane {
namespace {

constexpr int minimumPanelHeight = 360;
constexpr int maximumPanelHeight = 728;
constexpr double panelScreenMargin = 36;

bool storedFlag(const UserDefaults& defaults, const char* key) {
  return defaults.boolean(key).valueOr(false);
}

}  // namespace

MenuBarController::MenuBarController(MenuBarEnvironment environment)
    : environment_(std::move(environment)), self_(std::make_shared<MenuBarController*>(this)) {}

// A navigate callback that has already locked the shared pointer finds null here instead of a
// dying controller.
MenuBarController::~MenuBarController() {
  *self_ = nullptr;
}

MenuBarController& MenuBarController::shared() {
  static MenuBarController controller(MenuBarEnvironment::application());
  return controller;
}

int MenuBarController::panelHeight(std::optional<double> availableHeight) {
  // NaN and infinity count as an unknown height, so only finite numbers reach the clamp: 500 gives
  // 464, 900 gives 728 and 300 gives 360.
  if (!availableHeight || !std::isfinite(*availableHeight)) {
    return maximumPanelHeight;
  }
  const double height =
      std::clamp(*availableHeight - panelScreenMargin, static_cast<double>(minimumPanelHeight),
                 static_cast<double>(maximumPanelHeight));
  return static_cast<int>(std::lround(height));
}

std::string MenuBarController::bucket(std::optional<double> fraction) {
  if (!fraction) {
    return "-";
  }
  return std::to_string(std::lround(*fraction * 100));
}

bool MenuBarController::showCPU() const {
  return storedFlag(*environment_.defaults, showCPUKey);
}

bool MenuBarController::showRAM() const {
  return storedFlag(*environment_.defaults, showRAMKey);
}

MenuBarController::Reading MenuBarController::currentReading(const MonitorSnapshot& snapshot,
                                                             bool cpu, bool ram) const {
  const auto now = environment_.clock->now();
  Reading reading;
  // `snapshot.cpu` is dereferenced only after the freshness test; a stale or unchosen reading
  // stays empty.
  if (cpu && snapshot.cpuIsFresh(now)) {
    reading.first = snapshot.cpu->totalUsage;
  }
  if (ram && snapshot.ramIsFresh(now)) {
    reading.second = (snapshot.ram->total - snapshot.ram->free) / snapshot.ram->total;
  }
  return reading;
}

void MenuBarController::restoreFromDefaults() {
  const bool enabled = environment_.defaults->boolean(enabledKey).valueOr(true);
  if (enabled) {
    install();
  } else {
    uninstall();
  }
  (void)environment_.defaults->set(enabledKey, enabled);
}

void MenuBarController::install() {
  if (item_) {
    refresh();
    return;
  }
  item_ = environment_.makeItem ? environment_.makeItem() : nullptr;
  if (!item_) {
    return;
  }
  item_->setToolTip(baseToolTip);
  item_->onActivated = [this] { togglePanel(); };
  installSnapshotSubscription();
  environment_.monitor->setMenuBarMetrics(showCPU(), showRAM());
  // The subscription has already drawn the first image, so this repaints only if the signature has
  // changed since.
  refresh();
}

void MenuBarController::uninstall() {
  closePanel();
  cancellable_.disconnect();
  freshnessTimer_.disconnect();
  item_.reset();
  // An empty signature matches no real one, so the next item is painted even if the readings are
  // the same.
  lastSignature_.clear();
  environment_.monitor->setMenuBarMetrics(false, false);
}

void MenuBarController::refreshFromDefaults() {
  lastSignature_.clear();
  if (item_) {
    // The subscription holds the chip choices by value and has to be made again when they change.
    installSnapshotSubscription();
  }
  environment_.monitor->setMenuBarMetrics(item_ && showCPU(), item_ && showRAM());
  refresh();
}

void MenuBarController::installSnapshotSubscription() {
  cancellable_.disconnect();
  freshnessTimer_.disconnect();
  const bool cpu = showCPU();
  const bool ram = showRAM();
  lastDelivered_.reset();
  auto deliver = [this, cpu, ram](const MonitorSnapshot& snapshot) {
    const auto [cpuValue, ramValue] = currentReading(snapshot, cpu, ram);
    auto buckets = std::make_pair(bucket(cpuValue), bucket(ramValue));
    // Readings of 0.421 and 0.424 both give "42", so the second one stops here. The last pair is a
    // member because `subscribe` gets its own copy of the lambda.
    if (lastDelivered_ == buckets) {
      return;
    }
    lastDelivered_ = std::move(buckets);
    refresh();
  };
  deliver(environment_.monitor->snapshot());
  cancellable_ = environment_.monitor->subscribe(deliver);
  // A reading can go stale without a new snapshot arriving; the timer lets `refresh` notice and
  // show the dash. With no chip chosen there is nothing to expire.
  if ((cpu || ram) && environment_.repeat) {
    freshnessTimer_ = environment_.repeat(freshnessInterval, [this] { refresh(); });
  }
}

std::string MenuBarController::signature(std::optional<double> cpu,
                                         std::optional<double> ram) const {
  // CPU alone at 42 percent gives "10|42|-". The leading flags tell "10|-|-" from "00|-|-": both
  // show the silhouette, but only the first has a CPU dash in its tooltip.
  return std::string(showCPU() ? "1" : "0") + (showRAM() ? "1" : "0") + "|" + bucket(cpu) + "|" +
         bucket(ram);
}

void MenuBarController::refresh() {
  if (!item_) {
    return;
  }
  const bool cpuChosen = showCPU();
  const bool ramChosen = showRAM();
  const auto [cpu, ram] = currentReading(environment_.monitor->snapshot(), cpuChosen, ramChosen);
  std::string next = signature(cpu, ram);
  if (next == lastSignature_) {
    return;
  }
  lastSignature_ = std::move(next);
  image_ = MenuBarIconRenderer::renderPack(cpu, ram);
  item_->setImage(image_);

  QStringList parts{baseToolTip};
  if (cpu) {
    parts << QString::asprintf("CPU %.0f%%", *cpu * 100);
  } else if (cpuChosen) {
    parts << QStringLiteral("CPU —");
  }
  if (ram) {
    parts << QString::asprintf("MEM %.0f%%", *ram * 100);
  } else if (ramChosen) {
    parts << QStringLiteral("MEM —");
  }
  toolTip_ = parts.join(QStringLiteral(" · "));
  item_->setToolTip(toolTip_);
}

void MenuBarController::togglePanel() {
  if (!item_) {
    return;
  }
  if (panel_ && panel_->isShown()) {
    closePanel();
    return;
  }
  MenuBarPanelRequest request;
  request.anchor = item_->geometry();
  // Copied out first, since the request is moved in the same call that needs its anchor.
  const std::optional<QRect> screenOf = request.anchor;
  openPanel(std::move(request), screenOf);
}

void MenuBarController::toggleWindowPanel(CommandTrigger trigger) {
  if (panel_ && panel_->isShown()) {
    closePanel();
    return;
  }
  MenuBarPanelRequest request;
  const std::optional<QRect> frame =
      environment_.mainWindowFrame ? environment_.mainWindowFrame() : std::nullopt;
  const bool atWindow = trigger == CommandTrigger::keyboard && frame;
  if (atWindow) {
    // A frame at (100, 50) that is 1200 wide gives the point (1288, 98).
    request.topRight =
        QPoint(frame->x() + frame->width() - windowPanelInset, frame->y() + windowTitleBand);
  }
  openPanel(std::move(request), atWindow ? frame : std::nullopt);
}

void MenuBarController::openPanel(MenuBarPanelRequest request, std::optional<QRect> screenOf) {
  request.height =
      panelHeight(environment_.availableScreenHeight ? environment_.availableScreenHeight(screenOf)
                                                     : std::nullopt);
  // The panel may hold this callback longer than the controller lives, hence the weak pointer
  // rather than `this`.
  request.navigate = [self = std::weak_ptr<MenuBarController*>(self_)](
                         AppRoute route, std::optional<MonitorTab> tab) {
    if (const auto controller = self.lock(); controller && *controller) {
      (*controller)->navigate(route, tab);
    }
  };
  if (panel_) {
    // The panel being replaced must not report its closing while its successor is set up.
    panel_->onClosed = nullptr;
    panel_.reset();
  }
  auto panel = environment_.openPanel ? environment_.openPanel(std::move(request)) : nullptr;
  if (!panel) {
    return;
  }
  panel_ = std::move(panel);
  panel_->onClosed = [this, panel = panel_.get()] { panelDidClose(panel); };
  environment_.monitor->setMenuBarPanelVisible(true);
  // A panel that is already hidden would otherwise stay recorded as open, with the monitor told it
  // is visible.
  if (!panel_->isShown()) {
    closePanel();
  }
}

void MenuBarController::closePanel() {
  // `panel_` is emptied and the callback cleared before `close`, because hiding the window can
  // signal back into this controller.
  if (auto panel = std::exchange(panel_, nullptr)) {
    panel->onClosed = nullptr;
    panel->close();
  }
  environment_.monitor->setMenuBarPanelVisible(false);
}

void MenuBarController::panelDidClose(const MenuBarPanel* panel) {
  // The pointer serves only as an identity: a report from a panel that is no longer the current
  // one is ignored.
  if (panel_ == nullptr || panel_.get() != panel) {
    return;
  }
  panel_->onClosed = nullptr;
  panel_.reset();
  environment_.monitor->setMenuBarPanelVisible(false);
}

void MenuBarController::navigate(AppRoute route, std::optional<MonitorTab> tab) {
  closePanel();
  if (environment_.showPage) {
    environment_.showPage(route, tab);
  }
}

}  // namespace corvane
