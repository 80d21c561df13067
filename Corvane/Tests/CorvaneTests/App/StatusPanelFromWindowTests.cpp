// The status panel opened from the main window of the running scene, on a desktop without a tray
// (the offscreen window system has none, and the tests run without widgets): the window menu's
// "Status Panel" and the palette's open the real panel window, at the window's top right when
// chosen from the keyboard and under the pointer when clicked; a second use closes it.
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>
#include <algorithm>

#include <gtest/gtest.h>

#include <PlatformKit/UserDefaults.hpp>

#include "App/ApplicationSetup.hpp"
#include "App/ShellCommandsObject.hpp"
#include "Services/MenuBar/MenuBarController.hpp"
#include "Views/Guide/UsageGuideState.hpp"
#include "Views/Palette/CommandPaletteModel.hpp"

namespace corvane {
namespace {

QWindow* shownPanel() {
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window->objectName() == QStringLiteral("menuBarPanel") && window->isVisible()) {
      return window;
    }
  }
  return nullptr;
}

bool settleUntil(const std::function<bool()>& done) {
  return QTest::qWaitFor(done, 10'000);
}

// Where a panel at `x`, `y` goes once kept inside the screen, as the window system is asked.
QPoint onScreen(QPoint origin, QSize size) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  return {std::clamp(origin.x(), screen.left(), screen.right() + 1 - size.width()),
          std::clamp(origin.y(), screen.top(), screen.bottom() + 1 - size.height())};
}

TEST(StatusPanelFromWindowTests, TheWindowMenuAndThePaletteOpenThePanelWithoutATray) {
  ASSERT_TRUE(UserDefaults::standard().set("app.language", "en").hasValue());
  UsageGuideState::shared().closeAsSeen();
  QQmlApplicationEngine engine;
  ApplicationSetup::configureEngine(engine);
  engine.load(QUrl(QString::fromLatin1(ApplicationSetup::mainSceneUrl)));
  ASSERT_EQ(engine.rootObjects().size(), 1);
  auto* main = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
  ASSERT_NE(main, nullptr);
  main->setGeometry(20, 10, 640, 500);
  ASSERT_TRUE(settleUntil([main] { return main->isExposed(); }));
  ASSERT_FALSE(MenuBarController::shared().isInstalled()) << "no tray, no item";

  auto* commands =
      engine.singletonInstance<ShellCommandsObject*>(qmlTypeId("Corvane", 1, 0, "ShellCommands"));
  ASSERT_NE(commands, nullptr);

  // From the keyboard: the panel's top right 12 points in from the window's, below its band.
  ASSERT_TRUE(commands->perform(QStringLiteral("statusPanel")));
  QWindow* panel = nullptr;
  ASSERT_TRUE(settleUntil([&panel] { return (panel = shownPanel()) != nullptr; }));
  EXPECT_EQ(panel->width(), 360);
  const QRect frame = main->frameGeometry();
  EXPECT_EQ(panel->position(),
            onScreen(QPoint(frame.right() + 1 - 12 - 360, frame.top() + 48), panel->size()));
  EXPECT_TRUE(MenuBarController::shared().isPanelOpen());

  // Chosen again, it closes.
  ASSERT_TRUE(commands->perform(QStringLiteral("statusPanel")));
  ASSERT_TRUE(settleUntil([] { return shownPanel() == nullptr; }));

  // Clicked in the menu: under the pointer.
  QCursor::setPos(400, 120);
  ASSERT_TRUE(commands->perform(QStringLiteral("statusPanel"), true));
  ASSERT_TRUE(settleUntil([&panel] { return (panel = shownPanel()) != nullptr; }));
  EXPECT_EQ(panel->position(), onScreen(QPoint(400 - 180, 120), panel->size()));
  MenuBarController::shared().closePanel();
  ASSERT_TRUE(settleUntil([] { return shownPanel() == nullptr; }));

  // The palette: a click on its row opens under the pointer, Return at the window.
  CommandPaletteModel palette;
  QCursor::setPos(300, 200);
  palette.execute(QStringLiteral("action.statusPanel"));
  ASSERT_TRUE(settleUntil([&panel] { return (panel = shownPanel()) != nullptr; }));
  EXPECT_EQ(panel->position(), onScreen(QPoint(300 - 180, 200), panel->size()));
  MenuBarController::shared().closePanel();
  ASSERT_TRUE(settleUntil([] { return shownPanel() == nullptr; }));
  palette.setQuery(QStringLiteral("status panel"));
  palette.executeSelected();
  ASSERT_TRUE(settleUntil([&panel] { return (panel = shownPanel()) != nullptr; }));
  EXPECT_EQ(panel->position(),
            onScreen(QPoint(frame.right() + 1 - 12 - 360, frame.top() + 48), panel->size()));
  MenuBarController::shared().closePanel();
  ASSERT_TRUE(settleUntil([] { return shownPanel() == nullptr; }));
}

}  // namespace
}  // namespace corvane
