// The scan page's animation clock: banking time across cards and layout changes, resetting on a
// new run, freezing when the driving card stops or leaves, and never running backwards.
#include <chrono>

#include <gtest/gtest.h>

#include <PlatformKit/Clock.hpp>

#include "Views/Scan/CVScanAnimationClock.hpp"
#include "Views/Scan/ScanAnimationClock.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using JourneyStatus = ScanJourney::Status;

const Clock::WallTime origin{std::chrono::seconds(1'700'000'000)};

ScanJourneyValue journey(JourneyStatus status, std::optional<std::string> active = std::nullopt,
                         Clock::WallTime startedAt = origin) {
  ScanJourneyValue value;
  value.status = status;
  value.activeID = std::move(active);
  value.startedAt = startedAt;
  return value;
}

struct Card {
  int identity = 0;
  [[nodiscard]] ScanAnimationClock::Owner owner() const { return &identity; }
};

TEST(ScanAnimationClockTests, TimeRunsWhileACardAnimatesAndIsBankedWhileNoneDoes) {
  ScanAnimationClock clock;
  const Card card;
  clock.sync(journey(JourneyStatus::running, "scan.stage.npm"), true, card.owner(), origin);
  EXPECT_DOUBLE_EQ(clock.time(origin + 3s), 3.0);
  EXPECT_EQ(clock.stageID(), "scan.stage.npm");
  // The run ends: the active stage goes, the highlighted one stays; a compact card stops.
  clock.sync(journey(JourneyStatus::complete), false, card.owner(), origin + 4s);
  EXPECT_EQ(clock.stageID(), "scan.stage.npm");
  EXPECT_FALSE(clock.isRunning());
  EXPECT_DOUBLE_EQ(clock.time(origin + 100s), 4.0);
  // Animating again continues from the banked time.
  clock.sync(journey(JourneyStatus::complete), true, card.owner(), origin + 10s);
  EXPECT_DOUBLE_EQ(clock.time(origin + 12s), 6.0);
}

TEST(ScanAnimationClockTests, ANewRunStartsFromZeroWithoutAHighlightedStage) {
  ScanAnimationClock clock;
  const Card card;
  clock.sync(journey(JourneyStatus::running, "scan.stage.brew"), true, card.owner(), origin);
  clock.sync(journey(JourneyStatus::stopped), false, card.owner(), origin + 5s);
  ASSERT_DOUBLE_EQ(clock.time(origin + 6s), 5.0);
  const bool changed = clock.sync(journey(JourneyStatus::running, std::nullopt, origin + 7s), false,
                                  card.owner(), origin + 7s);
  EXPECT_TRUE(changed) << "the highlighted stage was cleared";
  EXPECT_EQ(clock.stageID(), std::nullopt);
  EXPECT_DOUBLE_EQ(clock.time(origin + 9s), 0.0);
  // A journey that never ran and one that did are different runs too.
  clock.sync(journey(JourneyStatus::idle), true, card.owner(), origin + 10s);
  ScanJourneyValue fresh;
  clock.sync(fresh, true, card.owner(), origin + 12s);
  EXPECT_DOUBLE_EQ(clock.time(origin + 13s), 1.0);
}

TEST(ScanAnimationClockTests, OnlyTheDrivingCardOrAStoppedJourneyFreezesTheClock) {
  ScanAnimationClock clock;
  const Card first;
  const Card second;
  const ScanJourneyValue running = journey(JourneyStatus::running, "scan.stage.npm");
  clock.sync(running, true, first.owner(), origin);
  // A second card joins without restarting the clock and becomes the driver.
  clock.sync(running, true, second.owner(), origin + 2s);
  EXPECT_DOUBLE_EQ(clock.time(origin + 3s), 3.0);
  EXPECT_EQ(clock.activeOwner(), second.owner());
  // A card that does not drive cannot stop it; the first one leaving changes nothing.
  clock.sync(running, false, first.owner(), origin + 4s);
  clock.release(first.owner(), origin + 4s);
  EXPECT_TRUE(clock.isRunning());
  // The driving card leaving freezes it although the other still shows the journey...
  clock.release(second.owner(), origin + 5s);
  EXPECT_FALSE(clock.isRunning());
  EXPECT_DOUBLE_EQ(clock.time(origin + 8s), 5.0);
  // ...until the other card's next sync starts it again from the banked time.
  clock.sync(running, true, first.owner(), origin + 8s);
  EXPECT_DOUBLE_EQ(clock.time(origin + 9s), 6.0);
  EXPECT_EQ(clock.activeOwner(), first.owner());
  // A stopped journey freezes the clock whoever reports it.
  clock.sync(journey(JourneyStatus::stopped), false, second.owner(), origin + 10s);
  EXPECT_FALSE(clock.isRunning());
  EXPECT_EQ(clock.activeOwner(), std::nullopt);
  EXPECT_DOUBLE_EQ(clock.time(origin + 20s), 7.0);
}

TEST(ScanAnimationClockTests, AWallClockSetBackAddsNothingNegative) {
  ScanAnimationClock clock;
  const Card card;
  clock.sync(journey(JourneyStatus::running), true, card.owner(), origin + 10s);
  EXPECT_DOUBLE_EQ(clock.time(origin + 5s), 0.0);
  clock.sync(journey(JourneyStatus::stopped), false, card.owner(), origin + 4s);
  EXPECT_DOUBLE_EQ(clock.time(origin), 0.0);
}

TEST(ScanAnimationClockTests, TheQmlClockNotifiesOnlyWhenTheHighlightedStageChanges) {
  ManualClock wall(origin);
  CVScanAnimationClock clock(wall, nullptr);
  QObject card;
  int notifications = 0;
  QObject::connect(&clock, &CVScanAnimationClock::stageIDChanged, [&] { ++notifications; });
  const CVScanJourney running{journey(JourneyStatus::running, "scan.stage.npm",
                                      Clock::WallTime(std::chrono::milliseconds(1000)))};
  clock.sync(QVariant::fromValue(running), true, &card);
  wall.advance(2s);
  clock.sync(QVariant::fromValue(running), true, &card);
  EXPECT_EQ(notifications, 1);
  EXPECT_EQ(clock.stageID(), QStringLiteral("scan.stage.npm"));
  EXPECT_DOUBLE_EQ(clock.time(), 2.0);
  EXPECT_TRUE(clock.isDrivenBy(&card));
  clock.release(&card);
  wall.advance(2s);
  EXPECT_DOUBLE_EQ(clock.time(), 2.0);
  EXPECT_FALSE(clock.isDrivenBy(&card));
}

TEST(ScanAnimationClockTests, AHeldArtworkStandsAtItsRestAndMovesOnFromThere) {
  ScanAnimationClock clock;
  const Card card;
  const Card other;
  const ScanJourneyValue idle = journey(JourneyStatus::idle, std::nullopt, {});
  clock.sync(idle, true, card.owner(), origin);
  // Another card does not hold the driver's clock.
  clock.holdAt(other.owner(), 1.0, origin + 2s);
  EXPECT_TRUE(clock.isRunning());
  // The last frame was drawn just before 3.86 s; the clock has passed the rest by a tick.
  clock.holdAt(card.owner(), 3.86, origin + 3900ms);
  EXPECT_FALSE(clock.isRunning());
  EXPECT_EQ(clock.activeOwner(), std::nullopt);
  EXPECT_DOUBLE_EQ(clock.time(origin + 60s), 3.86) << "held while the user is away";
  // The card's next sync while it rests keeps it there; moving again starts from the rest.
  clock.sync(idle, false, card.owner(), origin + 61s);
  clock.sync(idle, true, card.owner(), origin + 62s);
  EXPECT_DOUBLE_EQ(clock.time(origin + 63s), 4.86);
  // A rest the clock has not reached yet is taken as now.
  clock.holdAt(card.owner(), 100, origin + 64s);
  EXPECT_DOUBLE_EQ(clock.time(origin + 70s), 5.86);
}

}  // namespace
}  // namespace corvane
