// The user's presence at the window on virtual time: idle after a quiet stretch, woken by input,
// and the application-wide filter counting only input sent to windows.
#include <QCoreApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QWindow>
#include <chrono>

#include <gtest/gtest.h>

#include <PlatformKit/Clock.hpp>

#include "Services/Input/CVUserActivity.hpp"
#include "Services/Input/UserActivity.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;

TEST(UserActivityTests, QuietTimeRunsFromTheLastInputAndInputWakesAnIdleUser) {
  UserActivity activity(5s, Clock::Instant(10s));
  EXPECT_TRUE(activity.isActive());
  EXPECT_EQ(activity.check(Clock::Instant(12s)), Clock::Duration(3s));
  EXPECT_FALSE(activity.noteInput(Clock::Instant(14s))) << "already active";
  EXPECT_EQ(activity.check(Clock::Instant(15s)), Clock::Duration(4s)) << "counted from 14 s";
  EXPECT_EQ(activity.check(Clock::Instant(19s)), std::nullopt);
  EXPECT_FALSE(activity.isActive());
  EXPECT_EQ(activity.check(Clock::Instant(30s)), std::nullopt);
  EXPECT_TRUE(activity.noteInput(Clock::Instant(31s)));
  EXPECT_EQ(activity.check(Clock::Instant(31s)), Clock::Duration(5s));
  // An input stamped before the last one does not shorten the quiet time left.
  activity.noteInput(Clock::Instant(20s));
  EXPECT_EQ(activity.check(Clock::Instant(32s)), Clock::Duration(4s));
}

TEST(UserActivityTests, OnlyInputSentToAWindowWakesTheUser) {
  ManualClock clock;
  CVUserActivity activity(clock, 5s, nullptr);
  QSignalSpy changes(&activity, &CVUserActivity::activeChanged);
  clock.advance(6s);
  activity.check();
  ASSERT_FALSE(activity.active());
  ASSERT_EQ(changes.size(), 1);

  // Qt Quick's synthetic hover and events sent to other objects are not the user.
  QObject item;
  QMouseEvent toItem(QEvent::MouseMove, QPointF(1, 1), QPointF(1, 1), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
  QCoreApplication::sendEvent(&item, &toItem);
  QWindow window;
  QEvent expose(QEvent::UpdateRequest);
  QCoreApplication::sendEvent(&window, &expose);
  EXPECT_FALSE(activity.active());

  QMouseEvent toWindow(QEvent::MouseMove, QPointF(1, 1), QPointF(1, 1), Qt::NoButton, Qt::NoButton,
                       Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &toWindow);
  EXPECT_TRUE(activity.active());
  EXPECT_EQ(changes.size(), 2);

  // A key four seconds on keeps the user active past the first quiet stretch.
  clock.advance(4s);
  QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &key);
  clock.advance(4s);
  activity.check();
  EXPECT_TRUE(activity.active());
  clock.advance(1s);
  activity.check();
  EXPECT_FALSE(activity.active());
  EXPECT_EQ(changes.size(), 3);
}

}  // namespace
}  // namespace corvane
