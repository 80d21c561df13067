// Memory given back after a change of page: one release once the changes have settled, none for
// other changes of the navigator, and the engine's unreachable objects collected by it.
#include <QCoreApplication>
#include <QJSEngine>
#include <QPointer>
#include <QQmlEngine>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "App/PageMemoryRelease.hpp"
#include "Services/Navigation/AppNavigator.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;

TEST(PageMemoryReleaseTests, ReleasesOnceAfterTheLastOfQuickPageChangesAndNotForOtherChanges) {
  AppNavigator navigator;
  QQmlEngine engine;
  PageMemoryRelease release(navigator, engine, 300ms);
  QSignalSpy released(&release, &PageMemoryRelease::released);

  navigator.setAssistantPanelOpen(true);
  navigator.setMonitorTab(MonitorTab::network);
  EXPECT_FALSE(released.wait(600)) << "only a change of page releases";

  for (const AppRoute route : {AppRoute::cleanup, AppRoute::software, AppRoute::diskMap}) {
    navigator.setRoute(route);
    QCoreApplication::processEvents();
  }
  ASSERT_TRUE(released.wait(3000));
  EXPECT_FALSE(released.wait(600)) << "a walk through the pages releases once, at its end";
  EXPECT_EQ(released.count(), 1);
}

TEST(PageMemoryReleaseTests, ObjectsNothingReachesAreDestroyedByTheTimeItReleased) {
  AppNavigator navigator;
  QQmlEngine engine;
  PageMemoryRelease release(navigator, engine, 0ms);
  QPointer<QObject> unreachable;
  QPointer<QObject> held;
  QJSValue kept;
  {
    // Without a parent, the engine owns them: what the script no longer reaches is garbage.
    QJSValue dropped = engine.newQObject(new QObject);  // NOLINT: the engine takes it
    kept = engine.newQObject(new QObject);              // NOLINT: the engine takes it
    unreachable = dropped.toQObject();
    held = kept.toQObject();
  }
  ASSERT_FALSE(unreachable.isNull());
  QSignalSpy released(&release, &PageMemoryRelease::released);
  release.release();
  ASSERT_TRUE(released.wait(3000));
  EXPECT_TRUE(unreachable.isNull());
  EXPECT_FALSE(held.isNull()) << "what the engine still reaches stays";
}

}  // namespace
}  // namespace corvane
