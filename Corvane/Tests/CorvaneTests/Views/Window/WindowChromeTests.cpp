/*
 * Checks how a window gets its size and position from stored settings, how later changes are
 * written back, and how an observer reports whether a window is visible. Applying the chrome
 * restores the frame and attaches an autosave object to the window, so it has to come before any
 * flush; the settings are then read back to see what was saved. The observer tests attach a
 * window, change its state and count the signals. The tests use real QWindow objects, and some
 * process events first because state changes may arrive late.
 */
#include <QCoreApplication>
#include <QSignalSpy>
#include <QWindow>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Tests/CorvaneTests/Support/AppTestSupport.hpp"
#include "Views/Window/MainWindowVisibilityObserver.hpp"
#include "Views/Window/WindowChrome.hpp"
#include "Views/Window/WindowFrameAutosave.hpp"

namespace corvane {
namespace {

using WindowChrome::SavedFrame;

// The offscreen window system has one 800 by 600 screen at the origin.
class WindowChromeTests : public ::testing::Test {
 protected:
  void storeFrame(PropertyValue::Dictionary frame) {
    ASSERT_TRUE(
        fixture.defaults.set(WindowChrome::frameAutosaveName, PropertyValue(std::move(frame)))
            .hasValue());
  }

  // Writes a pending change at once instead of waiting for it to settle. The autosave is found as
  // a child of the window, so apply must have run. A failed assertion leaves this helper but not
  // the calling test.
  void flush() {
    auto* autosave = window->findChild<WindowFrameAutosave*>();
    ASSERT_NE(autosave, nullptr);
    autosave->flush();
  }

  // Declared before the window so that it is destroyed after it: a window going away may still
  // write its frame to these settings.
  testing::LanguageFixture fixture;
  std::unique_ptr<QWindow> window = std::make_unique<QWindow>();
};

TEST_F(WindowChromeTests, AFirstStartOpensAtTheDefaultSizeAtTheCurrentOrigin) {
  window->setPosition(40, 50);
  EXPECT_TRUE(WindowChrome::apply(*window, fixture.defaults, true));
  EXPECT_EQ(window->geometry(), QRect(40, 50, 960, 760));
  EXPECT_EQ(window->minimumSize(), QSize(640, 500));
  EXPECT_TRUE(window->flags().testFlag(Qt::FramelessWindowHint));
  EXPECT_FALSE(WindowChrome::apply(*window, fixture.defaults, true));  // once per window
  // The second apply must not add another autosave to the window.
  EXPECT_EQ(window->findChildren<WindowFrameAutosave*>().size(), 1);
}

TEST_F(WindowChromeTests, ASavedFrameIsRestoredWithinWhatTheScreenAndMinimumAllow) {
  struct Case {
    PropertyValue::Dictionary stored;
    bool restorePosition;
    QRect expected;
  };
  using D = PropertyValue::Dictionary;
  const QPoint origin(40, 50);
  // A position off the 800 by 600 screen is dropped but its size kept, and a size of 300 by 200 is
  // raised to the minimum of 640 by 500. A width that is missing, negative or text discards the
  // whole frame, so even the valid position 10, 20 gives way to the current origin and the default
  // size.
  const std::vector<Case> cases = {
      {D{{"x", 100}, {"y", 80}, {"width", 1000}, {"height", 700}}, true, {100, 80, 1000, 700}},
      {D{{"x", 100}, {"y", 80}, {"width", 1000}, {"height", 700}}, false, {40, 50, 1000, 700}},
      {D{{"x", 5000}, {"y", 5000}, {"width", 700}, {"height", 600}}, true, {40, 50, 700, 600}},
      {D{{"x", 10}, {"y", 20}, {"width", 300}, {"height", 200}}, true, {10, 20, 640, 500}},
      {D{{"width", 700}, {"height", 600}}, true, {40, 50, 700, 600}},
      {D{{"x", 10}, {"y", 20}, {"width", "wide"}, {"height", 600}}, true, {40, 50, 960, 760}},
      {D{{"x", 10}, {"y", 20}, {"width", -5}, {"height", 600}}, true, {40, 50, 960, 760}},
      {D{{"x", 10}, {"height", 600}}, true, {40, 50, 960, 760}},
  };
  for (std::size_t index = 0; index < cases.size(); ++index) {
    const Case& testCase = cases[index];
    // New settings and a new window for each case, since apply takes effect once per window.
    testing::LanguageFixture defaults;
    ASSERT_TRUE(defaults.defaults.set(WindowChrome::frameAutosaveName, testCase.stored).hasValue());
    QWindow fresh;
    fresh.setPosition(origin);
    WindowChrome::apply(fresh, defaults.defaults, testCase.restorePosition);
    EXPECT_EQ(fresh.geometry(), testCase.expected) << "case " << index;
  }
}

TEST_F(WindowChromeTests, MovesAndResizesAreSavedAndMaximizingKeepsTheNormalFrame) {
  window->setPosition(40, 50);
  WindowChrome::apply(*window, fixture.defaults, true);
  EXPECT_FALSE(WindowChrome::savedFrame(fixture.defaults).has_value());  // nothing changed yet

  window->setGeometry(60, 70, 900, 700);
  flush();
  EXPECT_EQ(WindowChrome::savedFrame(fixture.defaults),
            (SavedFrame{QPoint(60, 70), QSize(900, 700)}));

  window->show();
  window->showMaximized();
  QCoreApplication::processEvents();  // the window system reports the new frame later
  EXPECT_NE(window->geometry().size(), QSize(900, 700));
  flush();
  EXPECT_EQ(WindowChrome::savedFrame(fixture.defaults),
            (SavedFrame{QPoint(60, 70), QSize(900, 700)}));

  window->showNormal();
  QCoreApplication::processEvents();
  window->resize(880, 660);
  QCoreApplication::processEvents();
  // No flush comes before this, so the size can reach the settings only through the window's
  // destruction.
  window.reset();  // a change still settling is written when the window goes away
  EXPECT_EQ(WindowChrome::savedFrame(fixture.defaults)->size, QSize(880, 660));
}

// With position restoring off, the move to 60, 70 is left out of the saved frame as well.
TEST_F(WindowChromeTests, WithoutRestorablePositionsOnlyTheSizeIsSaved) {
  WindowChrome::apply(*window, fixture.defaults, false);
  window->setGeometry(60, 70, 900, 700);
  flush();
  EXPECT_EQ(WindowChrome::savedFrame(fixture.defaults),
            (SavedFrame{std::nullopt, QSize(900, 700)}));
}

class VisibilityObserverTests : public ::testing::Test {
 protected:
  // Needs at least one report, as last() must not be called on an empty list.
  [[nodiscard]] bool lastReport() const { return reports.last().at(0).toBool(); }

