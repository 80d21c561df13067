/*
 * Checks when a visibility observer reports true or false, first on the C++ class with a scripted
 * exposure probe, then on the QML type in a real window. A signal spy records the reports, and the
 * tests compare the latest one after each change of exposure, window or visibility.
 */
#include <QCoreApplication>
#include <QExposeEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QWindow>
#include <memory>

#include <gtest/gtest.h>

#include "App/ApplicationSetup.hpp"
#include "Views/Window/MainWindowVisibilityObserver.hpp"

namespace corvane {
namespace {

// Needs at least one recorded report, so callers assert the count first.
bool lastReport(const QSignalSpy& reports) {
  return reports.last().at(0).toBool();
}

TEST(PetWindowVisibilityTests, LostExposureHidesThePetButNotTheShell) {
  struct Case {
    const char* name;
    bool minimisationHidden;
    bool expectedWhileUnexposed;
  };
  for (const Case c : {Case{"pet", true, false}, Case{"shell off Wayland", false, true}}) {
    QWindow window;
    bool exposed = true;
    MainWindowVisibilityObserver observer;
    observer.setMinimisationHidden(c.minimisationHidden);
    // The probe reads the local flag by reference, so the result does not depend on what the
    // window system really exposes.
    observer.setExposureProbe([&](const QWindow&) { return exposed; });
    QSignalSpy reports(&observer, &MainWindowVisibilityObserver::visibilityReported);
    window.show();
    observer.attach(&window);
    ASSERT_EQ(reports.count(), 1) << c.name;
    EXPECT_TRUE(lastReport(reports)) << c.name;

    // The flag changes before the event is sent, because the observer asks the probe while
    // handling it.
    exposed = false;
    QExposeEvent covered{QRegion()};
    QCoreApplication::sendEvent(&window, &covered);
    // The shell case expects a second report too, although its value stays true: reports are not
    // filtered for changes.
    ASSERT_EQ(reports.count(), 2) << c.name;
    EXPECT_EQ(lastReport(reports), c.expectedWhileUnexposed) << c.name;

    exposed = true;
    QExposeEvent uncovered{QRegion(0, 0, 10, 10)};
    QCoreApplication::sendEvent(&window, &uncovered);
    EXPECT_TRUE(lastReport(reports)) << c.name;
  }
}

TEST(PetWindowVisibilityTests, AnObserverInNoWindowReportsFalseOnlyWhenAsked) {
  for (const bool asked : {true, false}) {
    MainWindowVisibilityObserver observer;
    observer.setReportsWithoutWindow(asked);
    QSignalSpy reports(&observer, &MainWindowVisibilityObserver::visibilityReported);
    observer.attach(nullptr);
    ASSERT_EQ(reports.count(), asked ? 1 : 0);
    if (asked) {
      EXPECT_FALSE(lastReport(reports));
    }
  }
}

class PetWindowObserverTypeTests : public ::testing::Test {
 protected:
  std::unique_ptr<QQuickItem> create() {
    QQmlComponent component(&engine);
    component.setData("import Corvane\nPetWindowVisibilityObserver {}", QUrl());
    std::unique_ptr<QObject> object(component.create());
    EXPECT_NE(object, nullptr) << component.errorString().toStdString();
    return std::unique_ptr<QQuickItem>(qobject_cast<QQuickItem*>(object.release()));
  }

  QQmlEngine engine;
};

TEST_F(PetWindowObserverTypeTests, ReportsAfterOneTurnInNoWindowAndFollowsShowAndHide) {
  ApplicationSetup::configureEngine(engine);
  const std::unique_ptr<QQuickItem> loose = create();
  ASSERT_NE(loose, nullptr);
  // The signal is named as text because the object is known here just as a QQuickItem.
  QSignalSpy looseReports(loose.get(), SIGNAL(visibilityReported(bool)));
  EXPECT_TRUE(loose->property("minimisationHidden").toBool());
  EXPECT_EQ(looseReports.count(), 0) << "nothing before the next turn";
  QCoreApplication::processEvents();
  ASSERT_EQ(looseReports.count(), 1);
  EXPECT_FALSE(looseReports.last().at(0).toBool());

  QQuickWindow window;
  window.resize(120, 120);
  const std::unique_ptr<QQuickItem> placed = create();
  QSignalSpy reports(placed.get(), SIGNAL(visibilityReported(bool)));
  // Placed in the window before events are processed, so the deferred first report already finds a
  // window.
  placed->setParentItem(window.contentItem());
  window.show();
  QCoreApplication::processEvents();
  // A lower bound, since the number of expose events depends on the platform.
  ASSERT_GE(reports.count(), 1);
  EXPECT_EQ(reports.last().at(0).toBool(), window.isExposed());
  EXPECT_TRUE(reports.last().at(0).toBool());
  window.hide();
  QCoreApplication::processEvents();
  EXPECT_FALSE(reports.last().at(0).toBool());
}

}  // namespace
}  // namespace corvane
