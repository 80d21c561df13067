// The start-up phase over a real window: held work waits for the window's first swapped frame
// and the idle turn after it, runs once in the order asked, and work asked later runs at once.
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Foundation/Launch/LaunchPhase.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;

TEST(LaunchPhaseTests, AnOpenPhaseRunsWorkAtOnce) {
  LaunchPhase phase;
  std::vector<std::string> ran;
  EXPECT_TRUE(phase.isOver());
  phase.afterFirstFrame([&] { ran.emplace_back("now"); });
  EXPECT_EQ(ran, std::vector<std::string>{"now"});
}

TEST(LaunchPhaseTests, HeldWorkRunsAfterTheFirstFrameAndAnIdleTurnInItsOrder) {
  LaunchPhase phase;
  std::vector<std::string> ran;
  QObject::connect(&phase, &LaunchPhase::firstFrameSwapped, &phase,
                   [&] { ran.emplace_back("frame"); });
  QSignalSpy over(&phase, &LaunchPhase::over);
  phase.hold();
  phase.afterFirstFrame([&] { ran.emplace_back("scan"); });
  phase.afterFirstFrame([&] {
    ran.emplace_back("tray");
    // Asked while the held work runs: the phase is over, so it runs at once.
    phase.afterFirstFrame([&] { ran.emplace_back("late"); });
  });

  QQuickWindow window;
  window.resize(120, 80);
  QQuickItem content(window.contentItem());
  phase.watch(&window);
  // Events before the window shows leave the work waiting.
  QCoreApplication::processEvents();
  EXPECT_TRUE(ran.empty());
  EXPECT_FALSE(phase.isOver());
  EXPECT_FALSE(phase.firstFrameTime().has_value());

  window.show();
  ASSERT_TRUE(over.wait(10'000));
  EXPECT_EQ(ran, (std::vector<std::string>{"frame", "scan", "tray", "late"}));
  EXPECT_TRUE(phase.isOver());
  EXPECT_TRUE(phase.firstFrameTime().has_value());

  // Later frames leave everything as it is.
  window.contentItem()->setWidth(60);
  window.update();
  QTest::qWait(100);
  EXPECT_EQ(over.count(), 1);
  EXPECT_EQ(ran.size(), 4U);
}

TEST(LaunchPhaseTests, WithoutAWindowHeldWorkRunsAtTheNextIdleTurn) {
  LaunchPhase phase;
  int runs = 0;
  phase.hold();
  phase.afterFirstFrame([&] { ++runs; });
  phase.watch(nullptr);
  EXPECT_EQ(runs, 0);
  QSignalSpy over(&phase, &LaunchPhase::over);
  ASSERT_TRUE(over.wait(5'000));
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(phase.firstFrameTime().has_value());
}

TEST(LaunchPhaseTests, AWindowThatNeverDrawsOrGoesHoldsTheWorkNoLongerThanTheLimit) {
  LaunchPhase limited(200ms);
  int runs = 0;
  limited.hold();
  limited.afterFirstFrame([&] { ++runs; });
  QQuickWindow hidden;
  limited.watch(&hidden);
  QTest::qWait(50);
  EXPECT_EQ(runs, 0);
  QSignalSpy over(&limited, &LaunchPhase::over);
  ASSERT_TRUE(over.wait(5'000));
  EXPECT_EQ(runs, 1);

  LaunchPhase closing(std::chrono::hours(1));
  closing.hold();
  closing.afterFirstFrame([&] { ++runs; });
  auto window = std::make_unique<QQuickWindow>();
  closing.watch(window.get());
  window.reset();
  QSignalSpy closed(&closing, &LaunchPhase::over);
  ASSERT_TRUE(closed.wait(5'000));
  EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace corvane
