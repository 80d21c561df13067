// The menu bar item's controller over a tray, a monitor and a timer of the test's own: the stored
// preference, the chips' signature and redraws, the freshness tick, the panel's height, opening,
// closing and navigation, a desktop without a tray, and the panel opened from the main window.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <PlatformKit/NotificationCenter.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "Services/MenuBar/MenuBarController.hpp"

namespace corvane {
namespace {

using ::testing::ElementsAre;
using namespace std::chrono_literals;

// The controller owns its monitor, so the record lives outside the fake and can still be read when
// the controller is gone. The two vectors keep every call in order, which lets tests check the
// whole history or just the last request.
struct MonitorLog {
  MonitorSnapshot snapshot = MonitorSnapshot::empty(Clock::WallTime{});
  Signal<const MonitorSnapshot&> published;
  std::vector<std::pair<bool, bool>> metrics;
  std::vector<bool> panelVisible;
};

class FakeMonitor final : public MenuBarMonitor {
 public:
  explicit FakeMonitor(MonitorLog& log) : log_(log) {}
  // This returns the log's own snapshot by reference, so a change made by setReadings() is seen by
  // the next tick even when nothing was published.
  const MonitorSnapshot& snapshot() const override { return log_.snapshot; }
  Connection subscribe(std::function<void(const MonitorSnapshot&)> receiver) override {
    return log_.published.connect(std::move(receiver));
  }
  void setMenuBarMetrics(bool cpu, bool ram) override { log_.metrics.emplace_back(cpu, ram); }
  void setMenuBarPanelVisible(bool visible) override { log_.panelVisible.push_back(visible); }

 private:
  MonitorLog& log_;
};

// `shown` counts the items alive, rising in the fake's constructor and falling in its destructor,
// so 0 proves the item was destroyed. `item` is null whenever no item exists.
struct TrayLog {
  int shown = 0;
  int images = 0;
  QString toolTip;
  std::optional<QRect> geometry;
  MenuBarStatusItem* item = nullptr;
};

class FakeItem final : public MenuBarStatusItem {
 public:
  explicit FakeItem(TrayLog& log) : log_(log) {
    ++log_.shown;
    log_.item = this;
  }
  ~FakeItem() override {
    --log_.shown;
    log_.item = nullptr;
  }
  // Redraws are counted and the picture is ignored; tests read its size from the controller.
  void setImage(const QImage&) override { ++log_.images; }
  void setToolTip(const QString& text) override { log_.toolTip = text; }
  std::optional<QRect> geometry() const override { return log_.geometry; }

 private:
  TrayLog& log_;
};

struct PanelLog {
  int open = 0;
  bool showsWhenOpened = true;
  std::vector<MenuBarPanelRequest> requests;
  MenuBarPanel* panel = nullptr;
};

// The panel stays counted as open until it is destroyed. A test that expects 0 therefore checks
// that the controller released it, not merely that it called close().
class FakePanel final : public MenuBarPanel {
 public:
  explicit FakePanel(PanelLog& log) : log_(log), shown_(log.showsWhenOpened) {
    ++log_.open;
    log_.panel = this;
  }
  ~FakePanel() override {
    --log_.open;
    // A newer panel may have registered itself before this one is destroyed, and its pointer must
    // not be cleared.
    if (log_.panel == this) {
      log_.panel = nullptr;
    }
  }
  bool isShown() const override { return shown_; }
  void close() override { shown_ = false; }
  // The desktop took the activation away.
  void loseActivation() {
    shown_ = false;
    // The controller may drop the panel from inside the call.
    if (auto closed = onClosed) {
      closed();
    }
  }

 private:
  PanelLog& log_;
  bool shown_;
};

class MenuBarControllerTests : public ::testing::Test {
 protected:
  void SetUp() override {
    clock->advance(0s);
    setReadings(0.37, 0.62);
  }

