/*
 * Checks how the pet's hit area turns mouse and key events into clicks, double clicks, drags and
 * nudges. Events are sent straight to a real window, which passes them on to the items, and signal
 * spies record what comes out. Two separate times are in play: the timestamps on mouse events
 * decide double clicks and drag velocity, while the manual clock behind the queue decides when a
 * delayed click is sent. A test must therefore set the first in each event and move the second
 * with wait().
 */
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStyleHints>
#include <chrono>
#include <memory>

#include <gtest/gtest.h>

#include <PlatformKit/Clock.hpp>
#include <PlatformKit/MainQueue.hpp>

#include "Services/Pet/PetDragHitItem.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;

class PetDragHitItemTests : public ::testing::Test {
 protected:
  PetDragHitItemTests() {
    window.resize(200, 200);
    below.setParentItem(window.contentItem());
    // Added after the other item, so it lies on top and is offered mouse events first. The lower
    // one gets them only when this one lets them through.
    hit.setParentItem(window.contentItem());
    for (PetDragHitItem* item : {&below, &hit}) {
      item->setSize(QSizeF(200, 200));
      item->setQueue(queue);
    }
    window.show();
    // Key events need an active window with a focused item, and handling the pending events lets
    // the activation take effect.
    window.requestActivate();
    QCoreApplication::processEvents();
  }

  // A mouse event at a window point with its own timestamp in milliseconds.
  void mouse(QEvent::Type type, QPointF point, ulong milliseconds) {
    // As in real Qt events, a move names no button of its own but lists the left one as held, and
    // a release lists the buttons still down, which are none.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, point, point, window.mapToGlobal(point), button, buttons,
                      Qt::NoModifier);
    event.setTimestamp(milliseconds);
    // Delivery is direct, so signals the item emits while handling the event are in the spies when
    // this returns.
    QCoreApplication::sendEvent(&window, &event);
  }
  void press(QPointF point, ulong ms) { mouse(QEvent::MouseButtonPress, point, ms); }
  void move(QPointF point, ulong ms) { mouse(QEvent::MouseMove, point, ms); }
  void release(QPointF point, ulong ms) { mouse(QEvent::MouseButtonRelease, point, ms); }

  bool key(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, code, modifiers);
    QCoreApplication::sendEvent(&window, &event);
    // Tells whether the key was taken. The window passes keys to the focused item, so a test has
    // to press on the item first.
    return event.isAccepted();
  }

  void wait(std::chrono::milliseconds span) {
    clock->advance(span);
    queue.drain();
  }

  static QSizeF size(const QSignalSpy& spy, qsizetype index, int argument = 0) {
    // For the drag signals, argument 0 is the translation and argument 1 the velocity.
    return spy.at(index).at(argument).toSizeF();
  }

  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  MainQueue queue{clock};
  QQuickWindow window;
  // Declared after the window and the queue, so both items are destroyed while those still exist.
  // The spies come later still because they connect to the items.
  PetDragHitItem below;
  PetDragHitItem hit;
  QSignalSpy changes{&hit, &PetDragHitItem::dragChanged};
  QSignalSpy ends{&hit, &PetDragHitItem::dragEnded};
  QSignalSpy clicks{&hit, &PetDragHitItem::clicked};
  QSignalSpy doubles{&hit, &PetDragHitItem::doubleClicked};
  QSignalSpy moves{&hit, &PetDragHitItem::keyboardMoved};
  QSignalSpy belowClicks{&below, &PetDragHitItem::clicked};
};

TEST_F(PetDragHitItemTests, ReleasesUnderFivePointsAreClicksAfterTheDelay) {
  struct Case {
    double distance;
    bool isClick;
  };
  ulong ms = 10'000;
  // The limit itself already belongs to the drag: 4.9 points is a click and 5.0 is not.
  for (const Case c : {Case{4.9, true}, Case{5.0, false}}) {
    changes.clear();
    ends.clear();
    clicks.clear();
    press({50, 50}, ms);
    release({50 + c.distance, 50}, ms + 100);
    // The gap of five seconds keeps the second case's press from counting as a double click with
    // the first.
    ms += 5'000;
    wait(219ms);
    EXPECT_EQ(clicks.count(), 0) << c.distance;
    wait(1ms);
    EXPECT_EQ(clicks.count(), c.isClick ? 1 : 0) << c.distance;
    EXPECT_EQ(changes.count(), 0) << c.distance;
    ASSERT_EQ(ends.count(), c.isClick ? 0 : 1) << c.distance;
    if (!c.isClick) {
      // The pointer jumped from press to release without a move in between, so the drag ends
      // without any change reported, and with no velocity because no sample was taken.
      EXPECT_EQ(size(ends, 0), QSizeF(5, 0));
      EXPECT_EQ(size(ends, 0, 1), QSizeF(0, 0));
    }
  }
}

