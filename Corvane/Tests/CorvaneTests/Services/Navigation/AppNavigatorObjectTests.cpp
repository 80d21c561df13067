// The navigator as QML sees it: enumerations in and out, change signals only for real changes,
// invalid input ignored, and findings read from their QML form.
#include <QMetaEnum>
#include <QSignalSpy>
#include <QVariantMap>

#include <gtest/gtest.h>

#include "Services/Navigation/AppNavigatorObject.hpp"
#include "Services/Navigation/AppPageEntry.hpp"

namespace corvane {
namespace {

// Values pass from QML to the navigator and back through the face's own enumerations, which must
// stay in step with the engine's.
TEST(AppNavigatorObjectTests, RoutesAndTabsGoInAndOutAsEnumerations) {
  using Route = AppNavigatorObject::Route;
  using Tab = AppNavigatorObject::Tab;
  AppNavigator navigator;
  AppNavigatorObject object(navigator);
  QSignalSpy routes(&object, &AppNavigatorObject::routeChanged);
  object.setRoute(Route::DiskMap);
  EXPECT_EQ(navigator.route(), AppRoute::diskMap);
  EXPECT_EQ(object.route(), Route::DiskMap);
  object.setRoute(Route::DiskMap);
  // There are seven routes, so 7 lies just past the last one and -1 before the first. Both must
  // leave the route and the signal count alone.
  object.setRoute(static_cast<Route>(7));
  object.setRoute(static_cast<Route>(-1));
  EXPECT_EQ(navigator.route(), AppRoute::diskMap) << "unknown routes are ignored";
  EXPECT_EQ(routes.count(), 1) << "only a change is signalled";
  // Every route and tab means the engine's case of the same name.
  for (const AppRoute route : allCases<AppRoute>()) {
    navigator.setRoute(route);
    // The keys differ only in case, such as DiskMap against diskMap, so both sides are lowered
    // first. A value without a key would give an empty string and fail the comparison.
    EXPECT_EQ(QString::fromLatin1(
                  QMetaEnum::fromType<Route>().valueToKey(static_cast<int>(object.route())))
                  .toLower(),
              QString::fromUtf8(rawValue(route).data()).toLower());
  }
  for (const MonitorTab tab : allCases<MonitorTab>()) {
    navigator.setMonitorTab(tab);
    EXPECT_EQ(QString::fromLatin1(
                  QMetaEnum::fromType<Tab>().valueToKey(static_cast<int>(object.monitorTab())))
                  .toLower(),
              QString::fromUtf8(rawValue(tab).data()).toLower());
  }

  object.setMonitorTab(Tab::Network);
  EXPECT_EQ(navigator.monitorTab(), MonitorTab::network);
  // A category crosses into QML as its raw string, and an invalid QVariant stands for no category
  // in both directions.
  object.setCleanupFocusCategory(QStringLiteral("trash"));
  EXPECT_EQ(navigator.cleanupFocusCategory(), CleanupCategory::trash);
  object.setCleanupFocusCategory(QVariant());
  EXPECT_FALSE(navigator.cleanupFocusCategory());
  EXPECT_FALSE(object.cleanupFocusCategory().isValid());
}

TEST(AppNavigatorObjectTests, PagesAndTabsAreListedInTheShellsOrderWithTheirTitleKeys) {
  const QList<AppPageEntry> pages = AppNavigatorObject::pages();
  // Must stop the test on a mismatch, since the loop indexes pages by the positions of pageOrder.
  ASSERT_EQ(pages.size(), static_cast<qsizetype>(pageOrder.size()));
  for (std::size_t index = 0; index < pageOrder.size(); ++index) {
    const AppPageEntry& page = pages[static_cast<qsizetype>(index)];
    EXPECT_EQ(page.route, AppNavigatorObject::routeOf(pageOrder[index]));
    EXPECT_EQ(page.titleKey.toStdString(), titleKey(pageOrder[index]));
  }
  const QList<MonitorTabEntry> tabs = AppNavigatorObject::monitorTabs();
  ASSERT_EQ(tabs.size(), 8);
  const MonitorTabEntry& history = tabs.last();
  EXPECT_EQ(history.tab, AppNavigatorObject::Tab::History);
  EXPECT_EQ(history.titleKey, QStringLiteral("monitor.tab.history"));
}

// The face has to report changes made directly on the navigator, not only those made through its
// own setters.
TEST(AppNavigatorObjectTests, OperationsOnTheNavigatorAreSignalled) {
  AppNavigator navigator;
  AppNavigatorObject object(navigator);
  QSignalSpy focus(&object, &AppNavigatorObject::softwareFocusChanged);
  QSignalSpy routes(&object, &AppNavigatorObject::routeChanged);
  navigator.focusSoftware("/opt/Editor.app", std::nullopt, "Editor");
  // One signal serves all three focus fields. The call assigns all three, but the bundle
  // identifier was empty and stays empty, so the face emits twice and not three times.
  EXPECT_EQ(focus.count(), 2) << "path and name changed, the bundle identifier did not";
  EXPECT_EQ(routes.count(), 1);
  EXPECT_EQ(object.softwareFocusPath(), QStringLiteral("/opt/Editor.app"));
  EXPECT_FALSE(object.softwareFocusBundleID().isValid());

  const QVariantMap taken = object.consumeSoftwareFocus().toMap();
  EXPECT_EQ(taken.value(QStringLiteral("name")), QStringLiteral("Editor"));
  EXPECT_FALSE(taken.value(QStringLiteral("bundleID")).isValid());
  // The first call took the focus and cleared it, so a second one gets a null value instead of an
  // empty map.
  EXPECT_TRUE(object.consumeSoftwareFocus().isNull());
}

// A finding arrives as a loose map. Missing keys and invalid values both become empty optionals,
// and a value that is no map at all gives no finding.
TEST(AppNavigatorObjectTests, FindingsAreReadFromTheirQmlForm) {
  EXPECT_FALSE(AppNavigatorObject::findingFrom(QVariant()));
  // The pid is passed as a double, as QML numbers may be, and has to come out as the integer 311.
  const auto process = AppNavigatorObject::findingFrom(
      QVariantMap{{QStringLiteral("id"), QStringLiteral("proc-311")},
                  {QStringLiteral("processPID"), 311.0},
                  {QStringLiteral("processName"), QStringLiteral("builder")}});
  ASSERT_TRUE(process);
  EXPECT_EQ(process->id, "proc-311");
  EXPECT_EQ(process->processPID, 311);
  EXPECT_EQ(process->processName, "builder");
  EXPECT_FALSE(process->appPath);

  const auto application = AppNavigatorObject::findingFrom(
      QVariantMap{{QStringLiteral("id"), QStringLiteral("app-space-org.example")},
                  {QStringLiteral("processPID"), QVariant()},
                  {QStringLiteral("appPath"), QStringLiteral("/opt/Example.app")}});
  ASSERT_TRUE(application);
  EXPECT_FALSE(application->processPID);
  EXPECT_EQ(application->appPath, "/opt/Example.app");

  AppNavigator navigator;
  AppNavigatorObject object(navigator);
  // The map has no process id, so the tab is chosen from the id alone, where the ram- prefix leads
  // to the RAM tab.
  object.openMonitor(QVariantMap{{QStringLiteral("id"), QStringLiteral("ram-critical")}});
  EXPECT_EQ(navigator.monitorTab(), MonitorTab::ram);
  EXPECT_EQ(navigator.route(), AppRoute::monitor);
  object.openCleanup(QVariantMap{{QStringLiteral("id"), QStringLiteral("trash-bin")}});
  EXPECT_EQ(navigator.cleanupFocusCategory(), CleanupCategory::trash);
}

}  // namespace
}  // namespace corvane