  QWindow window;
  MainWindowVisibilityObserver observer;
  // Constructed after the observer it listens to and before a test attaches a window, so the
  // report made on attaching is counted too.
  QSignalSpy reports{&observer, &MainWindowVisibilityObserver::visibilityReported};
};

TEST_F(VisibilityObserverTests, ReportsShownAndNotMinimizedOnEveryChange) {
  observer.attach(&window);
  ASSERT_EQ(reports.count(), 1);
  EXPECT_FALSE(lastReport());  // not shown yet

  window.show();
  EXPECT_TRUE(lastReport());
  window.showMinimized();
  EXPECT_FALSE(lastReport());
  window.showNormal();
  EXPECT_TRUE(lastReport());

  // Counts are compared as greater, not as an exact number, because one change may bring several
  // reports.
  const auto before = reports.count();
  window.setWindowState(Qt::WindowNoState);  // no change: no report from the state
  window.requestActivate();
  QCoreApplication::processEvents();
  EXPECT_GT(reports.count(), before);  // activation reports the unchanged value
  EXPECT_TRUE(lastReport());

  const auto beforeClose = reports.count();
  window.close();
  EXPECT_GT(reports.count(), beforeClose);
  EXPECT_FALSE(lastReport());
}

TEST_F(VisibilityObserverTests, WhereMinimizingIsHiddenAnUnexposedWindowCountsAsMinimized) {
  observer.setMinimisationHidden(true);
  window.show();
  observer.attach(&window);
  // Compared with the window's own state because exposure is up to the window system.
  EXPECT_EQ(lastReport(), window.isExposed());
  window.hide();
  EXPECT_FALSE(lastReport());
}

TEST_F(VisibilityObserverTests, LeavingAWindowReportsFalseOnceAndDetachingNothing) {
  window.show();
  observer.attach(nullptr);
  EXPECT_EQ(reports.count(), 0);  // nothing was observed

  observer.attach(&window);
  observer.attach(&window);  // the same window again changes nothing
  ASSERT_EQ(reports.count(), 1);
  observer.attach(nullptr);
  ASSERT_EQ(reports.count(), 2);
  EXPECT_FALSE(lastReport());
  window.hide();
  EXPECT_EQ(reports.count(), 2);

  observer.attach(&window);
  const auto attached = reports.count();
  // Unlike attaching null, detaching sends no final false: the count taken before it still holds
  // after the window is shown.
  observer.detach();
  window.show();
  EXPECT_EQ(reports.count(), attached);
}

}  // namespace
}  // namespace corvane