TEST_F(PetDragHitItemTests, DoubleAndTripleClicksAreCountedFromThePresses) {
  const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
  // The second part waits 220 ms after a release and then presses 40 ms before the interval ends,
  // so a short system setting would leave no room for both.
  ASSERT_GT(interval, 300);
  // Second press within 0.22 s of the first release: only the double click.
  press({50, 50}, 1000);
  release({50, 50}, 1050);
  wait(100ms);
  press({50, 50}, 1150);
  release({50, 50}, 1200);
  // The double click is there right after the second release, with no wait. The first click was
  // still pending, 100 ms into its 220, and is dropped.
  EXPECT_EQ(doubles.count(), 1);
  wait(1s);
  EXPECT_EQ(clicks.count(), 0);

  // Later, still inside the interval: the click, then the double click; a third click doubles
  // again.
  press({50, 50}, 5000);
  release({50, 50}, 5020);
  wait(220ms);
  EXPECT_EQ(clicks.count(), 1);
  press({51, 50}, 5000 + interval - 40);
  release({51, 50}, 5000 + interval - 20);
  EXPECT_EQ(doubles.count(), 2);
  // With an interval of 400 ms the presses come at 5000, 5360 and 5410. The third is 410 ms after
  // the first but only 50 ms after the second, so the interval is measured from the press before.
  press({51, 50}, 5000 + interval + 10);
  release({51, 50}, 5000 + interval + 30);
  EXPECT_EQ(doubles.count(), 3);
  wait(1s);
  EXPECT_EQ(clicks.count(), 1);

  // A click followed by a press that becomes a drag: only the drag.
  press({50, 50}, 20000);
  release({50, 50}, 20020);
  // The clock has not moved since the release, so the first click is still waiting when this press
  // drops it.
  press({50, 50}, 20100);
  move({60, 50}, 20120);
  release({60, 50}, 20140);
  wait(1s);
  EXPECT_EQ(clicks.count(), 1);
  EXPECT_EQ(ends.count(), 1);
}

TEST_F(PetDragHitItemTests, DragsReportTranslationDownwardAndVelocityFromTimestamps) {
  press({50, 50}, 1000);
  move({50, 48}, 1010);
  EXPECT_EQ(changes.count(), 0) << "under the threshold";
  // The first sample comes a second after the press and divides by 0.05 s.
  move({50, 35}, 2000);
  ASSERT_EQ(changes.count(), 1);
  EXPECT_EQ(size(changes, 0), QSizeF(0, -15));
  EXPECT_EQ(size(changes, 0, 1), QSizeF(0, 0.45 * -15 / 0.05));
  move({50, 20}, 2010);
  // The new speed is -15 / 0.01 = -1500. Weighted with the old value, this gives 0.45 * -1500 +
  // 0.55 * -135 = -749.25.
  const QSizeF velocity(0, 0.45 * (-15 / 0.01) + 0.55 * (0.45 * -15 / 0.05));
  EXPECT_EQ(size(changes, 1), QSizeF(0, -30));
  EXPECT_NEAR(size(changes, 1, 1).height(), velocity.height(), 1e-6);
  // The release adds no sample.
  release({50, 20}, 3000);
  ASSERT_EQ(ends.count(), 1);
  EXPECT_EQ(size(ends, 0), QSizeF(0, -30));
  EXPECT_NEAR(size(ends, 0, 1).height(), velocity.height(), 1e-6);
}

TEST_F(PetDragHitItemTests, KeysClickAndNudge) {
  press({50, 50}, 1000);
  release({50, 50}, 1010);
  ASSERT_TRUE(hit.hasActiveFocus());
  // Lets the delayed click from the press arrive before the spy is cleared, so it is not counted
  // among the key clicks.
  wait(1s);
  clicks.clear();
  EXPECT_TRUE(key(Qt::Key_Left, Qt::ShiftModifier));
  EXPECT_TRUE(key(Qt::Key_Left));
  EXPECT_TRUE(key(Qt::Key_Right));
  EXPECT_TRUE(key(Qt::Key_Up, Qt::ShiftModifier));
  EXPECT_TRUE(key(Qt::Key_Down));
  ASSERT_EQ(moves.count(), 5);
  EXPECT_EQ(size(moves, 0), QSizeF(-30, 0));
  EXPECT_EQ(size(moves, 1), QSizeF(-10, 0));
  EXPECT_EQ(size(moves, 2), QSizeF(10, 0));
  EXPECT_EQ(size(moves, 3), QSizeF(0, -30));
  EXPECT_EQ(size(moves, 4), QSizeF(0, 10));
  EXPECT_TRUE(key(Qt::Key_Return));
  EXPECT_TRUE(key(Qt::Key_Space));
  // Return and Space skip the delay that mouse clicks have, so the clock is not advanced here.
  EXPECT_EQ(clicks.count(), 2) << "at once";
  // Home stands for the double click. The two keys after it are not taken and stay free for
  // others.
  EXPECT_TRUE(key(Qt::Key_Home));
  EXPECT_EQ(doubles.count(), 1);
  EXPECT_FALSE(key(Qt::Key_End));
  EXPECT_FALSE(key(Qt::Key_F1));
  EXPECT_TRUE(hit.performPress());
  EXPECT_EQ(clicks.count(), 3);
}

TEST_F(PetDragHitItemTests, DisabledInputPassesThroughAndADisableEndsTheDrag) {
  press({50, 50}, 1000);
  move({60, 50}, 1020);
  ASSERT_EQ(changes.count(), 1);
  const QSizeF velocity = size(changes, 0, 1);
  hit.setEnabled(false);
  // Disabling ends a running drag on the spot, with the last translation and velocity reported.
  // The release that follows belongs to no drag and must not end it twice.
  ASSERT_EQ(ends.count(), 1);
  EXPECT_EQ(size(ends, 0), QSizeF(10, 0));
  EXPECT_EQ(size(ends, 0, 1), velocity);
  EXPECT_FALSE(hit.hasActiveFocus());
  release({60, 50}, 1040);
  EXPECT_EQ(ends.count(), 1);

  press({50, 50}, 5000);
  release({50, 50}, 5010);
  wait(1s);
  EXPECT_EQ(clicks.count(), 0);
  EXPECT_EQ(belowClicks.count(), 1) << "the click reached the item below";
  // The press gave the lower item the focus, so it is switched off too; otherwise it would take
  // the Return key.
  below.setEnabled(false);
  EXPECT_FALSE(key(Qt::Key_Return));
  EXPECT_FALSE(hit.performPress());
  EXPECT_EQ(clicks.count(), 0);
}

}  // namespace
}  // namespace corvane
