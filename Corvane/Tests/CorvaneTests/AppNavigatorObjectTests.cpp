// The navigator as QML sees it: raw values in and out, change signals only for real changes,
// invalid input ignored, and findings read from their QML form.
#include <QSignalSpy>
#include <QVariantMap>

#include <gtest/gtest.h>

#include "App/AppNavigatorObject.hpp"

namespace corvane {
namespace {

TEST(AppNavigatorObjectTests, RoutesAndTabsGoInAndOutAsRawValues) {
  AppNavigator navigator;
  AppNavigatorObject object(navigator);
  QSignalSpy routes(&object, &AppNavigatorObject::routeChanged);
  object.setRoute(QStringLiteral("diskMap"));
  EXPECT_EQ(navigator.route(), AppRoute::diskMap);
  EXPECT_EQ(object.route(), QStringLiteral("diskMap"));
  // Three calls that must not signal: the current route again, a name differing only in case, and
  // an empty string. With the first change above, the spy's count stays at 1.
  object.setRoute(QStringLiteral("diskMap"));
  object.setRoute(QStringLiteral("DiskMap"));
  object.setRoute(QString{});
  EXPECT_EQ(navigator.route(), AppRoute::diskMap) << "unknown routes are ignored";
  EXPECT_EQ(routes.count(), 1) << "only a change is signalled";

  object.setMonitorTab(QStringLiteral("network"));
  EXPECT_EQ(navigator.monitorTab(), MonitorTab::network);
  object.setCleanupFocusCategory(QStringLiteral("trash"));
  EXPECT_EQ(navigator.cleanupFocusCategory(), CleanupCategory::trash);
  // An invalid variant, the form undefined takes when it comes from QML, clears the category, and
  // an empty category reads back as an invalid variant too.
  object.setCleanupFocusCategory(QVariant());
  EXPECT_FALSE(navigator.cleanupFocusCategory());
  EXPECT_FALSE(object.cleanupFocusCategory().isValid());
}

TEST(AppNavigatorObjectTests, OperationsOnTheNavigatorAreSignalled) {
  AppNavigator navigator;
  AppNavigatorObject object(navigator);
  QSignalSpy focus(&object, &AppNavigatorObject::softwareFocusChanged);
  QSignalSpy routes(&object, &AppNavigatorObject::routeChanged);
  // The navigator is driven directly here, not through the object, so the signals show that the
  // object follows changes made elsewhere in C++. The focus request also changes the route, hence
  // the one routeChanged.
  navigator.focusSoftware("/opt/Editor.app", std::nullopt, "Editor");
  EXPECT_EQ(focus.count(), 2) << "path and name changed, the bundle identifier did not";
  EXPECT_EQ(routes.count(), 1);
  EXPECT_EQ(object.softwareFocusPath(), QStringLiteral("/opt/Editor.app"));
  EXPECT_FALSE(object.softwareFocusBundleID().isValid());

  // Consuming returns the focus and clears it in the same call, so the second call below yields
  // null. The missing bundle identifier stays invalid in the map instead of becoming an empty
  // string.
  const QVariantMap taken = object.consumeSoftwareFocus().toMap();
  EXPECT_EQ(taken.value(QStringLiteral("name")), QStringLiteral("Editor"));
  EXPECT_FALSE(taken.value(QStringLiteral("bundleID")).isValid());
  EXPECT_TRUE(object.consumeSoftwareFocus().isNull());
}

TEST(AppNavigatorObjectTests, FindingsAreReadFromTheirQmlForm) {
  EXPECT_FALSE(AppNavigatorObject::findingFrom(QVariant()));
  // JavaScript numbers can reach C++ as doubles, so the process ID is given as 311.0 and must come
  // out as the integer 311. The absent appPath key leaves that field empty.
  const auto process = AppNavigatorObject::findingFrom(
      QVariantMap{{QStringLiteral("id"), QStringLiteral("proc-311")},
                  {QStringLiteral("processPID"), 311.0},
                  {QStringLiteral("processName"), QStringLiteral("builder")}});
  ASSERT_TRUE(process);
  EXPECT_EQ(process->id, "proc-311");
  EXPECT_EQ(process->processPID, 311);
  EXPECT_EQ(process->processName, "builder");
  EXPECT_FALSE(process->appPath);

  // A key that is present but holds an invalid variant counts as absent: processPID stays empty
  // rather than turning into 0.
  const auto application = AppNavigatorObject::findingFrom(
      QVariantMap{{QStringLiteral("id"), QStringLiteral("app-space-org.example")},
                  {QStringLiteral("processPID"), QVariant()},
                  {QStringLiteral("appPath"), QStringLiteral("/opt/Example.app")}});
  ASSERT_TRUE(application);
  EXPECT_FALSE(application->processPID);
  EXPECT_EQ(application->appPath, "/opt/Example.app");

  AppNavigator navigator;
  AppNavigatorObject object(navigator);
  // Only the id is given, so the destination follows from it: "ram-critical" leads to the RAM tab
  // and the monitor route, "trash-bin" to the Trash category.
  object.openMonitor(QVariantMap{{QStringLiteral("id"), QStringLiteral("ram-critical")}});
  EXPECT_EQ(navigator.monitorTab(), MonitorTab::ram);
  EXPECT_EQ(navigator.route(), AppRoute::monitor);
  object.openCleanup(QVariantMap{{QStringLiteral("id"), QStringLiteral("trash-bin")}});
  EXPECT_EQ(navigator.cleanupFocusCategory(), CleanupCategory::trash);
}

}  // namespace
}  // namespace corvane