  // Builds a controller on the fixture's logs without installing it; the test chooses install() or
  // restoreFromDefaults(). A second call replaces the earlier controller, and the reference
  // returned before then dangles.
  MenuBarController& controller(bool trayAvailable = true) {
    MenuBarEnvironment environment;
    environment.defaults = &defaults;
    environment.clock = clock;
    environment.monitor = std::make_unique<FakeMonitor>(monitor);
    // A null item is how a desktop without a tray is reported to the controller.
    environment.makeItem = [this, trayAvailable]() -> std::unique_ptr<MenuBarStatusItem> {
      if (!trayAvailable) {
        return nullptr;
      }
      return std::make_unique<FakeItem>(tray);
    };
    // No real timer runs: the action is stored and tests call tick() by hand. The Connection is
    // given a function that clears `tick`, after which calling it would throw
    // std::bad_function_call.
    environment.repeat = [this](std::chrono::seconds interval, std::function<void()> action) {
      tickInterval = interval;
      tick = std::move(action);
      return Connection([this] { tick = nullptr; });
    };
    // The rectangle asked about is recorded, so tests can tell whether the height was wanted for
    // the window's screen or, with no rectangle, for the pointer's.
    environment.availableScreenHeight = [this](std::optional<QRect> near) {
      screenQueries.push_back(near);
      return screenHeight;
    };
    environment.mainWindowFrame = [this] { return windowFrame; };
    environment.openPanel = [this](MenuBarPanelRequest request) -> std::unique_ptr<MenuBarPanel> {
      panels.requests.push_back(request);
      return std::make_unique<FakePanel>(panels);
    };
    environment.showPage = [this](AppRoute route, std::optional<MonitorTab> tab) {
      pages.emplace_back(route, tab);
    };
    // The environment holds its monitor in a unique_ptr, so it can only be moved into the
    // controller.
    subject.emplace(std::move(environment));
    return *subject;
  }

  // Readings are stamped with the clock's present time, and an absent value removes that reading.
  // Only the snapshot changes here; the controller learns of it through publish() or tick().
  void setReadings(std::optional<double> cpu, std::optional<double> ram) {
    const auto now = clock->now();
    monitor.snapshot.cpu.reset();
    monitor.snapshot.ram.reset();
    if (cpu) {
      CPULoad load;
      load.sampledAt = now;
      load.totalUsage = *cpu;
      monitor.snapshot.cpu = load;
    }
    if (ram) {
      RAMUsage usage;
      usage.sampledAt = now;
      usage.total = 1000;
      // With a total of 1000 a share of 0.62 gives 380 free and 620 used, so both ways of working
      // out the memory share agree.
      usage.free = 1000 * (1 - *ram);
      usage.used = 1000 - usage.free;
      monitor.snapshot.ram = usage;
    }
  }

  void publish() { monitor.published.emit(monitor.snapshot); }

  // A failed ASSERT leaves only this helper, and the test goes on. A controller that is already
  // running is told of the new choice by refreshFromDefaults().
  void choose(bool cpu, bool ram) {
    ASSERT_TRUE(defaults.set(MenuBarController::showCPUKey, cpu).hasValue());
    ASSERT_TRUE(defaults.set(MenuBarController::showRAMKey, ram).hasValue());
  }

