// The menu bar item of the running application on a private X server: with a system tray the
// item docks, a click on it opens the panel below it and a second click closes it, and a panel
// button closes the panel and brings the main window forward; without a tray the preference is
// kept and nothing docks, not even when a tray appears later. The session bus is left out so the
// X tray is the one Qt uses.
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <TestSupport/TemporaryDirectory.hpp>

#include "Services/MenuBar/MenuBarController.hpp"
#include "Tests/CorvaneTests/Support/AppTestSupport.hpp"
#include "Tests/CorvaneTests/Support/ApplicationProcess.hpp"
#include "Tests/CorvaneTests/Support/PrivateXServer.hpp"
#include "Tests/CorvaneTests/Support/XTrayHost.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using testing::ApplicationProcess;
using testing::waitPatiently;
using testing::XTrayHost;

std::optional<bool> storedEnabled(const testing::TemporaryDirectory& root) {
  std::ifstream file(root / "XDG_CONFIG_HOME/Corvane/defaults.json");
  const nlohmann::json defaults = nlohmann::json::parse(file, nullptr, false);
  const auto value = defaults.is_object() ? defaults.find(MenuBarController::enabledKey)
                                          : nlohmann::json::const_iterator();
  if (!defaults.is_object() || value == defaults.end() || !value->is_boolean()) {
    return std::nullopt;
  }
  return value->get<bool>();
}

class MenuBarTrayTests : public ::testing::Test {
 protected:
  void SetUp() override {
    if (server.display().isEmpty()) {
      GTEST_SKIP() << "needs Xvfb";
    }
    ASSERT_TRUE(observer.isConnected());
  }

  std::unique_ptr<ApplicationProcess> launch() {
    return std::make_unique<ApplicationProcess>(
        root, false, QStringLiteral(CORVANE_EXECUTABLE),
        std::map<QString, QString>{
            {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")},
            {QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software")},
            {QStringLiteral("DISPLAY"), QString::fromLatin1(server.display())},
            {QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
             QStringLiteral("unix:path=/nonexistent")}});
  }

  // The first window mapped on the root window with a width `accepts`.
  std::optional<xcb_window_t> mappedWindow(XTrayHost& tray,
                                           const std::function<bool(int width)>& accepts) {
    observer.collect();
    for (const xcb_window_t window : observer.messages().mapped) {
      const auto place = tray.screenGeometry(window);
      if (place && tray.isViewable(window) && accepts(place->width)) {
        return window;
      }
    }
    return std::nullopt;
  }

  const testing::PrivateXServer server;
  testing::RootObserver observer{server.display()};
  const testing::TemporaryDirectory root;
};

TEST_F(MenuBarTrayTests, WithATrayTheItemDocksAndItsClicksOpenAndCloseThePanel) {
  XTrayHost tray(server.display());
  ASSERT_TRUE(tray.isRunning());
  auto application = launch();
  ASSERT_TRUE(application->waitUntilReady());
  std::optional<xcb_window_t> icon;
  for (int round = 0; round < 6 && !icon; ++round) {
    icon = tray.waitForDock(10s);
  }
  ASSERT_TRUE(icon.has_value()) << "the item asks the tray to dock it";
  std::optional<xcb_window_t> main;
  ASSERT_TRUE(waitPatiently([&] {
    return (main = mappedWindow(tray, [](int width) { return width >= 400; })).has_value();
  })) << "the main window is shown";
  // The defaults file is written after the window maps; a loaded machine can show the gap.
  ASSERT_TRUE(waitPatiently([&] { return storedEnabled(root).has_value(); }));
  EXPECT_EQ(storedEnabled(root), true);

  const auto panelWindow = [&] {
    return mappedWindow(tray, [](int width) { return width == 360; });
  };
  ASSERT_TRUE(waitPatiently([&] { return tray.isViewable(*icon); })) << "the icon is embedded";
  tray.click(*icon, 10, 10);
  std::optional<xcb_window_t> panel;
  ASSERT_TRUE(waitPatiently([&] { return (panel = panelWindow()).has_value(); }))
      << "a click opens the panel";
  const auto place = tray.screenGeometry(*panel);
  ASSERT_TRUE(place.has_value());
  EXPECT_EQ(place->height, 728) << "the screen's 1024 less 36, at most 728";
  EXPECT_EQ(place->y, XTrayHost::traySize) << "right below the icon";
  EXPECT_EQ(place->x + place->width, 1280) << "kept inside the screen at its right edge";

  tray.click(*icon, 10, 10);
  EXPECT_TRUE(waitPatiently([&] { return !tray.isViewable(*panel); }))
      << "a second click closes it";

  tray.click(*icon, 10, 10);
  ASSERT_TRUE(waitPatiently([&] {
    panel = panelWindow();
    return panel.has_value();
  })) << "and a third opens a new one";
  // The footer's first button, 12 points in and 7 above the bottom, opens the cleanup page.
  tray.click(*panel, 26, 728 - 20);
  EXPECT_TRUE(waitPatiently([&] { return !tray.isViewable(*panel); }))
      << "navigating closes the panel";
  EXPECT_TRUE(waitPatiently([&] { return tray.inputFocus() == *main; }))
      << "and brings the main window forward";

  application->signal(SIGTERM);
  EXPECT_TRUE(application->endsCleanly());
}

TEST_F(MenuBarTrayTests, WithoutATrayThePreferenceIsKeptAndNothingDocks) {
  auto application = launch();
  ASSERT_TRUE(application->waitUntilReady());
  ASSERT_TRUE(waitPatiently([&] { return storedEnabled(root).has_value(); }))
      << "the settled preference is written";
  EXPECT_EQ(storedEnabled(root), true);

  // A tray that appears later gets no icon: none was made.
  XTrayHost tray(server.display());
  ASSERT_TRUE(tray.isRunning());
  EXPECT_FALSE(tray.waitForDock(5s).has_value());
  EXPECT_EQ(storedEnabled(root), true);

  application->signal(SIGTERM);
  EXPECT_TRUE(application->endsCleanly());
}

}  // namespace
}  // namespace corvane
