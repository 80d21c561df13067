// The main window router: which window it takes (the main identifier or the first normal,
// activating window of at least 400 by 300, in list order), how it brings it back, and the
// handler it falls back on when no window qualifies.
#include <QGuiApplication>
#include <QWindow>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Services/Navigation/MainWindowRouter.hpp"
#include "Tests/CorvaneTests/Support/AppTestSupport.hpp"

namespace corvane {
namespace {

using MainWindowRouter::WindowFacts;

// Large enough as well as named, so by itself it cannot show which rule chose it; smallMain below
// separates the two.
WindowFacts mainWindow() {
  return {.identifier = QStringLiteral("main"), .size = QSize(960, 760)};
}

// Sets the size alone. The 400 by 300 case expects index 0, so the defaults of WindowFacts have to
// describe a normal, activating window.
WindowFacts plain(QSize size) {
  return {.size = size};
}

TEST(MainWindowRouterTests, ChoosesTheFirstWindowThatQualifies) {
  struct Case {
    const char* name;
    std::vector<WindowFacts> windows;
    std::optional<std::size_t> chosen;
  };
  // Each of the next three windows is large enough and breaks a single condition, so a wrong
  // choice points at the check that failed.
  WindowFacts panel = plain(QSize(800, 600));
  panel.nonActivating = true;
  WindowFacts floating = plain(QSize(800, 600));
  floating.normalLevel = false;
  WindowFacts child = plain(QSize(800, 600));
  child.canBecomeMain = false;
  // Fails on size and on activation at once, which leaves the identifier as the sole reason to
  // choose it.
  WindowFacts smallMain = mainWindow();
  smallMain.size = QSize(40, 40);
  smallMain.nonActivating = true;
  // Where mainWindow() follows other windows, index 0 shows that list order beats the identifier,
  // and 1 or 3 that the windows before it were passed over. 399 and 299 each miss one minimum by a
  // single point while the other side is ample.
  const std::vector<Case> cases = {
      {"no windows", {}, std::nullopt},
      {"only the main window", {mainWindow()}, 0},
      {"an earlier big window wins", {plain(QSize(400, 300)), mainWindow()}, 0},
      {"too narrow", {plain(QSize(399, 800)), mainWindow()}, 1},
      {"too low", {plain(QSize(800, 299)), mainWindow()}, 1},
      {"panels, floating and child windows are skipped", {panel, floating, child, mainWindow()}, 3},
      {"the identifier alone suffices", {smallMain}, 0},
      {"nothing qualifies", {panel, floating, plain(QSize(300, 200))}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MainWindowRouter::chooseMainWindow(c.windows), c.chosen) << c.name;
  }
}

TEST(MainWindowRouterTests, ReadsTheFactsOfQtWindows) {
  QWindow tool;
  tool.setFlags(Qt::Tool);
  tool.resize(800, 600);
  EXPECT_FALSE(MainWindowRouter::factsOf(tool).normalLevel);
  QWindow onTop;
  onTop.setFlags(Qt::Window | Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(MainWindowRouter::factsOf(onTop).normalLevel);
  QWindow passive;
  passive.setFlags(Qt::Window | Qt::WindowDoesNotAcceptFocus);
  EXPECT_TRUE(MainWindowRouter::factsOf(passive).nonActivating);
  QWindow main;
  // The object name is what factsOf reports as the identifier, so the name given to the real
  // window decides whether it is found that way.
  main.setObjectName(QStringLiteral("main"));
  main.resize(960, 760);
  const WindowFacts facts = MainWindowRouter::factsOf(main);
  EXPECT_EQ(facts.identifier, QStringLiteral("main"));
  EXPECT_TRUE(facts.normalLevel);
  EXPECT_TRUE(facts.canBecomeMain);
  EXPECT_EQ(facts.size, QSize(960, 760));
}

TEST(MainWindowRouterTests, BringsBackAClosedOrMinimizedMainWindowWithoutOpeningAnother) {
  int handlerCalls = 0;
  MainWindowRouter::setOpenWindowHandler([&handlerCalls] { ++handlerCalls; });
  // Visible, but too small and without the identifier, so it must not be taken in place of the
  // hidden main window.
  QWindow small;
  small.resize(200, 100);
  small.show();
  QWindow main;
  main.setObjectName(QStringLiteral("main"));
  main.resize(960, 760);

  // Closed: hidden, brought back.
  MainWindowRouter::openMainWindow();
  EXPECT_TRUE(main.isVisible());

  main.showMinimized();
  // The state change may arrive later through events. Without this wait the next call could run on
  // a window that is not minimized yet and prove nothing.
  ASSERT_TRUE(testing::waitUntil([&] { return main.visibility() == QWindow::Minimized; }));
  MainWindowRouter::openMainWindow();
  ASSERT_TRUE(testing::waitUntil([&] { return main.visibility() != QWindow::Minimized; }));
  EXPECT_EQ(handlerCalls, 0);
  // The handler is registered on the class and captures a local by reference, so it must not
  // outlast this test. The next test also counts on starting without one.
  MainWindowRouter::setOpenWindowHandler({});
}

TEST(MainWindowRouterTests, OpensANewWindowThroughTheHandlerWhenNoneQualifies) {
  int handlerCalls = 0;
  QWindow panel;
  panel.setFlags(Qt::Tool);
  panel.resize(360, 700);
  panel.show();
  MainWindowRouter::openMainWindow();  // no handler yet: nothing happens
  MainWindowRouter::setOpenWindowHandler([&handlerCalls] { ++handlerCalls; });
  MainWindowRouter::openMainWindow();
  EXPECT_EQ(handlerCalls, 1);
  // A later registration replaces the earlier one.
  int laterCalls = 0;
  MainWindowRouter::setOpenWindowHandler([&laterCalls] { ++laterCalls; });
  MainWindowRouter::openMainWindow();
  EXPECT_EQ(handlerCalls, 1);
  EXPECT_EQ(laterCalls, 1);
  MainWindowRouter::setOpenWindowHandler({});
}

TEST(MainWindowRouterTests, BringsForwardTheWindowTheHandlerOpened) {
  std::unique_ptr<QWindow> opened;
  // The handler creates the window but leaves it hidden. For it to be visible afterwards,
  // openMainWindow has to look again once the handler returns and show what it finds.
  MainWindowRouter::setOpenWindowHandler([&opened] {
    opened = std::make_unique<QWindow>();
    opened->setObjectName(QStringLiteral("main"));
    opened->resize(960, 760);
  });
  MainWindowRouter::openMainWindow("launch-token");
  ASSERT_NE(opened, nullptr);
  EXPECT_TRUE(opened->isVisible());
  MainWindowRouter::setOpenWindowHandler({});
}

}  // namespace
}  // namespace corvane