  testing::TemporaryDirectory root;
  NotificationCenter notifications;
  // The folder and the notification centre are used by this initialiser, so they have to be
  // declared above it.
  UserDefaults defaults{root / "defaults.json", notifications};
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  MonitorLog monitor;
  TrayLog tray;
  PanelLog panels;
  std::optional<double> screenHeight;
  std::vector<std::optional<QRect>> screenQueries;
  std::optional<QRect> windowFrame;
  std::function<void()> tick;
  std::chrono::seconds tickInterval{0};
  std::vector<std::pair<AppRoute, std::optional<MonitorTab>>> pages;
  // Declared last and so destroyed first, while the logs, defaults and clock that its callbacks
  // refer to still exist.
  std::optional<MenuBarController> subject;
};

TEST_F(MenuBarControllerTests, RestoringSettlesTheStoredPreferenceOnABoolean) {
  struct Case {
    const char* name;
    std::optional<PropertyValue> stored;
    bool installed;
  };
  // An absent value and one that is not a boolean both count as on, and both are replaced by a
  // stored true.
  const std::vector<Case> cases{
      {"absent", std::nullopt, true},
      {"false", PropertyValue(false), false},
      {"true", PropertyValue(true), true},
      {"a string", PropertyValue("no"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.stored) {
      ASSERT_TRUE(defaults.set(MenuBarController::enabledKey, *c.stored).hasValue());
    } else {
      // The defaults outlive each round of the loop, so the value left by the round before has to
      // be removed.
      ASSERT_TRUE(defaults.remove(MenuBarController::enabledKey).hasValue());
    }
    MenuBarController& menuBar = controller();
    menuBar.restoreFromDefaults();
    EXPECT_EQ(menuBar.isInstalled(), c.installed);
    EXPECT_EQ(tray.shown, c.installed ? 1 : 0);
    // The fallback is the opposite of what is expected, so a value that is absent or still a
    // string fails the check instead of passing by chance.
    EXPECT_EQ(defaults.boolean(MenuBarController::enabledKey).valueOr(!c.installed), c.installed);
    subject.reset();
  }
}

TEST_F(MenuBarControllerTests, NoChipShowsTheSilhouetteWithTheBareToolTipAndNoTimer) {
  MenuBarController& menuBar = controller();
  menuBar.install();
  // The two digits say whether the processor and memory chips are chosen, and the percentages
  // follow, with "-" for a chip that has none to show.
  EXPECT_EQ(menuBar.lastSignature(), "00|-|-");
  EXPECT_EQ(tray.toolTip, "Corvane · Mr. Tovik");
  EXPECT_EQ(menuBar.image().size(), QSize(54, 54));
  EXPECT_FALSE(menuBar.isTicking());
  EXPECT_THAT(monitor.metrics, ElementsAre(std::pair(false, false)));
}

TEST_F(MenuBarControllerTests, SignatureAndToolTipFollowTheChosenChipsAndFreshness) {
  struct Case {
    const char* name;
    bool cpu, ram;
    bool stale;
    std::string signature;
    QString toolTip;
    int imageWidth;
  };
  // A stale chip keeps its digit in the signature and a dash in the tool tip but takes no room in
  // the image, which falls back to the 54 pixels of the bare silhouette. With one fresh memory
  // chip the width is 114, with both chips 231.
  const std::vector<Case> cases{
      {"both fresh", true, true, false, "11|37|62", "Corvane · Mr. Tovik · CPU 37% · MEM 62%", 231},
      {"processor stale", true, false, true, "10|-|-", "Corvane · Mr. Tovik · CPU —", 54},
      {"memory only", false, true, false, "01|-|62", "Corvane · Mr. Tovik · MEM 62%", 114},
      {"both stale", true, true, true, "11|-|-", "Corvane · Mr. Tovik · CPU — · MEM —", 54},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    choose(c.cpu, c.ram);
    // Earlier rounds move the clock on, so the readings are stamped anew before this round decides
    // whether to let them age.
    setReadings(0.37, 0.62);
    if (c.stale) {
      clock->advance(20s);
    }
    MenuBarController& menuBar = controller();
    menuBar.install();
    EXPECT_EQ(menuBar.lastSignature(), c.signature);
    EXPECT_EQ(tray.toolTip, c.toolTip);
    EXPECT_EQ(menuBar.image().width(), c.imageWidth);
    // The timer runs even while every chosen chip is stale, as it does for a fresh one; the choice
    // of a chip starts it.
    EXPECT_TRUE(menuBar.isTicking());
    EXPECT_EQ(tickInterval, 5s);
    EXPECT_EQ(monitor.metrics.back(), std::pair(c.cpu, c.ram));
    subject.reset();
  }
}

TEST_F(MenuBarControllerTests, OnlyAWholePercentChangeRedraws) {
  choose(true, true);
  MenuBarController& menuBar = controller();
  menuBar.install();
  // Installing draws by itself, so the count is taken afterwards and later draws are measured
  // against it.
  const int drawn = tray.images;
  // 37.21 % and 61.89 % round to 37 and 62, the figures already drawn, so the signature is
  // unchanged and neither the publication nor the tick draws again.
  setReadings(0.3721, 0.6189);
  publish();
  clock->advance(1s);
  tick();
  EXPECT_EQ(tray.images, drawn);
  // 38.5 % becomes 39, which changes the signature and causes exactly one more draw.
  setReadings(0.385, 0.62);
  publish();
  EXPECT_EQ(tray.images, drawn + 1);
  EXPECT_EQ(menuBar.lastSignature(), "11|39|62");
  // Halves go away from zero.
  setReadings(0.125, 0.62);
  // 0.125 is exact in binary, so 12.5 is a true half; rounding halves to the even number would
  // give 12.
  publish();
  EXPECT_EQ(menuBar.lastSignature(), "11|13|62");
}

TEST_F(MenuBarControllerTests, AStaleChipLeavesAtTheNextTickAndReturnsWhenFresh) {
  choose(true, false);
  MenuBarController& menuBar = controller();
  menuBar.install();
  EXPECT_EQ(menuBar.lastSignature(), "10|37|-");
  // Nothing is published here. The reading grows old through time alone, and the tick is what
  // notices it.
  clock->advance(16s);
  tick();
  EXPECT_EQ(menuBar.lastSignature(), "10|-|-");
  EXPECT_TRUE(tray.toolTip.endsWith(QStringLiteral("CPU —")));
  EXPECT_EQ(menuBar.image().width(), 54);
  // Again without a publication: the tick reads the monitor's current snapshot. Losing the memory
  // reading changes nothing, as that chip is not chosen.
  setReadings(0.4, std::nullopt);
  tick();
  EXPECT_EQ(menuBar.lastSignature(), "10|40|-");
}

TEST_F(MenuBarControllerTests, AChipPreferenceChangeRedrawsAtOnce) {
  MenuBarController& menuBar = controller();
  menuBar.install();
  const int drawn = tray.images;
  // Storing false for both gives the same chips as storing nothing, so the signature stays
  // "00|-|-". The refresh draws all the same, unlike a publication with an equal signature.
  choose(false, false);
  menuBar.refreshFromDefaults();
  EXPECT_EQ(tray.images, drawn + 1) << "same readings, same chips, still redrawn";
  choose(true, false);
  menuBar.refreshFromDefaults();
  EXPECT_EQ(menuBar.lastSignature(), "10|37|-");
  EXPECT_TRUE(menuBar.isTicking());
  EXPECT_EQ(monitor.metrics.back(), std::pair(true, false));
}

TEST_F(MenuBarControllerTests, ChipPreferencesWithoutAnItemAskForNoReadings) {
  choose(true, true);
  MenuBarController& menuBar = controller();
  menuBar.refreshFromDefaults();
  EXPECT_FALSE(menuBar.isInstalled());
  // The monitor is told once that neither reading is wanted, although both chips are chosen,
  // because there is no item to show them.
  EXPECT_THAT(monitor.metrics, ElementsAre(std::pair(false, false)));
}

TEST_F(MenuBarControllerTests, UninstallClosesThePanelAndStopsEverything) {
  choose(true, true);
  MenuBarController& menuBar = controller();
  menuBar.install();
  menuBar.togglePanel();
  menuBar.uninstall();
  EXPECT_EQ(tray.shown, 0);
  EXPECT_EQ(panels.open, 0);
  EXPECT_FALSE(menuBar.isTicking());
  // A subscription left behind would go on calling a controller that no longer has an item.
  EXPECT_EQ(monitor.published.connectionCount(), 0U);
  // An uninstalled controller has an empty signature, which differs even from the "00|-|-" of an
  // item without chips.
  EXPECT_EQ(menuBar.lastSignature(), "");
  EXPECT_EQ(monitor.metrics.back(), std::pair(false, false));
  EXPECT_FALSE(monitor.panelVisible.back());
}

TEST_F(MenuBarControllerTests, WithoutATrayThePreferenceIsKeptAndNoReadingsAreAsked) {
  choose(true, true);
  MenuBarController& menuBar = controller(false);
  menuBar.restoreFromDefaults();
  EXPECT_FALSE(menuBar.isInstalled());
  EXPECT_TRUE(defaults.boolean(MenuBarController::enabledKey).value());
  // Here the monitor is not called at all, whereas a refresh on a controller with no item sends
  // one request for neither reading.
  EXPECT_TRUE(monitor.metrics.empty());
  // The icon's toggle needs an item and does nothing without one; the window has its own command,
  // tested below.
  menuBar.togglePanel();
  EXPECT_TRUE(panels.requests.empty());
}

TEST(MenuBarPanelHeightTests, AvailableHeightLessTheMarginWithinBounds) {
  // A margin of 36 is taken off and the result kept between 360 and 728: 900 gives 864, cut to
  // 728; 500 gives 464; 300 gives 264, raised to 360. An unknown height gets the upper bound.
  EXPECT_EQ(MenuBarController::panelHeight(900), 728);
  EXPECT_EQ(MenuBarController::panelHeight(500), 464);
  EXPECT_EQ(MenuBarController::panelHeight(300), 360);
  EXPECT_EQ(MenuBarController::panelHeight(std::nullopt), 728);
}

TEST_F(MenuBarControllerTests, TheClickTogglesThePanelAndReportsItsVisibility) {
  screenHeight = 500;
  tray.geometry = QRect(100, 0, 24, 24);
  MenuBarController& menuBar = controller();
  menuBar.install();
  // Calling the item's callback stands for a click on the icon.
  tray.item->onActivated();
  ASSERT_EQ(panels.open, 1);
  EXPECT_EQ(panels.requests.back().height, 464);
  EXPECT_EQ(panels.requests.back().anchor, QRect(100, 0, 24, 24));
  EXPECT_THAT(monitor.panelVisible, ElementsAre(true));
  tray.item->onActivated();
  EXPECT_EQ(panels.open, 0);
  EXPECT_THAT(monitor.panelVisible, ElementsAre(true, false));

  // Closed by the desktop.
  tray.item->onActivated();
  // The log stores the interface, but the fixture creates nothing except FakePanel, so the cast
  // holds. The panel is destroyed during this call.
  static_cast<FakePanel*>(panels.panel)->loseActivation();
  EXPECT_EQ(panels.open, 0);
  EXPECT_FALSE(menuBar.isPanelOpen());
  // Each opening is matched by exactly one report of closing, also when the desktop rather than a
  // click ended it.
  EXPECT_THAT(monitor.panelVisible, ElementsAre(true, false, true, false));
}

TEST_F(MenuBarControllerTests, APanelThatDidNotShowIsClosedAgain) {
  // Set before the panel opens, because the fake copies the flag in its constructor.
  panels.showsWhenOpened = false;
  MenuBarController& menuBar = controller();
  menuBar.install();
  menuBar.togglePanel();
  EXPECT_FALSE(menuBar.isPanelOpen());
  // Visibility is announced on opening and withdrawn once the panel turns out not to be shown, so
  // the monitor is not left believing in a visible panel.
  EXPECT_THAT(monitor.panelVisible, ElementsAre(true, false));
}

TEST_F(MenuBarControllerTests, NavigatingClosesThePanelAndShowsThePage) {
  MenuBarController& menuBar = controller();
  menuBar.install();
  menuBar.togglePanel();
  // The action is copied out of the request so that it can be called again after the controller is
  // destroyed.
  const auto navigate = panels.requests.back().navigate;
  navigate(AppRoute::monitor, MonitorTab::ram);
  EXPECT_FALSE(menuBar.isPanelOpen());
  EXPECT_EQ(panels.open, 0);
  EXPECT_THAT(pages, ElementsAre(std::pair(AppRoute::monitor, std::optional(MonitorTab::ram))));
  EXPECT_FALSE(monitor.panelVisible.back());
  // A navigate action that outlived its controller does nothing.
  subject.reset();
  navigate(AppRoute::cleanup, std::nullopt);
  EXPECT_EQ(pages.size(), 1U);
}

// Without a tray the window's command opens the same panel: from the keyboard at the window's top
// right below its title band, on the window's screen; with the pointer under it. A second use
// closes it, and its navigation works as the tray's does.
TEST_F(MenuBarControllerTests, WithoutATrayThePanelOpensFromTheWindow) {
  screenHeight = 900;
  windowFrame = QRect(100, 50, 960, 760);
  MenuBarController& menuBar = controller(false);
  menuBar.restoreFromDefaults();
  ASSERT_FALSE(menuBar.isInstalled());

  menuBar.toggleWindowPanel(CommandTrigger::keyboard);
  ASSERT_EQ(panels.open, 1);
  // The reference points into a vector, so it must not be used once another panel opens and
  // appends its request.
  const MenuBarPanelRequest& atWindow = panels.requests.back();
  // The corner lies 12 in from the window's right edge and 48 below its top: x is 1048 and y is
  // 98.
  EXPECT_EQ(atWindow.topRight, QPoint(100 + 960 - 12, 50 + 48));
  EXPECT_EQ(atWindow.anchor, std::nullopt);
  // The screen's 900 less the margin of 36 is 864, which is cut to the upper bound.
  EXPECT_EQ(atWindow.height, 728);
  EXPECT_EQ(screenQueries.back(), windowFrame) << "the window's screen";
  EXPECT_THAT(monitor.panelVisible, ElementsAre(true));

  menuBar.toggleWindowPanel(CommandTrigger::keyboard);
  EXPECT_EQ(panels.open, 0);
  EXPECT_THAT(monitor.panelVisible, ElementsAre(true, false));

  menuBar.toggleWindowPanel(CommandTrigger::pointer);
  ASSERT_EQ(panels.open, 1);
  // With the pointer as trigger neither a corner nor an anchor is given, which leaves the place to
  // the pointer.
  EXPECT_EQ(panels.requests.back().topRight, std::nullopt) << "under the pointer";
  EXPECT_EQ(panels.requests.back().anchor, std::nullopt);
  EXPECT_EQ(screenQueries.back(), std::nullopt) << "the pointer's screen";
  panels.requests.back().navigate(AppRoute::diskMap, std::nullopt);
  EXPECT_EQ(panels.open, 0);
  // The empty optional is typed so that the pair matches the element type of `pages`.
  EXPECT_THAT(pages, ElementsAre(std::pair(AppRoute::diskMap, std::optional<MonitorTab>())));

  // A window that is not shown: the pointer it is.
  windowFrame.reset();
  menuBar.toggleWindowPanel(CommandTrigger::keyboard);
  ASSERT_EQ(panels.open, 1);
  EXPECT_EQ(panels.requests.back().topRight, std::nullopt);
  EXPECT_TRUE(monitor.metrics.empty()) << "still no readings for an item that is not there";
}

// With a tray both ways reach one panel: the window's command closes the one the icon opened.
TEST_F(MenuBarControllerTests, WithATrayTheWindowsCommandTogglesTheSamePanel) {
  windowFrame = QRect(0, 0, 960, 760);
  MenuBarController& menuBar = controller();
  menuBar.install();
  tray.item->onActivated();
  ASSERT_EQ(panels.open, 1);
  menuBar.toggleWindowPanel(CommandTrigger::keyboard);
  EXPECT_EQ(panels.open, 0);
  menuBar.toggleWindowPanel(CommandTrigger::keyboard);
  ASSERT_EQ(panels.open, 1);
  // The keyboard places the panel by the window even though an icon exists: 960 - 12 is 948, and 0
  // + 48 is 48.
  EXPECT_EQ(panels.requests.back().topRight, QPoint(948, 48));
  // The reverse also holds: the icon closes the panel that the window's command opened.
  tray.item->onActivated();
  EXPECT_EQ(panels.open, 0);
}

}  // namespace
}  // namespace corvane
